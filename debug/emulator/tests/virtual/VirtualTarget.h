// The target chip of the virtual emulator: the project's simulator running
// the user's program over the emulator's own memory (code, external data,
// internal data and SFRs, kept by wire space id), under the monitor that
// the host places in a page of code memory (see PROTOCOL.md, "Monitor"):
//
// - the reset jump 02 hh 0C at code address 0 names the monitor page hh;
// - arriving at page + 12 from a call whose return address minus 3 holds a
//   12 00 00 that a memory write placed is a software breakpoint: the target
//   halts at the breakpoint with the return address popped; any other
//   arrival runs on into the reset trampoline at + 16;
// - arriving at + 6 or + 10 while a halt is requested halts at the
//   interrupted instruction (return address popped, interrupt level
//   released); otherwise the program goes on at + 58.
//
// A requested halt raises the interrupt of the chosen halt mechanism; a
// mechanism without a vector, or no monitor, halts at once. Every executed
// instruction is recorded in a trace ring.
//
// The program's own reads of code (MOVC) see the program, not what the
// host placed for the monitor: the emulation chip tells an opcode fetch
// from a MOVC read, and the emulator serves the read from a copy of code
// memory that leaves out the host's structures: the reset jump 02 hh 0C
// and the vector jumps 02 hh 06 / 02 hh 0A into the monitor page (hh the
// page the boot loader's reset jump named), placed breakpoints 12 00 00
// (each with the 00 bytes that pad it over the instructions it covers),
// and writes inside the monitor area. Every other write of code, the
// program's load and the host's restores of its bytes, goes into the copy.
// A short write is a try until the host sends an order other than a status
// or error request or a read of code: when the host writes one of its
// structures over the same range while the write (or a second try over the
// same range) is still a try, the tries were that structure spoilt by the
// line (the host read them back and found them wrong), and the copy gets
// back the bytes it had before the first. Any other order means the host
// took the write as it was (its own change of code, which a breakpoint's
// patch may cover next).
//
// The simulator's chip registration is process-wide (Set_SIM_Ref): each
// slice and reset the target runs holds the registration (SimChipScope),
// on the record of the process's device while one is registered, else on
// the target's own chip, so a device of the same process may register,
// change and free its record only between slices.
#pragma once

#include <cstdint>
#include <vector>

#include "common/ChipRecords.h"
#include "debug/simulator/tests/FlatHost.h"

namespace tarvel {

class VirtualTarget : public FlatHost {
 public:
  static constexpr std::size_t kTraceCapacity = 1024;  // trace points kept
  static constexpr uint32_t kMonitorArea = 0xC00;

  // The four memories are the emulator's, 64 KB each; they outlive the target.
  VirtualTarget(const ChipInfo& chip, std::vector<unsigned char>& code, std::vector<unsigned char>& xdata,
                std::vector<unsigned char>& data, std::vector<unsigned char>& sfr);
  ~VirtualTarget() override;
  VirtualTarget(const VirtualTarget&) = delete;
  VirtualTarget& operator=(const VirtualTarget&) = delete;

  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override;
  ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override;
  ERRORCODE SetExecutionControl(unsigned char code, int value) override;
  int IsBPSim(uint32_t pc, uint32_t prevPc) override;
  void NewTracePointSim(unsigned char* point) override;

  // Run control.
  bool Running() const { return running_; }
  void Go();
  // Halts at once, or through the halt interrupt when the mechanism has one
  // and a monitor is placed.
  void RequestHalt();
  void ResetChip();  // halted at 0 with the chip's reset values
  // Runs at most `steps` instructions; false when the target is halted.
  bool RunSlice(unsigned steps);
  // The halt mechanism of the configuration 05 code FF.
  void SetHaltMechanism(unsigned char code) { haltCode_ = code; }
  // Releases the highest interrupt level in service (execute control 1).
  void ReleaseLevel();
  // A write of SBUF through the link is the monitor's own move to SBUF: it
  // starts a transmission of `value` as the program's would, and SBUF keeps
  // the received byte.
  void SerialBufferWritten(unsigned char value) {
    txBitTimes = 0;
    txBusy = 1;
    txData = value;
  }
  // A memory write to code [start, end]: `placed` for the host's memory
  // writes (a 12 00 00 they leave is a breakpoint), false for records of
  // the boot loader.
  void CodeWritten(uint32_t start, uint32_t end, bool placed);
  // The host sent an order that is neither a status or error request nor
  // a read or write of code: the last short write of code was no try.
  void HostWentOn();

  // The fast-register record (A, PC, PSW, DPTR, SP) on the target's chip.
  void ReadFastRegisters(unsigned char* regs);

  // Bits of the bit space (0x00-0x7F in RAM 0x20-0x2F, 0x80-0xFF in SFRs).
  unsigned char ReadBit(uint8_t bit) const;
  void WriteBit(uint8_t bit, unsigned char value);

  // Trace control: 1 restart, 2 stop, 3 re-arm.
  void TraceControl(unsigned char op);
  bool Recording() const { return recording_; }
  bool TraceFull() const { return traceWrapped_; }
  uint16_t TraceLines() const;
  // Point `index` (0 the oldest) as PC high, PC low and, with `size` 3, bank 0.
  void TracePoint(uint32_t index, unsigned size, unsigned char* out) const;

  uint32_t MonitorBase() const { return monitorBase_; }
  uint64_t Steps() const { return steps_; }

 private:
  // The byte behind address `a` of a byte space; null when there is none.
  unsigned char* Byte(LOCATE space, uint32_t a);
  // What the monitor does when the PC reaches one of its entries; true when
  // the target halted.
  bool MonitorEntry(uint32_t offset);
  uint16_t PopReturnAddress();
  void Halt();
  void FindMonitor();
  // Whether the write of code [start, end] placed one of the host's
  // structures (see above) rather than bytes of the program.
  bool HostStructure(uint32_t start, uint32_t end, bool placed) const;
  bool ZerosFrom(uint32_t from, uint32_t end) const;
  // One instruction; a MOVC reads the program's byte where the host placed one.
  void StepProgram();
  void DropTraceBack(uint16_t pc);
  void WithdrawHaltRequest();
  // The flag bit the halt mechanism raises, 0 when it has no vector.
  uint8_t HaltFlagBit() const;

  ChipInfo chip_;
  std::vector<unsigned char>& code_;
  std::vector<unsigned char>& xdata_;
  std::vector<unsigned char>& data_;
  std::vector<unsigned char>& sfr_;
  std::vector<bool> placed_;  // per code address: a 12 00 00 placed by the host starts here
  std::vector<unsigned char> program_;  // code as the program has it (see above)
  // The short write of code that is still a try (see above): its range and
  // program_'s bytes there before the first try.
  bool trying_ = false;
  uint32_t tryStart_ = 0, tryEnd_ = 0;
  std::vector<unsigned char> beforeTry_;
  uint32_t namedPage_ = 0;    // the monitor page the boot loader's reset jump named (0: none)

  bool running_ = false;
  bool haltRequested_ = false;
  uint8_t raisedBit_ = 0;     // the flag bit the pending halt request set
  unsigned char haltCode_ = 0x07;  // no vector until the host chooses one
  uint32_t monitorBase_ = 0;  // 0: no monitor
  uint64_t steps_ = 0;

  std::vector<uint16_t> trace_;  // ring of kTraceCapacity points
  uint64_t traceStart_ = 0;      // number of the oldest point kept
  uint64_t traceCount_ = 0;      // number of the next point
  bool traceWrapped_ = false;    // points were lost to newer ones: the buffer is full
  bool recording_ = true;
};

}  // namespace tarvel
