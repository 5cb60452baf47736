// tessaro-bench-catalogue-library DIR [NAMES]
// Writes a parts library whose catalogue has NAMES cards (default 20,000),
// for the catalogue page's benchmark: 40 drawings, each defining its own
// share of distinct names (a few lines and an arc each, every third one
// placed once) and ten names that every drawing defines, drifted in every
// fifth drawing, so that cards with variants and many drawings are there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/drawing_writer.h"

using namespace fixtures;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: tessaro-bench-catalogue-library DIR [NAMES]\n");
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  const long names = argc == 3 ? std::atol(argv[2]) : 20000;
  constexpr int kDrawings = 40;
  constexpr int kShared = 10;
  std::filesystem::create_directories(dir);
  long next = 0;
  for (int d = 0; d < kDrawings; ++d) {
    DrawingBody body;
    std::int32_t number = 1;
    const long own = (names - kShared) / kDrawings + (d < (names - kShared) % kDrawings ? 1 : 0);
    for (long i = 0; i < own; ++i, ++next) {
      // "部品" and a number; a few Latin letters so that searches find many.
      const std::string name = "\x95\x94\x95\x69-" + std::to_string(next) + (next % 7 == 0 ? "-Door" : "-part");
      // Every part its own content, so that every card has a picture of its own.
      const double s = 1 + static_cast<double>(next % 13) + static_cast<double>(next) / 100000;
      body.Definitions.push_back(
          Definition(number, name,
                     {Line(0, 0, 10 * s, 0), Line(10 * s, 0, 10 * s, 5 * s), Line(0, 0, 10 * s, 5 * s), Arc(0, 0, s)}));
      if (i % 3 == 0) body.Entities.push_back(Insertion(number, static_cast<double>(i), 0));
      ++number;
    }
    for (int k = 0; k < kShared; ++k) {
      const double drift = d % 5 == 0 ? 0.5 : 0;
      body.Definitions.push_back(
          Definition(number, "\x8B\xA4\x92\xCA-" + std::to_string(k), {Line(0, 0, 20 + k, drift), Arc(0, 0, 4)}));
      body.Entities.push_back(Insertion(number, 0, static_cast<double>(k)));
      ++number;
    }
    const WrittenDrawing w = WriteJww(700, body);
    std::ofstream out(dir / ("parts-" + std::to_string(d) + ".jww"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(w.Bytes.data()), static_cast<std::streamsize>(w.Bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write into %s\n", argv[1]);
      return 1;
    }
  }
  return 0;
}
