// The folders of the user's own files that the program may need besides the
// one of its executable: where an installed program keeps its settings.
// Paths are CP932 strings, as everywhere in the program.
#pragma once

#include <string>

namespace platform {

// Whether the program may create and replace files in the folder.
bool FolderWritable(const std::string& cp932Folder);

// The user's folder of program settings, ending in a path separator:
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config/ (on
// Windows %APPDATA%). Empty when there is none or CP932 cannot hold it.
std::string UserConfigFolder();

// Creates the folder and the folders above it that are missing, each for the
// user alone. True when the folder exists at the end.
bool MakeFolders(const std::string& cp932Folder);

}  // namespace platform
