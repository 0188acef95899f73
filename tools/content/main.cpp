// vorlin-content: builds the default content folder, or its contact sheet.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/content/build.h"
#include "tools/content/icon.h"
#include "tools/content/sheet.h"

namespace {

// Prints the usage text to `out`. Help asked for on stdout exits 0, and a misuse reported on
// stderr exits 2, so a caller can tell the two apart by the status.
int Usage(FILE* out) {
  std::fputs("usage: vorlin-content [--assets DIR] OUTDIR\n"
             "       vorlin-content [--assets DIR] --sheet FILE.png\n"
             "       vorlin-content --icon FILE.png\n"
             "  OUTDIR        write the whole content folder there\n"
             "  --sheet FILE  draw every texture, picture and mesh into one PNG\n"
             "  --icon FILE   draw the desktop icon into a PNG\n"
             "  --assets DIR  the text sources (default: the project's assets/)\n",
             out);
  return out == stdout ? 0 : 2;
}

} // namespace

// Parses every argument first, then runs one mode: the icon alone, the whole content folder, or
// the contact sheet. Each failure prints one line and exits 1.
int main(int argc, char** argv) {
  std::string assets = VORLIN_ASSETS_DIR, out, sheet, icon;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage(stdout);
    // An option given as the last argument has no value, so it falls to the final branch and is a
    // usage error. A second positional argument also ends there once `out` is set.
    if (a == "--assets" && i + 1 < argc)
      assets = argv[++i];
    else if (a == "--sheet" && i + 1 < argc)
      sheet = argv[++i];
    else if (a == "--icon" && i + 1 < argc)
      icon = argv[++i];
    else if (!a.empty() && a[0] != '-' && out.empty())
      out = a;
    else
      return Usage(stderr);
  }
  if (!icon.empty()) {
    // The icon needs no built content, so it is drawn before any building. Asking for it together
    // with a folder or a sheet is refused.
    if (!out.empty() || !sheet.empty()) return Usage(stderr);
    std::string error;
    if (WriteIconPng(icon, error)) return 0;
    std::fprintf(stderr, "vorlin-content: %s\n", error.c_str());
    return 1;
  }
  // Exactly one of OUTDIR and --sheet must be given; neither and both are usage errors.
  if (out.empty() == sheet.empty()) return Usage(stderr);
  // Exceptions thrown while building or writing are reported like returned errors, with exit
  // status 1.
  try {
    ContentFiles files = BuildContent(assets);
    std::string error;
    bool ok =
        sheet.empty() ? WriteContent(files, out, error) : WriteContactSheet(files, sheet, error);
    if (!ok) {
      std::fprintf(stderr, "vorlin-content: %s\n", error.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlin-content: %s\n", e.what());
    return 1;
  }
  return 0;
}
