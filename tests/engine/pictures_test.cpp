// Picture slots: loading with the width rule, cutting, and the two fonts.
#include "tests/engine/engine_fixture.h"

using PictureSlots = EngineTest;

TEST_F(PictureSlots, LoadsRemappedPixels) {
  Start();
  G3DLoadPicture(7, "pic.pcx", G);
  const PictureStuff& p = Pictures[7];
  ASSERT_EQ(p.Width, 32);
  ASSERT_EQ(p.Height, 16);
  EXPECT_EQ(p.Pixels[0], 0);
  EXPECT_EQ(p.Pixels[2 * 32 + 2], 216); // on the diagonal; the main palette maps to itself
  G3DLoadPicture(4096, "PIC.PCX", G);   // no such slot: ignored
  G3DLoadPicture(-1, "PIC.PCX", G);
}

TEST_F(PictureSlots, WidthRuleAndMissingFile) {
  Start();
  const Palette palette = TestMainPalette();
  WriteBytes(Content / "WIDE.PCX", EncodePcx(320, 200, std::vector<uint8_t>(64000, 5), palette));
  WriteBytes(Content / "ODD.PCX", EncodePcx(31, 4, std::vector<uint8_t>(124, 5), palette));
  G3DLoadPicture(3, "WIDE.PCX", G); // Xmax 319
  EXPECT_EQ(Pictures[3].Width, 320);
  try {
    G3DLoadPicture(3, "ODD.PCX", G); // Xmax 30
    FAIL();
  } catch (const HostFatalError& e) {
    EXPECT_STREQ(e.what(), "G3D: The image ODD.PCX must have an odd width");
  }
  EXPECT_EQ(Pictures[3].Width, 320);
  EXPECT_THROW(G3DLoadPicture(3, "NOPE.PCX", G), HostFatalError);
  EXPECT_EQ(Host.Messages.back(), "G3D: The PCX file NOPE.PCX is missing");
}

TEST_F(PictureSlots, CutCopiesARectangle) {
  Start();
  G3DLoadPicture(7, "PIC.PCX", G);
  G3DCutPicture(7, 2, 3, 4, 2, 9);
  const PictureStuff& cut = Pictures[9];
  ASSERT_EQ(cut.Width, 4);
  ASSERT_EQ(cut.Height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(cut.Pixels[y * 4 + x], Pictures[7].Pixels[(3 + y) * 32 + 2 + x]);
  // An empty source leaves the destination as it was.
  G3DCutPicture(100, 0, 0, 2, 2, 9);
  EXPECT_EQ(Pictures[9].Width, 4);
  // A rectangle running off the source takes 0 there instead of reading beyond it.
  G3DCutPicture(7, 30, 14, 4, 4, 10);
  EXPECT_EQ(Pictures[10].Pixels[0], Pictures[7].Pixels[14 * 32 + 30]);
  EXPECT_EQ(Pictures[10].Pixels[3 * 4 + 3], 0);
  // A cut onto its own slot works from the old picture.
  G3DCutPicture(7, 2, 2, 2, 2, 7);
  EXPECT_EQ(Pictures[7].Width, 2);
  EXPECT_EQ(Pictures[7].Pixels[0], 216);
}

TEST_F(PictureSlots, FontsAreCutOnTheirGrids) {
  Start();
  G3DLoadFonts(G);
  // The small sheet is 64 wide: 16 cells a row on a 4 x 8 grid; the big one 144 wide: 16
  // cells a row on 9 x 16. Cell 17 ('1') is the second of the second row.
  for (int32_t slot : {50, 149, 150, 249}) EXPECT_FALSE(Pictures[slot].Pixels.empty()) << slot;
  EXPECT_EQ(Pictures[50].Width, 3);
  EXPECT_EQ(Pictures[50].Height, 7);
  EXPECT_EQ(Pictures[150].Width, 8);
  EXPECT_EQ(Pictures[150].Height, 15);
  // '1' is 010 / 110 / 010 / 010 / 111 one row down in its cell (the sheet's layout).
  const PictureStuff& one = Pictures[50 + '1' - 32];
  EXPECT_EQ(one.Pixels[1 * 3 + 0], 0);
  EXPECT_EQ(one.Pixels[1 * 3 + 1], 216);
  EXPECT_EQ(one.Pixels[5 * 3 + 0], 216);
  const PictureStuff& big = Pictures[150 + '1' - 32];
  EXPECT_EQ(big.Pixels[2 * 8 + 1 + 2], 216); // scaled twice, from (1, 2)
  EXPECT_EQ(big.Pixels[2 * 8 + 1], 0);
  // Slot 0 holds the big sheet last.
  EXPECT_EQ(Pictures[0].Width, 144);
}
