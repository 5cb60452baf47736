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
  // Also ends the view of Map.
  void Close();
  bool IsOpen() const { return handle_ != -1; }

  // The file's size when it was opened.
  std::uint64_t Size() const { return size_; }

  // Reads up to n bytes; returns how many were delivered. Fewer than n only
  // at the end of the file or on a device error.
  std::size_t Read(void* dst, std::size_t n);
  // Reading starts again at the first byte; false when the file cannot go back.
  bool Rewind();

  // The file's first Size() bytes as a read-only view that lasts until
  // Close, or nullptr where the file cannot be viewed so (an empty file, not
  // enough address space, a file system or drive that is not viewed; the
  // caller then reads). Another program may shorten the file, or the device
  // fail, while it is viewed: the bytes from there on then read as zeros
  // instead of stopping the program, and IntactBytes says where they begin.
  const std::uint8_t* Map();
  // How many bytes from the start of the view still hold the file's
  // content: Size(), unless part of the view was lost as Map describes.
  std::uint64_t IntactBytes() const;
  // The view's bytes before offset will not be looked at again: the system
  // may take back their pages (they stay in the file cache), so that a large
  // file read from its view does not hold all of it in the process.
  void ReleaseViewBefore(std::uint64_t offset);

 private:
  void Unmap();

  std::intptr_t handle_ = -1;  // a file descriptor, or a Win32 file HANDLE; -1 when closed
  std::uint64_t size_ = 0;
  const std::uint8_t* view_ = nullptr;
  std::intptr_t viewGuard_ = -1;  // POSIX: the view's slot among the guarded views; Win32: the mapping HANDLE
  bool viewable_ = false;         // open, and (Win32) on a local fixed disk
};

}  // namespace platform
