// The readable source of the chip database (data/chips.txt) and its
// translation into the library's string table. The build runs this through
// ledgerly-gen; tests run it on small sources to see the checks refuse bad
// data. data/README.md describes the file and every byte of the records.
#pragma once

#include <string>
#include <vector>

namespace ledgerly {

// Translates the source text into string-table lines ("<id> <text>", the
// input of norvane-embed). On any error returns false and sets `error` to a
// message naming the source line; `output` is then unspecified.
bool TranslateTableSource(const std::string& source, const std::string& sourceName,
                          std::string& output, std::string& error);

}  // namespace ledgerly
