#include "support/text_map.h"

#include <cstdint>

#include "platform/path_rules.h"

namespace text_map {

using platform::IsPathLeadByte;

void AnsiUpperInPlace(std::string& text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsPathLeadByte(b)) {
      // Full-width a to z are 0x82 0x81..0x9A; their capitals 0x82 0x60..0x79.
      if (b == 0x82 && i + 1 < n) {
        const auto t = static_cast<unsigned char>(text[i + 1]);
        if (t >= 0x81 && t <= 0x9A) text[i + 1] = static_cast<char>(t - 0x21);
      }
      i += 2;
    } else {
      if (b >= 'a' && b <= 'z') text[i] = static_cast<char>(b - 0x20);
      ++i;
    }
  }
}

std::string AnsiUpper(std::string_view text) {
  std::string s(text);
  AnsiUpperInPlace(s);
  return s;
}

namespace {

// The full-width form of each ASCII character 0x20..0x7E as a CP932
// double-byte code. The quotation marks become the right quotation marks
// ” and ’, as the system mapping gives them for this code page (JIS X 0208
// has no straight full-width quotes); '\' becomes ＼ (U+FF3C) and '~' ～ (U+FF5E).
constexpr std::uint16_t kAsciiWide[0x7F - 0x20] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  //  !"#$%&'
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ()*+,-./
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 01234567
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 89:;<=>?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ABCDEFG
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // HIJKLMNO
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // PQRSTUVW
    0x8277, 0x8278, 0x8279, 0x816D, 0x815F, 0x816E, 0x814F, 0x8151,  // XYZ[\]^_
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // `abcdefg
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // hijklmno
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // pqrstuvw
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,          // xyz{|}~
};

// The full-width form of each half-width katakana byte 0xA1..0xDF.
constexpr std::uint16_t kKanaWide[0xE0 - 0xA1] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340,          // ｡｢｣､･ｦｧ
    0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,  // ｨｩｪｫｬｭｮｯ
    0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C,  // ｰｱｲｳｴｵｶｷ
    0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C,  // ｸｹｺｻｼｽｾｿ
    0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,  // ﾀﾁﾂﾃﾄﾅﾆﾇ
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D,  // ﾈﾉﾊﾋﾌﾍﾎﾏ
    0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,  // ﾐﾑﾒﾓﾔﾕﾖﾗ
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,  // ﾘﾙﾚﾛﾜﾝﾞﾟ
};

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ

// The composed character of a half-width kana and the sound mark after it, or
// 0 where code page 932 has none. The voiced kana of ｶ..ﾄ and ﾊ..ﾎ follow their
// plain kana directly (カ 0x834A, ガ 0x834B), the semi-voiced ones of ﾊ..ﾎ one
// further (ハ 0x836E, バ 0x836F, パ 0x8370); ｳﾞ is ヴ 0x8394. ﾜﾞ and ｦﾞ have no
// CP932 form and stay two characters.
constexpr std::uint16_t Composed(unsigned char kana, unsigned char mark) {
  const bool haRow = kana >= 0xCA && kana <= 0xCE;  // ﾊﾋﾌﾍﾎ
  if (mark == kVoicedMark) {
    if ((kana >= 0xB6 && kana <= 0xC4) || haRow) return static_cast<std::uint16_t>(kKanaWide[kana - 0xA1] + 1);
    if (kana == 0xB3) return 0x8394;  // ｳﾞ
  } else if (mark == kSemiVoicedMark && haRow) {
    return static_cast<std::uint16_t>(kKanaWide[kana - 0xA1] + 2);
  }
  return 0;
}

char* PutCode(std::uint16_t code, char* p) {
  p[0] = static_cast<char>(code >> 8);
  p[1] = static_cast<char>(code & 0xFF);
  return p + 2;
}

}  // namespace

void AppendFullWidthKatakana(std::string_view text, std::string& out) {
  // No character grows beyond two bytes, so the output is written into room
  // made once and cut to its length at the end.
  const std::size_t n = text.size();
  const std::size_t base = out.size();
  out.resize(base + 2 * n);
  char* const begin = out.data() + base;
  char* p = begin;
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsPathLeadByte(b)) {
      if (i + 1 >= n) {  // an unfinished double-byte character at the end
        *p++ = text[i];
        break;
      }
      const auto t = static_cast<unsigned char>(text[i + 1]);
      if (b == 0x82 && t >= 0x9F && t <= 0xF1) {
        // Hiragana ぁ..ん (0x829F..0x82F1) to katakana ァ..ン (0x8340..0x8393),
        // whose second bytes skip 0x7F, which is no CP932 second byte.
        unsigned kana = 0x40u + (t - 0x9Fu);
        if (kana >= 0x7F) ++kana;
        p = PutCode(static_cast<std::uint16_t>(0x8300u | kana), p);
      } else if (b == 0x81 && (t == 0x54 || t == 0x55)) {
        // The hiragana iteration marks ゝゞ to the katakana ones ヽヾ.
        p = PutCode(static_cast<std::uint16_t>(0x8100u | (t - 2u)), p);
      } else {
        *p++ = text[i];
        *p++ = text[i + 1];
      }
      i += 2;
    } else if (b >= 0x20 && b <= 0x7E) {
      p = PutCode(kAsciiWide[b - 0x20], p);
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {
      // A kana and the sound mark after it compose into one character, as the
      // system mapping composes them, where the code page has that character.
      const std::uint16_t composed = i + 1 < n ? Composed(b, static_cast<unsigned char>(text[i + 1])) : 0;
      if (composed != 0) {
        p = PutCode(composed, p);
        i += 2;
      } else {
        p = PutCode(kKanaWide[b - 0xA1], p);
        ++i;
      }
    } else {
      *p++ = text[i];  // control bytes, 0x7F, 0xA0, 0xFE, 0xFF
      ++i;
    }
  }
  out.resize(base + static_cast<std::size_t>(p - begin));
}

std::string FullWidthKatakana(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  AppendFullWidthKatakana(text, out);
  return out;
}

}  // namespace text_map
