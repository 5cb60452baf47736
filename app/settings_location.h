// Where the window program keeps its settings file.
//
// A build or a portable copy keeps it beside the executable: x.exe keeps
// x.dat in its own folder. An installed program cannot: its folder
// (/usr/bin, Program Files) is not the user's to write, and its settings
// would be lost at every exit. So when the executable's folder cannot be
// written, or the program runs from an installation (<prefix>/bin with its
// desktop entry under <prefix>/share/applications), the file is
// tessaro.dat in the user's settings folder: $XDG_CONFIG_HOME/tessaro/
// (~/.config/tessaro/ by default; %APPDATA%\tessaro\ on Windows). The format
// is the same in both places.
#pragma once

#include <string>

// What decides the place, as the system tells it.
struct TSettingsPlaceFacts {
  bool FolderWritable = true;    // the executable's folder may be written
  bool Installed = false;        // the executable sits in an installation's bin folder
  std::string UserConfigFolder;  // ends in a separator; empty when there is none
};

// The facts for the program at programFileName (CP932), asked of the system.
TSettingsPlaceFacts SettingsPlaceFactsOf(const std::string& programFileName);

// The settings file's path (CP932) for the program at programFileName; empty
// when programFileName is. Without a user settings folder the file stays
// beside the executable.
std::string SettingsFilePath(const std::string& programFileName, const TSettingsPlaceFacts& facts);
std::string SettingsFilePath(const std::string& programFileName);

// Makes the folder of the settings file when it is missing (the user's
// settings folder on the first exit of an installed program). True when the
// folder is there.
bool MakeSettingsFolder(const std::string& settingsPath);
