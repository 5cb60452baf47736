#include "readers/archive_input.h"

#include <algorithm>

#include "platform/input_file.h"

namespace {
// Large enough that a drawing costs few system calls, small enough to keep
// the reader's own memory far below the records it holds.
constexpr std::size_t kChunk = 256 * 1024;
}  // namespace

ArchiveInput::ArchiveInput() = default;

void ArchiveInput::AttachFile(platform::InputFile& file) {
  file_ = &file;
  if (buffer_.size() < kChunk + kMaxTake) buffer_.resize(kChunk + kMaxTake);
  begin_ = pos_ = end_ = buffer_.data();
  base_ = 0;
  size_ = file.Size();
  failOffset_ = 0;
  failed_ = false;
}

void ArchiveInput::AttachBytes(const void* data, std::size_t size) {
  file_ = nullptr;
  begin_ = pos_ = static_cast<const std::uint8_t*>(data);
  end_ = begin_ + size;
  base_ = 0;
  size_ = size;
  failOffset_ = 0;
  failed_ = false;
}

void ArchiveInput::Detach() {
  file_ = nullptr;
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

bool ArchiveInput::Fill(std::size_t n) {
  if (static_cast<std::size_t>(end_ - pos_) >= n) return true;
  if (file_ == nullptr) return false;
  // Move the unread tail to the front of the buffer, then top it up.
  const std::size_t left = static_cast<std::size_t>(end_ - pos_);
  std::uint8_t* data = buffer_.data();
  base_ = Offset();
  std::memmove(data, pos_, left);
  begin_ = pos_ = data;
  std::size_t have = left;
  while (have < n) {
    std::size_t got = file_->Read(data + have, buffer_.size() - have);
    if (got == 0) break;
    have += got;
  }
  end_ = data + have;
  return have >= n;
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

bool ArchiveInput::Skip(std::size_t n) {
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
