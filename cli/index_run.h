// tessaro-cli --index FILE: the index of a library, opened before the walk,
// fed with every drawing read and consulted for every drawing found, on the
// thread that writes the output.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/index_snapshot.h"
#include "cli/drawing_report.h"

class TDrawingIndex;

class TIndexRun {
 public:
  TIndexRun();
  ~TIndexRun();
  TIndexRun(const TIndexRun&) = delete;
  TIndexRun& operator=(const TIndexRun&) = delete;

  // Opens the index (fsPath a file-system name) on a thread of its own,
  // then reads what the run consults (the snapshot) and checks the index
  // there while the folder walk begins: whoever asks the snapshot waits for
  // it. False with a message only in a build without an index; an index
  // that is refused (not one of ours, damaged, cannot be opened) is told by
  // Refused. Should reading the snapshot fail, nothing is taken from the
  // index or kept in it, and Finish says so.
  bool Open(const std::string& fsPath, std::string& error);
  // True, with the message, when the index was refused: the run then writes
  // no row and keeps nothing, and ends with that message alone. Waits for
  // the opening and the check.
  bool Refused(std::string& error);
  const TIndexSnapshot& Snapshot() const { return snapshot_; }
  // The index itself, for what is asked across drawings (the reader side
  // of catalogue/drawing_index.h); after Finish it holds every drawing of
  // the run. Null in a build without an index. The writer's thread only.
  TDrawingIndex* Index() {
    AwaitSnapshot();
    return index_.get();
  }

  // Each report in walk order, before it is written: a drawing read is kept;
  // one taken from the index gets its tree from there when tree is asked for
  // (a drawing whose kept tree does not decode is read again, here).
  void Take(TDrawingReport& report, bool tree, const TReportRequest& request);
  // Forgets the drawings of the index that no longer exist and writes what
  // waits; false with a message when the index could not be written.
  bool Finish(std::string& error);

 private:
  // Until the snapshot is read; a failure there ends the use of the index.
  void AwaitSnapshot();

  std::unique_ptr<TDrawingIndex> index_;
  std::string fsPath_;
  TIndexSnapshot snapshot_;
  std::thread loader_;
  bool loadFailed_ = false;  // written by the loader, read once it is joined
  bool refused_ = false;     // likewise, by the check
  std::string refusal_;
  std::string loadError_;
  // One mark per listing of the snapshot: its drawing was met by the walk.
  std::vector<bool> seen_;
  bool good_ = true;
  std::string error_;
};
