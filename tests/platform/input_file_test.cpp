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
