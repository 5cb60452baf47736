// The index of a library of drawings: an SQLite file that keeps, for every
// drawing listed with it, the file's identity, its load result and what its
// definitions hold (TIndexedDrawing), so that a later run takes an
// unchanged drawing from here instead of reading it again.
//
// The file carries its own application id and a schema version (PRAGMA
// user_version): an index of another version is rebuilt empty; a file that
// is no index of ours, or a damaged one, is refused and left as it is.
// Writes go in short transactions of a batch of drawings each, in WAL mode,
// and a run waits for another run's transaction instead of failing, so two
// runs on one index both finish; a run killed half-way leaves the batches it
// committed, which are whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/index_snapshot.h"
#include "catalogue/indexed_drawing.h"

class TDrawingIndex {
 public:
  // Opens the index at fsPath (a file-system name), making it when there is
  // no file or an empty one. Null, with a message in error, when the file
  // is refused or cannot be opened. An index kept from an earlier run is
  // checked (its drawing table) before it is trusted: at once, or apart,
  // when the caller runs CheckIntegrity itself and trusts nothing it read
  // until that has passed; until then nothing is written to the file.
  enum class TIntegrity { CheckedAtOpen, CheckedApart };
  static std::unique_ptr<TDrawingIndex> Open(const std::string& fsPath, std::string& error,
                                             TIntegrity integrity = TIntegrity::CheckedAtOpen);
  // False, with the message that refuses the index, when it is damaged;
  // true when it is sound or was made by Open. On a connection of its own:
  // it may run on any thread, beside the other calls.
  bool CheckIntegrity(std::string& error) const;
  ~TDrawingIndex();
  TDrawingIndex(const TDrawingIndex&) = delete;
  TDrawingIndex& operator=(const TDrawingIndex&) = delete;

  // The listing of every drawing the index holds. A drawing whose kept
  // bytes do not decode is left out (and so read again and repaired).
  bool LoadSnapshot(TIndexSnapshot& snapshot);

  // Everything kept of one drawing; false when the index has none, or what
  // it has does not decode.
  bool Find(const std::string& cp932Path, TIndexedDrawing& drawing);
  // Every drawing the index holds, in the order of their paths' bytes,
  // until visit returns false. Drawings whose kept bytes do not decode are
  // passed over. Without insertions, the drawings' and definitions'
  // insertion lists stay empty (the counts in Inserted are there): what a
  // catalogue needs, read without the bulk of the index.
  enum class TDepth { Whole, WithoutInsertions };
  bool ForEach(const std::function<bool(const TIndexedDrawing&)>& visit, TDepth depth = TDepth::Whole);

  // Keeps a drawing (replacing what was kept for its path) or forgets one.
  // Both wait in memory until a batch is full, then go in one transaction,
  // written on a thread of the index's own while the run goes on; false
  // once a batch could not be written.
  bool Put(TIndexedDrawing drawing);
  bool Forget(const std::string& cp932Path);
  // Writes what waits and waits for it; true when everything was written.
  bool Flush();

  // The last problem, for a message.
  const std::string& Error() const { return error_; }

 private:
  struct TStatements;
  struct TBatch;
  class TBatchWriter;
  TDrawingIndex() = default;
  bool Prepare();
  bool Fail(const char* what);
  bool Submit();
  bool DecodeRow(void* statement, TIndexedDrawing& d, std::int64_t& id, std::vector<std::string>& names, TDepth depth);
  bool Consistent(const TIndexedDrawing& d, const std::vector<std::string>& names);
  bool ReadDefinitions(std::int64_t id, TIndexedDrawing& d, TDepth depth);

  struct sqlite3* db_ = nullptr;
  std::unique_ptr<TStatements> st_;
  std::unique_ptr<TBatchWriter> writer_;
  std::vector<TIndexedDrawing> pendingPuts_;
  std::vector<std::string> pendingForgets_;
  std::chrono::steady_clock::time_point firstWaiting_;
  std::string fsPath_;  // for the writer's connection and the check
  // "the index PATH", while the index kept from an earlier run is to be checked.
  std::string uncheckedName_;
  std::string error_;
};

// The version of the index's layout; an index of another one is rebuilt.
inline constexpr int kDrawingIndexVersion = 1;
