// The Windows console: the command line from GetCommandLineW, rows to a
// console window through WriteConsoleW, and bytes to a file or pipe unchanged.
#include <windows.h>
// after windows.h
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "cli/console.h"
#include "platform/codepage.h"
#include "platform/wide_text_win32.h"

TConsoleSession::TConsoleSession(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    // A name with a lone surrogate keeps U+FFFD in its place, which CP932 cannot
    // hold: it is then refused by name like any name CP932 cannot hold.
    for (int i = 0; i < count; ++i) arguments_.push_back(platform::WideToUtf8Lenient(wide[i]));
    ::LocalFree(wide);
  } else {
    arguments_.assign(argv, argv + argc);
  }
  for (std::string& a : arguments_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);

  // The rows' CR LF and CP932 bytes reach a file or pipe exactly as written.
  _setmode(_fileno(stdout), _O_BINARY);
  DWORD mode = 0;
  stdoutIsConsole_ = ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  // The messages on stderr are UTF-8, and the progress line uses the
  // terminal's escape sequences: a console window is told so for this run.
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (::GetConsoleMode(err, &mode) != 0) {
    savedOutputCodePage_ = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

TConsoleSession::~TConsoleSession() {
  std::fflush(stderr);
  if (savedOutputCodePage_ != 0) ::SetConsoleOutputCP(savedOutputCodePage_);
}

bool TConsoleSession::WriteToConsole(std::string_view bytes, bool cp932) const {
  std::wstring wide;
  if (cp932) {
    wide = platform::Utf8ToWideLenient(platform::Cp932ToUtf8(bytes));
  } else {
    wide = platform::Utf8ToWideLenient(bytes);
  }
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const wchar_t* data = wide.data();
  std::size_t left = wide.size();
  while (left > 0) {
    const DWORD ask = left > 8192 ? 8192 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteConsoleW(out, data, ask, &written, nullptr) || written == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}
