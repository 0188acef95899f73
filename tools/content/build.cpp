// Builds the content folder in memory, one concern after another.
#include "tools/content/build.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "content/level_source.h"
#include "media/files.h"
#include "tools/content/bank.h"
#include "tools/content/credits.h"
#include "tools/content/fonts.h"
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

void AddTextures(ContentFiles& files) {
  const TextureSet& set = WorldTextures();
  for (const TextureImage& t : set.Images) files[t.File] = EncodePcx(t.Pixels, MainPalette());
  files[TextureListName] = TextBytes(TextureListText(set));
}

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

void AddMeshes(ContentFiles& files) {
  for (const ModelDef& m : AllModels()) {
    for (bool high : {true, false}) {
      MeshBuilder b(high);
      m.Build(b);
      Bytes bytes = Encode3do(b.Take());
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
  std::sort(sources.begin(), sources.end());
  for (const fs::path& source : sources) {
    LevelFile level;
    std::string error;
    if (!ParseLevelSource(ReadSource(source.string()), level, error))
      throw std::runtime_error(source.string() + ": " + error);
    std::string name = "LEVEL/" + source.stem().string() + ".lev";
    files[name] = SerializeLevelFile(level);
    fs::path script = source;
    script.replace_extension(".scp");
    if (fs::exists(script)) files[ScriptFileName(name)] = TextBytes(ReadSource(script.string()));
  }
}

} // namespace

ContentFiles BuildContent(const std::string& assetsDir) {
  ContentFiles files;
  AddTextures(files);
  AddPictures(files, assetsDir);
  AddMeshes(files);
  for (auto& [name, bytes] : BuildSounds()) files[name] = std::move(bytes);
  AddBankAndCredits(files, assetsDir);
  AddLevels(files, assetsDir);
  for (auto& [name, bytes] : BuildMusic(assetsDir)) files[name] = std::move(bytes);
  return files;
}

// Each file is written durably (flushed, renamed over the target, folder flushed), so an
// old content folder is never left with a half-written file, even after a power cut.
bool WriteContent(const ContentFiles& files, const std::string& outDir, std::string& error) {
  namespace fs = std::filesystem;
  for (const auto& [name, bytes] : files) {
    fs::path path = fs::path(outDir) / name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!WriteFileAtomic(path.string(), bytes.data(), static_cast<int64_t>(bytes.size()))) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}
