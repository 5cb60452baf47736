#include "support/file_f.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include "fixtures/test_files.h"
#include "platform/codepage.h"
#include "platform/key_state.h"
#include "platform/path_rules.h"

namespace fs = std::filesystem;
using fixtures::Utf8Of;
using fixtures::Utf8Path;

namespace {

const std::string kHyo = "\x95\x5C";  // 表: its second byte is the backslash

// A path written with '/' in the system's own separator. No CP932 second byte
// is '/', so this works on CP932 text too.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PathHelpers, SplitAndExtensionTable) {
  struct Case {
    std::string path, folder, name, ext, changed;  // changed: ChangeExt(path, ".dat")
  };
  // Written with '/', which stands for the system's separator.
  std::vector<Case> cases{
      Case{"/a/b/plan.jww", "/a/b/", "plan.jww", ".JWW", "/a/b/plan.dat"},
      Case{"/a/v1.2/readme", "/a/v1.2/", "readme", "", "/a/v1.2/readme.dat"},
      Case{"/a/b.c/d.e.jWs", "/a/b.c/", "d.e.jWs", ".JWS", "/a/b.c/d.e.dat"},
      Case{"plan", "", "plan", "", "plan.dat"},
      Case{"plan.", "", "plan.", ".", "plan.dat"},
      Case{"/a/b/", "/a/b/", "", "", "/a/b/.dat"},
      Case{"/" + kHyo + "/" + kHyo + ".jww", "/" + kHyo + "/", kHyo + ".jww", ".JWW", "/" + kHyo + "/" + kHyo + ".dat"},
      // Full-width letters are upper-cased; a second byte never is (0x83 0x61 is ヂ).
      Case{"/d/p.\x82\x81\x83\x61", "/d/", "p.\x82\x81\x83\x61", ".\x82\x60\x83\x61", "/d/p.dat"},
  };
  for (Case& c : cases) {
    for (std::string* text : {&c.path, &c.folder, &c.changed}) *text = Native(*text);
  }
#ifdef _WIN32
  // A drive colon ends the folder part too.
  cases.push_back(Case{"C:plan.jww", "C:", "plan.jww", ".JWW", "C:plan.dat"});
  cases.push_back(
      Case{"C:\\" + kHyo + ".v2\\x.jw", "C:\\" + kHyo + ".v2\\", "x.jw", ".JW", "C:\\" + kHyo + ".v2\\x.dat"});
#else
  // On Linux '\' and ':' are name characters.
  cases.push_back(Case{"/d/C:\\x.jw", "/d/", "C:\\x.jw", ".JW", "/d/C:\\x.dat"});
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(FilePathOf(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(UpperFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ChangeExt(c.path, ".dat"), c.changed) << c.path;
  }
  EXPECT_EQ(ChangeExt(Native("/a/b/plan.jww"), ""), Native("/a/b/plan"));
  EXPECT_EQ(ChangeExt(Native("/a/v1.2/readme"), ""), Native("/a/v1.2/readme"));
}

// A fresh folder under the system's temporary folder, removed afterwards.
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("tessaro-listing-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
    ClearListings();
  }
  void TearDown() override {
    platform::SetEscKeySource(nullptr);
    ClearListings();
    ClearLeftOutNames();
    ClearUnreadNames();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void Put(const std::string& utf8Rel, const std::string& bytes = "x") {
    const fs::path p = root_ / Utf8Path(utf8Rel);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  void Folder(const std::string& utf8Rel) { fs::create_directories(root_ / Utf8Path(utf8Rel)); }
  // Hides an entry whose name starts with '.': Linux hides it by that name,
  // Windows by the hidden attribute, which it sets here.
  void Hide(const std::string& utf8Rel) {
#ifdef _WIN32
    const fs::path p = root_ / Utf8Path(utf8Rel);
    ASSERT_TRUE(::SetFileAttributesW(p.c_str(), ::GetFileAttributesW(p.c_str()) | FILE_ATTRIBUTE_HIDDEN)) << utf8Rel;
#else
    ASSERT_EQ(FileNameOf(utf8Rel).front(), '.') << utf8Rel;
#endif
  }
  // The CP932 path of the root, with the separator the listing routines expect.
  std::string Top() const { return platform::Utf8ToCp932(Utf8Of(root_)) + kPathSeparator; }
  // A CP932 path below the root, written with '/'.
  std::string Under(const std::string& cp932Rel) const { return Top() + Native(cp932Rel); }
  // The file-system path (UTF-8) of an entry of the root, as LeftOutNames records it.
  std::string FsPathOf(const std::string& utf8Name) const { return Utf8Of(root_) + kPathSeparator + utf8Name; }

  static std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < FileListCount; ++i) names.push_back(FileList[static_cast<std::size_t>(i)].Name);
    return names;
  }
  static std::vector<std::string> TreeNames() {
    std::vector<std::string> names;
    for (int i = 0; i < FolderTreeCount; ++i) names.push_back(FolderTree[static_cast<std::size_t>(i)].Name);
    return names;
  }

  fs::path root_;
};

TEST_F(ListingTest, MaskMatchesAsTheSystemSearchDoes) {
  for (const char* name : {"plan.jww", "PLAN2.JWS", "plan.jwk", "plan.jw", "note.txt", "x.jww.bak", ".hidden.jww",
                           "README", "a.b.Jwc", "plan1.jww"})
    Put(name);
  Hide(".hidden.jww");
  // The names in byte order; the order of the listing itself is another test's.
  struct Case {
    std::string mask;
    std::vector<std::string> names;
  };
  for (const Case& c : {
           // The star runs across dots: x.jww.bak matches, its extension is .BAK.
           Case{"*.jw*", {"PLAN2.JWS", "a.b.Jwc", "plan.jw", "plan.jwk", "plan.jww", "plan1.jww", "x.jww.bak"}},
           Case{"*.JWW", {"plan.jww", "plan1.jww"}},
           Case{"*.*",
                {"PLAN2.JWS", "README", "a.b.Jwc", "note.txt", "plan.jw", "plan.jwk", "plan.jww", "plan1.jww",
                 "x.jww.bak"}},
           Case{"*",
                {"PLAN2.JWS", "README", "a.b.Jwc", "note.txt", "plan.jw", "plan.jwk", "plan.jww", "plan1.jww",
                 "x.jww.bak"}},
           Case{"p?an*", {"PLAN2.JWS", "plan.jw", "plan.jwk", "plan.jww", "plan1.jww"}},
           Case{"readme.*", {"README"}},
           Case{"*.jw", {"plan.jw"}},
           Case{"*.dxf", {}},
       }) {
    EXPECT_EQ(ListFiles(Top(), c.mask, false), static_cast<int>(c.names.size())) << c.mask;
    EXPECT_EQ(Sorted(ListedNames()), c.names) << c.mask;
  }
}

TEST_F(ListingTest, PosixListFilesKeepsTheByteOrderOfTheNames) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows lists a folder in the file system's own order";
#endif
  for (const char* name : {"b.jww", "README", "a.b.Jwc", "PLAN2.JWS", "_x.jww", "表.jww", "A.jww"}) Put(name);
  ASSERT_EQ(ListFiles(Top(), "*", false), 7);
  EXPECT_EQ(ListedNames(),
            (std::vector<std::string>{"A.jww", "PLAN2.JWS", "README", "_x.jww", "a.b.Jwc", "b.jww", kHyo + ".jww"}));
}

TEST_F(ListingTest, RecordsCarryPathExtensionSizeAndKind) {
  Put("plan.jww", "0123456789");
  Put("表.jww", "abc");
  Put("sub/inner.jww");
  ASSERT_EQ(ListFiles(Top(), "*.jw*", false), 2);
  const TFileListFormat& plan = FileList[0];
  EXPECT_EQ(plan.Name, "plan.jww");
  EXPECT_EQ(plan.FullPath, Top() + "plan.jww");
  EXPECT_EQ(plan.Ext, ".JWW");
  EXPECT_EQ(plan.Size, 10);
  EXPECT_EQ(plan.IsArchive, 1);
  EXPECT_EQ(plan.IsFolder, 0);
  const TFileListFormat& hyo = FileList[1];
  EXPECT_EQ(hyo.Name, kHyo + ".jww");
  EXPECT_EQ(hyo.FullPath, Top() + kHyo + ".jww");
  EXPECT_EQ(hyo.Ext, ".JWW");
  EXPECT_EQ(hyo.Size, 3);
  EXPECT_TRUE(FileExistsAt(hyo.FullPath));
  EXPECT_FALSE(FolderExistsAt(hyo.FullPath));
  EXPECT_TRUE(FolderExistsAt(Under("sub")));
  EXPECT_FALSE(FileExistsAt(Under("sub")));
}

TEST_F(ListingTest, FoldersOnlyWhenAsked) {
  Folder("A");
  Folder("B.jwfolder");
  Folder(".hidden");
  Hide(".hidden");
  EXPECT_EQ(ListFiles(Top(), "*.*", false), 0);
  ASSERT_EQ(ListFiles(Top(), "*.*", true), 2);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A", "B.jwfolder"}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(FileList[static_cast<std::size_t>(i)].IsFolder, 1);
    EXPECT_EQ(FileList[static_cast<std::size_t>(i)].IsArchive, 0);
  }
  EXPECT_EQ(FileList[1].Ext, ".JWFOLDER");
}

TEST_F(ListingTest, ListGrowsInStepsOfAHundred) {
  for (int i = 0; i < 250; ++i) Put("f" + std::to_string(1000 + i) + ".jww");
  EXPECT_EQ(ListFiles(Top(), "*.jw*", false), 250);
  EXPECT_EQ(FileListCount, 250);
  EXPECT_EQ(FileList.size(), 300u);
  EXPECT_EQ(FileList[249].Name, "f1249.jww");
  EXPECT_TRUE(FileList[250].Name.empty());

  // A later listing replaces the earlier one; a missing folder lists nothing.
  EXPECT_EQ(ListFiles(Top(), "f1000.*", false), 1);
  EXPECT_EQ(FileList.size(), 100u);
  EXPECT_EQ(ListFiles(Under("missing/"), "*.*", true), 0);
  EXPECT_EQ(FileListCount, 0);
  EXPECT_TRUE(FileList.empty());
}

TEST_F(ListingTest, SizeIsTheLowThirtyTwoBitsSigned) {
  Put("big.jww");
  fs::resize_file(root_ / "big.jww", 3ull << 30);  // sparse: 3 GiB
  ASSERT_EQ(ListFiles(Top(), "*.jww", false), 1);
  EXPECT_EQ(FileList[0].Size, -1073741824);
}

// Sets the last write of a file or a folder. The library cannot set a
// folder's on Windows (its utime opens files only); the system call can.
void SetWriteTime(const fs::path& path, std::chrono::system_clock::time_point when) {
#ifdef _WIN32
  // FILETIME counts 100 ns steps from 1601-01-01, 11644473600 s before 1970-01-01.
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
  const long long ticks =
      std::chrono::duration_cast<Ticks>(when.time_since_epoch()).count() + 11644473600LL * 10000000LL;
  const FILETIME ft{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  HANDLE h = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &ft)) << path;
  ::CloseHandle(h);
#else
  fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
#endif
}

TEST_F(ListingTest, DateAndTimeTextsInTwoSecondSteps) {
  struct Case {
    int month, day, hour, minute, second;
    std::string date, time;
  };
  for (const Case& c :
       {Case{4, 5, 10, 15, 27, "2023/04/05", "10:15:26"}, Case{12, 31, 23, 59, 59, "2023/12/31", "23:59:58"},
        Case{1, 1, 0, 0, 0, "2023/01/01", "00:00:00"}, Case{7, 9, 8, 7, 6, "2023/07/09", "08:07:06"}}) {
    Put("t.jww");
    std::tm local{};
    local.tm_year = 2023 - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    local.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(900);
    SetWriteTime(root_ / "t.jww", when);
    Folder("d");
    SetWriteTime(root_ / "d", when);
    ASSERT_EQ(ListFiles(Top(), "t.jww", false), 1);
    EXPECT_EQ(FileList[0].DateText, c.date);
    EXPECT_EQ(FileList[0].TimeText, c.time);
    ASSERT_EQ(ListFolderTree(Top()), 1);
    EXPECT_EQ(FolderTree[0].DateText, c.date);
    EXPECT_EQ(FolderTree[0].TimeText, c.time);
  }
}

TEST_F(ListingTest, FolderTreeIsBreadthFirstWithParentsAndDepths) {
  // Names in the same order by their bytes and by NTFS's rule, which ignores
  // letter case: the order of each level is the file system's.
  for (const char* f : {"A/A1", "A/A2/deep", "B/B1", ".H/inner", "A/.hidden"}) Folder(f);
  Hide(".H");
  Hide("A/.hidden");
  Put("A/file.jww");
  Put("top.jww");
  ASSERT_EQ(ListFolderTree(Top()), 6);
  EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "B", "A1", "A2", "B1", "deep"}));
  const std::vector<int> parents{-1, -1, 0, 0, 1, 3}, depths{0, 0, 1, 1, 1, 2};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(FolderTree[i].ParentIndex, parents[i]) << i;
    EXPECT_EQ(FolderTree[i].Depth, depths[i]) << i;
  }
  EXPECT_EQ(FolderTree[0].ParentPath, Top());
  EXPECT_EQ(FolderTree[0].FullPath, Under("A"));
  EXPECT_EQ(FolderTree[5].ParentPath, Under("A/A2/"));
  EXPECT_EQ(FolderTree[5].FullPath, Under("A/A2/deep"));
  EXPECT_EQ(FolderTree.size(), 100u);

  // A later walk replaces the earlier one; a missing top folder has no subfolders.
  EXPECT_EQ(ListFolderTree(Under("B/")), 1);
  EXPECT_EQ(FolderTree[0].FullPath, Under("B/B1"));
  EXPECT_EQ(FolderTree[0].ParentIndex, -1);
  EXPECT_EQ(ListFolderTree(Under("missing/")), 0);
  EXPECT_TRUE(FolderTree.empty());

  ClearListings();
  EXPECT_EQ(FolderTreeCount, 0);
  EXPECT_EQ(FileListCount, 0);
}

TEST_F(ListingTest, FolderTreeWithJapaneseNames) {
  Folder("表/図面");
  ASSERT_EQ(ListFolderTree(Top()), 2);
  EXPECT_EQ(FolderTree[1].FullPath, Under(kHyo + "/" + platform::Utf8ToCp932("図面")));
  EXPECT_EQ(FolderTree[1].ParentPath, Under(kHyo + "/"));
  EXPECT_TRUE(FolderExistsAt(FolderTree[1].FullPath));
}

TEST_F(ListingTest, PosixLinksBackUpThePathAreNotEntered) {
#ifdef _WIN32
  GTEST_SKIP() << "folder symbolic links need a privilege on Windows, and Wine cannot make them";
#endif
  Folder("A/A1");
  Folder("B");
  fs::create_directory_symlink(root_, root_ / "A/A1/up");      // back to the top
  fs::create_directory_symlink(root_ / "A", root_ / "B/toA");  // to a folder listed already, not an ancestor
  fs::create_directory_symlink(root_ / "B", root_ / "B/self");
  fs::create_directory_symlink("/nonexistent-tessaro", root_ / "B/dangling");
  ASSERT_EQ(ListFolderTree(Top()), 5);
  EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "B", "A1", "toA", "A1"}));
  // A is listed twice, as itself and behind the link, like a folder named in two rows.
  EXPECT_EQ(FolderTree[3].FullPath, Top() + "B/toA");
  EXPECT_EQ(FolderTree[4].FullPath, Top() + "B/toA/A1");
  EXPECT_EQ(FolderTree[4].ParentIndex, 3);
  EXPECT_EQ(FolderTree[4].Depth, 2);
}

TEST_F(ListingTest, PosixAFolderBehindALinkThatSortsFirstIsStillListed) {
#ifdef _WIN32
  GTEST_SKIP() << "folder symbolic links need a privilege on Windows, and Wine cannot make them";
#endif
  Put("sub/x.jww");
  Folder("sub/inner");
  fs::create_directory_symlink(root_ / "sub", root_ / "alias");
  ASSERT_EQ(ListFolderTree(Top()), 4);
  std::vector<std::string> paths;
  for (int i = 0; i < FolderTreeCount; ++i) paths.push_back(FolderTree[static_cast<std::size_t>(i)].FullPath);
  EXPECT_EQ(paths,
            (std::vector<std::string>{Top() + "alias", Top() + "sub", Top() + "alias/inner", Top() + "sub/inner"}));
}

TEST_F(ListingTest, PosixLinksBetweenSiblingsEndWhereTheyWouldTurnBack) {
#ifdef _WIN32
  GTEST_SKIP() << "folder symbolic links need a privilege on Windows, and Wine cannot make them";
#endif
  Folder("A");
  Folder("B");
  fs::create_directory_symlink(root_ / "B", root_ / "A/toB");
  fs::create_directory_symlink(root_ / "A", root_ / "B/toA");
  // A/toB/toA would be A again, an ancestor of A/toB; likewise B/toA/toB.
  ASSERT_EQ(ListFolderTree(Top()), 4);
  EXPECT_EQ(FolderTree[2].FullPath, Top() + "A/toB");
  EXPECT_EQ(FolderTree[3].FullPath, Top() + "B/toA");
}

TEST_F(ListingTest, PosixATreeOfLinksIsCutAtTheFolderLimit) {
#ifdef _WIN32
  GTEST_SKIP() << "folder symbolic links need a privilege on Windows, and Wine cannot make them";
#endif
  // Ten levels, each holding two links to the next: 2 + 4 + ... + 512 paths.
  for (int level = 0; level < 10; ++level) Folder("L" + std::to_string(level));
  for (int level = 0; level < 9; ++level) {
    const fs::path next = root_ / ("L" + std::to_string(level + 1));
    fs::create_directory_symlink(next, root_ / ("L" + std::to_string(level)) / "a");
    fs::create_directory_symlink(next, root_ / ("L" + std::to_string(level)) / "b");
  }
  EXPECT_EQ(ListFolderTree(Top() + "L0/"), 1022);
  EXPECT_EQ(FolderTree[1021].FullPath, Top() + "L0/b/b/b/b/b/b/b/b/b");
  EXPECT_EQ(ListFolderTree(Top() + "L0/", 100), 100);
  EXPECT_EQ(FolderTreeCount, 100);
  EXPECT_EQ(FolderTree[99].Depth, 5);  // 2 + 4 + 8 + 16 + 32 = 62 folders above depth 5
  EXPECT_EQ(kFolderTreeLimit, 1000000);
}

TEST_F(ListingTest, NamesCp932CannotHoldAreLeftOutAndRecorded) {
#ifdef _WIN32
  const std::string plain = "a_b.jww";  // '\' cannot be in a Windows name
#else
  const std::string plain = "a\\b.jww";
#endif
  Put(plain);
  Put("a\xC2\xA5"
      "b.jww");             // ¥: would read as a\b.jww
  Put("caf\xC3\xA9.txt");   // not a drawing: not what "*.jw*" would list
  Put(".caf\xC3\xA9.jww");  // hidden
  Hide(".caf\xC3\xA9.jww");
  Put("d\xE2\x80\x95/x.jww");  // d― (U+2015)
  Put("d\xE2\x80\x94/y.jww");  // d— (U+2014): would be entered as d―
  Put("d\xE2\x80\x94/in\xC3\xA9/z.jww");
  ClearLeftOutNames();
  ASSERT_EQ(ListFiles(Top(), "*.jw*", false), 1);
  EXPECT_EQ(FileList[0].Name, plain);
  EXPECT_EQ(LeftOutNames, (std::vector<std::string>{FsPathOf("a\xC2\xA5"
                                                             "b.jww")}));

  // The record goes on across listings until it is cleared.
  ASSERT_EQ(ListFolderTree(Top()), 1);
  EXPECT_EQ(FolderTree[0].Name, "d\x81\x5C");
  ASSERT_EQ(LeftOutNames.size(), 2u);
  EXPECT_EQ(LeftOutNames[1], FsPathOf("d\xE2\x80\x94"));
  ASSERT_EQ(ListFiles(Under("d\x81\x5C/"), "*.*", true), 1);
  EXPECT_EQ(FileList[0].Name, "x.jww");
  EXPECT_EQ(LeftOutNames.size(), 2u);

  ClearLeftOutNames();
  EXPECT_EQ(ListFiles(Top(), "*.*", true), 2);  // the plain name and d―
  EXPECT_EQ(LeftOutNames.size(), 3u);           // a¥b.jww, café.txt and d—
  ClearLeftOutNames();
  EXPECT_TRUE(LeftOutNames.empty());
}

TEST_F(ListingTest, PosixNamesWithControlCharactersAreLeftOutAndRecorded) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses control characters in names";
#endif
  // A tab, a line end and an escape would break a row or drive a terminal;
  // 0x7F is a control character too. The folder is left out with what it holds.
  for (const char* name : {"ok.jww", "t\tab.jww", "l\nf.jww", "e\x1b[31m.jws", "del\x7f.jww", "d\tir/in.jww"})
    Put(name);
  Folder("fine");
  ASSERT_EQ(ListFiles(Top(), "*.jw*", false), 1);
  EXPECT_EQ(FileList[0].Name, "ok.jww");
  EXPECT_EQ(Sorted(LeftOutNames), Sorted({FsPathOf("t\tab.jww"), FsPathOf("l\nf.jww"), FsPathOf("e\x1b[31m.jws"),
                                          FsPathOf("del\x7f.jww")}));
  ClearLeftOutNames();
  ASSERT_EQ(ListFolderTree(Top()), 1);
  EXPECT_EQ(FolderTree[0].Name, "fine");
  EXPECT_EQ(LeftOutNames, (std::vector<std::string>{FsPathOf("d\tir")}));
}

TEST_F(ListingTest, PosixEntriesThatCannotBeReadAreRecorded) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  Put("ok.jww");
  fs::create_symlink(root_ / "nowhere.jww", root_ / "dangling.jww");
  fs::create_symlink(root_ / "loop.jws", root_ / "loop.jws");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling.txt");  // not what the mask asks for
  ASSERT_EQ(ListFiles(Top(), "*.jw*", false), 1);
  ASSERT_EQ(UnreadNames.size(), 2u);
  EXPECT_EQ(UnreadNames[0].FsPath, FsPathOf("dangling.jww"));
  EXPECT_EQ(UnreadNames[1].FsPath, FsPathOf("loop.jws"));
  EXPECT_FALSE(UnreadNames[0].IsFolder);
  EXPECT_FALSE(UnreadNames[1].IsFolder);

  // A subfolder without read rights is listed, but what it holds cannot be:
  // the walk says so (root reads every folder, so this half needs a user).
  if (::geteuid() == 0) return;
  Put("closed/deeper/x.jww");
  fs::permissions(root_ / "closed", fs::perms::owner_read, fs::perm_options::remove);
  ClearUnreadNames();
  const int listed = ListFolderTree(Top());
  fs::permissions(root_ / "closed", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(listed, 1);
  ASSERT_EQ(UnreadNames.size(), 1u);
  EXPECT_EQ(UnreadNames[0].FsPath, FsPathOf("closed"));
  EXPECT_TRUE(UnreadNames[0].IsFolder);
#endif
}

TEST_F(ListingTest, TheTreeWalkTellsWhenItStoppedAtTheFolderLimit) {
  for (const char* name : {"a/x", "b", "c"}) Folder(name);
  bool stopped = true;
  EXPECT_EQ(ListFolderTree(Top(), 4, &stopped), 4);
  EXPECT_FALSE(stopped);  // exactly four: nothing was left
  EXPECT_EQ(ListFolderTree(Top(), 3, &stopped), 3);
  EXPECT_TRUE(stopped);
}

TEST_F(ListingTest, EscIsPolledForEveryEntryMetDotEntriesIncluded) {
  // An empty top folder still has "." and "..": ESC held over it stops the walk.
  platform::SetEscKeySource([] { return true; });
  EXPECT_EQ(ListFolderTree(Top()), -1);
  int calls = 0;
  platform::SetEscKeySource([&calls] { return ++calls == 0; });
  EXPECT_EQ(ListFolderTree(Top()), 0);
  EXPECT_EQ(calls, 2);
  // Hidden entries and files are polled too.
  Put(".hidden.jww");
  Folder(".hiddenFolder");
  Hide(".hidden.jww");
  Hide(".hiddenFolder");
  Put("f.jww");
  calls = 0;
  EXPECT_EQ(ListFolderTree(Top()), 0);
  EXPECT_EQ(calls, 5);
}

TEST_F(ListingTest, PosixLinkToAnOutsideFolderIsWalkedOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "folder symbolic links need a privilege on Windows, and Wine cannot make them";
#endif
  Folder("outside/X");
  Folder("top");
  fs::create_directory_symlink(root_ / "outside", root_ / "top/link");
  ASSERT_EQ(ListFolderTree(Top() + "top/"), 2);
  EXPECT_EQ(FolderTree[1].FullPath, Top() + "top/link/X");
}

TEST_F(ListingTest, EscStopsTheTreeWalkKeepingWhatWasFound) {
  for (const char* f : {"A/A1", "A/A2", "B/B1"}) Folder(f);
  // Polls, in order: top's ".", ".." (1, 2), entries A (3), B (4); before A (5);
  // A's ".", ".." (6, 7), entries A1 (8), A2 (9); before B (10); B's ".", ".."
  // (11, 12), entry B1 (13); before A1 (14) and its "." and ".." (15, 16),
  // before A2 (17, with 18, 19), before B1 (20, with 21, 22).
  struct Case {
    int downOnCall, found;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 1}, Case{5, 2}, Case{7, 2}, Case{8, 2}, Case{9, 3},
                        Case{10, 4}, Case{12, 4}, Case{13, 4}, Case{14, 5}, Case{16, 5}, Case{20, 5}, Case{22, 5}}) {
    int calls = 0;
    platform::SetEscKeySource([&calls, &c] { return ++calls == c.downOnCall; });
    EXPECT_EQ(ListFolderTree(Top()), -1) << c.downOnCall;
    EXPECT_EQ(FolderTreeCount, c.found) << c.downOnCall;
    EXPECT_EQ(calls, c.downOnCall);
  }
  int calls = 0;
  platform::SetEscKeySource([&calls] { return ++calls == 23; });
  EXPECT_EQ(ListFolderTree(Top()), 5);
  EXPECT_EQ(calls, 22);
  EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "B", "A1", "A2", "B1"}));
}

TEST_F(ListingTest, EscDoesNotStopListFiles) {
  for (int i = 0; i < 3; ++i) Put("f" + std::to_string(i) + ".jww");
  platform::SetEscKeySource([] { return true; });
  EXPECT_TRUE(EscPressed());
  EXPECT_EQ(ListFiles(Top(), "*.jw*", false), 3);
  platform::SetEscKeySource(nullptr);
  EXPECT_FALSE(EscPressed());
}

TEST(ExeFileName, IsThisTestProgram) {
  const std::string exe = ExeFileName();
#ifdef _WIN32
  EXPECT_EQ(FileNameOf(exe), "test_support.exe");
#else
  EXPECT_EQ(FileNameOf(exe), "test_support");
#endif
  EXPECT_TRUE(FileExistsAt(exe));
  EXPECT_TRUE(FolderExistsAt(FilePathOf(exe)));
}

}  // namespace
