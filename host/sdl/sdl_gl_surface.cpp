// OpenGL contexts on SDL: window formats tried from the best down, swapping, 8-bit frames
// blitted into the window, and the offscreen framebuffer read back as RGB.
#include "host/sdl/sdl_gl_surface.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "host/sdl/sdl_surface.h"

namespace {

// Colour, alpha and depth bits, best first: 32-bit colour and depth are asked for, and
// whatever the platform has nearest is taken.
struct FormatTry {
  int Colour, Alpha, Depth;
};
constexpr FormatTry FormatTries[] = {
    {8, 8, 32}, {8, 8, 24}, {8, 0, 24}, {8, 8, 16}, {8, 0, 16}, {5, 0, 16}, {0, 0, 0},
};

void SetContextAttributes(const GlContextRequest& request, const FormatTry& f) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, f.Colour);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, f.Colour);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, f.Colour);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, f.Alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, f.Depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, request.Major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, request.Minor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, request.Core ? SDL_GL_CONTEXT_PROFILE_CORE : 0);
}

std::string VersionName(const GlContextRequest& request) {
  return std::to_string(request.Major) + "." + std::to_string(request.Minor) +
         (request.Core ? " core" : "");
}

SDL_GLContext CreateContext(SDL_Window* window, const GlContextRequest& request) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context)
    throw std::runtime_error("no OpenGL " + VersionName(request) + " context: " + SDL_GetError());
  return context;
}

} // namespace

SDL_Window* CreateGlWindow(const std::string& title, int x, int y, int width, int height,
                           Uint32 flags, const GlContextRequest& request) {
  std::string error;
  for (const FormatTry& f : FormatTries) {
    SetContextAttributes(request, f);
    if (SDL_Window* w =
            SDL_CreateWindow(title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL))
      return w;
    if (error.empty()) error = SDL_GetError();
  }
  throw std::runtime_error("no OpenGL window: " + error);
}

// The calls the surfaces make themselves, looked up in the context (framebuffer objects
// are core since 3.0 and an extension before).
struct GlCalls {
  void(APIENTRY* GenFramebuffers)(GLsizei, GLuint*);
  void(APIENTRY* DeleteFramebuffers)(GLsizei, const GLuint*);
  void(APIENTRY* BindFramebuffer)(GLenum, GLuint);
  void(APIENTRY* GenRenderbuffers)(GLsizei, GLuint*);
  void(APIENTRY* DeleteRenderbuffers)(GLsizei, const GLuint*);
  void(APIENTRY* BindRenderbuffer)(GLenum, GLuint);
  void(APIENTRY* RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
  void(APIENTRY* FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
  void(APIENTRY* FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
  GLenum(APIENTRY* CheckFramebufferStatus)(GLenum);
  void(APIENTRY* BlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                  GLbitfield, GLenum);
  void(APIENTRY* GenTextures)(GLsizei, GLuint*);
  void(APIENTRY* DeleteTextures)(GLsizei, const GLuint*);
  void(APIENTRY* BindTexture)(GLenum, GLuint);
  void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                             const void*);
  void(APIENTRY* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  void(APIENTRY* PixelStorei)(GLenum, GLint);
  void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
  void(APIENTRY* Enable)(GLenum);
  void(APIENTRY* Disable)(GLenum);
  GLboolean(APIENTRY* IsEnabled)(GLenum);
  void(APIENTRY* GetIntegerv)(GLenum, GLint*);
  void(APIENTRY* GetFloatv)(GLenum, GLfloat*);
  void(APIENTRY* GetBooleanv)(GLenum, GLboolean*);
  void(APIENTRY* ColorMask)(GLboolean, GLboolean, GLboolean, GLboolean);
  void(APIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
  void(APIENTRY* Clear)(GLbitfield);
  const GLubyte*(APIENTRY* GetString)(GLenum);
  GLenum(APIENTRY* GetError)();
  void(APIENTRY* Finish)();
};

namespace {

template <typename F> bool Look(F& f, const char* name) {
  void* p = SDL_GL_GetProcAddress(name);
  if (!p) p = SDL_GL_GetProcAddress((std::string(name) + "EXT").c_str());
  f = reinterpret_cast<F>(p);
  return p != nullptr;
}

// The calls of the current context; nullptr when it lacks any of them.
GlCalls* LoadGlCalls() {
  auto* f = new GlCalls{};
  const bool all =
      Look(f->GenFramebuffers, "glGenFramebuffers") &&
      Look(f->DeleteFramebuffers, "glDeleteFramebuffers") &&
      Look(f->BindFramebuffer, "glBindFramebuffer") &&
      Look(f->GenRenderbuffers, "glGenRenderbuffers") &&
      Look(f->DeleteRenderbuffers, "glDeleteRenderbuffers") &&
      Look(f->BindRenderbuffer, "glBindRenderbuffer") &&
      Look(f->RenderbufferStorage, "glRenderbufferStorage") &&
      Look(f->FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
      Look(f->FramebufferTexture2D, "glFramebufferTexture2D") &&
      Look(f->CheckFramebufferStatus, "glCheckFramebufferStatus") &&
      Look(f->BlitFramebuffer, "glBlitFramebuffer") && Look(f->GenTextures, "glGenTextures") &&
      Look(f->DeleteTextures, "glDeleteTextures") && Look(f->BindTexture, "glBindTexture") &&
      Look(f->TexImage2D, "glTexImage2D") && Look(f->ReadPixels, "glReadPixels") &&
      Look(f->PixelStorei, "glPixelStorei") && Look(f->Viewport, "glViewport") &&
      Look(f->Enable, "glEnable") && Look(f->Disable, "glDisable") &&
      Look(f->IsEnabled, "glIsEnabled") && Look(f->GetIntegerv, "glGetIntegerv") &&
      Look(f->GetFloatv, "glGetFloatv") && Look(f->GetBooleanv, "glGetBooleanv") &&
      Look(f->ColorMask, "glColorMask") && Look(f->ClearColor, "glClearColor") &&
      Look(f->Clear, "glClear") && Look(f->GetString, "glGetString") &&
      Look(f->GetError, "glGetError") && Look(f->Finish, "glFinish");
  if (all) return f;
  delete f;
  return nullptr;
}

} // namespace

SdlOffscreenSurface::SdlOffscreenSurface(int32_t width, int32_t height,
                                         const GlContextRequest& request) {
  // Under X a hidden window carries the context; with no display at all, SDL's offscreen
  // driver makes one through EGL.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
  }
  try {
    Win = CreateGlWindow("Vorlin", 0, 0, 16, 16, SDL_WINDOW_HIDDEN, request);
    Context = CreateContext(Win, request);
    Fn = LoadGlCalls();
    if (!Fn) throw std::runtime_error("OpenGL has no framebuffer objects here");
    if (const GLubyte* v = Fn->GetString(GL_VERSION)) Version = reinterpret_cast<const char*>(v);
    MakeBuffers(width, height);
  } catch (...) {
    Release();
    throw;
  }
}

SdlOffscreenSurface::~SdlOffscreenSurface() {
  Release();
}

void SdlOffscreenSurface::Release() {
  if (Context && Fn && SDL_GL_MakeCurrent(Win, Context) == 0) {
    if (Framebuffer) Fn->DeleteFramebuffers(1, &Framebuffer);
    const GLuint buffers[2] = {ColourBuffer, DepthBuffer};
    if (ColourBuffer || DepthBuffer) Fn->DeleteRenderbuffers(2, buffers);
  }
  Framebuffer = ColourBuffer = DepthBuffer = 0;
  delete Fn;
  Fn = nullptr;
  if (Context) {
    SDL_GL_MakeCurrent(Win, nullptr);
    SDL_GL_DeleteContext(Context);
    Context = nullptr;
  }
  if (Win) SDL_DestroyWindow(Win);
  Win = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Colour RGBA 8 bits; depth 32 bits where the platform has them, else 24, else 16.
void SdlOffscreenSurface::MakeBuffers(int32_t width, int32_t height) {
  width = std::max(width, 1), height = std::max(height, 1);
  if (SDL_GL_MakeCurrent(Win, Context) != 0)
    throw std::runtime_error(std::string("OpenGL: ") + SDL_GetError());
  if (!Framebuffer) {
    Fn->GenFramebuffers(1, &Framebuffer);
    Fn->GenRenderbuffers(1, &ColourBuffer);
    Fn->GenRenderbuffers(1, &DepthBuffer);
  }
  Fn->BindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  Fn->BindRenderbuffer(GL_RENDERBUFFER, ColourBuffer);
  Fn->RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  Fn->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ColourBuffer);
  bool complete = false;
  for (GLenum depth :
       {GLenum{GL_DEPTH_COMPONENT32}, GLenum{GL_DEPTH_COMPONENT24}, GLenum{GL_DEPTH_COMPONENT16}}) {
    Fn->BindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
    while (Fn->GetError() != GL_NO_ERROR) {
    }
    Fn->RenderbufferStorage(GL_RENDERBUFFER, depth, width, height);
    if (Fn->GetError() != GL_NO_ERROR) continue;
    Fn->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthBuffer);
    if (Fn->CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      complete = true;
      break;
    }
  }
  if (!complete) throw std::runtime_error("OpenGL: no complete offscreen framebuffer");
  BufferWidth = width, BufferHeight = height;
  Fn->Viewport(0, 0, width, height);
}

void SdlOffscreenSurface::Resize(int32_t width, int32_t height) {
  if (width != BufferWidth || height != BufferHeight) MakeBuffers(width, height);
}

bool SdlOffscreenSurface::MakeCurrent() {
  if (SDL_GL_MakeCurrent(Win, Context) != 0) return false;
  Fn->BindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  return true;
}

void SdlOffscreenSurface::ReleaseCurrent() {
  SDL_GL_MakeCurrent(Win, nullptr);
}

void SdlOffscreenSurface::DrawableSize(int32_t& width, int32_t& height) {
  width = BufferWidth, height = BufferHeight;
}

void SdlOffscreenSurface::PresentGl(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Only the part of the rectangle inside the buffer is read.
  const int32_t left = std::max(x, 0), top = std::max(y, 0);
  const int32_t right = std::min(x + width, BufferWidth);
  const int32_t bottom = std::min(y + height, BufferHeight);
  ++Presents;
  if (!KeepFrames) {
    if (SDL_GL_GetCurrentContext() == Context) Fn->Finish();
    return;
  }
  Width = std::max(right - left, 0), Height = std::max(bottom - top, 0);
  Rgb.assign(static_cast<size_t>(Width) * Height * 3, 0);
  if (!Width || !Height || SDL_GL_GetCurrentContext() != Context) return;
  std::vector<uint8_t> rows(Rgb.size());
  Fn->PixelStorei(GL_PACK_ALIGNMENT, 1);
  Fn->ReadPixels(left, BufferHeight - bottom, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL's rows run bottom-up.
  const size_t stride = static_cast<size_t>(Width) * 3;
  for (int32_t r = 0; r < Height; ++r)
    std::memcpy(&Rgb[r * stride], &rows[(Height - 1 - r) * stride], stride);
}

SdlGlSurface::SdlGlSurface(SDL_Window* window, const GlContextRequest& request)
    : Win(window), Context(CreateContext(window, request)) {
  if (SDL_GL_MakeCurrent(Win, Context) == 0) Fn = LoadGlCalls();
}

SdlGlSurface::~SdlGlSurface() {
  if (Fn && SDL_GL_MakeCurrent(Win, Context) == 0) {
    if (FrameBuffer) Fn->DeleteFramebuffers(1, &FrameBuffer);
    if (FrameTexture) Fn->DeleteTextures(1, &FrameTexture);
  }
  delete Fn;
  SDL_GL_MakeCurrent(Win, nullptr);
  SDL_GL_DeleteContext(Context);
}

void SdlGlSurface::PresentIndexed(const IndexedFrame& f) {
  if (!f.Pixels || !f.Palette || f.Width <= 0 || f.Height <= 0) return;
  Rgba.resize(static_cast<size_t>(f.Width) * f.Height * 4);
  for (int32_t y = 0; y < f.Height; ++y) {
    const uint8_t* row = f.Pixels + static_cast<std::ptrdiff_t>(y) * f.Pitch;
    uint8_t* out = &Rgba[static_cast<size_t>(y) * f.Width * 4];
    for (int32_t x = 0; x < f.Width; ++x, out += 4) {
      out[0] = f.Palette[row[x]];
      out[1] = f.Palette[256 + row[x]];
      out[2] = f.Palette[512 + row[x]];
      out[3] = 255;
    }
  }
  const bool stretch = f.Stretch && f.W > 0 && f.H > 0;
  // The low resolutions are meant to look blocky, never blurred.
  ShowRgba(Rgba.data(), f.Width, f.Height, f.X, f.Y, stretch ? f.W : f.Width,
           stretch ? f.H : f.Height, false);
}

void SdlGlSurface::PresentRgb(const RgbFrame& f) {
  if (!f.Pixels || f.Width <= 0 || f.Height <= 0 || f.W <= 0 || f.H <= 0) return;
  Rgba.resize(static_cast<size_t>(f.Width) * f.Height * 4);
  for (int32_t y = 0; y < f.Height; ++y) {
    const uint8_t* row = f.Pixels + static_cast<std::ptrdiff_t>(y) * f.Pitch;
    uint8_t* out = &Rgba[static_cast<size_t>(y) * f.Width * 4];
    for (int32_t x = 0; x < f.Width; ++x, out += 4, row += 3) {
      out[0] = row[0];
      out[1] = row[1];
      out[2] = row[2];
      out[3] = 255;
    }
  }
  ShowRgba(Rgba.data(), f.Width, f.Height, f.X, f.Y, f.W, f.H, true);
}

// The frame becomes a texture read through a framebuffer of its own and blitted, which
// needs no shaders and no fixed-function state in either profile.
void SdlGlSurface::ShowRgba(const uint8_t* rgba, int32_t width, int32_t height, int32_t x,
                            int32_t y, int32_t w, int32_t h, bool smooth) {
  if (!Fn || SDL_GL_MakeCurrent(Win, Context) != 0) return;
  GlCalls& f = *Fn;
  GLint texture = 0, readFb = 0, drawFb = 0, unpack = 4;
  GLfloat clear[4];
  GLboolean mask[4];
  const GLboolean scissor = f.IsEnabled(GL_SCISSOR_TEST);
  f.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  f.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFb);
  f.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFb);
  f.GetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  f.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  f.GetBooleanv(GL_COLOR_WRITEMASK, mask);

  if (!FrameTexture) f.GenTextures(1, &FrameTexture);
  if (!FrameBuffer) f.GenFramebuffers(1, &FrameBuffer);
  f.BindTexture(GL_TEXTURE_2D, FrameTexture);
  f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  f.BindFramebuffer(GL_READ_FRAMEBUFFER, FrameBuffer);
  f.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FrameTexture, 0);
  f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  f.Disable(GL_SCISSOR_TEST);
  f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  f.ClearColor(0, 0, 0, 1);
  f.Clear(GL_COLOR_BUFFER_BIT);
  // Centred in the window when the window manager gave it another size than the game's.
  int outW = 0, outH = 0;
  SDL_GL_GetDrawableSize(Win, &outW, &outH);
  x += (outW - (2 * x + w)) / 2;
  y += (outH - (2 * y + h)) / 2;
  // Rows come top first: the blit turns them over into OpenGL's bottom-up rows.
  f.BlitFramebuffer(0, 0, width, height, x, outH - y, x + w, outH - y - h, GL_COLOR_BUFFER_BIT,
                    smooth ? GL_LINEAR : GL_NEAREST);

  f.BindFramebuffer(GL_READ_FRAMEBUFFER, readFb);
  f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFb);
  f.BindTexture(GL_TEXTURE_2D, texture);
  f.PixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  f.ClearColor(clear[0], clear[1], clear[2], clear[3]);
  f.ColorMask(mask[0], mask[1], mask[2], mask[3]);
  if (scissor) f.Enable(GL_SCISSOR_TEST);
  SDL_GL_SwapWindow(Win);
}

void SdlGlSurface::SetFullScreen(bool on, int32_t width, int32_t height) {
  SetWindowFullScreen(Win, on, width, height);
}

void SdlGlSurface::SetDesktopFullScreen(bool on) {
  SetWindowDesktopFullScreen(Win, on);
}

bool SdlGlSurface::MakeCurrent() {
  return SDL_GL_MakeCurrent(Win, Context) == 0;
}

void SdlGlSurface::ReleaseCurrent() {
  SDL_GL_MakeCurrent(Win, nullptr);
}

void SdlGlSurface::DrawableSize(int32_t& width, int32_t& height) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Win, &w, &h);
  width = w, height = h;
}

void SdlGlSurface::PresentGl(int32_t, int32_t, int32_t, int32_t) {
  SDL_GL_SwapWindow(Win);
}
