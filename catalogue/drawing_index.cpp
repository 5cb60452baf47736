#include "catalogue/drawing_index.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

// "TSRX": what marks an SQLite file as an index of ours.
constexpr std::int64_t kApplicationId = 0x54535258;
// A batch is written when it holds this many drawings, or when its first
// drawing has waited this long: a killed run loses at most that much work.
constexpr std::size_t kBatchDrawings = 256;
constexpr auto kBatchAge = std::chrono::seconds(2);
constexpr std::size_t kBatchesWaiting = 4;
// How long a run waits for another run's transaction.
constexpr int kBusyTimeoutMs = 60000;
// Each connection is used by one thread at a time (the index's own by the
// thread that reads the snapshot, then by the run's; the writer's and the
// check's by theirs): SQLite need not lock it on every call, which took a
// quarter of the time to read the snapshot.
constexpr int kOneThreadAtATime = SQLITE_OPEN_NOMUTEX;

const char* const kSchema[] = {
    "CREATE TABLE drawing ("
    " id INTEGER PRIMARY KEY,"
    " path BLOB NOT NULL UNIQUE,"  // CP932
    " kind INTEGER NOT NULL,"      // 1 JWW, 2 JWS
    " size INTEGER NOT NULL, write_ns INTEGER NOT NULL, change_ns INTEGER NOT NULL,"
    " volume INTEGER NOT NULL, file_id INTEGER NOT NULL, settled INTEGER NOT NULL,"
    " probed INTEGER NOT NULL, loaded INTEGER NOT NULL, fail_offset INTEGER NOT NULL, tree_cut INTEGER NOT NULL,"
    " names BLOB NOT NULL)",  // the definitions' names, each a 32-bit length and its bytes
    // Apart, so that what every run reads stays small: the drawing's own
    // insertions, 59 bytes each, read only for its tree.
    "CREATE TABLE drawing_insertions ("
    " drawing INTEGER PRIMARY KEY,"
    " insertions BLOB NOT NULL)",
    "CREATE TABLE definition ("
    " drawing INTEGER NOT NULL,"
    " position INTEGER NOT NULL,"  // from 0, in the drawing's order
    " name BLOB NOT NULL,"         // CP932, as stored
    " block_number INTEGER NOT NULL,"
    " header BLOB NOT NULL,"       // the definition's common header, 15 bytes
    " fingerprint BLOB NOT NULL,"  // 16 bytes, high half first (as the hex digits read)
    " cyclic INTEGER NOT NULL,"
    " entity_count INTEGER NOT NULL, used INTEGER NOT NULL, use_number INTEGER NOT NULL,"
    " inserted_by_drawing INTEGER NOT NULL,"      // how often the drawing's own entities insert it
    " inserted_by_definitions INTEGER NOT NULL,"  // how often insertions inside definitions do
    " insertions BLOB NOT NULL,"
    " PRIMARY KEY (drawing, position)) WITHOUT ROWID",
    "CREATE INDEX definition_fingerprint ON definition (fingerprint)",
};

constexpr const char* kDrawingColumns =
    "id, path, kind, size, write_ns, change_ns, volume, file_id, settled, probed, loaded, fail_offset, tree_cut, "
    "names, (SELECT insertions FROM drawing_insertions WHERE drawing_insertions.drawing = drawing.id)";

class TStatement {
 public:
  TStatement() = default;
  ~TStatement() { sqlite3_finalize(s_); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  bool Prepare(sqlite3* db, const std::string& sql) {
    return sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* Get() const { return s_; }
  // Ready for the next use, bindings cleared.
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

std::string_view Blob(sqlite3_stmt* s, int column) {
  const void* p = sqlite3_column_blob(s, column);
  const int n = sqlite3_column_bytes(s, column);
  if (p == nullptr || n <= 0) return {};
  return {static_cast<const char*>(p), static_cast<std::size_t>(n)};
}

void BindBlob(sqlite3_stmt* s, int i, std::string_view bytes) {
  // The bytes outlive the statement's step, so SQLite need not copy them.
  sqlite3_bind_blob64(s, i, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
}

void PutBigEndian(std::string& out, std::uint64_t v) {
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t TakeBigEndian(std::string_view bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return v;
}

// One value of a single-value query; false when it fails (the code in rc).
bool QueryInt(sqlite3* db, const char* sql, std::int64_t& value, int& rc) {
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      value = sqlite3_column_int64(s, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  return rc == SQLITE_OK;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// WAL, so that runs reading the index do not wait for one writing it; a
// no-op for a file in WAL mode already.
void EnterWalMode(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &s, nullptr) == SQLITE_OK) sqlite3_step(s);
  sqlite3_finalize(s);
}

TDrawingKind KindOf(std::int64_t k) {
  return k == 1 ? TDrawingKind::Jww : k == 2 ? TDrawingKind::Jws : TDrawingKind::None;
}
std::int64_t KindNumber(TDrawingKind k) { return k == TDrawingKind::Jww ? 1 : k == TDrawingKind::Jws ? 2 : 0; }

// The kind, identity, settled mark and load outcome of a row of the drawing
// table (kDrawingColumns 2 to 12), into a whole entry or a listing alike.
template <class TEntry>
void DecodeState(sqlite3_stmt* s, TEntry& e) {
  e.Kind = KindOf(sqlite3_column_int64(s, 2));
  e.Identity.Size = static_cast<std::uint64_t>(sqlite3_column_int64(s, 3));
  e.Identity.WriteTimeNs = sqlite3_column_int64(s, 4);
  e.Identity.ChangeTimeNs = sqlite3_column_int64(s, 5);
  e.Identity.Volume = static_cast<std::uint64_t>(sqlite3_column_int64(s, 6));
  e.Identity.FileId = static_cast<std::uint64_t>(sqlite3_column_int64(s, 7));
  e.Settled = sqlite3_column_int64(s, 8) == 1;
  e.Outcome.Probed = sqlite3_column_int64(s, 9) == 1;
  e.Outcome.Loaded = sqlite3_column_int64(s, 10) == 1;
  e.Outcome.FailOffset = static_cast<std::uint64_t>(sqlite3_column_int64(s, 11));
  e.Outcome.TreeCut = sqlite3_column_int64(s, 12) == 1;
}

}  // namespace

struct TDrawingIndex::TStatements {
  TStatement AllDrawings, DrawingByPath, DrawingsInPathOrder, DrawingsInPathOrderWithoutInsertions, Definitions,
      DefinitionsWithoutInsertions;
};

struct TDrawingIndex::TBatch {
  std::vector<TIndexedDrawing> Puts;
  std::vector<std::string> Forgets;
};

// Writes the batches in order, one transaction each, on a thread and a
// connection of its own, so that reading and listing go on meanwhile.
class TDrawingIndex::TBatchWriter {
 public:
  ~TBatchWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    // The statements are finalized after this, which ends the connection.
    sqlite3_close_v2(db_);
  }

  bool Open(const std::string& fsPath, std::string& error) {
    if (sqlite3_open_v2(fsPath.c_str(), &db_, SQLITE_OPEN_READWRITE | kOneThreadAtATime, nullptr) != SQLITE_OK) {
      error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    Exec(db_, "PRAGMA synchronous=NORMAL");
    EnterWalMode(db_);
    const bool ok =
        forgetDefinitions_.Prepare(
            db_, "DELETE FROM definition WHERE drawing IN (SELECT id FROM drawing WHERE path = ?1)") &&
        forgetInsertions_.Prepare(
            db_, "DELETE FROM drawing_insertions WHERE drawing IN (SELECT id FROM drawing WHERE path = ?1)") &&
        forgetDrawing_.Prepare(db_, "DELETE FROM drawing WHERE path = ?1") &&
        insertInsertions_.Prepare(db_, "INSERT INTO drawing_insertions (drawing, insertions) VALUES (?1, ?2)") &&
        insertDrawing_.Prepare(db_,
                               "INSERT INTO drawing (path, kind, size, write_ns, change_ns, volume, file_id, settled, "
                               "probed, loaded, fail_offset, tree_cut, names) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)") &&
        insertDefinition_.Prepare(db_,
                                  "INSERT INTO definition (drawing, position, name, block_number, header, fingerprint, "
                                  "cyclic, entity_count, used, use_number, inserted_by_drawing, "
                                  "inserted_by_definitions, insertions) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    if (!ok) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  // False once a batch could not be written (error then says why). Waits
  // while a few batches wait already, so that a run that reads faster than
  // the disk writes holds only a few batches in memory.
  bool Submit(TBatch batch, std::string& error) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return queue_.size() < kBatchesWaiting || failed_; });
      if (failed_) {
        error = error_;
        return false;
      }
      queue_.push_back(std::move(batch));
    }
    changed_.notify_all();
    return true;
  }

  // Until every batch submitted is written.
  bool Wait(std::string& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
    if (failed_) error = error_;
    return !failed_;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      TBatch batch = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      const bool skip = failed_;
      lock.unlock();
      std::string error;
      const bool ok = skip || WriteBatch(batch, error);
      lock.lock();
      busy_ = false;
      if (!ok && !failed_) {
        failed_ = true;
        error_ = error;
      }
      changed_.notify_all();
    }
  }

  bool Fail(std::string& error) {
    error = std::string("writing the index: ") + sqlite3_errmsg(db_);
    return false;
  }

  bool Forget(std::string_view path, std::string& error) {
    for (TStatement* q : {&forgetDefinitions_, &forgetInsertions_, &forgetDrawing_}) {
      BindBlob(q->Get(), 1, path);
      const int rc = sqlite3_step(q->Get());
      q->Reset();
      if (rc != SQLITE_DONE) return Fail(error);
    }
    return true;
  }

  bool WriteBatch(const TBatch& batch, std::string& error) {
    if (!Exec(db_, "BEGIN IMMEDIATE")) return Fail(error);
    bool ok = true;
    for (const std::string& path : batch.Forgets) ok = ok && Forget(path, error);
    for (const TIndexedDrawing& d : batch.Puts) ok = ok && Write(d, error);
    if (ok && !Exec(db_, "COMMIT")) ok = Fail(error);
    if (!ok) Exec(db_, "ROLLBACK");
    return ok;
  }

  bool Write(const TIndexedDrawing& d, std::string& error);

  sqlite3* db_ = nullptr;
  TStatement forgetDefinitions_, forgetInsertions_, forgetDrawing_, insertDrawing_, insertInsertions_,
      insertDefinition_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TBatch> queue_;
  bool busy_ = false, stop_ = false, failed_ = false;
  std::string error_;
  std::thread thread_;
};

TDrawingIndex::~TDrawingIndex() {
  Flush();
  writer_.reset();
  st_.reset();
  sqlite3_close_v2(db_);
}

bool TDrawingIndex::Fail(const char* what) {
  error_ = std::string(what) + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
  return false;
}

std::unique_ptr<TDrawingIndex> TDrawingIndex::Open(const std::string& fsPath, std::string& error,
                                                   TIntegrity integrity) {
  std::unique_ptr<TDrawingIndex> index(new TDrawingIndex);
  const std::string name = "the index " + fsPath;
  if (sqlite3_open_v2(fsPath.c_str(), &index->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOneThreadAtATime,
                      nullptr) != SQLITE_OK) {
    error = name + " cannot be opened: " + (index->db_ != nullptr ? sqlite3_errmsg(index->db_) : "out of memory");
    return nullptr;
  }
  sqlite3* db = index->db_;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  const std::string leftAsItIs = "; it is left as it is (name another file with --index)";

  // Nothing is written before the file is known to be ours, or new.
  // The three values are read in one transaction, so that another run
  // making the index meanwhile is seen whole or not at all.
  std::int64_t applicationId = 0, version = 0, objects = 0;
  int rc = SQLITE_OK;
  Exec(db, "BEGIN");
  const bool read = QueryInt(db, "PRAGMA application_id", applicationId, rc) &&
                    QueryInt(db, "PRAGMA user_version", version, rc) &&
                    QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects, rc);
  Exec(db, "COMMIT");
  if (!read) {
    const int primary = rc & 0xFF;
    if (primary == SQLITE_NOTADB)
      error = name + " is not an index of tessaro-cli (not an SQLite database)" + leftAsItIs;
    else if (primary == SQLITE_CORRUPT)
      error = name + " is damaged" + leftAsItIs;
    else
      error = name + " cannot be read: " + sqlite3_errmsg(db);
    return nullptr;
  }
  if (applicationId != kApplicationId && (applicationId != 0 || objects != 0)) {
    error = name + " is an SQLite database of another program, not an index of tessaro-cli" + leftAsItIs;
    return nullptr;
  }
  const bool kept = applicationId == kApplicationId && version == kDrawingIndexVersion;
  index->fsPath_ = fsPath;
  if (kept) {
    index->uncheckedName_ = name;
    if (integrity == TIntegrity::CheckedAtOpen && !index->CheckIntegrity(error)) return nullptr;
  }

  // A new file gets pages large enough that most drawings' insertions fit
  // on one (no effect on a file that has pages already). An index kept from
  // an earlier run is left as it is until its check has passed: the writer's
  // connection, opened only then, puts it in WAL mode should it not be.
  Exec(db, "PRAGMA synchronous=NORMAL");
  if (!kept || integrity == TIntegrity::CheckedAtOpen) {
    Exec(db, "PRAGMA page_size=16384");
    EnterWalMode(db);
  }

  // Made or rebuilt under the write lock, looked at again there: another
  // run may have made it meanwhile.
  if (!kept) {
    if (!Exec(db, "BEGIN IMMEDIATE")) {
      error = name + " cannot be written: " + sqlite3_errmsg(db);
      return nullptr;
    }
    bool ok =
        QueryInt(db, "PRAGMA application_id", applicationId, rc) && QueryInt(db, "PRAGMA user_version", version, rc);
    if (ok && !(applicationId == kApplicationId && version == kDrawingIndexVersion)) {
      // A new file, or an index of another version: made afresh.
      ok = Exec(db, "DROP INDEX IF EXISTS definition_fingerprint") && Exec(db, "DROP TABLE IF EXISTS definition") &&
           Exec(db, "DROP TABLE IF EXISTS drawing_insertions") && Exec(db, "DROP TABLE IF EXISTS drawing");
      for (const char* sql : kSchema) ok = ok && Exec(db, sql);
      ok = ok && Exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) &&
           Exec(db, ("PRAGMA user_version=" + std::to_string(kDrawingIndexVersion)).c_str());
    }
    if (!ok || !Exec(db, "COMMIT")) {
      error = name + " cannot be written: " + sqlite3_errmsg(db);
      Exec(db, "ROLLBACK");
      return nullptr;
    }
  }
  if (!index->Prepare()) {
    error = name + ": " + index->error_;
    return nullptr;
  }
  // The writer's connection is opened with the first batch: a run over an
  // unchanged library writes none.
  return index;
}

bool TDrawingIndex::CheckIntegrity(std::string& error) const {
  if (uncheckedName_.empty()) return true;
  // A connection of its own, that only reads: the check may go on while
  // the index's own connection reads the snapshot.
  sqlite3* db = nullptr;
  std::string verdict;
  if (sqlite3_open_v2(fsPath_.c_str(), &db, SQLITE_OPEN_READONLY | kOneThreadAtATime, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(drawing)", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      verdict = t != nullptr ? reinterpret_cast<const char*>(t) : "";
    } else {
      verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
  } else {
    verdict = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  }
  sqlite3_close_v2(db);
  if (verdict == "ok") return true;
  error = uncheckedName_ + " is damaged (" + verdict + "); it is left as it is (name another file with --index)";
  return false;
}

bool TDrawingIndex::Prepare() {
  st_ = std::make_unique<TStatements>();
  const std::string columns = kDrawingColumns;
  const bool ok =
      st_->AllDrawings.Prepare(db_,
                               "SELECT id, path, kind, size, write_ns, change_ns, volume, file_id, settled, probed, "
                               "loaded, fail_offset, tree_cut, names FROM drawing") &&
      st_->DrawingByPath.Prepare(db_, "SELECT " + columns + " FROM drawing WHERE path = ?1") &&
      st_->DrawingsInPathOrder.Prepare(db_, "SELECT " + columns + " FROM drawing ORDER BY path") &&
      st_->DrawingsInPathOrderWithoutInsertions.Prepare(
          db_,
          "SELECT id, path, kind, size, write_ns, change_ns, volume, file_id, settled, probed, loaded, fail_offset, "
          "tree_cut, names, x'' FROM drawing ORDER BY path") &&
      st_->Definitions.Prepare(db_,
                               "SELECT position, name, block_number, header, fingerprint, cyclic, entity_count, used, "
                               "use_number, inserted_by_drawing, inserted_by_definitions, insertions FROM definition "
                               "WHERE drawing = ?1 ORDER BY position") &&
      st_->DefinitionsWithoutInsertions.Prepare(
          db_,
          "SELECT position, name, block_number, header, fingerprint, cyclic, entity_count, used, use_number, "
          "inserted_by_drawing, inserted_by_definitions, x'' FROM definition WHERE drawing = ?1 ORDER BY position");
  return ok || Fail("preparing the statements");
}

// A row of the drawing table (kDrawingColumns) into d, names and the
// drawing's insertions included; false when its bytes do not decode.
bool TDrawingIndex::DecodeRow(void* statement, TIndexedDrawing& d, std::int64_t& id, std::vector<std::string>& names,
                              TDepth depth) {
  auto* s = static_cast<sqlite3_stmt*>(statement);
  id = sqlite3_column_int64(s, 0);
  d.Path = std::string(Blob(s, 1));
  DecodeState(s, d);
  const bool insertions = depth == TDepth::WithoutInsertions ||
                          (sqlite3_column_type(s, 14) != SQLITE_NULL && DecodeInsertions(Blob(s, 14), d.Insertions));
  return d.Kind != TDrawingKind::None && insertions && DecodeNames(Blob(s, 13), names) &&
         (d.Outcome.Probed || names.empty());
}

bool TDrawingIndex::LoadSnapshot(TIndexSnapshot& snapshot) {
  // Room for every drawing at once: counting them reads only the inner
  // pages of the table, and growing the snapshot would copy it many times.
  std::int64_t drawings = 0;
  int counted = SQLITE_OK;
  if (QueryInt(db_, "SELECT count(*) FROM drawing", drawings, counted) && drawings > 0)
    snapshot.Reserve(static_cast<std::size_t>(drawings));
  sqlite3_stmt* s = st_->AllDrawings.Get();
  std::vector<std::string_view> names;  // reused: the names are only checked here
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    TIndexedListing l;
    DecodeState(s, l);
    const std::string_view namesBytes = Blob(s, 13);
    if (l.Kind == TDrawingKind::None || !SplitNames(namesBytes, names) || (!l.Outcome.Probed && !names.empty()))
      continue;  // read again, and so repaired
    snapshot.Add(Blob(s, 1), l, namesBytes);
  }
  st_->AllDrawings.Reset();
  return rc == SQLITE_DONE || Fail("reading the index");
}

bool TDrawingIndex::ReadDefinitions(std::int64_t id, TIndexedDrawing& d, TDepth depth) {
  TStatement& q = depth == TDepth::Whole ? st_->Definitions : st_->DefinitionsWithoutInsertions;
  sqlite3_bind_int64(q.Get(), 1, id);
  sqlite3_stmt* s = q.Get();
  bool good = true;
  int rc;
  d.Definitions.clear();
  while ((rc = sqlite3_step(s)) == SQLITE_ROW && good) {
    TIndexedDefinition x;
    const std::string_view fingerprint = Blob(s, 4);
    good = sqlite3_column_int64(s, 0) == static_cast<std::int64_t>(d.Definitions.size()) && fingerprint.size() == 16 &&
           DecodeBase(Blob(s, 3), x.Base) && DecodeInsertions(Blob(s, 11), x.Insertions);
    if (!good) break;
    x.Name = std::string(Blob(s, 1));
    x.BlockNumber = static_cast<std::int32_t>(sqlite3_column_int64(s, 2));
    x.Fingerprint.High = TakeBigEndian(fingerprint);
    x.Fingerprint.Low = TakeBigEndian(fingerprint.substr(8));
    x.Fingerprint.Cyclic = sqlite3_column_int64(s, 5) == 1;
    x.EntityCount = static_cast<std::int32_t>(sqlite3_column_int64(s, 6));
    x.Used = sqlite3_column_int64(s, 7) == 1;
    x.UseNumber = static_cast<std::int32_t>(sqlite3_column_int64(s, 8));
    x.Inserted.FromDrawing = static_cast<std::int32_t>(sqlite3_column_int64(s, 9));
    x.Inserted.FromDefinitions = static_cast<std::int32_t>(sqlite3_column_int64(s, 10));
    d.Definitions.push_back(std::move(x));
  }
  q.Reset();
  if (!good) {
    error_ = "the index keeps bytes for " + d.Path + " that do not decode";
    return false;
  }
  return rc == SQLITE_DONE || Fail("reading the index");
}

bool TDrawingIndex::Find(const std::string& cp932Path, TIndexedDrawing& drawing) {
  TStatement& q = st_->DrawingByPath;
  BindBlob(q.Get(), 1, cp932Path);
  const int rc = sqlite3_step(q.Get());
  std::int64_t id = 0;
  std::vector<std::string> names;
  const bool found = rc == SQLITE_ROW && DecodeRow(q.Get(), drawing, id, names, TDepth::Whole);
  q.Reset();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail("reading the index");
  return found && ReadDefinitions(id, drawing, TDepth::Whole) && Consistent(drawing, names);
}

bool TDrawingIndex::ForEach(const std::function<bool(const TIndexedDrawing&)>& visit, TDepth depth) {
  // The drawings are collected first: the definitions' query cannot run
  // while this one is stepped through on the same statement cache.
  struct TRow {
    std::int64_t Id = 0;
    TIndexedDrawing Drawing;
    std::vector<std::string> Names;
  };
  std::vector<TRow> rows;
  TStatement& q = depth == TDepth::Whole ? st_->DrawingsInPathOrder : st_->DrawingsInPathOrderWithoutInsertions;
  sqlite3_stmt* s = q.Get();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    TRow row;
    if (DecodeRow(s, row.Drawing, row.Id, row.Names, depth)) rows.push_back(std::move(row));
  }
  q.Reset();
  if (rc != SQLITE_DONE) return Fail("reading the index");
  for (TRow& row : rows) {
    if (!ReadDefinitions(row.Id, row.Drawing, depth) || !Consistent(row.Drawing, row.Names)) continue;
    if (!visit(row.Drawing)) break;
  }
  return true;
}

// The definitions kept for a drawing are those its listing names, one for one.
bool TDrawingIndex::Consistent(const TIndexedDrawing& d, const std::vector<std::string>& names) {
  bool same = d.Definitions.size() == names.size();
  for (std::size_t i = 0; same && i < names.size(); ++i) same = d.Definitions[i].Name == names[i];
  if (!same) error_ = "the index keeps definitions for " + d.Path + " that its listing does not name";
  return same;
}

bool TDrawingIndex::Put(TIndexedDrawing drawing) {
  if (pendingPuts_.empty() && pendingForgets_.empty()) firstWaiting_ = std::chrono::steady_clock::now();
  pendingPuts_.push_back(std::move(drawing));
  if (pendingPuts_.size() >= kBatchDrawings || std::chrono::steady_clock::now() - firstWaiting_ >= kBatchAge)
    return Submit();
  return true;
}

bool TDrawingIndex::Forget(const std::string& cp932Path) {
  pendingForgets_.push_back(cp932Path);
  return pendingForgets_.size() < kBatchDrawings || Submit();
}

bool TDrawingIndex::Submit() {
  if (pendingPuts_.empty() && pendingForgets_.empty()) return true;
  if (writer_ == nullptr) {
    auto writer = std::make_unique<TBatchWriter>();
    std::string writerError;
    if (fsPath_.empty() || !writer->Open(fsPath_, writerError)) {
      error_ = "the index cannot be written: " + writerError;
      return false;
    }
    writer_ = std::move(writer);
  }
  TBatch batch{std::move(pendingPuts_), std::move(pendingForgets_)};
  pendingPuts_.clear();
  pendingForgets_.clear();
  return writer_->Submit(std::move(batch), error_);
}

bool TDrawingIndex::Flush() {
  const bool submitted = Submit();
  if (writer_ == nullptr) return submitted;
  return writer_->Wait(error_) && submitted;
}

bool TDrawingIndex::TBatchWriter::Write(const TIndexedDrawing& d, std::string& error) {
  if (!Forget(d.Path, error)) return false;
  std::vector<std::string> names;
  names.reserve(d.Definitions.size());
  for (const TIndexedDefinition& x : d.Definitions) names.push_back(x.Name);
  std::string namesBytes, insertionBytes, headerBytes, fingerprintBytes;
  EncodeNames(names, namesBytes);
  EncodeInsertions(d.Insertions, insertionBytes);
  sqlite3_stmt* s = insertDrawing_.Get();
  BindBlob(s, 1, d.Path);
  sqlite3_bind_int64(s, 2, KindNumber(d.Kind));
  sqlite3_bind_int64(s, 3, static_cast<std::int64_t>(d.Identity.Size));
  sqlite3_bind_int64(s, 4, d.Identity.WriteTimeNs);
  sqlite3_bind_int64(s, 5, d.Identity.ChangeTimeNs);
  sqlite3_bind_int64(s, 6, static_cast<std::int64_t>(d.Identity.Volume));
  sqlite3_bind_int64(s, 7, static_cast<std::int64_t>(d.Identity.FileId));
  sqlite3_bind_int64(s, 8, d.Settled ? 1 : 0);
  sqlite3_bind_int64(s, 9, d.Outcome.Probed ? 1 : 0);
  sqlite3_bind_int64(s, 10, d.Outcome.Loaded ? 1 : 0);
  sqlite3_bind_int64(s, 11, static_cast<std::int64_t>(d.Outcome.FailOffset));
  sqlite3_bind_int64(s, 12, d.Outcome.TreeCut ? 1 : 0);
  BindBlob(s, 13, namesBytes);
  int rc = sqlite3_step(s);
  insertDrawing_.Reset();
  if (rc != SQLITE_DONE) return Fail(error);
  const std::int64_t id = sqlite3_last_insert_rowid(db_);
  sqlite3_bind_int64(insertInsertions_.Get(), 1, id);
  BindBlob(insertInsertions_.Get(), 2, insertionBytes);
  rc = sqlite3_step(insertInsertions_.Get());
  insertInsertions_.Reset();
  if (rc != SQLITE_DONE) return Fail(error);
  sqlite3_stmt* q = insertDefinition_.Get();
  for (std::size_t i = 0; i < d.Definitions.size(); ++i) {
    const TIndexedDefinition& x = d.Definitions[i];
    EncodeBase(x.Base, headerBytes);
    EncodeInsertions(x.Insertions, insertionBytes);
    fingerprintBytes.clear();
    PutBigEndian(fingerprintBytes, x.Fingerprint.High);
    PutBigEndian(fingerprintBytes, x.Fingerprint.Low);
    sqlite3_bind_int64(q, 1, id);
    sqlite3_bind_int64(q, 2, static_cast<std::int64_t>(i));
    BindBlob(q, 3, x.Name);
    sqlite3_bind_int64(q, 4, x.BlockNumber);
    BindBlob(q, 5, headerBytes);
    BindBlob(q, 6, fingerprintBytes);
    sqlite3_bind_int64(q, 7, x.Fingerprint.Cyclic ? 1 : 0);
    sqlite3_bind_int64(q, 8, x.EntityCount);
    sqlite3_bind_int64(q, 9, x.Used ? 1 : 0);
    sqlite3_bind_int64(q, 10, x.UseNumber);
    sqlite3_bind_int64(q, 11, x.Inserted.FromDrawing);
    sqlite3_bind_int64(q, 12, x.Inserted.FromDefinitions);
    BindBlob(q, 13, insertionBytes);
    rc = sqlite3_step(q);
    insertDefinition_.Reset();
    if (rc != SQLITE_DONE) return Fail(error);
  }
  return true;
}
