/*
 * Tests LoadBank against a temporary content folder that WriteTestBank fills with the fixed meshes
 * and a box mesh. Each test writes the text of Standard.bnk with Bank(), loads it, and then checks
 * the global Level, BankMeshes and HighDetail it fills. SetUp points the content root at the
 * folder, forgets any bank loaded earlier and starts G3D into G. TearDown forgets the bank again
 * and points the root back at ".", so no test sees another's bank.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "content/bank.h"
#include "engine/g3d.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"
#include "support/test_bank.h"

namespace {

// A content folder with the fixed meshes and a box mesh in both detail folders.
class BankTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteTestBank(Dir, "");
    SetContentRoot(Dir.Path.string());
    // LoadBank skips a bank already loaded in the same detail, as
    // TheSameBankInTheSameDetailLoadsOnce shows, so the bank is forgotten before each test.
    ForgetBank();
    // The engine is started into G before any test loads meshes through LoadBank or G3DLoadMesh.
    G3DStart(64, 48, G, nullptr);
  }
  void TearDown() override {
    ForgetBank();
    SetContentRoot(".");
  }
  void Bank(const std::string& text) { WriteTextFile(Dir / "Standard.bnk", text); }

  // The headless host keeps the messages shown; the last test reads the message a fatal error
  // leaves there.
  HeadlessHost Host;
  TempDir Dir;
  G3DStuff G;
};

} // namespace

TEST_F(BankTest, ObjectsTakeTheirKeysAndDefaults) {
  Bank(std::string("[General]\n") + TestHeroKeys +
       "[Object "
       "1]\nCube=TRUE\nName=Stone\nFaceBColor=12\nFaceETexture=300\nMesh1=box.3do\nSpeed=1000\n"
       "[Object "
       "2]\nCube=yes\nName=Crate\nMesh1=box.3do\nMesh2=box.3do\nMesh3=box.3do\nMesh5=box.3do\n"
       "Speed=1000\nDoor=TRUE\nLingot=true\nLingotDoor=7\nCollision=FALSE\n"
       "[Object 3]\nName=no cube key\n"
       "[Object 4]\nCube=no\nMesh1=ramp.3do\nYmax=100\nYmax2=50\nXmin=-300\n");
  LoadBank("Standard.bnk", "High", G);
  EXPECT_TRUE(HighDetail);

  const BlocStuff& stone = Level.Blocs[1];
  EXPECT_FALSE(stone.Empty);
  EXPECT_TRUE(stone.Cube);
  EXPECT_EQ(stone.FaceBColor, 12);
  // The file gives no FaceAColor, so this is the default the loader fills in.
  EXPECT_EQ(stone.FaceAColor, 66);
  // Only the low byte of the texture number is kept: 300 & 0xFF is 44.
  EXPECT_EQ(stone.FaceETexture, 300 & 0xFF);
  EXPECT_EQ(stone.MeshCount, 0); // the mesh keys of a cube are not read
  EXPECT_EQ(stone.Speed, 0.0f);
  EXPECT_EQ(stone.XMax, 511);
  EXPECT_EQ(stone.YMax3, 511);
  EXPECT_TRUE(stone.Collision);
  EXPECT_EQ(stone.ActionVolume, 255);
  EXPECT_EQ(stone.LoopDuration, 999000);

  const BlocStuff& crate = Level.Blocs[2];
  EXPECT_FALSE(crate.Cube);
  // Mesh keys are read in order up to the first one missing: 1, 2 and 3 are read, and 4 stops the
  // count.
  EXPECT_EQ(crate.MeshCount, 3); // key 4 missing: key 5 is never read
  EXPECT_NE(crate.MorphMesh, nullptr);
  EXPECT_EQ(crate.Speed, 9.0f);
  EXPECT_EQ(crate.AnimDoor, 2); // a door without its keys uses its own index
  EXPECT_EQ(crate.DoorOpen, 2);
  EXPECT_EQ(crate.LingotDoor, 7);
  EXPECT_FALSE(crate.Collision);
  // Shape of the box mesh, cell-local.
  EXPECT_EQ(crate.XMin, 156);
  EXPECT_EQ(crate.XMax, 356);
  EXPECT_EQ(crate.YMin, 0);
  EXPECT_EQ(crate.YMax1, 256);
  EXPECT_EQ(crate.XMins[2], 156);

  // Object 3 has no Cube key and stays empty; no section defines object 0.
  EXPECT_TRUE(Level.Blocs[3].Empty);
  EXPECT_TRUE(Level.Blocs[0].Empty);

  const BlocStuff& ramp = Level.Blocs[4];
  // The file's Xmin of -300 is stored 256 higher: -300 + 256 = -44.
  EXPECT_EQ(ramp.XMin, -300 + 256);
  EXPECT_EQ(ramp.XMins[0], -44);
  EXPECT_EQ(ramp.XMins[1], -44); // frames 0..MeshCount take the override
  // Ymax=100 appears as 356 in three of the four, and Ymax2=50 as 306 in the second, each 256
  // above the file's value.
  EXPECT_EQ((std::vector<int32_t>{ramp.YMax1, ramp.YMax2, ramp.YMax3, ramp.YMax4}),
            (std::vector<int32_t>{356, 306, 356, 356}));
}

// FrameShape fills nine values from a mesh's extent; a null mesh gives the fixed set checked after
// it.
TEST_F(BankTest, FrameShapesTakeCornerHeightsFromTheQuarters) {
  MeshStuff* ramp = nullptr;
  G3DLoadMesh("3DO/HIGH/ramp.3do", ramp);
  int32_t s[9];
  FrameShape(ramp, s);
  // x -256..255, z -256..255; corners: (low x, low z) -256, (high x, low z) 100,
  // (high x, high z) 100, (low x, high z) -200.
  EXPECT_EQ((std::vector<int32_t>(s, s + 9)),
            (std::vector<int32_t>{0, 511, 0, 0, 511, 0, 356, 356, 56}));
  // The mesh is freed before the null call, so that call cannot read it.
  G3DFreeMesh(ramp);
  FrameShape(nullptr, s);
  EXPECT_EQ((std::vector<int32_t>(s, s + 9)),
            (std::vector<int32_t>{768, 256, 768, 768, 256, -256, -256, -256, -256}));
}

// The same file name and detail are matched without regard to case and the load is skipped; the
// "Low" load reads the bank again, which clears the changed name and HighDetail.
TEST_F(BankTest, TheSameBankInTheSameDetailLoadsOnce) {
  Bank(std::string("[General]\n") + TestHeroKeys + "[Object 1]\nCube=TRUE\n");
  LoadBank("Standard.bnk", "High", G);
  Level.Blocs[1].Name = "changed";
  LoadBank("STANDARD.BNK", "high", G);
  EXPECT_EQ(Level.Blocs[1].Name, "changed");
  LoadBank("Standard.bnk", "Low", G);
  EXPECT_EQ(Level.Blocs[1].Name, "");
  EXPECT_FALSE(HighDetail);
}

TEST_F(BankTest, ClipsSkyAndFixedMeshes) {
  Bank(std::string("[General]\n") + TestHeroKeys +
       "Sky_3_Object=box.3do\nSky_3_Description=Sunset\n"
       "[Clip 2]\nName=Intro\nFrame_0_A=(1,2,3),(4,5,6)\nFrame_0_B=(7,8,9)\nFrame_0_Duration=1500\n"
       "Frame_0_Mesh_0_Index_A=1\nFrame_0_Mesh_0_A=(1,1,1),(0,0,0)\n"
       "Frame_1_Duration=99\n");
  // A clip the file does not name keeps what it held before the load.
  Level.Clips[5].Name = "kept";
  LoadBank("Standard.bnk", "High", G);
  EXPECT_NE(Level.Skies[3].Mesh, nullptr);
  EXPECT_EQ(Level.Skies[3].Description, "Sunset");
  // Only sky 3 is named in the file, so sky 4 gets no mesh.
  EXPECT_EQ(Level.Skies[4].Mesh, nullptr);

  const ClipStuff& c = Level.Clips[2];
  EXPECT_EQ(c.Name, "Intro");
  EXPECT_EQ(c.NextClip, -1);
  EXPECT_TRUE(c.Cinemascope);
  EXPECT_TRUE(c.PlayedSingle);
  EXPECT_TRUE(c.Timed);
  EXPECT_EQ((std::vector<int32_t>(c.Frames[0].CameraA, c.Frames[0].CameraA + 6)),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  // Frame_0_B gives three of the six numbers; the rest are zero.
  EXPECT_EQ((std::vector<int32_t>(c.Frames[0].CameraB, c.Frames[0].CameraB + 6)),
            (std::vector<int32_t>{7, 8, 0, 0, 0, 0}));
  EXPECT_EQ(c.Frames[0].AmbientA, 100);
  EXPECT_EQ(c.Frames[0].Actors[0].ObjectA, 1);
  EXPECT_EQ(c.Frames[0].Actors[1].ObjectA, -1);
  EXPECT_EQ(c.Frames[1].Duration, 0); // no Frame_1_A: the key frame is not read
  EXPECT_EQ(Level.Clips[5].Name, "kept");

  ASSERT_NE(BankMeshes.Exit, nullptr);
  // Every face of the exit mesh is expected to be of kind 3.
  for (int f = 0; f <= BankMeshes.Exit->LastFace; ++f) EXPECT_EQ(BankMeshes.Exit->Faces[f].Kind, 3);
  ASSERT_NE(BankMeshes.FadeMeshes[0], nullptr);
  EXPECT_EQ(BankMeshes.FadeMeshes[0]->X[0], -5); // as the file gives it
  ASSERT_NE(BankMeshes.Bar, nullptr);
  EXPECT_EQ(BankMeshes.Bar->X[1], 1000);
  EXPECT_EQ(BankMeshes.Confetti->LastFace, 0);
}

// The bank gives only the Hero key of the hero's keys; the load throws HostFatalError after the
// engine has shown its message.
TEST_F(BankTest, AMissingHeroKeyEndsTheProgramWithTheEnginesMessage) {
  Bank("[General]\nHero=box.3do\n");
  EXPECT_THROW(LoadBank("Standard.bnk", "High", G), HostFatalError);
  EXPECT_EQ(Host.Messages.back(), "G3D: The 3D file 3DO/HIGH/ is missing");
}
