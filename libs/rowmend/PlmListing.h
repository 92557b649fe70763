// Reader of PL/M-51 listings in the form the README describes: a statement
// number column, the source line number, the nesting depth and the source
// text. The map it gives has one entry per source line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "libs/rowmend/Rowmend.h"
#include "platform/MovableMemory.h"

namespace rowmend {

struct PlmListing {
  std::string module;            // label of the first statement ("NAME: DO;")
  std::vector<PlmEntry> entries;  // entry k belongs to source line k + 1
};

// Reads a listing's text; rows that fit no column are skipped. False when no
// source line was found.
bool ReadPlmListing(std::string_view text, PlmListing& listing);

// A new block holding the entries, null when memory is short.
platform::HGLOBAL StorePlmMap(const PlmListing& listing);

}  // namespace rowmend
