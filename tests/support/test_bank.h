// A small content folder with a bank: the fixed meshes, the hero and a few objects.
#pragma once

#include <filesystem>
#include <string>

#include "support/mesh_file.h"
#include "support/temp_dir.h"

inline const char* const TestHeroKeys =
    "Hero=box.3do\nHero_Walk1=box.3do\nHero_Walk2=box.3do\nHero_Walk3=box.3do\n"
    "Hero_Walk4=box.3do\nHero_Fall=box.3do\nHero_Crouch=box.3do\nHero_Dead=box.3do\n"
    "Hero_Ladder1=box.3do\nHero_Ladder2=box.3do\nHero_Shoot=box.3do\nShadow=box.3do\n";

// Writes the meshes into dir (both detail folders) and "Standard.bnk" with the hero keys
// followed by the given sections.
inline void WriteTestBank(const TempDir& dir, const std::string& sections) {
  for (const char* d : {"3DO/HIGH", "3DO/LOW", "3do/editor", "3do/Game"})
    std::filesystem::create_directories(dir / d);
  for (const char* detail : {"3DO/HIGH/", "3DO/LOW/"}) {
    for (const char* name : {"box.3do", "podium.3do", "flag.3do"})
      WriteBoxMesh(dir / (std::string(detail) + name), -100, -256, -50, 100, 0, 50);
    // A ramp: high at +x, low at -x.
    WriteMeshFile(dir / (std::string(detail) + "ramp.3do"),
                  {{-256, -256, -256}, {255, 100, -256}, {255, 100, 255}, {-256, -200, 255}},
                  {{0, 1, 2, 66, 0, 0, 3, 0}});
  }
  WriteBoxMesh(dir / "3do/editor/exit.3do", -10, -10, -10, 10, 10, 10);
  for (int i = 1; i <= 3; ++i)
    WriteBoxMesh(dir / ("3do/Game/Transi" + std::to_string(i) + ".3do"), -5, -5, 0, 5, 5, 0);
  WriteTextFile(dir / "Standard.bnk", std::string("[General]\n") + TestHeroKeys + sections);
}

#include "content/bank.h"
#include "content/level_file.h"
#include "engine/g3d.h"
#include "media/content_path.h"

// The test bank as the content root, with an engine instance to load it into.
struct TestContentFolder {
  TempDir Dir;
  G3DStuff G;

  explicit TestContentFolder(const std::string& sections = "") {
    WriteTestBank(Dir, sections);
    SetContentRoot(Dir.Path.string());
    ForgetBank();
    ForgetFogColour();
    G3DStart(64, 48, G, nullptr);
  }
  ~TestContentFolder() {
    ForgetBank();
    SetContentRoot(".");
  }
};
