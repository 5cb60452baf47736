// A fast writer of drawing archives for the benchmark corpus: the JWW and
// JWS headers, class tags with their map indexes, and the seven entity kinds
// and block definitions in their stored forms, for any version. It appends
// to one byte string and allocates nothing per entity, so a drawing of a
// million entities is written in well under a second.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace bench {

// The common entity header as the archive stores it.
struct TBase {
  std::int32_t Group = 0;
  std::uint8_t PenStyle = 1;
  std::uint16_t PenColor = 1;
  std::uint16_t PenWidth = 0;
  std::uint16_t Layer = 0;
  std::uint16_t LayerGroup = 0;
  std::uint16_t Flags = 0;
};

struct TText {
  TBase Base;
  double StartX = 0, StartY = 0, EndX = 0, EndY = 0;
  std::int32_t TextKind = 1;
  double SizeX = 2.5, SizeY = 2.5, Spacing = 0, Angle = 0;
  std::string_view FontName;
  std::string_view Text;
};

class TArchiveEmitter {
 public:
  // The kinds, numbered as the readers number them.
  enum Kind { kSen = 1, kEnko, kTen, kMoji, kSunpo, kSolid, kBlock };

  explicit TArchiveEmitter(std::int32_t version) : version_(version) {}

  std::string& Bytes() { return out_; }
  std::int32_t Version() const { return version_; }

  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(std::uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out_.append(b, 2);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U32(std::uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out_.append(b, 4);
  }
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    out_.append(b, 8);
  }
  void Raw(std::string_view s) { out_.append(s.data(), s.size()); }
  void Fill(std::size_t n, char c) { out_.append(n, c); }
  // A counted string: a length byte, or 255 and a 16-bit length (at most 65535 bytes).
  void Counted(std::string_view s);
  // A count: 16-bit, or 0xFFFF and the 32-bit count.
  void Count(std::int32_t n);

  void BaseHeader(const TBase& b);

  // The class-tag scheme: the first object of a class announces it, later
  // ones refer to its map index (short form below 0x7FFF, long form above).
  // Starts the map indexes afresh (the start of a drawing's entity list).
  void ResetClasses();
  void ClassTag(int kind);
  // An object of a known class was stored: it uses up a map index.
  void ObjectStored() { ++next_; }

  void Line(const TBase& b, double x1, double y1, double x2, double y2);
  void Arc(const TBase& b, double cx, double cy, double r, double start, double sweep, double tilt, double flat,
           bool full);
  void Point(const TBase& b, double x, double y, std::int32_t temp, std::int32_t code, double angle, double scale);
  void Text(const TText& t);
  void Dimension(const TBase& b, double x1, double y1, double x2, double y2, const TText& label);
  void Solid(const TBase& b, const double (&corners)[8], std::int32_t color);
  void Insertion(const TBase& b, double x, double y, double sx, double sy, double angle, std::int32_t number);

  // The start of one block definition: its tag, head, name and entity
  // count; its entities follow as usual.
  void DefinitionHead(const TBase& b, std::int32_t number, std::int32_t stamp, std::string_view name,
                      std::int32_t entityCount);

  // Headers, with every table at plausible values.
  void JwwHeader(std::string_view memo);
  void JwsHeader();

 private:
  void Tag(std::uint32_t& slot, std::string_view name);
  void SenBody(const TBase& b, double x1, double y1, double x2, double y2);
  void MojiBody(const TText& t);
  void TenBody(const TBase& b, double x, double y, std::int32_t temp, std::int32_t code, double angle, double scale);

  std::string out_;
  std::int32_t version_;
  std::uint32_t next_ = 1;
  std::uint32_t slot_[8] = {};
  std::uint32_t definitionSlot_ = 0;
};

}  // namespace bench
