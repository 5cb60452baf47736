#include "catalogue/catalogue_page.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "catalogue/byte_words.h"
#include "catalogue/page_files.h"
#include "platform/atomic_file.h"

namespace {

constexpr std::string_view kFindKeyTableMarker = "@FIND_KEY_TABLE@";
constexpr std::string_view kCatalogueDataMarker = "@CATALOGUE_DATA@";
constexpr std::string_view kGeneratorMark = "<meta name=\"generator\" content=\"tessaro-cli catalogue\">";

// Written under a temporary name beside it and renamed, so that a page in
// the folder is always whole.
bool WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
  const std::u8string utf8 = path.u8string();
  return platform::WriteFsFileAtomically(std::string(utf8.begin(), utf8.end()), bytes,
                                         platform::AtomicFlush::RenameOnly) == platform::AtomicWriteStatus::Written;
}

// Spans without a special character are copied whole, found eight bytes at
// a time: the catalogue of a large library is megabytes long and holds few
// of them.
void AppendJsonForScriptElement(std::string& out, std::string_view json) {
  const char* from = json.data();
  const char* const end = from + json.size();
  while (from != end) {
    const char* special = from;
    while (end - special >= 8) {
      const std::uint64_t w = byte_words::Load(special);
      if (byte_words::Any(w, '<') || byte_words::Any(w, '>') || byte_words::Any(w, '&')) break;
      special += 8;
    }
    while (special != end && *special != '<' && *special != '>' && *special != '&') ++special;
    out.append(from, static_cast<std::size_t>(special - from));
    if (special == end) break;
    out += *special == '<' ? "\\u003c" : *special == '>' ? "\\u003e" : "\\u0026";
    from = special + 1;
  }
}

}  // namespace

bool CatalogueFolderIsFree(const std::string& dir) {
  const std::filesystem::path page = std::filesystem::path(dir) / "index.html";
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
  // The template with each marker replaced once by its text, made in one
  // piece: the catalogue's data is megabytes long.
  const std::string_view html = page_files::kIndexHtml;
  std::pair<std::size_t, std::string_view> fills[] = {{html.find(kFindKeyTableMarker), findKeyTableJson},
                                                      {html.find(kCatalogueDataMarker), catalogueJson}};
  const std::size_t markerSize[] = {kFindKeyTableMarker.size(), kCatalogueDataMarker.size()};
  std::string page;
  page.reserve(html.size() + findKeyTableJson.size() + catalogueJson.size() + catalogueJson.size() / 16);
  std::size_t at = 0;
  for (int k : fills[0].first <= fills[1].first ? std::array{0, 1} : std::array{1, 0}) {
    if (fills[k].first == std::string_view::npos) continue;
    page.append(html.substr(at, fills[k].first - at));
    AppendJsonForScriptElement(page, fills[k].second);
    at = fills[k].first + markerSize[k];
  }
  page.append(html.substr(at));
  std::vector<std::string> failures;
  const std::filesystem::path folder(dir);
  const std::pair<const char*, std::string_view> files[] = {
      {"index.html", page}, {"catalogue.js", page_files::kCatalogueJs}, {"catalogue.css", page_files::kCatalogueCss}};
  for (const auto& [name, bytes] : files)
    if (!WriteWhole(folder / name, bytes)) failures.push_back((folder / name).string() + ": cannot be written");
  return failures;
}
