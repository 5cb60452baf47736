// The find of the results window: the next row below the current one whose
// block name contains the typed text, both compared as find keys (spaces and
// control characters dropped; letter case, character width and hiragana or
// katakana not told apart).
#pragma once

#include <string_view>

#include "results/results_grid.h"

// Searches the block names (column 2) of the rows from CurrentRow() + 1 to
// RowCount() - 1 in order and makes the first match the current row. There is
// no wrap-around to row 1. False, with nothing changed, when no row matches;
// a text whose key is empty never matches.
bool FindNext(TResultsGrid& grid, std::string_view typedText);

// Whether the key occurs in the row's key at the start of one of its
// characters, never from the second byte of a double-byte character. The
// characters are walked by the code page's lead bytes (IsPathLeadByte), as
// the system's locale comparison walks them, so the byte after 0x80 or 0xFD
// starts a character of its own. An empty key or row key never matches.
bool KeyContains(std::string_view rowKey, std::string_view key);
