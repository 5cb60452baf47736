#include "catalogue/picture_bundle.h"

#include "catalogue/fingerprint_set.h"
#include "catalogue/json_string.h"

const std::string_view kPictureBundleHead = "tessaroPictures([\n";
const std::string_view kPictureBundleTail = "]);\n";

namespace {

constexpr std::string_view kLineStart = "[\"";
constexpr std::string_view kBetween = "\",";
constexpr std::string_view kLineEnd = "],";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Whether text is exactly one JSON string and nothing else: no raw quote
// or control character inside, every escape one JSON knows. A string that
// passes cannot end early, so nothing after its opening quote is script.
bool IsJsonString(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  const char* at = text.data() + 1;
  const char* const end = text.data() + text.size() - 1;  // the closing quote
  // From one byte a JSON string escapes to the next: a picture is
  // kilobytes with few of them.
  while ((at = NextJsonSpecial(at, end)) != end) {
    if (*at != '\\' || end - at < 2) return false;  // a raw quote or control character, or a cut escape
    const char e = at[1];
    if (e == 'u') {
      if (end - at < 6) return false;
      for (int k = 2; k <= 5; ++k)
        if (HexDigit(static_cast<char>(at[k] | 0x20)) < 0) return false;
      at += 6;
    } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
      at += 2;
    } else {
      return false;
    }
  }
  return true;
}

// The fingerprint and the entry of one line of a bundle (without its line
// end); false when it is not exactly ["<fingerprint of this bundle>","<JSON string>"], .
bool ParseLine(std::string_view line, int bundle, std::string_view& fingerprint, std::string_view& entry) {
  if (line.size() < kLineStart.size() + kLineEnd.size() || line.substr(0, kLineStart.size()) != kLineStart ||
      line.substr(line.size() - kLineEnd.size()) != kLineEnd)
    return false;
  line = line.substr(kLineStart.size(), line.size() - kLineStart.size() - kLineEnd.size());
  const std::size_t close = line.find('"');
  if (close == std::string_view::npos || line.substr(close, kBetween.size()) != kBetween) return false;
  fingerprint = line.substr(0, close);
  entry = line.substr(close + kBetween.size());
  // A fingerprint as TFingerprint::Hex writes it.
  return FingerprintKeyOf(fingerprint) && PictureBundleIndex(fingerprint) == bundle && IsJsonString(entry);
}

// Calls take(fingerprint, entry) for every picture of a bundle's whole text,
// as views into it; false when it is not a whole, well-formed bundle.
template <class TTake>
bool ParseBundle(std::string_view text, int bundle, const TTake& take) {
  if (text.substr(0, kPictureBundleHead.size()) != kPictureBundleHead) return false;
  const std::string_view tail = kPictureBundleTail.substr(0, kPictureBundleTail.size() - 1);
  for (std::size_t at = kPictureBundleHead.size();;) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return false;
    const std::string_view line = text.substr(at, end - at);
    if (line == tail) return end + 1 == text.size();
    std::string_view fingerprint, entry;
    if (!ParseLine(line, bundle, fingerprint, entry)) return false;
    take(fingerprint, entry);
    at = end + 1;
  }
}

void AppendLine(std::string& text, std::string_view fingerprint, std::string_view entry) {
  text += kLineStart;
  text += fingerprint;
  text += kBetween;
  text += entry;
  text += kLineEnd;
  text += '\n';
}

}  // namespace

int PictureBundleIndex(std::string_view fingerprintHex) {
  if (fingerprintHex.size() < 2) return -1;
  const int high = HexDigit(fingerprintHex[0]), low = HexDigit(fingerprintHex[1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::string PictureBundlePath(int bundle) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string path = "pictures/";
  path += kDigits[(bundle >> 4) & 0x0F];
  path += kDigits[bundle & 0x0F];
  return path + ".js";
}

void AppendBundledPicture(std::string& text, std::string_view fingerprint, std::string_view svg) {
  text += kLineStart;
  text += fingerprint;
  text += kBetween;
  AppendJsonString(text, svg);
  text += kLineEnd;
  text += '\n';
}

std::string PictureBundleText(const std::vector<TBundledPicture>& pictures) {
  std::string text(kPictureBundleHead);
  for (const TBundledPicture& p : pictures) AppendLine(text, p.Fingerprint, p.Entry);
  text += kPictureBundleTail;
  return text;
}

bool ParsePictureBundle(std::string_view text, int bundle, std::vector<TBundledPicture>& pictures) {
  pictures.clear();
  const bool whole = ParseBundle(text, bundle, [&](std::string_view fingerprint, std::string_view entry) {
    pictures.push_back({std::string(fingerprint), std::string(entry)});
  });
  if (!whole) pictures.clear();
  return whole;
}

bool ParsePictureBundle(std::string_view text, int bundle, std::vector<std::string_view>& fingerprints) {
  fingerprints.clear();
  const bool whole = ParseBundle(
      text, bundle, [&](std::string_view fingerprint, std::string_view) { fingerprints.push_back(fingerprint); });
  if (!whole) fingerprints.clear();
  return whole;
}
