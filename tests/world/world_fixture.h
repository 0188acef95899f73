// A small world for the simulation tests: the program's Level and Player on a grid the
// test builds, a clock the test advances, and the sounds the world asked for.
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "media/frame_clock.h"
#include "media/sound.h"
#include "world/level.h"
#include "world/shell.h"
#include "world/world_sound.h"

struct HeardSound {
  const TSoundBuffer* Buffer;
  int32_t X, Y, Z, Volume;
};

class WorldTest : public ::testing::Test {
protected:
  HeadlessHost Host;
  static inline std::vector<HeardSound> Heard;

  void SetUp() override {
    static const auto fresh = std::make_unique<LevelStuff>();
    // The face meshes are built once per program and outlive every level.
    MeshStuff* faces[6];
    std::copy(std::begin(Level.FaceMeshes), std::end(Level.FaceMeshes), faces);
    Level = *fresh;
    std::copy(std::begin(faces), std::end(faces), Level.FaceMeshes);
    Player = PlayerStuff{};
    Heard.clear();
    WatchWorldSound = [](const TSoundBuffer* b, int32_t x, int32_t y, int32_t z, int32_t v) {
      Heard.push_back({b, x, y, z, v});
    };
    FadeOn = FadeDone = StatusOn = false;
    FadeAction = FadeLevel = 0;
    Host.SetTick(100000);
    ResetFrameClock();
  }

  void TearDown() override {
    WatchWorldSound = nullptr;
    AllocateGrid(Level, 1, 1, 1);
  }

  // A grid of empty cells (object 0 left undefined).
  void MakeGrid(int32_t x, int32_t y, int32_t z) { ASSERT_TRUE(AllocateGrid(Level, x, y, z)); }

  // An object whose box fills the whole cell; a cube unless mesh is set.
  BlocStuff& Define(int32_t b, bool cube = true) {
    BlocStuff& o = Level.Blocs[b];
    o.Empty = false;
    o.Cube = cube;
    o.Collision = true;
    o.XMin = o.YMin = o.ZMin = 0;
    o.XMax = o.ZMax = 511;
    o.YMax1 = o.YMax2 = o.YMax3 = o.YMax4 = 511;
    o.ActionVolume = 255;
    return o;
  }

  // Fills row y of the grid with object b.
  void FillRow(int32_t y, uint16_t b) {
    for (int32_t z = 0; z < Level.SizeZ; ++z)
      for (int32_t x = 0; x < Level.SizeX; ++x) SetCell(Level, x, y, z, b);
  }

  // The hero as a level start puts it in cell (x, y, z), facing yaw.
  void PlaceHero(int32_t x, int32_t y, int32_t z, int32_t yaw = 0) {
    Player.X = 512.0f * x + 256;
    Player.Y = 512.0f * y + Player.BoxHeight - 256;
    Player.Z = 512.0f * z + 256;
    Player.Yaw = float(yaw);
  }

  // Lets ms pass and starts a frame: FrameDelta = ms.
  void Tick(int32_t ms) {
    Host.Advance(ms);
    AdvanceFrameClock();
  }

  // Sounds heard from one buffer.
  int HeardFrom(const TSoundBuffer* b) const {
    int n = 0;
    for (const HeardSound& h : Heard) n += h.Buffer == b;
    return n;
  }
};
