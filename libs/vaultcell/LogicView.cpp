// Logical memory access of the CPU memory model: the range check against
// the space table, the derived spaces turned into their base spaces, and the
// three paths of the EMUMODE (host buffers, the device's physical slots, and
// the mode-3 cache that reads each target block once per ClearBufferFlags).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/Opcodes8051.h"
#include "libs/splicer/Splicer.h"
#include "libs/vaultcell/Vaultcell.h"

using namespace vaultcell;

namespace {

constexpr uint32_t kSfrP2 = 0xA0;
constexpr uint32_t kSfrPsw = 0xD0;
constexpr uint32_t kSfrSp = 0x81;
constexpr uint32_t kSfrDpl = 0x82;
constexpr uint32_t kSfrDph = 0x83;
constexpr uint32_t kStackBase = 0x07;  // SP after reset: nothing pushed yet

bool IsCodeSpace(LOCATE space) { return space == LOC_CODE || space == LOC_CODEDUMP || space == LOC_CODE2; }

// In these modes data comes from the host's own buffers and image, and the device's block
// functions are not called.
bool HostMode(EMUMODE mode) { return mode == EM_SIM_ATTACHED || mode == EM_SIMULATOR; }

}  // namespace

// Defaults for a view without a device: the physical paths report EC_NOACCESS, while the host
// modes still work because they do not come here.
ERRORCODE TViewSpace::ReadBlockPtr(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_NOACCESS; }
ERRORCODE TViewSpace::WriteBlockPtr(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_NOACCESS; }
ERRORCODE TViewSpace::FillBlockPtr(LOCATE, uint32_t, int32_t, unsigned char) { return EC_NOACCESS; }

unsigned char TTraceDump::GetOpCycle(unsigned char* code) {
  return code != nullptr ? i8051::kOpcodes[*code].cycles : 0;
}

// cached has one flag per byte, dirty one per kCacheBlock bytes. The SFR buffer covers 80H-FFH, so
// its index is the address minus 80H. The fast paths point into these vectors and are therefore
// set last.
TLogicView::TLogicView() {
  internal_.bytes.assign(0x100, 0);
  sfr_.bytes.assign(0x80, 0);
  xdata_.bytes.assign(0x10000, 0);
  for (Buffer* b : {&internal_, &sfr_, &xdata_}) {
    b->cached.assign(b->bytes.size(), 0);
    b->dirty.assign(b->bytes.size() / kCacheBlock, 0);
  }
  image_.assign(0x10000, 0);
  RefreshFastPaths();
}

// Must run again whenever image_ is resized or a space size changes, because the entries keep raw
// pointers and copied sizes.
void TLogicView::RefreshFastPaths() {
  // Single-byte accesses in the host modes skip the checks and the derived
  // spaces: 13-50 ns a byte before, 3 ns after (bench/vaultcell_access).
  fast_ = {};
  auto set = [&](LOCATE space, unsigned char* bytes, uint32_t start) {
    fast_[static_cast<std::size_t>(space)] = {bytes, start, static_cast<uint32_t>(SizeMem(space)), false};
  };
  set(LOC_DEFDATA, internal_.bytes.data(), 0);
  set(LOC_IDATA, internal_.bytes.data(), 0);
  set(LOC_SFR, sfr_.bytes.data(), 0x80);
  set(LOC_XDATA, xdata_.bytes.data(), 0);
  // With banks one code address stands for several image bytes, so the entry stays empty and code
  // has no direct pointer.
  if (bankCount_ == 0) set(LOC_CODE, image_.data(), 0);
  fast_[LOC_BIT].bits = true;
  fast_[LOC_SFRBIT].bits = true;
  // Bit 0DH lies in internal RAM byte 21H; bit D7H lies in SFR D0H, which is index 50H of the SFR
  // buffer.
  for (uint32_t bit = 0; bit < 0x100; ++bit)
    bitByte_[bit] = bit < 0x80 ? &internal_.bytes[0x20 + bit / 8] : &sfr_.bytes[(bit & 0xF8) - 0x80];
}

// Takes over the chip data; a null chip returns 0 and changes nothing.
int TLogicView::InitChart(ChipInfo* chip) {
  if (chip == nullptr) return 0;
  chip_ = *chip;
  // The min keeps the unsigned subtraction from running below zero. With value3to5 = FFH and
  // value26to28 = 0 the result is 256.
  uint32_t ram = chip_.value3to5 + 1 - std::min(chip_.value26to28, chip_.value3to5 + 1);
  // Only 64, 128 and 256 are kept as they are; other results go to 256 when above 128 and else to
  // 128, so 200 becomes 256 and 32 becomes 128.
  internalRam_ = ram == 64 || ram == 128 || ram == 256 ? ram : (ram > 128 ? 256 : 128);
  clocksPerCycle_ = chip_.descriptor2 != 0 ? chip_.descriptor2 : 12;
  // Bytes cached for the former chip must not answer reads for the new one. The fast paths follow
  // because their sizes depend on internalRam_.
  ClearBufferFlags();
  RefreshFastPaths();
  return 1;
}

// ---- the space table -----------------------------------------------------

uint32_t TLogicView::SizeOf(const SpaceInfo& s) const {
  // Sizes are computed on each call: they depend on the chip data and, for the stack, on the
  // current SP, so a caller should not keep them across a chip change or a step.
  switch (s.rule) {
    case SizeRule::Fixed: return s.size;
    case SizeRule::DirectData: return std::min<uint32_t>(internalRam_, 0x80);
    case SizeRule::InternalRam: return internalRam_;
    case SizeRule::Xdata: return chip_.descriptor15 != 0 ? chip_.value26to28 : 0x10000;
    // Without a usable code top the full 64 KB counts. codeTop is the last address, hence the + 1.
    case SizeRule::Code: return chip_.descriptor16 != 0 && chip_.codeTop != 0 ? chip_.codeTop + 1 : 0x10000;
    case SizeRule::Stack: {
      // The stack lives in internal RAM from the reset SP up to SP.
      unsigned char sp = 0;
      // The cast is needed because reading SP can fill the mode-3 cache. If SP can't be read the
      // stack counts as empty. SP = 0AH gives 3 bytes, 08H to 0AH.
      if (const_cast<TLogicView*>(this)->ReadByte(LOC_SFR, kSfrSp, sp) != EC_OK) return 0;
      // An SP outside internal RAM leaves nothing to read.
      return sp > kStackBase && sp < internalRam_ ? sp - kStackBase : 0;
    }
    case SizeRule::None: return 0;
  }
  return 0;
}

int32_t TLogicView::SizeMem(LOCATE space) {
  const SpaceInfo* s = FindSpace(space);
  return s != nullptr ? static_cast<int32_t>(SizeOf(*s)) : 0;
}

uint32_t TLogicView::LastMemAddr(LOCATE space) {
  const SpaceInfo* s = FindSpace(space);
  if (s == nullptr) return 0;
  // Banks are numbered from 1 in the address, so four banks end at 4FFFFH.
  if (space == LOC_CODE && bankCount_ != 0) return (uint32_t{bankCount_} << 16) | 0xFFFF;
  uint32_t size = SizeOf(*s);
  // An empty space returns its start address, the same as a space of one byte; SizeMem tells them
  // apart.
  return size != 0 ? s->start + size - 1 : s->start;
}

uint32_t TLogicView::SpaceStart(LOCATE space) {
  const SpaceInfo* s = FindSpace(space);
  return s != nullptr ? s->start : 0;
}

LOCATE TLogicView::MemorySpaceType(char letter) {
  // The cast matters because toupper is undefined for negative char values.
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  // Spaces without a letter are skipped, so a zero character finds nothing. The first match in the
  // table wins.
  for (const SpaceInfo& s : kSpaces)
    if (s.letter != 0 && s.letter == upper) return s.space;
  return LOC_NONE;
}

char TLogicView::MemorySpaceCh(LOCATE space) {
  const SpaceInfo* s = FindSpace(space);
  return s != nullptr ? s->letter : 0;
}

char TLogicView::DumpChar(LOCATE space) {
  char letter = MemorySpaceCh(space);
  return letter != 0 ? letter : ' ';
}

// ---- mode ----------------------------------------------------------------

ERRORCODE TLogicView::ChangeEmuBuffer(EMUMODE mode) {
  // A mode outside the range changes nothing. On a valid change the cached flags go, so mode 3
  // reads the target afresh.
  if (mode < EM_EMULATOR || mode > EM_ANIMATE) return EC_FAIL;
  mode_ = mode;
  return ClearBufferFlags();
}

// Clears only the cached flags. The bytes and the dirty flags stay, so changes waiting for
// CopyUpdatesBlock are not lost.
ERRORCODE TLogicView::ClearBufferFlags() {
  for (Buffer* b : {&internal_, &sfr_, &xdata_}) std::fill(b->cached.begin(), b->cached.end(), 0);
  return EC_OK;
}

// While the CPU stands still, every space can be accessed. While it runs, only code can, for mode
// 0 or 1, and only if all code is internal or onTheFly_ is set.
int TLogicView::IsSpaceOnTheFly(LOCATE space, int mode) {
  if (IsRun() == 0) return 1;
  return IsCodeSpace(space) && (mode == 0 || mode == 1) && (IsAllCodeInternal() != 0 || onTheFly_ != 0);
}

// ---- checks --------------------------------------------------------------

ERRORCODE TLogicView::Check(LOCATE space, uint32_t address, int32_t length, const unsigned char* buffer, short bit,
                            const SpaceInfo*& info) {
  // Common gate of the logical operations: malformed requests give EC_FAIL, addresses out of range
  // give 15. The code behind it relies on a known space, a positive length and a buffer.
  info = FindSpace(space);
  if (info == nullptr || info->store == Store::Refused || buffer == nullptr || length <= 0 || bit < -1 || bit > 7)
    return EC_FAIL;
  // 64 bits, so that the sum of offset and length below can't wrap round and pass the test.
  uint64_t offset = address;
  if (IsCodeSpace(space) && (address >> 16) != 0) {
    // A full banked address: bank + 1 in bits 16-23.
    uint32_t bank = address >> 16;
    if (bankCount_ == 0 || bank > bankCount_) return static_cast<ERRORCODE>(15);
    // The bank is dropped for the size test: 30010H with four banks is tested as offset 10H, so a
    // block can't run from one bank into the next.
    offset = address & 0xFFFF;
  } else if (address < info->start) {
    return static_cast<ERRORCODE>(15);
  } else {
    offset = address - info->start;
  }
  if (offset + static_cast<uint64_t>(length) > SizeOf(*info)) return static_cast<ERRORCODE>(15);
  return EC_OK;
}

// ---- logical operations --------------------------------------------------

ERRORCODE TLogicView::ReadLogicBlockChecked(LOCATE space, uint32_t address, int32_t length,
                                            unsigned char* buffer, short bit, DIRECT direct) {
  const SpaceInfo* info = nullptr;
  if (ERRORCODE e = Check(space, address, length, buffer, bit, info); e != EC_OK) return e;
  if (info->store == Store::WriteOnly) return EC_FAIL;
  // bit -1 means whole bytes. With bit 0-7 one byte is read whatever the length, and buffer[0]
  // becomes 0 or 1.
  if (bit < 0) return Access(space, address, length, buffer, false, direct);
  unsigned char byte = 0;
  if (ERRORCODE e = Access(space, address, 1, &byte, false, direct); e != EC_OK) return e;
  buffer[0] = (byte >> bit) & 1;
  return EC_OK;
}

ERRORCODE TLogicView::WriteLogicBlockChecked(LOCATE space, uint32_t address, int32_t length,
                                             unsigned char* buffer, short bit, DIRECT direct) {
  const SpaceInfo* info = nullptr;
  if (ERRORCODE e = Check(space, address, length, buffer, bit, info); e != EC_OK) return e;
  if (bit < 0) return Access(space, address, length, buffer, true, direct);
  // A bit write reads the byte first to keep the other seven bits: F0H with bit 3 set becomes F8H.
  unsigned char byte = 0;
  if (ERRORCODE e = Access(space, address, 1, &byte, false, direct); e != EC_OK) return e;
  byte = static_cast<unsigned char>((byte & ~(1u << bit)) | ((buffer[0] & 1u) << bit));
  return Access(space, address, 1, &byte, true, direct);
}

ERRORCODE TLogicView::FillLogicBlock(LOCATE space, uint32_t address, int32_t length, unsigned char value,
                                     short bit, DIRECT direct) {
  const SpaceInfo* info = nullptr;
  // value's address stands in for the buffer, since Check only tests that pointer for null.
  if (ERRORCODE e = Check(space, address, length, &value, bit, info); e != EC_OK) return e;
  if (bit < 0 && IsCodeSpace(space)) {
    // The image always; the target in the modes that write code there.
    for (int32_t i = 0; i < length; ++i) *ImageAt(address + static_cast<uint32_t>(i)) = value;
    return HostMode(mode_) ? EC_OK : FillBlockPtr(space, address, length, value);
  }
  // Here the device can fill the range itself. In EM_SIM_STEP that holds only for spaces without a
  // host copy; the others go through Access so that the cached bytes follow.
  bool physical = (mode_ == EM_EMULATOR || mode_ == EM_ANIMATE || (mode_ == EM_SIM_STEP && info->store == Store::TargetOnly)) &&
                  bit < 0 && (info->store == Store::Target || info->store == Store::TargetOnly);
  if (physical) return FillBlockPtr(space, address, length, value);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length), value);
  if (bit < 0) return Access(space, address, length, bytes.data(), true, direct);
  // The bit form of a write changes a single byte, so the range is done address by address. An
  // error stops it with the earlier bytes already changed.
  for (int32_t i = 0; i < length; ++i)
    if (ERRORCODE e = WriteLogicBlock(space, address + static_cast<uint32_t>(i), 1, &value, bit, direct); e != EC_OK)
      return e;
  return EC_OK;
}

// ---- derived spaces ------------------------------------------------------

void TLogicView::BitHome(uint32_t bitAddress, LOCATE& space, uint32_t& byteAddress) {
  // Bits 00H-7FH fill bytes 20H-2FH, so bit 7FH is in 2FH. From 80H the upper five bits are the
  // SFR address itself and the lower three the position.
  if (bitAddress < 0x80) {
    space = LOC_DEFDATA;
    byteAddress = 0x20 + bitAddress / 8;
  } else {
    space = LOC_SFR;
    byteAddress = bitAddress & 0xF8;
  }
}

// ReadByte and WriteByte skip Check and the derived spaces: callers must pass a base space and an
// address inside it.
ERRORCODE TLogicView::ReadByte(LOCATE space, uint32_t address, unsigned char& value) {
  return BaseAccess(space, address, 1, &value, false, DIRECT_TARGET);
}

ERRORCODE TLogicView::WriteByte(LOCATE space, uint32_t address, unsigned char value) {
  return BaseAccess(space, address, 1, &value, true, DIRECT_TARGET);
}

ERRORCODE TLogicView::BitAccess(LOCATE, uint32_t address, int32_t length, unsigned char* buffer, bool write) {
  // Each buffer byte stands for one bit. The home is found anew for every bit because a run can
  // cross from RAM to the SFRs: 7EH with length 4 covers bits 6 and 7 of 2FH, then bits 0 and 1 of
  // SFR 80H.
  for (int32_t i = 0; i < length; ++i) {
    uint32_t bitAddress = address + static_cast<uint32_t>(i);
    LOCATE home = LOC_NONE;
    uint32_t byteAddress = 0;
    BitHome(bitAddress, home, byteAddress);
    unsigned char byte = 0;
    if (ERRORCODE e = ReadByte(home, byteAddress, byte); e != EC_OK) return e;
    unsigned mask = 1u << (bitAddress & 7);
    if (!write) {
      buffer[i] = (byte & mask) != 0;
      continue;
    }
    // Only bit 0 of the buffer byte counts, so 2 writes a 0.
    byte = static_cast<unsigned char>(buffer[i] & 1 ? byte | mask : byte & ~mask);
    if (ERRORCODE e = WriteByte(home, byteAddress, byte); e != EC_OK) return e;
  }
  return EC_OK;
}

ERRORCODE TLogicView::Access(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, bool write,
                             DIRECT direct) {
  switch (static_cast<int32_t>(space)) {
    case LOC_DATA: {
      // Below 0x80 internal RAM, from 0x80 the SFRs.
      int32_t low = address < 0x80 ? std::min<int32_t>(length, static_cast<int32_t>(0x80 - address)) : 0;
      if (low > 0)
        if (ERRORCODE e = BaseAccess(LOC_DEFDATA, address, low, buffer, write, direct); e != EC_OK) return e;
      // Ends here so that BaseAccess is not called with length 0, which its block arithmetic does
      // not allow for.
      if (low == length) return EC_OK;
      return BaseAccess(LOC_SFR, address + static_cast<uint32_t>(low), length - low, buffer + low, write, direct);
    }
    case LOC_BIT:
    case LOC_SFRBIT:
      return BitAccess(space, address, length, buffer, write);
    case LOC_PDATA: {
      unsigned char page = 0;
      if (ERRORCODE e = ReadByte(LOC_SFR, kSfrP2, page); e != EC_OK) return e;
      // P2 supplies the high address byte, as in MOVX @Ri: P2 = 12H and address 34H give 1234H.
      uint32_t at = uint32_t{page} << 8 | address;
      if (at + static_cast<uint32_t>(length) > static_cast<uint32_t>(SizeMem(LOC_XDATA)))
        return static_cast<ERRORCODE>(15);  // the page lies beyond a small on-chip XRAM
      return BaseAccess(LOC_XDATA, at, length, buffer, write, direct);
    }
    case LOC_REGBANK: {
      unsigned char psw = 0;
      if (ERRORCODE e = ReadByte(LOC_SFR, kSfrPsw, psw); e != EC_OK) return e;
      // PSW bits 3 and 4 select the register bank: PSW = 10H is bank 2, so R0 is at 10H.
      return BaseAccess(LOC_IDATA, ((psw >> 3) & 3u) * 8 + address, length, buffer, write, direct);
    }
    case LOC_STACK: {
      // Offset 0 is the byte at SP, offset 1 the one below it, ...
      unsigned char sp = 0;
      if (ERRORCODE e = ReadByte(LOC_SFR, kSfrSp, sp); e != EC_OK) return e;
      // Addresses fall while the buffer index rises, so the bytes go one by one. With SP = 0AH
      // offsets 0 to 2 reach 0AH, 09H and 08H, just the range the stack size admits.
      for (int32_t i = 0; i < length; ++i)
        if (ERRORCODE e = BaseAccess(LOC_IDATA, sp - address - static_cast<uint32_t>(i), 1, buffer + i, write, direct);
            e != EC_OK)
          return e;
      return EC_OK;
    }
    case LOC_DPTR:
      // Offset 0 is DPH although DPL has the lower SFR address, so the buffer holds the value high
      // byte first.
      for (int32_t i = 0; i < length; ++i)
        if (ERRORCODE e = BaseAccess(LOC_SFR, address + i == 0 ? kSfrDph : kSfrDpl, 1, buffer + i, write, direct);
            e != EC_OK)
          return e;
      return EC_OK;
    case LOC_PC: {
      // Starting from the current PC lets a one-byte write keep the other half. The PC is set
      // once, after all bytes are merged.
      uint32_t pc = RetPCCounter();
      for (int32_t i = 0; i < length; ++i) {
        unsigned shift = address + i == 0 ? 8 : 0;
        if (write) pc = (pc & ~(0xFFu << shift)) | (uint32_t{buffer[i]} << shift);
        else buffer[i] = static_cast<unsigned char>(pc >> shift);
      }
      if (write) SetPCCounter(pc);
      return EC_OK;
    }
    default:
      return BaseAccess(space, address, length, buffer, write, direct);
  }
}

// ---- base spaces ---------------------------------------------------------

TLogicView::Buffer* TLogicView::HostBuffer(LOCATE space, uint32_t& offset) {
  // offset comes in as the address and leaves as the buffer index; only the SFRs shift it. A space
  // kept in the host needs a case here, because BaseAccess uses the result directly.
  switch (static_cast<int32_t>(space)) {
    case LOC_DEFDATA:
    case LOC_IDATA:
      return &internal_;
    case LOC_SFR:
      offset -= 0x80;
      return &sfr_;
    case LOC_XDATA:
      return &xdata_;
    default:
      return nullptr;
  }
}

// A window address without a bank means the current bank. The pointer holds until image_ is next
// resized, and the bank must already have passed Check.
unsigned char* TLogicView::ImageAt(uint32_t address) {
  uint32_t low = address & 0xFFFF;
  if (!InBankWindow(low)) return &image_[low];
  uint32_t bank = (address >> 16) != 0 ? (address >> 16) - 1 : curBank_;
  return &image_[0x10000 + bank * WindowSize() + (low - windowStart_)];
}

ERRORCODE TLogicView::CodeAccess(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, bool write,
                                 DIRECT direct) {
  // EM_SIM_STEP writes code through to the target but reads it from the image.
  bool target = mode_ == EM_EMULATOR || mode_ == EM_ANIMATE || (write && mode_ == EM_SIM_STEP);
  if (write) {
    // The image is written before the target and keeps the new bytes even if the target write
    // fails.
    for (int32_t i = 0; i < length; ++i) *ImageAt(address + static_cast<uint32_t>(i)) = buffer[i];
    // A program byte under a monitor patch is what FixupMonitor(0) restores.
    for (MonitorPatch& p : patches_)
      for (int32_t i = 0; i < length; ++i) {
        uint32_t at = address + static_cast<uint32_t>(i);
        if (at >= p.address && at < p.address + p.program.size()) p.program[at - p.address] = buffer[i];
      }
    return target ? WriteBlockPtr(space, address, length, buffer) : EC_OK;
  }
  if (!target || direct == DIRECT_IMAGE) {
    for (int32_t i = 0; i < length; ++i) buffer[i] = *ImageAt(address + static_cast<uint32_t>(i));
    return EC_OK;
  }
  if (ERRORCODE e = ReadBlockPtr(space, address, length, buffer); e != EC_OK) return e;
  // The target holds the monitor's patches; the reader sees the program.
  for (const MonitorPatch& p : patches_)
    for (std::size_t k = 0; k < p.program.size(); ++k) {
      uint32_t at = p.address + static_cast<uint32_t>(k);
      // Copies only the overlap: for a three-byte patch at 100H and a read of four bytes from
      // 102H, buffer[0] gets program[2].
      if (at >= address && at - address < static_cast<uint32_t>(length)) buffer[at - address] = p.program[k];
    }
  return EC_OK;
}

// offset is the index in the buffer and address the same place in the space; they differ by 80H
// for the SFRs and not at all for the other buffers.
ERRORCODE TLogicView::Fetch(LOCATE space, Buffer& buffer, uint32_t offset, uint32_t address, int32_t length) {
  // Mode 3: read every block of the range not yet read since ClearBufferFlags.
  uint32_t spaceSize = static_cast<uint32_t>(SizeMem(space));
  uint32_t start = FindSpace(space)->start;
  for (uint32_t block = offset / kCacheBlock; block <= (offset + static_cast<uint32_t>(length) - 1) / kCacheBlock;
       ++block) {
    uint32_t blockOffset = block * kCacheBlock;
    uint32_t from = std::max(blockOffset, offset), to = std::min(blockOffset + kCacheBlock, offset + length);
    bool complete = true;
    // Only the requested bytes of the block must be cached, so bytes stored by a write or by
    // CopyFastBlock can serve a read without the target.
    for (uint32_t i = from; i < to; ++i) complete = complete && buffer.cached[i] != 0;
    if (complete) continue;
    // The block as the space sees it: the space's own start and size bound it.
    uint32_t spaceOffset = blockOffset + (address - offset) - start;
    // Cuts the last block at the end of the space. If the size leaves nothing, the read goes just
    // as far as the request.
    uint32_t n = std::min(kCacheBlock, spaceSize > spaceOffset ? spaceSize - spaceOffset : 0);
    if (n == 0) n = to - blockOffset;
    if (ERRORCODE e = ReadBlockPtr(space, start + spaceOffset, static_cast<int32_t>(n), &buffer.bytes[blockOffset]);
        e != EC_OK)
      return e;
    // Flags are set after the read succeeded, so a failed block is read again next time.
    std::fill_n(buffer.cached.begin() + blockOffset, n, 1);
  }
  return EC_OK;
}

// Expects a request that is already checked and in a base space, then picks the path by the
// space's store and the mode.
ERRORCODE TLogicView::BaseAccess(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, bool write,
                                 DIRECT direct) {
  if (IsCodeSpace(space)) return CodeAccess(space, address, length, buffer, write, direct);
  const SpaceInfo* info = FindSpace(space);
  if (info->store == Store::TargetOnly || info->store == Store::WriteOnly) {
    // These spaces have no copy in the host, so the host modes have nothing to offer.
    if (HostMode(mode_)) return EC_NOACCESS;
    return write ? WriteBlockPtr(space, address, length, buffer) : ReadBlockPtr(space, address, length, buffer);
  }
  uint32_t offset = address;
  Buffer* host = HostBuffer(space, offset);
  // The live modes bypass the host buffers in both directions and leave the cached flags alone.
  if (mode_ == EM_EMULATOR || mode_ == EM_ANIMATE)
    return write ? WriteBlockPtr(space, address, length, buffer) : ReadBlockPtr(space, address, length, buffer);
  if (mode_ == EM_SIM_STEP) {
    if (write) {
      // Write-through: the host copy is marked cached, so later reads in this mode get the new
      // bytes without asking the target.
      std::memcpy(&host->bytes[offset], buffer, static_cast<std::size_t>(length));
      std::fill_n(host->cached.begin() + offset, length, 1);
      return WriteBlockPtr(space, address, length, buffer);
    }
    if (ERRORCODE e = Fetch(space, *host, offset, address, length); e != EC_OK) return e;
  }
  if (write) {
    std::memcpy(&host->bytes[offset], buffer, static_cast<std::size_t>(length));
    // In EM_SIM_ATTACHED the target is not written now; the dirty blocks wait for
    // CopyUpdatesBlock. The - 1 keeps a write that ends on a block border from marking the next
    // block.
    if (mode_ == EM_SIM_ATTACHED)
      for (uint32_t b = offset / kCacheBlock; b <= (offset + length - 1) / kCacheBlock; ++b) host->dirty[b] = 1;
  } else {
    std::memcpy(buffer, &host->bytes[offset], static_cast<std::size_t>(length));
  }
  return EC_OK;
}

// ---- block transfers between host and target -------------------------------

ERRORCODE TLogicView::CopyUpdatesBlock() {
  // Sends the blocks changed in the host to the target. Each flag is cleared only after its write,
  // so after an error another call resumes with the failed block.
  struct Part { Buffer* buffer; LOCATE space; uint32_t start; };
  const Part parts[] = {{&internal_, LOC_IDATA, 0}, {&sfr_, LOC_SFR, 0x80}, {&xdata_, LOC_XDATA, 0}};
  for (const Part& p : parts) {
    uint32_t size = static_cast<uint32_t>(SizeMem(p.space));
    for (uint32_t b = 0; b < p.buffer->dirty.size(); ++b) {
      if (p.buffer->dirty[b] == 0) continue;
      uint32_t offset = b * kCacheBlock;
      // Blocks beyond the chip's memory are not sent, and the one at its end is shortened below.
      if (offset >= size) continue;
      uint32_t n = std::min(kCacheBlock, size - offset);
      if (ERRORCODE e = WriteBlockPtr(p.space, p.start + offset, static_cast<int32_t>(n), &p.buffer->bytes[offset]);
          e != EC_OK)
        return e;
      p.buffer->dirty[b] = 0;
    }
  }
  return EC_OK;
}

ERRORCODE TLogicView::CopyFastBlock() {
  // The table order must match the order in which CommReadFastReg fills its seven bytes; entry 0
  // goes to the accumulator at E0H.
  static constexpr uint8_t kFastSfrs[7] = {0xE0, 0xF0, 0xD0, 0x81, 0x82, 0x83, 0xA0};  // A B PSW SP DPL DPH P2
  unsigned char fast[7] = {};
  if (ERRORCODE e = CommReadFastReg(fast); e != EC_OK) return e;
  for (int i = 0; i < 7; ++i) {
    sfr_.bytes[kFastSfrs[i] - 0x80] = fast[i];
    // Marks the registers as cached, so mode 3 need not read them again. They are not dirty, since
    // the value came from the target.
    sfr_.cached[kFastSfrs[i] - 0x80] = 1;
  }
  return EC_OK;
}

// ---- monitor patches -------------------------------------------------------

ERRORCODE TLogicView::AddMonitorPatch(uint32_t address, const unsigned char* bytes, int32_t length) {
  const SpaceInfo* info = nullptr;
  if (ERRORCODE e = Check(LOC_CODE, address, length, bytes, -1, info); e != EC_OK) return e;
  if (HostMode(mode_)) return EC_NOACCESS;
  MonitorPatch patch{address, std::vector<unsigned char>(bytes, bytes + length), {}};
  // The program bytes come from the image, not the target, which may already hold another patch
  // here.
  for (int32_t i = 0; i < length; ++i) patch.program.push_back(*ImageAt(address + static_cast<uint32_t>(i)));
  // Written directly, not through CodeAccess, which would put the patch into the image as program
  // code. The patch is recorded only once the target has taken it.
  if (ERRORCODE e = WriteBlockPtr(LOC_CODE, address, length, patch.patch.data()); e != EC_OK) return e;
  patches_.push_back(std::move(patch));
  return EC_OK;
}

// 0 puts the program bytes back on the target, 1 the patches. The list stays as it is, so the two
// calls can alternate. An error stops the loop with the earlier entries already switched.
ERRORCODE TLogicView::FixupMonitor(int restore) {
  if (restore != 0 && restore != 1) return EC_FAIL;
  if (HostMode(mode_)) return EC_OK;  // the simulator runs the image, not the target's code
  for (MonitorPatch& p : patches_) {
    std::vector<unsigned char>& bytes = restore == 0 ? p.program : p.patch;
    if (ERRORCODE e = WriteBlockPtr(LOC_CODE, p.address, static_cast<int32_t>(bytes.size()), bytes.data());
        e != EC_OK)
      return e;
  }
  return EC_OK;
}

// ---- CPU -----------------------------------------------------------------

int TLogicView::CPUEndian() const {
  // The 8051 compilers store multi-byte values high byte first.
  const uint16_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// start counts down from the top of the stack, so 0 is the byte at SP.
ERRORCODE TLogicView::ReadStackBlock(uint32_t start, int32_t length, unsigned char* buffer) {
  return ReadLogicBlock(LOC_STACK, start, length, buffer, -1, DIRECT_TARGET);
}

ERRORCODE TLogicView::CalcRealBitAddr(LOCATE space, uint32_t address, unsigned bit, LOCATE& bitSpace,
                                      uint32_t& bitAddress) {
  // Data byte 21H with bit 5 gives bit address 0DH; SFR D0H with bit 7 gives D7H. The outputs are
  // set only on success.
  if (bit > 7) return EC_FAIL;
  bool data = space == LOC_DATA || space == LOC_DEFDATA || space == LOC_IDATA;
  if (data && address >= 0x20 && address <= 0x2F) {
    bitSpace = LOC_BIT;
    bitAddress = (address - 0x20) * 8 + bit;
    return EC_OK;
  }
  // Only SFRs at multiples of 8 have bit addresses. LOC_IDATA is left out because from 80H it
  // means RAM, not SFRs.
  if ((space == LOC_SFR || space == LOC_DATA) && address >= 0x80 && address <= 0xFF && (address & 7) == 0) {
    bitSpace = LOC_SFRBIT;
    bitAddress = address + bit;
    return EC_OK;
  }
  return EC_FAIL;
}

// With a bit given, *address is replaced by the bit address. If the byte has none, *address is
// unchanged and the operand counts as a plain number.
unsigned char TLogicView::OperandType(uint32_t* address, LOCATE space, int bit) {
  if (address == nullptr) return AOK_NOTFOUND;
  if (bit >= 0) {
    LOCATE bitSpace = LOC_NONE;
    uint32_t bitAddress = 0;
    if (CalcRealBitAddr(space, *address, static_cast<unsigned>(bit), bitSpace, bitAddress) != EC_OK) return AOK_NUMBER;
    *address = bitAddress;
    return AOK_BIT;
  }
  switch (static_cast<int32_t>(space)) {
    case LOC_CODE: case LOC_CODEDUMP: case LOC_CODE2: return AOK_CODE;
    // Direct and bit addresses have eight bits, so anything above FFH can only be a number.
    case LOC_DATA: case LOC_DEFDATA: case LOC_SFR: return *address <= 0xFF ? AOK_DATA : AOK_NUMBER;
    case LOC_BIT: case LOC_SFRBIT: return *address <= 0xFF ? AOK_BIT : AOK_NUMBER;
    case LOC_IDATA: return AOK_IDATA;
    case LOC_PDATA: case LOC_XDATA: return AOK_XDATA;
    default: return AOK_NUMBER;
  }
}

int TLogicView::IsCodeInternal(uint32_t address) {
  // The bank part is ignored, so a banked address is judged by its low 16 bits alone.
  return chip_.descriptor18 == 0 && (address & 0xFFFF) <= chip_.codeTop;
}
