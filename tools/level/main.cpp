// vorlin-level: inspects level files and converts them to and from their text form.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "content/level_source.h"
#include "media/files.h"
#include "tools/level/level_info.h"

namespace {

int Usage(FILE* out) {
  std::fputs("usage: vorlin-level info FILE.lev\n"
             "       vorlin-level build SOURCE OUT.lev\n"
             "       vorlin-level source FILE.lev [OUT]\n"
             "  info    print the level as one JSON object\n"
             "  build   write the level described by a text source; a behaviour script\n"
             "          beside the source (its name ending in .scp) is copied beside OUT.lev\n"
             "  source  write the text form of a level (to OUT, or to standard output)\n",
             out);
  // Help requested on stdout exits with 0. Misuse prints to stderr and exits with 2.
  return out == stdout ? 0 : 2;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  return WriteFileAtomic(path, bytes.data(), int64_t(bytes.size()));
}

// The script beside a source: the source's name with its extension replaced by ".scp".
std::string SourceScriptName(const std::string& source) {
  // A dot counts as an extension only after the last slash: "maps/a.txt" gives "maps/a.scp", and
  // "maps.v/a" gives "maps.v/a.scp".
  size_t slash = source.find_last_of('/'), dot = source.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return source + ".scp";
  return source.substr(0, dot) + ".scp";
}

// Whether two names are one file (both exist and are the same inode, or are the same name).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // If either name cannot be stat'ed, the strings are compared instead. Two spellings of a file
  // not yet created therefore count as different.
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return a == b;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int Refuse(const std::string& out, const std::string& what) {
  std::fprintf(stderr, "vorlin-level: writing %s would replace %s; name another file\n",
               out.c_str(), what.c_str());
  return 1;
}

int Build(const std::string& source, const std::string& out) {
  const std::string script = ScriptFileName(out), sourceScript = SourceScriptName(source);
  // All three collision checks run before anything is read or written, so a refused build leaves
  // every file untouched.
  if (SameFile(out, source)) return Refuse(out, "the source " + source);
  if (SameFile(script, out)) return Refuse(script, "the level " + out);
  if (SameFile(script, source)) return Refuse(script, "the source " + source);
  std::string text, error;
  if (!ReadTextFile(source, text)) {
    std::fprintf(stderr, "vorlin-level: cannot read %s\n", source.c_str());
    return 1;
  }
  LevelFile level;
  if (!ParseLevelSource(text, level, error)) {
    std::fprintf(stderr, "%s: %s\n", source.c_str(), error.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes = SerializeLevelFile(level);
  // The level is written before the script, so a failed script copy still leaves the new level in
  // place.
  if (!WriteFileAtomic(out, bytes.data(), int64_t(bytes.size()))) {
    std::fprintf(stderr, "vorlin-level: cannot write %s\n", out.c_str());
    return 1;
  }
  std::string behaviours;
  // The script is copied only when the source's script can be read and is not already the file at
  // script. A missing source script is not an error.
  if (!SameFile(sourceScript, script) && ReadTextFile(sourceScript, behaviours) &&
      !WriteBytes(script, behaviours)) {
    std::fprintf(stderr, "vorlin-level: cannot write %s\n", script.c_str());
    return 1;
  }
  return 0;
}

int Source(const std::string& in, const std::string& out) {
  // The same-file check applies only when OUT is given. An empty out sends the text to standard
  // output.
  if (!out.empty() && SameFile(out, in)) return Refuse(out, "the level " + in);
  LevelFile level;
  std::string reason;
  if (!ParseLevelFile(in, level, &reason)) {
    std::fprintf(stderr, "%s\n", LevelFileMessage(in, reason).c_str());
    return 1;
  }
  std::string text = LevelSourceText(level);
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!WriteBytes(out, text)) {
    std::fprintf(stderr, "vorlin-level: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))
    return Usage(stdout);
  std::string command = argc > 1 ? argv[1] : "";
  // Each command needs its exact argument count. Anything else, including info with the wrong
  // count, falls through to usage on stderr.
  if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (command == "source" && (argc == 3 || argc == 4))
    return Source(argv[2], argc == 4 ? argv[3] : "");
  if (command != "info" || argc != 3) return Usage(stderr);

  LevelFile file;
  std::string reason;
  if (!ParseLevelFile(argv[2], file, &reason)) {
    std::fprintf(stderr, "%s\n", LevelFileMessage(argv[2], reason).c_str());
    return 1;
  }
  std::printf("%s\n", LevelInfoJson(file).c_str());
  return 0;
}
