// Builds the content folder in memory, one concern after another.
#include "tools/content/build.h"

#include <filesystem>

#include "media/files.h"
#include "tools/content/fonts.h"
#include "tools/content/models.h"
#include "tools/content/palette.h"
#include "tools/content/pcx.h"
#include "tools/content/pictures.h"
#include "tools/content/textures.h"

namespace {

Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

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

}  // namespace

ContentFiles BuildContent(const std::string& assetsDir) {
  ContentFiles files;
  AddTextures(files);
  AddPictures(files, assetsDir);
  AddMeshes(files);
  return files;
}

bool WriteContent(const ContentFiles& files, const std::string& outDir, std::string& error) {
  namespace fs = std::filesystem;
  for (const auto& [name, bytes] : files) {
    fs::path path = fs::path(outDir) / name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec || !WriteFileAtomic(path.string(), bytes.data(), int64_t(bytes.size()))) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}
