#include "cli/index_run.h"

#include "platform/file_identity.h"
#ifdef TESSARO_HAVE_INDEX
#include "catalogue/drawing_index.h"
#endif

#ifdef TESSARO_HAVE_INDEX

TIndexRun::TIndexRun() = default;
TIndexRun::~TIndexRun() {
  if (loader_.joinable()) loader_.join();
}

bool TIndexRun::Open(const std::string& fsPath, std::string&) {
  fsPath_ = fsPath;
  // Opening the index, reading every drawing's listing and checking the
  // index take a few milliseconds each, about as long as walking a few
  // thousand files' folders: they go on beside the walk, which begins at
  // once. The snapshot counts as filled only once the index was opened and
  // its check has passed, so nothing read from a refused index is used.
  snapshot_.BeginFilling();
  loader_ = std::thread([this] {
    index_ = TDrawingIndex::Open(fsPath_, refusal_, TDrawingIndex::TIntegrity::CheckedApart);
    if (index_ == nullptr) {
      refused_ = true;
      snapshot_.EndFilling();
      return;
    }
    std::thread checker([this] { refused_ = !index_->CheckIntegrity(refusal_); });
    if (!index_->LoadSnapshot(snapshot_)) {
      snapshot_.Clear();
      loadFailed_ = true;
      loadError_ = index_->Error();
    }
    checker.join();
    if (refused_) snapshot_.Clear();
    snapshot_.EndFilling();
  });
  return true;
}

bool TIndexRun::Refused(std::string& error) {
  AwaitSnapshot();
  if (refused_) error = refusal_;
  return refused_;
}

void TIndexRun::AwaitSnapshot() {
  if (!loader_.joinable()) return;
  loader_.join();
  if (refused_) {
    // Nothing is taken from the index or kept in it.
    good_ = false;
    return;
  }
  if (loadFailed_ && good_) {
    good_ = false;
    error_ = "the index " + fsPath_ + " could not be read (" + loadError_ +
             "); nothing was taken from it or kept in it; the rows are complete";
  }
}

namespace {
void FillTree(TDrawingReport& report, const TIndexedDrawing& kept) {
  const TRebuiltTree rebuilt = RebuildBlockTree(kept);
  report.Definitions.clear();
  for (std::size_t i = 0; i < kept.Definitions.size(); ++i) {
    const TIndexedDefinition& d = kept.Definitions[i];
    report.Definitions.push_back({d.Name, d.BlockNumber, rebuilt.Used[i], rebuilt.UseNumber[i]});
  }
  report.Tree.clear();
  report.Tree.reserve(rebuilt.Tree.size());
  for (const TEntJwwBlockTree& n : rebuilt.Tree) report.Tree.push_back(ReportNodeOf(n));
  report.UsedDefCount = rebuilt.UsedDefCount;
}
}  // namespace

void TIndexRun::Take(TDrawingReport& report, bool tree, const TReportRequest& request) {
  AwaitSnapshot();
  if (const TIndexedListing* listing = snapshot_.Find(report.Path)) {
    if (seen_.empty()) seen_.resize(snapshot_.Size());
    seen_[snapshot_.OrdinalOf(*listing)] = true;
  }
  if (report.FromIndex && tree) {
    TIndexedDrawing kept;
    if (index_->Find(report.Path, kept)) {
      FillTree(report, kept);
    } else {
      // What the index keeps does not decode: the drawing is read again
      // and kept anew, so the index repairs itself.
      TDrawingReaders readers;
      TReportRequest fresh = request;
      fresh.Snapshot = nullptr;
      const TIndexedListing* listing = snapshot_.Find(report.Path);
      const TWorkItem item{report.Path, listing != nullptr ? listing->Kind : TDrawingKind::None, false, {}};
      report = ReadDrawingReport(readers, item, 0, fresh);
    }
  }
  if (report.ToIndex && good_) {
    if (!index_->Put(std::move(*report.ToIndex))) {
      good_ = false;
      error_ = index_->Error();
    }
    report.ToIndex.reset();
  }
}

bool TIndexRun::Finish(std::string& error) {
  AwaitSnapshot();
  if (refused_) {
    error = refusal_;
    return false;
  }
  if (loadFailed_) {
    error = error_;
    return false;
  }
  if (good_) {
    const std::vector<TIndexedListing>& listings = snapshot_.Listings();
    for (std::size_t i = 0; i < listings.size(); ++i) {
      if (i < seen_.size() && seen_[i]) continue;
      const std::string path(listings[i].Path);
      platform::TFileIdentity identity;
      if (!platform::FileIdentityOf(path, identity) && !index_->Forget(path)) {
        good_ = false;
        error_ = index_->Error();
        break;
      }
    }
  }
  if (good_ && !index_->Flush()) {
    good_ = false;
    error_ = index_->Error();
  }
  if (!good_) error = "the index could not be written (" + error_ + "); the rows are complete";
  return good_;
}

#else  // a build without SQLite

class TDrawingIndex {};

TIndexRun::TIndexRun() = default;
TIndexRun::~TIndexRun() = default;

void TIndexRun::AwaitSnapshot() {}

bool TIndexRun::Refused(std::string&) { return false; }

bool TIndexRun::Open(const std::string&, std::string& error) {
  error = "--index: this build of tessaro-cli has no index (it was built without SQLite)";
  return false;
}

void TIndexRun::Take(TDrawingReport&, bool, const TReportRequest&) {}

bool TIndexRun::Finish(std::string&) { return true; }

#endif
