// Reader of sdas8051 listings: the `-l` listing (.lst, offsets within each
// area) and the linker's relocated listing (.rst, absolute addresses). Both
// have the same columns, so one reader serves them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rowmend {

// One source line that produced code bytes.
struct ListedLine {
  uint32_t line;     // source line number
  uint32_t area;     // index into SdasListing::areas
  uint32_t address;  // offset in the area (.lst) or absolute address (.rst)
  uint32_t size;     // code bytes listed for the line
};

struct ListedArea {
  std::string name;
  std::string firstGlobal;      // first global label defined in the area, if any
  uint32_t firstGlobalOffset = 0;  // its address as listed
};

struct SdasListing {
  std::string module;  // name given by `.module`, empty without one
  std::vector<ListedArea> areas;
  std::vector<ListedLine> lines;  // in listing order
};

// Reads a listing's text. Lines that fit no listing column are skipped, so a
// damaged listing yields what could be read. Returns false when no source
// line with code was found.
bool ReadSdasListing(std::string_view text, SdasListing& listing);

}  // namespace rowmend
