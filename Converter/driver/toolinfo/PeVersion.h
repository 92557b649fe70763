// Reads the product version of a Windows program file (PE32 or PE32+): DOS
// header, PE signature, COFF header, optional header, section table, then
// the resource tree (type 16, its first name, its first language) down to
// the data of the version resource, and in it VS_VERSIONINFO,
// StringFileInfo, the "040904B0" table and its "ProductVersion" string.
//
// Every offset and length is checked against the bytes before it is used;
// the resource tree is three levels deep and no entry may lead back to a
// directory already visited, so any input ends after a bounded walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace toolinfo {

// The product version of the file's bytes in UTF-8: nothing when they are no
// PE file, have no version resource or are malformed; an empty text when the
// version resource has no "ProductVersion" string in the "040904B0" table.
std::optional<std::string> readProductVersion(std::span<const uint8_t> file);

// The same for a file on disk; nothing also when it cannot be read.
std::optional<std::string> readProductVersionOfFile(const char* path);

}  // namespace toolinfo
