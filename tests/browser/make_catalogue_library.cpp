// Writes the small parts library the catalogue page's browser test opens:
//   doors.jww   扉 (block 1, placed twice), 窓 (block 2, nothing places it),
//               the hostile names, and the names of the find-key table
//   plans.jws   扉 again under block 9 with the same content (one variant),
//               窓 under block 4 with one end moved by 1 (a second variant)
// Usage: make_catalogue_library FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "platform/codepage.h"

using namespace fixtures;

namespace {

std::string Cp932(const std::string& utf8) {
  std::string out;
  if (!platform::Utf8ToCp932Exact(utf8, out)) {
    std::fprintf(stderr, "not CP932: %s\n", utf8.c_str());
    std::exit(2);
  }
  return out;
}

bool Write(const std::filesystem::path& path, const WrittenDrawing& drawing) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(drawing.Bytes.data()), static_cast<std::streamsize>(drawing.Bytes.size()));
  return static_cast<bool>(out);
}

// Names whose find keys the page must build as the results window does:
// letter case and width, hiragana and katakana, composed half-width kana,
// the merged look-alike marks, spaces, and characters of the NEC and IBM rows.
const char* const kKeyNames[] = {
    "ドア",   "どあ", "ﾄﾞｱ",    "ＡＢＣ", "abc",    "AbC", "x",    "×印",      "ー線", "－線", "ﾊﾟｲﾌﾟ",
    "ぱいぷ", "ｳﾞｪﾙ", "ヴェル", "a b",    "ａ　ｂ", "″点", "゛点", "\"引用\"", "'単'", "´",    "‘",
    "~波",    "～波", "\\記号", "①",      "Ⅰ型",    "≒",   "髙",   "ゝゞ",     "ｶﾞｷﾞ", "ﾞ",    "ﾟ",
    "ﾊ",      "ｧｨｩ",  "１２３", "12-3",   "Ａ×Ｂ",  "ｘ",  "㈱",   "∵",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_catalogue_library FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);

  const std::string door = Cp932("扉"), window = Cp932("窓");
  DrawingBody doors;
  doors.Entities = {Insertion(1, 0, 0), Insertion(1, 100, 0)};
  doors.Definitions = {Definition(1, door, {Line(0, 0, 10, 0), Line(0, 0, 0, 20), Arc(0, 0, 10)}),
                       Definition(2, window, {Line(0, 0, 30, 0), Line(0, 0, 30, 15)}),
                       Definition(3, "<img src=x onerror=alert(1)>", {Line(0, 0, 5, 5)}),
                       Definition(4, "</script><script>alert(2)</script>", {Line(0, 5, 5, 0)}),
                       Definition(5, "<!--", {Line(0, 0, 1, 1)}),
                       // Bytes CP932 cannot map: a lone lead byte at the end, and 0xFD.
                       Definition(6, "bad\xFD\x82", {Line(0, 0, 2, 2)})};
  std::int32_t number = 10;
  for (const char* name : kKeyNames) doors.Definitions.push_back(Definition(number++, Cp932(name), {Line(0, 0, 1, 0)}));

  DrawingBody plans;
  plans.Entities = {Insertion(9, 0, 0), Insertion(4, 50, 0), Insertion(4, 90, 0), Insertion(4, 130, 0)};
  plans.Definitions = {Definition(4, window, {Line(0, 0, 30, 0), Line(0, 0, 30, 16)}),
                       Definition(9, door, {Line(0, 0, 10, 0), Line(0, 0, 0, 20), Arc(0, 0, 10)})};

  if (!Write(folder / "doors.jww", WriteJww(700, doors)) || !Write(folder / "plans.jws", WriteJws(700, plans))) {
    std::fprintf(stderr, "cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
