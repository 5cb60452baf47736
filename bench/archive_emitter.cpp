#include "bench/archive_emitter.h"

namespace bench {

namespace {
constexpr std::int32_t kLongForm = 351;
constexpr std::int32_t kDimensionExtension = 420;
constexpr std::string_view kClassNames[8] = {
    {}, "CDataSen", "CDataEnko", "CDataTen", "CDataMoji", "CDataSunpou", "CDataSolid", "CDataBlock",
};
}  // namespace

void TArchiveEmitter::Counted(std::string_view s) {
  if (s.size() > 65535) s = s.substr(0, 65535);
  if (s.size() < 255) {
    U8(static_cast<std::uint8_t>(s.size()));
  } else {
    U8(255);
    U16(static_cast<std::uint16_t>(s.size()));
  }
  Raw(s);
}

void TArchiveEmitter::Count(std::int32_t n) {
  if (n >= 0 && n < 0xFFFF) {
    U16(static_cast<std::uint16_t>(n));
  } else {
    U16(0xFFFF);
    I32(n);
  }
}

void TArchiveEmitter::BaseHeader(const TBase& b) {
  I32(b.Group);
  U8(b.PenStyle);
  U16(b.PenColor);
  if (version_ >= kLongForm) U16(b.PenWidth);
  U16(b.Layer);
  U16(b.LayerGroup);
  U16(b.Flags);
}

void TArchiveEmitter::ResetClasses() {
  next_ = 1;
  for (std::uint32_t& s : slot_) s = 0;
  definitionSlot_ = 0;
}

void TArchiveEmitter::Tag(std::uint32_t& slot, std::string_view name) {
  if (slot == 0) {
    U16(0xFFFF);
    U16(static_cast<std::uint16_t>(version_));  // schema number
    U16(static_cast<std::uint16_t>(name.size()));
    Raw(name);
    slot = next_++;
  } else if (slot < 0x7FFF) {
    U16(static_cast<std::uint16_t>(0x8000 + slot));
  } else {
    U16(0x7FFF);
    U32(0x80000000u | slot);
  }
}

void TArchiveEmitter::ClassTag(int kind) { Tag(slot_[kind], kClassNames[kind]); }

void TArchiveEmitter::SenBody(const TBase& b, double x1, double y1, double x2, double y2) {
  BaseHeader(b);
  F64(x1);
  F64(y1);
  F64(x2);
  F64(y2);
}

void TArchiveEmitter::Line(const TBase& b, double x1, double y1, double x2, double y2) {
  ClassTag(kSen);
  SenBody(b, x1, y1, x2, y2);
  ObjectStored();
}

void TArchiveEmitter::Arc(const TBase& b, double cx, double cy, double r, double start, double sweep, double tilt,
                          double flat, bool full) {
  ClassTag(kEnko);
  BaseHeader(b);
  F64(cx);
  F64(cy);
  F64(r);
  F64(start);
  F64(sweep);
  F64(tilt);
  F64(flat);
  I32(full ? 1 : 0);
  ObjectStored();
}

void TArchiveEmitter::TenBody(const TBase& b, double x, double y, std::int32_t temp, std::int32_t code, double angle,
                              double scale) {
  BaseHeader(b);
  F64(x);
  F64(y);
  I32(temp);
  if (b.PenStyle == 100) {
    I32(code);
    F64(angle);
    F64(scale);
  }
}

void TArchiveEmitter::Point(const TBase& b, double x, double y, std::int32_t temp, std::int32_t code, double angle,
                            double scale) {
  ClassTag(kTen);
  TenBody(b, x, y, temp, code, angle, scale);
  ObjectStored();
}

void TArchiveEmitter::MojiBody(const TText& t) {
  BaseHeader(t.Base);
  F64(t.StartX);
  F64(t.StartY);
  F64(t.EndX);
  F64(t.EndY);
  I32(t.TextKind);
  F64(t.SizeX);
  F64(t.SizeY);
  F64(t.Spacing);
  F64(t.Angle);
  Counted(t.FontName);
  Counted(t.Text);
}

void TArchiveEmitter::Text(const TText& t) {
  ClassTag(kMoji);
  MojiBody(t);
  ObjectStored();
}

void TArchiveEmitter::Dimension(const TBase& b, double x1, double y1, double x2, double y2, const TText& label) {
  ClassTag(kSunpo);
  BaseHeader(b);
  SenBody(b, x1, y1, x2, y2);
  MojiBody(label);
  if (version_ >= kDimensionExtension) {
    U16(0);  // mode
    SenBody(b, x1, y1 - 5, x1, y1);
    SenBody(b, x2, y2 - 5, x2, y2);
    TBase tick = b;
    tick.PenStyle = 100;
    TenBody(tick, x1, y1, 0, 1, 0, 1);
    TenBody(tick, x2, y2, 0, 1, 0, 1);
    TBase plain = b;
    plain.PenStyle = 1;
    TenBody(plain, x1, y1 - 5, 0, 0, 0, 0);
    TenBody(plain, x2, y2 - 5, 0, 0, 0, 0);
  }
  ObjectStored();
}

void TArchiveEmitter::Solid(const TBase& b, const double (&corners)[8], std::int32_t color) {
  ClassTag(kSolid);
  BaseHeader(b);
  for (double c : corners) F64(c);
  if (b.PenColor == 10) I32(color);
  ObjectStored();
}

void TArchiveEmitter::Insertion(const TBase& b, double x, double y, double sx, double sy, double angle,
                                std::int32_t number) {
  ClassTag(kBlock);
  BaseHeader(b);
  F64(x);
  F64(y);
  F64(sx);
  F64(sy);
  F64(angle);
  I32(number);
  ObjectStored();
}

void TArchiveEmitter::DefinitionHead(const TBase& b, std::int32_t number, std::int32_t stamp, std::string_view name,
                                     std::int32_t entityCount) {
  Tag(definitionSlot_, "CDataList");
  BaseHeader(b);
  I32(number);
  I32(0);  // reference flag
  I32(stamp);
  if (static_cast<std::uint32_t>(stamp) >= 0x80000000u) {
    I32(0);
    I32(0);
  }
  Counted(name);
  Count(entityCount);
  ObjectStored();  // the definition itself
}

void TArchiveEmitter::JwwHeader(std::string_view memo) {
  const std::int32_t v = version_;
  Raw("JwwData.");
  I32(v);
  Counted(memo);
  I32(3);  // paper A3
  I32(0);  // write layer group
  for (int g = 0; g < 16; ++g) {
    I32(2);
    I32(0);
    F64(g == 0 ? 50.0 : 100.0);
    I32(0);
    for (int l = 0; l < 16; ++l) {
      I32(2);
      I32(0);
    }
  }
  Fill(56, '\0');
  for (int i = 0; i < 5; ++i) I32(i);
  Fill(4, '\0');
  I32(0);
  F64(0);
  F64(0);
  F64(1);
  I32(0);
  I32(0);
  for (int i = 0; i < 5; ++i) F64(i < 3 ? 1.0 : 0.0);
  for (int i = 0; i < 256; ++i) Counted(i % 16 == 0 ? std::string_view("\x95\xc7") : std::string_view());
  for (int i = 0; i < 16; ++i) Counted(i == 0 ? std::string_view("\x95\xbd\x96\xca\x90\x7d") : std::string_view());
  F64(0);
  F64(35.0);
  I32(0);
  F64(0);
  if (v >= 300) {
    F64(0);
    F64(0);
  } else if (v > 230) {
    Fill(16, '\0');
  }
  I32(0);
  for (int i = 0; i < 6; ++i) F64(i % 3 == 0 ? 1.0 : 0.0);
  if (v > 230) {
    for (int j = 0; j < 10; ++j) {
      F64(1);
      F64(0);
      F64(0);
      I32(-1);
    }
  } else {
    for (int j = 0; j < 4; ++j) {
      F64(1);
      F64(0);
      F64(0);
    }
  }
  for (int i = 0; i < 11; ++i) F64(0);
  for (int i = 0; i < 10; ++i) {
    I32(i);
    I32(1);
  }
  for (int i = 0; i < 10; ++i) {
    I32(i);
    I32(1);
    F64(0.5);
  }
  for (int i = 0; i < 8 * 4; ++i) I32(i);
  for (int i = 0; i < 5 * 5 + 4 * 4; ++i) I32(i);
  // Drawing settings: 144 bytes from version 230 on.
  if (v >= 230) {
    for (int i = 0; i < 10; ++i) I32(0);
    Fill(4, '\0');
    for (int i = 0; i < 5; ++i) I32(0);
    for (int i = 0; i < 5; ++i) F64(0);
    for (int i = 0; i < 4; ++i) F64(0);
    I32(0);
    I32(0);
  }
  if (v >= 420) {
    for (int i = 0; i < 257; ++i) {
      I32(i);
      I32(1);
    }
    for (int i = 0; i < 257; ++i) {
      Counted(std::string_view());
      I32(i);
      I32(1);
      F64(0.5);
    }
    for (int i = 0; i < 33 * 4; ++i) I32(0);
    for (int i = 0; i < 33; ++i) {
      Counted(std::string_view());
      I32(0);
      for (int s = 0; s < 10; ++s) F64(0);
    }
  }
  for (int i = 0; i < 10; ++i) {
    F64(2.5);
    F64(2.5);
    F64(0);
    I32(1);
  }
  F64(2.5);
  F64(2.5);
  F64(0);
  I32(1);
  I32(1);
  F64(0);
  F64(1);
  I32(0);
  for (int i = 0; i < 6; ++i) F64(0);
}

void TArchiveEmitter::JwsHeader() {
  Raw("JwsData");
  Fill(193, '.');
  I32(version_);
  F64(0);
  F64(100);
  for (int g = 0; g < 16; ++g) F64(100);
  for (int i = 0; i < 6; ++i) I32(i + 1);
  for (int i = 0; i < 10; ++i) F64(i);
}

}  // namespace bench
