// Content file names: "LEVEL\x.lev", "3do\Game\Transi1.3do", "INTERF/LOGO.PCX" inside one root.
#pragma once

#include <string>
#include <vector>

// The content folder; relative names resolve inside it. Default: the current directory.
void SetContentRoot(const std::string& root);
const std::string& ContentRoot();

// The places a program started without a content folder looks, in order: "data" beside
// the program's folder (the build tree) and "../share/vorlin" from the program's folder (an
// installed game). Both come from the program's own location, never the current folder.
std::vector<std::string> ContentFolderPlaces();
// The first of those places that is a folder; "" when there is none.
std::string FindContentFolder();
// Those places as "A or B", for a message saying where a program looked.
std::string ContentFolderPlacesText();

// The path of a content name: backslashes become slashes and each component is matched
// without regard to case inside the root (an exact match wins). Components that match
// nothing are kept as written, so the result can name a file still to be created.
// Returns "" for names that would leave the root (absolute, or ".." components) and for
// the empty name: such names behave as missing files.
std::string ContentPath(const std::string& name);

// The same matching for a real path's last component only: the folder is taken as it is.
std::string MatchFileNoCase(const std::string& path);
