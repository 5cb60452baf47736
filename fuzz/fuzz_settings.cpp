// Bytes read as the settings file, from a file of their own (the reader
// takes a path). Every input starts from the window layouts' values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/settings_file.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "broken settings reader: %s\n", what);
  std::abort();
}

// The process id in the name keeps fuzz processes that run side by side off each other's file. An
// unset or empty TMPDIR falls back to /tmp.
const std::string& InputPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/tessaro-fuzz-settings-" + std::to_string(getpid());
    std::atexit([] { std::remove(InputPath().c_str()); });
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputPath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Broken("cannot write the input file");
  // Opening with "wb" has already emptied the file of the previous input, so an empty input skips
  // the write and still leaves a file of zero bytes to read.
  if (size > 0 && std::fwrite(data, 1, size, f) != size) Broken("cannot write the input file");
  std::fclose(f);

  TSettings settings;
  const TSettingsRead result = ReadSettingsFile(path, settings, "/fuzz/program/");
  if (result != TSettingsRead::Read && result != TSettingsRead::Stopped) Broken("an existing file was not read");
  for (std::int32_t w : settings.ColumnWidths)
    if (w < TSettings::kMinColumnWidth) Broken("a column width below its least");
  // Each listed file counts one byte more than its text, so a long list of empty names is bounded
  // too. A 100-byte input may give at most 1224.
  std::size_t held = settings.LastOpenFolder.size() + settings.LastSaveFileName.size();
  for (const std::string& s : settings.FolderTexts) held += s.size();
  for (const std::string& s : settings.FileList) held += s.size() + 1;
  if (held > 2 * size + 1024) Broken("the settings hold more text than the file");
  return 0;
}
