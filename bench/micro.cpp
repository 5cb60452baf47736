// Micro-benchmarks of the hot paths: counted strings, entity lists (a whole
// drawing loaded from memory, so the file system stays out), the find key
// and the find over a full results grid.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/archive_emitter.h"
#include "bench/corpus.h"
#include "fixtures/drawing_writer.h"
#include "platform/codepage.h"
#include "preview/block_preview.h"
#include "readers/archive.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"
#include "results/find.h"
#include "results/results_grid.h"
#include "support/Func_.h"

namespace {

// Times reading 10,000 copies of one counted string laid end to end in memory. The bytes are made
// once, before the timed loop, so only attaching and reading are measured.
void BM_ReadCleanString(benchmark::State& state) {
  bench::TArchiveEmitter e(700);
  const std::string text = platform::Utf8ToCp932("仕上げ：クロス貼り 洋室 6帖");
  constexpr int kStrings = 10000;
  for (int i = 0; i < kStrings; ++i) e.Counted(text);
  const std::string bytes = e.TakeBytes();
  ArchiveInput in;
  std::string out;
  for (auto _ : state) {
    // Attached anew on every pass, because the pass before has read through all 10,000 strings the
    // bytes hold.
    in.AttachBytes(bytes.data(), bytes.size());
    for (int i = 0; i < kStrings; ++i) ReadCleanString(in, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kStrings);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadCleanString);

// The reader's type also decides which format is generated, so each reader is fed a drawing of its
// own kind. The fixed seed gives the same drawing on every run.
template <class TReader>
void BM_LoadDrawing(benchmark::State& state) {
  const bool jws = std::is_same_v<TReader, TJwsData>;
  const auto entities = static_cast<std::int32_t>(state.range(0));
  // One definition for every 100 entities: the argument 100000 gives 1,000 definitions.
  const std::string bytes = bench::MakeDrawingBytes(7, 700, jws, entities, entities / 100);
  TReader reader;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader.LoadFromBytes(bytes.data(), bytes.size()));
    // Emptying the reader is inside the timed loop, so the figure covers releasing the records as
    // well as loading them.
    reader.Clear();
  }
  state.SetItemsProcessed(state.iterations() * entities);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK_TEMPLATE(BM_LoadDrawing, TJwwData)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LoadDrawing, TJwsData)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MakeFindKey(benchmark::State& state) {
  const std::string name = platform::Utf8ToCp932("ﾕﾆｯﾄﾊﾞｽ_1216 ひのき風呂 Type-A");
  // The key is a temporary, so making and destroying it both count in each pass.
  for (auto _ : state) benchmark::DoNotOptimize(MakeFindKey(name));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(name.size()));
}
BENCHMARK(BM_MakeFindKey);

// The find over the largest grid the runs can fill, with a text that no row
// holds: every row's key is made and searched.
void BM_FindNextNoMatch(benchmark::State& state) {
  TResultsGrid grid;
  grid.WriteHeaderRow();
  const char* names[] = {"窓_12",     "片開き戸_305",  "ユニットバス_1216", "便器_7@@SFIGORGFLAG3",
                         "通り芯_X1", "kitchen-unit_4"};
  const std::string file = platform::Utf8ToCp932("平面図_001.jww");
  const std::string path = platform::Utf8ToCp932("/data/物件01/意匠/平面/平面図_001.jww");
  // Data rows start at 1, below the header in row 0.
  for (int row = 1; row <= TResultsGrid::kMaxDataRows; ++row) {
    grid.SetCell(0, row, file);
    grid.SetCell(1, row, path);
    // The row number is appended to one of six names in turn, so no two rows hold the same name:
    // row 1 takes names[1] and ends in 3051, row 6 wraps round to names[0] and ends in 126.
    grid.SetCell(2, row, platform::Utf8ToCp932(names[row % 6]) + std::to_string(row));
  }
  // One more than the data rows, because the header row is counted too.
  grid.SetRowCount(TResultsGrid::kMaxDataRows + 1);
  const std::string typed = platform::Utf8ToCp932("存在しない名前");
  for (auto _ : state) {
    // Each search starts from the same row, wherever the last one left the grid.
    grid.SetCurrentRow(1);
    benchmark::DoNotOptimize(FindNext(grid, typed));
  }
  state.SetItemsProcessed(state.iterations() * TResultsGrid::kMaxDataRows);
}
BENCHMARK(BM_FindNextNoMatch)->Unit(benchmark::kMillisecond);

// The preview of one definition of 10,000 entities, every third an arc of
// its own radius and sweep, the rest lines, from a loaded JWS drawing.
void BM_BuildBlockPreview(benchmark::State& state) {
  const auto entities = static_cast<int>(state.range(0));
  fixtures::DrawingBody body;
  std::vector<fixtures::Entity> parts;
  for (int i = 0; i < entities; ++i) {
    // A grid 100 wide, y by integer division: entity 250 lies at (50, 2).
    const double x = i % 100, y = i / 100;
    if (i % 3 == 0) {
      // Radii run from 0.5 to 2 in steps of 0.25, and sweeps from 1 to 5. Entity 9 gets radius 1
      // and sweep 5.
      fixtures::Entity arc = fixtures::Arc(x, y, 0.5 + (i % 7) * 0.25);
      std::get<TEntJwwEnko>(arc.Record).ArcAngle = 1 + (i % 5);
      parts.push_back(std::move(arc));
    } else {
      parts.push_back(fixtures::Line(x, y, x + 1, y + 0.5));
    }
  }
  body.Definitions = {fixtures::Definition(1, "PART", std::move(parts))};
  const fixtures::WrittenDrawing drawing = fixtures::WriteJws(700, body);
  TJwsData reader;
  // After this call the timed loop below is not entered, so no early return is needed.
  if (!reader.LoadFromBytes(drawing.Bytes.data(), drawing.Bytes.size()))
    state.SkipWithError("the drawing did not load");
  for (auto _ : state) benchmark::DoNotOptimize(BuildBlockPreview(reader, 0));
  state.SetItemsProcessed(state.iterations() * entities);
}
BENCHMARK(BM_BuildBlockPreview)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
