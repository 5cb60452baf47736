// tessaro-bench-svg-drawing COUNT FILE: writes a JWS drawing of COUNT block
// definitions for the --svg scaling figure. Each definition holds a few
// lines and an arc and, nine in every ten, inserts the definition before it,
// so a picture nests at most ten deep and each costs about the same: the time
// of `tessaro-cli --svg` over such drawings should grow with COUNT, not with
// its square.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fixtures/drawing_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tessaro-bench-svg-drawing COUNT FILE\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  if (count <= 0 || count > 65536) {
    std::fprintf(stderr, "tessaro-bench-svg-drawing: COUNT must be 1 to 65536\n");
    return 2;
  }
  fixtures::DrawingBody body;
  body.Entities = {fixtures::Insertion(count, 0, 0)};
  for (int i = 1; i <= count; ++i) {
    std::vector<fixtures::Entity> entities = {fixtures::Line(0, 0, 10, 0), fixtures::Line(10, 0, 10, 10),
                                              fixtures::Line(10, 10, 0, 10), fixtures::Arc(5, 5, 4)};
    if (i % 10 != 1) entities.push_back(fixtures::Insertion(i - 1, 1, 1, 0.8, 0.8, 0.1));
    body.Definitions.push_back(fixtures::Definition(i, "part-" + std::to_string(i), std::move(entities)));
  }
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(drawing.Bytes.data()), static_cast<std::streamsize>(drawing.Bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "tessaro-bench-svg-drawing: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
