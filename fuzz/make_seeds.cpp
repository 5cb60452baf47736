// Writes the seed corpora of the fuzz targets into OUT/<target>/: drawings
// from the fixture writer for the two drawing targets (every version the
// readers tell apart, both stored forms, every escape, nested and cyclic
// block definitions, unknown classes, cut files), settings files and text
// helper inputs. Usage: fuzz_seeds OUT
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/drawing_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace fixtures;

// The JWW versions the reader tells apart (219 is refused at once), and the
// JWS versions around the short-form and dimension thresholds.
constexpr std::int32_t kJwwVersions[] = {219, 220, 223, 224, 225, 230, 300, 350, 351, 419, 420, 600, 700};
constexpr std::int32_t kJwsVersions[] = {0, 300, 350, 351, 419, 420, 700};

void Save(const fs::path& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Save(const fs::path& dir, const std::string& name, std::string_view text) {
  Save(dir, name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEntJwwBase TailBase(std::uint8_t penStyle, std::uint16_t penColor) { return PlainBase(penStyle, penColor); }

// One entity of every kind, a point with and without its tail, a solid with
// and without its own colour, a Japanese text and a dimension.
std::vector<Entity> EveryKind() {
  return {
      Line(0, 0, 10, 10),
      Arc(5, 5, 2),
      Point(1, 2),
      Point(3, 4, TailBase(100, 1)),
      Text("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", "\x95\xbd\x96\xca\x90\x7d"),  // ＭＳ ゴシック, 平面図
      Dimension("1800"),
      Solid(0),
      Solid(0x123456, TailBase(1, 10)),
      Insertion(1, 100, 50, 2, 3, 1.5707963267948966)};
}

DrawingBody Plain() {
  DrawingBody body;
  body.Entities = EveryKind();
  body.Definitions = {Definition(1, "door", {Line(0, 0, 1, 1), Insertion(2, 1, 0)}),
                      Definition(2, "\x83\x68\x83\x41@@SFIGORGFLAG1", {Arc(0, 0, 1), Text("font", "D")})};
  return body;
}

// Long strings (the 16-bit length escape), escaped counts, long and short
// class references, stamps with their 8-byte extension.
DrawingBody Escapes() {
  DrawingBody body;
  body.Entities = {Text(std::string(300, 'F'), std::string(254, 'T')),
                   Text("", std::string(255, 'U')),
                   WithTag(Line(1, 1, 2, 2), ClassTag{TagForm::NewClass}),
                   WithTag(Line(3, 3, 4, 4), ClassTag{TagForm::LongRef}),
                   WithTag(Line(5, 5, 6, 6), ClassTag{TagForm::LongRef, 0, false}),
                   Arc(0, 0, 2),
                   WithTag(Arc(0, 0, 1), ClassTag{TagForm::ShortRef}),
                   Insertion(7)};
  body.EntityCount.Escape = true;
  BlockDefinition stamped = Definition(7, std::string(260, 'B'), {Point(0, 0), Insertion(8)});
  stamped.Stamp = 0x80000000u;
  stamped.StampExtension = 0x0123456789ABCDEFull;
  stamped.EntityCount.Escape = true;
  BlockDefinition top = Definition(8, "stamp 0x7FFFFFFF", {Solid(0)});
  top.Stamp = 0x7FFFFFFFu;
  top.Tag = ClassTag{TagForm::LongRef};
  body.Definitions = {stamped, top};
  body.DefinitionCount.Escape = true;
  return body;
}

// A chain of definitions, each inserting the next twice: the tree doubles at
// every level.
DrawingBody Nested(int levels) {
  DrawingBody body;
  body.Entities = {Insertion(0), Insertion(0, 10, 10, 1, 1, 0.5)};
  for (int i = 0; i < levels; ++i) {
    std::vector<Entity> inside;
    if (i + 1 < levels) inside = {Insertion(i + 1, 1, 0), Insertion(i + 1, 0, 1, 2, 2, 1)};
    body.Definitions.push_back(Definition(i, "level " + std::to_string(i), inside));
  }
  return body;
}

// Definitions that insert themselves, directly and through one another, and
// a second definition with a number already taken.
DrawingBody Cyclic() {
  DrawingBody body;
  body.Entities = {Insertion(1), Insertion(3), Insertion(9)};
  body.Definitions = {Definition(1, "A", {Insertion(2)}), Definition(2, "B", {Insertion(1), Insertion(3)}),
                      Definition(3, "self", {Insertion(3), Line(0, 0, 1, 1)}), Definition(3, "second 3", {})};
  return body;
}

// Objects of a class the readers do not know, which throw the reading out of
// step, and a count that says more than the file holds.
DrawingBody Unknown() {
  DrawingBody body;
  body.Entities = {Line(0, 0, 1, 1), fixtures::Unknown("CDataUnknown", {1, 2, 3, 4}), Line(2, 2, 3, 3)};
  body.Definitions = {Definition(1, "after unknown", {})};
  body.DefinitionCount.Value = 3;
  return body;
}

void DrawingSeeds(const fs::path& dir, const std::string& kind, std::int32_t version, const DrawingBody& body,
                  const std::string& name) {
  const WrittenDrawing w = kind == "jww" ? WriteJww(version, body) : WriteJws(version, body);
  const std::string stem = name + "-v" + std::to_string(version);
  Save(dir, stem, w.Bytes);
  // Cut inside the entity list and inside the last definition.
  if (!w.Layout.Entity.empty()) Save(dir, stem + "-cut-entities", w.Prefix(w.Layout.Entity.back() + 3));
  if (!w.Layout.Definition.empty()) Save(dir, stem + "-cut-definitions", w.Prefix(w.Layout.Definition.back().Name + 1));
}

void Drawings(const fs::path& out, const std::string& kind) {
  const fs::path dir = out / kind;
  const auto& versions = kind == "jww" ? std::vector<std::int32_t>(std::begin(kJwwVersions), std::end(kJwwVersions))
                                       : std::vector<std::int32_t>(std::begin(kJwsVersions), std::end(kJwsVersions));
  for (std::int32_t v : versions) {
    DrawingSeeds(dir, kind, v, Plain(), "plain");
    DrawingSeeds(dir, kind, v, Escapes(), "escapes");
    DrawingSeeds(dir, kind, v, Cyclic(), "cyclic");
  }
  for (std::int32_t v : {300, 700}) {
    DrawingSeeds(dir, kind, v, Nested(12), "nested");
    DrawingSeeds(dir, kind, v, Unknown(), "unknown");
  }
  Save(dir, "empty", std::vector<std::uint8_t>{});
  Save(dir, "signature-only", kind == "jww" ? std::string_view("JwwData.") : std::string_view("JwsData"));
}

// The picture target takes both kinds: the drawing seeds of both, and one
// drawing of very many empty definitions (a damaged count) beside nesting.
void PictureSeeds(const fs::path& out) {
  const fs::path dir = out / "picture";
  for (const char* kind : {"jww", "jws"}) {
    for (const auto& e : fs::directory_iterator(out / kind)) {
      if (!e.is_regular_file()) continue;
      fs::create_directories(dir);
      fs::copy_file(e.path(), dir / (std::string(kind) + "-" + e.path().filename().string()),
                    fs::copy_options::overwrite_existing);
    }
  }
  DrawingBody many = Plain();
  for (std::int32_t i = 3; i < 2000; ++i) {
    // Built in two steps: GCC 12 warns falsely (-Wrestrict) on "d" + to_string.
    std::string name = "d";
    name += std::to_string(i);
    many.Definitions.push_back(Definition(i, name));
  }
  Save(dir, "many-definitions", WriteJws(700, many).Bytes);
  DrawingBody damaged = Plain();
  damaged.DefinitionCount.Value = 65534;  // two definitions stored: the rest are listed empty
  Save(dir, "damaged-definition-count", WriteJws(700, damaged).Bytes);
}

void Settings(const fs::path& out) {
  const fs::path dir = out / "settings";
  std::string full;
  for (const char* v : {"10", "20", "530", "461", "-5", "x20", "505", "293", "99", "$FF", "12"})
    full += v + std::string("\r\n");
  full += "/home/user/\x90\x7d\x96\xca\r\n/home/user/out.txt\r\n";
  for (int k = 0; k < 40; ++k) full += (k % 3 == 0 ? "1" : k % 3 == 1 ? "0" : "TRUE") + std::string("\r\n");
  for (int n = 0; n < 20; ++n) full += "/data/folder" + std::to_string(n) + "\r\n";
  const std::string head = full;
  Save(dir, "full", full + "2\r\n/data/a.jww\r\n/data/\x95\xbd\x96\xca.jws\r\n");
  Save(dir, "huge-count", head + "2147483647\r\n/data/a.jww\r\n");
  Save(dir, "negative-count", head + "-1\r\n/data/a.jww\r\n");
  Save(dir, "lf-only", std::string("1\n2\n3\n4\n"));
  Save(dir, "short", std::string("192\r\n103"));
  Save(dir, "empty", std::string());
}

void Texts(const fs::path& out) {
  const fs::path dir = out / "text";
  Save(dir, "ascii", std::string("\x01\x00\x05\x00") + "Door @@sfigorgflag x");
  Save(dir, "katakana", std::string("\x02\x00\x06\x00") + "\xb6\xde\xca\xdf\xb1 \x82\xa9\x82\xaa");  // ｶﾞﾊﾟｱ かが
  Save(dir, "wide", std::string("\x01\x00\x03\x00") + "\x82\x60\x81\x40\x81\x7e\x81\x5b\x81\x66\x81\x68\x81\x4a");
  Save(dir, "lone-lead", std::string("\x03\x00\x02\x00") + "ab\x82");
  Save(dir, "numbers", std::string("0x7FFFFFFF"));
  Save(dir, "min", std::string("-2147483648"));
  Save(dir, "hex", std::string("$FFFFFFFF"));
  Save(dir, "true", std::string(" \x81\x40TRUE\t"));
  Save(dir, "marks", std::string("\x90\x5e\x81\x9b\x82\x50"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
    return 2;
  }
  const fs::path out = argv[1];
  Drawings(out, "jww");
  Drawings(out, "jws");
  PictureSeeds(out);
  Settings(out);
  Texts(out);
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) files += e.is_regular_file();
  std::printf("%zu seed files in %s\n", files, out.string().c_str());
  return 0;
}
