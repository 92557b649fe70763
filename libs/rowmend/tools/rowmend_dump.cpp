// rowmend-dump LISTING [--module NAME]: prints the assembler map the library
// builds for a listing (with its .rst when one lies beside it), one
// "line N 0xADDR" per source line in source order, one "segment 0xSTART
// 0xEND" per segment, then "count N" (-1 when no map could be made).
#include <cstdio>
#include <cstring>
#include <string>

#include "libs/rowmend/ListingFiles.h"

int main(int argc, char** argv) {
  std::string listing;
  std::string module;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
      module = argv[++i];
    } else if (listing.empty() && argv[i][0] != '-') {
      listing = argv[i];
    } else {
      std::fprintf(stderr, "usage: rowmend-dump LISTING [--module NAME]\n");
      return 2;
    }
  }
  if (listing.empty()) {
    std::fprintf(stderr, "usage: rowmend-dump LISTING [--module NAME]\n");
    return 2;
  }
  rowmend::AsmMap map;
  if (!rowmend::LoadAsmMap(listing, module, nullptr, map)) {
    std::printf("count -1\n");
    return 1;
  }
  platform::HGLOBAL block = rowmend::StoreAsmMap(map);
  if (block == nullptr) {
    std::printf("count -1\n");
    return 1;
  }
  uint16_t line = 0, address = 0, start = 0, end = 0;
  uint32_t count = 0;
  for (uint32_t i = 0; rowmend::ReadAsmLine(block, i, line, address) == 1; ++i, ++count)
    std::printf("line %u 0x%04X\n", line, address);
  for (uint32_t i = 0; rowmend::ReadAsmSegment(block, i, start, end) == 1; ++i)
    std::printf("segment 0x%04X 0x%04X\n", start, end);
  std::printf("count %u\n", count);
  platform::GlobalFree(block);
  return 0;
}
