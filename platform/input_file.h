// A file opened for reading front to back, named by its CP932 path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens a regular file for reading only. False when the path cannot be
  // converted to a file-system name, does not exist, is a folder, or is not
  // readable.
  bool Open(const std::string& cp932Path);
  void Close();
  bool IsOpen() const { return handle_ != -1; }

  // The file's size when it was opened.
  std::uint64_t Size() const { return size_; }

  // Reads up to n bytes; returns how many were delivered. Fewer than n only
  // at the end of the file or on a device error.
  std::size_t Read(void* dst, std::size_t n);

 private:
  std::intptr_t handle_ = -1;  // a file descriptor, or a Win32 file HANDLE; -1 when closed
  std::uint64_t size_ = 0;
};

}  // namespace platform
