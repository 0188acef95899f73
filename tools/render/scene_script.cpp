// Scene files: parsing each line and making the engine call it names.
#include "tools/render/scene_script.h"

#include <charconv>
#include <map>
#include <sstream>
#include <vector>

#include "engine/g3d.h"
#include "engine/mesh.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_surface.h"
#include "tools/render/level_scene.h"

// Each command listed here has its own branch in Runner::Run, so a command added in one place
// belongs in the other too.
const char* const SceneFormatHelp =
    R"(Scene files: one engine call per line; blank lines and lines starting with # are
skipped. Numbers are decimal (integers unless said); file names are content names.

  start W H [shaped]                start the engine with a W x H view; shaped: the view
                                    takes its own shape (square pixels, Hor+ field)
  textures LIST                     load a texture list (and its .POT blend cache)
  picture SLOT FILE                 load a PCX picture into slot 0..4095
  fonts                             load INTERF/SMALFONT.PCX and INTERF/BIGFONT.PCX
  palette                           make the main palette the frame's palette
  fog R G B                         fog colour (builds the shade table)
  clear INDEX                       clear the frame to a palette index
  camera X Y Z YAW PITCH ROLL       start a scene (angles: 32768 to a turn)
  light X Y Z RADIUS                add a light
  mesh FILE X Y Z YAW ROLL PITCH LIGHT TRANSPARENCY
                                    queue a .3do mesh (note the order yaw, roll, pitch)
  mesh-at-view FILE FX FY DISTANCE LIGHT
                                    queue a mesh unturned DISTANCE along the ray through
                                    the point (FX, FY) of the view (fractions, y downward)
  render                            draw the queued faces far to near
  animate                           advance the texture animations one frame
  draw-picture SLOT keyed|plain TRANSPARENCY X Y W H
                                    draw a picture; X Y W H are fractions of the view
  text FONT X Y "TEXT"              bitmap text, font 0 small or 1 big; in TEXT, \r is a
                                    carriage return, \" a quote and \\ a backslash
  stereo R1 G1 B1 R2 G2 B2 GAP      stereoscopic mode on (two eye colours, eye gap)
  stereo-off                        stereoscopic mode off
  show                              present the frame; the last one shown is written
  level FILE start                  read a level (its bank and fog too) and queue it with
                                    the hero, seen from where the game's camera starts
  level FILE X Y Z YAW PITCH ROLL   the same seen from that camera; then render and show
)";

namespace {

// One split line. A quoted argument appears in Words as the single word " and its text goes to
// Quoted; if a line has two quoted arguments, their texts are joined in Quoted.
struct Line {
  std::vector<std::string> Words;
  std::string Quoted; // the text of a quoted argument
  bool HasQuoted = false;
};

// Splits on spaces, tabs and carriage returns. Inside quotes a backslash keeps the next character
// as it is, except r, which becomes a carriage return, so "a\"b" gives a"b; a backslash as the
// last character is kept. A quote in the middle of a word does not open a quoted argument.
bool Split(const std::string& text, Line& line, std::string& error) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
      ++i;
      continue;
    }
    if (text[i] != '"') {
      const size_t end = text.find_first_of(" \t\r", i);
      // When no space follows the word, npos as the length takes the rest of the line.
      line.Words.push_back(text.substr(i, end == std::string::npos ? end : end - i));
      i = end == std::string::npos ? text.size() : end;
      continue;
    }
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] != '\\' || i + 1 >= text.size()) {
        line.Quoted.push_back(text[i]);
        continue;
      }
      const char next = text[++i];
      line.Quoted.push_back(next == 'r' ? '\r' : next);
    }
    // Reaching the end of the line without a closing quote fails the line.
    if (i >= text.size()) {
      error = "unterminated quote";
      return false;
    }
    ++i;
    line.HasQuoted = true;
    line.Words.push_back("\"");
  }
  return true;
}

// The whole word must be a decimal int32: "12x", "+5" and values outside the int32 range all fail.
bool Int(const std::string& word, int32_t& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size();
}

// Trailing characters fail because the stream must reach its end: "0.5" parses, while "0.5x" and
// an empty word do not.
bool Float(const std::string& word, float& value) {
  std::istringstream in(word);
  in >> value;
  return !in.fail() && in.eof();
}

// Runs the scene's lines against one engine instance.
class Runner {
public:
  explicit Runner(SceneTarget& target) : Target(target) {}
  // Meshes are freed before the engine stops, and the engine is stopped only if start succeeded.
  ~Runner() {
    for (auto& [name, mesh] : Meshes) G3DFreeMesh(mesh);
    if (Started) G3DStop(Form);
  }

  // Words is never empty here, since RunScene skips lines of only spaces, tabs and carriage
  // returns and Split makes a word of anything else. A command whose arguments fit none of the
  // branches falls through to the last one and is reported as unknown or wrong.
  bool Run(const Line& line, std::string& error) {
    const std::vector<std::string>& w = line.Words;
    const std::string& op = w[0];
    std::vector<int32_t> n;
    // Accepts exactly count integers starting at word from and leaves them in n: "fog 10 20 30"
    // needs four words and gives n = {10, 20, 30}.
    const auto ints = [&](size_t from, size_t count) {
      if (w.size() != from + count) return false;
      n.assign(count, 0);
      for (size_t k = 0; k < count; ++k)
        if (!Int(w[from + k], n[k])) return false;
      return true;
    };
    // Every command except start needs a surface and a started engine.
    if (op != "start" && !Started) return Fail(error, "the engine is not started yet");
    if (op == "start") {
      // shaped is recognised only as the fourth word; any other fourth word fails the size check.
      const bool shaped = w.size() == 4 && w[3] == "shaped";
      n.assign(2, 0);
      if (w.size() != 3 + (shaped ? 1 : 0) || !Int(w[1], n[0]) || !Int(w[2], n[1]) || n[0] <= 0 ||
          n[1] <= 0 || n[0] > 8192 || n[1] > 8192)
        return Fail(error, "expected: start W H [shaped] (1..8192)");
      // On failure the target has already put its message in error.
      Form = Target.Open(n[0], n[1], error);
      if (!Form) return false;
      G3DStart(n[0], n[1], G, Form, shaped);
      Started = true;
    } else if (op == "textures" && w.size() == 2) {
      G3DLoadTextureList(w[1], G);
    } else if (op == "picture" && w.size() == 3 && Int(w[1], Slot)) {
      G3DLoadPicture(Slot, w[2], G);
    } else if (op == "fonts" && w.size() == 1) {
      G3DLoadFonts(G);
    } else if (op == "palette" && w.size() == 1) {
      G3DSetPalette(Form, G);
    } else if (op == "fog" && ints(1, 3)) {
      G3DSetFogColour(G, n[0], n[1], n[2]);
    } else if (op == "clear" && ints(1, 1) && n[0] >= 0 && n[0] <= 255) {
      G3DClearScreen(static_cast<uint8_t>(n[0]), G);
    } else if (op == "camera" && ints(1, 6)) {
      G3DSetCamera(n[0], n[1], n[2], n[3], n[4], n[5], G);
    } else if (op == "light" && ints(1, 4)) {
      G3DAddLight(n[0], n[1], n[2], G, n[3]);
    } else if (op == "mesh" && w.size() == 10 && ints(2, 8)) {
      // Meshes are cached by file name, loaded on first use and freed in the destructor.
      MeshStuff*& mesh = Meshes[w[1]];
      if (!mesh) G3DLoadMesh(w[1], mesh);
      // n holds X Y Z YAW ROLL PITCH LIGHT TRANSPARENCY in the order the help lists them.
      G3DAddMesh(mesh, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], G);
    } else if (op == "mesh-at-view" && w.size() == 6) {
      // Where the ray through a point of the view is DISTANCE from the camera: what the
      // mouse would pick there.
      float f[3];
      int32_t light = 0;
      for (int k = 0; k < 3; ++k)
        if (!Float(w[2 + k], f[k])) return Fail(error, "bad number");
      if (!Int(w[5], light)) return Fail(error, "bad number");
      float ray[3];
      // ray is the view direction through (FX, FY). The mesh is placed at the camera plus ray
      // times DISTANCE, rounded, with no turn and no transparency; for a ray of (0, 0, 1) and a
      // DISTANCE of 1000 it lands 1000 units along z from the camera.
      G3DViewRay(G, f[0], f[1], ray);
      MeshStuff*& mesh = Meshes[w[1]];
      if (!mesh) G3DLoadMesh(w[1], mesh);
      G3DAddMesh(mesh, G.CameraX + Rounded(ray[0] * f[2]), G.CameraY + Rounded(ray[1] * f[2]),
                 G.CameraZ + Rounded(ray[2] * f[2]), 0, 0, 0, light, 0, G);
    } else if (op == "render" && w.size() == 1) {
      G3DRenderFaces(G);
    } else if (op == "animate" && w.size() == 1) {
      G3DAnimateTextures(G);
    } else if (op == "draw-picture" && w.size() == 8 && (w[2] == "keyed" || w[2] == "plain")) {
      int32_t transparency = 0;
      float f[4];
      // Slot is scratch shared with the picture command and is read again here.
      if (!Int(w[1], Slot) || !Int(w[3], transparency)) return Fail(error, "bad number");
      for (int k = 0; k < 4; ++k)
        if (!Float(w[4 + k], f[k])) return Fail(error, "bad number");
      G3DDrawPicture(Slot, w[2] == "keyed", transparency, f[0], f[1], f[2], f[3], G);
    } else if (op == "text" && w.size() == 5 && line.HasQuoted && w[4] == "\"") {
      int32_t font = 0;
      float x = 0, y = 0;
      if (!Int(w[1], font) || !Float(w[2], x) || !Float(w[3], y)) return Fail(error, "bad number");
      DrawText(line.Quoted, font, x, y, G);
    } else if (op == "stereo" && ints(1, 7)) {
      // Colour values are truncated to a byte, so 300 becomes 44.
      const auto byte = [&](int k) { return static_cast<uint8_t>(n[k]); };
      G3DStereoOn(byte(0), byte(1), byte(2), byte(3), byte(4), byte(5), n[6], G, Form);
    } else if (op == "stereo-off" && w.size() == 1) {
      G3DStereoOff(G, Form);
    } else if (op == "level" && (w.size() == 3 && w[2] == "start")) {
      if (!QueueLevel(G, w[1], true, 0, 0, 0, 0, 0, 0, error)) return false;
    } else if (op == "level" && ints(2, 6)) {
      if (!QueueLevel(G, w[1], false, n[0], n[1], n[2], n[3], n[4], n[5], error)) return false;
    } else if (op == "show" && w.size() == 1) {
      // Presents the whole view, then the target keeps a copy; Shown lets RunScene refuse a scene
      // that never shows a frame.
      G3DShowFrame(Form, false, 0, 0, G.Width, G.Height, G);
      Target.Keep();
      Shown = true;
    } else {
      return Fail(error, "unknown command or wrong arguments: " + op);
    }
    return true;
  }

  bool Shown = false;

private:
  static bool Fail(std::string& error, const std::string& text) {
    error = text;
    return false;
  }

  SceneTarget& Target;
  Surface* Form = nullptr;
  G3DStuff G;
  std::map<std::string, MeshStuff*> Meshes;
  bool Started = false;
  int32_t Slot = 0;
};

} // namespace

bool RunScene(const std::string& text, SceneTarget& target, std::string& error) {
  HeadlessHost host; // engine failures become exceptions with the engine's message
  // Pictures are reset so that slots loaded by an earlier scene in the same process do not carry
  // over.
  for (PictureStuff& picture : Pictures) picture = PictureStuff{};
  // runner is declared after host, so its destructor stops the engine before the host is
  // destroyed.
  Runner runner(target);
  std::istringstream in(text);
  std::string raw;
  // number counts every line, skipped ones included, so messages match the line numbers in the
  // file.
  for (int number = 1; std::getline(in, raw); ++number) {
    Line line;
    std::string problem;
    const size_t first = raw.find_first_not_of(" \t\r");
    if (first == std::string::npos || raw[first] == '#') continue;
    try {
      // Only HostFatalError is caught. A failing line reports its split error, its command error
      // or the engine's message.
      if (Split(raw, line, problem) && runner.Run(line, problem)) continue;
    } catch (const HostFatalError& fatal) {
      problem = fatal.what();
    }
    error = "line " + std::to_string(number) + ": " + problem;
    return false;
  }
  if (!runner.Shown) {
    error = "the scene never shows a frame (no 'show' line)";
    return false;
  }
  return true;
}

namespace {

// 8-bit frames kept with their palette.
class IndexedTarget : public SceneTarget {
public:
  explicit IndexedTarget(IndexedImage& frame) : Frame(frame) {}
  // Every size gets the same headless surface, and error is never set.
  Surface* Open(int32_t, int32_t, std::string&) override { return &Headless; }
  // Pixels and palette are copied at each show, so the last show is the one kept.
  void Keep() override {
    Frame.Width = Headless.Width;
    Frame.Height = Headless.Height;
    Frame.Pixels = Headless.Pixels;
    Frame.Palette = Headless.Palette;
  }

private:
  IndexedImage& Frame;
  HeadlessSurface Headless;
};

} // namespace

bool RunScene(const std::string& text, IndexedImage& frame, std::string& error) {
  IndexedTarget target(frame);
  return RunScene(text, target, error);
}
