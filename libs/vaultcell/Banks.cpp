// Code banks of the memory model. A full banked code address carries the
// bank + 1 in bits 16-23 and the CPU's 16-bit address below; addresses of
// the common area (outside the banked window of the loader's bank block)
// have no bank part. The program image keeps one window's worth of bytes per
// bank after the first 64 KB, and the emulator's physical code memory
// (GetSpacePhAddr) is laid out the same way.
#include <algorithm>

#include "libs/vaultcell/Vaultcell.h"

// Switches banking on, or off when the count is 0. bankCount is also an output: more than 16 is
// cut to 16 and the caller sees the cut value. A start bank out of range becomes bank 0.
ERRORCODE TLogicView::InitBankMemory(unsigned char* bankCount, uint32_t value) {
  if (bankCount == nullptr) return EC_FAIL;
  if (*bankCount == 0) {
    FreeBankMemory();
    return EC_OK;
  }
  *bankCount = std::min<unsigned char>(*bankCount, 16);
  const BankInfoStruct& info = UserBankInfo();
  windowStart_ = 0x8000;
  windowStop_ = 0xFFFF;
  // The loader's window counts only if it is not empty and ends within 64 KB; otherwise
  // 8000H-FFFFH stays.
  if (info.areaStop > info.areaStart && info.areaStop <= 0xFFFF) {
    windowStart_ = info.areaStart;
    windowStop_ = info.areaStop;
  }
  bankCount_ = *bankCount;
  curBank_ = value < bankCount_ ? static_cast<unsigned char>(value) : 0;
  // Bytes already in the image survive and new ones are 0. The resize can move the image, so the
  // fast paths, which hold raw pointers, are rebuilt after it.
  image_.resize(0x10000 + std::size_t{bankCount_} * WindowSize(), 0);
  RefreshFastPaths();
  return EC_OK;
}

void TLogicView::FreeBankMemory() {
  bankCount_ = 0;
  curBank_ = 0;
  image_.resize(0x10000);
  RefreshFastPaths();
}

// Reads the bank number back from the select register. With mask 30H and shift 4, a value of 25H
// means bank 2. On failure curBank_ keeps its value.
ERRORCODE TLogicView::DefineCurrentBank() {
  if (bankCount_ == 0) return EC_OK;
  const BankInfoStruct& info = UserBankInfo();
  unsigned char value = 0;
  if (ERRORCODE e = ReadLogicBlock(info.registerSpace, info.registerAddress, 1, &value, -1, DIRECT_TARGET); e != EC_OK)
    return e;
  unsigned bank = info.selectMask != 0 ? (value & info.selectMask) >> info.maskShift : value;
  if (bank >= bankCount_) return EC_FAIL;
  curBank_ = static_cast<unsigned char>(bank);
  return EC_OK;
}

// With banking on, flag 0 reduces the address to 16 bits. Otherwise a window address without a
// bank gets the current one: 9000H in bank 2 becomes 39000H.
uint32_t TLogicView::GetFullBankAddr(uint32_t address, int flag) {
  if (bankCount_ == 0) return address;
  uint32_t low = address & 0xFFFF;
  if (flag == 0 || !InBankWindow(low)) return low;
  uint32_t bank = (address >> 16) != 0 ? address >> 16 : curBank_ + 1u;
  return bank << 16 | low;
}

uint32_t TLogicView::FormatFullBankAddr(unsigned char bank, uint32_t address) {
  uint32_t low = address & 0xFFFF;
  return InBankWindow(low) ? (bank + 1u) << 16 | low : low;
}

// Adds an offset without leaving the bank: with a window of 8000H-FFFFH, 2FFFFH + 1 gives 28000H.
// A negative remainder is moved back into range.
uint32_t TLogicView::GetFullWrapAddr(uint32_t address, int32_t offset, LOCATE space) {
  uint32_t low = address & 0xFFFF;
  if (space == LOC_CODE && InBankWindow(low)) {
    uint32_t size = WindowSize();
    int64_t inWindow = (static_cast<int64_t>(low - windowStart_) + offset) % size;
    if (inWindow < 0) inWindow += size;
    return (address & 0xFF0000) | (windowStart_ + static_cast<uint32_t>(inWindow));
  }
  int64_t size = std::max<int32_t>(SizeMem(space), 1);
  int64_t wrapped = (static_cast<int64_t>(low) + offset) % size;
  if (wrapped < 0) wrapped += size;
  return static_cast<uint32_t>(wrapped);
}

// Common addresses are visible from every bank, so they match any address.
int TLogicView::IsEqualBank(uint32_t a, uint32_t b) {
  if (bankCount_ == 0 || !InBankWindow(a & 0xFFFF) || !InBankWindow(b & 0xFFFF)) return 1;
  return GetFullBankAddr(a, 1) >> 16 == GetFullBankAddr(b, 1) >> 16;
}

uint32_t TLogicView::GetSpacePhAddr(uint32_t address) {
  uint32_t low = address & 0xFFFF;
  if (!InBankWindow(low)) return low;
  uint32_t bank = (GetFullBankAddr(address, 1) >> 16) - 1;
  // With a window of 8000H-FFFFH, 28010H is bank 1 and gives 10000H + 8000H + 10H = 18010H.
  return 0x10000 + bank * WindowSize() + (low - windowStart_);
}

uint32_t TLogicView::GetDebugInfoAddr(uint32_t address) { return GetFullBankAddr(address, 1); }

ERRORCODE TLogicView::PrepareBankToWrite(uint32_t address) {
  uint32_t bank = address >> 16;
  if (bankCount_ == 0 || bank == 0 || !InBankWindow(address & 0xFFFF)) return EC_OK;
  if (bank > bankCount_) return static_cast<ERRORCODE>(15);
  const BankInfoStruct& info = UserBankInfo();
  unsigned char value = 0;
  if (ERRORCODE e = ReadLogicBlock(info.registerSpace, info.registerAddress, 1, &value, -1, DIRECT_TARGET); e != EC_OK)
    return e;
  unsigned mask = info.selectMask != 0 ? info.selectMask : 0xFF;
  // Only the mask bits change, since the register may carry other signals: C5H with mask 30H,
  // shift 4 and bank 2 becomes E5H.
  value = static_cast<unsigned char>((value & ~mask) | (((bank - 1) << info.maskShift) & mask));
  if (ERRORCODE e = WriteLogicBlock(info.registerSpace, info.registerAddress, 1, &value, -1, DIRECT_TARGET); e != EC_OK)
    return e;
  // Updated only after the write succeeded, so a failed switch leaves the old bank current.
  curBank_ = static_cast<unsigned char>(bank - 1);
  return EC_OK;
}
