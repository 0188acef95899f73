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
  // Red, green and blue each get Colour bits.
  int Colour, Alpha, Depth;
};
// The tries run in order. The last one asks for no minimum sizes, so it accepts any format the
// platform has.
constexpr FormatTry FormatTries[] = {
    {8, 8, 32}, {8, 8, 24}, {8, 0, 24}, {8, 8, 16}, {8, 0, 16}, {5, 0, 16}, {0, 0, 0},
};

void SetContextAttributes(const GlContextRequest& request, const FormatTry& f) {
  // Resetting first keeps attributes from an earlier try or window from carrying over. A profile
  // mask of 0 leaves the profile to the platform.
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

// A request for 3.3 core gives "3.3 core"; a request without core gives just "3.3".
std::string VersionName(const GlContextRequest& request) {
  return std::to_string(request.Major) + "." + std::to_string(request.Minor) +
         (request.Core ? " core" : "");
}

SDL_GLContext CreateContext(SDL_Window* window, const GlContextRequest& request) {
  // The context uses the attributes last set for this window by CreateGlWindow.
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context)
    throw std::runtime_error("no OpenGL " + VersionName(request) + " context: " + SDL_GetError());
  return context;
}

} // namespace

SDL_Window* CreateGlWindow(const std::string& title, int x, int y, int width, int height,
                           Uint32 flags, const GlContextRequest& request) {
  std::string error;
  // Each format is tried in turn, and the first window created is returned with its attributes
  // still set for the context that follows. The message reported is that of the first, best
  // format.
  for (const FormatTry& f : FormatTries) {
    SetContextAttributes(request, f);
    if (SDL_Window* w =
            SDL_CreateWindow(title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL))
      return w;
    if (error.empty()) error = SDL_GetError();
  }
  throw std::runtime_error("no OpenGL window: " + error);
}

bool RendererRunsOnTheProcessor(const std::string& renderer) {
  // This is a substring match against renderer names of software rasterizers, so a name with a
  // prefix or suffix still matches.
  for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (renderer.find(cpu) != std::string::npos) return true;
  return false;
}

bool CurrentGlRunsOnTheProcessor() {
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  // glGetString is looked up through SDL, because the calls are not linked directly. It returns
  // false when no context is current.
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
  return name && RendererRunsOnTheProcessor(reinterpret_cast<const char*>(name));
}

bool GlRunsOnTheProcessor(const GlContextRequest& request) {
  SDL_Window* window = nullptr;
  try {
    // The hidden 1 by 1 window only serves the probe. If no window can be made, the answer is
    // false.
    window = CreateGlWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN, request);
  } catch (const std::runtime_error&) {
    return false;
  }
  bool cpu = false;
  // The new context is current while its renderer is read. It is then released and deleted, and
  // the window is destroyed.
  if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
    cpu = CurrentGlRunsOnTheProcessor();
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  return cpu;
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
  // The blit used for every present needs framebuffer objects, as in 3.0 or its extension.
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
  // The core name is tried first, then the same name with "EXT": glGenFramebuffers, then
  // glGenFramebuffersEXT. A missing call is stored as null.
  void* p = SDL_GL_GetProcAddress(name);
  if (!p) p = SDL_GL_GetProcAddress((std::string(name) + "EXT").c_str());
  f = reinterpret_cast<F>(p);
  return p != nullptr;
}

// The calls of the current context; nullptr when it lacks any of them.
GlCalls* LoadGlCalls() {
  // The caller owns the returned table and deletes it. The && chain stops at the first missing
  // call, and the table is then freed. The calls are looked up for the context current at the
  // time, so callers make theirs current first.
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

// What a blit of the surface's own changes in the context, put back as it was found.
class SavedBlitState {
public:
  explicit SavedBlitState(GlCalls& f) : F(f) {
    // The state is saved, then set: the scissor is off so that Clear and the blit cover the whole
    // target, all colour channels are writable, and the clear colour is opaque black.
    Scissor = f.IsEnabled(GL_SCISSOR_TEST);
    f.GetIntegerv(GL_TEXTURE_BINDING_2D, &Texture);
    f.GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &ReadFb);
    f.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &DrawFb);
    f.GetIntegerv(GL_UNPACK_ALIGNMENT, &Unpack);
    f.GetFloatv(GL_COLOR_CLEAR_VALUE, Clear);
    f.GetBooleanv(GL_COLOR_WRITEMASK, Mask);
    f.Disable(GL_SCISSOR_TEST);
    f.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.ClearColor(0, 0, 0, 1);
  }
  ~SavedBlitState() {
    // Read and draw framebuffers are restored separately. The scissor is enabled again only if it
    // was on before.
    F.BindFramebuffer(GL_READ_FRAMEBUFFER, ReadFb);
    F.BindFramebuffer(GL_DRAW_FRAMEBUFFER, DrawFb);
    F.BindTexture(GL_TEXTURE_2D, Texture);
    F.PixelStorei(GL_UNPACK_ALIGNMENT, Unpack);
    F.ClearColor(Clear[0], Clear[1], Clear[2], Clear[3]);
    F.ColorMask(Mask[0], Mask[1], Mask[2], Mask[3]);
    if (Scissor) F.Enable(GL_SCISSOR_TEST);
  }
  SavedBlitState(const SavedBlitState&) = delete;
  SavedBlitState& operator=(const SavedBlitState&) = delete;
  // The draw framebuffer that was bound: what the context was drawing into.
  GLint DrawFramebuffer() const { return DrawFb; }

private:
  GlCalls& F;
  GLboolean Scissor;
  // Unpack defaults to 4, OpenGL's starting value.
  GLint Texture = 0, ReadFb = 0, DrawFb = 0, Unpack = 4;
  GLfloat Clear[4] = {};
  GLboolean Mask[4] = {};
};

// Copies width x height RGBA pixels (top row first) into the rectangle r (top-left origin)
// of the draw framebuffer `target`, outH rows high, after clearing it black. The picture
// goes through a texture of the caller's read through a framebuffer of the caller's, which
// needs no shaders and no fixed-function state in either profile.
void BlitPicture(GlCalls& f, GLuint& texture, GLuint& readFb, const uint8_t* rgba, int32_t width,
                 int32_t height, GLuint target, const ViewRect& r, int32_t outH, bool smooth) {
  // The texture and read framebuffer are made once and kept by the caller, which is why their
  // names are passed by reference.
  if (!texture) f.GenTextures(1, &texture);
  if (!readFb) f.GenFramebuffers(1, &readFb);
  f.BindTexture(GL_TEXTURE_2D, texture);
  // The RGBA rows are tightly packed.
  f.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The texture is reallocated at the picture's size on every call.
  f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  f.BindFramebuffer(GL_READ_FRAMEBUFFER, readFb);
  f.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  // The whole target is cleared, so everything outside r stays black. With outH 480 and r of (0,
  // 0, 640, 480), the destination runs from y 480 down to 0, so the top source row lands at the
  // top.
  f.Clear(GL_COLOR_BUFFER_BIT);
  // Rows come top first: the blit turns them over into OpenGL's bottom-up rows.
  f.BlitFramebuffer(0, 0, width, height, r.X, outH - r.Y, r.X + r.W, outH - r.Y - r.H,
                    GL_COLOR_BUFFER_BIT, smooth ? GL_LINEAR : GL_NEAREST);
}

// RGB rows (pitch bytes apart) as RGBA.
void ExpandRgb(const RgbFrame& f, std::vector<uint8_t>& rgba) {
  // The vector is resized, not cleared, and reused across frames. Alpha is set to 255. Source rows
  // step by Pitch, which may be more than Width times 3.
  rgba.resize(static_cast<size_t>(f.Width) * f.Height * 4);
  for (int32_t y = 0; y < f.Height; ++y) {
    const uint8_t* row = f.Pixels + static_cast<std::ptrdiff_t>(y) * f.Pitch;
    uint8_t* out = &rgba[static_cast<size_t>(y) * f.Width * 4];
    for (int32_t x = 0; x < f.Width; ++x, out += 4, row += 3) {
      out[0] = row[0];
      out[1] = row[1];
      out[2] = row[2];
      out[3] = 255;
    }
  }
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
    // The 16 by 16 window only carries the context; drawing goes into a framebuffer of the
    // requested size.
    Win = CreateGlWindow("Vorlin", 0, 0, 16, 16, SDL_WINDOW_HIDDEN, request);
    Context = CreateContext(Win, request);
    Fn = LoadGlCalls();
    if (!Fn) throw std::runtime_error("OpenGL has no framebuffer objects here");
    if (const GLubyte* v = Fn->GetString(GL_VERSION)) Version = reinterpret_cast<const char*>(v);
    MakeBuffers(width, height);
  } catch (...) {
    // Release undoes whatever was built before the failure, including the video subsystem start,
    // before the exception is rethrown.
    Release();
    throw;
  }
}

SdlOffscreenSurface::~SdlOffscreenSurface() {
  Release();
}

void SdlOffscreenSurface::Release() {
  // GL objects are deleted only when their context can be made current. The names are zeroed
  // either way.
  if (Context && Fn && SDL_GL_MakeCurrent(Win, Context) == 0) {
    if (Framebuffer) Fn->DeleteFramebuffers(1, &Framebuffer);
    if (PictureFramebuffer) Fn->DeleteFramebuffers(1, &PictureFramebuffer);
    if (PictureTexture) Fn->DeleteTextures(1, &PictureTexture);
    const GLuint buffers[2] = {ColourBuffer, DepthBuffer};
    if (ColourBuffer || DepthBuffer) Fn->DeleteRenderbuffers(2, buffers);
  }
  Framebuffer = ColourBuffer = DepthBuffer = PictureFramebuffer = PictureTexture = 0;
  delete Fn;
  Fn = nullptr;
  if (Context) {
    SDL_GL_MakeCurrent(Win, nullptr);
    SDL_GL_DeleteContext(Context);
    Context = nullptr;
  }
  if (Win) SDL_DestroyWindow(Win);
  Win = nullptr;
  // This balances the SDL_InitSubSystem call in the constructor.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Colour RGBA 8 bits; depth 32 bits where the platform has them, else 24, else 16.
void SdlOffscreenSurface::MakeBuffers(int32_t width, int32_t height) {
  // Sizes below 1 become 1.
  width = std::max(width, 1), height = std::max(height, 1);
  if (SDL_GL_MakeCurrent(Win, Context) != 0)
    throw std::runtime_error(std::string("OpenGL: ") + SDL_GetError());
  // Names are made once. A resize keeps them and only replaces their storage.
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
  // Depth formats are tried from largest to smallest. A format the driver refuses, or one that
  // leaves the framebuffer incomplete, moves on to the next.
  for (GLenum depth :
       {GLenum{GL_DEPTH_COMPONENT32}, GLenum{GL_DEPTH_COMPONENT24}, GLenum{GL_DEPTH_COMPONENT16}}) {
    Fn->BindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
    // Old errors are drained first, so the check after the storage call reports only that call.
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
  // On failure BufferWidth and BufferHeight keep their old values, and the exception reaches the
  // caller of Resize too.
  if (!complete) throw std::runtime_error("OpenGL: no complete offscreen framebuffer");
  BufferWidth = width, BufferHeight = height;
  Fn->Viewport(0, 0, width, height);
}

void SdlOffscreenSurface::Resize(int32_t width, int32_t height) {
  // Resizing to the current size does nothing.
  if (width != BufferWidth || height != BufferHeight) MakeBuffers(width, height);
}

bool SdlOffscreenSurface::MakeCurrent() {
  if (SDL_GL_MakeCurrent(Win, Context) != 0) return false;
  // Binding GL_FRAMEBUFFER sets both the read and draw targets to the offscreen buffer, never the
  // hidden window.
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
  // Presents are counted even when frames are not kept. Then glFinish only waits for the drawing
  // to complete.
  if (!KeepFrames) {
    if (SDL_GL_GetCurrentContext() == Context) Fn->Finish();
    return;
  }
  Width = std::max(right - left, 0), Height = std::max(bottom - top, 0);
  // Rgb is zero-filled first, so with another context current the result is a black frame of the
  // clipped size.
  Rgb.assign(static_cast<size_t>(Width) * Height * 3, 0);
  if (!Width || !Height || SDL_GL_GetCurrentContext() != Context) return;
  std::vector<uint8_t> rows(Rgb.size());
  // RGB rows are Width times 3 bytes, which need not be a multiple of 4, so packing is set to 1
  // byte.
  Fn->PixelStorei(GL_PACK_ALIGNMENT, 1);
  // The top-left rectangle becomes OpenGL's bottom-left origin. In a 100-row buffer, rows 10 to 30
  // are read from y 70, 20 rows high.
  Fn->ReadPixels(left, BufferHeight - bottom, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL's rows run bottom-up.
  const size_t stride = static_cast<size_t>(Width) * 3;
  for (int32_t r = 0; r < Height; ++r)
    std::memcpy(&Rgb[r * stride], &rows[(Height - 1 - r) * stride], stride);
}

void SdlOffscreenSurface::PresentRgb(const RgbFrame& f) {
  // Empty pictures and empty rectangles are ignored.
  if (!f.Pixels || f.Width <= 0 || f.Height <= 0 || f.W <= 0 || f.H <= 0) return;
  if (!MakeCurrent()) return;
  ExpandRgb(f, Rgba);
  {
    // The block ends before the read, so the restored state binds Framebuffer again for reading.
    SavedBlitState saved(*Fn);
    BlitPicture(*Fn, PictureTexture, PictureFramebuffer, Rgba.data(), f.Width, f.Height,
                Framebuffer, {f.X, f.Y, f.W, f.H}, BufferHeight, true);
  }
  // The buffer is the client area: all of it is what the window would show.
  const bool keep = KeepFrames;
  // The frame is forced to be kept so Rgb always holds the picture, and the caller's KeepFrames
  // setting is put back afterwards.
  KeepFrames = true;
  PresentGl(0, 0, BufferWidth, BufferHeight);
  KeepFrames = keep;
}

SdlGlSurface::SdlGlSurface(SDL_Window* window, const GlContextRequest& request)
    : Win(window), Context(CreateContext(window, request)) {
  // Fn stays null when the context cannot be made current or lacks a call. Blits and scaling then
  // do nothing.
  if (SDL_GL_MakeCurrent(Win, Context) == 0) Fn = LoadGlCalls();
  // The default presentation is applied: swap interval, scaling and framebuffer binding.
  SetPresentation(Presenting);
}

SdlGlSurface::~SdlGlSurface() {
  if (Fn && SDL_GL_MakeCurrent(Win, Context) == 0) {
    if (FrameBuffer) Fn->DeleteFramebuffers(1, &FrameBuffer);
    if (FrameTexture) Fn->DeleteTextures(1, &FrameTexture);
    if (ViewFramebuffer) Fn->DeleteFramebuffers(1, &ViewFramebuffer);
    const GLuint buffers[2] = {ViewColour, ViewDepth};
    if (ViewColour || ViewDepth) Fn->DeleteRenderbuffers(2, buffers);
  }
  delete Fn;
  SDL_GL_MakeCurrent(Win, nullptr);
  SDL_GL_DeleteContext(Context);
}

void SdlGlSurface::SetPresentation(const Presentation& p) {
  // The presentation is stored even when the context cannot be made current.
  Presenting = p;
  if (SDL_GL_MakeCurrent(Win, Context) != 0) return;
  // VSync is true only when it was asked for and SDL accepted interval 1.
  VSync = p.VSync && SDL_GL_SetSwapInterval(1) == 0;
  if (!p.VSync) SDL_GL_SetSwapInterval(0);
  // Scaling needs a positive size and complete buffers. Otherwise the window's framebuffer 0 is
  // bound.
  Scaled = p.Width > 0 && p.Height > 0 && MakeViewBuffers(p.Width, p.Height);
  if (Fn) Fn->BindFramebuffer(GL_FRAMEBUFFER, Scaled ? ViewFramebuffer : 0);
}

// The framebuffer the back-end draws the game's client area into: colour and a depth
// buffer of 24 bits where the platform has them, else 32 or 16. False when the context has
// no framebuffer objects or none of them completes.
bool SdlGlSurface::MakeViewBuffers(int32_t width, int32_t height) {
  if (!Fn) return false;
  GlCalls& f = *Fn;
  if (!ViewFramebuffer) {
    f.GenFramebuffers(1, &ViewFramebuffer);
    f.GenRenderbuffers(1, &ViewColour);
    f.GenRenderbuffers(1, &ViewDepth);
  }
  f.BindFramebuffer(GL_FRAMEBUFFER, ViewFramebuffer);
  f.BindRenderbuffer(GL_RENDERBUFFER, ViewColour);
  f.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ViewColour);
  // Unlike the offscreen surface, 24 bits is tried before 32 here.
  for (GLenum depth :
       {GLenum{GL_DEPTH_COMPONENT24}, GLenum{GL_DEPTH_COMPONENT32}, GLenum{GL_DEPTH_COMPONENT16}}) {
    while (f.GetError() != GL_NO_ERROR) {
    }
    f.BindRenderbuffer(GL_RENDERBUFFER, ViewDepth);
    f.RenderbufferStorage(GL_RENDERBUFFER, depth, width, height);
    if (f.GetError() != GL_NO_ERROR) continue;
    f.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ViewDepth);
    if (f.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      // The view size changes only when the framebuffer completes. On failure the names are kept,
      // and SetPresentation binds the window's framebuffer because Scaled becomes false.
      ViewWidth = width, ViewHeight = height;
      return true;
    }
  }
  return false;
}

void SdlGlSurface::PresentIndexed(const IndexedFrame& f) {
  // A missing palette or pixels skips the frame.
  if (!f.Pixels || !f.Palette || f.Width <= 0 || f.Height <= 0) return;
  Rgba.resize(static_cast<size_t>(f.Width) * f.Height * 4);
  for (int32_t y = 0; y < f.Height; ++y) {
    const uint8_t* row = f.Pixels + static_cast<std::ptrdiff_t>(y) * f.Pitch;
    uint8_t* out = &Rgba[static_cast<size_t>(y) * f.Width * 4];
    for (int32_t x = 0; x < f.Width; ++x, out += 4) {
      // The palette is planar: index 5 takes red from [5], green from [261] and blue from [517].
      out[0] = f.Palette[row[x]];
      out[1] = f.Palette[256 + row[x]];
      out[2] = f.Palette[512 + row[x]];
      out[3] = 255;
    }
  }
  // Stretching needs a positive W and H. Otherwise the picture keeps its own size at (X, Y).
  const bool stretch = f.Stretch && f.W > 0 && f.H > 0;
  // The low resolutions are meant to look blocky, never blurred.
  ShowRgba(Rgba.data(), f.Width, f.Height, f.X, f.Y, stretch ? f.W : f.Width,
           stretch ? f.H : f.Height, false);
}

void SdlGlSurface::PresentRgb(const RgbFrame& f) {
  if (!f.Pixels || f.Width <= 0 || f.Height <= 0 || f.W <= 0 || f.H <= 0) return;
  ExpandRgb(f, Rgba);
  // Video frames are scaled smoothly.
  ShowRgba(Rgba.data(), f.Width, f.Height, f.X, f.Y, f.W, f.H, true);
}

void SdlGlSurface::ShowRgba(const uint8_t* rgba, int32_t width, int32_t height, int32_t x,
                            int32_t y, int32_t w, int32_t h, bool smooth) {
  // Nothing is shown without the calls or a current context.
  if (!Fn || SDL_GL_MakeCurrent(Win, Context) != 0) return;
  if (Scaled) {
    // Into the game's client area, which then reaches the window the way every frame does.
    {
      SavedBlitState saved(*Fn);
      // ViewHeight is the height used to flip rows inside the view framebuffer.
      BlitPicture(*Fn, FrameTexture, FrameBuffer, rgba, width, height, ViewFramebuffer,
                  {x, y, w, h}, ViewHeight, smooth);
    }
    // The context is current and the saved state has bound ViewFramebuffer again, so PresentGl
    // takes its scaled path.
    PresentGl(0, 0, ViewWidth, ViewHeight);
    return;
  }
  {
    SavedBlitState saved(*Fn);
    int outW = 0, outH = 0;
    SDL_GL_GetDrawableSize(Win, &outW, &outH);
    // Unscaled, the rectangle is mapped into the window's drawable pixels by the presentation, and
    // the picture goes straight to framebuffer 0 before the swap.
    const ViewRect r = MapToDrawable({x, y, w, h}, Presenting, outW, outH);
    BlitPicture(*Fn, FrameTexture, FrameBuffer, rgba, width, height, 0, r, outH, smooth);
  }
  SDL_GL_SwapWindow(Win);
}

void SdlGlSurface::SetFullScreen(bool on, int32_t width, int32_t height) {
  // The display mode changes only when the presentation asks for it. Otherwise full screen means
  // desktop full screen, ignoring width and height. Leaving full screen always goes through
  // SetWindowFullScreen.
  if (Presenting.ChangeDisplayMode || !on)
    SetWindowFullScreen(Win, on, width, height);
  else
    SetWindowDesktopFullScreen(Win, true);
}

void SdlGlSurface::SetDesktopFullScreen(bool on) {
  SetWindowDesktopFullScreen(Win, on);
}

bool SdlGlSurface::MakeCurrent() {
  if (SDL_GL_MakeCurrent(Win, Context) != 0) return false;
  // Unscaled, the current binding is left as it is.
  if (Scaled) Fn->BindFramebuffer(GL_FRAMEBUFFER, ViewFramebuffer);
  return true;
}

void SdlGlSurface::ReleaseCurrent() {
  SDL_GL_MakeCurrent(Win, nullptr);
}

void SdlGlSurface::DrawableSize(int32_t& width, int32_t& height) {
  // Scaled, the back-end sees the view size. Otherwise it sees the window's drawable pixels, which
  // may be more than its window size.
  if (Scaled) {
    width = ViewWidth, height = ViewHeight;
    return;
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Win, &w, &h);
  width = w, height = h;
}

// Scaled, the game's client area is blitted from its framebuffer into the window, fitted
// with its aspect kept, smoothly unless the player wants sharp pixels.
void SdlGlSurface::PresentGl(int32_t, int32_t, int32_t, int32_t) {
  // The view framebuffer already holds bottom-up rows, so unlike BlitPicture this blit does not
  // flip them. It only moves the top-left rectangle to the bottom-left origin.
  if (Scaled && SDL_GL_GetCurrentContext() == Context) {
    GlCalls& f = *Fn;
    SavedBlitState saved(f);
    int outW = 0, outH = 0;
    SDL_GL_GetDrawableSize(Win, &outW, &outH);
    const ViewRect r = FitFrame(ViewWidth, ViewHeight, outW, outH, Presenting.Sharp);
    f.BindFramebuffer(GL_READ_FRAMEBUFFER, ViewFramebuffer);
    f.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    f.Clear(GL_COLOR_BUFFER_BIT);
    f.BlitFramebuffer(0, 0, ViewWidth, ViewHeight, r.X, outH - r.Y - r.H, r.X + r.W, outH - r.Y,
                      GL_COLOR_BUFFER_BIT, Presenting.Sharp ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(Win);
    return;
  }
  // Unscaled, the drawing went to the window's back buffer, and the swap shows it.
  SDL_GL_SwapWindow(Win);
}
