// Loading listings: the .rst is the listing's name with its extension
// replaced by ".rst" (or ".RST" when the listing's extension is upper case).
#include "libs/rowmend/ListingFiles.h"

#include <strings.h>

#include <cctype>

#include <fstream>
#include <iterator>

namespace rowmend {

// Reads a module's listing into memory, parses it, pairs it with a relocated listing if a matching
// one lies beside it, and hands both to BuildAsmMap.
bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool LoadAsmMap(const std::string& listingPath, const std::string& moduleName,
                SegmentFindProc segmentFind, AsmMap& map) {
  std::string text;
  SdasListing listing;
  if (!ReadWholeFile(listingPath, text) || !ReadSdasListing(text, listing)) return false;
  if (!moduleName.empty() && !listing.module.empty() &&
      strcasecmp(moduleName.c_str(), listing.module.c_str()) != 0)
    return false;

  // Searching for both characters keeps a dot in a folder name from passing as an extension: in
  // lib.d/main the slash is found last, so the stem is the whole path.
  std::size_t dot = listingPath.find_last_of("./");
  std::string stem = dot != std::string::npos && listingPath[dot] == '.' ? listingPath.substr(0, dot) : listingPath;
  bool upper = dot != std::string::npos && dot + 1 < listingPath.size() && listingPath[dot] == '.' &&
               std::isupper(static_cast<unsigned char>(listingPath[dot + 1]));
  std::string relocatedPath = stem + (upper ? ".RST" : ".rst");
  SdasListing relocated;
  // A missing or unusable .rst is no error: the map is then built with segmentFind alone. A
  // listing path that already ends in .rst is not paired with itself.
  bool haveRelocated = relocatedPath != listingPath && ReadWholeFile(relocatedPath, text) &&
                       ReadSdasListing(text, relocated) &&
                       (relocated.module.empty() || relocated.module == listing.module);
  map = BuildAsmMap(listing, haveRelocated ? &relocated : nullptr, segmentFind);
  return !map.lines.empty();
}

}  // namespace rowmend
