#include "catalogue/catalogue_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "catalogue/json_string.h"
#include "catalogue/page_files.h"
#include "platform/atomic_file.h"
#include "platform/fs_path.h"
#include "platform/passing_file.h"

namespace {

constexpr std::string_view kFindKeyTableMarker = "@FIND_KEY_TABLE@";
constexpr std::string_view kCatalogueDataMarker = "@CATALOGUE_DATA@";
constexpr std::string_view kGeneratorMark = "<meta name=\"generator\" content=\"tessaro-cli catalogue\">";

// Written under a temporary name beside it and renamed, so that a page in
// the folder is always whole.
bool WriteWhole(const std::filesystem::path& path, std::span<const std::string_view> pieces) {
  return platform::WriteFsFileAtomically(platform::FsNameOf(path), pieces, platform::AtomicFlush::RenameOnly) ==
         platform::AtomicWriteStatus::Written;
}

void AppendJsonForScriptElement(std::string& out, std::string_view json) {
  const char* from = json.data();
  const char* const end = from + json.size();
  while (from != end) {
    const char* special = NextMarkupCharacter(from, end);
    out.append(from, static_cast<std::size_t>(special - from));
    if (special == end) break;
    out += *special == '<' ? "\\u003c" : *special == '>' ? "\\u003e" : "\\u0026";
    from = special + 1;
  }
}

// The template with each marker replaced once by its text, written piece
// by piece: the catalogue's data is megabytes long and made in parts, so
// only a part that holds a character to escape is copied. markupFree says
// for each piece of the data whether it holds none.
std::vector<std::string> WritePage(const std::string& dir, std::span<const std::string_view> catalogueJson,
                                   const std::vector<char>& markupFree, std::string_view findKeyTableJson,
                                   const std::function<void()>& beforeShown) {
  const std::string_view html = page_files::kIndexHtml;
  const std::span<const std::string_view> findKeyTable(&findKeyTableJson, 1);
  const std::vector<char> findKeyTableFree{!HoldsMarkupCharacter(findKeyTableJson)};
  const std::pair<std::size_t, std::span<const std::string_view>> fills[] = {
      {html.find(kFindKeyTableMarker), findKeyTable}, {html.find(kCatalogueDataMarker), catalogueJson}};
  const std::vector<char>* const free[] = {&findKeyTableFree, &markupFree};
  const std::size_t markerSize[] = {kFindKeyTableMarker.size(), kCatalogueDataMarker.size()};
  std::vector<std::string_view> page;
  std::vector<std::string> escaped;  // reserved whole, so the views into it stay
  escaped.reserve(findKeyTable.size() + catalogueJson.size());
  std::size_t at = 0;
  for (int k : fills[0].first <= fills[1].first ? std::array{0, 1} : std::array{1, 0}) {
    if (fills[k].first == std::string_view::npos) continue;
    page.push_back(html.substr(at, fills[k].first - at));
    for (std::size_t i = 0; i < fills[k].second.size(); ++i) {
      const std::string_view piece = fills[k].second[i];
      if (i < free[k]->size() && (*free[k])[i] != 0) {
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
  // The page's script and style sheet go first, so that a page is never
  // shown without them.
  const std::string_view script = page_files::kCatalogueJs, style = page_files::kCatalogueCss;
  const std::pair<const char*, std::string_view> files[] = {{"catalogue.js", script}, {"catalogue.css", style}};
  for (const auto& [name, text] : files)
    if (!WriteWhole(folder / name, std::span<const std::string_view>(&text, 1)))
      failures.push_back(platform::FsNameOf(folder / name) + ": cannot be written");
  // The page itself is written whole under a passing name, and takes its
  // name only once beforeShown has returned.
  const std::string pageName = platform::FsNameOf(folder / "index.html");
  platform::TPassingFile pageFile;
  const bool written = pageFile.Open(pageName) && pageFile.Append(page);
  if (beforeShown) beforeShown();
  if (!(written && pageFile.Commit())) failures.push_back(pageName + ": cannot be written");
  return failures;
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
  return WritePage(dir, std::span<const std::string_view>(&catalogueJson, 1),
                   std::vector<char>{!HoldsMarkupCharacter(catalogueJson)}, findKeyTableJson, {});
}

std::vector<std::string> WriteCataloguePage(const std::string& dir, const TJsonPieces& catalogueJson,
                                            std::string_view findKeyTableJson,
                                            const std::function<void()>& beforeShown) {
  const std::vector<std::string_view> pieces = catalogueJson.Views();
  return WritePage(dir, pieces, catalogueJson.MarkupFree, findKeyTableJson, beforeShown);
}
