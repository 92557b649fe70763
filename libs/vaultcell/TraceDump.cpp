// The trace dump: a ring of trace points, each 2 bytes (PC high, low) or 3
// (a bank byte third), with the machine-cycle count beside it. The
// simulator appends one point per instruction, its PC a word (a fast run
// writes them in place); the emulator's trace is read into byte slots from
// its start. Time stamps come from the cycle
// counts: those the simulator kept, or those DefineTraceCycle adds up from
// the instructions of a trace read from the emulator.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "libs/vaultcell/Vaultcell.h"

using vaultcell::kTraceCapacity;

void TTraceDump::Allocate() {
  if (points_.empty()) points_.assign(kTraceCapacity * 3, 0);
  if (cycles_.empty()) cycles_.assign(kTraceCapacity, 0);
}

void TTraceDump::ResetTrace() {
  first_ = 0;
  count_ = 0;
  full_ = 0;
  traceRead_ = 0;
  traceCycles_ = 0;
  simulated_ = false;
}

void TTraceDump::BeginSimulated() {
  // The buffers are made with the first point; the test alone after that.
  if (simulatedPcs_.empty()) simulatedPcs_.assign(kTraceCapacity, 0);
  if (cycles_.empty()) cycles_.assign(kTraceCapacity, 0);
  if (!simulated_) {
    // A trace read from the emulator is replaced by the simulated one.
    first_ = count_ = 0;
    full_ = 0;
    simulated_ = true;
  }
}

TTraceDump::SimulatedRing TTraceDump::BeginSimulatedPoints() {
  if (!simulated_ || simulatedPcs_.empty()) BeginSimulated();
  return {simulatedPcs_.data(), cycles_.data(), (first_ + count_) & (kTraceCapacity - 1)};
}

void TTraceDump::EndSimulatedPoints(uint32_t written) {
  if (written == 0) return;
  static_assert((kTraceCapacity & (kTraceCapacity - 1)) == 0, "slots wrap by a mask");
  const uint32_t start = (first_ + count_) & (kTraceCapacity - 1);
  if (static_cast<uint64_t>(count_) + written > kTraceCapacity) {
    // The newest kTraceCapacity points stay; the oldest follows the last one written.
    full_ = 1;
    count_ = kTraceCapacity;
    first_ = (start + written) & (kTraceCapacity - 1);
  } else {
    count_ += written;
  }
  traceCycles_ = 1;
}

void TTraceDump::PointBytes(uint32_t slot, unsigned char* out) const {
  if (simulated_) {
    const uint32_t pc = simulatedPcs_[slot];
    out[0] = static_cast<unsigned char>(pc >> 8);
    out[1] = static_cast<unsigned char>(pc);
    out[2] = static_cast<unsigned char>(pc >> 16);
  } else {
    std::memcpy(out, &points_[slot * 3], 3);
  }
}

void TTraceDump::NewTracePoint(unsigned char* point) {
  if (point == nullptr || traceEnable_ == 0) return;
  uint32_t pc = point[0] | point[1] << 8 | point[2] << 16 | static_cast<uint32_t>(point[3]) << 24;
  NewSimulatedPoint(pc, TraceCycleCount());
}

unsigned char* TTraceDump::ReadTracePoint(unsigned short index, unsigned char* buffer) const {
  if (buffer == nullptr || index >= count_) return nullptr;
  unsigned char point[3];
  PointBytes(Slot(index), point);
  std::memcpy(buffer, point, pointSize_);
  return buffer;
}

unsigned char* TTraceDump::TraceBufferHandleLock() {
  // The emulator's points are read in as they come, densely packed.
  Allocate();
  first_ = 0;
  simulated_ = false;
  return points_.data();
}

void TTraceDump::TraceBufferHandleUnlock() {
  // Spread packed points to the three-byte slots, last first so none is overwritten.
  if (pointSize_ == 3) return;
  for (uint32_t i = count_; i-- > 0;) {
    unsigned char a = points_[i * pointSize_], b = points_[i * pointSize_ + 1];
    points_[i * 3] = a;
    points_[i * 3 + 1] = b;
    points_[i * 3 + 2] = 0;
  }
}

ERRORCODE TTraceDump::SetTraceNumber(unsigned short count) {
  if (count > kTraceCapacity) return EC_FAIL;
  Allocate();
  first_ = 0;
  count_ = count;
  full_ = 0;
  traceCycles_ = 0;
  return EC_OK;
}

ERRORCODE TTraceDump::SetTracePointSize(unsigned short size) {
  if (size != 2 && size != 3) return EC_FAIL;
  pointSize_ = size;
  return EC_OK;
}

void TTraceDump::ClearTraceFlags() {
  traceRead_ = 0;
  if (!simulated_) traceCycles_ = 0;
}

ERRORCODE TTraceDump::DefineTraceCycle() {
  if (count_ == 0) return EC_OK;
  uint32_t total = 0;
  for (uint32_t i = 0; i < count_; ++i) {
    unsigned char p[3];
    PointBytes(Slot(i), p);
    uint32_t address = uint32_t{p[0]} << 8 | p[1];
    if (pointSize_ == 3 && p[2] != 0) address |= uint32_t{p[2]} << 16;
    cycles_[Slot(i)] = total;
    unsigned char opcode = 0;
    if (ERRORCODE e = ReadCodeBlock(LOC_CODE, address, 1, &opcode, DIRECT_IMAGE); e != EC_OK) return e;
    total += GetOpCycle(&opcode);
  }
  traceCycles_ = 1;
  return EC_OK;
}

uint32_t TTraceDump::GetTraceAddress(unsigned char* record, unsigned short, unsigned short, int size,
                                     ERRORCODE* error) {
  if (record == nullptr || (size != 2 && size != 3)) {
    if (error != nullptr) *error = EC_FAIL;
    return 0;
  }
  if (error != nullptr) *error = EC_OK;
  uint32_t address = uint32_t{record[0]} << 8 | record[1];
  if (size == 3 && record[2] != 0) address |= uint32_t{record[2]} << 16;
  return address;
}

int TTraceDump::IsTimeStamp(int mode) {
  if (mode < 1 || mode > 4 || traceCycles_ == 0 || count_ == 0) return 0;
  return mode == 1 || mode == 3 || xtal_ > 0;
}

char* TTraceDump::GetTraceTimeStamps(char* text, unsigned char*, unsigned short, unsigned short relative, int size,
                                     int mode, unsigned short index, int) {
  if (text == nullptr || (size != 2 && size != 3) || index >= count_ || !IsTimeStamp(mode)) return nullptr;
  uint32_t at = cycles_[Slot(index)];
  uint32_t from = relative != 0 || mode >= 3 ? (index > 0 ? cycles_[Slot(index - 1u)] : at) : cycles_[Slot(0)];
  uint32_t cycles = at - from;
  if (mode == 1 || mode == 3) {
    std::snprintf(text, 255, "%u", cycles);
  } else {
    double microseconds = static_cast<double>(cycles) * clocksPerCycle_ * 1.0e6 / xtal_;
    std::snprintf(text, 255, "%.3f us", microseconds);
  }
  return text;
}
