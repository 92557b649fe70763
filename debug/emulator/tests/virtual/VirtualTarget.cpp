// The virtual emulator's target chip: the simulator's accesses mapped onto
// the emulator's memories, the run slices with the monitor's entries
// checked before every instruction, and the trace ring.
#include "debug/emulator/tests/virtual/VirtualTarget.h"

#include "debug/simulator/SimRegs.h"

namespace tarvel {

namespace {

constexpr uint32_t kEntryHalt = 6;         // the halt interrupt
constexpr uint32_t kEntrySerialHalt = 10;  // the serial halt interrupt
constexpr uint32_t kEntryReset = 12;       // a jump to 0
constexpr uint32_t kResetTrampoline = 16;
constexpr uint32_t kInterruptTrampoline = 58;
constexpr uint8_t kRI = 0x98;
constexpr uint8_t kLjmp = 0x02, kLcall = 0x12, kMovcPc = 0x83, kMovcDptr = 0x93;
// A patch covers whole instructions: the three bytes of its jump or call
// and at most two more of an instruction it cuts.
constexpr uint32_t kLongestPatch = 5;

bool IsCallOfZero(const std::vector<unsigned char>& code, uint32_t at) {
  return code[at & 0xFFFF] == kLcall && code[(at + 1) & 0xFFFF] == 0 && code[(at + 2) & 0xFFFF] == 0;
}

}  // namespace

VirtualTarget::VirtualTarget(const ChipInfo& chip, std::vector<unsigned char>& code, std::vector<unsigned char>& xdata,
                             std::vector<unsigned char>& data, std::vector<unsigned char>& sfr)
    : chip_(chip),
      code_(code),
      xdata_(xdata),
      data_(data),
      sfr_(sfr),
      placed_(0x10000),
      program_(code),
      trace_(kTraceCapacity) {
  ResetChip();
}

VirtualTarget::~VirtualTarget() { Withdraw_SIM_Ref(&chip_); }

unsigned char VirtualTarget::ReadBit(uint8_t bit) const {
  uint8_t byte = bit < 0x80 ? data_[0x20 + (bit >> 3)] : sfr_[bit & 0xF8];
  return (byte >> (bit & 7)) & 1;
}

void VirtualTarget::WriteBit(uint8_t bit, unsigned char value) {
  unsigned char& byte = bit < 0x80 ? data_[0x20 + (bit >> 3)] : sfr_[bit & 0xF8];
  const unsigned char mask = static_cast<unsigned char>(1u << (bit & 7));
  byte = value != 0 ? static_cast<unsigned char>(byte | mask) : static_cast<unsigned char>(byte & ~mask);
}

unsigned char* VirtualTarget::Byte(LOCATE space, uint32_t a) {
  switch (space) {
    case LOC_CODE: return &code_[a & 0xFFFF];
    case LOC_XDATA: case LOC_PDATA: return &xdata_[a & 0xFFFF];
    case LOC_DEFDATA: case LOC_IDATA: return a <= 0xFF ? &data_[a] : nullptr;
    case LOC_DATA: return a > 0xFF ? nullptr : a < 0x80 ? &data_[a] : &sfr_[a];
    case LOC_SFR: return a >= 0x80 && a <= 0xFF ? &sfr_[a] : nullptr;
    default: return nullptr;
  }
}

ERRORCODE VirtualTarget::HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  if (length <= 0) return EC_FAIL;
  const bool bits = space == LOC_BIT || space == LOC_SFRBIT;
  for (int32_t i = 0; i < length; ++i) {
    const uint32_t a = address + static_cast<uint32_t>(i);
    const unsigned char* byte = bits ? nullptr : Byte(space, a);
    if (bits && a <= 0xFF) buffer[i] = ReadBit(static_cast<uint8_t>(a));
    else if (byte != nullptr) buffer[i] = *byte;
    else return EC_NOACCESS;
  }
  return EC_OK;
}

ERRORCODE VirtualTarget::HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) {
  if (length <= 0) return EC_FAIL;
  if (space == LOC_CODE) return EC_NOACCESS;  // the program cannot write code memory
  const bool bits = space == LOC_BIT || space == LOC_SFRBIT;
  for (int32_t i = 0; i < length; ++i) {
    const uint32_t a = address + static_cast<uint32_t>(i);
    unsigned char* byte = bits ? nullptr : Byte(space, a);
    if (bits && a <= 0xFF) WriteBit(static_cast<uint8_t>(a), buffer[i]);
    else if (byte != nullptr) *byte = buffer[i];
    else return EC_NOACCESS;
  }
  return EC_OK;
}

// A RETI ended a level: nothing to tell anyone inside the emulator.
ERRORCODE VirtualTarget::SetExecutionControl(unsigned char, int) { return EC_OK; }

// Breakpoints are the monitor's business (calls of 0), not the simulator's.
int VirtualTarget::IsBPSim(uint32_t, uint32_t) { return 0; }

void VirtualTarget::NewTracePointSim(unsigned char* point) {
  if (!recording_) return;
  if (traceCount_ - traceStart_ == kTraceCapacity) {
    ++traceStart_;
    traceWrapped_ = true;
  }
  trace_[traceCount_ % kTraceCapacity] = static_cast<uint16_t>(point[0] | point[1] << 8);
  ++traceCount_;
}

void VirtualTarget::TraceControl(unsigned char op) {
  if (op == 1) traceStart_ = traceCount_ = 0, traceWrapped_ = false;
  recording_ = op != 2;
}

uint16_t VirtualTarget::TraceLines() const { return static_cast<uint16_t>(traceCount_ - traceStart_); }

void VirtualTarget::TracePoint(uint32_t index, unsigned size, unsigned char* out) const {
  uint16_t pc = 0;
  if (index < TraceLines()) pc = trace_[(traceStart_ + index) % kTraceCapacity];
  out[0] = static_cast<unsigned char>(pc >> 8);
  out[1] = static_cast<unsigned char>(pc);
  if (size == 3) out[2] = 0;  // the code bank: no banking here
}

// The monitor's entry path (the call or interrupt entry and the jump to the
// monitor) is no part of the program's trace: drop the points back to `pc`,
// the instruction the target halts at, looking a few points back only.
void VirtualTarget::DropTraceBack(uint16_t pc) {
  for (uint64_t k = 1; k <= 4 && k <= TraceLines(); ++k) {
    if (trace_[(traceCount_ - k) % kTraceCapacity] == pc) {
      traceCount_ -= k;
      return;
    }
  }
}

void VirtualTarget::FindMonitor() {
  monitorBase_ = code_[0] == 0x02 && code_[2] == 0x0C && code_[1] != 0 ? uint32_t(code_[1]) << 8 : 0;
}

bool VirtualTarget::ZerosFrom(uint32_t from, uint32_t end) const {
  for (uint32_t a = from; a <= end; ++a)
    if (code_[a & 0xFFFF] != 0) return false;
  return true;
}

bool VirtualTarget::HostStructure(uint32_t start, uint32_t end, bool placed) const {
  if (namedPage_ != 0 && start >= namedPage_ && end < namedPage_ + kMonitorArea) return true;
  if (end < start + 2 || end - start >= kLongestPatch) return false;
  if (!ZerosFrom(start + 3, end)) return false;
  if (placed && IsCallOfZero(code_, start)) return true;
  const unsigned char op = code_[start & 0xFFFF], high = code_[(start + 1) & 0xFFFF], low = code_[(start + 2) & 0xFFFF];
  if (op != kLjmp) return false;
  const uint32_t page = uint32_t(high) << 8;
  if (start == 0 && low == kEntryReset) return page == namedPage_ || !placed;
  const bool vector = start == 0x03 || start == 0x0B || start == 0x13 || start == 0x1B || start == 0x23;
  return vector && page == namedPage_ && (low == kEntryHalt || low == kEntrySerialHalt);
}

void VirtualTarget::CodeWritten(uint32_t start, uint32_t end, bool placed) {
  for (uint32_t a = start >= 2 ? start - 2 : 0; a <= end; ++a)
    placed_[a & 0xFFFF] = placed && IsCallOfZero(code_, a);
  // The boot loader's reset jump (the log-in's) names the monitor page.
  if (!placed && start == 0 && end >= 2 && code_[0] == kLjmp && code_[2] == kEntryReset && code_[1] != 0)
    namedPage_ = uint32_t(code_[1]) << 8;
  const bool structure = HostStructure(start, end, placed);
  const bool again = trying_ && placed && start == tryStart_ && end == tryEnd_;
  if (structure) {
    // A structure over a try's range, the host having done nothing but
    // check it: the try (one or more) was the structure, spoilt.
    if (again)
      for (uint32_t a = start; a <= end; ++a) program_[a & 0xFFFF] = beforeTry_[a - start];
    trying_ = false;
  } else {
    if (placed && end - start < kLongestPatch) {
      // A try of its own; a second one over the same range keeps the
      // program's bytes from before the first.
      if (!again) {
        tryStart_ = start, tryEnd_ = end;
        beforeTry_.clear();
        for (uint32_t a = start; a <= end; ++a) beforeTry_.push_back(program_[a & 0xFFFF]);
      }
      trying_ = true;
    } else {
      trying_ = false;
    }
    for (uint32_t a = start; a <= end; ++a) program_[a & 0xFFFF] = code_[a & 0xFFFF];
  }
  FindMonitor();
}

void VirtualTarget::HostWentOn() { trying_ = false; }

void VirtualTarget::StepProgram() {
  const uint32_t at = pc & 0xFFFF;
  const unsigned char op = code_[at];
  if (op != kMovcPc && op != kMovcDptr) return SimGo();
  const uint32_t base = op == kMovcPc ? at + 1 : sim::ReadDptr(*this);
  const uint32_t read = (sim::ReadA(*this) + base) & 0xFFFF;
  if (read == at || code_[read] == program_[read]) return SimGo();
  // The read sees the program's byte; the fetch around it the placed code.
  const unsigned char placedByte = code_[read];
  code_[read] = program_[read];
  SimGo();
  code_[read] = placedByte;
}

void VirtualTarget::Go() {
  if (running_) return;
  FindMonitor();
  TraceControl(1);
  BeginGo();
  running_ = true;
}

uint8_t VirtualTarget::HaltFlagBit() const {
  switch (haltCode_ & 0x7F) {
    case 0x00: return 0x89;  // IE0
    case 0x01: return 0x8B;  // IE1
    case 0x02: return 0x8D;  // TF0
    case 0x03: return 0x8F;  // TF1
    case 0x05: return kRI;   // the serial halt: a byte received
    default: return 0;       // no vector
  }
}

void VirtualTarget::RequestHalt() {
  if (!running_) return;
  const uint8_t bit = HaltFlagBit();
  if (bit == 0 || monitorBase_ == 0) return Halt();
  haltRequested_ = true;
  raisedBit_ = bit;
  WriteBit(bit, 1);
}

void VirtualTarget::WithdrawHaltRequest() {
  if (haltRequested_ && raisedBit_ != 0) WriteBit(raisedBit_, 0);  // not taken: take the request back
  haltRequested_ = false;
  raisedBit_ = 0;
}

void VirtualTarget::Halt() {
  running_ = false;
  WithdrawHaltRequest();
  HaltSim();
}

void VirtualTarget::ResetChip() {
  running_ = false;
  haltRequested_ = false;
  raisedBit_ = 0;
  HaltSim();
  SimChipScope registration(&chip_);
  SimReset();  // pc 0, the SFRs at their reset values
  FindMonitor();
}

void VirtualTarget::ReadFastRegisters(unsigned char* regs) {
  SimChipScope registration(&chip_);  // the DPTR read asks the chip for its second pointer
  SimReadFastRegister(regs);
}

void VirtualTarget::ReleaseLevel() {
  for (int level = 3; level >= 0; --level) {
    if (levelInService[level] > 0) {
      levelInService[level] = 0;
      return;
    }
  }
}

uint16_t VirtualTarget::PopReturnAddress() {
  const uint8_t sp = sfr_[sim::kSP];
  const uint16_t address = static_cast<uint16_t>(data_[sp] << 8 | data_[static_cast<uint8_t>(sp - 1)]);
  sfr_[sim::kSP] = static_cast<uint8_t>(sp - 2);
  return address;
}

bool VirtualTarget::MonitorEntry(uint32_t offset) {
  if (offset == kEntryReset) {
    const uint8_t sp = sfr_[sim::kSP];
    const uint16_t call = static_cast<uint16_t>((data_[sp] << 8 | data_[static_cast<uint8_t>(sp - 1)]) - 3);
    if (!placed_[call] || !IsCallOfZero(code_, call)) {
      pc = monitorBase_ + kResetTrampoline;
      return false;
    }
    PopReturnAddress();
    pc = call;
    DropTraceBack(call);
    Halt();
    return true;
  }
  if (!haltRequested_) {
    pc = monitorBase_ + kInterruptTrampoline;
    return false;
  }
  const uint16_t interrupted = PopReturnAddress();
  ReleaseLevel();
  if (raisedBit_ == kRI) WriteBit(kRI, 0);  // the monitor takes the halt byte
  haltRequested_ = false;
  raisedBit_ = 0;
  pc = interrupted;
  DropTraceBack(interrupted);
  Halt();
  return true;
}

bool VirtualTarget::RunSlice(unsigned steps) {
  // The registered record cannot be freed while the slice steps on it.
  SimChipScope registration(&chip_);
  for (unsigned n = 0; n < steps && running_; ++n) {
    const uint32_t offset = pc - monitorBase_;
    if (monitorBase_ != 0 && (offset == kEntryHalt || offset == kEntrySerialHalt || offset == kEntryReset)) {
      if (MonitorEntry(offset)) break;
      continue;
    }
    StepProgram();
    ++steps_;
    if (!goRunning || accessError != EC_OK) Halt();
  }
  return running_;
}

}  // namespace tarvel
