// vorlin-render: draws a scene file with the software back-end into an indexed PNG.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "media/content_path.h"
#include "tools/render/scene_script.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: vorlin-render SCENE --out FILE.png [--data DIR]\n\n"
               "Draws SCENE with the software renderer and writes the last frame shown as an\n"
               "8-bit indexed PNG whose palette is the frame's palette. Content names in the\n"
               "scene resolve inside DIR (default: the current folder), without regard to\n"
               "case, like the game's.\n\n%s",
               SceneFormatHelp);
}

} // namespace

int main(int argc, char** argv) {
  std::string scene, out, data = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if ((arg == "--out" || arg == "--data") && i + 1 < argc) {
      (arg == "--out" ? out : data) = argv[++i];
    } else if (scene.empty() && arg.rfind("--", 0) != 0) {
      scene = arg;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (scene.empty() || out.empty()) {
    Usage(stderr);
    return 2;
  }
  std::ifstream file(scene, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "vorlin-render: cannot read %s\n", scene.c_str());
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  SetContentRoot(data);
  IndexedImage frame;
  std::string error;
  if (!RunScene(text.str(), frame, error)) {
    std::fprintf(stderr, "vorlin-render: %s: %s\n", scene.c_str(), error.c_str());
    return 1;
  }
  if (!WriteIndexedPng(out, frame)) {
    std::fprintf(stderr, "vorlin-render: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
