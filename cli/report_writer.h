// Writes tessaro-cli's output: rows as TXT or CSV lines (the bytes the
// results window saves, in CP932 or converted to UTF-8), one JSON object per
// drawing, or the --tree report.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cli/cli_options.h"
#include "cli/drawing_report.h"

class TReportWriter {
 public:
  // With out null, everything stays in memory for TakeOutput. With
  // forTerminal, control characters in names (a block name may hold any
  // byte) are written escaped, so that a drawing cannot drive the terminal;
  // a file or a pipe gets the bytes the results window saves.
  TReportWriter(std::FILE* out, const TCliOptions& options, bool forTerminal = false);

  void Begin();
  // Writes a drawing's rows, at most maxRows of them (-1: all); returns how
  // many were written.
  long long Write(const TDrawingReport& report, long long maxRows);
  void End();
  // False once a write to the output failed.
  bool Good() const { return good_; }
  // What was written, when the writer had no stream.
  std::string TakeOutput() { return std::move(buffer_); }

 private:
  std::string Field(const std::string& cp932) const;
  // Field of a text that repeats from drawing to drawing (a block name, a
  // folder), converted once; valid until the next call.
  const std::string& RepeatedField(std::string_view cp932);
  void WriteJson(const TDrawingReport& report, long long rows);
  void WriteTree(const TDrawingReport& report);
  void Flush(bool force);

  std::FILE* out_;
  const TCliOptions& options_;
  const bool forTerminal_;
  std::string buffer_;
  // What RepeatedField has converted, by the CP932 bytes (looked up by a
  // view, without a copy); emptied when it grows large.
  struct TTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::string, TTextHash, std::equal_to<>> converted_;
  std::string pathField_;  // the row's path field, built anew for each drawing
  bool firstObject_ = true;
  bool good_ = true;
};
