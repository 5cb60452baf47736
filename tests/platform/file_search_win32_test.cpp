// The Win32 side of the platform layer on a real folder: the attributes of
// the find data, FILETIME to local time, existence tests through CP932 paths
// whose second bytes are '\', devices refused for reading, and the whole-file
// replacement. Each test runs on Windows only.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_search.h"
#include "platform/input_file.h"

namespace fs = std::filesystem;

namespace {

// Sets up real files through wide Win32 paths, then asks the platform layer about the same files
// through CP932 paths and compares the answers. Before each test the fixture makes a fresh folder,
// and afterwards it removes it. Put creates a file and returns its wide path for direct Win32
// calls, while Cp932Root gives the prefix for the calls under test, so both sides reach one folder
// by different encodings. Outside Windows a single skipped test takes the place of all this.
class Win32PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers keep the folders of test runs going on at once apart; create_directories
    // would accept an existing folder without complaint.
    root_ = fs::temp_directory_path() / ("tessaro-win32-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    // Windows can refuse to delete a read-only file, and some tests leave one behind, so
    // attributes are cleared before the removal.
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
      ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A file under the root, named by UTF-8, holding bytes; its wide path.
  std::wstring Put(const std::string& utf8, const std::string& bytes = "x") {
    // Going through u8string makes the path decode the bytes as UTF-8; a plain char string would
    // be read in the system's code page.
    const fs::path p = root_ / fs::path(std::u8string(utf8.begin(), utf8.end()));
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are written and
    // the file is free before the caller opens it.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.wstring();
  }
  std::string Cp932Root() const {
    const std::u8string u8 = root_.u8string();
    return platform::Utf8ToCp932(std::string(u8.begin(), u8.end())) + "\\";
  }
  // The pointer leads into the caller's vector and holds only while that vector is unchanged; null
  // means no entry has exactly these bytes as its name.
  const platform::FolderEntry* Find(const std::vector<platform::FolderEntry>& entries, const std::string& name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.Name == name; });
    return it == entries.end() ? nullptr : &*it;
  }

  fs::path root_;
};

TEST_F(Win32PlatformTest, Win32AttributesComeFromTheFindData) {
  struct Case {
    const char* name;
    DWORD attributes;  // 0: as created (archive)
    bool hidden, system, readOnly, archive;  // archive: set by the system on a new file
  };
  const Case cases[] = {
      {"plain.jww", 0, false, false, false, true},
      {"hidden.jww", FILE_ATTRIBUTE_HIDDEN, true, false, false, false},
      {"system.jww", FILE_ATTRIBUTE_SYSTEM, false, true, false, false},
      {"both.jww", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, true, true, false, true},
      {"ro.jww", FILE_ATTRIBUTE_READONLY, false, false, true, false},
      {"normal.jww", FILE_ATTRIBUTE_NORMAL, false, false, false, false},
  };
  for (const Case& c : cases) {
    const std::wstring path = Put(c.name, "0123456789");
    // SetFileAttributesW replaces the whole set, so hidden.jww loses the archive bit it was
    // created with. FILE_ATTRIBUTE_NORMAL is not zero, so normal.jww takes this call too.
    if (c.attributes != 0) {
      ASSERT_TRUE(::SetFileAttributesW(path.c_str(), c.attributes)) << c.name;
    }
  }
  fs::create_directory(root_ / "dir");

  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolderEntries(Cp932Root(), entries));
  // Six files and one folder make 7; entries for "." or ".." would break the count.
  ASSERT_EQ(entries.size(), std::size(cases) + 1);
  for (const Case& c : cases) {
    const platform::FolderEntry* e = Find(entries, c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->IsHidden, c.hidden) << c.name;
    EXPECT_EQ(e->IsSystem, c.system) << c.name;
    EXPECT_EQ(e->IsReadOnly, c.readOnly) << c.name;
    // Wine keeps no cleared archive bit, so only a set one is compared.
    if (c.archive) {
      EXPECT_TRUE(e->IsArchive) << c.name;
    }
    EXPECT_FALSE(e->IsFolder) << c.name;
    EXPECT_EQ(e->Size, 10u) << c.name;
  }
  const platform::FolderEntry* dir = Find(entries, "dir");
  ASSERT_NE(dir, nullptr);
  EXPECT_TRUE(dir->IsFolder);
  EXPECT_EQ(dir->Size, 0u);
  platform::FolderIdentity direct;
  ASSERT_TRUE(platform::FolderIdentityOf(Cp932Root() + "dir", direct));
  EXPECT_EQ(direct, dir->Identity);
  platform::FolderIdentity rootId;
  ASSERT_TRUE(platform::FolderIdentityOf(Cp932Root(), rootId));
  // Without this, an identity that was the same for every folder would pass the comparison above.
  EXPECT_NE(rootId, dir->Identity);
}

TEST_F(Win32PlatformTest, Win32WriteTimeIsLocalWithSecondsRoundedDownToEven) {
  struct Case {
    WORD hour, minute, second, millis;
    int shownSecond;
  };
  for (const Case& c : {Case{10, 15, 27, 999, 26}, Case{10, 15, 28, 0, 28}, Case{23, 59, 59, 500, 58},
                        Case{0, 0, 1, 0, 0}}) {
    const std::wstring path = Put("t.jww");
    // The third value is the day of the week, so the date is 5 April 2023.
    SYSTEMTIME local{2023, 4, 0, 5, c.hour, c.minute, c.second, c.millis};
    SYSTEMTIME universal{};
    FILETIME ft{};
    ASSERT_TRUE(::TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal));
    ASSERT_TRUE(::SystemTimeToFileTime(&universal, &ft));
    HANDLE h = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Not an ASSERT, which would leave the test before the handle is closed.
    EXPECT_TRUE(::SetFileTime(h, nullptr, nullptr, &ft));
    ::CloseHandle(h);
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListFolderEntries(Cp932Root(), entries));
    ASSERT_EQ(entries.size(), 1u);
    const platform::WriteTime& t = entries[0].LastWrite;
    EXPECT_EQ(t.Year, 2023);
    EXPECT_EQ(t.Month, 4);
    EXPECT_EQ(t.Day, 5);
    EXPECT_EQ(t.Hour, c.hour);
    EXPECT_EQ(t.Minute, c.minute);
    EXPECT_EQ(t.Second, c.shownSecond) << c.second;
  }
}

TEST_F(Win32PlatformTest, Win32ExistenceTestsThroughSecondBytesThatAreBackslashes) {
  Put("\xE8\xA1\xA8/\xE8\xA1\xA8.jww");  // 表\表.jww: each 表 is 0x95 0x5C
  const std::string r = Cp932Root();
  const std::string hyo = "\x95\x5C";
  struct Case {
    std::string path;
    bool file, folder;
  };
  // The path r + hyo ends in the byte 0x5C, which is half of a character. Code that trimmed
  // separators byte by byte would be left with a lone 0x95 and miss the folder.
  for (const Case& c : {Case{r + hyo + "\\" + hyo + ".jww", true, false}, Case{r + hyo, false, true},
                        Case{r + hyo + "\\", false, true}, Case{r + hyo + "/" + hyo + ".jww", true, false},
                        Case{r + "\x95", false, false},  // a lead byte alone: no name at all
                        Case{r + "missing", false, false}, Case{"", false, false}}) {
    EXPECT_EQ(platform::FileExists(c.path), c.file) << platform::Cp932ToUtf8(c.path);
    EXPECT_EQ(platform::FolderExists(c.path), c.folder) << platform::Cp932ToUtf8(c.path);
  }
  std::vector<platform::FolderEntry> entries;
  // A bytewise check would take the last 0x5C for a separator already present and search for the
  // wrong name.
  ASSERT_TRUE(platform::ListFolderEntries(r + hyo, entries));  // no trailing separator
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, hyo + ".jww");
}

TEST_F(Win32PlatformTest, Win32DrawingsOpenWhileOthersWriteThemAndDevicesAreRefused) {
  const std::wstring path = Put("open.jww", "JwwData.");
  // Another program holds the drawing open for writing, sharing only reads.
  HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  platform::InputFile f;
  // Windows grants this open only if its own share mode allows the writing already under way;
  // sharing reads alone would be a sharing violation.
  EXPECT_TRUE(f.Open(Cp932Root() + "open.jww"));
  EXPECT_EQ(f.Size(), 8u);
  char buf[16];
  EXPECT_EQ(f.Read(buf, sizeof buf), 8u);
  f.Close();
  ::CloseHandle(writer);

  // A reserved device name may still mean the device when an extension follows it, hence nul.jww.
  for (const char* device : {"NUL", "\\\\.\\NUL", "nul.jww"}) {
    EXPECT_FALSE(f.Open(device)) << device;
    EXPECT_FALSE(f.IsOpen()) << device;
  }
  EXPECT_FALSE(f.Open(Cp932Root()));  // a folder
}

TEST_F(Win32PlatformTest, Win32ReplacementKeepsHiddenAndNeverTouchesReadOnlyFiles) {
  const std::wstring hidden = Put("hidden.txt", "old");
  ASSERT_TRUE(::SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(platform::WriteFileAtomically(Cp932Root() + "hidden.txt", "new bytes"),
            platform::AtomicWriteStatus::Written);
  std::ifstream in(fs::path(hidden), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new bytes");
  // Closed so that this handle cannot be what makes the later write to the same file fail.
  in.close();
  EXPECT_NE(::GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

  const std::wstring readOnly = Put("ro.txt", "kept");
  ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(platform::WriteFileAtomically(Cp932Root() + "ro.txt", "lost"), platform::AtomicWriteStatus::CannotCreate);
  std::ifstream kept(fs::path(readOnly), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  kept.close();

  // The path ends in a separator, so it names the folder itself and no file.
  EXPECT_EQ(platform::WriteFileAtomically(Cp932Root(), "x"), platform::AtomicWriteStatus::CannotCreate);
  // The forced failure stays set until the call with nullopt; the check between them is an EXPECT,
  // so the reset is reached even if it fails.
  platform::FailAtomicWriteStepForTesting(platform::AtomicWriteStep::Rename);
  EXPECT_EQ(platform::WriteFileAtomically(Cp932Root() + "hidden.txt", "lost"), platform::AtomicWriteStatus::WriteFailed);
  platform::FailAtomicWriteStepForTesting(std::nullopt);
  // Nothing is left beside the targets, not even a hidden temporary file.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
  // Directory iteration has no promised order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"hidden.txt", "ro.txt"}));
}

}  // namespace

#else

TEST(Win32PlatformTest, Win32TestsRunOnWindowsOnly) {
  GTEST_SKIP() << "the find data's attributes, FILETIME, devices and MoveFileExW are Win32's";
}

#endif
