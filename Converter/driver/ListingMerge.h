// The listing merge of the C51-family compilers: the code part of the
// compiler's own listing (from the first line that begins with the marker
// heading) is appended to the listing file of the source, behind the
// translation listing already in it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tools {

// Opens `listingFile` for appending (creating it when missing), copies the
// lines of `compilerListing` from the first one that begins with `marker` to
// its end, and deletes `compilerListing`. Lines of any length are copied
// whole, byte for byte; without a marker line nothing is appended. When
// either file cannot be opened nothing is appended and the compiler listing
// is still deleted. When both names are the same file nothing is copied or
// deleted (the copy would read what it appends).
void mergeCompilerListing(const std::string& listingFile, const std::string& compilerListing,
                          std::string_view marker);

// Copies `in` to `out` from the first line that begins with `marker` to the
// end, byte for byte; copies nothing when no line does.
void copyFromMarker(std::FILE* in, std::FILE* out, std::string_view marker);

// Deletes `compilerListing` unless it is the same file as `listingFile`.
void removeCompilerListing(const std::string& compilerListing, const std::string& listingFile);

}  // namespace tools
