#include "catalogue/picture_bundle.h"

#include <algorithm>

namespace {

constexpr std::string_view kHeadStart = "tessaroPictures([";
constexpr std::string_view kHeadEnd = "], [";
constexpr std::string_view kTail = "]);";
constexpr std::string_view kCyclicSuffix = "-cyclic";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A fingerprint as TFingerprint::Hex writes it: 32 lower-case hex digits,
// "-cyclic" after them for a cyclic one.
bool IsFingerprint(std::string_view text) {
  if (text.size() < 32 || (text.size() > 32 && text.substr(32) != kCyclicSuffix)) return false;
  return std::all_of(text.begin(), text.begin() + 32, [](char c) { return HexDigit(c) >= 0; });
}

// Whether line is exactly one JSON string and nothing else: no raw quote
// or control character inside, every escape one JSON knows. A line that
// passes cannot end the string early, so it cannot be script.
bool IsJsonString(std::string_view line) {
  if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == '"') return false;
    if (c != '\\') continue;
    if (++i + 1 >= line.size()) return false;
    const char e = line[i];
    if (e == 'u') {
      if (i + 5 >= line.size()) return false;
      for (std::size_t k = 1; k <= 4; ++k)
        if (HexDigit(static_cast<char>(line[i + k] | 0x20)) < 0) return false;
      i += 4;
    } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// The fingerprints that the first line of a bundle (without its line end)
// names; false when it is no such line.
bool ParseHead(std::string_view line, int bundle, std::vector<std::string>& fingerprints) {
  fingerprints.clear();
  if (line.size() < kHeadStart.size() + kHeadEnd.size() || line.substr(0, kHeadStart.size()) != kHeadStart ||
      line.substr(line.size() - kHeadEnd.size()) != kHeadEnd)
    return false;
  std::string_view list = line.substr(kHeadStart.size(), line.size() - kHeadStart.size() - kHeadEnd.size());
  while (!list.empty()) {
    if (list.front() != '"') return false;
    const std::size_t close = list.find('"', 1);
    if (close == std::string_view::npos) return false;
    const std::string_view fingerprint = list.substr(1, close - 1);
    if (!IsFingerprint(fingerprint) || PictureBundleIndex(fingerprint) != bundle) return false;
    fingerprints.emplace_back(fingerprint);
    list.remove_prefix(close + 1);
    if (list.empty()) break;
    if (list.front() != ',' || list.size() == 1) return false;
    list.remove_prefix(1);
  }
  return true;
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

std::string PictureBundleText(std::vector<TBundledPicture> pictures) {
  std::sort(pictures.begin(), pictures.end(),
            [](const TBundledPicture& a, const TBundledPicture& b) { return a.Fingerprint < b.Fingerprint; });
  std::size_t size = kHeadStart.size() + kHeadEnd.size() + kTail.size() + 2;
  for (const TBundledPicture& p : pictures) size += p.Fingerprint.size() + 3 + p.Entry.size() + 2;
  std::string text;
  text.reserve(size);
  text += kHeadStart;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (i != 0) text += ',';
    text += '"';
    text += pictures[i].Fingerprint;
    text += '"';
  }
  text += kHeadEnd;
  text += '\n';
  // A trailing comma after the last picture adds no element to the array.
  for (const TBundledPicture& p : pictures) {
    text += p.Entry;
    text += ",\n";
  }
  text += kTail;
  text += '\n';
  return text;
}

bool ParsePictureBundle(std::string_view text, int bundle, std::vector<TBundledPicture>& pictures) {
  pictures.clear();
  std::vector<std::string> fingerprints;
  std::size_t end = text.find('\n');
  if (end == std::string_view::npos || !ParseHead(text.substr(0, end), bundle, fingerprints))
    return false;
  std::size_t at = end + 1;
  for (std::string& fingerprint : fingerprints) {
    end = text.find('\n', at);
    if (end == std::string_view::npos) return false;
    const std::string_view line = text.substr(at, end - at);
    if (line.size() < 2 || line.back() != ',' || !IsJsonString(line.substr(0, line.size() - 1))) return false;
    pictures.push_back({std::move(fingerprint), std::string(line.substr(0, line.size() - 1))});
    at = end + 1;
  }
  if (text.substr(at) != std::string(kTail) + "\n") {
    pictures.clear();
    return false;
  }
  return true;
}
