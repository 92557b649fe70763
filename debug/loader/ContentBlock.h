// TContentBlock gathers content bytes that continue one another so that a
// reader hands the content sink whole blocks instead of single records.
#pragma once

#include <cstdint>

#include "common/DebugRecords.h"

struct TContentBlock {
  static constexpr uint16_t kRoom = 256;  // the largest capacity a block may have

  uint16_t capacity = 0;      // 128 in every use
  unsigned char bytes[kRoom] = {};
  uint16_t fillCount = 0;
  uint32_t startAddress = 0;

  // Capacity (at most kRoom), fill count 0, start address 0.
  void Init(uint16_t newCapacity);
  uint16_t FreeSpace() const { return static_cast<uint16_t>(capacity - fillCount); }
  bool Empty() const { return fillCount == 0; }
  // True when `length` bytes for `address` can be appended.
  bool Fits(uint32_t address, uint8_t length) const;
  // Appends when it fits; an empty block starts at the address.
  bool Append(uint32_t address, const unsigned char* piece, uint8_t length);
};

// Appends one piece of content; when it does not fit, the block goes to the
// content sink first and the piece starts a new block. A piece longer than
// the capacity goes to the sink on its own. 0, or the sink's error.
ERRORCODE GatherContent(TContentBlock& block, LOCATE space, uint32_t address, const unsigned char* piece,
                        uint8_t length);

// Hands a non-empty block to the sink and empties it. 0, or the sink's error.
ERRORCODE FlushContent(TContentBlock& block, LOCATE space);
