// The device layer on OpenGL 3.3 core: the back buffer is a framebuffer object of the first
// size asked for, the fixed-function pipeline of one texture stage is a pair of shaders.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/d3d/d3d8.h"

namespace {

// Each value indexes the device's Uniforms array and must keep the order of UniformNames; Start
// fetches locations for every value up to UTexture0, so UTexture0 must stay last.
enum Uniform {
  UWvp,
  UTransformed,
  UViewport,
  UHasTexture,
  UColorOp,
  UColorArg1,
  UColorArg2,
  UAlphaOp,
  UAlphaArg1,
  UAlphaArg2,
  ULighting,
  UTexture0
};
// The shader uniform names, in the order of the Uniform values above; Start looks each one up by
// its position in this array.
const char* const UniformNames[] = {"Wvp",       "Transformed", "Viewport",  "HasTexture",
                                    "ColorOp",   "ColorArg1",   "ColorArg2", "AlphaOp",
                                    "AlphaArg1", "AlphaArg2",   "Lighting",  "Texture0"};

// Transformed vertices go through world * view * projection, whose depth runs 0..1 over the
// view; pre-transformed ones are in pixels of the back buffer, y downward.
const char* const VertexShader = R"(#version 330 core
layout(location = 0) in vec4 Position;
layout(location = 1) in vec4 Diffuse;
layout(location = 2) in vec2 TexCoord;
uniform mat4 Wvp;
uniform bool Transformed;
uniform vec2 Viewport;
out vec4 Colour;
out vec2 Uv;
void main() {
  if (Transformed) {
    float w = 1.0 / Position.w;
    vec2 ndc = vec2(Position.x / Viewport.x * 2.0 - 1.0, 1.0 - Position.y / Viewport.y * 2.0);
    gl_Position = vec4(ndc * w, (2.0 * Position.z - 1.0) * w, w);
  } else {
    vec4 c = Wvp * vec4(Position.xyz, 1.0);
    gl_Position = vec4(c.x, c.y, 2.0 * c.z - c.w, c.w);
  }
  Colour = Diffuse;
  Uv = TexCoord;
}
)";

// Texture stage 0: operations 1 disable, 2 select argument 1, 3 select argument 2,
// 4 modulate; arguments 0 diffuse, 1 current (the diffuse at stage 0), 2 texture.
const char* const FragmentShader = R"(#version 330 core
in vec4 Colour;
in vec2 Uv;
uniform sampler2D Texture0;
uniform bool HasTexture;
uniform bool Lighting;
uniform int ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2;
out vec4 Result;
vec4 Arg(int which, vec4 texel, vec4 diffuse) {
  return which == 2 ? texel : diffuse;
}
vec4 Op(int op, int a1, int a2, vec4 texel, vec4 diffuse) {
  if (op == 2) return Arg(a1, texel, diffuse);
  if (op == 3) return Arg(a2, texel, diffuse);
  if (op == 4) return Arg(a1, texel, diffuse) * Arg(a2, texel, diffuse);
  return diffuse;
}
void main() {
  vec4 diffuse = Colour;
  if (Lighting) diffuse.rgb = vec3(0.0);
  vec4 texel = HasTexture ? texture(Texture0, Uv) : vec4(1.0);
  vec3 rgb = Op(ColorOp, ColorArg1, ColorArg2, texel, diffuse).rgb;
  float a = Op(ColorOp == 1 ? 1 : AlphaOp, AlphaArg1, AlphaArg2, texel, diffuse).a;
  Result = vec4(rgb, a);
}
)";

// A compile failure returns 0 and drops the shader without reading its log; Start treats 0 from
// either stage as a failed start.
GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Maps a Direct3D compare value to its OpenGL function: the value less one picks the entry, so the
// table follows the order of the Cmp constants; any value outside CmpNever..CmpAlways gives
// GL_LEQUAL instead of reading past the table.
GLenum GlCompare(uint32_t cmp) {
  static const GLenum table[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return cmp >= CmpNever && cmp <= CmpAlways ? table[cmp - 1] : GL_LEQUAL;
}

// Same scheme for blend factors: the value less one picks the entry, and a value outside
// BlendZero..BlendInvDestColor falls back to GL_ONE.
GLenum GlBlend(uint32_t blend) {
  static const GLenum table[] = {GL_ZERO,      GL_ONE,
                                 GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                 GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                 GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                 GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
  return blend >= BlendZero && blend <= BlendInvDestColor ? table[blend - 1] : GL_ONE;
}

// Same scheme for blend operations; a value outside BlendOpAdd..BlendOpMax falls back to addition.
GLenum GlBlendOp(uint32_t op) {
  static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                 GL_MAX};
  return op >= BlendOpAdd && op <= BlendOpMax ? table[op - 1] : GL_FUNC_ADD;
}

// The only back buffer formats accepted; both are stored as an RGBA8 texture, so X8R8G8B8 still
// keeps an alpha channel.
bool IsColourFormat(D3DFormat f) {
  return f == D3DFormat::X8R8G8B8 || f == D3DFormat::A8R8G8B8;
}

// The OpenGL storage of a depth format, and the attachment it takes; 0 for other formats.
GLenum DepthStorage(D3DFormat f) {
  // The 0 result also means "no depth format": CreateDevice and CheckDepthStencilMatch reject with
  // it, and MakeFramebuffer skips the depth attachment with it.
  switch (f) {
  case D3DFormat::D16:
    return GL_DEPTH_COMPONENT16;
  case D3DFormat::D24X8:
    return GL_DEPTH_COMPONENT24;
  case D3DFormat::D24S8:
    return GL_DEPTH24_STENCIL8;
  default:
    return 0;
  }
}

// D24S8 carries stencil bits, so it needs the combined depth-stencil attachment; the depth-only
// formats take the plain depth attachment.
GLenum DepthAttachment(D3DFormat f) {
  return f == D3DFormat::D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// Turns a state enum into an array index with no range check; callers that take values from
// outside compare against Count first.
size_t Index(D3DRenderState s) {
  return static_cast<size_t>(s);
}
size_t Index(D3DStageState s) {
  return static_cast<size_t>(s);
}

} // namespace

// --- The Direct3D object ---

std::unique_ptr<Direct3D8> Direct3DCreate8(uint32_t sdkVersion) {
  // Only the exact SDK version yields an object; any other version gets null.
  if (sdkVersion != D3DSdkVersion) return nullptr;
  return std::make_unique<Direct3D8>();
}

// The mode is the window's desktop size, and the format is always X8R8G8B8.
D3DResult Direct3D8::GetAdapterDisplayMode(D3DWindow* window, D3DDisplayMode& mode) {
  if (!window) return D3DResult::InvalidCall;
  window->DesktopSize(mode.Width, mode.Height);
  mode.Format = D3DFormat::X8R8G8B8;
  return D3DResult::Ok;
}

D3DResult Direct3D8::CreateDevice(const D3DPresentParameters& parameters,
                                  std::unique_ptr<D3DDevice>& device) {
  // Cleared first so the caller holds null after any failure below.
  device.reset();
  const bool colourOk = IsColourFormat(parameters.BackBufferFormat);
  const bool depthOk =
      !parameters.EnableAutoDepthStencil || DepthStorage(parameters.AutoDepthStencilFormat) != 0;
  // Accepted: a window, positive sizes, exactly one back buffer, windowed mode, a 32-bit colour
  // format and, when automatic depth is on, a depth format DepthStorage knows.
  if (!parameters.DeviceWindow || parameters.BackBufferWidth <= 0 ||
      parameters.BackBufferHeight <= 0 || parameters.BackBufferCount != 1 || !colourOk ||
      !depthOk || !parameters.Windowed)
    return D3DResult::InvalidCall;
  std::unique_ptr<D3DDevice> made(new D3DDevice);
  made->Params = parameters;
  // If Start fails, made is dropped here and its destructor frees whatever Start had already
  // created.
  if (!made->Start()) return D3DResult::NotAvailable;
  device = std::move(made);
  return D3DResult::Ok;
}

D3DResult Direct3D8::CheckDepthStencilMatch(D3DWindow* window, D3DFormat backBuffer,
                                            D3DFormat depth) {
  // Only a known colour format paired with a known depth format is tested; anything else is an
  // invalid call.
  if (!window || !IsColourFormat(backBuffer) || DepthStorage(depth) == 0)
    return D3DResult::InvalidCall;
  // The trial framebuffer needs the window's context to be current.
  if (!window->MakeCurrent()) return D3DResult::NotAvailable;
  // The current bindings are saved because MakeFramebuffer binds its own framebuffer; they are
  // restored once the trial is deleted.
  GLint drawn = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  D3DBackBuffer trial;
  // A 4 x 4 framebuffer with the requested depth storage; whether it comes out complete decides
  // the answer.
  const bool ok = D3DDevice::MakeFramebuffer(trial, 4, 4, depth);
  // OpenGL ignores name 0, so these deletes are harmless when no depth renderbuffer was made.
  glDeleteRenderbuffers(1, &trial.Depth);
  glDeleteFramebuffers(1, &trial.Framebuffer);
  glDeleteTextures(1, &trial.Colour);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  // A driver without such storage says so as an error rather than an incomplete buffer.
  const bool clean = glGetError() == GL_NO_ERROR;
  // The format matches only if the buffer was complete and no error was raised.
  return ok && clean ? D3DResult::Ok : D3DResult::NotAvailable;
}

// --- The device ---

bool D3DDevice::Start() {
  // Makes the window's context current; a window that cannot be made current fails the start.
  if (!Current()) return false;
  GLint window = 0;
  // The framebuffer bound right after MakeCurrent is the window's own, which need not be 0;
  // Present later blits into it.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  WindowFramebuffer = static_cast<uint32_t>(window);
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // The shaders are #version 330 and the device uses sampler objects, so anything older than 3.3
  // is refused.
  if (major < 3 || (major == 3 && minor < 3)) return false;

  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  // Checks the renderbuffer size limit before anything is allocated, so an oversized back buffer
  // fails cleanly.
  if (Params.BackBufferWidth > largest || Params.BackBufferHeight > largest) return false;
  // Own is the device's own back buffer: a colour texture plus an optional depth renderbuffer,
  // drawn into in place of the window.
  if (!MakeBackBuffer(Own, Params.BackBufferWidth, Params.BackBufferHeight, Params)) return false;

  const GLuint vs = Compile(GL_VERTEX_SHADER, VertexShader);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentShader);
  if (!vs || !fs) return false;
  Program = glCreateProgram();
  glAttachShader(Program, vs);
  glAttachShader(Program, fs);
  glLinkProgram(Program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(Program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  // Locations are fetched in Uniform order; a name the linker dropped gets -1, and OpenGL ignores
  // uniform calls made with -1.
  for (int i = 0; i <= UTexture0; ++i) Uniforms[i] = glGetUniformLocation(Program, UniformNames[i]);
  glUseProgram(Program);
  // The texture sampler reads unit 0; together with the sampler object on unit 0 and GL_TEXTURE0
  // made active, every texture bind afterwards serves stage 0.
  glUniform1i(Uniforms[UTexture0], 0);
  glGenVertexArrays(1, &VertexArray);
  // One vertex array object holds the attribute layout that DrawPrimitive sets up; it is bound
  // again on each draw.
  glBindVertexArray(VertexArray);
  glGenSamplers(1, &Sampler);
  glBindSampler(0, Sampler);
  glActiveTexture(GL_TEXTURE0);

  // Direct3D's defaults.
  using S = D3DRenderState;
  // Depth testing starts on only when there is an automatic depth buffer to test against.
  States[Index(S::ZEnable)] = Params.EnableAutoDepthStencil ? 1 : 0;
  States[Index(S::ZWriteEnable)] = 1;
  States[Index(S::ZFunc)] = CmpLessEqual;
  States[Index(S::CullMode)] = CullCcw;
  States[Index(S::Lighting)] = 1;
  States[Index(S::ColorVertex)] = 1;
  States[Index(S::LocalViewer)] = 1;
  States[Index(S::SrcBlend)] = BlendOne;
  States[Index(S::DestBlend)] = BlendZero;
  States[Index(S::BlendOp)] = BlendOpAdd;
  using T = D3DStageState;
  // Stage 0 starts by modulating the texture with the current colour and taking alpha from the
  // texture alone.
  Stage[Index(T::ColorOp)] = TopModulate;
  Stage[Index(T::ColorArg1)] = TaTexture;
  Stage[Index(T::ColorArg2)] = TaCurrent;
  Stage[Index(T::AlphaOp)] = TopSelectArg1;
  Stage[Index(T::AlphaArg1)] = TaTexture;
  Stage[Index(T::AlphaArg2)] = TaCurrent;
  // Point sampling with no mipmapping, until the filter stage states change.
  Stage[Index(T::MagFilter)] = FilterPoint;
  Stage[Index(T::MinFilter)] = FilterPoint;
  Stage[Index(T::MipFilter)] = FilterNone;
  // All the transforms start as identity; ApplyStates multiplies the first three into the shader's
  // matrix.
  for (D3DMatrix& m : Transforms) m = MatrixIdentity();
  // Any OpenGL error raised during the start fails it.
  return glGetError() == GL_NO_ERROR;
}

// MakeFramebuffer binds its colour texture and framebuffer, so the cached texture and target
// bindings are invalidated: ~0u never equals a real texture name or 0, which forces the next draw
// to bind again.
bool D3DDevice::MakeBackBuffer(D3DBackBuffer& b, int32_t width, int32_t height,
                               const D3DPresentParameters& p) {
  BoundTexture = ~0u;
  OnBackBuffer = false;
  return MakeFramebuffer(b, width, height,
                         p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : D3DFormat::Unknown);
}

// Leaves the new framebuffer bound. On failure the names stay in b, and the caller frees them with
// FreeBackBuffer.
bool D3DDevice::MakeFramebuffer(D3DBackBuffer& b, int32_t width, int32_t height, D3DFormat depth) {
  b.Width = width, b.Height = height;
  glGenTextures(1, &b.Colour);
  glBindTexture(GL_TEXTURE_2D, b.Colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenFramebuffers(1, &b.Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, b.Framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.Colour, 0);
  // With D3DFormat::Unknown, or any format without depth storage, the framebuffer has colour only.
  if (DepthStorage(depth) != 0) {
    glGenRenderbuffers(1, &b.Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, b.Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, DepthStorage(depth), width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, DepthAttachment(depth), GL_RENDERBUFFER, b.Depth);
  }
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Rebuilds Own at the new size. Params is updated first so it always describes the current back
// buffer; on failure the device is left with whatever MakeBackBuffer created.
D3DResult D3DDevice::Reset(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return D3DResult::InvalidCall;
  if (!Current()) return D3DResult::NotAvailable;
  FreeBackBuffer(Own);
  Params.BackBufferWidth = width, Params.BackBufferHeight = height;
  if (!MakeBackBuffer(Own, width, height, Params))
    return D3DResult::NotAvailable;
  return D3DResult::Ok;
}

// Deletes only the names that were made, then resets b, so calling it twice frees nothing twice.
void D3DDevice::FreeBackBuffer(D3DBackBuffer& b) {
  if (b.Depth) glDeleteRenderbuffers(1, &b.Depth);
  if (b.Framebuffer) glDeleteFramebuffers(1, &b.Framebuffer);
  if (b.Colour) glDeleteTextures(1, &b.Colour);
  b = D3DBackBuffer{};
}

// Every chain, texture and buffer first loses its owner, so their own destructors later skip this
// device entirely.
D3DDevice::~D3DDevice() {
  for (D3DSwapChain* c : Chains) c->Owner = nullptr;
  Chain = nullptr;
  for (D3DTexture* t : Textures) t->Owner = nullptr;
  for (D3DVertexBuffer* b : Buffers) b->Owner = nullptr;
  // OpenGL objects are deleted only when the window's context can still be made current; otherwise
  // they go with that context.
  if (!Params.DeviceWindow || !Current()) return;
  for (D3DTexture* t : Textures) glDeleteTextures(1, &t->Name);
  for (D3DVertexBuffer* b : Buffers) glDeleteBuffers(1, &b->Name);
  if (Sampler) glDeleteSamplers(1, &Sampler);
  if (VertexArray) glDeleteVertexArrays(1, &VertexArray);
  if (Program) glDeleteProgram(Program);
  FreeBackBuffer(Own);
}

// A value equal to the stored one changes nothing; a real change takes effect at the next draw,
// through ApplyStates.
D3DResult D3DDevice::SetRenderState(D3DRenderState state, uint32_t value) {
  if (state >= D3DRenderState::Count) return D3DResult::InvalidCall;
  if (States[Index(state)] == value) return D3DResult::Ok;
  States[Index(state)] = value;
  StatesDirty = true;
  return D3DResult::Ok;
}

uint32_t D3DDevice::GetRenderState(D3DRenderState state) const {
  return state < D3DRenderState::Count ? States[Index(state)] : 0;
}

// Only stage 0 exists. States from MagFilter onward in the enum also mark the sampler for update,
// so the filter states must stay after the blending ones.
D3DResult D3DDevice::SetTextureStageState(int32_t stage, D3DStageState state, uint32_t value) {
  if (stage != 0 || state >= D3DStageState::Count) return D3DResult::InvalidCall;
  if (Stage[Index(state)] == value) return D3DResult::Ok;
  Stage[Index(state)] = value;
  StatesDirty = true;
  if (state >= D3DStageState::MagFilter) SamplerDirty = true;
  return D3DResult::Ok;
}

uint32_t D3DDevice::GetTextureStageState(int32_t stage, D3DStageState state) const {
  return stage == 0 && state < D3DStageState::Count ? Stage[Index(state)] : 0;
}

// A texture made by another device is rejected; null is accepted and draws untextured.
D3DResult D3DDevice::SetTexture(int32_t stage, D3DTexture* texture) {
  if (stage != 0 || (texture && texture->Owner != this)) return D3DResult::InvalidCall;
  StageTexture = texture;
  return D3DResult::Ok;
}

// Every call marks the states dirty, because the combined matrix is rebuilt in ApplyStates.
D3DResult D3DDevice::SetTransform(D3DTransform which, const D3DMatrix& matrix) {
  Transforms[static_cast<size_t>(which)] = matrix;
  StatesDirty = true;
  return D3DResult::Ok;
}

const D3DMatrix& D3DDevice::GetTransform(D3DTransform which) const {
  return Transforms[static_cast<size_t>(which)];
}

// Only A8R8G8B8 is accepted. A levels value of 0, or one above the full chain, becomes the full
// chain: 256 x 64 halves from 256 down to 1, which gives 9 levels.
D3DResult D3DDevice::CreateTexture(int32_t width, int32_t height, int32_t levels, D3DFormat format,
                                   std::unique_ptr<D3DTexture>& texture) {
  texture.reset();
  if (width <= 0 || height <= 0 || levels < 0 || format != D3DFormat::A8R8G8B8)
    return D3DResult::InvalidCall;
  if (!Current()) return D3DResult::NotAvailable;
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  // A side above the driver's limit is reported as out of memory.
  if (width > largest || height > largest) return D3DResult::OutOfMemory;
  int32_t chain = 1;
  for (int32_t side = std::max(width, height); side > 1; side /= 2) ++chain;
  if (levels == 0 || levels > chain) levels = chain;
  auto made = std::unique_ptr<D3DTexture>(new D3DTexture);
  made->Owner = this;
  glGenTextures(1, &made->Name);
  glBindTexture(GL_TEXTURE_2D, made->Name);
  for (int32_t level = 0; level < levels; ++level) {
    // Each level halves both sides but never below 1: level 8 of 256 x 64 is 1 x 1, even though 64
    // >> 8 is 0.
    const int32_t w = std::max(1, width >> level), h = std::max(1, height >> level);
    // A zero-filled CPU copy of each level is kept; LockRect hands it out and UnlockRect uploads
    // it.
    made->Levels.push_back({w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0)});
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 made->Levels.back().Texels.data());
  }
  // Capping the maximum level at the last level made keeps a texture with a short chain complete
  // for mipmap filtering.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  // The bind above changed the unit's texture, so the cached binding is invalidated.
  BoundTexture = ~0u;
  Textures.insert(made.get());
  texture = std::move(made);
  return D3DResult::Ok;
}

D3DResult D3DDevice::CreateVertexBuffer(uint32_t length, uint32_t fvf,
                                        std::unique_ptr<D3DVertexBuffer>& buffer) {
  buffer.reset();
  if (length == 0 || FvfSize(fvf) == 0) return D3DResult::InvalidCall;
  if (!Current()) return D3DResult::NotAvailable;
  auto made = std::unique_ptr<D3DVertexBuffer>(new D3DVertexBuffer);
  made->Owner = this;
  made->Format = fvf;
  made->Bytes.assign(length, 0);
  const uint32_t stride = FvfSize(fvf);
  // Rounds the length up to whole vertices so slot offsets divide evenly by the stride: a length
  // of 100 with a stride of 24 gives 120.
  made->SlotBytes = (length + stride - 1) / stride * stride;
  // Large buffers, written once a frame, keep fewer copies: storage stays near MaxStreamBytes.
  made->Capacity = made->SlotBytes *
                   std::clamp<uint32_t>(MaxStreamBytes / made->SlotBytes, 2, VertexBufferSlots);
  glGenBuffers(1, &made->Name);
  glBindBuffer(GL_ARRAY_BUFFER, made->Name);
  glBufferData(GL_ARRAY_BUFFER, made->Capacity, nullptr, GL_STREAM_DRAW);
  // The initial zeros fill slot 0, so the buffer starts clean and its first draw reads slot 0.
  glBufferSubData(GL_ARRAY_BUFFER, 0, length, made->Bytes.data());
  made->Dirty = false;
  Buffers.insert(made.get());
  buffer = std::move(made);
  return D3DResult::Ok;
}

// The stride is only stored here; DrawPrimitive refuses to draw unless it equals the size of the
// vertex format.
D3DResult D3DDevice::SetStreamSource(int32_t stream, D3DVertexBuffer* buffer, uint32_t stride) {
  if (stream != 0 || (buffer && buffer->Owner != this)) return D3DResult::InvalidCall;
  Stream = buffer;
  StreamStride = stride;
  return D3DResult::Ok;
}

D3DResult D3DDevice::SetVertexShader(uint32_t fvf) {
  if (FvfSize(fvf) == 0) return D3DResult::InvalidCall;
  VertexFormat = fvf;
  return D3DResult::Ok;
}

// Only target and depth flags are accepted, and clearing depth needs a depth buffer. The colour is
// ARGB: 0xFF804020 clears to red 128/255, green 64/255, blue 32/255 and alpha 1.
D3DResult D3DDevice::Clear(uint32_t flags, uint32_t colour, float z) {
  if (flags == 0 || (flags & ~(ClearTarget | ClearZBuffer))) return D3DResult::InvalidCall;
  if ((flags & ClearZBuffer) && !Params.EnableAutoDepthStencil) return D3DResult::InvalidCall;
  if (!Current()) return D3DResult::NotAvailable;
  glBindFramebuffer(GL_FRAMEBUFFER, Target().Framebuffer);
  glViewport(0, 0, Target().Width, Target().Height);
  OnBackBuffer = true;
  GLbitfield bits = 0;
  if (flags & ClearTarget) {
    // glClear obeys the write masks, so every channel is opened before clearing colour.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(((colour >> 16) & 255) / 255.0f, ((colour >> 8) & 255) / 255.0f,
                 (colour & 255) / 255.0f, (colour >> 24) / 255.0f);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & ClearZBuffer) {
    // Depth writes are forced on so the clear reaches the buffer, whatever ZWriteEnable says.
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  glClear(bits);
  StatesDirty = true; // the depth mask follows the render state again
  return D3DResult::Ok;
}

// Works in the context of the current target's window: the chain's window while a chain is the
// target, otherwise the device's own.
bool D3DDevice::Current() {
  // The window may bind a framebuffer of its own when its context is made current.
  OnBackBuffer = false;
  return (Chain ? Chain->Params.DeviceWindow : Params.DeviceWindow)->MakeCurrent();
}

// Scenes do not nest; BeginScene also fails when the context cannot be made current.
D3DResult D3DDevice::BeginScene() {
  if (InScene) return D3DResult::InvalidCall;
  if (!Current()) return D3DResult::NotAvailable;
  InScene = true;
  return D3DResult::Ok;
}

// Only pairs with BeginScene; it does no drawing or flushing of its own.
D3DResult D3DDevice::EndScene() {
  if (!InScene) return D3DResult::InvalidCall;
  InScene = false;
  return D3DResult::Ok;
}

// With MipFilter set to none the minifying filter ignores mip levels, so only level 0 is sampled;
// point picks the nearest level, and linear blends two.
void D3DDevice::ApplySampler() {
  const uint32_t mag = Stage[Index(D3DStageState::MagFilter)];
  const uint32_t min = Stage[Index(D3DStageState::MinFilter)];
  const uint32_t mip = Stage[Index(D3DStageState::MipFilter)];
  glSamplerParameteri(Sampler, GL_TEXTURE_MAG_FILTER, mag == FilterLinear ? GL_LINEAR : GL_NEAREST);
  GLint minFilter = min == FilterLinear ? GL_LINEAR : GL_NEAREST;
  if (mip == FilterPoint)
    minFilter = min == FilterLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else if (mip == FilterLinear)
    minFilter = min == FilterLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(Sampler, GL_TEXTURE_MIN_FILTER, minFilter);
  SamplerDirty = false;
}

// Render states into GL state and stage states into the shader's uniforms.
void D3DDevice::ApplyStates() {
  using S = D3DRenderState;
  // Reads a render state by enum without converting it at every use.
  const auto state = [&](S s) { return States[Index(s)]; };
  if (state(S::ZEnable)) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(state(S::ZFunc)));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(state(S::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  // Direct3D culls by the winding seen on the screen: clockwise faces are its front.
  if (state(S::CullMode) == CullCw || state(S::CullMode) == CullCcw) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // A CullMode value that is neither clockwise nor counter-clockwise, such as none, turns
    // culling off.
    glFrontFace(state(S::CullMode) == CullCcw ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  if (state(S::AlphaBlendEnable))
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
  glBlendFunc(GlBlend(state(S::SrcBlend)), GlBlend(state(S::DestBlend)));
  glBlendEquation(GlBlendOp(state(S::BlendOp)));
  // The colour mask is opened again because Present and Clear set it themselves.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  using T = D3DStageState;
  const auto stage = [&](T t) { return static_cast<GLint>(Stage[Index(t)]); };
  glUniform1i(Uniforms[UColorOp], stage(T::ColorOp));
  glUniform1i(Uniforms[UColorArg1], stage(T::ColorArg1));
  glUniform1i(Uniforms[UColorArg2], stage(T::ColorArg2));
  glUniform1i(Uniforms[UAlphaOp], stage(T::AlphaOp));
  glUniform1i(Uniforms[UAlphaArg1], stage(T::AlphaArg1));
  glUniform1i(Uniforms[UAlphaArg2], stage(T::AlphaArg2));
  // No lights can be set on this device: lighting leaves the ambient term, which is black.
  glUniform1i(Uniforms[ULighting], state(S::Lighting) ? 1 : 0);
  // Combines the first three transforms in the order the array holds them. A row-vector matrix
  // passed untransposed is read by OpenGL column-major, which is the transpose the shader's column
  // vectors need.
  const D3DMatrix wvp = MatrixMultiply(MatrixMultiply(Transforms[0], Transforms[1]), Transforms[2]);
  glUniformMatrix4fv(Uniforms[UWvp], 1, GL_FALSE, &wvp.M[0][0]);
  // Pre-transformed vertices are converted from pixels of the current target, so its size must be
  // sent again whenever the target changes.
  glUniform2f(Uniforms[UViewport], static_cast<float>(Target().Width),
              static_cast<float>(Target().Height));
  StatesDirty = false;
}

// Requires an open scene, a stream and a non-empty count. The stream's stride and format must
// match the selected vertex format.
D3DResult D3DDevice::DrawPrimitive(D3DPrimitive type, uint32_t start, uint32_t count) {
  if (!InScene || !Stream || count == 0) return D3DResult::InvalidCall;
  const uint32_t size = FvfSize(VertexFormat);
  if (size == 0 || StreamStride != size || Stream->Format != VertexFormat)
    return D3DResult::InvalidCall;
  // A list takes 3 vertices per triangle and a strip takes count + 2: 4 triangles need 12 or 6
  // vertices. The sum is computed in 64 bits so it cannot wrap.
  const uint64_t vertices = type == D3DPrimitive::TriangleList ? 3ull * count : count + 2ull;
  if ((start + vertices) * size > Stream->Length()) return D3DResult::InvalidCall;

  // The target is bound again only after Current, Present, a target change or a new buffer has
  // moved the binding.
  if (!OnBackBuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, Target().Framebuffer);
    glViewport(0, 0, Target().Width, Target().Height);
    OnBackBuffer = true;
  }
  glUseProgram(Program);
  glBindVertexArray(VertexArray);
  if (StatesDirty) ApplyStates();
  if (SamplerDirty) ApplySampler();
  glBindBuffer(GL_ARRAY_BUFFER, Stream->Name);
  if (Stream->Dirty) {
    // New contents go to the next slot, so that a draw still waiting for the old ones never
    // holds this one up; a full buffer starts afresh in new storage.
    Stream->Slot += Stream->SlotBytes;
    // When the next slot would run past the capacity, the storage is orphaned and writing starts
    // again at slot 0.
    if (Stream->Slot + Stream->SlotBytes > Stream->Capacity) {
      glBufferData(GL_ARRAY_BUFFER, Stream->Capacity, nullptr, GL_STREAM_DRAW);
      Stream->Slot = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, Stream->Slot, Stream->Length(), Stream->Bytes.data());
    Stream->Dirty = Stream->Locked; // a locked buffer may be written again before the next draw
  }
  // The slot's byte offset is turned into whole vertices, which works because the slot size is a
  // multiple of the stride: slot 240 with a 24-byte vertex adds 10.
  start += Stream->Slot / size;
  // Screen vertices carry four position floats, so their colour sits at byte 16 and their texture
  // coordinates at byte 20; other formats use three floats, with colour at 12 and coordinates at
  // 16.
  const bool transformed = VertexFormat == FvfScreen;
  // The attribute layout is set again only when the buffer or the format differs from the last
  // draw.
  if (Stream->Name != BoundLayout.Buffer || VertexFormat != BoundLayout.Format) {
    const auto offset = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, transformed ? 4 : 3, GL_FLOAT, GL_FALSE, size, offset(0));
    // A size of GL_BGRA with normalised bytes reads each colour dword as stored in memory (B, G,
    // R, A) and hands the shader red, green, blue and alpha.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, size,
                          offset(transformed ? 16 : 12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, size, offset(transformed ? 20 : 16));
    glUniform1i(Uniforms[UTransformed], transformed ? 1 : 0);
    // Pre-transformed vertices are not clipped by depth.
    if (transformed)
      glEnable(GL_DEPTH_CLAMP);
    else
      glDisable(GL_DEPTH_CLAMP);
    BoundLayout = {Stream->Name, VertexFormat};
  }
  // Without a texture nothing is bound, and HasTexture 0 makes the shader use a white texel.
  const uint32_t texture = StageTexture ? StageTexture->Name : 0;
  if (texture != BoundTexture) {
    glUniform1i(Uniforms[UHasTexture], texture ? 1 : 0);
    if (texture) glBindTexture(GL_TEXTURE_2D, texture);
    BoundTexture = texture;
  }
  glDrawArrays(type == D3DPrimitive::TriangleList ? GL_TRIANGLES : GL_TRIANGLE_STRIP,
               static_cast<GLint>(start), static_cast<GLsizei>(vertices));
  return D3DResult::Ok;
}

D3DResult D3DDevice::Present(const D3DRect* source, const D3DRect* destination) {
  return PresentBuffer(Own, Params.DeviceWindow, WindowFramebuffer, source, destination);
}

// Shared by the device and its chains: it blits a back buffer into the window's framebuffer and
// then swaps. Presenting in the middle of a scene is refused.
D3DResult D3DDevice::PresentBuffer(const D3DBackBuffer& buffer, D3DWindow* window,
                                   uint32_t framebuffer, const D3DRect* source,
                                   const D3DRect* destination) {
  if (InScene) return D3DResult::InvalidCall;
  OnBackBuffer = false;
  if (!window->MakeCurrent()) return D3DResult::NotAvailable;
  int32_t clientW = 0, clientH = 0;
  window->ClientSize(clientW, clientH);
  const D3DRect all{0, 0, buffer.Width, buffer.Height};
  const D3DRect whole{0, 0, clientW, clientH};
  const D3DRect& s = source ? *source : all;
  const D3DRect& d = destination ? *destination : whole;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, buffer.Framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, clientW, clientH);
  glClearColor(0, 0, 0, 1);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The client area is cleared to black first, so anything outside the destination rectangle is
  // black.
  glClear(GL_COLOR_BUFFER_BIT);
  // Rectangles count rows from the top, framebuffers from the bottom.
  glBlitFramebuffer(s.Left, buffer.Height - s.Bottom, s.Right, buffer.Height - s.Top, d.Left,
                    clientH - d.Bottom, d.Right, clientH - d.Top, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // The window's framebuffer is left bound for SwapBuffers.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  window->SwapBuffers(d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top);
  return D3DResult::Ok;
}

D3DResult D3DDevice::CreateAdditionalSwapChain(const D3DPresentParameters& parameters,
                                               std::unique_ptr<D3DSwapChain>& chain) {
  chain.reset();
  // The same checks as CreateDevice, except the back buffer count and the colour format, which are
  // not checked here.
  if (!parameters.DeviceWindow || parameters.BackBufferWidth <= 0 ||
      parameters.BackBufferHeight <= 0 || !parameters.Windowed ||
      (parameters.EnableAutoDepthStencil && DepthStorage(parameters.AutoDepthStencilFormat) == 0))
    return D3DResult::InvalidCall;
  // The chain's buffers are made in its window's context: the device's own objects must
  // be valid there, as they are in one context or in contexts that share theirs.
  if (!parameters.DeviceWindow->MakeCurrent()) return D3DResult::NotAvailable;
  OnBackBuffer = false;
  GLint window = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  // Checks that the device's program is visible in the chain's context, which holds only when the
  // contexts are the same or shared.
  if (!glIsProgram(Program)) return D3DResult::NotAvailable;
  std::unique_ptr<D3DSwapChain> made(new D3DSwapChain);
  made->Owner = this;
  made->Params = parameters;
  made->WindowFramebuffer = static_cast<uint32_t>(window);
  if (!MakeBackBuffer(made->Buffer, parameters.BackBufferWidth, parameters.BackBufferHeight,
                      parameters)) {
    // On failure the partial names are freed and the owner cleared, so the chain's destructor does
    // nothing when made is dropped.
    FreeBackBuffer(made->Buffer);
    made->Owner = nullptr;
    return D3DResult::NotAvailable;
  }
  Chains.insert(made.get());
  chain = std::move(made);
  return D3DResult::Ok;
}

// Chains from other devices are rejected, and the target cannot change inside a scene; null
// returns drawing to the device's own buffer.
D3DResult D3DDevice::SetRenderTarget(D3DSwapChain* chain) {
  if (InScene || (chain && chain->Owner != this)) return D3DResult::InvalidCall;
  if (chain != Chain) {
    Chain = chain;
    OnBackBuffer = false;
    StatesDirty = true; // the viewport size the shader reads
  }
  return D3DResult::Ok;
}

// A chain whose device is gone does nothing. A chain that is still the target hands the target
// back to the device's own buffer before its buffers are freed.
D3DSwapChain::~D3DSwapChain() {
  if (!Owner) return;
  Owner->Chains.erase(this);
  if (Owner->Chain == this) Owner->SetRenderTarget(nullptr);
  if (Owner->Current()) Owner->FreeBackBuffer(Buffer);
}

// After the device is destroyed, the chain can no longer present.
D3DResult D3DSwapChain::Present(const D3DRect* source, const D3DRect* destination) {
  if (!Owner) return D3DResult::NotAvailable;
  return Owner->PresentBuffer(Buffer, Params.DeviceWindow, WindowFramebuffer, source, destination);
}

// Reads the current target as tightly packed RGB rows, top row first.
D3DResult D3DDevice::ReadBackBuffer(std::vector<uint8_t>& rgb) {
  if (!Current()) return D3DResult::NotAvailable;
  const int32_t w = Target().Width, h = Target().Height;
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 3);
  glBindFramebuffer(GL_FRAMEBUFFER, Target().Framebuffer);
  // A pack alignment of 1 keeps rows of w * 3 bytes free of padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  rgb.resize(rows.size());
  const size_t line = static_cast<size_t>(w) * 3;
  // OpenGL returns rows bottom-up, so they are reversed: with h = 2, output row 0 comes from row
  // 1.
  for (int32_t y = 0; y < h; ++y) std::memcpy(&rgb[y * line], &rows[(h - 1 - y) * line], line);
  return D3DResult::Ok;
}

// --- Resources ---

D3DTexture::~D3DTexture() {
  // The device is told the texture is gone: it leaves the stage, and ~0u forces the next draw to
  // bind a texture again.
  if (!Owner) return;
  Owner->Textures.erase(this);
  if (Owner->StageTexture == this) Owner->StageTexture = nullptr;
  Owner->BoundTexture = ~0u;
  if (Owner->Current()) glDeleteTextures(1, &Name);
}

// Hands out the level's CPU copy, with a pitch of width * 4 bytes; each level can be locked only
// once at a time.
D3DResult D3DTexture::LockRect(int32_t level, D3DLockedRect& locked) {
  if (level < 0 || level >= LevelCount() || Levels[level].Locked) return D3DResult::InvalidCall;
  Levels[level].Locked = true;
  locked.Pitch = Levels[level].Width * 4;
  locked.Bits = Levels[level].Texels.data();
  return D3DResult::Ok;
}

// Uploads the whole level from the CPU copy. The lock flag is cleared even when the upload cannot
// happen; rows of whole 4-byte texels always meet an alignment of 4.
D3DResult D3DTexture::UnlockRect(int32_t level) {
  if (level < 0 || level >= LevelCount() || !Levels[level].Locked) return D3DResult::InvalidCall;
  Levels[level].Locked = false;
  if (!Owner || !Owner->Current()) return D3DResult::NotAvailable;
  const Level& l = Levels[level];
  glBindTexture(GL_TEXTURE_2D, Name);
  Owner->BoundTexture = ~0u;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, l.Width, l.Height, GL_BGRA, GL_UNSIGNED_BYTE,
                  l.Texels.data());
  return D3DResult::Ok;
}

// The device forgets the buffer as its stream and drops its cached layout, since the name may be
// reused by another buffer.
D3DVertexBuffer::~D3DVertexBuffer() {
  if (!Owner) return;
  Owner->Buffers.erase(this);
  if (Owner->Stream == this) Owner->Stream = nullptr;
  Owner->BoundLayout = {};
  if (Owner->Current()) glDeleteBuffers(1, &Name);
}

// A size of 0 locks from the offset to the end. Dirty is set at lock time because writes go
// through the returned pointer, so a draw made while the buffer is locked uploads it again.
D3DResult D3DVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t*& data) {
  if (Locked || offset >= Length() || (size && offset + uint64_t{size} > Length()))
    return D3DResult::InvalidCall;
  Locked = true;
  Dirty = true;
  data = Bytes.data() + offset;
  return D3DResult::Ok;
}

// Marks the buffer dirty once more, so writes made since the last draw reach the next one.
D3DResult D3DVertexBuffer::Unlock() {
  if (!Locked) return D3DResult::InvalidCall;
  Locked = false;
  Dirty = true;
  return D3DResult::Ok;
}
