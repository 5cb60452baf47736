// One result row as a line of a results file: the TXT layout (tab-separated)
// or the CSV layout (every field in double quotes, nothing escaped), ended by
// CR LF. The results window's save and tessaro-cli write the same bytes.
#pragma once

#include <string>
#include <string_view>

enum class TResultLayout { Text, Csv };

inline void AppendResultLine(std::string& out, TResultLayout layout, std::string_view fileName, std::string_view path,
                             std::string_view blockName) {
  if (layout == TResultLayout::Text) {
    out.append(fileName).append("\t").append(path).append("\t").append(blockName);
  } else {
    out.append("\"").append(fileName).append("\",\"").append(path).append("\",\"").append(blockName).append("\"");
  }
  out.append("\r\n");
}
