// The catalogue page's files, carried inside the program (made at build time
// from catalogue/page/ by catalogue/embed_page.cmake).
#pragma once

#include <string_view>

namespace page_files {
extern const std::string_view kIndexHtml;
extern const std::string_view kCatalogueJs;
extern const std::string_view kCatalogueCss;
}  // namespace page_files
