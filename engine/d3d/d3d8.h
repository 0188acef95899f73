// A Direct3D 8 style device on OpenGL 3.3 core: the Direct3D object, the device with its
// presentation parameters, render and texture stage states, textures with lock and unlock,
// vertex buffers of the flexible vertex formats, transforms, clear, scenes, drawing and
// presenting. Reusable: it knows nothing of the engine above it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

enum class D3DResult { Ok, InvalidCall, NotAvailable, OutOfMemory };

// What the device asks of the window it draws for.
class D3DWindow {
public:
  virtual ~D3DWindow() = default;
  // Makes the window's OpenGL 3.3 core context current; false when there is none.
  virtual bool MakeCurrent() = 0;
  // The size of the client area in pixels.
  virtual void ClientSize(int32_t& width, int32_t& height) = 0;
  // The size of the desktop the window is on.
  virtual void DesktopSize(int32_t& width, int32_t& height) = 0;
  // Shows the window's finished frame, which fills the rectangle (x, y, width, height) of
  // the client area, top-left origin.
  virtual void SwapBuffers(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
};

// --- Formats and flexible vertex formats ---

// Depth formats: 16 bits, or 24 with 8 of stencil (D24S8) or of padding (D24X8).
enum class D3DFormat { Unknown, A8R8G8B8, X8R8G8B8, D16, D24S8, D24X8 };

constexpr uint32_t FvfXyz = 0x002;
constexpr uint32_t FvfXyzRhw = 0x004;
constexpr uint32_t FvfDiffuse = 0x040;
constexpr uint32_t FvfTex1 = 0x100;
constexpr uint32_t FvfScene = FvfXyz | FvfDiffuse | FvfTex1;
constexpr uint32_t FvfScreen = FvfXyzRhw | FvfDiffuse | FvfTex1;

// Position + diffuse + one texture set: 24 bytes.
struct SceneVertex {
  float X, Y, Z;
  uint32_t Diffuse; // A, R, G, B from the high byte down
  float U, V;
};
// Pre-transformed position (pixels, depth, reciprocal W) + diffuse + one texture set: 28 bytes.
struct ScreenVertex {
  float X, Y, Z, Rhw;
  uint32_t Diffuse;
  float U, V;
};
static_assert(sizeof(SceneVertex) == 24 && sizeof(ScreenVertex) == 28);

// The size in bytes of one vertex of a format; 0 for formats this device cannot draw.
uint32_t FvfSize(uint32_t fvf);

inline uint32_t D3DColourArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return ((a & 255) << 24) | ((r & 255) << 16) | ((g & 255) << 8) | (b & 255);
}

// --- States ---

enum class D3DRenderState {
  ZEnable,
  ZWriteEnable,
  ZFunc,
  CullMode,
  Lighting,
  SpecularEnable,
  FogEnable,
  ColorVertex,
  LocalViewer,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  BlendOp,
  Ambient,
  Count
};
enum D3DCull : uint32_t { CullNone = 1, CullCw = 2, CullCcw = 3 };
enum D3DCmp : uint32_t {
  CmpNever = 1,
  CmpLess,
  CmpEqual,
  CmpLessEqual,
  CmpGreater,
  CmpNotEqual,
  CmpGreaterEqual,
  CmpAlways
};
enum D3DBlend : uint32_t {
  BlendZero = 1,
  BlendOne,
  BlendSrcColor,
  BlendInvSrcColor,
  BlendSrcAlpha,
  BlendInvSrcAlpha,
  BlendDestAlpha,
  BlendInvDestAlpha,
  BlendDestColor,
  BlendInvDestColor
};
enum D3DBlendOp : uint32_t {
  BlendOpAdd = 1,
  BlendOpSubtract,
  BlendOpRevSubtract,
  BlendOpMin,
  BlendOpMax
};

enum class D3DStageState {
  ColorOp,
  ColorArg1,
  ColorArg2,
  AlphaOp,
  AlphaArg1,
  AlphaArg2,
  MagFilter,
  MinFilter,
  MipFilter,
  Count
};
enum D3DTextureOp : uint32_t { TopDisable = 1, TopSelectArg1, TopSelectArg2, TopModulate };
enum D3DTextureArg : uint32_t { TaDiffuse = 0, TaCurrent = 1, TaTexture = 2 };
enum D3DTextureFilter : uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2 };

enum class D3DTransform { World, View, Projection };
enum class D3DPrimitive { TriangleList, TriangleStrip };

constexpr uint32_t ClearTarget = 1;
constexpr uint32_t ClearZBuffer = 2;

// --- Matrices (the D3DX helpers): row vectors, v' = v * M ---

struct D3DVector {
  float X, Y, Z;
};
struct D3DMatrix {
  float M[4][4];
};

D3DMatrix MatrixIdentity();
D3DMatrix MatrixMultiply(const D3DMatrix& a, const D3DMatrix& b);
// Left-handed view: the eye at eye looking at at, with up giving the vertical.
D3DMatrix MatrixLookAtLH(const D3DVector& eye, const D3DVector& at, const D3DVector& up);
// Left-handed perspective: fovy in radians (any value: cot(fovy / 2) is the vertical scale),
// aspect = width / height, depth 0 at zn and 1 at zf.
D3DMatrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);
// The same perspective from its horizontal and vertical scales (cot of the half fields).
D3DMatrix MatrixPerspectiveLH(float xScale, float yScale, float zn, float zf);
// (x, y, z, 1) * m, without the division by w.
std::array<float, 4> TransformPoint(const D3DMatrix& m, const D3DVector& p);

// --- Resources ---

class D3DDevice;

struct D3DLockedRect {
  int32_t Pitch = 0;       // bytes from one row to the next
  uint8_t* Bits = nullptr; // the top row; A8R8G8B8 texels are B, G, R, A bytes
};

// A texture of A8R8G8B8 texels with its mip levels; any level can be locked.
class D3DTexture {
public:
  ~D3DTexture();
  int32_t Width() const { return Levels[0].Width; }
  int32_t Height() const { return Levels[0].Height; }
  int32_t LevelCount() const { return static_cast<int32_t>(Levels.size()); }
  D3DResult LockRect(int32_t level, D3DLockedRect& locked);
  // Sends the level's texels to the device.
  D3DResult UnlockRect(int32_t level);

private:
  friend class D3DDevice;
  struct Level {
    int32_t Width, Height;
    std::vector<uint8_t> Texels;
    bool Locked = false;
  };
  D3DDevice* Owner = nullptr;
  uint32_t Name = 0;
  std::vector<Level> Levels;
};

constexpr uint32_t VertexBufferSlots = 1024;
constexpr uint32_t MaxStreamBytes = 8u << 20;

// Vertices of one flexible vertex format, kept by the device; drawing reads what was last
// written, locked or not.
class D3DVertexBuffer {
public:
  ~D3DVertexBuffer();
  uint32_t Length() const { return static_cast<uint32_t>(Bytes.size()); }
  uint32_t Fvf() const { return Format; }
  // Gives the bytes from offset on (size 0: to the end).
  D3DResult Lock(uint32_t offset, uint32_t size, uint8_t*& data);
  D3DResult Unlock();

private:
  friend class D3DDevice;
  D3DDevice* Owner = nullptr;
  uint32_t Name = 0;
  uint32_t Format = 0;
  std::vector<uint8_t> Bytes;
  bool Locked = false;
  bool Dirty = true;
  // The device keeps up to VertexBufferSlots copies (fewer for large buffers), each contents
  // in a slot of its own.
  uint32_t SlotBytes = 0, Capacity = 0, Slot = 0;
};

// --- The Direct3D object and the device ---

struct D3DPresentParameters {
  int32_t BackBufferWidth = 0;
  int32_t BackBufferHeight = 0;
  D3DFormat BackBufferFormat = D3DFormat::X8R8G8B8;
  int32_t BackBufferCount = 1;
  bool SwapDiscard = true;
  D3DWindow* DeviceWindow = nullptr;
  bool Windowed = true;
  bool EnableAutoDepthStencil = true;
  D3DFormat AutoDepthStencilFormat = D3DFormat::D16;
};

struct D3DDisplayMode {
  int32_t Width = 0, Height = 0;
  D3DFormat Format = D3DFormat::Unknown;
};

struct D3DRect {
  int32_t Left, Top, Right, Bottom;
};

constexpr uint32_t D3DSdkVersion = 120;

class Direct3D8 {
public:
  // Reads the desktop's mode through the window.
  D3DResult GetAdapterDisplayMode(D3DWindow* window, D3DDisplayMode& mode);
  // A device for the window with a back buffer and depth buffer of the parameters' size.
  // NotAvailable when the window has no OpenGL 3.3 core context or the parameters ask for
  // what this device cannot give.
  D3DResult CreateDevice(const D3DPresentParameters& parameters,
                         std::unique_ptr<D3DDevice>& device);
  // Whether a depth buffer of that format can go with a back buffer of that format in the
  // window's context: Ok, NotAvailable when the driver has none, InvalidCall for a format
  // that is not a depth format (or a back buffer format that is not a colour one).
  D3DResult CheckDepthStencilMatch(D3DWindow* window, D3DFormat backBuffer, D3DFormat depth);
};

// The Direct3D object for an SDK version; none for another version.
std::unique_ptr<Direct3D8> Direct3DCreate8(uint32_t sdkVersion);

// The back buffer and depth buffer a device draws into.
struct D3DBackBuffer {
  int32_t Width = 0, Height = 0;
  uint32_t Framebuffer = 0, Colour = 0, Depth = 0;
};

// A further back buffer and depth buffer, presented in a window of its own whose context
// shares the device's objects: one device drawing several views, each in its own buffer.
class D3DSwapChain {
public:
  ~D3DSwapChain();
  D3DSwapChain(const D3DSwapChain&) = delete;
  D3DSwapChain& operator=(const D3DSwapChain&) = delete;
  const D3DPresentParameters& Parameters() const { return Params; }
  // As the device's Present, from this chain's back buffer into its window.
  D3DResult Present(const D3DRect* source, const D3DRect* destination);

private:
  friend class D3DDevice;
  D3DSwapChain() = default;
  D3DDevice* Owner = nullptr;
  D3DPresentParameters Params;
  D3DBackBuffer Buffer;
  uint32_t WindowFramebuffer = 0;
};

class D3DDevice {
public:
  ~D3DDevice();
  D3DDevice(const D3DDevice&) = delete;
  D3DDevice& operator=(const D3DDevice&) = delete;

  const D3DPresentParameters& Parameters() const { return Params; }

  D3DResult SetRenderState(D3DRenderState state, uint32_t value);
  uint32_t GetRenderState(D3DRenderState state) const;
  D3DResult SetTextureStageState(int32_t stage, D3DStageState state, uint32_t value);
  uint32_t GetTextureStageState(int32_t stage, D3DStageState state) const;
  // The texture of a stage; none makes the stage's texture argument read opaque white.
  D3DResult SetTexture(int32_t stage, D3DTexture* texture);
  D3DResult SetTransform(D3DTransform which, const D3DMatrix& matrix);
  const D3DMatrix& GetTransform(D3DTransform which) const;

  // A texture of width x height with levels mip levels (0: the full chain).
  D3DResult CreateTexture(int32_t width, int32_t height, int32_t levels, D3DFormat format,
                          std::unique_ptr<D3DTexture>& texture);
  D3DResult CreateVertexBuffer(uint32_t length, uint32_t fvf,
                               std::unique_ptr<D3DVertexBuffer>& buffer);
  D3DResult SetStreamSource(int32_t stream, D3DVertexBuffer* buffer, uint32_t stride);
  // Chooses the vertex format the next draws read (the fixed-function vertex shader).
  D3DResult SetVertexShader(uint32_t fvf);

  // Clears the back buffer and/or the depth buffer (flags of ClearTarget, ClearZBuffer).
  D3DResult Clear(uint32_t flags, uint32_t colour, float z);
  D3DResult BeginScene();
  D3DResult EndScene();
  // Draws count primitives from vertex start of stream 0; only inside a scene.
  D3DResult DrawPrimitive(D3DPrimitive type, uint32_t start, uint32_t count);
  // Shows the back buffer's source rectangle (none: all of it) stretched into the
  // destination rectangle of the window's client area (none: all of it).
  D3DResult Present(const D3DRect* source, const D3DRect* destination);

  // The back buffer as RGB bytes, top row first (what a lockable back buffer shows).
  D3DResult ReadBackBuffer(std::vector<uint8_t>& rgb);

  // A swap chain for another window; its parameters' device window names it. NotAvailable
  // when that window's context does not share this device's objects.
  D3DResult CreateAdditionalSwapChain(const D3DPresentParameters& parameters,
                                      std::unique_ptr<D3DSwapChain>& chain);
  // Where clears and draws go from now on: a chain's back buffer, or none for the device's.
  D3DResult SetRenderTarget(D3DSwapChain* chain);
  // The device's back buffer made again at a new size; textures and buffers are kept.
  D3DResult Reset(int32_t width, int32_t height);

private:
  friend class Direct3D8;
  friend class D3DTexture;
  friend class D3DVertexBuffer;
  friend class D3DSwapChain;
  D3DDevice() = default;
  bool Start();
  // Makes the window's context current; drawing then binds the back buffer again.
  bool Current();
  // A back buffer with the depth buffer the parameters ask for.
  bool MakeBackBuffer(D3DBackBuffer& buffer, int32_t width, int32_t height,
                      const D3DPresentParameters& parameters);
  // Makes the framebuffer of a back buffer: colour, and depth of the format when asked.
  static bool MakeFramebuffer(D3DBackBuffer& buffer, int32_t width, int32_t height,
                              D3DFormat depth);
  void FreeBackBuffer(D3DBackBuffer& buffer);
  D3DResult PresentBuffer(const D3DBackBuffer& buffer, D3DWindow* window, uint32_t framebuffer,
                          const D3DRect* source, const D3DRect* destination);
  void ApplyStates();
  void ApplySampler();

  D3DPresentParameters Params;
  // Resources still alive; they forget the device when it goes first.
  std::unordered_set<D3DTexture*> Textures;
  std::unordered_set<D3DVertexBuffer*> Buffers;
  std::array<uint32_t, static_cast<size_t>(D3DRenderState::Count)> States{};
  std::array<uint32_t, static_cast<size_t>(D3DStageState::Count)> Stage{};
  std::array<D3DMatrix, 3> Transforms{};
  D3DTexture* StageTexture = nullptr;
  D3DVertexBuffer* Stream = nullptr;
  uint32_t StreamStride = 0;
  uint32_t VertexFormat = 0;
  bool InScene = false;
  bool OnBackBuffer = false; // the back buffer is bound for drawing, with its viewport
  bool StatesDirty = true;
  bool SamplerDirty = true;

  uint32_t WindowFramebuffer = 0; // what the window's context draws into
  D3DBackBuffer Own;
  D3DSwapChain* Chain = nullptr; // the render target when not the device's own
  std::unordered_set<D3DSwapChain*> Chains;
  const D3DBackBuffer& Target() const { return Chain ? Chain->Buffer : Own; }
  uint32_t Program = 0, VertexArray = 0, Sampler = 0;
  // What the vertex array and texture unit hold now, so that draws set only what changed.
  struct {
    uint32_t Buffer = 0, Format = 0;
  } BoundLayout;
  uint32_t BoundTexture = ~0u;
  int32_t Uniforms[12] = {};
};
