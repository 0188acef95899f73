// The engine interface: the engine record G3DStuff, the picture slots and every G3D
// operation. One interface, several back-ends chosen at link time: the common core
// (engine/) defines what all builds share, each back-end library the rest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/mesh.h"
#include "media/numbers.h"

class Surface;
struct G3DBackStuff; // the back-end's own part of an engine instance

constexpr int32_t ImageCount = 32768;
constexpr int32_t TextureCount = 32768;
constexpr int32_t PictureCount = 4096;
constexpr int32_t MaxLights = 256;
constexpr int32_t FaceQueueSize = 10000;
constexpr int32_t ImageSide = 128; // texture images are 128 x 128

// One texture entry: it shows images First..Last, Current now.
struct TextureStuff {
  int32_t First = 0;
  int32_t Last = 0;
  int32_t Current = 0;
};

// One 2D picture slot; empty when it has no pixels. Software: Width * Height main-palette
// indices. OpenGL: RGBA bytes padded to powers of two, with its texture name and extents.
struct PictureStuff {
  std::vector<uint8_t> Pixels;
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t Texture = 0;
  float UExtent = 0;
  float VExtent = 0;
};

struct LightStuff {
  int32_t LightX = 0, LightY = 0, LightZ = 0;
  int32_t LightReach = 1; // the radius + 1
};

// One entry of the sort array: a queued face and its depth key.
struct DrawOrderStuff {
  int32_t Face = 0;
  int32_t Key = 0;
};

// An engine instance (one in the game, two in the editor). Palettes are 768 bytes in
// planes: 256 red, then 256 green, then 256 blue.
struct G3DStuff {
  G3DStuff();
  ~G3DStuff();
  G3DStuff(const G3DStuff&) = delete;
  G3DStuff& operator=(const G3DStuff&) = delete;

  // Images and textures.
  std::array<uint8_t, 768> MainPalette{};
  std::array<uint8_t, 768> ColourPalette{};
  std::vector<TextureStuff> Textures; // TextureCount entries
  int32_t LastTexture = 0;

  // The view.
  int32_t Width = 0, Height = 0;
  uint16_t CentreX = 0, CentreY = 0;
  int32_t Scale = 128;
  uint16_t FocalX = 0, FocalY = 0;
  int32_t SpanStep = 1;
  int32_t Near = 10;
  uint16_t ViewWidth = 0, ViewHeight = 0;
  // The width of the 4:3 view whose fields this view has: its own width for a 4:3 view. A
  // wider view keeps that view's vertical field and widens the horizontal one.
  int32_t FieldWidth = 0;

  // The scene.
  int32_t CameraX = 0, CameraY = 0, CameraZ = 0;
  int32_t CameraYaw = 0, CameraPitch = 0, CameraRoll = 0;
  float ViewMatrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  std::array<LightStuff, MaxLights> Lights{};
  int32_t LastLight = -1;
  int32_t FaceCount = 0;
  std::vector<DrawOrderStuff> DrawOrder;
  std::vector<uint8_t> ShadeTable;

  bool StereoOn = false;
  int32_t StereoGap = 0;
  uint8_t StereoMask[3] = {0, 0, 0};
  bool FullScreen = false;
  // What this build offers the option keys: the stereoscopic mode (F8) and the switch
  // between window and full screen (F6).
  bool StereoKey = true;
  bool ScreenModeKey = true;

  Surface* Form = nullptr; // where frames are presented
  G3DBackStuff* Back = nullptr;
};

// The picture slots, shared by every instance; all empty at start.
extern std::array<PictureStuff, PictureCount> Pictures;

// --- Images, texture lists and pictures (common core) ---

// Reads a texture list (a content name) and loads every image it names; sets MainPalette
// from its first image and ColourPalette from its second. Missing files are fatal.
void G3DLoadTextureList(const std::string& name, G3DStuff& g);
// Advances every texture entry 0..LastTexture by one frame.
void G3DAnimateTextures(G3DStuff& g);
// Loads a PCX file into a picture slot (0..4095), replacing what was there. Missing files
// and pictures of odd pixel width are fatal; slots outside 0..4095 are ignored.
void G3DLoadPicture(int32_t slot, const std::string& name, G3DStuff& g);
// Copies the w x h rectangle at (x, y) of the source picture into the destination slot as
// a new picture. Nothing when the source slot is empty, w or h is not positive or the
// rectangle is larger than any picture; pixels of it that lie outside the source are 0.
void G3DCutPicture(int32_t source, int32_t x, int32_t y, int32_t w, int32_t h, int32_t destination);
// The interface pictures (slots 1, 2, 4, 5, 6) and then the two fonts (slots 50..249).
void G3DLoadInterface(G3DStuff& g);
// The two fonts only: SMALFONT cut into slots 50..149, BIGFONT into 150..249.
void G3DLoadFonts(G3DStuff& g);

// Makes `to` draw with the images of `from`: the texture table and its animation, the
// highest texture number, the main and flat-colour palettes and whatever else the build
// keeps of its images (the editor's object preview draws with the level view's images).
void G3DShareImages(G3DStuff& from, G3DStuff& to);

// --- The device and the scene ---

// Sets the view fields for a width x height view, (re)allocates the face queue and lets
// the back-end make its device for the surface. A shaped view takes its own shape with
// square pixels: the vertical field of a 4:3 view of that height, as much horizontal field
// as its width gives (the same as an unshaped view when it is 4:3). An unshaped view has
// the fixed fields whatever its size.
void G3DStart(int32_t width, int32_t height, G3DStuff& g, Surface* form, bool shaped = false);
void G3DStop(Surface* form);
void G3DFullScreen(Surface* form, G3DStuff& g);
void G3DWindowed(Surface* form, G3DStuff& g);
void G3DSetPalette(Surface* form, G3DStuff& g);
// Presents the finished frame with the view's top-left at (x, y) of the client area.
void G3DShowFrame(Surface* form, bool stretch, int32_t x, int32_t y, int32_t width, int32_t height,
                  G3DStuff& g);
void G3DClearScreen(uint8_t colour, G3DStuff& g);
void G3DSetFogColour(G3DStuff& g, int32_t r, int32_t green, int32_t b);

// Starts a scene: stores the camera, computes ViewMatrix, empties the lights and the queue.
void G3DSetCamera(int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t pitch, int32_t roll,
                  G3DStuff& g);
// Adds a light reaching radius units; ignored once 256 lights are there.
void G3DAddLight(int32_t x, int32_t y, int32_t z, G3DStuff& g, int32_t radius);
// Queues the visible faces of a mesh placed at (x, y, z) with the given angles (note the
// order: yaw, roll, pitch), base light level and transparency percent.
void G3DAddMesh(const MeshStuff* mesh, int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t roll,
                int32_t pitch, int32_t light, int32_t transparency, G3DStuff& g);
// Draws the queue far to near, then empties the queue and the lights.
void G3DRenderFaces(G3DStuff& g);
// Whether a point is worth drawing: near the camera on all axes, or projected not too far
// outside the screen.
bool G3DInView(int32_t margin, G3DStuff& g, float x, float y, float z);
// The ray through the point (px, py) of the view (top-left origin, in pixels; a pixel's
// centre is at + 0.5) from the camera of the last G3DSetCamera, as this build draws it: dir
// gets a unit vector in world axes. False when the view has no size or projection.
bool G3DPixelRay(const G3DStuff& g, float px, float py, float dir[3]);
// Draws a picture stretched over the rectangle (x, y, w, h), in fractions of the view.
void G3DDrawPicture(int32_t slot, bool keyed, int32_t transparency, float x, float y, float w,
                    float h, G3DStuff& g);
void G3DStereoOn(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2,
                 int32_t gap, G3DStuff& g, Surface* form);
void G3DStereoOff(G3DStuff& g, Surface* form);

// Bitmap-font text at (x, y) in fractions of the view; font 0 small, 1 big; a carriage
// return starts a new line at x. The glyphs keep their shape in a view wider than 4:3.
void DrawText(const std::string& text, int32_t font, float x, float y, G3DStuff& g);
// Width of a one-line text as a fraction of the view.
float TextWidth(const std::string& text, int32_t font, const G3DStuff& g);

// The centred 4:3 part of a view, in fractions of the view's width: where overlays are laid
// out so that they are never stretched. The whole view for a 4:3 (or narrower) view.
struct G3DAreaStuff {
  float Left = 0, Width = 1;
  // A fraction of the 4:3 area as a fraction of the view.
  float X(float x) const { return Left + x * Width; }
};
G3DAreaStuff G3DArea(const G3DStuff& g);

// How this build projects the view: a camera-space point (x right, y up, z ahead) lands at
// (ScaleX * x / z, ScaleY * y / z) of the view, -1..1 from its left to its right edge and
// from its bottom to its top. Near and Far in world units (Far 0: no far limit).
struct G3DProjectionStuff {
  double ScaleX = 1, ScaleY = 1;
  double Near = 1, Far = 0;
};
G3DProjectionStuff G3DProjection(const G3DStuff& g);
// The world direction (unit length) of the ray from the camera of the last G3DSetCamera
// through the point (x, y) of the view, in fractions of the view (0..1, y downward, as
// pictures are placed): what picking with the mouse follows.
void G3DViewRay(const G3DStuff& g, float x, float y, float direction[3]);

// --- Helpers shared by the back-ends ---

// The rotation of ViewMatrix for the given angles (also the object matrix of a mesh).
void RotationMatrix(int32_t yaw, int32_t pitch, int32_t roll, float m[3][3]);
// A mesh vertex turned by an object matrix, each coordinate rounded (halves to even).
inline void RotateVertex(const float m[3][3], double x, double y, double z, int64_t out[3]) {
  for (int row = 0; row < 3; ++row)
    out[row] = Rounded(m[row][0] * x + m[row][1] * y + m[row][2] * z);
}
// Sorts DrawOrder[0..count-1] by key, largest first, with the engine's own quicksort
// (its handling of equal keys decides the drawing order).
void SortDrawOrder(DrawOrderStuff* order, int32_t count);
