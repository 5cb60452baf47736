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

// The catalogue's JSON made safe inside a <script type="application/json">
// element: '<', '>' and '&' written as \u escapes, so no text of a drawing
// can end the element or open a comment; JSON.parse reads the same data.
std::string JsonForScriptElement(std::string_view json);

// Whether dir may take a catalogue: it holds no index.html, or one that
// this program wrote (so a catalogue is never written over somebody's page).
bool CatalogueFolderIsFree(const std::string& dir);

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
