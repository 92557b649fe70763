// Run control: steps, the Go test, the chip reset, the identity block, the
// status word and the forwarding of the trace queries to the host.
#include "debug/simulator/SimProtocol.h"

#include <cstring>

#include "debug/simulator/SimRegs.h"

using namespace sim;

TSimProtocol::TSimProtocol() : pc(0), prevPc(0) {}

void TSimProtocol::ResetTraceSim() {}
void TSimProtocol::NewTracePointSim(unsigned char*) {}
int TSimProtocol::GetTraceModeSim() { return 0; }
int TSimProtocol::GetTraceEnableSim() { return 0; }
unsigned short TSimProtocol::GetTracePointSizeSim() { return 2; }
unsigned short TSimProtocol::GetTracePointsNumberSim() { return 0; }
int TSimProtocol::IsBPSim(uint32_t, uint32_t) { return 0; }
unsigned char TSimProtocol::CycleSim(CYCLEMATCH) { return 0; }
void TSimProtocol::SetSimCurrentBank() {}

uint32_t TSimProtocol::RetPC() { return pc; }
void TSimProtocol::SetPC(uint32_t value) { pc = value; }

void TSimProtocol::SimStep() {
  SimStepTraced([this](uint32_t stepped) {
    unsigned char point[4] = {static_cast<unsigned char>(stepped), static_cast<unsigned char>(stepped >> 8),
                              static_cast<unsigned char>(stepped >> 16), static_cast<unsigned char>(stepped >> 24)};
    NewTracePointSim(point);
  });
}

void TSimProtocol::SimGo() { SimStep(); }

void TSimProtocol::AttachDirectView(TDirectView* view) {
  if (view != nullptr) {
    for (uint8_t& entry : view->watched) entry = 0;
    for (uint8_t& entry : view->pollBits) entry = 0;
    MarkPolledSfrs(view->watched, view->pollBits);
    MarkUnitSfrs(view->watched);
  }
  directView = view;
  pollStale = 1;  // the host may have written anything since the last run
}

void TSimProtocol::BeginGo() {
  goRunning = 1;
  accessError = EC_OK;
}

void TSimProtocol::HaltSim() {
  goRunning = 0;
  accessError = EC_OK;
}

int TSimProtocol::IsGoSim(ERRORCODE& error) {
  error = accessError;
  if (accessError != EC_OK) {
    goRunning = 0;
  } else if (goRunning && IsBPSim(pc, prevPc)) {
    goRunning = 0;
  }
  return goRunning;
}

void TSimProtocol::SimReset() {
  // A reset before a chip is registered is refused like a step.
  if (gGlimmer.chip == nullptr) {
    if (accessError == EC_OK) accessError = EC_FAIL;
    return;
  }
  cycleCount = 0;
  callDepth = 0;
  for (uint32_t address = 0x80; address <= 0xFF; ++address) {
    uint32_t value = 0;
    if (HereGetResetValue(address, value) == EC_OK) WriteRByteMem(static_cast<uint8_t>(address), static_cast<uint8_t>(value));
  }
  // The shadows pair with the ports the compare model drives: P1, P4, P5.
  portShadow[0] = ReadRByteMem(0x90);
  portShadow[1] = ReadRByteMem(0xE8);
  portShadow[2] = ReadRByteMem(0xF8);
  wdtRunning = 0;  // a chip reset stops the watchdog; its count stays
  baudDivider = 0;  // and clears the serial port's baud divider
  timer1Overflowed = 0;
  timer2Overflowed = 0;
  pc = 0;
  bankBase = 0;
  interruptHold = 0;
  for (int32_t& level : levelInService) level = 0;
  // Nothing is pending for the response time after a reset.
  polledRequests = youngRequests = 0;
  lastInstructionPc = kNoInstruction;
  lateCount = earlyCount = 0;
  intRaisedAt = 0xFFFFFFFFu;
}

void TSimProtocol::ReadInfoSim(char* block) {
  std::memcpy(block, "SIMULATOR", 10);
  for (unsigned i = 0; i < 6; ++i) std::memcpy(block + 10 + 5 * i, "V1.02", 5);
}

void TSimProtocol::SimTraceReset() { ResetTraceSim(); }
int TSimProtocol::SimTraceFull() { return GetTraceModeSim(); }
unsigned short TSimProtocol::SimTracePointSize() { return GetTracePointSizeSim(); }
unsigned short TSimProtocol::SimTraceNumber() { return GetTracePointsNumberSim(); }

void TSimProtocol::SimReadStatus(STATUSFLAG* status) {
  STATUSFLAG word = *status & ~0xFFu;
  if (goRunning) word |= kStatusGoRunning;
  if (GetTraceEnableSim()) word |= kStatusTraceEnabled;
  if (GetTraceModeSim()) word |= kStatusTraceMode;
  *status = word;
}

ERRORCODE TSimProtocol::SimWritePCCounter(uint32_t value) {
  pc = value & 0xFFFFu;
  return EC_OK;
}

uint32_t TSimProtocol::SimReadPCCounter() { return pc; }
uint32_t TSimProtocol::SimPredInst() { return prevPc; }

void TSimProtocol::SimReadFastRegister(unsigned char* regs) {
  regs[0] = ReadRByteMem(kACC);
  regs[1] = static_cast<unsigned char>(pc >> 8);
  regs[2] = static_cast<unsigned char>(pc);
  regs[3] = ReadRByteMem(kPSW);
  regs[4] = ReadRByteMem(kDPH);
  regs[5] = ReadRByteMem(kDPL);
  regs[6] = ReadRByteMem(kSP);
}
