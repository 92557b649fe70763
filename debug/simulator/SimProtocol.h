// TSimProtocol: the run-control face of the simulator. It keeps the program
// counter, runs single steps and Go steps, tests whether a Go run goes on,
// resets the simulated chip and answers the identity, status and trace
// queries. A host derives from it and overrides the TMemoryAcc callbacks
// and the trace and breakpoint slots. The simulator has no thread: the host
// calls one step at a time.
//
// Go protocol: SimWritePCCounter(start); BeginGo(); then per poll
// IsGoSim(error) and, while it answers nonzero, SimGo(). HaltSim() breaks.
#pragma once

#include <cstdint>

#include "debug/simulator/SimStep.h"

class TSimProtocol : public TSimStep {
 public:
  static constexpr unsigned kInfoSize = 40;  // bytes written by ReadInfoSim

  TSimProtocol();

  // Host slots of the trace and the breakpoint test.
  virtual void ResetTraceSim();
  virtual void NewTracePointSim(unsigned char* point);
  virtual int GetTraceModeSim();
  virtual int GetTraceEnableSim();
  virtual unsigned short GetTracePointSizeSim();
  virtual unsigned short GetTracePointsNumberSim();
  virtual int IsBPSim(uint32_t pc, uint32_t prevPc);
  virtual unsigned char CycleSim(CYCLEMATCH kind);
  virtual void SetSimCurrentBank();

  uint32_t RetPC() override;
  void SetPC(uint32_t value) override;
  void SimReset() override;

  void SimStep();
  void SimGo();
  // One step as SimStep, the stepped PC handed to `trace` instead of the
  // virtual trace slot: a host that keeps its trace inline runs its loop of
  // many instructions without a call per point.
  template <typename Trace>
  void SimStepTraced(Trace&& trace) {
    const uint32_t stepped = pc;
    prevPc = pc;
    SetSimCurrentBank();
    pc = MakeSimStep(pc);
    trace(stepped);
  }
  void BeginGo();
  void HaltSim();
  int IsGoSim(ERRORCODE& error);
  void ReadInfoSim(char* block);
  void SimTraceReset();
  int SimTraceFull();
  unsigned short SimTracePointSize();
  unsigned short SimTraceNumber();
  void SimReadStatus(STATUSFLAG* status);
  ERRORCODE SimWritePCCounter(uint32_t value);
  uint32_t SimReadPCCounter();
  uint32_t SimPredInst();
  void SimReadFastRegister(unsigned char* regs);

  uint32_t pc;      // program counter of the next instruction
  uint32_t prevPc;  // program counter of the instruction stepped last
};
