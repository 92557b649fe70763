// The device's physical memory layer, which the memory model calls for the
// emulator's memory: transfers checked against their space and cut into
// link requests of at most 64 bytes, code transfers wrapped in the code-map
// configuration, the clock synthesizer's write; and access while the target
// runs.
//
// A transfer of no bytes sends nothing; a range that runs past the end of
// its space is refused with 15 before anything is sent, so no request ever
// wraps at 0xFFFF.
#include "debug/emulator/TarvelDevice.h"

#include <algorithm>

using namespace tarveldevice;

namespace {

constexpr ERRORCODE kRange = static_cast<ERRORCODE>(15);
// Longest wait, in milliseconds, for the emulator to finish being busy after a code write
// (WriteCodeBlockEmu).
constexpr unsigned long kCodeBusyMs = 2000;

// Picks the transfers that need the code-map orders around them; a space not listed here goes
// straight to the plain block routines.
bool IsCodeSpace(LOCATE space) {
  return space == LOC_CODE || space == LOC_CODEDUMP || space == vaultcell::LOC_EMU_CODE;
}

}  // namespace

// Records a link result and turns it into an error code. A closed link stays apart as EC_NOANSWER,
// while every other nonzero result becomes EC_COMMFAIL.
ERRORCODE CTarvelDevice::Checked(unsigned char result) {
  Record(result);
  if (result == emulink::LR_CLOSED) return EC_NOANSWER;
  return result != 0 ? EC_COMMFAIL : EC_OK;
}

// Length must be positive: the callers drop zero and negative lengths first, since a negative one
// would wrap in the cast below. For a space of 0x80 bytes starting at 0x80, 16 bytes at 0xF0 give
// 0x70 + 0x10 = 0x80 and pass; 17 bytes are refused.
ERRORCODE CTarvelDevice::RangeCheck(LOCATE space, uint32_t address, int32_t length) {
  // A negative size counts as zero, so that such a space refuses every address instead of becoming
  // a huge unsigned size.
  uint64_t size = static_cast<uint64_t>(std::max<int32_t>(TLogicView::SizeMem(space), 0));
  uint32_t start = SpaceStart(space);
  if (address < start) return kRange;
  uint64_t offset = address - start;
  if (offset >= size || offset + static_cast<uint64_t>(length) > size) return kRange;
  return EC_OK;
}

// A write of 150 bytes goes out as 64, 64 and 22. The first failure ends it, and the pieces
// already sent stay written.
ERRORCODE CTarvelDevice::WriteBlockEmu(LOCATE space, uint32_t address, int32_t length, const unsigned char* buffer) {
  if (length <= 0) return EC_OK;
  if (space == vaultcell::LOC_CLOCK) {
    // The synthesizer's word: the "address" is the number of bits to clock in.
    if (length > 4 || address > 0xFFFF - 3) return kRange;
    if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
    // No RangeCheck here, as the address is a bit count. The limit above keeps the end within 16
    // bits: 0xFFFC + 4 - 1 = 0xFFFF.
    return Checked(CTarvelEmu::WriteSpace(space, static_cast<uint16_t>(address),
                                          static_cast<uint16_t>(address + length - 1), buffer));
  }
  if (ERRORCODE e = RangeCheck(space, address, length); e != EC_OK) return e;
  for (uint32_t done = 0; done < static_cast<uint32_t>(length);) {
    uint32_t n = std::min<uint32_t>(kPieceSize, static_cast<uint32_t>(length) - done);
    // Asked before each piece, because the check may log in again or repeat the power-up sequence.
    // It then answers something other than MS_READY, and the transfer stops rather than go on
    // against a reset target.
    if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
    uint32_t at = address + done;
    // The end address is inclusive: 64 bytes at 0x100 are sent as 0x100 to 0x13F.
    if (ERRORCODE e = Checked(CTarvelEmu::WriteSpace(space, static_cast<uint16_t>(at),
                                                     static_cast<uint16_t>(at + n - 1), buffer + done));
        e != EC_OK)
      return e;
    done += n;
  }
  return EC_OK;
}

// Cut into pieces like WriteBlockEmu. After a failure the buffer holds just the pieces read before
// it.
ERRORCODE CTarvelDevice::ReadBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) {
  if (length <= 0) return EC_OK;
  if (ERRORCODE e = RangeCheck(space, address, length); e != EC_OK) return e;
  for (uint32_t done = 0; done < static_cast<uint32_t>(length);) {
    uint32_t n = std::min<uint32_t>(kPieceSize, static_cast<uint32_t>(length) - done);
    if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
    uint32_t at = address + done;
    if (ERRORCODE e = Checked(ReadSpace(space, static_cast<uint16_t>(at), static_cast<uint16_t>(at + n - 1),
                                        buffer + done));
        e != EC_OK)
      return e;
    done += n;
  }
  return EC_OK;
}

ERRORCODE CTarvelDevice::FillBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char value) {
  if (length <= 0) return EC_OK;
  if (ERRORCODE e = RangeCheck(space, address, length); e != EC_OK) return e;
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  // One order covers the whole range, since it carries a single value and no data to cut up. A
  // full 64 KB from 0 ends at 0xFFFF, which still fits.
  unsigned char result = Record(
      FillSpace(space, static_cast<uint16_t>(address), static_cast<uint16_t>(address + length - 1), value));
  return result != 0 ? EC_COMMFAIL : EC_OK;
}

// Acts on the change of the flag: switching on forgets the previous load's result, switching off
// sends what is still queued. A failure of that last flush is found in loadFlushResult_, as
// nothing is returned here.
void CTarvelDevice::SetLoadCode(int flag) {
  if (!loadCode_ && flag) loadFlushResult_ = EC_OK;
  if (loadCode_ && !flag) SendLoadCode();
  loadCode_ = flag;
}

ERRORCODE CTarvelDevice::SendLoadCode() {
  ERRORCODE e = FlushLoad();
  // The first error of a load is kept; a later flush that succeeds does not hide it.
  if (loadFlushResult_ == EC_OK) loadFlushResult_ = e;
  return e;
}

ERRORCODE CTarvelDevice::FlushLoad() {
  if (pending_.empty()) return EC_OK;
  ERRORCODE e = WriteBlockEmu(pendingSpace_, pendingStart_, static_cast<int32_t>(pending_.size()), pending_.data());
  // Emptied after a failure too, so the same bytes are not sent again by the next flush.
  pending_.clear();
  return e;
}

// Gathers consecutive writes into whole pieces. 100 bytes at 0 send 0 to 0x3F and leave 36 queued
// at 0x40; 40 more at 100 make 76, so 0x40 to 0x7F goes out and 12 wait at 0x80. After success
// less than one piece is queued, so EC_OK does not mean that the bytes have reached the emulator.
ERRORCODE CTarvelDevice::QueueLoad(LOCATE space, uint32_t address, int32_t length, const unsigned char* buffer) {
  if (length <= 0) return EC_OK;
  if (ERRORCODE e = RangeCheck(space, address, length); e != EC_OK) return e;
  // The queue is one unbroken run in one space. A jump or another space sends the short rest
  // first.
  if (!pending_.empty() && (space != pendingSpace_ || address != pendingStart_ + pending_.size()))
    if (ERRORCODE e = FlushLoad(); e != EC_OK) return e;
  if (pending_.empty()) pendingSpace_ = space, pendingStart_ = address;
  pending_.insert(pending_.end(), buffer, buffer + length);
  std::size_t sent = 0;
  for (; pending_.size() - sent >= kPieceSize; sent += kPieceSize) {
    ERRORCODE e = WriteBlockEmu(pendingSpace_, pendingStart_ + static_cast<uint32_t>(sent), kPieceSize,
                                pending_.data() + sent);
    if (e != EC_OK) {
      pending_.clear();
      return e;
    }
  }
  // The sent bytes leave the queue and its start moves by the same count, which keeps the test for
  // a consecutive address right.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent));
  pendingStart_ += static_cast<uint32_t>(sent);
  return EC_OK;
}

ERRORCODE CTarvelDevice::WriteCodeBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) {
  // While a program is loaded the caller keeps the code mapped, and the
  // code goes out in whole pieces.
  if (loadCode_) return QueueLoad(space, address, length, buffer);
  if (SetMapCodeFlag(1) != 0) return EC_COMMFAIL;
  if (ERRORCODE e = WriteBlockEmu(space, address, length, buffer); e != EC_OK) return e;
  // The emulator must be done with the written code before the closing map order goes out.
  if (Record(DeviceStatusBusy(kCodeBusyMs)) != 0) return EC_COMMFAIL;
  if (SetMapCodeFlag(1) != 0) return EC_COMMFAIL;
  return EC_OK;
}

ERRORCODE CTarvelDevice::ReadCodeBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) {
  if (ERRORCODE e = FlushLoad(); e != EC_OK) return e;  // the reader sees the code loaded so far
  if (SetMapCodeFlag(GetForceRead() ? 1 : 2) != 0) return EC_COMMFAIL;
  if (ERRORCODE e = ReadBlockEmu(space, address, length, buffer); e != EC_OK) return e;
  return SetMapCodeFlag(1) != 0 ? EC_COMMFAIL : EC_OK;
}

ERRORCODE CTarvelDevice::FillCodeBlockEmu(LOCATE space, uint32_t address, int32_t length, unsigned char value) {
  // Queued code goes out before the fill; flushed later, it would overwrite the filled bytes.
  if (ERRORCODE e = FlushLoad(); e != EC_OK) return e;
  if (SetMapCodeFlag(1) != 0) return EC_COMMFAIL;
  if (ERRORCODE e = FillBlockEmu(space, address, length, value); e != EC_OK) return e;
  return SetMapCodeFlag(1) != 0 ? EC_COMMFAIL : EC_OK;
}

// A transfer while the target is halted after a run, whose answers the line
// spoilt, is taken only when the target is still halted as the run left it:
// the byte that went astray may have reached the emulator as a go.
ERRORCODE CTarvelDevice::ReadBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) {
  // Taken before the transfer, so that the comparison afterwards sees the faults of this transfer
  // alone.
  const uint32_t faults = LineFaults();
  ERRORCODE e = IsCodeSpace(space) ? ReadCodeBlockEmu(space, address, length, buffer)
                                   : ReadBlockEmu(space, address, length, buffer);
  // Without new faults the confirmation sends nothing and the transfer's own result stands. If the
  // halt cannot be confirmed, even a successful read is reported as failed.
  return ConfirmHaltAfterFaults(faults) ? e : EC_COMMFAIL;
}

ERRORCODE CTarvelDevice::WriteBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) {
  const uint32_t faults = LineFaults();
  if (!IsCodeSpace(space)) {
    ERRORCODE e = WriteBlockEmu(space, address, length, buffer);
    return ConfirmHaltAfterFaults(faults) ? e : EC_COMMFAIL;
  }
  ERRORCODE e = WriteCodeBlockEmu(space, address, length, buffer);
  // Changed code may affect the breakpoints set in it, so they are validated over the written
  // range. During a load this is left out, as part of the code may still be queued.
  if (e == EC_OK && space != vaultcell::LOC_EMU_CODE && GetEmuMode() == EM_EMULATOR && !loadCode_)
    ValidateBPCode(address, static_cast<uint32_t>(length));
  return ConfirmHaltAfterFaults(faults) ? e : EC_COMMFAIL;
}

ERRORCODE CTarvelDevice::FillBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char value) {
  const uint32_t faults = LineFaults();
  if (!IsCodeSpace(space)) {
    ERRORCODE e = FillBlockEmu(space, address, length, value);
    return ConfirmHaltAfterFaults(faults) ? e : EC_COMMFAIL;
  }
  ERRORCODE e = FillCodeBlockEmu(space, address, length, value);
  if (e == EC_OK && GetEmuMode() == EM_EMULATOR && !loadCode_) ValidateBPCode(address, static_cast<uint32_t>(length));
  return ConfirmHaltAfterFaults(faults) ? e : EC_COMMFAIL;
}

ERRORCODE CTarvelDevice::HereReadLogical(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  return ReadBlock(space, address, length, buffer, -1);
}

ERRORCODE CTarvelDevice::HereWriteLogical(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  return WriteBlock(space, address, length, buffer, -1);
}

// A halted target allows every space. While it runs, only the three code spaces qualify, in mode 0
// or 1, and then only with all code internal or on-the-fly access switched on.
int CTarvelDevice::IsSpaceOnTheFly(LOCATE space, int mode) {
  if (IsRun() == 0) return 1;
  bool codeSpace = space == LOC_CODE || space == LOC_CODEDUMP || space == LOC_CODE2;
  return codeSpace && (mode == 0 || mode == 1) && (IsAllCodeInternal() != 0 || GetOnTheFly() != 0) ? 1 : 0;
}

ERRORCODE CTarvelDevice::ClearCode() {
  return FillLogicBlock(LOC_CODE, 0, TLogicView::SizeMem(LOC_CODE), tarveldevice::kErasedCode, -1, DIRECT_IMAGE);
}
