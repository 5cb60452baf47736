// tessaro-cli: lists the block definitions of JWW and JWS drawings, with the
// same per-file step as the window program.
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_data.h"
#include "catalogue/catalogue_page.h"
#include "catalogue/catalogue_pictures.h"
#include "catalogue/find_key_table.h"
#include "cli/catalogue_from_index.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/index_run.h"
#include "cli/parallel_read.h"
#include "cli/report_writer.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/fs_path.h"
#include "platform/memory.h"
#include "platform/terminal.h"
#include "support/control_characters.h"

namespace {

// Names in messages may hold control characters (a file name may hold any
// byte but '/'): they are written escaped, never raw to the terminal.
void Warn(const std::string& message) {
  std::fprintf(stderr, "tessaro-cli: %s\n", EscapeControlCharacters(message).c_str());
}

// A one-line "[k/n] path" on stderr, rewritten in place; n is the number of
// drawings found so far, which grows while the walk goes on.
class Progress {
 public:
  explicit Progress(bool shown) : shown_(shown) {}
  void Show(std::size_t done, std::size_t found, const std::string& cp932Path) {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", done, found,
                 EscapeControlCharacters(platform::Cp932ToUtf8(cp932Path)).c_str());
    std::fflush(stderr);
  }
  // Clears the line so that a warning or the end stands on its own line.
  void Clear() {
    if (shown_) std::fprintf(stderr, "\r\033[K");
  }

 private:
  bool shown_;
};

// Keeps the catalogue and its pictures' claims to the end of the process,
// never freed (see where it is called).
void LeaveToTheEndOfTheRun(TCatalogue catalogue, std::unique_ptr<TCataloguePictures> pictures) {
  [[maybe_unused]] static TCatalogue* keptCatalogue = nullptr;
  [[maybe_unused]] static TCataloguePictures* keptPictures = nullptr;
  keptCatalogue = new TCatalogue(std::move(catalogue));
  keptPictures = pictures.release();
}

}  // namespace

int main(int argc, char** argv) {
  TConsoleSession console(argc, argv);
  TCliOptions options;
  int exitCode = 0;
  if (!ParseCliOptions(console.Count(), console.Values(), options, exitCode)) return exitCode;
  platform::KeepFreedMemoryForReuse();

  // An output file is written whole at the end and replaces the old one only
  // once every byte is on disk, so a failed run never costs the file that was there.
  std::string outputPath;
  if (!options.OutputFile.empty() && !platform::FsNameToCp932(options.OutputFile, outputPath)) {
    Warn(options.OutputFile + ": the name cannot be written in CP932");
    return 1;
  }

  // The picture folder exists before any drawing is read, so that a folder
  // that cannot be made is told once, not once per picture.
  TReportRequest request;
  request.Tree = options.Tree;
  if (!options.SvgDir.empty()) {
    std::error_code error;
    const std::filesystem::path svgDir = platform::FsPath(options.SvgDir);
    std::filesystem::create_directories(svgDir, error);
    if (!std::filesystem::is_directory(svgDir, error)) {
      Warn(options.SvgDir + ": the picture folder cannot be created");
      return 1;
    }
    request.SvgDir = options.SvgDir;
  }
  // The catalogue's folder and its pictures' folder likewise.
  std::string catalogueJsonPath;
  if (!options.CatalogueJson.empty() && !platform::FsNameToCp932(options.CatalogueJson, catalogueJsonPath)) {
    Warn(options.CatalogueJson + ": the name cannot be written in CP932");
    return 1;
  }
  auto pictures = std::make_unique<TCataloguePictures>(options.CatalogueDir);
  std::future<std::string> findKeyTable;
  if (!options.CatalogueDir.empty()) {
    if (!CatalogueFolderIsFree(options.CatalogueDir)) {
      Warn(options.CatalogueDir + ": holds an index.html that is no catalogue; it is left as it is");
      return 1;
    }
    std::error_code error;
    const std::filesystem::path pictureFolder = platform::FsPath(options.CatalogueDir) / "pictures";
    std::filesystem::create_directories(pictureFolder, error);
    if (!std::filesystem::is_directory(pictureFolder, error)) {
      Warn(options.CatalogueDir + ": the catalogue folder cannot be created");
      return 1;
    }
    pictures->ClaimPresent(static_cast<unsigned>(options.Jobs));
    request.Pictures = pictures.get();
#if TESSARO_BUILT_FIND_KEY_TABLE
    // The page's find key table was made at build time.
    findKeyTable = std::async(std::launch::deferred, [] { return std::string(kBuiltFindKeyTableJson); });
#else
    // The page's find key table is made while the drawings are read.
    findKeyTable = std::async(std::launch::async, FindKeyTableJson);
#endif
  }
  request.Catalogue = !options.CatalogueDir.empty() || !options.CatalogueJson.empty();
  TCatalogue catalogue;

  // The index is opened, and checked, beside the walk; one that is refused
  // (not an index, damaged) ends the run before its first message or row
  // (see refused below).
  TIndexRun index;
  if (!options.IndexFile.empty()) {
    std::string error;
    if (!index.Open(options.IndexFile, error)) {
      Warn(error);
      return 1;
    }
    request.Indexing = true;
    request.Snapshot = &index.Snapshot();
  }

  // Rows for a console window are kept and written to it as text at the end.
  const bool toConsole = options.OutputFile.empty() && console.StdoutIsConsole();
  const bool toTerminal = options.OutputFile.empty() && (toConsole || platform::StdoutIsTerminal());
  TReportWriter writer(options.OutputFile.empty() && !toConsole ? stdout : nullptr, options, toTerminal);
  Progress progress(platform::StderrIsTerminal());
  bool allLoaded = true;
  long long rowsLeft = options.Limit;
  std::size_t done = 0;
  std::string refusal;
  auto refused = [&] { return request.Indexing && index.Refused(refusal); };
  TReadEvents events;
  events.Problem = [&](const std::string& message) {
    if (refused()) return;
    progress.Clear();
    Warn(message);
  };
  events.Report = [&](TDrawingReport& report, std::size_t found) {
    if (refused()) return false;
    progress.Show(++done, found, report.Path);
    if (request.Indexing) index.Take(report, options.Tree, request);
    if (request.Catalogue) CatalogueFromIndex(report, index.Index(), request);
    // A cut picture is written and says so; it does not make the run fail.
    if (!report.PicturesCut.empty()) {
      progress.Clear();
      for (const std::string& cut : report.PicturesCut) Warn(cut);
    }
    if (!report.PictureFailures.empty()) {
      progress.Clear();
      for (const std::string& failure : report.PictureFailures) Warn(failure);
      allLoaded = false;
    }
    if (report.Unreadable) {
      progress.Clear();
      Warn(platform::Cp932ToUtf8(report.Path) + ": the file cannot be read");
      allLoaded = false;
    }
    if (report.Outcome.Probed && !report.Outcome.Loaded) {
      progress.Clear();
      Warn(platform::Cp932ToUtf8(report.Path) + ": reading stopped at byte " +
           std::to_string(report.Outcome.FailOffset) + "; the definitions read so far are listed");
      allLoaded = false;
    }
    if (options.Tree && report.Outcome.TreeOutOfMemory) {
      progress.Clear();
      Warn(platform::Cp932ToUtf8(report.Path) + ": not enough memory to build the block tree; no tree is reported");
      allLoaded = false;
    }
    const long long written = writer.Write(report, rowsLeft);
    // The catalogue holds what was listed: a drawing's definitions up to the
    // row limit.
    if (request.Catalogue && report.Outcome.Probed) {
      std::vector<TCatalogueDefinition>& definitions = report.CatalogueDefinitions;
      if (static_cast<long long>(definitions.size()) > written) definitions.resize(static_cast<std::size_t>(written));
      catalogue.Add({std::move(report.Path), std::move(report.FileName), report.Outcome.Loaded,
                     report.Outcome.FailOffset, std::move(definitions)});
    }
    if (rowsLeft >= 0) {
      rowsLeft -= written;
      if (rowsLeft == 0) return false;
    }
    return writer.Good();
  };
  writer.Begin();
  if (!ReadInWalkOrder(options.Paths, options.Recursive, options.Jobs, request, events)) allLoaded = false;
  if (refused()) {
    Warn(refusal);
    return 1;
  }
  writer.End();
  progress.Clear();
  if (request.Indexing) {
    std::string error;
    if (!index.Finish(error)) {
      Warn(error);
      allLoaded = false;
    }
  }

  if (request.Catalogue) {
    // The pictures' bundles, written while the drawings were read, are
    // ended while the data is made on every thread and the page written as
    // its pieces are made; the page takes its name only once the bundles
    // are whole, so that it never shows a picture missing.
    const unsigned threads = static_cast<unsigned>(options.Jobs);
    TCataloguePictures* const drawn = request.Pictures;
    std::future<std::vector<std::string>> bundlesWritten;
    if (drawn != nullptr)
      bundlesWritten = std::async(std::launch::async, [drawn, threads] { return drawn->WriteBundles(threads); });
    std::optional<TCataloguePageFile> page;
    if (!options.CatalogueDir.empty()) page.emplace(options.CatalogueDir, findKeyTable.get());
    TJsonPiecesInOrder toPage;
    if (page) toPage = [&page](auto pieces, auto markupFree) { page->AppendData(pieces, markupFree); };
    const TJsonPieces json = CatalogueJsonPieces(catalogue, !options.CatalogueDir.empty(),
                                                 std::string("tessaro-cli ") + TESSARO_VERSION, threads, toPage);
    const std::vector<std::string_view> jsonPieces = json.Views();
    const auto bundlesEnded = [&] {
      if (!bundlesWritten.valid()) return;
      for (const std::string& failure : bundlesWritten.get()) {
        Warn(failure);
        allLoaded = false;
      }
    };
    // The catalogue is hundreds of thousands of small strings (names,
    // fingerprints, paths) whose freeing took longer than writing the page,
    // even on a thread of its own; the run ends after the page, and the
    // system takes the memory back at once. So it is left to it, with the
    // pictures' claims, held where leak checkers still see them.
    request.Pictures = nullptr;
    LeaveToTheEndOfTheRun(std::move(catalogue), std::move(pictures));
    if (page) {
      for (const std::string& failure : page->Finish(bundlesEnded)) {
        Warn(failure);
        allLoaded = false;
      }
    }
    bundlesEnded();  // none without a page
    if (!catalogueJsonPath.empty() &&
        platform::WriteFileAtomically(catalogueJsonPath, jsonPieces) != platform::AtomicWriteStatus::Written) {
      Warn(options.CatalogueJson + ": cannot be written");
      allLoaded = false;
    }
  }

  if (!options.OutputFile.empty()) {
    const platform::AtomicWriteStatus status = platform::WriteFileAtomically(outputPath, writer.TakeOutput());
    if (status != platform::AtomicWriteStatus::Written) {
      Warn(options.OutputFile + (status == platform::AtomicWriteStatus::CannotCreate
                                     ? ": cannot be created"
                                     : ": write failed; the file that was there is kept"));
      return 1;
    }
  } else if (toConsole) {
    if (!console.WriteToConsole(writer.TakeOutput(), options.Encoding == TOutputEncoding::Sjis)) {
      Warn("console: write failed");
      return 1;
    }
  } else if (!writer.Good()) {
    Warn("standard output: write failed");
    return 1;
  }
  return allLoaded ? 0 : 1;
}
