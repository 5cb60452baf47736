// tessaro-cli.exe end to end on Windows, started with CreateProcessW as a
// console user would start it: the real drawings listed with backslash
// paths in the file system's order, hidden and system drawings left out,
// and arguments CP932 cannot hold refused. (tests/cli runs the lister
// through a POSIX shell and is not built for Windows.)
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "fixtures/test_files.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

fs::path RealDir() {
  const char* fromEnv = std::getenv("TESSARO_REAL_DIR");
  return fs::path(fromEnv != nullptr && *fromEnv != '\0' ? fromEnv : TESSARO_REAL_DIR);
}

struct CliRun {
  DWORD Status = 0xFFFFFFFF;
  std::string Out;
  std::string Err;
};

class CliWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("tessaro-cli-win32-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs the lister in cwd with the arguments (each quoted here), its
  // standard output and error going to files.
  CliRun Cli(const std::vector<std::wstring>& args, const fs::path& cwd) {
    std::wstring command = L"\"" + fs::path(TESSARO_CLI_PATH).wstring() + L"\"";
    for (const std::wstring& a : args) command += L" \"" + a + L"\"";
    const fs::path out = dir_ / "stdout";
    const fs::path err = dir_ / "stderr";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outH = ::CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE errH = ::CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE inH = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inH;
    si.hStdOutput = outH;
    si.hStdError = errH;
    PROCESS_INFORMATION pi{};
    CliRun r;
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &si, &pi)) {
      ::WaitForSingleObject(pi.hProcess, INFINITE);
      ::GetExitCodeProcess(pi.hProcess, &r.Status);
      ::CloseHandle(pi.hThread);
      ::CloseHandle(pi.hProcess);
    }
    ::CloseHandle(outH);
    ::CloseHandle(errH);
    ::CloseHandle(inH);
    r.Out = fixtures::ReadFileBytes(out);
    r.Err = fixtures::ReadFileBytes(err);
    return r;
  }

  fs::path dir_;
};

// The rows of a listing as a multiset: Windows lists a folder in the file
// system's order, so only the rows, not their order, are compared.
std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a row without CR LF";
    if (end == std::string::npos) break;
    rows.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// expected-rows.txt with its paths' '/' as the Windows separator. No CP932
// second byte is '/', so a plain replacement is safe.
std::string ExpectedRealRows() {
  std::string rows = fixtures::ReadFileBytes(RealDir() / "expected-rows.txt");
  std::replace(rows.begin(), rows.end(), '/', '\\');
  return rows;
}

TEST_F(CliWin32Test, Win32RealDrawingsGiveTheExpectedRowsWithBackslashPaths) {
  if (!fs::exists(RealDir() / "expected-rows.txt")) GTEST_SKIP() << "the real drawings are not at " << RealDir();
  const std::vector<std::wstring> folders{L"文字部品", L"平面", L"立面"};
  std::vector<std::wstring> sjis{L"--encoding", L"sjis"};
  sjis.insert(sjis.end(), folders.begin(), folders.end());
  const CliRun cp932 = Cli(sjis, RealDir());
  EXPECT_EQ(cp932.Status, 0u) << cp932.Err;
  EXPECT_EQ(cp932.Err, "");
  const std::string expected = ExpectedRealRows();
  EXPECT_EQ(Rows(cp932.Out), Rows(expected));

  // UTF-8 by default, to a file or pipe as bytes; recursion finds the same rows.
  const CliRun utf8 = Cli(folders, RealDir());
  EXPECT_EQ(utf8.Status, 0u) << utf8.Err;
  EXPECT_EQ(Rows(utf8.Out), Rows(platform::Cp932ToUtf8(expected)));
  const CliRun walked = Cli({L"-r", L"--encoding", L"sjis", L"."}, RealDir());
  EXPECT_EQ(walked.Status, 0u) << walked.Err;
  std::vector<std::string> relative;
  for (const std::string& row : Rows(walked.Out)) {
    std::string r = row;
    const std::size_t dot = r.find("\t.\\");
    ASSERT_NE(dot, std::string::npos) << row;
    relative.push_back(r.erase(dot + 1, 2));
  }
  std::sort(relative.begin(), relative.end());
  EXPECT_EQ(relative, Rows(expected));
}

TEST_F(CliWin32Test, Win32HiddenAndSystemDrawingsAndFoldersAreLeftOut) {
  struct Case {
    const wchar_t* path;
    DWORD attributes;  // 0: as created
    bool listed;
  };
  const Case cases[] = {
      {L"shown.jws", 0, true},
      {L"readonly.jws", FILE_ATTRIBUTE_READONLY, true},
      {L"hidden.jws", FILE_ATTRIBUTE_HIDDEN, false},
      {L"system.jws", FILE_ATTRIBUTE_SYSTEM, false},
      {L"both.jws", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
      {L"sub\\inner.jws", 0, true},
      {L"hiddensub\\inner.jws", 0, false},
  };
  for (const Case& c : cases) {
    const fs::path p = dir_ / "tree" / c.path;
    const std::u8string name = p.stem().u8string();
    fixtures::WriteFileBytes(p, fixtures::JwsWithDefinitions({std::string(name.begin(), name.end())}));
    if (c.attributes != 0) {
      ASSERT_TRUE(::SetFileAttributesW(p.c_str(), c.attributes));
    }
  }
  ASSERT_TRUE(::SetFileAttributesW((dir_ / "tree" / "hiddensub").c_str(), FILE_ATTRIBUTE_HIDDEN));

  const CliRun r = Cli({L"-r", L"tree"}, dir_);
  EXPECT_EQ(r.Status, 0u) << r.Err;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    if (!c.listed) continue;
    const fs::path rel = fs::path(L"tree") / c.path;
    const std::u8string file = rel.filename().u8string();
    const std::u8string path = rel.u8string();
    const std::u8string block = rel.stem().u8string();
    expected.push_back(std::string(file.begin(), file.end()) + "\t" + std::string(path.begin(), path.end()) + "\t" +
                       std::string(block.begin(), block.end()));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Rows(r.Out), expected);
}

TEST_F(CliWin32Test, Win32AnArgumentCp932CannotHoldIsNamedAndFailsTheRun) {
  fixtures::WriteFileBytes(dir_ / "ok.jws", fixtures::JwsWithDefinitions({"OK"}));
  // é and ¥ reach the program only through the UTF-16 command line: the ANSI
  // argv would have best-fitted them to 'e' and '\'.
  for (const wchar_t* name : {L"caf\u00E9.jws", L"a\u00A5b.jws"}) {
    const CliRun r = Cli({name, L"ok.jws"}, dir_);
    EXPECT_EQ(r.Status, 1u) << r.Err;
    const std::u8string utf8 = fs::path(name).u8string();
    EXPECT_NE(r.Err.find(std::string(utf8.begin(), utf8.end()) + ": the name cannot be written in CP932"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Out, "ok.jws\tok.jws\tOK\r\n");
  }
  // A Japanese name CP932 holds is read by it.
  fixtures::WriteFileBytes(dir_ / fs::path(L"表.jws"), fixtures::JwsWithDefinitions({"HYO"}));
  const CliRun r = Cli({L"--encoding", L"sjis", L"表.jws"}, dir_);
  EXPECT_EQ(r.Status, 0u) << r.Err;
  EXPECT_EQ(r.Out, "\x95\x5C.jws\t\x95\x5C.jws\tHYO\r\n");
}

// The names of a folder's entries as the system's wide API gives them, not
// through the UTF-8 conversion the lister uses.
std::vector<std::wstring> WideNamesIn(const fs::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const std::wstring pattern = folder.native() + L"\\*";
  HANDLE h = ::FindFirstFileW(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(h, &data));
  ::FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(CliWin32Test, Win32PicturesOfJapaneseNamesGoIntoAJapaneseFolderUnderTheirNames) {
  const std::wstring drawing = L"\u56F3\u9762.jws";  // 図面.jws
  fixtures::WriteFileBytes(dir_ / fs::path(drawing),
                           fixtures::JwsWithDefinitions({platform::Utf8ToCp932("\u90E8\u54C1A"),    // 部品A
                                                         platform::Utf8ToCp932("\u30DC\u30EB\u30C8"),  // ボルト
                                                         "BOLT"}));
  // ウィン\図, made by the lister (both levels missing).
  const std::wstring folder = L"\u30A6\u30A3\u30F3\\\u56F3";
  const CliRun r = Cli({L"--svg", folder, drawing}, dir_);
  EXPECT_EQ(r.Status, 0u) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(WideNamesIn(dir_), (std::vector<std::wstring>{L"stderr", L"stdout", L"\u30A6\u30A3\u30F3", drawing}));
  std::vector<std::wstring> expected{drawing + L"_0001_000_\u90E8\u54C1A.svg",
                                     drawing + L"_0001_001_\u30DC\u30EB\u30C8.svg", drawing + L"_0001_002_BOLT.svg"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(WideNamesIn(dir_ / fs::path(folder)), expected);
}

}  // namespace

#else

TEST(CliWin32Test, Win32TestsRunOnWindowsOnly) {
  GTEST_SKIP() << "starts tessaro-cli.exe with CreateProcessW and sets Win32 file attributes";
}

#endif
