/*
 * Chooses the settings file's path from the program's own path and a few facts asked of the
 * system. The one-argument SettingsFilePath gathers the facts and passes them to the two-argument
 * one, which decides from its arguments alone. MakeSettingsFolder is a separate step for the
 * caller, since choosing a path creates nothing.
 */
#include "app/settings_location.h"

#include <string_view>

#include "platform/user_folders.h"
#include "support/file_f.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// programFileName's folder is <prefix>/bin/ and the prefix holds the desktop
// entry that the installation put beside it.
bool InInstallation(const std::string& programFileName) {
  const std::string folder = FilePathOf(programFileName);
  if (folder.size() < 5 || !IsSeparator(folder.back())) return false;
  const char sep = folder.back();
  // The last five characters must read /bin/ with either separator: /usr/bin/ passes, /usr/sbin/
  // fails because bin[0] is then s.
  const std::string_view bin = std::string_view(folder).substr(folder.size() - 5);
  if (!IsSeparator(bin[0]) || bin.substr(1, 3) != "bin") return false;
  // Dropping four characters keeps the separator before bin, so /usr/bin/ gives /usr/.
  const std::string prefix = folder.substr(0, folder.size() - 4);
  return FileExistsAt(prefix + "share" + sep + "applications" + sep + "tessaro.desktop");
}

}  // namespace

TSettingsPlaceFacts SettingsPlaceFactsOf(const std::string& programFileName) {
  TSettingsPlaceFacts facts;
  facts.FolderWritable = platform::FolderWritable(FilePathOf(programFileName));
  facts.Installed = InInstallation(programFileName);
  facts.UserConfigFolder = platform::UserConfigFolder();
  return facts;
}

std::string SettingsFilePath(const std::string& programFileName, const TSettingsPlaceFacts& facts) {
  if (programFileName.empty()) return {};
  const bool beside = facts.FolderWritable && !facts.Installed;
  if (beside || facts.UserConfigFolder.empty()) return ChangeExt(programFileName, ".dat");
  // The folder is not empty here, so back() is valid.
  const char sep = facts.UserConfigFolder.back();
  return facts.UserConfigFolder + "tessaro" + sep + "tessaro.dat";
}

std::string SettingsFilePath(const std::string& programFileName) {
  if (programFileName.empty()) return {};
  return SettingsFilePath(programFileName, SettingsPlaceFactsOf(programFileName));
}

bool MakeSettingsFolder(const std::string& settingsPath) {
  const std::string folder = FilePathOf(settingsPath);
  return !folder.empty() && platform::MakeFolders(folder);
}
