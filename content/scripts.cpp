// Behaviour scripts: "[Behaviour n]" sections with a Name and commands "0".."255".
#include "content/scripts.h"

#include "content/placement.h"
#include "content/profile.h"

namespace {

int32_t NumberOr(const std::string& text, int32_t fallback) {
  int32_t v = 0;
  return ParseNumber(text, v) ? v : fallback;
}

// Parts that are missing or malformed stay 0. The fifth number needs a comma after it, so
// "(1,2,3),(4,5)" gives 1, 2, 3, 4, 0, 0.
void ParseBox(const std::string& text, CommandStuff& c) {
  int32_t box[6] = {};
  ParsePlacement(text, box);
  c.A1 = box[0];
  c.A2 = box[1];
  c.A3 = box[2];
  c.A4 = box[3];
  c.A5 = box[4];
  c.A6 = box[5];
}

// "(dx,dy,dz)" and an optional ",duration" after it.
void ParseMoveTo(const std::string& text, CommandStuff& c) {
  // The duration is 1000 unless a valid number follows "),".
  c.A4 = 1000;
  size_t pos = text.find('(');
  if (pos != std::string::npos) {
    ++pos;
    int32_t* parts[3] = {&c.A1, &c.A2, &c.A3};
    const char* delimiters[3] = {",", ",", ")"};
    for (int i = 0; i < 3; ++i) {
      size_t end = text.find(delimiters[i], pos);
      // A missing delimiter stops the scan and keeps the parts already read. Every delimiter is
      // one character, hence end + 1.
      if (end == std::string::npos) break;
      *parts[i] = NumberOr(text.substr(pos, end - pos), 0);
      pos = end + 1;
    }
  }
  // For example, "(1,2,3),500" gives A1..A3 = 1, 2, 3 and A4 = 500, while "(1,2,3)" keeps 1000.
  size_t close = text.find("),");
  if (close != std::string::npos) c.A4 = NumberOr(Trim(text.substr(close + 2)), 1000);
}

} // namespace

CommandStuff ParseCommand(const std::string& text) {
  CommandStuff c;
  size_t blank = text.find(' ');
  // The word is trimmed and upper-cased, so commands match without regard to case. An unknown word
  // returns a default CommandStuff.
  std::string word = UpperCase(Trim(text.substr(0, blank)));
  std::string args = blank == std::string::npos ? "" : Trim(text.substr(blank + 1));

  if (word == "WAITFORPLAYER") {
    c.Op = OpWaitForPlayer;
    ParseBox(args, c);
  } else if (word == "MAKEFALL") {
    c.Op = OpMakeFall;
    ParseBox(args, c);
  } else if (word == "PUTOBJECT") {
    c.Op = OpPutObject;
    // The object number comes before the first comma and the box after it, as in "PUTOBJECT
    // 5,(1,2,3),(4,5,6)".
    size_t comma = args.find(',');
    c.A7 = NumberOr(args.substr(0, comma), 0);
    if (comma != std::string::npos) ParseBox(args.substr(comma + 1), c);
  } else if (word == "GOTO") {
    c.Op = OpGoto;
    c.A1 = NumberOr(args, 0);
  } else if (word == "DELAY") {
    c.Op = OpDelay;
    c.A1 = NumberOr(args, 0);
  } else if (word == "PLAYCLIP") {
    c.Op = OpPlayClip;
    c.A1 = NumberOr(args, 0);
  } else if (word == "MOVETO") {
    c.Op = OpMoveTo;
    ParseMoveTo(args, c);
  } else if (word == "TRANSFORMTO") {
    c.Op = OpTransformTo;
    c.A1 = NumberOr(args, 0);
  }
  return c;
}

void ClearScripts(LevelStuff& level) {
  for (BehaviourTypeStuff& b : level.Behaviours) {
    b.Name.clear();
    for (CommandStuff& c : b.Commands) c = CommandStuff{};
  }
}

bool ReadScripts(const std::string& path, LevelStuff& level) {
  ProfileFile file;
  // A file that cannot be read is still passed on as an empty profile, so every behaviour ends up
  // cleared.
  bool found = file.Load(path);
  ReadScripts(file, level);
  return found;
}

void ReadScripts(const ProfileFile& file, LevelStuff& level) {
  ClearScripts(level);
  for (int n = 0; n < BehaviourCount; ++n) {
    const std::string section = "Behaviour " + std::to_string(n);
    BehaviourTypeStuff& b = level.Behaviours[n];
    b.Name = file.Get(section, "Name");
    // A behaviour without a Name keeps its cleared commands. Otherwise commands are read from the
    // keys "0" up to CommandCount - 1, and an empty or absent one keeps the default.
    if (b.Name.empty()) continue;
    for (int k = 0; k < CommandCount; ++k) {
      std::string text = file.Get(section, std::to_string(k));
      if (!text.empty()) b.Commands[k] = ParseCommand(text);
    }
  }
}
