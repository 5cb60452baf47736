// The catalogue page: index.html with the catalogue's data inside it, its
// script and its style sheet, written into the catalogue's folder. The page
// needs no server and no network: opened from the file system it shows one
// card per block name, finds names with the results window's find key,
// sorts and filters them, and draws only the cards in view.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_data.h"
#include "platform/passing_file.h"

// The catalogue's JSON made safe inside a <script type="application/json">
// element: '<', '>' and '&' written as \u escapes, so no text of a drawing
// can end the element or open a comment; JSON.parse reads the same data.
std::string JsonForScriptElement(std::string_view json);

// Whether dir may take a catalogue: it holds no index.html, or one that
// this program wrote (so a catalogue is never written over somebody's page).
bool CatalogueFolderIsFree(const std::string& dir);

// index.html written while its data is made: the page's script and style
// sheet first, then the page under a passing name, the template up to the
// data (with findKeyTableJson, the results window's find key as
// FindKeyTableJson gives it) at once, the data's pieces as they are handed
// on, and the rest of the template by Finish, which names it index.html
// once beforeShown has returned (see WriteCataloguePage).
class TCataloguePageFile {
 public:
  // dir: a file-system name of an existing folder.
  TCataloguePageFile(const std::string& dir, std::string_view findKeyTableJson);
  TCataloguePageFile(const TCataloguePageFile&) = delete;
  TCataloguePageFile& operator=(const TCataloguePageFile&) = delete;

  // The data's next pieces, in order; markupFree: per piece, 1 when it
  // holds none of '<', '>' and '&' (see HoldsMarkupCharacter).
  void AppendData(std::span<const std::string_view> pieces, std::span<const char> markupFree);
  // Returns one message per file that could not be written.
  std::vector<std::string> Finish(const std::function<void()>& beforeShown = {});

 private:
  // The template's bytes from from to to, with the find key table in place
  // of its marker.
  bool AppendTemplate(std::size_t from, std::size_t to);

  std::string findKeyTable_;  // made safe inside its script element
  std::string pageName_;
  std::size_t keyAt_ = 0, dataAt_ = 0;  // the markers' places in the template
  platform::TPassingFile page_;
  bool good_ = false;  // every byte so far written
  std::vector<std::string> failures_;
};

// Writes index.html (holding catalogueJson and findKeyTableJson, the
// results window's find key as FindKeyTableJson gives it), catalogue.js
// and catalogue.css into dir (a file-system name of an existing folder),
// each whole under a passing name and then renamed over the old one.
// Returns one message per file that could not be written.
std::vector<std::string> WriteCataloguePage(const std::string& dir, std::string_view catalogueJson,
                                            std::string_view findKeyTableJson);
// The same with the catalogue's JSON in pieces, in order. The page is
// written while what beforeShown waits for (the pictures' bundles, say) is
// ended, and named index.html only after it returns.
std::vector<std::string> WriteCataloguePage(const std::string& dir, const TJsonPieces& catalogueJson,
                                            std::string_view findKeyTableJson,
                                            const std::function<void()>& beforeShown = {});
