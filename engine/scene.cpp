// The scene interface shared by every back-end: the instance, start, camera, lights, the
// visibility test and the sort of the face queue.
#include <cmath>
#include <cstdlib>

#include "engine/backend.h"
#include "engine/g3d.h"
#include "media/numbers.h"

G3DStuff::G3DStuff() : Textures(TextureCount) {}

G3DStuff::~G3DStuff() {
  BackFree(Back);
}

void RotationMatrix(int32_t yaw, int32_t pitch, int32_t roll, float m[3][3]) {
  const float cy = G3DCos(yaw), sy = G3DSin(yaw);
  const float cp = G3DCos(pitch), sp = G3DSin(pitch);
  const float cr = G3DCos(roll), sr = G3DSin(roll);
  m[0][0] = cy * cr + sy * sp * sr;
  m[0][1] = -cp * sr;
  m[0][2] = -sy * cr + cy * sp * sr;
  m[1][0] = cy * sr - sy * sp * cr;
  m[1][1] = cp * cr;
  m[1][2] = -sy * sr - cy * sp * cr;
  m[2][0] = sy * cp;
  m[2][1] = sp;
  m[2][2] = cy * cp;
}

void G3DStart(int32_t width, int32_t height, G3DStuff& g, Surface* form, bool shaped) {
  g.Width = width > 0 ? width : 0;
  g.Height = height > 0 ? height : 0;
  g.FieldWidth = shaped ? g.Height * 4 / 3 : g.Width;
  g.Scale = 128;
  g.FocalX = static_cast<uint16_t>(g.FieldWidth * 128 / 320);
  g.FocalY = static_cast<uint16_t>(g.Height * 128 / 240);
  // A step of 0 would never advance along a span.
  g.SpanStep = std::max(g.Width / 10, 1);
  g.CentreX = static_cast<uint16_t>(g.Width / 2);
  g.CentreY = static_cast<uint16_t>(g.Height / 2);
  g.DrawOrder.assign(FaceQueueSize, {});
  g.FaceCount = 0;
  g.Form = form;
  BackStart(g);
}

void G3DSetCamera(int32_t x, int32_t y, int32_t z, int32_t yaw, int32_t pitch, int32_t roll,
                  G3DStuff& g) {
  g.CameraX = x, g.CameraY = y, g.CameraZ = z;
  g.CameraYaw = yaw, g.CameraPitch = pitch, g.CameraRoll = roll;
  g.LastLight = -1;
  g.FaceCount = 0;
  RotationMatrix(yaw, pitch, roll, g.ViewMatrix);
  BackSetCamera(g);
}

void G3DAddLight(int32_t x, int32_t y, int32_t z, G3DStuff& g, int32_t radius) {
  if (g.LastLight >= MaxLights - 1) return;
  g.Lights[++g.LastLight] = {x, y, z, radius + 1};
}

bool G3DInView(int32_t margin, G3DStuff& g, float x, float y, float z) {
  const float dx = x - static_cast<float>(g.CameraX), dy = y - static_cast<float>(g.CameraY),
              dz = z - static_cast<float>(g.CameraZ);
  if (std::fabs(dx) < margin && std::fabs(dy) < margin && std::fabs(dz) < margin) return true;
  const auto row = [&](int k) {
    return Rounded(static_cast<double>(g.ViewMatrix[k][0]) * dx +
                   static_cast<double>(g.ViewMatrix[k][1]) * dy +
                   static_cast<double>(g.ViewMatrix[k][2]) * dz);
  };
  const int64_t cx = row(0), cy = row(1), cz = row(2);
  if (cz < g.Near) return false;
  const int64_t sx = g.FocalX * cx / cz + g.CentreX;
  const int64_t sy = g.CentreY - g.FocalY * cy / cz;
  return -g.CentreX < sx && sx < g.ViewWidth + g.CentreX && -g.CentreX < sy &&
         sy < g.ViewHeight + g.CentreX;
}

namespace {

void QuickSort(DrawOrderStuff* e, int32_t lo, int32_t hi) {
  while (lo < hi) {
    const int32_t pivot = e[hi].Key;
    int32_t i = lo - 1, j = hi;
    do {
      do ++i;
      while (e[i].Key > pivot && i < hi);
      do --j;
      while (e[j].Key < pivot && j > lo);
      std::swap(e[i], e[j]);
    } while (i < j);
    // Undo the last swap while moving the pivot into place.
    const DrawOrderStuff last = e[j];
    e[j] = e[i];
    e[i] = e[hi];
    e[hi] = last;
    // Recurse into the smaller side so that the depth stays logarithmic.
    if (i - lo < hi - i) {
      QuickSort(e, lo, i - 1);
      lo = i + 1;
    } else {
      QuickSort(e, i + 1, hi);
      hi = i - 1;
    }
  }
}

} // namespace

void SortDrawOrder(DrawOrderStuff* order, int32_t count) {
  if (count > 1) QuickSort(order, 0, count - 1);
}

G3DAreaStuff G3DArea(const G3DStuff& g) {
  G3DAreaStuff area;
  if (g.Width > 0 && g.FieldWidth > 0 && g.FieldWidth < g.Width) {
    area.Width = static_cast<float>(g.FieldWidth) / static_cast<float>(g.Width);
    area.Left = (1 - area.Width) / 2;
  }
  return area;
}

G3DProjectionStuff G3DProjection(const G3DStuff& g) {
  G3DProjectionStuff p;
  const double halfW = g.Width / 2.0, halfH = g.Height / 2.0;
  if (LinkedBack == BackKind::Software) {
    // The rasteriser's own factors, as the last camera set them (G3DStart's before one).
    p.ScaleX = halfW > 0 ? g.FocalX / halfW : 1;
    p.ScaleY = halfH > 0 ? g.FocalY / halfH : 1;
    p.Near = g.Near;
    return p;
  }
  // The field comes from the 4:3 view's width; the aspect from the view's own shape.
  const int32_t fieldWidth = 2 * (g.FieldWidth / 2);
  const int32_t t = g.Scale * fieldWidth / 320;
  const double aspect = g.CentreY ? static_cast<double>(g.CentreX) / g.CentreY : 1;
  const double ratio = t != 0 ? static_cast<double>(fieldWidth) / t : 2.5;
  if (LinkedBack == BackKind::OpenGl) {
    // A field in degrees reckoned with 3.1415, taken by the library with the real pi.
    const double degrees = std::atan(ratio) * 180.0 / 3.1415;
    p.ScaleY = 1.0 / std::tan(degrees * M_PI / 360.0);
    p.Near = 20, p.Far = 65536.0 * 20;
  } else {
    // The helper library's field argument is in radians; it is handed degrees.
    const float field = -static_cast<float>(std::atan(ratio) * 1.455 * 180 / 3.1415);
    p.ScaleY = 1.0f / std::tan(field / 2);
    p.Near = 1, p.Far = 16384;
  }
  p.ScaleX = aspect > 0 ? p.ScaleY / aspect : p.ScaleY;
  return p;
}

void G3DViewRay(const G3DStuff& g, float x, float y, float direction[3]) {
  const G3DProjectionStuff p = G3DProjection(g);
  const double camera[3] = {(2.0 * x - 1) / p.ScaleX, (1 - 2.0 * y) / p.ScaleY, 1};
  // The Direct3D-style camera leaves the roll out.
  float m[3][3];
  RotationMatrix(g.CameraYaw, g.CameraPitch, LinkedBack == BackKind::Direct3D ? 0 : g.CameraRoll,
                 m);
  double world[3], length = 0;
  // The rotation's inverse is its transpose.
  for (int k = 0; k < 3; ++k) {
    world[k] = m[0][k] * camera[0] + m[1][k] * camera[1] + m[2][k] * camera[2];
    length += world[k] * world[k];
  }
  length = std::sqrt(length);
  for (int k = 0; k < 3; ++k) direction[k] = static_cast<float>(world[k] / length);
}

bool G3DPixelRay(const G3DStuff& g, float px, float py, float dir[3]) {
  if (g.Width <= 0 || g.Height <= 0) return false;
  G3DViewRay(g, px / static_cast<float>(g.Width), py / static_cast<float>(g.Height), dir);
  return std::isfinite(dir[0]) && std::isfinite(dir[1]) && std::isfinite(dir[2]);
}

// Font cells: width, height, advance (in 320ths of the 4:3 area) and line height (in D-ths).
void DrawText(const std::string& text, int32_t font, float x, float y, G3DStuff& g) {
  const bool big = font == 1;
  const float d = g.CentreY == 100 ? 200.0f : 240.0f;
  const float across = G3DArea(g).Width / 320.0f;
  const float cellW = (big ? 7.0f : 3.0f) * across, cellH = (big ? 15.0f : 7.0f) / d;
  const float advance = (big ? 8.0f : 4.0f) * across, line = (big ? 16.0f : 8.0f) / d;
  float at = x;
  for (const char ch : text) {
    const int32_t c = static_cast<unsigned char>(ch);
    if (c == 13) {
      at = x;
      y += line;
      continue;
    }
    // Only codes 32..131 have cells; others would draw whatever picture sits there.
    if (c >= 32 && c <= 131)
      G3DDrawPicture(c - 32 + 50 + 100 * (big ? 1 : 0), true, 0, at, y, cellW, cellH, g);
    at += advance;
  }
}

float TextWidth(const std::string& text, int32_t font, const G3DStuff& g) {
  return static_cast<float>(text.size()) * (font == 1 ? 0.025f : 0.0125f) * G3DArea(g).Width;
}
