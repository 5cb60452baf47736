// tessaro-cli's side of the console: the command line in the form the
// system keeps it, and text for a console window. On Linux the arguments are
// argv as it is and standard output is a byte stream like any other; on
// Windows the arguments are read again as UTF-16 (argv holds the ANSI code
// page's lossy form) and a console window is written as UTF-16, so that
// Japanese names show whatever the console's code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TConsoleSession {
 public:
  // Takes the command line and readies the standard streams; undone when destroyed.
  TConsoleSession(int argc, char** argv);
  ~TConsoleSession();
  TConsoleSession(const TConsoleSession&) = delete;
  TConsoleSession& operator=(const TConsoleSession&) = delete;

  // The arguments as file-system names (UTF-8), argv[0] first, for the parser.
  int Count() const { return static_cast<int>(pointers_.size()) - 1; }
  char** Values() { return pointers_.data(); }

  // True when standard output is a console window (never on Linux): the rows
  // then go through WriteToConsole instead of the byte stream.
  bool StdoutIsConsole() const { return stdoutIsConsole_; }

  // Writes output bytes, CP932 or UTF-8, to the console window; false when it fails.
  bool WriteToConsole(std::string_view bytes, bool cp932) const;

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;  // into arguments_, null-terminated like argv
  bool stdoutIsConsole_ = false;
  unsigned savedOutputCodePage_ = 0;
};
