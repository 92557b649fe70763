// Content blocks and the gathering rule shared by the HEX and UBROF readers.
#include "debug/loader/ContentBlock.h"

#include <algorithm>
#include <cstring>

#include "debug/loader/TargetAccess.h"

void TContentBlock::Init(uint16_t newCapacity) {
  capacity = std::min<uint16_t>(newCapacity, kRoom);
  fillCount = 0;
  startAddress = 0;
}

bool TContentBlock::Fits(uint32_t address, uint8_t length) const {
  if (capacity == 0 || FreeSpace() < length) return false;
  if (fillCount == 0 || length == 0) return true;
  // 64-bit sum: a block never runs on past the top of the address range.
  return uint64_t{address} == uint64_t{startAddress} + fillCount;
}

bool TContentBlock::Append(uint32_t address, const unsigned char* piece, uint8_t length) {
  if (fillCount == 0) startAddress = address;
  if (!Fits(address, length)) return false;
  if (length != 0) std::memcpy(bytes + fillCount, piece, length);
  fillCount = static_cast<uint16_t>(fillCount + length);
  return true;
}

ERRORCODE FlushContent(TContentBlock& block, LOCATE space) {
  if (block.Empty()) return EC_OK;
  ERRORCODE result = DeliverContent(space, block.startAddress, block.fillCount, block.bytes);
  block.fillCount = 0;
  block.startAddress = 0;
  return result;
}

ERRORCODE GatherContent(TContentBlock& block, LOCATE space, uint32_t address, const unsigned char* piece,
                        uint8_t length) {
  if (block.Fits(address, length) && block.Append(address, piece, length)) return EC_OK;
  if (ERRORCODE result = FlushContent(block, space); result != EC_OK) return result;
  if (block.Append(address, piece, length)) return EC_OK;
  // Longer than the whole block: give it to the sink as it is, lose nothing.
  unsigned char copy[256];
  std::memcpy(copy, piece, length);
  return DeliverContent(space, address, length, copy);
}
