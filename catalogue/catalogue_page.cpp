/*
 * Writes a catalogue's web page into its folder, with the data placed inside a fixed HTML template
 * at two markers. TCataloguePageFile carries the work: its constructor writes the script and style
 * sheet and the template up to the data marker, AppendData adds the JSON piece by piece, and
 * Finish adds the rest and commits the page. good_ links these steps: once an append fails, later
 * ones are skipped and Finish reports the page as unwritten. Both WriteCataloguePage overloads run
 * this same sequence, one with a single text and one with ready-made pieces.
 */
#include "catalogue/catalogue_page.h"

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

// Copies the runs between special characters whole and replaces each special one by its six-byte
// escape. In JSON these characters can occur only inside strings, where the escape reads back as
// the same character.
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

}  // namespace

bool CatalogueFolderIsFree(const std::string& dir) {
  const std::filesystem::path page = platform::FsPath(dir) / "index.html";
  std::error_code error;
  if (!std::filesystem::exists(page, error)) return true;  // also no folder yet
  std::ifstream in(page, std::ios::binary);
  std::string head(2048, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A page shorter than the buffer ends the read early, so only the bytes really read are
  // searched. A page that cannot be opened leaves none, and the folder counts as taken.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head.find(kGeneratorMark) != std::string::npos;
}

TCataloguePageFile::TCataloguePageFile(const std::string& dir, std::string_view findKeyTableJson)
    : findKeyTable_(HoldsMarkupCharacter(findKeyTableJson) ? JsonForScriptElement(findKeyTableJson)
                                                           : std::string(findKeyTableJson)) {
  const std::filesystem::path folder = platform::FsPath(dir);
  // The page's script and style sheet go first, so that a page is never
  // shown without them.
  const std::string_view script = page_files::kCatalogueJs, style = page_files::kCatalogueCss;
  const std::pair<const char*, std::string_view> files[] = {{"catalogue.js", script}, {"catalogue.css", style}};
  for (const auto& [name, text] : files)
    if (!WriteWhole(folder / name, std::span<const std::string_view>(&text, 1)))
      failures_.push_back(platform::FsNameOf(folder / name) + ": cannot be written");
  pageName_ = platform::FsNameOf(folder / "index.html");
  const std::string_view html = page_files::kIndexHtml;
  keyAt_ = html.find(kFindKeyTableMarker);
  dataAt_ = html.find(kCatalogueDataMarker);
  // Both marker positions must be known before this call, as AppendTemplate uses keyAt_. Without a
  // data marker nothing of the template is written here, and Finish writes it whole.
  good_ = page_.Open(pageName_) && AppendTemplate(0, dataAt_ == std::string_view::npos ? 0 : dataAt_);
}

bool TCataloguePageFile::AppendTemplate(std::size_t from, std::size_t to) {
  const std::string_view html = page_files::kIndexHtml;
  std::vector<std::string_view> parts;
  // The key table goes in with whichever range holds its marker, before or after the data. With
  // from 0, to 500 and the 16-byte marker at 100, the parts are bytes 0 to 99, the table, and the
  // 384 bytes from 116.
  if (keyAt_ != std::string_view::npos && keyAt_ >= from && keyAt_ < to) {
    parts = {html.substr(from, keyAt_ - from), findKeyTable_,
             html.substr(keyAt_ + kFindKeyTableMarker.size(), to - keyAt_ - kFindKeyTableMarker.size())};
  } else {
    parts = {html.substr(from, to - from)};
  }
  return page_.Append(parts);
}

void TCataloguePageFile::AppendData(std::span<const std::string_view> pieces, std::span<const char> markupFree) {
  if (!good_ || dataAt_ == std::string_view::npos) return;
  std::vector<std::string> escaped;  // reserved whole, so the views into it stay
  // Growing the vector would move the strings, and a short string keeps its bytes inside itself,
  // so earlier views would dangle.
  escaped.reserve(pieces.size());
  std::vector<std::string_view> page;
  page.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A piece without a mark of its own is escaped like one marked 0.
    if (i < markupFree.size() && markupFree[i] != 0) {
      page.push_back(pieces[i]);
      continue;
    }
    escaped.emplace_back();
    escaped.back().reserve(pieces[i].size() + pieces[i].size() / 16);
    AppendJsonForScriptElement(escaped.back(), pieces[i]);
    page.push_back(escaped.back());
  }
  good_ = page_.Append(page);
}

std::vector<std::string> TCataloguePageFile::Finish(const std::function<void()>& beforeShown) {
  const std::string_view html = page_files::kIndexHtml;
  if (good_) {
    good_ = dataAt_ == std::string_view::npos ? AppendTemplate(0, html.size())
                                              : AppendTemplate(dataAt_ + kCatalogueDataMarker.size(), html.size());
  }
  // Called even when the page has already failed, so whatever the caller does in it still happens.
  if (beforeShown) beforeShown();
  if (!(good_ && page_.Commit())) failures_.push_back(pageName_ + ": cannot be written");
  page_.Discard();
  return std::move(failures_);
}

std::string JsonForScriptElement(std::string_view json) {
  std::string out;
  out.reserve(json.size() + json.size() / 16);
  AppendJsonForScriptElement(out, json);
  return out;
}

std::vector<std::string> WriteCataloguePage(const std::string& dir, std::string_view catalogueJson,
                                            std::string_view findKeyTableJson) {
  TCataloguePageFile page(dir, findKeyTableJson);
  const char markupFree = HoldsMarkupCharacter(catalogueJson) ? 0 : 1;
  page.AppendData(std::span<const std::string_view>(&catalogueJson, 1), std::span<const char>(&markupFree, 1));
  return page.Finish();
}

std::vector<std::string> WriteCataloguePage(const std::string& dir, const TJsonPieces& catalogueJson,
                                            std::string_view findKeyTableJson,
                                            const std::function<void()>& beforeShown) {
  TCataloguePageFile page(dir, findKeyTableJson);
  // The views point into catalogueJson's own strings, which must stay unchanged until this call
  // returns.
  page.AppendData(catalogueJson.Views(), catalogueJson.MarkupFree);
  return page.Finish(beforeShown);
}
