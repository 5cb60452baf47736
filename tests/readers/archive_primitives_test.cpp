// The archive primitives both readers share: counted strings, the common
// entity header in its two stored sizes, and the class tags with their map
// indexes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "fixtures/drawing_writer.h"
#include "platform/input_file.h"
#include "readers/archive.h"
#include "readers/archive_input.h"
#include "readers/jwsunit.h"
#include "readers/jwwunit.h"

using fixtures::ByteWriter;

namespace {

struct CountedCase {
  const char* what;
  std::vector<std::uint8_t> prefix;  // length byte(s)
  std::size_t textBytes;             // text bytes that follow
  std::size_t consumed;
};

TEST(CountedString, LengthFormsTakeExactlyTheirBytes) {
  const CountedCase cases[] = {
      {"empty", {0}, 0, 1},
      {"254 bytes", {254}, 254, 255},
      {"escape, length 0", {255, 0x00, 0x00}, 0, 3},
      {"escape, 300 bytes", {255, 0x2C, 0x01}, 300, 303},
      {"escape, 65535 bytes", {255, 0xFF, 0xFF}, 65535, 65538},
  };
  for (const CountedCase& c : cases) {
    SCOPED_TRACE(c.what);
    ByteWriter w;
    w.Bytes(c.prefix);
    for (std::size_t i = 0; i < c.textBytes; ++i) w.U8(static_cast<std::uint8_t>('a' + i % 26));
    w.Bytes("tail");  // must stay unread
    ArchiveInput in;
    in.AttachBytes(w.Data().data(), w.Size());
    std::string s = "old";
    ASSERT_TRUE(ReadCountedString(in, s));
    EXPECT_EQ(s.size(), c.textBytes);
    if (c.textBytes > 0) {
      EXPECT_EQ(s.front(), 'a');
      EXPECT_EQ(s.back(), static_cast<char>('a' + (c.textBytes - 1) % 26));
    }
    EXPECT_EQ(in.Offset(), c.consumed);
  }
}

TEST(CountedString, ShortTextFailsAndLeavesTheDestination) {
  const std::vector<std::uint8_t> bytes = {5, 'a', 'b'};
  ArchiveInput in;
  in.AttachBytes(bytes.data(), bytes.size());
  std::string s = "kept";
  EXPECT_FALSE(ReadCountedString(in, s));
  EXPECT_EQ(s, "kept");
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(in.FailOffset(), 1u);
}

TEST(CountedString, CleanStringDropsControlsTheRawOneKeepsThem) {
  ByteWriter w;
  w.CountedString(std::string("a\tb\0c\r\nd", 8)).CountedString(std::string("a\tb\0c\r\nd", 8));
  ArchiveInput in;
  in.AttachBytes(w.Data().data(), w.Size());
  std::string raw, clean;
  ASSERT_TRUE(ReadCountedString(in, raw));
  ASSERT_TRUE(ReadCleanString(in, clean));
  EXPECT_EQ(raw, std::string("a\tb\0c\r\nd", 8));
  EXPECT_EQ(clean, "abcd");
}

TEST(BaseHeader, ShortFormBefore351LacksThePenWidth) {
  struct Case {
    std::int32_t version;
    std::size_t size;
  } cases[] = {{350, 13}, {351, 15}, {220, 13}, {700, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ByteWriter w;
    w.I32(-2).U8(100).U16(10);
    if (c.size == 15) w.U16(0x0203);
    w.U16(0x0405).U16(0x0607).U16(0x0809).U8(0xEE);
    ArchiveInput in;
    in.AttachBytes(w.Data().data(), w.Size());
    TEntJwwBase b;
    b.PenWidth = 99;
    ASSERT_TRUE(ReadBaseHeader(in, c.version, b));
    EXPECT_EQ(in.Offset(), c.size);
    EXPECT_EQ(b.Group, -2);
    EXPECT_EQ(b.PenStyle, 100);
    EXPECT_EQ(b.PenColor, 10);
    EXPECT_EQ(b.PenWidth, c.size == 15 ? 0x0203 : 0);
    EXPECT_EQ(b.Layer, 0x0405);
    EXPECT_EQ(b.LayerGroup, 0x0607);
    EXPECT_EQ(b.Flags, 0x0809);
  }
}

// Class tags: announced classes get the next map index; references name it.
TEST(ClassTag, ReferencesResolveToAnnouncedIndexes) {
  TClassTable table;
  table.Slot[kKindSolid] = 3;
  table.Slot[kKindMoji] = 5;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t kind;
    std::size_t consumed;
  } cases[] = {
      {"short 0x8003", {0x03, 0x80}, kKindSolid, 2},
      {"long with top bit", {0xFF, 0x7F, 0x05, 0x00, 0x00, 0x80}, kKindMoji, 6},
      {"long without top bit", {0xFF, 0x7F, 0x05, 0x00, 0x00, 0x00}, kKindMoji, 6},
      {"short to no class", {0x09, 0x80}, kKindNone, 2},
      {"object back-reference", {0x01, 0x00}, kKindNone, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveInput in;
    in.AttachBytes(c.bytes.data(), c.bytes.size());
    TClassTable t = table;
    EXPECT_EQ(ReadClassTag(in, t, TClassTagRules{2048, true}), c.kind);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Offset(), c.consumed);
    EXPECT_EQ(t.NextMapIndex, 1u);  // references use up no index
  }
}

TEST(ClassTag, UnknownNewClassStillUsesAMapIndex) {
  ByteWriter w;
  w.U16(0xFFFF).U16(1).U16(8).Bytes("CDataXyz");  // index 1, unknown
  w.U16(0xFFFF).U16(1).U16(8).Bytes("CDataSen");  // index 2
  w.U16(0x8002);
  ArchiveInput in;
  in.AttachBytes(w.Data().data(), w.Size());
  TClassTable t;
  const TClassTagRules rules{2048, true};
  EXPECT_EQ(ReadClassTag(in, t, rules), kKindNone);
  EXPECT_EQ(ReadClassTag(in, t, rules), kKindSen);
  EXPECT_EQ(t.Slot[kKindSen], 2u);
  EXPECT_EQ(ReadClassTag(in, t, rules), kKindSen);
  EXPECT_EQ(t.NextMapIndex, 3u);
}

TEST(ClassTag, ClassNamesAreCaseSensitive) {
  ByteWriter w;
  w.U16(0xFFFF).U16(1).U16(8).Bytes("CDATASEN");
  ArchiveInput in;
  in.AttachBytes(w.Data().data(), w.Size());
  TClassTable t;
  EXPECT_EQ(ReadClassTag(in, t, TClassTagRules{2048, true}), kKindNone);
  EXPECT_EQ(t.Slot[kKindSen], 0u);
  EXPECT_EQ(t.NextMapIndex, 2u);
}

// A class name beyond the reader's name area fails the load; one that fits
// is passed over as an unknown class.
TEST(ClassTag, OverlongClassNameFailsTheLoad) {
  struct Case {
    bool jws;
    std::size_t nameLength;
    bool fails;
  } cases[] = {{false, 2048, false}, {false, 2049, true}, {true, 200, false}, {true, 201, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.jws ? "JWS " : "JWW ") << c.nameLength);
    fixtures::DrawingBody body;
    body.Entities = {fixtures::Unknown(std::string(c.nameLength, 'N')), fixtures::Line(1, 2, 3, 4)};
    body.EntityCount.Value = 1;  // the unknown object is not counted
    const auto file = c.jws ? fixtures::WriteJws(700, body) : fixtures::WriteJww(700, body);
    const std::size_t nameStart = file.Layout.Entity[0] + 6;
    bool ok;
    std::uint64_t failAt;
    std::int32_t lines;
    if (c.jws) {
      TJwsData r;
      ok = r.LoadFromBytes(file.Bytes.data(), file.Bytes.size());
      failAt = r.FailOffset();
      lines = r.Entities.SenCount;
    } else {
      TJwwData r;
      ok = r.LoadFromBytes(file.Bytes.data(), file.Bytes.size());
      failAt = r.FailOffset();
      lines = r.Entities.SenCount;
    }
    EXPECT_EQ(ok, !c.fails);
    EXPECT_EQ(lines, c.fails ? 0 : 1);
    if (c.fails) {
      EXPECT_EQ(failAt, nameStart);
    }
  }
}

}  // namespace

// A large file is read from its view; when another program shortens it
// while it is read, the reading fails where the file now ends, not past it,
// and nothing read there counts as the drawing's.
TEST(ArchiveInputFile, ShortenedWhileReadFailsWhereTheFileEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "a viewed file cannot be shortened on Windows";
#else
  const std::size_t size = 6u << 20;
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(1 + i % 251);
  fixtures::TempFile file(bytes);
  struct Case {
    const char* what;
    std::size_t cut;
    std::size_t read;  // bytes read after the cut
    bool fails;
  };
  for (const Case& c : {Case{"cut ahead of the cursor", 3u << 20, size, true},
                        Case{"cut behind what is read", 3u << 20, 2u << 20, false}}) {
    SCOPED_TRACE(c.what);
    platform::InputFile f;
    ASSERT_TRUE(f.Open(file.Path()));
    ArchiveInput in;
    in.AttachFile(f);
    std::vector<std::uint8_t> got(size);
    ASSERT_TRUE(in.Read(got.data(), 1u << 20));
    ASSERT_EQ(::truncate(file.Path().c_str(), static_cast<off_t>(c.cut)), 0);
    EXPECT_TRUE(in.Read(got.data(), c.read - (1u << 20)));
    in.NoteLostBytes();
    EXPECT_EQ(in.Failed(), c.fails);
    if (c.fails) {
      EXPECT_EQ(in.FailOffset(), c.cut);
      EXPECT_FALSE(in.Skip(1));
    }
    in.Detach();
    f.Close();
    std::vector<std::uint8_t> whole(bytes);
    std::FILE* out = std::fopen(file.Path().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(whole.data(), 1, whole.size(), out);
    std::fclose(out);
  }
#endif
}

// Bytes appended to a file while it is read are not the drawing's: the
// reading ends at the size the file had when it was opened, and the bytes
// left never go below zero (they bound what counts may allocate).
TEST(ArchiveInputFile, GrownWhileReadEndsAtTheSizeAtOpen) {
  fixtures::TempFile file(std::vector<std::uint8_t>(10, 7));
  platform::InputFile f;
  ASSERT_TRUE(f.Open(file.Path()));
  ArchiveInput in;
  in.AttachFile(f);
  {
    std::FILE* out = std::fopen(file.Path().c_str(), "ab");
    ASSERT_NE(out, nullptr);
    const std::vector<std::uint8_t> more(5000, 9);
    std::fwrite(more.data(), 1, more.size(), out);
    std::fclose(out);
  }
  ASSERT_NE(in.Take(8), nullptr);
  EXPECT_EQ(in.Remaining(), 2u);
  EXPECT_EQ(in.Take(4), nullptr);
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(in.FailOffset(), 8u);
  EXPECT_EQ(in.Remaining(), 0u);
}
