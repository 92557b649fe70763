// The device's trace, program counter and fast registers: in simulation
// they come from the simulator and the memory model's trace dump; on the
// emulator they go over the link, each link result recorded (GetES).
#include <cstdio>
#include <cstring>

#include "debug/emulator/TarvelDevice.h"

using namespace tarveldevice;

namespace {

constexpr LOCATE kTraceSpace = static_cast<LOCATE>(22);
constexpr unsigned kLargestPiece = 64;  // bytes of one trace-data answer

void Text(char* field, std::size_t size, const char* text) { std::snprintf(field, size, "%s", text); }

}  // namespace

// ---- program counter and registers ----

ERRORCODE CTarvelDevice::ReadPCCounter() {
  if (SimulatorRuns(GetEmuMode())) {
    SetPCCounter(pc);
    return EC_OK;
  }
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  uint16_t value = 0;
  unsigned char result = Record(ReadPCOnly(&value));
  if (LinkFailed(result)) return EC_COMMFAIL;
  SetPCCounter(result == 0 ? value : 0);
  return EC_OK;
}

ERRORCODE CTarvelDevice::WritePCCounter(unsigned long address) {
  if (SimulatorRuns(GetEmuMode())) {
    SimWritePCCounter(static_cast<uint32_t>(address));
    return EC_OK;
  }
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  if (LinkFailed(Record(CTarvelEmu::WritePCCounter(static_cast<uint16_t>(address))))) return EC_COMMFAIL;
  haltPc_ = static_cast<uint16_t>(address);  // read back as written
  return EC_OK;
}

ERRORCODE CTarvelDevice::CommReadFastReg(unsigned char* buffer) {
  if (SimulatorRuns(GetEmuMode())) return EC_OK;
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  return Record(ReadFastReg(buffer)) != 0 ? EC_COMMFAIL : EC_OK;
}

// ---- trace ----

ERRORCODE CTarvelDevice::ClearTrace() {
  if (SimulatorTrace(GetEmuMode()) || IsTraceRead()) {
    ResetTrace();
    SetTraceRead(0);
    return EC_OK;
  }
  if (GetES() != 0) return EC_COMMFAIL;
  ClearTraceFlags();
  ResetTrace();
  return EC_OK;
}

ERRORCODE CTarvelDevice::TraceLines(unsigned short& lines) {
  if (SimulatorTrace(GetEmuMode()) || IsTraceRead()) {
    lines = GetTracePointsNumber();
    return EC_OK;
  }
  // The emulator counts its own points (order 08): without this count its
  // trace could never be read into the dump.
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  uint16_t count = 0;
  if (Record(ReadTraceLines(&count)) != 0) return EC_COMMFAIL;
  lines = count;
  return EC_OK;
}

ERRORCODE CTarvelDevice::TracePointSize(unsigned short& size) {
  if (SimulatorTrace(GetEmuMode()) || IsTraceRead()) {
    size = GetTracePointSize();
    return EC_OK;
  }
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  if (LinkFailed(Record(ReadStatus()))) return EC_COMMFAIL;
  size = (Status() & emulink::ST_TRACE3) != 0 ? 3 : 2;
  return EC_OK;
}

ERRORCODE CTarvelDevice::ReadTrace(unsigned short first, unsigned short count, unsigned short pointSize,
                                   unsigned char* buffer, void*) {
  if (goMode_ != 0 && IsSpaceOnTheFly(kTraceSpace, 1) == 0) return EC_NOACCESS;
  if (SimulatorTrace(GetEmuMode()) || IsTraceRead()) {
    // Each point is copied at the dump's own size: a caller's other size
    // would step through its buffer at the wrong pace and past its end.
    if (pointSize != GetTracePointSize()) return EC_FAIL;
    for (unsigned i = 0; i < count; ++i)
      if (ReadTracePoint(static_cast<unsigned short>(first + i), buffer + i * pointSize) == nullptr) return EC_FAIL;
    return EC_OK;
  }
  if (count == 0) return EC_OK;
  if (pointSize == 0 || pointSize > kLargestPiece) return EC_FAIL;
  const unsigned perPiece = kLargestPiece / pointSize;
  unsigned rest = count, at = first;
  std::size_t offset = 0;
  while (rest > 0) {
    if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
    unsigned chunk = rest * pointSize <= kLargestPiece ? rest : perPiece;
    if (Record(ReadTraceData(static_cast<uint16_t>(at), static_cast<unsigned char>(chunk), pointSize,
                             buffer + offset)) != 0)
      return EC_COMMFAIL;
    at += chunk;
    offset += static_cast<std::size_t>(chunk) * pointSize;
    rest -= chunk;
  }
  return EC_OK;
}

ERRORCODE CTarvelDevice::ReadAllTrace(int defineCycles) {
  if (IsTraceRead() && goMode_ == 0) return defineCycles == 0 || IsTraceCycles() ? EC_OK : DefineTraceCycle();
  ClearTraceFlags();
  // The simulator writes its points into the dump itself, with their cycle
  // marks and in ring order: there is nothing to read, and a copy of the
  // dump onto its own buffer would reorder a wrapped ring and drop them.
  if (SimulatorTrace(GetEmuMode())) {
    SetTraceRead(1);
    return EC_OK;
  }
  const bool readable = IsSpaceOnTheFly(kTraceSpace, 1) != 0;
  if (goMode_ != 0) {
    if (!readable) return EC_NOACCESS;
    if (ERRORCODE e = SetTraceCtrl(TO_STOP); e != EC_OK) return e;
  }
  unsigned short lines = 0, size = 2;
  if (ERRORCODE e = TraceLines(lines); e != EC_OK) return e;
  if (ERRORCODE e = TracePointSize(size); e != EC_OK) return e;
  if (lines > vaultcell::kTraceCapacity) lines = static_cast<unsigned short>(vaultcell::kTraceCapacity);
  unsigned char* points = TraceBufferHandleLock();
  ERRORCODE read = ReadTrace(0, lines, size, points);
  // The dump spreads two-byte points to its slots on unlock, so it learns
  // their number and size first.
  if (read == EC_OK) {
    SetTracePointSize(size);
    SetTraceNumber(lines);
  }
  TraceBufferHandleUnlock();
  if (read != EC_OK) return read;
  SetTraceRead(1);
  ERRORCODE result = EC_OK;
  if (goMode_ != 0 && readable) {
    if (ERRORCODE e = SetTraceCtrl(TO_RESTART); e != EC_OK) {
      ClearTraceFlags();
      return e;
    }
    result = SetTraceCtrl(TO_REARM);
  }
  if (defineCycles != 0 && IsSpaceOnTheFly(LOC_CODE, 1) != 0) return DefineTraceCycle();
  return result;
}

ERRORCODE CTarvelDevice::SetTraceCtrl(TraceOp op) {
  EMUMODE mode = GetEmuMode();
  if (mode != EM_EMULATOR && mode != EM_ANIMATE) return EC_NOACCESS;
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  return Record(TraceControl(static_cast<unsigned char>(op))) != 0 ? EC_COMMFAIL : EC_OK;
}

ERRORCODE CTarvelDevice::FillTraceStatus(TRACESTATUS& status) {
  if (SimulatorTrace(GetEmuMode())) {
    Text(status.buffer, sizeof status.buffer, IsTraceFull() ? "Full" : "Not Full");
    Text(status.run, sizeof status.run, "Halted");
    Text(status.recording, sizeof status.recording, "Recording");
    std::snprintf(status.lines, sizeof status.lines, "0x%X", static_cast<unsigned>(GetTracePointsNumber()));
    return EC_OK;
  }
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  if (LinkFailed(Record(ReadStatus()))) return EC_COMMFAIL;
  const unsigned char bits = Status();
  Text(status.buffer, sizeof status.buffer, bits & emulink::ST_TRACEFULL ? "Full" : "Not Full");
  Text(status.run, sizeof status.run, bits & emulink::ST_TRACING ? "Running" : "Halted");
  Text(status.recording, sizeof status.recording, bits & emulink::ST_TRACE3 ? "Recording" : "No");
  if (IsTraceRead()) {
    std::snprintf(status.lines, sizeof status.lines, "0x%X", static_cast<unsigned>(GetTracePointsNumber()));
    return EC_OK;
  }
  if (GetDevice() == 2) {
    if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
    uint16_t lines = 0;
    if (LinkFailed(Record(ReadTraceLines(&lines)))) return EC_COMMFAIL;
    std::snprintf(status.lines, sizeof status.lines, lines != 0 ? "<0x%X" : "0x%X", static_cast<unsigned>(lines));
    return EC_OK;
  }
  unsigned short lines = 0;
  if (ERRORCODE e = TraceLines(lines); e != EC_OK) return e;
  std::snprintf(status.lines, sizeof status.lines, "0x%X", static_cast<unsigned>(lines));
  return EC_OK;
}

ERRORCODE CTarvelDevice::ChangeTraceMode() {
  if (GetEmuMode() != EM_EMULATOR) SimSetTraceMode(cfgTraceMode_);
  return EC_OK;
}
