// tessaro-cli --index: the rows, messages and exit status of a run that
// takes drawings from the index are those of a fresh read, byte for byte,
// whatever changed in between; the index is refused when it is not one, is
// rebuilt when it is of another version, and survives a killed run and a
// second run beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef TESSARO_HAVE_INDEX
#include <sqlite3.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

#ifdef TESSARO_HAVE_INDEX

const fs::path kRealDir = TESSARO_REAL_DIR;

struct CliRun {
  int Status = -1;
  std::string Out;
  std::string Err;
  friend bool operator==(const CliRun&, const CliRun&) = default;
};

void PrintTo(const CliRun& r, std::ostream* os) {
  *os << "status " << r.Status << ", " << r.Out.size() << " bytes out, stderr: " << r.Err;
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

class IndexTest : public ::testing::Test {
 protected:
  // Runs the lister in cwd (the library) with the arguments (shell-quoted).
  CliRun Cli(const std::string& args, const fs::path& cwd) {
    static int n = 0;
    const fs::path out = folder_ / ("out" + std::to_string(++n));
    const fs::path err = folder_ / ("err" + std::to_string(n));
    const std::string command = "cd " + Quote(cwd) + " && '" + TESSARO_CLI_PATH + "' " + args + " >" + Quote(out) +
                                " 2>" + Quote(err) + " </dev/null";
    const int raw = std::system(command.c_str());
    CliRun r;
    r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.Out = ReadFileBytes(out);
    r.Err = ReadFileBytes(err);
    return r;
  }

  fs::path Index() const { return folder_ / "lib.db"; }
  std::string WithIndex(const std::string& args) const { return "--index " + Quote(Index()) + " " + args; }

  // One statement with bound text or blob parameters on the index, as
  // another program (or a damaged disk) would change it.
  void Sql(const std::string& sql, const std::vector<std::string>& blobs = {}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Index().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    for (std::size_t i = 0; i < blobs.size(); ++i)
      sqlite3_bind_blob(s, static_cast<int>(i + 1), blobs[i].data(), static_cast<int>(blobs[i].size()),
                        SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    EXPECT_TRUE(rc == SQLITE_DONE || rc == SQLITE_ROW) << sqlite3_errmsg(db);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  long long Count(const std::string& sql) {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(Index().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
  }
  // What the index keeps for a drawing is made stale: a run that took it
  // from there would list a block "STALE" and say reading stopped at byte
  // 424242.
  void MakeStale(const std::string& path) {
    const std::string names = std::string("\x05\0\0\0STALE", 9);
    Sql("UPDATE drawing SET names = ?1, probed = 1, loaded = 0, fail_offset = 424242 WHERE path = ?2", {names, path});
  }

  void Damage(const fs::path& lib, std::size_t page);

  TempFolder folder_;
};

// A library of drawings made in code: sound ones, cut ones and one that is
// no drawing, in two folders.
DrawingBody Body(const std::string& first, int definitions) {
  DrawingBody body;
  body.Entities = {Line(0, 0, 1, 1), Insertion(1)};
  body.Definitions.push_back(Definition(1, first, {Line(0, 0, 2, 2), Insertion(2)}));
  for (int i = 2; i <= definitions; ++i)
    body.Definitions.push_back(Definition(i, "部品" + std::to_string(i), {Arc(0, 0, i)}));
  return body;
}

void WriteDrawing(const fs::path& path, const DrawingBody& body, std::size_t cutAt = 0) {
  const bool jws = path.extension() == ".jws";
  WrittenDrawing d = jws ? WriteJws(700, body) : WriteJww(700, body);
  std::vector<std::uint8_t> bytes = cutAt != 0 ? d.Prefix(cutAt) : d.Bytes;
  WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

void WriteLibrary(const fs::path& lib) {
  WriteDrawing(lib / "a" / "touched.jww", Body("touched", 3));
  WriteDrawing(lib / "a" / "replaced.jww", Body("replaced", 3));
  WriteDrawing(lib / "a" / "grown.jws", Body("grown", 2));
  WriteDrawing(lib / "a" / "same-size.jww", Body("AAAA", 2));
  WriteDrawing(lib / "a" / "deleted.jww", Body("deleted", 2));
  WriteDrawing(lib / "a" / "witness.jww", Body("witness", 4));
  WriteDrawing(lib / "b" / "cut.jww", Body("cut", 4), 900);
  WriteDrawing(lib / "b" / "cut.jws", Body("cut", 4), 700);
  WriteFileBytes(lib / "b" / "not-a-drawing.jww", "JwwDat? no drawing at all");
  WriteDrawing(lib / "b" / "kept.jws", Body("kept", 5));
}

// The index's identities are trusted only for files that have not changed
// for two seconds.
void LetSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(2200)); }

TEST_F(IndexTest, RealDrawingsListTheSameFromTheIndexInEveryFormat) {
  if (!fs::exists(kRealDir / "expected-rows.txt")) GTEST_SKIP() << "the real drawings are not at " << kRealDir;
  const std::string folders = "'文字部品' '平面' '立面'";
  const std::vector<std::string> variants = {"",
                                             "--encoding sjis",
                                             "--format csv",
                                             "--format json",
                                             "--tree",
                                             "--format json --tree",
                                             "--jobs 4",
                                             "--limit 7",
                                             "--jobs 3 --limit 20 --format csv --encoding sjis"};
  for (const std::string& v : variants) {
    SCOPED_TRACE(v);
    fs::remove(Index());
    const CliRun fresh = Cli(v + " " + folders, kRealDir);
    EXPECT_EQ(Cli(WithIndex(v + " " + folders), kRealDir), fresh);  // the run that makes the index
    EXPECT_EQ(Cli(WithIndex(v + " " + folders), kRealDir), fresh);  // the run that uses it
  }
  EXPECT_EQ(Cli("--encoding sjis " + folders, kRealDir).Out, ReadFileBytes(kRealDir / "expected-rows.txt"));
  // The second run took them from the index: a stale entry shows.
  ASSERT_EQ(Cli(WithIndex(folders), kRealDir).Status, 0);
  MakeStale(platform::Utf8ToCp932("平面/" + fs::directory_iterator(kRealDir / "平面")->path().filename().string()));
  const CliRun stale = Cli(WithIndex("平面"), kRealDir);
  EXPECT_NE(stale.Out.find("STALE"), std::string::npos) << stale.Out;
}

TEST_F(IndexTest, EveryChangeOfAFileIsNoticed) {
  const fs::path lib = folder_ / "lib";
  WriteLibrary(lib);
  LetSettle();
  // Without --tree: the tree would read the kept definitions as well, which
  // tell a stale listing by themselves.
  const std::string args = "-r --format json .";
  const CliRun first = Cli(WithIndex(args), lib);
  EXPECT_EQ(first, Cli(args, lib));
  EXPECT_EQ(first.Status, 1);  // the cut drawings
  EXPECT_EQ(Count("SELECT count(*) FROM drawing"), 10);

  // The index is used: what it keeps for an unchanged drawing is listed.
  MakeStale("./a/witness.jww");
  const CliRun witnessed = Cli(WithIndex(args), lib);
  EXPECT_NE(witnessed.Err.find("./a/witness.jww: reading stopped at byte 424242"), std::string::npos) << witnessed.Err;

  // Every change of a file, each made so that only one part of the
  // identity tells it; what the index keeps for them is made stale first,
  // so a change that went unnoticed would show.
  for (const char* p : {"./a/witness.jww", "./a/touched.jww", "./a/replaced.jww", "./a/grown.jws", "./a/same-size.jww",
                        "./a/deleted.jww"})
    MakeStale(p);
  // touched: the same bytes, a new modification time
  fs::last_write_time(lib / "a" / "touched.jww",
                      fs::last_write_time(lib / "a" / "touched.jww") + std::chrono::seconds(1));
  // witness: rewritten with the same bytes (the same size and time, restored)
  {
    const auto time = fs::last_write_time(lib / "a" / "witness.jww");
    const std::string bytes = ReadFileBytes(lib / "a" / "witness.jww");
    WriteFileBytes(lib / "a" / "witness.jww", bytes);
    fs::last_write_time(lib / "a" / "witness.jww", time);
  }
  // replaced: another file of the same size and time renamed over it
  {
    const fs::path target = lib / "a" / "replaced.jww";
    const auto time = fs::last_write_time(target);
    WriteDrawing(folder_ / "replacement.jww", Body("REPLACED", 3));
    ASSERT_EQ(fs::file_size(folder_ / "replacement.jww"), fs::file_size(target));
    fs::last_write_time(folder_ / "replacement.jww", time);
    fs::rename(folder_ / "replacement.jww", target);
  }
  // grown: one definition more
  WriteDrawing(lib / "a" / "grown.jws", Body("grown", 3));
  // same size: another name of the same length, the old time restored
  {
    const fs::path target = lib / "a" / "same-size.jww";
    const auto time = fs::last_write_time(target);
    const auto size = fs::file_size(target);
    WriteDrawing(target, Body("BBBB", 2));
    ASSERT_EQ(fs::file_size(target), size);
    fs::last_write_time(target, time);
  }
  fs::remove(lib / "a" / "deleted.jww");
  WriteDrawing(lib / "a" / "new.jww", Body("new", 2));

  const CliRun fresh = Cli(args, lib);
  EXPECT_EQ(fresh.Out.find("STALE"), std::string::npos);
  EXPECT_NE(fresh.Out.find("REPLACED"), std::string::npos);
  EXPECT_NE(fresh.Out.find("BBBB"), std::string::npos);
  EXPECT_EQ(Cli(WithIndex(args), lib), fresh);
  EXPECT_EQ(Count("SELECT count(*) FROM drawing WHERE path = CAST('./a/deleted.jww' AS BLOB)"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM drawing"), 10);
  LetSettle();
  EXPECT_EQ(Cli(WithIndex(args), lib), fresh);
  for (const std::string& other : {std::string("-r ."), std::string("-r --tree --jobs 4 --encoding sjis ."),
                                   std::string("-r --format csv --limit 9 .")})
    EXPECT_EQ(Cli(WithIndex(other), lib), Cli(other, lib)) << other;
}

// With many jobs, the drawings the index gives unchanged are reported by the
// writer itself while the changed ones go to the readers. In any mix (none
// changed, the first, the last, every other one, all), with one job and with
// many, and with a row limit that ends the run among them, each drawing's
// listing is the kept one exactly where its file is unchanged, and the rest
// of the output follows. A drawing counts as changed here by what the index
// keeps of its size, so that the files themselves stay settled.
TEST_F(IndexTest, ManyJobsOverAPartlyChangedLibraryTakeExactlyTheUnchangedFromTheIndex) {
  const fs::path lib = folder_ / "lib";
  WriteLibrary(lib);
  LetSettle();
  const std::vector<std::string> paths = {"./a/deleted.jww",  "./a/grown.jws", "./a/replaced.jww",
                                          "./a/same-size.jww", "./a/touched.jww", "./a/witness.jww",
                                          "./b/cut.jws",       "./b/cut.jww",   "./b/kept.jws"};
  const std::vector<std::vector<std::size_t>> changes = {
      {}, {0}, {8}, {0, 2, 4, 6, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  for (const std::string& args : {std::string("-r --jobs 1 ."), std::string("-r --jobs 4 ."),
                                  std::string("-r --jobs 15 --format json ."),
                                  std::string("-r --jobs 3 --limit 11 --format csv .")}) {
    const CliRun fresh = Cli(args, lib);
    fs::remove(Index());
    // Every drawing kept, whatever the limit of the runs that follow.
    ASSERT_EQ(Cli(WithIndex("-r ."), lib), Cli("-r .", lib));
    for (const std::vector<std::size_t>& changed : changes) {
      SCOPED_TRACE(args + ", " + std::to_string(changed.size()) + " changed");
      for (const std::string& p : paths) MakeStale(p);
      for (const std::size_t c : changed)
        Sql("UPDATE drawing SET size = size + 1 WHERE path = ?1", {paths[c]});
      const CliRun run = Cli(WithIndex(args), lib);
      for (std::size_t i = 0; i < paths.size(); ++i) {
        const bool reached =
            run.Out.find(paths[i].substr(1)) != std::string::npos || run.Err.find(paths[i]) != std::string::npos;
        if (!reached) continue;  // past the row limit
        const bool isChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
        EXPECT_EQ(run.Err.find(paths[i] + ": reading stopped at byte 424242") == std::string::npos, isChanged)
            << paths[i] << "\n" << run.Err;
      }
      if (changed.size() == paths.size()) {
        EXPECT_EQ(run, fresh);
      }
    }
  }
}

// Each way the kept bytes of one drawing can be wrong: the drawing is read
// again (its rows, tree and messages as fresh) and kept anew.
TEST_F(IndexTest, WhatTheIndexKeepsBadlyIsReadAgainAndRepaired) {
  const fs::path lib = folder_ / "lib";
  WriteLibrary(lib);
  LetSettle();
  const std::string args = "-r --format json --tree .";
  const CliRun fresh = Cli(args, lib);
  ASSERT_EQ(Cli(WithIndex(args), lib), fresh);
  const std::string ofKept = "(SELECT id FROM drawing WHERE path = CAST('./b/kept.jws' AS BLOB))";
  const std::vector<std::string> damages = {
      "UPDATE drawing SET names = x'ff' WHERE path = CAST('./b/kept.jws' AS BLOB)",
      "UPDATE drawing SET names = x'0100000041' WHERE path = CAST('./b/kept.jws' AS BLOB)",  // one name of five
      "UPDATE drawing SET kind = 9 WHERE path = CAST('./b/kept.jws' AS BLOB)",
      "UPDATE drawing SET probed = 0 WHERE path = CAST('./b/kept.jws' AS BLOB)",
      "UPDATE definition SET insertions = x'0102' WHERE drawing = " + ofKept,
      "UPDATE definition SET header = x'0102' WHERE drawing = " + ofKept,
      "UPDATE definition SET fingerprint = x'0102' WHERE drawing = " + ofKept,
      "UPDATE definition SET name = x'41' WHERE position = 2 AND drawing = " + ofKept,
      "UPDATE definition SET position = 7 WHERE position = 2 AND drawing = " + ofKept,
      "DELETE FROM definition WHERE position = 4 AND drawing = " + ofKept,
      "UPDATE drawing_insertions SET insertions = x'010203' WHERE drawing = " + ofKept,
      "DELETE FROM drawing_insertions WHERE drawing = " + ofKept,
  };
  for (const std::string& damage : damages) {
    SCOPED_TRACE(damage);
    Sql(damage);
    EXPECT_EQ(Cli(WithIndex(args), lib), fresh);
    EXPECT_EQ(Cli(WithIndex(args), lib), fresh);
    EXPECT_EQ(Count("SELECT count(*) FROM definition WHERE drawing = " + ofKept), 5);
  }
  EXPECT_EQ(Cli(WithIndex("-r ."), lib), Cli("-r .", lib));
}

// Makes the index of the library, then overwrites the inside of one of its
// pages (0: the first, which holds the schema; 1: the first table's).
void IndexTest::Damage(const fs::path& lib, std::size_t page) {
  ASSERT_EQ(Cli(WithIndex("-r ."), lib).Status, 1);
  Sql("PRAGMA wal_checkpoint(TRUNCATE)");
  std::string bytes = ReadFileBytes(Index());
  ASSERT_GT(bytes.size(), 100u);
  const std::size_t stored = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  const std::size_t pageSize = stored == 1 ? 65536 : stored;
  ASSERT_GE(bytes.size(), (page + 1) * pageSize);
  for (std::size_t i = page * pageSize + 100 + 8; i < (page + 1) * pageSize; i += 7) bytes[i] = static_cast<char>(0xA5);
  WriteFileBytes(Index(), bytes);
}

TEST_F(IndexTest, AFileThatIsNoIndexIsRefusedAndLeftAsItIs) {
  const fs::path lib = folder_ / "lib";
  WriteLibrary(lib);
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a text file", [&] { WriteFileBytes(Index(), std::string(5000, 'x')); }, "not an SQLite database"},
      {"another program's database", [&] { Sql("CREATE TABLE notes (t TEXT)"); }, "another program"},
      {"an index with a damaged table", [&] { Damage(lib, 1); }, "is damaged"},
      {"an index with a damaged schema", [&] { Damage(lib, 0); }, "is damaged"},
  };
  // A damaged table is found while the walk goes on, with one job and with many:
  // still no row and no other message.
  for (const Case& c : cases) {
    for (const char* args : {"-r .", "-r --jobs 4 --format json ."}) {
      SCOPED_TRACE(std::string(c.what) + ", " + args);
      fs::remove(Index());
      fs::remove(Index().string() + "-wal");
      fs::remove(Index().string() + "-shm");
      c.make();
      const std::string before = ReadFileBytes(Index());
      const CliRun r = Cli(WithIndex(args), lib);
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Out, "");
      EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
      EXPECT_NE(r.Err.find("left as it is"), std::string::npos) << r.Err;
      EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
      EXPECT_EQ(ReadFileBytes(Index()), before);
    }
  }
}

TEST_F(IndexTest, AnIndexOfAnotherVersionIsRebuilt) {
  const fs::path lib = folder_ / "lib";
  WriteLibrary(lib);
  const CliRun fresh = Cli("-r .", lib);
  ASSERT_EQ(Cli(WithIndex("-r ."), lib), fresh);
  const long long definitions = Count("SELECT count(*) FROM definition");
  EXPECT_GT(definitions, 20);
  Sql("PRAGMA user_version = 99");
  Sql("DROP TABLE definition");
  EXPECT_EQ(Cli(WithIndex("-r ."), lib), fresh);
  EXPECT_EQ(Count("PRAGMA user_version"), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM definition"), definitions);
}

// Drawings damaged every way: cut at many places and with bytes flipped,
// from drawings with every kind of entity, nested definitions and a cycle.
void WriteDamagedDrawings(const fs::path& lib) {
  DrawingBody body;
  body.Entities = {
      Line(0, 0, 10, 10),         Arc(5, 5, 3), Point(1, 2, PlainBase(100, 1)), Text("font", "文字"), Dimension("100"),
      Solid(7, PlainBase(1, 10)), Insertion(1), Insertion(2, 5, 5, 2, 2, 0.5)};
  body.Definitions = {Definition(1, "ONE", {Line(0, 0, 1, 1), Insertion(2), Text("f", "inner")}),
                      Definition(2, "TWO@@SFIGORGFLAG", {Insertion(3), Arc(0, 0, 1)}),
                      Definition(3, "THREE", {Insertion(1), Point(0, 0)}), Definition(4, "四")};
  std::mt19937 random(7);
  int n = 0;
  for (const char* ext : {".jww", ".jws"}) {
    for (std::int32_t version : {300, 700}) {
      const WrittenDrawing d = std::string(ext) == ".jww" ? WriteJww(version, body) : WriteJws(version, body);
      const std::string whole(d.Bytes.begin(), d.Bytes.end());
      for (std::size_t cut = 1; cut < whole.size(); cut += 37)
        WriteFileBytes(lib / ("cut" + std::to_string(version)) / ("d" + std::to_string(n++) + ext),
                       whole.substr(0, cut));
      for (int flips = 0; flips < 60; ++flips) {
        std::string bytes = whole;
        for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] = static_cast<char>(random());
        WriteFileBytes(lib / ("flip" + std::to_string(version)) / ("d" + std::to_string(n++) + ext), bytes);
      }
    }
  }
}

TEST_F(IndexTest, DamagedDrawingsListTheSameFromTheIndex) {
  const fs::path lib = folder_ / "lib";
  WriteDamagedDrawings(lib);
  // Links that lead nowhere: the walk's messages about them keep their
  // places among the rows and the drawings' own messages, however long the
  // index takes to be read.
  fs::create_symlink("nowhere.jww", lib / "cut300" / "d5-dangling.jww");
  fs::create_symlink("nowhere.jws", lib / "flip700" / "a-dangling.jws");
  LetSettle();
  for (const std::string& args : {std::string("-r --format json --tree ."), std::string("-r --jobs 4 .")}) {
    SCOPED_TRACE(args);
    fs::remove(Index());
    const CliRun fresh = Cli(args, lib);
    EXPECT_EQ(fresh.Status, 1);
    EXPECT_EQ(Cli(WithIndex(args), lib), fresh);
    EXPECT_EQ(Cli(WithIndex(args), lib), fresh);
  }
}

// Enough drawings that a run takes a while, so it can be killed half-way.
void WriteManyDrawings(const fs::path& lib, int count) {
  DrawingBody body = Body("many", 6);
  for (int i = 0; i < 3000; ++i) body.Definitions[1].Entities.push_back(Line(i, 0, i, 1));
  const WrittenDrawing d = WriteJww(700, body);
  const std::string bytes(d.Bytes.begin(), d.Bytes.end());
  for (int i = 0; i < count; ++i)
    WriteFileBytes(lib / ("f" + std::to_string(i % 10)) / ("d" + std::to_string(i) + ".jww"), bytes);
}

TEST_F(IndexTest, AKilledRunLeavesAnIndexTheNextRunTrusts) {
  const fs::path lib = folder_ / "lib";
  WriteManyDrawings(lib, 3000);
  LetSettle();  // so that the next run takes what the killed one kept
  const CliRun fresh = Cli("-r .", lib);
  ASSERT_EQ(fresh.Status, 0) << fresh.Err;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(lib.c_str()) != 0) ::_exit(127);
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    ::execl(TESSARO_CLI_PATH, TESSARO_CLI_PATH, "--index", Index().c_str(), "-r", ".", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Killed once its first batches are in.
  const auto start = std::chrono::steady_clock::now();
  while (Count("SELECT count(*) FROM drawing") < 256 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  const long long kept = Count("SELECT count(*) FROM drawing");
  EXPECT_GE(kept, 256);
  EXPECT_LT(kept, 3000) << "the run ended before it was killed";
  const CliRun next = Cli(WithIndex("-r ."), lib);
  EXPECT_EQ(next, fresh);
  EXPECT_EQ(Count("SELECT count(*) FROM drawing"), 3000);
  EXPECT_EQ(Count("SELECT count(*) FROM definition"), 3000 * 6);
}

TEST_F(IndexTest, TwoRunsOnOneIndexAtOnceBothFinish) {
  const fs::path lib = folder_ / "lib";
  WriteManyDrawings(lib, 1500);
  WriteLibrary(lib / "mixed");
  const CliRun fresh = Cli("-r .", lib);
  CliRun a, b;
  std::thread other([&] { b = Cli(WithIndex("-r --jobs 2 ."), lib); });
  a = Cli(WithIndex("-r ."), lib);
  other.join();
  EXPECT_EQ(a, fresh);
  EXPECT_EQ(b, fresh);
  EXPECT_EQ(Cli(WithIndex("-r ."), lib), fresh);
}

#else

TEST(IndexTest, ThisBuildHasNoIndex) { GTEST_SKIP() << "built without SQLite: tessaro-cli has no --index"; }

#endif

}  // namespace
