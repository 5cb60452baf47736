#include "catalogue/json_string.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "catalogue/byte_words.h"

namespace {

constexpr bool Plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }

#if defined(__SSE2__)
// The offset of the first of 16 bytes at from whose mask bit is set, or 16.
int FirstSet(int mask) { return mask == 0 ? 16 : __builtin_ctz(static_cast<unsigned>(mask)); }
#endif

}  // namespace

// Sixteen bytes are tested at a time where the processor can, eight
// otherwise: the strings of a catalogue's pictures are tens of megabytes
// with few escapes.
const char* NextJsonSpecial(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
  while (end - from >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    // A control byte is one whose unsigned minimum with 0x1F is itself.
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, control), v),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
    const int first = FirstSet(_mm_movemask_epi8(hit));
    if (first < 16) return from + first;
    from += 16;
  }
#endif
  while (end - from >= 8) {
    const std::uint64_t w = byte_words::Load(from);
    if (byte_words::AnyBelow(w, 0x20) || byte_words::Any(w, '"') || byte_words::Any(w, '\\')) break;
    from += 8;
  }
  while (from != end && Plain(static_cast<unsigned char>(*from))) ++from;
  return from;
}

// The spans between the bytes to escape are copied whole, into room made
// for the text and its quotes at once.
void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.reserve(out.size() + utf8.size() + 2);
  out += '"';
  const char* from = utf8.data();
  const char* const end = from + utf8.size();
  while (from != end) {
    const char* const special = NextJsonSpecial(from, end);
    out.append(from, static_cast<std::size_t>(special - from));
    if (special == end) break;
    const auto c = static_cast<unsigned char>(*special);
    if (c == '"' || c == '\\') {
      const char escape[2] = {'\\', static_cast<char>(c)};
      out.append(escape, 2);
    } else if (c == '\n') {
      out.append("\\n", 2);
    } else {
      const char escape[6] = {'\\', 'u', '0', '0', kDigits[c >> 4], kDigits[c & 0x0F]};
      out.append(escape, 6);
    }
    from = special + 1;
  }
  out += '"';
}

// Spans without one are passed sixteen or eight bytes at a time, as the
// catalogue of a large library is megabytes long and holds few of them.
const char* NextMarkupCharacter(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i less = _mm_set1_epi8('<'), greater = _mm_set1_epi8('>'), ampersand = _mm_set1_epi8('&');
  while (end - from >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hit =
        _mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_or_si128(_mm_cmpeq_epi8(v, greater), _mm_cmpeq_epi8(v, ampersand)));
    const int first = FirstSet(_mm_movemask_epi8(hit));
    if (first < 16) return from + first;
    from += 16;
  }
#endif
  while (end - from >= 8) {
    const std::uint64_t w = byte_words::Load(from);
    if (byte_words::Any(w, '<') || byte_words::Any(w, '>') || byte_words::Any(w, '&')) break;
    from += 8;
  }
  while (from != end && *from != '<' && *from != '>' && *from != '&') ++from;
  return from;
}

bool HoldsMarkupCharacter(std::string_view text) {
  const char* const end = text.data() + text.size();
  return NextMarkupCharacter(text.data(), end) != end;
}
