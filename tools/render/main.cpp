// vorlin-render, vorlin-render-gl and vorlin-render-d3d: draw a scene file with the
// program's back-end into a PNG, indexed from the software back-end's frames, RGB from the
// OpenGL and Direct3D ones'.
#include <cstdio>
#include <cstring>
#include <string>

#include "media/content_path.h"
#include "media/files.h"
#include "tools/render/scene_script.h"
#if VORLIN_RENDER_GL
#include "tools/render/gl_target.h"
#endif

namespace {

#if VORLIN_RENDER_D3D
const char* const Program = "vorlin-render-d3d";
const char* const Drawing =
    "Draws SCENE with the Direct3D-style renderer in an offscreen OpenGL 3.3 core context\n"
    "and writes the last frame shown as an RGB PNG.";
// The request that the help text describes as an OpenGL 3.3 core context.
const GlContextRequest Context{3, 3, true};
#elif VORLIN_RENDER_GL
const char* const Program = "vorlin-render-gl";
const char* const Drawing =
    "Draws SCENE with the OpenGL renderer in an offscreen context and writes the last\n"
    "frame shown as an RGB PNG.";
const GlContextRequest Context{};
#else
const char* const Program = "vorlin-render";
const char* const Drawing =
    "Draws SCENE with the software renderer and writes the last frame shown as an\n"
    "8-bit indexed PNG whose palette is the frame's palette.";
#endif

// Help goes to stdout with exit code 0; after a usage error the same text goes to stderr with exit
// code 2.
void Usage(FILE* to) {
  std::fprintf(to,
               "usage: %s SCENE --out FILE.png [--data DIR]\n\n%s Content names in the\n"
               "scene resolve inside DIR (default: the game's content beside the program, else\n"
               "the current folder), without regard to case, like the game's.\n\n%s",
               Program, Drawing, SceneFormatHelp);
}

// Runs the scene and writes its last frame; false with a message in error.
bool RenderScene(const std::string& text, const std::string& out, std::string& error,
                 bool& written) {
#if VORLIN_RENDER_GL
  // The target copies each shown frame into frame, so once RunScene returns, frame holds the last
  // one.
  RgbImage frame;
  GlSceneTarget target(frame, Context);
  if (!RunScene(text, target, error)) return false;
  // written is reported separately from the return value so main can tell a scene error from a
  // file that could not be written.
  written = WriteRgbPng(out, frame);
#else
  IndexedImage frame;
  if (!RunScene(text, frame, error)) return false;
  written = WriteIndexedPng(out, frame);
#endif
  return true;
}

} // namespace

int main(int argc, char** argv) {
  std::string scene, out, data;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    // --out and --data take the next argument only when one is left; a trailing --out falls
    // through and, since it starts with --, becomes a usage error.
    if ((arg == "--out" || arg == "--data") && i + 1 < argc) {
      (arg == "--out" ? out : data) = argv[++i];
    } else if (scene.empty() && arg.rfind("--", 0) != 0) {
      // Only the first word that does not start with -- becomes the scene; a second such word is a
      // usage error.
      scene = arg;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  // Both a scene and --out are required. Usage errors exit with 2; failures to read, render or
  // write exit with 1.
  if (scene.empty() || out.empty()) {
    Usage(stderr);
    return 2;
  }
  std::string text;
  if (!ReadTextFile(scene, text)) {
    std::fprintf(stderr, "%s: cannot read %s\n", Program, scene.c_str());
    return 1;
  }
  // Without --data, the game's content beside the program, else the current folder.
  if (data.empty()) data = FindContentFolder();
  // Set before the scene runs because the scene's content names resolve against this root.
  SetContentRoot(data);
  std::string error;
  bool written = false;
  if (!RenderScene(text, out, error, written)) {
    std::fprintf(stderr, "%s: %s: %s\n", Program, scene.c_str(), error.c_str());
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "%s: cannot write %s\n", Program, out.c_str());
    return 1;
  }
  return 0;
}
