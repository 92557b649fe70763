// The symbol map of a translated source: the output base followed by
// ".sym", one line per mangled name of the name map, in byte order of the
// names, each ending in a line feed; nothing else (an empty map gives an
// empty file). Written whole or not at all.
#pragma once

#include <string>

// False, with the file and the system's reason in *error, when the file
// could not be written; the translation goes on with a warning.
bool SymbolMapWriter(const std::string& outputBase, std::string* error = nullptr);
