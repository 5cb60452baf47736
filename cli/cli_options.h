// The command line of tessaro-cli.
#pragma once

#include <string>
#include <vector>

enum class TOutputFormat { Txt, Csv, Json };
enum class TOutputEncoding { Utf8, Sjis };

struct TCliOptions {
  std::vector<std::string> Paths;  // as given, file-system names
  bool Recursive = false;
  TOutputFormat Format = TOutputFormat::Txt;
  TOutputEncoding Encoding = TOutputEncoding::Utf8;
  std::string OutputFile;  // empty: standard output
  long long Limit = -1;    // rows at the most; -1: no limit
  int Jobs = 1;
  bool Tree = false;
  std::string SvgDir;         // empty: no block pictures
  std::string CatalogueDir;   // empty: no catalogue page
  std::string CatalogueJson;  // empty: no catalogue data file
  std::string IndexFile;      // empty: no index
};

// Parses the command line. Returns true when the program should go on;
// otherwise exitCode says how to end (0 after --help or --version, 2 for
// bad usage, with the message already printed).
bool ParseCliOptions(int argc, char** argv, TCliOptions& options, int& exitCode);
