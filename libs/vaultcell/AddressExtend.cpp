// The value classes of banked code addresses: TAddressExtend splits an
// address into segment and offset, TOffsetExpr wraps an offset within a
// range. A code space that ends at or below 0xFFFF, or below the chip's own
// code, is one segment; the range is never 0, so nothing divides by zero.
#include <algorithm>

#include "libs/vaultcell/Vaultcell.h"

TAddressExtend::TAddressExtend(uint32_t lastAddress, uint32_t chipLastCode, uint32_t address) {
  if (lastAddress > 0xFFFF && lastAddress >= chipLastCode) range_ = 0x10000;
  else range_ = std::max(lastAddress, chipLastCode) + 1;
  if (range_ == 0) range_ = 0x10000;  // a last address of 0xFFFFFFFF
  SetAddress(address);
}

void TAddressExtend::SetAddress(uint32_t address) {
  segment_ = address / range_;
  offset_ = address % range_;
}

void TAddressExtend::SetOffset(uint32_t offset) { offset_ = offset % range_; }

TOffsetExpr::TOffsetExpr(uint32_t range, int) : range_(range) {}

TOffsetExpr& TOffsetExpr::operator+=(uint32_t count) {
  if (range_ != 0) value_ = static_cast<uint32_t>((uint64_t{value_} + count % range_) % range_);
  return *this;
}

TOffsetExpr& TOffsetExpr::operator-=(uint32_t count) {
  if (range_ != 0) value_ = static_cast<uint32_t>((uint64_t{value_} + range_ - count % range_) % range_);
  return *this;
}
