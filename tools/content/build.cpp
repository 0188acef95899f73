// Builds the content folder in memory, one concern after another.
#include "tools/content/build.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "content/level_source.h"
#include "media/files.h"
#include "tools/content/bank.h"
#include "tools/content/credits.h"
#include "tools/content/fonts.h"
#include "tools/content/media_files.h"
#include "tools/content/models.h"
#include "tools/content/music.h"
#include "tools/content/palette.h"
#include "tools/content/pcx.h"
#include "tools/content/pictures.h"
#include "tools/content/sounds.h"
#include "tools/content/text_source.h"
#include "tools/content/textures.h"

namespace {

Bytes TextBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Each texture image is encoded as PCX in the main palette under its own file name, and the list
// text describing the whole set is stored beside them.
void AddTextures(ContentFiles& files) {
  const TextureSet& set = WorldTextures();
  for (const TextureImage& t : set.Images) files[t.File] = EncodePcx(t.Pixels, MainPalette());
  files[TextureListName] = TextBytes(TextureListText(set));
}

// Both font sources are read from the assets folder here; a bad glyph source throws out of
// ReadGlyphArt and stops the whole build.
void AddPictures(ContentFiles& files, const std::string& assets) {
  GlyphArt small = ReadGlyphArt(assets + "/fonts/small.txt");
  GlyphArt big = ReadGlyphArt(assets + "/fonts/big.txt");
  const Palette& p = MainPalette();
  files["INTERF/SMALFONT.PCX"] = EncodePcx(SmallFontSheet(small), p);
  files["INTERF/BIGFONT.PCX"] = EncodePcx(BigFontSheet(big), p);
  files["INTERF/LOGO.PCX"] = EncodePcx(LogoPicture(big), p);
  files["INTERF/INTROTXT.PCX"] = EncodePcx(IntroOverlayPicture(big, small), p);
  files["INTERF/OPTION.PCX"] = EncodePcx(OptionsPicture(big), p);
  files["INTERF/SELECT.PCX"] = EncodePcx(SelectPicture(), p);
  files["INTERF/PUBLISHER.PCX"] = EncodePcx(PublisherPicture(big, small), p);
  files["INTERF/LOADING.PCX"] = EncodePcx(LoadingPicture(small), p);
}

// A chime rising over the falling ingots, one bell note for each.
SoundClip VaultChime(float seconds) {
  SoundClip sound;
  const int rate = sound.Rate;
  // Samples are interleaved left/right pairs, so there are two floats per sample frame.
  sound.Samples.assign(size_t(seconds * rate) * 2, 0.0f);
  const float notes[] = {523.3f, 587.3f, 659.3f, 784.0f, 880.0f, 1046.5f};
  for (int k = 0; k < 10; ++k) {
    // Notes start after an 8% lead and are spread over the next 60% of the clip: for 4 seconds,
    // note 0 starts at 0.32 s and note 9 at 0.32 + 2.16 = 2.48 s.
    const float start = 0.6f * seconds * float(k) / 10.0f + 0.08f * seconds;
    // Notes 0..5 play the table at half pitch, and notes 6..9 wrap to table entries 0..3 at full
    // pitch: note 0 is 261.65 Hz and note 6 is 523.3 Hz.
    const float freq = notes[k % 6] * (k >= 6 ? 2.0f : 1.0f) / 2.0f;
    // Each note lasts at most one second of samples and is cut off if its right-channel sample
    // would pass the end of the buffer.
    for (int i = 0; i < rate && size_t(start * rate + i) * 2 + 1 < sound.Samples.size(); ++i) {
      const float tt = float(i) / float(rate);
      // Level starts at 0.25 and falls as e^(-4t), so a note is down to about 1.8% of its start
      // after its one second.
      const float v = 0.25f * std::sin(6.2831853f * freq * tt) * std::exp(-tt * 4.0f);
      const size_t at = size_t(start * rate + i) * 2;
      // Even notes lean left (1.0 left, 0.6 right) and odd notes lean right, so the bells
      // alternate sides.
      sound.Samples[at] += v * (k % 2 ? 0.6f : 1.0f);
      sound.Samples[at + 1] += v * (k % 2 ? 1.0f : 0.6f);
    }
  }
  return sound;
}

// The film a level shows before its cut-scene: pictures drawn in code on the palette.
void AddFilm(ContentFiles& files, const std::string& assets) {
  GlyphArt big = ReadGlyphArt(assets + "/fonts/big.txt");
  Film film;
  film.Width = 320;
  film.Height = 240;
  film.Fps = 12;
  const Palette& p = MainPalette();
  // Each paletted picture is turned into RGB triples through the main palette, one triple per
  // pixel, in picture order.
  for (const Image& im : VaultFilmPictures(big, 48)) {
    std::vector<uint8_t> rgb;
    rgb.reserve(im.Pixels.size() * 3);
    for (uint8_t c : im.Pixels) rgb.insert(rgb.end(), {p[c].R, p[c].G, p[c].B});
    film.Pictures.push_back(std::move(rgb));
  }
  files["VIDEO/VAULT.AVI"] = EncodeAviFilm(film, VaultChime(4.0f));
}

void AddMeshes(ContentFiles& files) {
  for (const ModelDef& m : AllModels()) {
    for (bool high : {true, false}) {
      // Every model is built twice, high detail first, and each build is encoded separately.
      MeshBuilder b(high);
      m.Build(b);
      Bytes bytes = Encode3do(b.Take());
      // A fixed model is stored once under its own name from the high build; the break means its
      // low build is never made.
      if (m.Fixed) {
        files[m.File] = std::move(bytes);
        break;
      }
      files[std::string(high ? "3DO/HIGH/" : "3DO/LOW/") + m.File] = std::move(bytes);
    }
  }
}

void AddBankAndCredits(ContentFiles& files, const std::string& assets) {
  std::string bank = assets + "/bank/Standard.bnk";
  // The source path is passed on as the file name, so expansion errors name the bank file.
  files["Standard.bnk"] = TextBytes(ExpandBankSource(ReadSource(bank), bank));
  std::string credits = assets + "/credits.txt";
  files["game.dat"] = BuildCredits(ReadSource(credits), credits);
}

// Every level source "assets/levels/NAME.txt" becomes "LEVEL/NAME.lev", and the script
// beside it, "NAME.scp", goes beside the level.
void AddLevels(ContentFiles& files, const std::string& assets) {
  namespace fs = std::filesystem;
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(assets + "/levels"))
    if (entry.path().extension() == ".txt") sources.push_back(entry.path());
  // Directory iteration order is unspecified, so sorting keeps level processing in a repeatable
  // order.
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    LevelFile level;
    std::string error;
    if (!ParseLevelSource(ReadSource(source.string()), level, error))
      throw std::runtime_error(source.string() + ": " + error);
    // The stem keeps the source's base name: "assets/levels/START.txt" becomes "LEVEL/START.lev".
    std::string name = "LEVEL/" + source.stem().string() + ".lev";
    files[name] = SerializeLevelFile(level);
    fs::path script = source;
    script.replace_extension(".scp");
    // A level without a matching .scp file gets no script entry; the script's content name comes
    // from the level's content name.
    if (fs::exists(script)) files[ScriptFileName(name)] = TextBytes(ReadSource(script.string()));
  }
}

} // namespace

ContentFiles BuildContent(const std::string& assetsDir) {
  ContentFiles files;
  // All steps write into one map, so a name produced twice (for example by the sound and music
  // maps) keeps the bytes from the later step.
  AddTextures(files);
  AddPictures(files, assetsDir);
  AddMeshes(files);
  for (auto& [name, bytes] : BuildSounds()) files[name] = std::move(bytes);
  AddBankAndCredits(files, assetsDir);
  AddLevels(files, assetsDir);
  for (auto& [name, bytes] : BuildMusic(assetsDir)) files[name] = std::move(bytes);
  AddFilm(files, assetsDir);
  return files;
}

// Each file is written durably (flushed, renamed over the target, folder flushed), so an
// old content folder is never left with a half-written file, even after a power cut.
bool WriteContent(const ContentFiles& files, const std::string& outDir, std::string& error) {
  namespace fs = std::filesystem;
  for (const auto& [name, bytes] : files) {
    fs::path path = fs::path(outDir) / name;
    std::error_code ec;
    // A failure to create folders is not reported here; it shows up as a failed write of the file.
    fs::create_directories(path.parent_path(), ec);
    // Writing stops at the first failure, and files already written stay in place.
    if (!WriteFileAtomic(path.string(), bytes.data(), static_cast<int64_t>(bytes.size()))) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}
