// The window thread while a user moves through the rows of a drawing whose
// definitions hold 250,000 entities each: reading, building and painting the
// pictures run on the preview pane's worker, so no event on the window
// thread may take longer than 20 ms. Prints the measures; exits 1 when the
// longest event is over the budget.
#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "gui/preview_row_probe.h"

namespace {

constexpr double kWindowThreadBudgetMs = 20;

// A definition of n entities: a grid of parts, each a line, an arc, a circle
// and a text in turn.
std::vector<fixtures::Entity> DenseParts(int n, double offset) {
  std::vector<fixtures::Entity> entities;
  entities.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double x = (i % 500) * 10.0 + offset;
    const double y = (i / 500) * 10.0;
    switch (i % 4) {
      case 0: entities.push_back(fixtures::Line(x, y, x + 8, y + 3)); break;
      case 1: entities.push_back(fixtures::Arc(x + 4, y + 4, 3)); break;
      case 2: entities.push_back(fixtures::Arc(x + 5, y + 5, 4.5)); break;
      default: entities.push_back(fixtures::Text("MS Gothic", "P" + std::to_string(i))); break;
    }
  }
  return entities;
}

}  // namespace

int main(int argc, char** argv) {
  const int entities = 250000;
  fixtures::DrawingBody body;
  body.Definitions.push_back(fixtures::Definition(1, "DENSE1", DenseParts(entities, 0)));
  body.Definitions.push_back(fixtures::Definition(2, "SMALL", {fixtures::Line(0, 0, 10, 10)}));
  body.Definitions.push_back(fixtures::Definition(3, "DENSE2", DenseParts(entities, 3)));
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  const fixtures::TempFile file(drawing.Bytes, "dense.jws");

  TRowMovePlan plan;
  plan.Cp932Path = file.Path();
  plan.BlockNames = {"DENSE1", "SMALL", "DENSE2"};
  const TRowMoveTiming timing = MeasurePreviewRowMoves(argc, argv, plan);
  std::printf("preview row moves: %d rows of %d-entity definitions, %d events on the window thread\n", timing.Rows,
              entities, timing.Events);
  std::printf("  longest event on the window thread: %.2f ms (budget %.0f ms)\n", timing.LongestEventMs,
              kWindowThreadBudgetMs);
  std::printf("  longest row change call:            %.2f ms\n", timing.LongestRowChangeMs);
  std::printf("  last row's picture shown after:     %.0f ms%s\n", timing.SettleMs,
              timing.LastPictureShown ? "" : " (NOT shown)");
  return timing.LastPictureShown && timing.LongestEventMs <= kWindowThreadBudgetMs ? 0 : 1;
}
