// Case-insensitive content names confined to the content root.
#include "media/content_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Never empty: SetContentRoot turns "" back into ".".
std::string Root = ".";

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The entry of folder dir named like component, exact match first, else without regard to case.
std::string MatchComponent(const std::string& dir, const std::string& component) {
  std::string exact = dir + "/" + component;
  // An exact name needs no directory scan, and a component whose folder is missing is kept as
  // written.
  if (Exists(exact)) return component;
  DIR* d = opendir(dir.c_str());
  // An unreadable folder leaves the component as written.
  if (!d) return component;
  std::string found = component;
  while (dirent* e = readdir(d)) {
    // When several entries differ only in case, the first one readdir yields wins.
    if (strcasecmp(e->d_name, component.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::vector<std::string> SplitComponents(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      // Repeated or trailing separators add no empty components, so "a//b\" gives "a" and "b".
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

} // namespace

void SetContentRoot(const std::string& root) {
  Root = root.empty() ? "." : root;
}

const std::string& ContentRoot() {
  return Root;
}

std::string ContentPath(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return "";
  // Drive letters ("C:...") are as absolute as a leading slash.
  if (name.size() >= 2 && name[1] == ':') return "";
  std::vector<std::string> parts = SplitComponents(name);
  if (parts.empty()) return "";
  std::string path = Root;
  for (const std::string& part : parts) {
    // ".." anywhere is refused, even in "a/../b", which would stay inside the root.
    if (part == "..") return "";
    if (part == ".") continue;
    // Each match is looked up inside the path built so far, which already holds the matched
    // spellings of the folders above it.
    std::string match = MatchComponent(path, part);
    path += '/';
    path += match;
  }
  return path;
}

std::string MatchFileNoCase(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // A name without a slash is matched in the current folder.
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in a slash has no file to match and comes back unchanged.
  if (file.empty()) return path;
  std::string match = MatchComponent(dir, file);
  return slash == std::string::npos ? match : dir + "/" + match;
}

std::vector<std::string> ContentFolderPlaces() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the program's own path cannot be read, there are no places to look.
  if (ec || exe.empty()) return {};
  // Two levels up from the program: /x/bin/prog gives /x, then /x/data and /x/share/vorlin.
  const std::filesystem::path prefix = exe.parent_path().parent_path();
  return {(prefix / "data").string(), (prefix / "share" / "vorlin").string()};
}

std::string FindContentFolder() {
  std::error_code ec;
  for (const std::string& place : ContentFolderPlaces())
    if (std::filesystem::is_directory(place, ec)) return place;
  return "";
}

std::string ContentFolderPlacesText() {
  std::string text;
  for (const std::string& place : ContentFolderPlaces())
    text += (text.empty() ? "" : " or ") + place;
  // An empty list still yields a phrase for the message.
  return text.empty() ? "beside the program" : text;
}
