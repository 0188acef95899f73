/*
 * Covers the settings file and what is read beside it. Folders points both the content root and
 * XDG_CONFIG_HOME at a temporary folder. SettingsPath then picks a writable settings file beside
 * the content if there is one, and otherwise vorlin/vorlin.ini under the configuration folder.
 * ReadSettingsFile applies defaults and range checks; WriteSettingsFile writes the values back
 * while keeping unrelated sections. The saved game is a scrambled number in [Save]. ListLevels and
 * ReadCredits end the program with HostFatalError when their files are missing.
 */
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "content/settings.h"
#include "host/headless/headless_host.h"
#include "media/content_path.h"
#include "media/files.h"
#include "support/temp_dir.h"

namespace {

// Points the content root and the configuration folder at a test folder for its lifetime.
struct Folders {
  TempDir Dir;
  Folders() {
    std::filesystem::create_directories(Dir / "data");
    SetContentRoot(Dir / "data");
    // The last argument 1 overwrites the variable, so each test's folder replaces the one before.
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
  }
  // Puts the content root back so that later tests don't read this folder.
  ~Folders() { SetContentRoot("."); }
};

} // namespace

TEST(Settings, DefaultsWhenThereIsNoFileAndWrittenBackAsWritten) {
  Folders f;
  // No settings file lies beside the content, so the path falls in the configuration folder.
  EXPECT_EQ(SettingsPath(), f.Dir / "config/vorlin/vorlin.ini");
  Settings s = ReadSettingsFile(SettingsPath());
  EXPECT_EQ(s.Left, 100);
  EXPECT_EQ(s.Width, 320);
  EXPECT_EQ(s.Resolution, 2);
  EXPECT_FALSE(s.Fullscreen);
  EXPECT_TRUE(s.Music);
  EXPECT_TRUE(s.Texture);
  EXPECT_EQ(s.MouseMode, 0);
  EXPECT_TRUE(s.Widescreen) << "a new file takes the window's shape";
  // The defaults for Left and Top don't count as a placement.
  EXPECT_FALSE(s.Placed);

  s.Fullscreen = true;
  s.Texture = false;
  s.MouseMode = 1;
  s.NickName = "Ada";
  ASSERT_TRUE(WriteSettingsFile(SettingsPath(), s));
  std::string text;
  // The raw bytes are read so that the CRLF line ends can be checked exactly as written.
  for (uint8_t c : ReadBytes(SettingsPath())) text += char(c);
  EXPECT_NE(text.find("Fullscreen=True\r\n"), std::string::npos);
  EXPECT_NE(text.find("Texture=False\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Network]\r\nNickName=Ada"), std::string::npos);
  Settings back = ReadSettingsFile(SettingsPath());
  EXPECT_TRUE(back.Fullscreen);
  EXPECT_FALSE(back.Texture);
  EXPECT_EQ(back.MouseMode, 1);
  EXPECT_EQ(back.NickName, "Ada");
}

TEST(Settings, TheFileBesideTheContentIsUsedOnlyWhenWritable) {
  Folders f;
  // The capitalised file name is found, and the section and key names match without regard to
  // case. MouseMode keeps its low eight bits: 257 & 255 = 1.
  WriteTextFile(f.Dir / "data/VORLIN.INI", "[general]\nresolution=4\nmusic=FALSE\nMouseMode=257\n");
  EXPECT_EQ(SettingsPath(), f.Dir / "data/VORLIN.INI");
  Settings s = ReadSettingsFile(SettingsPath());
  EXPECT_EQ(s.Resolution, 4);
  EXPECT_FALSE(s.Music);
  EXPECT_EQ(s.MouseMode, 1); // eight bits used
  // Once the file is read-only, it is no longer chosen and the path falls back to the
  // configuration folder.
  chmod((f.Dir / "data/VORLIN.INI").c_str(), 0444);
  EXPECT_EQ(SettingsPath(), f.Dir / "config/vorlin/vorlin.ini");
}

TEST(Settings, GarbageAndOutOfRangeValuesTakeTheirDefaults) {
  Folders f;
  WriteTextFile(f.Dir / "vorlin.ini",
                "[General]\nTop=99999999\nLeft=-2147483648\nWidth=-5\nHeight=2147483647\n"
                "Resolution=-7\nFullscreen=maybe\nMouseMode=x\nMusic=\n\x01\xff=\n[General\n");
  const Settings s = ReadSettingsFile(f.Dir / "vorlin.ini");
  EXPECT_EQ(s.Top, 100);
  EXPECT_EQ(s.Left, 100);
  EXPECT_EQ(s.Width, 320);
  EXPECT_EQ(s.Height, 240);
  int32_t w = 0, h = 0;
  // The out-of-range Resolution maps to the default 320-wide mode.
  ResolutionSize(s.Resolution, w, h);
  EXPECT_EQ(w, 320);
  EXPECT_FALSE(s.Fullscreen);
  EXPECT_EQ(s.MouseMode, 0);
  EXPECT_FALSE(s.Music); // present but not "true"
  // The largest sizes that are still sizes are kept.
  WriteTextFile(f.Dir / "vorlin.ini", "[General]\nWidth=16384\nHeight=1\nTop=-65536\n");
  const Settings edge = ReadSettingsFile(f.Dir / "vorlin.ini");
  EXPECT_EQ(edge.Width, 16384);
  EXPECT_EQ(edge.Height, 1);
  EXPECT_EQ(edge.Top, -65536);
}

TEST(Settings, AnOlderFileReadsAsItWasAndGainsTheNewKeysWithTheirDefaults) {
  Folders f;
  const std::string path = f.Dir / "vorlin.ini";
  // Written without any of the newer keys, so each of them must take its default.
  WriteTextFile(path, "[General]\nTop=10\nLeft=20\nWidth=640\nHeight=480\nResolution=4\n"
                      "Fullscreen=TRUE\nMouseMode=2\nMusic=False\nTexture=False\n"
                      "[Save]\nIndex=abc\n");
  Settings s = ReadSettingsFile(path);
  EXPECT_EQ(s.Top, 10);
  EXPECT_EQ(s.Width, 640);
  EXPECT_EQ(s.Resolution, 4);
  EXPECT_TRUE(s.Fullscreen);
  EXPECT_EQ(s.MouseMode, 2);
  EXPECT_FALSE(s.Music);
  EXPECT_FALSE(s.Texture);
  EXPECT_EQ(s.WindowWidth, 0) << "no window chosen yet";
  EXPECT_FALSE(s.Widescreen) << "an older file keeps its 4:3 view";
  EXPECT_TRUE(s.Placed) << "its Left and Top still place the window";
  ASSERT_TRUE(WriteSettingsFile(path, s));
  EXPECT_FALSE(ReadSettingsFile(path).Widescreen) << "and keeps it, written out";
  EXPECT_FALSE(s.Maximized);
  EXPECT_FALSE(s.SharpPixels);
  EXPECT_FALSE(s.DisplayModeChange);
  EXPECT_TRUE(s.VSync);
  EXPECT_EQ(s.FrameCap, 120);
  EXPECT_EQ(s.SoundFont, "") << "the installed one";
  EXPECT_TRUE(s.Keys.empty());

  // Non-default values for the newer keys, to check that each one is written and read back.
  s.WindowWidth = 1280, s.WindowHeight = 960;
  s.Maximized = s.SharpPixels = true;
  s.FrameCap = 0;
  s.SoundFont = "/home/me/sf2/Mine.sf2";
  // Each key action maps to a text; several keys are separated by a comma.
  s.Keys = {{"Up", "W"}, {"LookBack", "Insert,Delete"}};
  ASSERT_TRUE(WriteSettingsFile(path, s));
  std::string text;
  ASSERT_TRUE(ReadTextFile(path, text));
  // WriteSettingsFile rewrites the file while keeping sections it doesn't own, such as the saved
  // game.
  EXPECT_NE(text.find("Index=abc"), std::string::npos) << "the saved game is kept";
  EXPECT_NE(text.find("[Keys]"), std::string::npos) << text;
  const Settings back = ReadSettingsFile(path);
  EXPECT_EQ(back.WindowWidth, 1280);
  EXPECT_EQ(back.WindowHeight, 960);
  EXPECT_TRUE(back.Maximized);
  EXPECT_TRUE(back.SharpPixels);
  EXPECT_EQ(back.FrameCap, 0);
  EXPECT_EQ(back.SoundFont, "/home/me/sf2/Mine.sf2");
  EXPECT_EQ(back.Keys, s.Keys);

  // A cap too low to play at, a half window and a cap of nonsense take the defaults.
  WriteTextFile(path, "[General]\nFrameCap=3\nWindowWidth=800\nVSync=no\n");
  const Settings odd = ReadSettingsFile(path);
  EXPECT_EQ(odd.FrameCap, 120);
  EXPECT_EQ(odd.WindowWidth, 0);
  EXPECT_FALSE(odd.VSync);
}

TEST(Settings, ResolutionTable) {
  int32_t w = 0, h = 0;
  ResolutionSize(0, w, h);
  // Width * 1000 + height packs both sizes into one number, so 160120 means 160 x 120. Index 8
  // needs 10000 because its height has four digits: 16001200 means 1600 x 1200.
  EXPECT_EQ(w * 1000 + h, 160120);
  ResolutionSize(8, w, h);
  EXPECT_EQ(w * 10000 + h, 16001200);
  ResolutionSize(WindowResolution, w, h);
  EXPECT_EQ(w * 1000 + h, 640480) << "the window's own, before there is a window";
  ResolutionSize(10, w, h);
  EXPECT_EQ(w * 1000 + h, 320240);
  // Both 10 and -1 fall outside the table and get the 320 x 240 default.
  ResolutionSize(-1, w, h);
  EXPECT_EQ(w * 1000 + h, 320240);
  EXPECT_EQ(ResolutionForHeight(768), 6);
  EXPECT_EQ(ResolutionForHeight(200), 1);
  EXPECT_EQ(ResolutionForHeight(333), 2);
}

TEST(SavedGame, RoundTripsAndClamps) {
  Folders f;
  const std::string path = SettingsPath();
  int32_t level = -1, lives = -1;
  // With nothing saved, the level is 0 and the lives are 3.
  LoadGame(path, 10, level, lives); // nothing saved
  EXPECT_EQ(level, 0);
  EXPECT_EQ(lives, 3);

  struct Case {
    int32_t level, lives, count, loadedLevel, loadedLives;
  } cases[] = {
      {0, 3, 10, 0, 3},  {12, 3, 20, 12, 3}, {4, 150, 10, 4, 99},
      {25, 2, 10, 9, 2}, {3, -1, 10, 0, 0}, // -99997: lives 0, level clamped up to 0
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveGame(path, c.level, c.lives));
    LoadGame(path, c.count, level, lives);
    EXPECT_EQ(level, c.loadedLevel) << c.level << "/" << c.lives;
    EXPECT_EQ(lives, c.loadedLives) << c.level << "/" << c.lives;
  }
  // Stored scrambled: 300012 becomes its characters XOR their positions.
  SaveGame(path, 12, 3);
  std::string text;
  for (uint8_t c : ReadBytes(path)) text += char(c);
  EXPECT_NE(text.find("Index=" + Scramble("300012")), std::string::npos);
  EXPECT_EQ(Scramble(Scramble("any text")), "any text");
  // Positions count from 1: '1' (0x31) XOR 1 gives 0x30, and '1' XOR 2 gives 0x33. The same XOR
  // undoes itself, as the line before checks.
  EXPECT_EQ(Scramble("11"), std::string("\x30\x33"));

  // Tampered: not a number once unscrambled.
  WriteTextFile(path, "[Save]\nIndex=hello\n");
  LoadGame(path, 10, level, lives);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(lives, 3);
}

TEST(LevelList, SortedByCharacterCodesWithTheFolderPrefix) {
  HeadlessHost host;
  Folders f;
  std::filesystem::create_directories(f.Dir / "data/level");
  for (const char* name : {"b.lev", "C.lev", "B.lev", "notes.txt", "x.LEV"})
    WriteTextFile(f.Dir / ("data/level/" + std::string(name)), "");
  ListLevels();
  // Sorting goes by byte value, so capitals come before lower case. Only the .lev extension is
  // kept, in any case. Each name gets the "LEVEL\" prefix.
  EXPECT_EQ(LevelList.Names, (std::vector<std::string>{"LEVEL\\B.lev", "LEVEL\\C.lev",
                                                       "LEVEL\\b.lev", "LEVEL\\x.LEV"}));
}

TEST(LevelList, AMissingOrEmptyFolderEndsTheProgram) {
  HeadlessHost host;
  Folders f;
  EXPECT_THROW(ListLevels(), HostFatalError);
  // HeadlessHost records the message given before the fatal error, so each cause can be told
  // apart.
  EXPECT_EQ(host.Messages.back(), "GAME: Problem reading level files (LEVEL\\ folder).");
  std::filesystem::create_directories(f.Dir / "data/LEVEL");
  EXPECT_THROW(ListLevels(), HostFatalError);
  EXPECT_EQ(host.Messages.back(), "GAME: No level files (LEVEL\\ folder).");
}

TEST(Credits, TheLastLineIsNeverShown) {
  HeadlessHost host;
  Folders f;
  EXPECT_THROW(ReadCredits(), HostFatalError);
  EXPECT_EQ(host.Messages.back(),
            "GAME: The file game.dat does not exist. Please re-install the application");
  std::string file;
  for (int i = 0; i < 10; ++i)
    file += (i == 5 ? "" : Scramble(i == 0 ? "&VORLIN" : " line " + std::to_string(i))) + "\r\n";
  WriteTextFile(f.Dir / "data/game.dat", file);
  ReadCredits();
  ASSERT_EQ(Credits.size(), 9u);
  EXPECT_TRUE(Credits[5].Blank);
  EXPECT_FALSE(Credits[4].Blank);
  EXPECT_TRUE(Credits[0].Large);
  EXPECT_EQ(Credits[0].Text, "VORLIN");
  EXPECT_FALSE(Credits[1].Large);
  // In both forms the shown text starts after the first character. A leading '&' also makes the
  // line Large.
  EXPECT_EQ(Credits[8].Text, "line 8");
}
