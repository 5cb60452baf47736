// Opening a drawing for reading: only regular files, never a stall.
#include "platform/input_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

TEST(InputFile, ReadsARegularFileToItsEnd) {
  const fs::path p = fs::temp_directory_path() / ("tessaro-input-" + std::to_string(std::random_device{}()));
  std::ofstream(p, std::ios::binary) << "JwwData.12345";
  platform::InputFile f;
  ASSERT_TRUE(f.Open(p.string()));
  EXPECT_EQ(f.Size(), 13u);
  char buf[32];
  EXPECT_EQ(f.Read(buf, sizeof buf), 13u);
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  fs::remove(p);
}

TEST(InputFile, RefusesFoldersAndMissingFiles) {
  const fs::path dir = fs::temp_directory_path() / ("tessaro-input-dir-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  platform::InputFile f;
  EXPECT_FALSE(f.Open(dir.string()));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(f.Open((dir / "missing.jww").string()));
  EXPECT_FALSE(f.Open(""));
  fs::remove_all(dir);
}

TEST(InputFile, PosixRefusesFifosWithoutBlocking) {
#ifdef _WIN32
  GTEST_SKIP() << "FIFOs are POSIX; input_file_win32_test refuses Windows devices";
#else
  const fs::path dir = fs::temp_directory_path() / ("tessaro-input-fifo-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path fifo = dir / "pipe.jww";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::InputFile f;
  EXPECT_FALSE(f.Open(fifo.string()));  // would block forever without a writer if opened plainly
  fs::remove_all(dir);
#endif
}

namespace {

fs::path WritePattern(const std::string& stem, std::size_t size) {
  const fs::path p = fs::temp_directory_path() / (stem + std::to_string(std::random_device{}()));
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + i % 251);
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

}  // namespace

TEST(InputFile, ViewHoldsTheFileAndAnEmptyFileHasNone) {
  const fs::path p = WritePattern("tessaro-view-", 3 * 4096 + 17);
  platform::InputFile f;
  ASSERT_TRUE(f.Open(p.string()));
  const std::uint8_t* view = f.Map();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(f.Map(), view);  // one view per open file
  for (std::size_t i = 0; i < f.Size(); i += 1000) EXPECT_EQ(view[i], 1 + i % 251) << i;
  EXPECT_EQ(view[f.Size() - 1], 1 + (f.Size() - 1) % 251);
  EXPECT_EQ(f.IntactBytes(), f.Size());
  f.ReleaseViewBefore(2 * 4096);  // the bytes stay readable, from the file
  EXPECT_EQ(view[100], 1 + 100 % 251);
  f.Close();
  EXPECT_EQ(f.Map(), nullptr);

  const fs::path empty = WritePattern("tessaro-view-empty-", 0);
  ASSERT_TRUE(f.Open(empty.string()));
  EXPECT_EQ(f.Map(), nullptr);
  f.Close();
  fs::remove(p);
  fs::remove(empty);
}

// Another program shortens the file while it is viewed: the bytes past the
// new end read as zeros instead of ending the program (SIGBUS), and
// IntactBytes tells where the file's content ends.
TEST(InputFile, PosixViewOfAShortenedFileReadsZerosPastTheCut) {
#ifdef _WIN32
  GTEST_SKIP() << "a viewed file cannot be shortened on Windows";
#else
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const fs::path p = WritePattern("tessaro-view-cut-", 8 * page);
  platform::InputFile f;
  ASSERT_TRUE(f.Open(p.string()));
  const std::uint8_t* view = f.Map();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[5 * page], 1 + (5 * page) % 251);
  const std::size_t cut = 2 * page + 100;
  ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(cut)), 0);
  EXPECT_EQ(view[cut - 1], 1 + (cut - 1) % 251);
  unsigned sum = 0;
  for (std::size_t i = 3 * page; i < 8 * page; i += 512) sum += view[i];
  EXPECT_EQ(sum, 0u);
  EXPECT_EQ(f.IntactBytes(), cut);
  EXPECT_EQ(view[page], 1 + page % 251);
  f.Close();
  // The next view of the file is whole again.
  ASSERT_TRUE(f.Open(p.string()));
  ASSERT_NE(f.Map(), nullptr);
  EXPECT_EQ(f.IntactBytes(), cut);
  fs::remove(p);
#endif
}
