// Writes the small sample drawings of samples/ with the fixture writer:
// make_samples OUTPUT_FOLDER. The samples are committed; run this again only
// to change them.
#include <cstdio>
#include <fstream>
#include <string>

#include "fixtures/drawing_writer.h"
#include "platform/codepage.h"

namespace {

using namespace fixtures;

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

bool Save(const std::string& folder, const char* name, const WrittenDrawing& drawing) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(drawing.Bytes.data()), static_cast<std::streamsize>(drawing.Bytes.size()));
  return static_cast<bool>(out);
}

// A small floor plan: walls, a door arc, a text, a dimension, and furniture
// placed as block insertions, one of them nested.
DrawingBody FloorPlan() {
  DrawingBody body;
  body.Entities = {
      Line(0, 0, 5000, 0),    Line(5000, 0, 5000, 4000), Line(5000, 4000, 0, 4000),
      Line(0, 4000, 0, 0),    Arc(800, 0, 800),          Text("MS Gothic", Sjis("居間")),
      Dimension("5000"),      Insertion(1, 1000, 1000),  Insertion(2, 3000, 2500, 1, 1, 1.5707963267948966),
      Insertion(3, 4000, 500)};
  body.Definitions = {
      Definition(1, Sjis("テーブル"), {Line(0, 0, 1200, 0), Line(1200, 0, 1200, 800), Insertion(4, 100, 100)}),
      Definition(2, Sjis("ソファ@@SFIGORGFLAG1"), {Line(0, 0, 1800, 0), Solid(3)}),
      Definition(3, "PLANT", {Arc(0, 0, 200)}),
      Definition(4, Sjis("椅子"), {Line(0, 0, 450, 0)}),
      Definition(5, Sjis("未使用の部品"), {Point(0, 0)}),
  };
  return body;
}

// A parts library sheet: definitions only, as parts drawings often are.
DrawingBody PartsSheet() {
  DrawingBody body;
  body.Entities = {Text("MS Gothic", Sjis("部品一覧")), Insertion(10, 0, 0)};
  body.Definitions = {Definition(10, "BOLT-M12", {Line(0, 0, 12, 0)}), Definition(11, "NUT-M12", {Arc(0, 0, 6)}),
                      Definition(12, Sjis("ワッシャー"), {Arc(0, 0, 12), Arc(0, 0, 6)})};
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = Save(folder, "floor-plan.jww", WriteJww(700, FloorPlan())) &&
                  Save(folder, "floor-plan-v300.jww", WriteJww(300, FloorPlan())) &&
                  Save(folder, "parts.jws", WriteJws(700, PartsSheet())) &&
                  Save(folder, "PARTS-V350.JWS", WriteJws(350, PartsSheet()));
  return ok ? 0 : 1;
}
