// The preview pane's work once a drawing is loaded: building the picture of
// one block definition (lines, arcs, circles and texts) and painting it
// into a pane-sized image, as the pane does on every selection. Target for
// 10,000 entities: both together well under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "preview/block_preview.h"
#include "readers/jwsunit.h"
#include "app/preview_drawing.h"
#include "gui/preview_offscreen.h"

namespace {

// One definition of n entities: a grid of parts, each a line, an arc, a
// circle and a text in turn.
std::string DenseDefinitionDrawing(int n) {
  std::vector<fixtures::Entity> entities;
  entities.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double x = (i % 100) * 10.0;
    const double y = (i / 100) * 10.0;
    switch (i % 4) {
      case 0: entities.push_back(fixtures::Line(x, y, x + 8, y + 3)); break;
      case 1: entities.push_back(fixtures::Arc(x + 4, y + 4, 3)); break;
      case 2: entities.push_back(fixtures::Arc(x + 5, y + 5, 4.5)); break;
      default: entities.push_back(fixtures::Text("MS Gothic", "P" + std::to_string(i))); break;
    }
  }
  fixtures::DrawingBody body;
  body.Definitions.push_back(fixtures::Definition(1, "DENSE", std::move(entities)));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  return std::string(drawing.Bytes.begin(), drawing.Bytes.end());
}

struct TLoaded {
  TJwsData Reader;
  explicit TLoaded(int n) {
    const std::string bytes = DenseDefinitionDrawing(n);
    Reader.LoadFromBytes(bytes.data(), bytes.size());
  }
};

TOffscreenPreviewPainter* painter = nullptr;

void BM_BuildAndPaintPreview(benchmark::State& state) {
  const TLoaded drawing(static_cast<int>(state.range(0)));
  for (auto _ : state) painter->Paint(BuildBlockPreview(drawing.Reader, 0, PaneLimits()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 10,000 entities: a dense part. 250,000: as much as the pane draws of any
// definition, however hostile.
BENCHMARK(BM_BuildAndPaintPreview)->Arg(10000)->Arg(250000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A pane-sized surface; painting needs a GUI application for its fonts,
  // not a display.
  TOffscreenPreviewPainter surface(argc, argv, 600, 400);
  painter = &surface;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
