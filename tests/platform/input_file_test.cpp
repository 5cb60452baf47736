// Opening a drawing for reading: only regular files, never a stall.
#include "platform/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(InputFile, ReadsARegularFileToItsEnd) {
  const fs::path p = fs::temp_directory_path() / ("tessaro-input-" + std::to_string(::getpid()));
  std::ofstream(p, std::ios::binary) << "JwwData.12345";
  platform::InputFile f;
  ASSERT_TRUE(f.Open(p.string()));
  EXPECT_EQ(f.Size(), 13u);
  char buf[32];
  EXPECT_EQ(f.Read(buf, sizeof buf), 13u);
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
  fs::remove(p);
}

TEST(InputFile, RefusesFoldersFifosAndMissingFilesWithoutBlocking) {
  const fs::path dir = fs::temp_directory_path() / ("tessaro-input-dir-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path fifo = dir / "pipe.jww";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::InputFile f;
  EXPECT_FALSE(f.Open(dir.string()));
  EXPECT_FALSE(f.Open(fifo.string()));  // would block forever without a writer if opened plainly
  EXPECT_FALSE(f.Open((dir / "missing.jww").string()));
  EXPECT_FALSE(f.Open(""));
  fs::remove_all(dir);
}
