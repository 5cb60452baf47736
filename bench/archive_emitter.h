// The benchmark corpus's way into the fixture writer: short calls for the
// headers, the seven entity kinds and block definitions, streamed one by one
// through fixtures::ArchiveWriter so that a drawing of a million entities
// never has to be built as a whole in memory first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fixtures/drawing_writer.h"

namespace bench {

// The common entity header as the archive stores it.
using TBase = TEntJwwBase;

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
  explicit TArchiveEmitter(std::int32_t version) : writer_(version) {}

  std::int32_t Version() const { return writer_.Version(); }
  // The bytes written so far.
  std::size_t Size() { return writer_.Out().Size(); }
  std::string TakeBytes();

  // A counted string, or a stored count, on its own.
  void Counted(std::string_view s) { writer_.Out().CountedString(s); }
  void Count(std::int32_t n) { writer_.Out().Count(static_cast<std::uint32_t>(n)); }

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

  // Headers, with plain table values.
  void JwwHeader(std::string_view memo);
  void JwsHeader();

 private:
  void Put(fixtures::EntityRecord record);

  fixtures::ArchiveWriter writer_;
};

}  // namespace bench
