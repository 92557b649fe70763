// Assembler line maps. Each area with code becomes one segment: its start is
// the lowest offset of code listed in it, its end the offset of its last
// code byte, and every line's offset is taken from the start, so that
// base + start + offset is the line's address. A relocated listing is paired
// with the plain one by source line number: the difference between a line's
// absolute address and its offset is the area's base.
#include "libs/rowmend/AsmMap.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace rowmend {
namespace {

struct AreaRange {
  uint32_t low = std::numeric_limits<uint32_t>::max();
  uint64_t high = 0;  // one past the last code byte
  bool used = false;
  uint32_t base = 0;
  bool baseKnown = false;
};

}  // namespace

AsmMap BuildAsmMap(const SdasListing& listing, const SdasListing* relocated,
                   SegmentFindProc segmentFind) {
  std::vector<AreaRange> ranges(listing.areas.size());
  for (const ListedLine& line : listing.lines) {
    AreaRange& range = ranges[line.area];
    range.used = true;
    range.low = std::min(range.low, line.address);
    range.high = std::max(range.high, uint64_t{line.address} + line.size);
  }
  if (relocated != nullptr) {
    // Absolute address of each listed line number, first listing wins.
    std::vector<std::pair<uint32_t, uint32_t>> absolute;
    absolute.reserve(relocated->lines.size());
    for (const ListedLine& line : relocated->lines) absolute.emplace_back(line.line, line.address);
    std::stable_sort(absolute.begin(), absolute.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const ListedLine& line : listing.lines) {
      AreaRange& range = ranges[line.area];
      if (range.baseKnown) continue;
      auto found = std::lower_bound(absolute.begin(), absolute.end(), line.line,
                                    [](const auto& entry, uint32_t key) { return entry.first < key; });
      if (found == absolute.end() || found->first != line.line || found->second < line.address) continue;
      range.base = found->second - line.address;
      range.baseKnown = true;
    }
  }
  if (segmentFind != nullptr) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      AreaRange& range = ranges[i];
      if (range.baseKnown || !range.used || listing.areas[i].firstGlobal.empty()) continue;
      // The label's address minus its offset in the area.
      uint16_t address = 0;
      uint32_t offset = listing.areas[i].firstGlobalOffset;
      if (segmentFind(listing.areas[i].firstGlobal.c_str(), &address) == 1 && address >= offset) {
        range.base = address - offset;
        range.baseKnown = true;
      }
    }
  }

  AsmMap map;
  std::vector<uint16_t> segmentOf(ranges.size(), 0);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const AreaRange& range = ranges[i];
    if (!range.used || range.high - 1 > 0xFFFF || range.base > 0xFFFF) continue;
    AsmSegmentRecord segment{};
    segment.areaIndex = static_cast<uint32_t>(i);
    segment.start = static_cast<uint16_t>(range.low);
    segment.end = static_cast<uint16_t>(range.high - 1);
    segment.base = static_cast<uint16_t>(range.base);
    std::strncpy(segment.areaName, listing.areas[i].name.c_str(), sizeof segment.areaName - 1);
    map.segments.push_back(segment);
    segmentOf[i] = static_cast<uint16_t>(map.segments.size());
  }
  for (const ListedLine& line : listing.lines) {
    uint16_t segment = segmentOf[line.area];
    if (segment == 0 || line.line > 0xFFFF) continue;
    const AreaRange& range = ranges[line.area];
    map.lines.push_back(AsmLineRecord{static_cast<uint16_t>(line.line),
                                      static_cast<uint16_t>(line.address - range.low), segment});
  }
  std::stable_sort(map.lines.begin(), map.lines.end(),
                   [](const AsmLineRecord& a, const AsmLineRecord& b) { return a.line < b.line; });
  map.lines.erase(std::unique(map.lines.begin(), map.lines.end(),
                              [](const AsmLineRecord& a, const AsmLineRecord& b) { return a.line == b.line; }),
                  map.lines.end());
  return map;
}

platform::HGLOBAL StoreAsmMap(const AsmMap& map) {
  std::size_t lineBytes = map.lines.size() * sizeof(AsmLineRecord);
  std::size_t total = sizeof(AsmMapHeader) + lineBytes + map.segments.size() * sizeof(AsmSegmentRecord);
  platform::HGLOBAL block = platform::GlobalAlloc(total);
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<unsigned char*>(platform::GlobalLock(block));
  AsmMapHeader header{static_cast<uint32_t>(map.lines.size()), static_cast<uint32_t>(map.segments.size()),
                      static_cast<uint32_t>(sizeof(AsmMapHeader) + lineBytes)};
  std::memcpy(bytes, &header, sizeof header);
  if (lineBytes != 0) std::memcpy(bytes + sizeof header, map.lines.data(), lineBytes);
  if (!map.segments.empty())
    std::memcpy(bytes + header.segmentOffset, map.segments.data(),
                map.segments.size() * sizeof(AsmSegmentRecord));
  platform::GlobalUnlock(block);
  return block;
}

namespace {

// Copies the header and entry `index` of the line or segment table out of the
// block when both lie within it.
template <typename Entry>
bool ReadEntry(platform::HGLOBAL block, uint32_t index, bool segmentTable, AsmMapHeader& header,
               Entry& entry) {
  std::size_t size = platform::GlobalSize(block);
  auto* bytes = static_cast<const unsigned char*>(platform::GlobalLock(block));
  if (bytes == nullptr) return false;
  bool ok = false;
  if (size >= sizeof header) {
    std::memcpy(&header, bytes, sizeof header);
    uint64_t count = segmentTable ? header.segmentCount : header.lineCount;
    uint64_t first = segmentTable ? header.segmentOffset : sizeof header;
    uint64_t at = first + uint64_t{index} * sizeof(Entry);
    if (index < count && at + sizeof(Entry) <= size) {
      std::memcpy(&entry, bytes + at, sizeof entry);
      ok = true;
    }
  }
  platform::GlobalUnlock(block);
  return ok;
}

}  // namespace

int ReadAsmSegment(platform::HGLOBAL block, uint32_t index, uint16_t& start, uint16_t& end) {
  AsmMapHeader header{};
  AsmSegmentRecord segment{};
  if (!ReadEntry(block, index, true, header, segment)) return 0;
  start = static_cast<uint16_t>(segment.base + segment.start);
  end = static_cast<uint16_t>(segment.base + segment.end);
  return 1;
}

int ReadAsmLine(platform::HGLOBAL block, uint32_t index, uint16_t& line, uint16_t& address) {
  AsmMapHeader header{};
  AsmLineRecord record{};
  if (!ReadEntry(block, index, false, header, record)) return 0;
  AsmSegmentRecord segment{};
  if (record.segment == 0 || !ReadEntry(block, record.segment - 1u, true, header, segment)) return 0;
  line = record.line;
  address = static_cast<uint16_t>(segment.base + segment.start + record.offset);
  return 1;
}

}  // namespace rowmend
