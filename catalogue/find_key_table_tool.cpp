// Writes the catalogue page's find key table (FindKeyTableJson) as a C++
// source, at build time: the table depends only on the code page and the
// find key's rules, and making it took most of a catalogue run over a
// small library. Run as: tessaro-find-key-table OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <string>

#include "catalogue/find_key_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessaro-find-key-table OUTPUT.cpp\n");
    return 2;
  }
  const std::string json = FindKeyTableJson();
  std::string source =
      "// Made at build time by tessaro-find-key-table from FindKeyTableJson; do not edit.\n"
      "#include \"catalogue/find_key_table.h\"\n\n"
      "const std::string_view kBuiltFindKeyTableJson =\n    \"";
  // Every byte but plain letters, digits and a few marks as a three-digit
  // octal escape, which no following character can lengthen.
  std::size_t inLine = 0;
  for (const char c : json) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == ':' || b == ',' ||
        b == '{' || b == '}' || b == ' ') {
      source += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", b);
      source += escape;
    }
    if (++inLine == 96) {
      source += "\"\n    \"";
      inLine = 0;
    }
  }
  source += "\";\n";
  std::ofstream out(argv[1], std::ios::binary);
  out << source;
  out.close();
  if (!out) {
    std::fprintf(stderr, "tessaro-find-key-table: %s cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
