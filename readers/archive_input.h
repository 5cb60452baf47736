// The one cursor through which every byte of a drawing is read. Reads are
// exact: a request for n bytes delivers n bytes or fails. A failure sticks:
// the rest of the input counts as consumed, every later read fails too and
// writes nothing, so a run of reads can be checked once at its end and the
// destinations of the failed reads keep the values they had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
class InputFile;
}

class ArchiveInput {
 public:
  // The largest fixed-size piece that Take may return in one piece.
  static constexpr std::size_t kMaxTake = 4096;

  ArchiveInput();
  ArchiveInput(const ArchiveInput&) = delete;
  ArchiveInput& operator=(const ArchiveInput&) = delete;

  // Reads the open file front to back: a large file straight from its view
  // (InputFile::Map), any other in chunks through a buffer.
  void AttachFile(platform::InputFile& file);
  // Reads a byte string held in memory (it must outlive the reading).
  void AttachBytes(const void* data, std::size_t size);
  void Detach();

  bool Failed() const { return failed_; }
  // Bytes consumed so far.
  std::uint64_t Offset() const { return base_ + static_cast<std::uint64_t>(pos_ - begin_); }
  // Where the first failed read began.
  std::uint64_t FailOffset() const { return failOffset_; }
  // Bytes that remain after the cursor.
  std::uint64_t Remaining() const { return failed_ ? 0 : size_ - Offset(); }

  // Marks a failure at the current position (a value the reader refuses).
  void Fail();
  // For a file read from its view: when the file lost bytes while they were
  // read (see InputFile::Map), what the cursor took from there on was zeros,
  // not the drawing, so the reading failed where the loss begins. Readers
  // call it before they look at Failed for their result.
  void NoteLostBytes();

  // n contiguous bytes (n <= kMaxTake), or nullptr when fewer remain. A
  // failed input holds no bytes after its cursor (Fail empties the window),
  // so only a request for none needs the flag, on the slow path.
  const std::uint8_t* Take(std::size_t n) {
    if (static_cast<std::size_t>(end_ - pos_) >= n && n != 0) {
      const std::uint8_t* p = pos_;
      pos_ += n;
      return p;
    }
    return TakeSlow(n);
  }

  // The bytes of the current window after the cursor, for a reader that
  // decodes records in place: it moves the cursor past what it used with
  // Advance (to lies between Cursor and WindowEnd). A failed input has none.
  const std::uint8_t* Cursor() const { return pos_; }
  const std::uint8_t* WindowEnd() const { return end_; }
  void Advance(const std::uint8_t* to) { pos_ = to; }

  // Exactly n bytes into dst (any n); nothing is written on failure.
  bool Read(void* dst, std::size_t n);
  // Exactly n bytes into s, replacing its content; s is left as it was on failure.
  bool ReadString(std::string& s, std::size_t n) {
    if (static_cast<std::size_t>(end_ - pos_) >= n && !failed_) {
      s.assign(reinterpret_cast<const char*>(pos_), n);
      pos_ += n;
      return true;
    }
    return ReadStringSlow(s, n);
  }
  // Passes over n bytes.
  bool Skip(std::size_t n) {
    if (static_cast<std::size_t>(end_ - pos_) >= n && !failed_) {
      pos_ += n;
      return true;
    }
    return SkipSlow(n);
  }

  // Fixed-size fields, inline: every field of every record goes through them.
  bool ReadU8(std::uint8_t& v);
  bool ReadU16(std::uint16_t& v);
  bool ReadI32(std::int32_t& v);
  bool ReadU32(std::uint32_t& v);
  bool ReadF64(double& v);

 private:
  bool ReadStringSlow(std::string& s, std::size_t n);
  bool SkipSlow(std::size_t n);
  const std::uint8_t* TakeSlow(std::size_t n);
  // Makes at least n bytes available after pos_ when the file still has them.
  bool Fill(std::size_t n);

  platform::InputFile* file_ = nullptr;    // read in chunks
  platform::InputFile* viewed_ = nullptr;  // read from its view, which starts at view_
  const std::uint8_t* view_ = nullptr;
  // kMaxTake bytes for an unread tail, then the chunk that reads fill; the
  // chunk starts on a page boundary (see archive_input.cpp).
  std::vector<std::uint8_t> buffer_;
  std::uint8_t* chunk_ = nullptr;
  const std::uint8_t* begin_ = nullptr;  // the byte at file offset base_
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t base_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t failOffset_ = 0;
  bool failed_ = false;
};

// Little-endian decoding from bytes already taken.
inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int16_t LoadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(LoadU16(p)); }
inline std::int32_t LoadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32(p)); }
inline double LoadF64(const std::uint8_t* p) {
  std::uint64_t bits = static_cast<std::uint64_t>(LoadU32(p)) | (static_cast<std::uint64_t>(LoadU32(p + 4)) << 32);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

inline bool ArchiveInput::ReadU8(std::uint8_t& v) {
  const std::uint8_t* p = Take(1);
  if (p == nullptr) return false;
  v = p[0];
  return true;
}

inline bool ArchiveInput::ReadU16(std::uint16_t& v) {
  const std::uint8_t* p = Take(2);
  if (p == nullptr) return false;
  v = LoadU16(p);
  return true;
}

inline bool ArchiveInput::ReadI32(std::int32_t& v) {
  const std::uint8_t* p = Take(4);
  if (p == nullptr) return false;
  v = LoadI32(p);
  return true;
}

inline bool ArchiveInput::ReadU32(std::uint32_t& v) {
  const std::uint8_t* p = Take(4);
  if (p == nullptr) return false;
  v = LoadU32(p);
  return true;
}

inline bool ArchiveInput::ReadF64(double& v) {
  const std::uint8_t* p = Take(8);
  if (p == nullptr) return false;
  v = LoadF64(p);
  return true;
}
