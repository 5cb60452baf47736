#include "catalogue/catalogue_page.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "catalogue/byte_words.h"
#include "catalogue/page_files.h"
#include "platform/atomic_file.h"
#include "platform/fs_path.h"

namespace {

constexpr std::string_view kFindKeyTableMarker = "@FIND_KEY_TABLE@";
constexpr std::string_view kCatalogueDataMarker = "@CATALOGUE_DATA@";
constexpr std::string_view kGeneratorMark = "<meta name=\"generator\" content=\"tessaro-cli catalogue\">";

// Written under a temporary name beside it and renamed, so that a page in
// the folder is always whole.
bool WriteWhole(const std::filesystem::path& path, std::span<const std::string_view> pieces) {
  return platform::WriteFsFileAtomically(platform::FsNameOf(path), pieces,
                                         platform::AtomicFlush::RenameOnly) == platform::AtomicWriteStatus::Written;
}

// The first '<', '>' or '&' from at on, or end: spans without one are
// passed eight bytes at a time, as the catalogue of a large library is
// megabytes long and holds few of them.
const char* FindScriptSpecial(const char* at, const char* end) {
  while (end - at >= 8) {
    const std::uint64_t w = byte_words::Load(at);
    if (byte_words::Any(w, '<') || byte_words::Any(w, '>') || byte_words::Any(w, '&')) break;
    at += 8;
  }
  while (at != end && *at != '<' && *at != '>' && *at != '&') ++at;
  return at;
}

void AppendJsonForScriptElement(std::string& out, std::string_view json) {
  const char* from = json.data();
  const char* const end = from + json.size();
  while (from != end) {
    const char* special = FindScriptSpecial(from, end);
    out.append(from, static_cast<std::size_t>(special - from));
    if (special == end) break;
    out += *special == '<' ? "\\u003c" : *special == '>' ? "\\u003e" : "\\u0026";
    from = special + 1;
  }
}

}  // namespace

bool CatalogueFolderIsFree(const std::string& dir) {
  const std::filesystem::path page = platform::FsPath(dir) / "index.html";
  std::error_code error;
  if (!std::filesystem::exists(page, error)) return true;  // also no folder yet
  std::ifstream in(page, std::ios::binary);
  std::string head(2048, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head.find(kGeneratorMark) != std::string::npos;
}

std::string JsonForScriptElement(std::string_view json) {
  std::string out;
  out.reserve(json.size() + json.size() / 16);
  AppendJsonForScriptElement(out, json);
  return out;
}

std::vector<std::string> WriteCataloguePage(const std::string& dir, std::string_view catalogueJson,
                                            std::string_view findKeyTableJson) {
  return WriteCataloguePage(dir, std::span<const std::string_view>(&catalogueJson, 1), findKeyTableJson);
}

std::vector<std::string> WriteCataloguePage(const std::string& dir, std::span<const std::string_view> catalogueJson,
                                            std::string_view findKeyTableJson) {
  // The template with each marker replaced once by its text, written piece
  // by piece: the catalogue's data is megabytes long and made in parts, so
  // only a part that holds a character to escape is copied.
  const std::string_view html = page_files::kIndexHtml;
  const std::span<const std::string_view> findKeyTable(&findKeyTableJson, 1);
  std::pair<std::size_t, std::span<const std::string_view>> fills[] = {
      {html.find(kFindKeyTableMarker), findKeyTable}, {html.find(kCatalogueDataMarker), catalogueJson}};
  const std::size_t markerSize[] = {kFindKeyTableMarker.size(), kCatalogueDataMarker.size()};
  std::vector<std::string_view> page;
  std::vector<std::string> escaped;  // reserved whole, so the views into it stay
  escaped.reserve(findKeyTable.size() + catalogueJson.size());
  std::size_t at = 0;
  for (int k : fills[0].first <= fills[1].first ? std::array{0, 1} : std::array{1, 0}) {
    if (fills[k].first == std::string_view::npos) continue;
    page.push_back(html.substr(at, fills[k].first - at));
    for (std::string_view piece : fills[k].second) {
      if (FindScriptSpecial(piece.data(), piece.data() + piece.size()) == piece.data() + piece.size()) {
        page.push_back(piece);
        continue;
      }
      escaped.emplace_back();
      escaped.back().reserve(piece.size() + piece.size() / 16);
      AppendJsonForScriptElement(escaped.back(), piece);
      page.push_back(escaped.back());
    }
    at = fills[k].first + markerSize[k];
  }
  page.push_back(html.substr(at));
  std::vector<std::string> failures;
  const std::filesystem::path folder = platform::FsPath(dir);
  const std::string_view script = page_files::kCatalogueJs, style = page_files::kCatalogueCss;
  const std::pair<const char*, std::span<const std::string_view>> files[] = {
      {"index.html", page}, {"catalogue.js", {&script, 1}}, {"catalogue.css", {&style, 1}}};
  for (const auto& [name, pieces] : files)
    if (!WriteWhole(folder / name, pieces))
      failures.push_back(platform::FsNameOf(folder / name) + ": cannot be written");
  return failures;
}
