/*
 * Finds the next grid row whose block name contains the typed text, by turning both into find keys
 * and comparing bytes at character starts.
 */
#include "results/find.h"

#include <cstring>
#include <string>

#include "platform/path_rules.h"
#include "support/Func_.h"

bool KeyContains(std::string_view rowKey, std::string_view key) {
  // The size test keeps the unsigned subtraction below from wrapping, and the empty test keeps
  // front() defined.
  if (key.empty() || rowKey.size() < key.size()) return false;
  const auto* row = reinterpret_cast<const unsigned char*>(rowKey.data());
  const auto first = static_cast<unsigned char>(key.front());
  const std::size_t last = rowKey.size() - key.size();  // the last position the key still fits at
  // A second byte is stepped over: in 0x83 0x41 the 0x41 cannot match a key \"A\".
  for (std::size_t i = 0; i <= last; i += platform::IsPathLeadByte(row[i]) ? 2 : 1) {
    if (row[i] == first && std::memcmp(row + i, key.data(), key.size()) == 0) return true;
  }
  return false;
}

bool FindNext(TResultsGrid& grid, std::string_view typedText) {
  const std::string key = MakeFindKey(typedText);
  if (key.empty()) return false;
  for (int row = grid.CurrentRow() + 1; row < grid.RowCount(); ++row) {
    if (KeyContains(MakeFindKey(grid.Cell(2, row)), key)) {
      grid.SetCurrentRow(row);
      return true;
    }
  }
  return false;
}
