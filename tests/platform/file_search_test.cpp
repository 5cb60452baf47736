/*
 * Real files, folders, links and pipes are made under a fresh temporary root, then listed or
 * looked up through the platform functions and compared with what was put there. Names go in as
 * UTF-8 and come back as CP932 bytes, so the expected names are written as bytes. Tests that rest
 * on POSIX features skip themselves on Windows. The last tests need no folder: they check the
 * program's own path, the path rules of both systems on any host, and the replaceable source of
 * the Esc key state.
 */
#include "platform/file_search.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/codepage.h"
#include "platform/key_state.h"
#include "platform/path_rules.h"

namespace fs = std::filesystem;

namespace {

// A path from UTF-8 bytes, whatever the system's narrow code page.
fs::path Utf8Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
// Goes through u8string so the bytes are UTF-8 on every system; the copy is needed because a
// u8string does not convert to a std::string.
std::string Utf8Of(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

// A fresh folder under the system's temporary folder, removed afterwards.
class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers make it unlikely that test programs running at the same time share a
    // folder.
    root_ = fs::temp_directory_path() / ("tessaro-search-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    // The error_code forms keep the cleanup from throwing. Only some tests make ro.jww, and where
    // it is absent the permissions call just sets ec. Where it exists, the write bit is given back
    // first, since Windows refuses to delete a read-only file.
    std::error_code ec;
    fs::permissions(root_ / "ro.jww", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }

  // UTF-8 relative path -> file holding bytes.
  void Put(const std::string& rel, const std::string& bytes = "x") {
    const fs::path p = root_ / Utf8Path(rel);
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // a test lists the folder. An existing file is overwritten.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Ends in a separator, so tests append a name to it directly.
  std::string Cp932Root() const { return platform::Utf8ToCp932(Utf8Of(root_)) + platform::kPathSeparator; }

  std::vector<platform::FolderEntry> List(const std::string& cp932Folder) {
    std::vector<platform::FolderEntry> entries;
    // EXPECT rather than ASSERT: ASSERT returns without a value, which a function with a result
    // cannot do.
    EXPECT_TRUE(platform::ListFolderEntries(cp932Folder, entries));
    return entries;
  }
  // Takes the name as CP932 bytes. The result points into entries, so it holds only while that
  // vector lives unchanged; it is null when no entry has the name.
  const platform::FolderEntry* Find(const std::vector<platform::FolderEntry>& entries, const std::string& name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.Name == name; });
    return it == entries.end() ? nullptr : &*it;
  }

  fs::path root_;
};

TEST_F(FileSearchTest, PosixEntriesComeSortedByTheirCp932Bytes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows lists a folder in the file system's own order";
#endif
  // UTF-8 order: b, Ω (CE A9), ア (E3 82 A2), 表 (E8 A1 A8), ｱ (EF BD B1).
  // CP932 order: b, ア (83 41), Ω (83 B6), 表 (95 5C), ｱ (B1).
  for (const char* name : {"ｱ", "表", "Ω", "b", "ア"}) Put(name);
  std::vector<std::string> names;
  for (const auto& e : List(Cp932Root())) names.push_back(e.Name);
  // The order is that of unsigned bytes: 'b' is 0x62 and comes before 0x83. Compared as signed
  // chars, the bytes from 0x80 up would come first.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "\x83\x41", "\x83\xB6", "\x95\x5C", "\xB1"}));
}

TEST_F(FileSearchTest, NamesCp932CannotHoldAreLeftOut) {
  Put("\xF0\x9F\x98\x80.jww");  // an emoji
  Put("caf\xC3\xA9.jww");       // é is not in CP932
#ifndef _WIN32
  Put("\xFF\xFE.jww");  // not even UTF-8: a Linux name is any bytes
#endif
  Put("ok.jww");
  const auto entries = List(Cp932Root());
  // ASSERT, because entries[0] is read next and must exist.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, "ok.jww");
}

TEST_F(FileSearchTest, NamesTheCodePageWouldTurnIntoOthersAreNotListedAsThem) {
  // ¥ would become '\' and — would become ―: each would stand for the other file.
  // On Windows '\' is the separator, so only the ¥ name can be there.
  const bool backslashIsAName = platform::kPathSeparator != '\\';
  if (backslashIsAName) Put("a\\b.jww");
  Put("a\xC2\xA5"
      "b.jww");
  // The file inside is there to make Put create the folder; the listing of the root shows the
  // folder alone.
  Put("d\xE2\x80\x95/x.jww");  // d―
  Put("d\xE2\x80\x94/x.jww");  // d—
  const auto entries = List(Cp932Root());
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.Name);
  std::sort(names.begin(), names.end());  // Windows keeps the file system's order
  // ― is 0x81 0x5C in CP932, the bytes that a lenient conversion would also give for —. Exactly
  // one entry may carry them.
  std::vector<std::string> listed{"d\x81\x5C"};
  if (backslashIsAName) listed.insert(listed.begin(), "a\\b.jww");
  EXPECT_EQ(names, listed);

  std::vector<platform::FolderEntry> again;
  platform::FolderListingNotes notes;
  ASSERT_TRUE(platform::ListFolderEntries(Cp932Root(), again, &notes));
  EXPECT_EQ(again.size(), listed.size());
  // With '\' allowed in names, listed has 2 names and the count is 6; on Windows it is 1 and 5.
  EXPECT_EQ(notes.EntriesMet, 4 + static_cast<int>(listed.size()));  // ".", "..", the listed and the two left out
  ASSERT_EQ(notes.Unrepresentable.size(), 2u);
  // Sorting by path puts the name starting with 'a' at index 0 and the one starting with 'd' at
  // index 1, whatever order the system gave.
  std::sort(notes.Unrepresentable.begin(), notes.Unrepresentable.end(),
            [](const auto& a, const auto& b) { return a.FsPath < b.FsPath; });
  const platform::UnrepresentableEntry& yen = notes.Unrepresentable[0];
  EXPECT_EQ(yen.FsPath, Utf8Of(root_ / Utf8Path("a\xC2\xA5"
                                                "b.jww")));
  EXPECT_FALSE(yen.IsFolder || yen.IsHidden || yen.IsSystem);
  // Only the ending is checked, which leaves open how MaskName spells the character CP932 lacks.
  EXPECT_EQ(yen.MaskName.substr(yen.MaskName.size() - 4), ".jww");
  const platform::UnrepresentableEntry& dash = notes.Unrepresentable[1];
  EXPECT_EQ(dash.FsPath, Utf8Of(root_ / Utf8Path("d\xE2\x80\x94")));
  EXPECT_TRUE(dash.IsFolder);
}

TEST_F(FileSearchTest, PosixEveryEntryMetIsCountedDotEntriesIncluded) {
#ifdef _WIN32
  GTEST_SKIP() << "a dangling symbolic link needs a privilege on Windows; file_search_win32_test counts there";
#else
  std::vector<platform::FolderEntry> entries;
  platform::FolderListingNotes notes;
  ASSERT_TRUE(platform::ListFolderEntries(Cp932Root(), entries, &notes));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(notes.EntriesMet, 2);  // "." and ".."
  Put(".hidden");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling.jww");
  ASSERT_TRUE(platform::ListFolderEntries(Cp932Root(), entries, &notes));
  EXPECT_EQ(entries.size(), 1u);
  // The two dot entries, .hidden and the dangling link make 4, though only .hidden is listed: an
  // entry is counted even when it is then dropped.
  EXPECT_EQ(notes.EntriesMet, 4);
  EXPECT_TRUE(notes.Unrepresentable.empty());
  // A folder that cannot be read leaves the notes empty.
  EXPECT_FALSE(platform::ListFolderEntries(Cp932Root() + "missing/", entries, &notes));
  // The same notes object held 4 before the call, so this shows that a failed listing resets it.
  EXPECT_EQ(notes.EntriesMet, 0);
#endif
}

TEST_F(FileSearchTest, PosixReadOnlyMeansNoWriteBitForAnyone) {
#ifdef _WIN32
  GTEST_SKIP() << "mode bits are POSIX; Windows has the read-only attribute (file_search_win32_test)";
#endif
  struct Case {
    fs::perms mode;
    bool readOnly;
  };
  using P = fs::perms;
  // Any one write bit is enough to make the file writable, the group's or the others' as much as
  // the owner's. Mode none is read-only too, and the file is still listed, as listing needs no
  // right to read it.
  for (const Case& c :
       {Case{P::owner_read | P::group_read | P::others_read, true}, Case{P::owner_read, true}, Case{P::none, true},
        Case{P::owner_read | P::owner_write, false}, Case{P::owner_read | P::group_write, false},
        Case{P::others_write, false}, Case{P::owner_write, false}}) {
    Put("ro.jww");
    fs::permissions(root_ / "ro.jww", c.mode);
    const auto entries = List(Cp932Root());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].IsReadOnly, c.readOnly) << static_cast<int>(c.mode);
    // Without the owner's write bit, Put could not reopen the file in the next round unless run as
    // root.
    fs::permissions(root_ / "ro.jww", P::owner_all);
  }
}

TEST_F(FileSearchTest, PosixAttributesSizeAndKinds) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs, dot-file hiding and symbolic links are POSIX; file_search_win32_test has the attributes";
#else
  Put("plain.jww", "0123456789");
  Put(".hidden.jww");
  Put("ro.jww");
  fs::create_directory(root_ / "dir");
  fs::create_directory_symlink(root_ / "dir", root_ / "dirlink");
  fs::create_symlink(root_ / "plain.jww", root_ / "filelink.jww");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling.jww");
  ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
  fs::permissions(root_ / "ro.jww", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const auto entries = List(Cp932Root());
  // A link whose target is missing is left out of the list, while links to a file or a folder are
  // listed as what they lead to.
  EXPECT_EQ(Find(entries, "dangling.jww"), nullptr);
  EXPECT_EQ(Find(entries, "."), nullptr);
  EXPECT_EQ(Find(entries, ".."), nullptr);

  const auto* plain = Find(entries, "plain.jww");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Size, 10u);
  EXPECT_TRUE(plain->IsArchive);
  EXPECT_FALSE(plain->IsFolder || plain->IsHidden || plain->IsSystem || plain->IsReadOnly);

  const auto* hidden = Find(entries, ".hidden.jww");
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->IsHidden);

  // Read-only means no write bit for anyone, whoever runs the listing (root
  // may write anything, yet the file is read-only all the same).
  const auto* ro = Find(entries, "ro.jww");
  ASSERT_NE(ro, nullptr);
  EXPECT_TRUE(ro->IsReadOnly);

  const auto* dir = Find(entries, "dir");
  const auto* dirLink = Find(entries, "dirlink");
  ASSERT_NE(dir, nullptr);
  ASSERT_NE(dirLink, nullptr);
  EXPECT_TRUE(dir->IsFolder && dirLink->IsFolder);
  EXPECT_FALSE(dir->IsArchive);
  // The link and the folder it leads to share one identity, so code comparing identities can tell
  // that two names reach the same folder.
  EXPECT_EQ(dir->Identity, dirLink->Identity);
  platform::FolderIdentity direct;
  ASSERT_TRUE(platform::FolderIdentityOf(Cp932Root() + "dir", direct));
  EXPECT_EQ(direct, dir->Identity);

  const auto* fileLink = Find(entries, "filelink.jww");
  ASSERT_NE(fileLink, nullptr);
  EXPECT_TRUE(fileLink->IsArchive);
  // The size is that of the target, the ten bytes of plain.jww, not the length of the path kept in
  // the link.
  EXPECT_EQ(fileLink->Size, 10u);

  const auto* pipe = Find(entries, "pipe");
  ASSERT_NE(pipe, nullptr);
  // A FIFO stands for what is neither file nor folder: it is listed, but as a system entry.
  EXPECT_TRUE(pipe->IsSystem);
  EXPECT_FALSE(pipe->IsArchive || pipe->IsFolder);
#endif
}

TEST_F(FileSearchTest, PosixWriteTimeIsLocalWithSecondsRoundedDownToEven) {
#ifdef _WIN32
  GTEST_SKIP() << "utimensat is POSIX; file_search_win32_test sets the FILETIME";
#else
  struct Case {
    int hour, minute, second;
    long nanos;
    int shownSecond;
  };
  // The fraction is dropped and the second goes down to an even one: 27.999999999 gives 26, not
  // 28, and 59 gives 58, so the minute, hour and day never move.
  for (const Case& c :
       {Case{10, 15, 27, 999999999, 26}, Case{10, 15, 28, 0, 28}, Case{23, 59, 59, 500, 58}, Case{0, 0, 1, 0, 0}}) {
    Put("t.jww");
    std::tm local{};
    local.tm_year = 2023 - 1900;
    local.tm_mon = 3;  // April
    local.tm_mday = 5;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    // A negative value lets mktime work out whether summer time applies on that date, so the hour
    // set is the hour read back in any time zone.
    local.tm_isdst = -1;
    // The first element is the access time, the second the write time that the listing reports.
    const timespec times[2] = {{std::mktime(&local), c.nanos}, {std::mktime(&local), c.nanos}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root_ / "t.jww").c_str(), times, 0), 0);
    const auto entries = List(Cp932Root());
    ASSERT_EQ(entries.size(), 1u);
    const platform::WriteTime& t = entries[0].LastWrite;
    EXPECT_EQ(t.Year, 2023);
    EXPECT_EQ(t.Month, 4);
    EXPECT_EQ(t.Day, 5);
    EXPECT_EQ(t.Hour, c.hour);
    EXPECT_EQ(t.Minute, c.minute);
    EXPECT_EQ(t.Second, c.shownSecond) << c.second;
  }
#endif
}

TEST_F(FileSearchTest, AFolderThatCannotBeReadListsNothing) {
  Put("file.jww");
  // Starts with three entries to show that a failed call empties the vector.
  std::vector<platform::FolderEntry> entries(3);
  EXPECT_FALSE(platform::ListFolderEntries(Cp932Root() + "missing" + platform::kPathSeparator, entries));
  EXPECT_TRUE(entries.empty());
  // A file's path with a separator after it does not pass for a folder.
  EXPECT_FALSE(platform::ListFolderEntries(Cp932Root() + "file.jww" + platform::kPathSeparator, entries));
  EXPECT_FALSE(platform::ListFolderEntries("", entries));
  EXPECT_FALSE(platform::ListFolderEntries("\x81", entries));  // an unfinished CP932 character
}

TEST_F(FileSearchTest, PosixExistenceTests) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder link needs a privilege on Windows; file_search_win32_test tests existence there";
#endif
  Put("表/plan.jww");
  fs::create_directory_symlink(root_ / "表", root_ / "link");
  const std::string r = Cp932Root();
  // The second byte equals '\', so these paths also show that the character is not split there.
  const std::string hyo = "\x95\x5C";
  struct Case {
    std::string path;
    bool file, folder;
  };
  // Links are followed, both at the end of a path and inside it. A separator after a folder is
  // accepted, but after a file it makes the path neither file nor folder.
  for (const Case& c :
       {Case{r + hyo + "/plan.jww", true, false}, Case{r + hyo, false, true}, Case{r + hyo + "/", false, true},
        Case{r + "link", false, true}, Case{r + "link/plan.jww", true, false},
        Case{r + hyo + "/plan.jww/", false, false}, Case{r + "missing", false, false}, Case{"", false, false}}) {
    EXPECT_EQ(platform::FileExists(c.path), c.file) << platform::Cp932ToUtf8(c.path);
    EXPECT_EQ(platform::FolderExists(c.path), c.folder) << platform::Cp932ToUtf8(c.path);
  }
  platform::FolderIdentity id;
  EXPECT_FALSE(platform::FolderIdentityOf(r + hyo + "/plan.jww", id));
}

TEST(ExecutablePath, NamesThisTestProgram) {
  const std::string exe = platform::ExecutablePath();
  ASSERT_FALSE(exe.empty());
  // The path comes as CP932 bytes, so it is turned into UTF-8 before a filesystem path is built
  // from it.
  const fs::path path = Utf8Path(platform::Cp932ToUtf8(exe));
  EXPECT_TRUE(path.is_absolute()) << exe;
  // The stem has no extension, so the check holds with or without .exe; it fails if the test
  // program is given another name.
  EXPECT_EQ(path.stem(), "test_platform");
  EXPECT_TRUE(platform::FileExists(exe));
}

TEST(PathRules, BreaksAreFoundOnlyWhereACharacterStarts) {
  using platform::kPosixPathRules;
  using platform::kWindowsPathRules;
  using platform::LastPathBreak;
  constexpr auto npos = std::string_view::npos;
  const std::string hyo = "\x95\x5C";  // 表: its second byte is '\'
  struct Case {
    std::string path;
    std::size_t windows, posix;
  };
  // The numbers are byte offsets. In "C:\data\表" the break is at 7, and the 0x5C at 9 is skipped
  // as the second half of 表. In "/a/b\c:d" Windows rules find the colon at 6, as '/' is no break
  // there, and POSIX rules find the slash at 2. A lead byte with nothing after it is no break.
  for (const Case& c : {Case{"C:\\data\\" + hyo, 7, npos}, Case{"C:\\" + hyo + "\\x", 5, npos},
                        Case{"C:" + hyo, 1, npos}, Case{hyo, npos, npos}, Case{"/a/b\\c:d", 6, 2},
                        Case{"/a/" + hyo + "/", npos, 5}, Case{"\x95", npos, npos}, Case{"a\\\x95", 1, npos}}) {
    EXPECT_EQ(LastPathBreak(c.path, kWindowsPathRules), c.windows) << platform::Cp932ToUtf8(c.path);
    EXPECT_EQ(LastPathBreak(c.path, kPosixPathRules), c.posix) << platform::Cp932ToUtf8(c.path);
  }
  EXPECT_TRUE(platform::EndsWithPathSeparator("C:\\data\\", kWindowsPathRules));
  EXPECT_FALSE(platform::EndsWithPathSeparator("C:\\" + hyo, kWindowsPathRules));
  // A colon counts as a break for LastPathBreak but not as a separator at the end of a path.
  EXPECT_FALSE(platform::EndsWithPathSeparator("C:", kWindowsPathRules));
  EXPECT_TRUE(platform::EndsWithPathSeparator("/data/", kPosixPathRules));
  EXPECT_FALSE(platform::EndsWithPathSeparator("/data\\", kPosixPathRules));
#ifdef _WIN32
  EXPECT_EQ(platform::kPathSeparator, '\\');
#else
  EXPECT_EQ(platform::kPathSeparator, '/');
#endif
}

TEST(EscKeySource, DefaultsToNeverDownAndFollowsTheInstalledSource) {
  EXPECT_FALSE(platform::EscKeyDown());
  int calls = 0;
  // The source is shared by the whole program and this one refers to a local variable, so it must
  // be removed before the test returns. It answers true on its third call only, which shows that
  // each EscKeyDown asks afresh.
  platform::SetEscKeySource([&calls] { return ++calls == 3; });
  EXPECT_FALSE(platform::EscKeyDown());
  EXPECT_FALSE(platform::EscKeyDown());
  EXPECT_TRUE(platform::EscKeyDown());
  EXPECT_FALSE(platform::EscKeyDown());
  platform::SetEscKeySource(nullptr);
  EXPECT_FALSE(platform::EscKeyDown());
  // Four questions reached the source; the one after its removal did not.
  EXPECT_EQ(calls, 4);
}

}  // namespace
