// Splits a listing's text into rows: LF or CR LF ends a row, the last row
// may lack its line end. Shared by the sdas8051 and PL/M listing readers.
#pragma once

#include <cstddef>
#include <string_view>

namespace rowmend {

// The row that starts at `pos`, without its line end; `pos` moves past it.
// False when the text is used up.
inline bool NextListingRow(std::string_view text, std::size_t& pos, std::string_view& row) {
  if (pos >= text.size()) return false;
  std::size_t eol = text.find('\n', pos);
  if (eol == std::string_view::npos) eol = text.size();
  row = text.substr(pos, eol - pos);
  pos = eol + 1;
  if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
  return true;
}

}  // namespace rowmend
