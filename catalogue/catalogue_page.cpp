#include "catalogue/catalogue_page.h"

#include <filesystem>
#include <fstream>

#include "catalogue/page_files.h"
#include "platform/atomic_file.h"

namespace {

constexpr std::string_view kGeneratorMark = "<meta name=\"generator\" content=\"tessaro-cli catalogue\">";

// Written under a temporary name beside it and renamed, so that a page in
// the folder is always whole.
bool WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
  const std::u8string utf8 = path.u8string();
  return platform::WriteFsFileAtomically(std::string(utf8.begin(), utf8.end()), bytes,
                                         platform::AtomicFlush::RenameOnly) == platform::AtomicWriteStatus::Written;
}

// The template with each marker replaced once by its text.
std::string Fill(std::string_view page, std::string_view marker, std::string_view text) {
  const std::size_t at = page.find(marker);
  if (at == std::string_view::npos) return std::string(page);
  std::string out;
  out.reserve(page.size() + text.size());
  out.append(page.substr(0, at)).append(text).append(page.substr(at + marker.size()));
  return out;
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
  // Spans without a special character are copied whole: the catalogue of a
  // large library is megabytes long and holds few of them.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c != '<' && c != '>' && c != '&') continue;
    out.append(json.substr(plain, i - plain));
    out += c == '<' ? "\\u003c" : c == '>' ? "\\u003e" : "\\u0026";
    plain = i + 1;
  }
  out.append(json.substr(plain));
  return out;
}

std::vector<std::string> WriteCataloguePage(const std::string& dir, std::string_view catalogueJson,
                                            std::string_view findKeyTableJson) {
  // The key table first: the catalogue (tens of megabytes) is placed last,
  // so no marker is ever looked for inside it.
  std::string page = Fill(page_files::kIndexHtml, "@FIND_KEY_TABLE@", JsonForScriptElement(findKeyTableJson));
  page = Fill(page, "@CATALOGUE_DATA@", JsonForScriptElement(catalogueJson));
  std::vector<std::string> failures;
  const std::filesystem::path folder(dir);
  const std::pair<const char*, std::string_view> files[] = {
      {"index.html", page}, {"catalogue.js", page_files::kCatalogueJs}, {"catalogue.css", page_files::kCatalogueCss}};
  for (const auto& [name, bytes] : files)
    if (!WriteWhole(folder / name, bytes)) failures.push_back((folder / name).string() + ": cannot be written");
  return failures;
}
