#include "readers/archive_input.h"

#include <algorithm>

#include "platform/input_file.h"

namespace {
// Large enough that a drawing costs few system calls, small enough to keep
// the reader's own memory far below the records it holds.
constexpr std::size_t kChunk = 256 * 1024;
// Where the reads land: the kernel's copy into a destination that is not
// aligned to a cache line ran five times slower on the AMD EPYC machine
// measured (107 MB in 41 ms against 8 ms), so the chunk starts on a page.
constexpr std::size_t kChunkAlignment = 4096;
// Files from this size on are read from their view. Smaller ones are read
// into the buffer: setting up and ending a view costs more than copying
// them, and ending one interrupts every other thread of a many-job run
// (mapping every file took a 15-job run over 5,000 small drawings from
// 0.13 s to 0.45 s).
// A view is read through a window of kViewWindow bytes that moves on with
// the cursor; the pages behind it are released, so that reading a large
// file holds few of its pages in the process.
// Fuzz builds read every input from its view, through a window of a page,
// so that the view's reading and the window's moves meet every input.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr std::uint64_t kViewFrom = 1;
constexpr std::size_t kViewWindow = 4096;
#else
constexpr std::uint64_t kViewFrom = 4u << 20;
constexpr std::size_t kViewWindow = 2u << 20;
#endif
}  // namespace

ArchiveInput::ArchiveInput() = default;

void ArchiveInput::AttachFile(platform::InputFile& file) {
  base_ = 0;
  size_ = file.Size();
  failOffset_ = 0;
  failed_ = false;
  const std::uint8_t* view = size_ >= kViewFrom ? file.Map() : nullptr;
  if (view != nullptr) {
    file_ = nullptr;
    viewed_ = &file;
    view_ = view;
    begin_ = pos_ = view;
    end_ = view + std::min<std::uint64_t>(size_, kViewWindow);
    return;
  }
  file_ = &file;
  viewed_ = nullptr;
  if (chunk_ == nullptr) {
    buffer_.resize(kChunkAlignment + kMaxTake + kChunk);
    const auto at = reinterpret_cast<std::uintptr_t>(buffer_.data()) + kMaxTake;
    chunk_ = buffer_.data() + kMaxTake + (kChunkAlignment - at % kChunkAlignment) % kChunkAlignment;
  }
  begin_ = pos_ = end_ = chunk_;
}

void ArchiveInput::AttachBytes(const void* data, std::size_t size) {
  file_ = nullptr;
  viewed_ = nullptr;
  begin_ = pos_ = static_cast<const std::uint8_t*>(data);
  end_ = begin_ + size;
  base_ = 0;
  size_ = size;
  failOffset_ = 0;
  failed_ = false;
}

void ArchiveInput::Detach() {
  file_ = nullptr;
  viewed_ = nullptr;
  begin_ = pos_ = end_ = nullptr;
  base_ = size_ = 0;
}

void ArchiveInput::Fail() {
  if (failed_) return;
  failed_ = true;
  failOffset_ = Offset();
  // Like a short read, a failure consumes what was left.
  base_ = size_;
  begin_ = pos_ = end_;
}

void ArchiveInput::NoteLostBytes() {
  if (viewed_ == nullptr) return;
  const std::uint64_t intact = viewed_->IntactBytes();
  const std::uint64_t reached = failed_ ? failOffset_ : Offset();
  if (reached <= intact) return;
  failed_ = true;
  failOffset_ = intact;
  base_ = size_;
  begin_ = pos_ = end_;
}

bool ArchiveInput::Fill(std::size_t n) {
  if (static_cast<std::size_t>(end_ - pos_) >= n) return true;
  if (viewed_ != nullptr) {
    // The window moves on: the pages before the cursor's are released.
    const std::uint64_t at = Offset();
    if (at == size_) return false;
    viewed_->ReleaseViewBefore(at);
    end_ = view_ + std::min<std::uint64_t>(size_, at + std::max(n, kViewWindow));
    return static_cast<std::size_t>(end_ - pos_) >= n;
  }
  if (file_ == nullptr) return false;
  // Move the unread tail (less than kMaxTake bytes) to just before the
  // chunk, then fill the chunk. Never past the size the file had at open:
  // bytes that another program appends meanwhile are not the drawing's (and
  // would take the bytes left, which bound the counts, below zero), and a
  // small file is read with a single read.
  const std::size_t left = static_cast<std::size_t>(end_ - pos_);
  base_ = Offset();
  std::memmove(chunk_ - left, pos_, left);
  begin_ = pos_ = chunk_ - left;
  const std::uint64_t unread = size_ - (base_ + left);
  const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, unread));
  std::size_t got = 0;
  while (left + got < n && got < ask) {
    const std::size_t part = file_->Read(chunk_ + got, ask - got);
    if (part == 0) break;
    got += part;
  }
  end_ = chunk_ + got;
  return left + got >= n;
}

const std::uint8_t* ArchiveInput::TakeSlow(std::size_t n) {
  if (failed_ || n > kMaxTake || !Fill(n)) {
    Fail();
    return nullptr;
  }
  const std::uint8_t* p = pos_;
  pos_ += n;
  return p;
}

bool ArchiveInput::Read(void* dst, std::size_t n) {
  if (failed_) return false;
  if (n > Remaining()) {
    Fail();
    return false;
  }
  auto* out = static_cast<std::uint8_t*>(dst);
  while (n > 0) {
    if (pos_ == end_ && !Fill(1)) {
      Fail();
      return false;
    }
    const std::size_t part = std::min(n, static_cast<std::size_t>(end_ - pos_));
    std::memcpy(out, pos_, part);
    out += part;
    pos_ += part;
    n -= part;
  }
  return true;
}

bool ArchiveInput::ReadStringSlow(std::string& s, std::size_t n) {
  if (failed_) return false;
  if (n > Remaining()) {
    Fail();
    return false;
  }
  std::string tmp(n, '\0');
  if (!Read(tmp.data(), n)) return false;
  s.swap(tmp);
  return true;
}

bool ArchiveInput::SkipSlow(std::size_t n) {
  if (failed_) return false;
  if (n > Remaining()) {
    Fail();
    return false;
  }
  while (n > 0) {
    if (pos_ == end_ && !Fill(1)) {
      Fail();
      return false;
    }
    const std::size_t part = std::min(n, static_cast<std::size_t>(end_ - pos_));
    pos_ += part;
    n -= part;
  }
  return true;
}
