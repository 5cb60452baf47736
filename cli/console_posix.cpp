/*
 * Keeps its own copy of argv for the parser and never reports a console window.
 */
#include "cli/console.h"

TConsoleSession::TConsoleSession(int argc, char** argv) : arguments_(argv, argv + argc) {
  for (std::string& a : arguments_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

TConsoleSession::~TConsoleSession() = default;

bool TConsoleSession::WriteToConsole(std::string_view, bool) const { return false; }
