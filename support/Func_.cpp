#include "support/Func_.h"

#include <algorithm>
#include <array>

#include "support/text_map.h"

namespace {

constexpr bool IsControl(unsigned char b) { return b < 0x20; }

// Appends the characters of text for which drop(first byte, second byte or -1)
// is false; a lone lead byte at the end is passed with -1 as its second byte.
template <typename Drop>
void AppendKept(std::string_view text, std::string& out, Drop drop) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b)) {
      const bool whole = i + 1 < n;
      if (!drop(b, whole ? static_cast<unsigned char>(text[i + 1]) : -1)) out.append(text.substr(i, whole ? 2 : 1));
      i += 2;
    } else {
      if (!drop(b, -1)) out.push_back(text[i]);
      ++i;
    }
  }
}

void AppendWithoutControls(std::string_view text, std::string& out) {
  AppendKept(text, out, [](unsigned char b, int second) { return second < 0 && !IsLeadByte(b) && IsControl(b); });
}

}  // namespace

std::string MbcsCopy(std::string_view text, int start, int count, int& taken) {
  taken = 0;
  std::string result;
  const auto n = static_cast<long long>(text.size());
  if (n == 0 || start < 1 || start > n || count <= 0) return result;
  const long long last = static_cast<long long>(start) + count - 1;  // the window's last byte
  result.reserve(static_cast<std::size_t>(std::min<long long>(count, n - start + 1)));
  long long i = 1;
  while (i <= n && i <= last) {
    if (IsLeadByte(static_cast<unsigned char>(text[i - 1]))) {
      if (i >= start && i + 1 <= last) {
        result.append(text.substr(static_cast<std::size_t>(i - 1), 2));  // one byte for a lone lead byte
        taken += 2;
      }
      i += 2;
    } else {
      if (i >= start) {
        result.push_back(text[i - 1]);
        taken += 1;
      }
      ++i;
    }
  }
  return result;
}

bool TextToBool(std::string_view text) {
  std::string s = StripBlanksAndControls(text);
  text_map::AnsiUpperInPlace(s);
  static constexpr std::array<std::string_view, 10> kTrue = {
      "T",        "TR", "TRU", "TRUE", "1",
      "\x82\x50",  // １
      "\x81\x9B",  // ○
      "ON",
      "\x90\x5E",  // 真
      "\x90\xB3",  // 正
  };
  return std::find(kTrue.begin(), kTrue.end(), s) != kTrue.end();
}

std::string BoolToText(bool value) { return value ? "1" : "0"; }

std::int32_t TextToInt(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    i += 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  const std::size_t digits = n - i;
  if (digits == 0) return 0;
  if (hex) {
    // Read as the 32-bit pattern: eight F give -1. A sign in front is ignored.
    if (digits > 8) return 0;
    std::uint32_t value = 0;
    for (; i < n; ++i) {
      const char c = text[i];
      unsigned d;
      if (c >= '0' && c <= '9') {
        d = static_cast<unsigned>(c - '0');
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<unsigned>(c - 'A' + 10);
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<unsigned>(c - 'a' + 10);
      } else {
        return 0;
      }
      value = value << 4 | d;
    }
    return static_cast<std::int32_t>(value);
  }
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > limit) return 0;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

int MbcsLength(std::string_view text) {
  const std::size_t n = text.size();
  int length = 0;
  for (std::size_t i = 0; i < n; i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1) ++length;
  return length;
}

std::string StripBlanksAndControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendKept(text, out, [](unsigned char b, int second) {
    if (IsLeadByte(b)) return b == 0x81 && second == 0x40;  // the full-width space
    return b == ' ' || IsControl(b);
  });
  return out;
}

std::string StripControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendWithoutControls(text, out);
  return out;
}

namespace {

// The character walk of the strict strip, for texts that hold a byte below 0x20.
void StripControlsStrictWalk(std::string& text) {
  const std::size_t n = text.size();
  std::size_t out = 0;
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b)) {
      if (i + 1 >= n) break;  // a lone lead byte at the end is dropped
      text[out++] = text[i];
      text[out++] = text[i + 1];
      i += 2;
    } else {
      if (b >= 0x20) text[out++] = text[i];
      ++i;
    }
  }
  text.resize(out);
}

}  // namespace

void StripControlsStrictInPlace(std::string& text) {
  // Most stored strings hold no byte below 0x20 at all. Then the only
  // possible change is a lone lead byte at the end, which can be told from
  // the end: the byte after one that is not a lead byte always starts a
  // character (that byte ends one, as a single byte or a second byte), so an
  // odd run of lead bytes up to the end leaves the last one unpaired.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  bool control = false;
  for (std::size_t i = 0; i < n; ++i) control |= bytes[i] < 0x20;
  if (control) {
    StripControlsStrictWalk(text);
    return;
  }
  std::size_t leadRun = 0;
  while (leadRun < n && IsLeadByte(bytes[n - 1 - leadRun])) ++leadRun;
  if (leadRun % 2 == 1) text.pop_back();
}

std::string StripControlsStrict(std::string_view text) {
  std::string result(text);
  StripControlsStrictInPlace(result);
  return result;
}

// The system mapping was applied in pieces of at most 126 bytes (whole
// characters) to fit a fixed buffer. The mapping works character by character,
// so a piece edge changes nothing, with one exception: a half-width kana at
// the end of one piece and its sound mark at the start of the next would stay
// two characters (カ゛ instead of ガ), so the same name would get a different
// key depending on where the kana falls, and a find would miss it. Mapping the
// whole text at once gives every text the key its characters call for.
std::string ToWideKatakana(std::string_view text) { return text_map::FullWidthKatakana(text); }

std::string MakeFindKey(std::string_view text) {
  // The stripped, upper-cased text is kept per thread so that building a key
  // allocates only the key itself.
  thread_local std::string upper;
  upper.clear();
  AppendWithoutControls(text, upper);
  text_map::AnsiUpperInPlace(upper);

  std::string key;
  key.reserve(upper.size() * 2);
  text_map::AppendFullWidthKatakana(upper, key);

  // Walked in steps of two bytes, not by characters: after the mapping nearly
  // every character has two bytes, and the few that do not shift the pairing
  // of the bytes after them. Every byte is still kept once, in order, unless
  // its pair is replaced.
  const std::size_t n = key.size();
  std::size_t out = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    if (i + 1 >= n) {
      key[out++] = key[i];
      break;
    }
    const auto a = static_cast<unsigned char>(key[i]);
    const auto b = static_cast<unsigned char>(key[i + 1]);
    unsigned char ra = a;
    unsigned char rb = b;
    if (a == 0x81) {
      switch (b) {
        case 0x7E:  // × to Ｘ
          ra = 0x82;
          rb = 0x77;
          break;
        case 0x5B:  // ー to －
          rb = 0x7C;
          break;
        case 0x40:  // the full-width space is dropped
          continue;
        case 0x4C:    // ´
        case 0x4D:    // ｀
        case 0x65:    // ‘
        case 0x8C:    // ′
          rb = 0x66;  // ’
          break;
        case 0x4A:    // ゛
        case 0x67:    // “
        case 0x8D:    // ″
          rb = 0x68;  // ”
          break;
        default:
          break;
      }
    }
    key[out++] = static_cast<char>(ra);
    key[out++] = static_cast<char>(rb);
  }
  key.resize(out);
  return key;
}
