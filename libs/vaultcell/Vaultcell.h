// The CPU memory model (libvaultcell.so): the memory spaces of the selected
// chip, the program counter and execution mode, the code banks and the trace
// dump, as the device object reaches them through its two interface views.
//
// Every logical access (ReadLogicBlock, WriteLogicBlock, FillLogicBlock)
// first checks its whole range against the space table below, then takes
// one of two paths chosen by the EMUMODE:
//   - host buffers (modes 1 and 2): internal RAM, SFRs, external RAM and the
//     code image live in this object, and the device is never called (the
//     emulator's own memories, spaces 17-24 and 34, give 24 there);
//   - target (modes 0 and 4): the device's physical slots ReadBlockPtr,
//     WriteBlockPtr and FillBlockPtr are called for the target's spaces and
//     their results are passed up unchanged;
//   - mode 3 (one simulated step over the emulator's memory) keeps the host
//     buffers as a cache: each 64-byte block of the target is read once until
//     the next ClearBufferFlags, and every write goes through at once.
// Spaces derived from others (direct data, bits, pdata, R0-R7, the stack,
// DPTR) are turned into accesses of their base spaces first, so the target
// sees only the spaces of the link protocol.
//
// The code image (space 13 as loaded) is kept in every mode. Monitor
// patches that the device places on the target are recorded with the
// program bytes they replace; reads of space 13 always show the program.
//
// The library's process-wide state (the chip of Set_VAULTCELL_Ref and the
// loader's bank block of SetUserBankInfo) is one object, reset by
// ResetVaultcell.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/BankInfo.h"
#include "common/ChipRecords.h"
#include "common/DebugRecords.h"
#include "common/DeviceTypes.h"

// Whether an access addresses the program image (the loader's content and
// the code the vector writers copy) or the memory as the target holds it.
enum DIRECT : int32_t {
  DIRECT_TARGET = 0,  // the memory as the current mode holds it
  DIRECT_IMAGE = 1,   // code space 13: the host's program image
};

// Map-data mode of the device (external data simulated or on the target).
enum MAPXDATA : int32_t {
  MAP_TARGET = 0,
  MAP_HOST = 1,
};

namespace vaultcell {

// The device's own spaces beyond the debug tables' LOCATE values.
inline constexpr LOCATE LOC_REGBANK = static_cast<LOCATE>(8);
inline constexpr LOCATE LOC_STACK = static_cast<LOCATE>(14);
inline constexpr LOCATE LOC_EMU_DATA = static_cast<LOCATE>(17);
inline constexpr LOCATE LOC_EMU_SFR = static_cast<LOCATE>(18);
inline constexpr LOCATE LOC_EMU_XDATA = static_cast<LOCATE>(19);
inline constexpr LOCATE LOC_EMU_CODE = static_cast<LOCATE>(20);
inline constexpr LOCATE LOC_TRACE = static_cast<LOCATE>(22);
inline constexpr LOCATE LOC_PC = static_cast<LOCATE>(29);
inline constexpr LOCATE LOC_DPTR = static_cast<LOCATE>(30);
inline constexpr LOCATE LOC_WIRE15 = static_cast<LOCATE>(32);
inline constexpr LOCATE LOC_CLOCK = static_cast<LOCATE>(34);

// How a space's size is found.
enum class SizeRule : uint8_t {
  Fixed,        // the table's size
  DirectData,   // internal RAM up to 0x80: the chip's RAM, at most 128
  InternalRam,  // the chip's internal RAM: 64, 128 or 256
  Stack,        // the bytes between the stack's base and SP
  Xdata,        // 64 KB, or the on-chip XRAM of a chip without an external data bus
  Code,         // 64 KB, or the on-chip code of a chip without an external code bus
  None,         // size 0: refused
};

// Where a space lives.
enum class Store : uint8_t {
  Target,   // host buffers in modes 1 and 2, the target in modes 0, 3 and 4
  Derived,  // reached through a base space (bits, pdata, R0-R7, stack, DPTR, direct)
  Model,    // the model's own store (the program counter)
  TargetOnly,  // the emulator's own memories: always the target
  WriteOnly,   // written to the target, never read
  Refused,     // listed, not served
};

struct SpaceInfo {
  LOCATE space;
  char letter;        // address-text letter, 0 for none
  uint32_t start;
  uint32_t size;      // for SizeRule::Fixed
  SizeRule rule;
  Store store;
  uint8_t wireId;     // the link protocol's space id, 0xFF for none
};

// The spaces, one per line.
inline constexpr std::array<SpaceInfo, 25> kSpaces = {{
    {LOC_DATA, 'D', 0x00, 0x100, SizeRule::Fixed, Store::Derived, 0xFF},         // direct: RAM below 0x80, SFRs above
    {LOC_BIT, 'B', 0x00, 0x100, SizeRule::Fixed, Store::Derived, 0xFF},          // bits: 00-7F in data 20-2F, 80-FF in SFRs
    {LOC_DEFDATA, 'D', 0x00, 0x80, SizeRule::DirectData, Store::Target, 4},      // data: internal RAM below 0x80
    {LOC_IDATA, 'I', 0x00, 0x100, SizeRule::InternalRam, Store::Target, 4},      // idata: all internal RAM
    {LOC_PDATA, 'P', 0x00, 0x100, SizeRule::Fixed, Store::Derived, 3},           // pdata: the xdata page in P2
    {LOC_XDATA, 'X', 0x0000, 0x10000, SizeRule::Xdata, Store::Target, 2},        // xdata: external RAM
    {LOC_REGBANK, 'R', 0x00, 0x08, SizeRule::Fixed, Store::Derived, 0xFF},       // R0-R7 of the bank in PSW
    {LOC_SFR, 'S', 0x80, 0x80, SizeRule::Fixed, Store::Target, 5},               // SFRs 80-FF
    {LOC_SFRBIT, 'B', 0x80, 0x80, SizeRule::Fixed, Store::Derived, 7},           // bits of the SFRs 80-FF
    {LOC_CODE, 'C', 0x0000, 0x10000, SizeRule::Code,  Store::Target, 1},         // code as the CPU sees it
    {LOC_STACK, 0, 0x00, 0x00, SizeRule::Stack, Store::Derived, 0xFF},           // the stack, read from SP down
    {LOC_CODEDUMP, 0, 0x0000, 0x10000, SizeRule::Fixed, Store::Target, 1},       // one code bank
    {LOC_EMU_DATA, 0, 0x00, 0x100, SizeRule::Fixed, Store::TargetOnly, 4},       // internal RAM as the emulator holds it
    {LOC_EMU_SFR, 0, 0x80, 0x80, SizeRule::Fixed, Store::TargetOnly, 5},         // SFRs as the emulator holds them
    {LOC_EMU_XDATA, 0, 0x0000, 0x10000, SizeRule::Fixed, Store::TargetOnly, 2},  // xdata as the emulator holds it
    {LOC_EMU_CODE, 0, 0x0000, 0x10000, SizeRule::Fixed, Store::TargetOnly, 1},   // the emulator's physical code memory
    {static_cast<LOCATE>(21), 0, 0, 0x10000, SizeRule::Fixed, Store::TargetOnly, 9},   // trace memory: addresses
    {LOC_TRACE, 0, 0, 0x10000, SizeRule::Fixed, Store::TargetOnly, 10},                // trace memory: the trace
    {static_cast<LOCATE>(23), 0, 0, 0x10000, SizeRule::Fixed, Store::TargetOnly, 11},  // trace memory: data
    {static_cast<LOCATE>(24), 0, 0, 0x10000, SizeRule::Fixed, Store::TargetOnly, 12},  // trace memory: status
    {LOC_PC, 0, 0, 0x02, SizeRule::Fixed, Store::Model, 0xFF},                   // the program counter, high byte first
    {LOC_DPTR, 0, 0, 0x02, SizeRule::Fixed, Store::Derived, 0xFF},               // DPTR, high byte first
    {LOC_WIRE15, 0, 0, 0, SizeRule::None, Store::Refused, 15},                   // wire id 15: not served
    {LOC_CODE2, 0, 0x0000, 0x10000, SizeRule::Fixed, Store::Target, 1},          // the second code space
    {LOC_CLOCK, 0, 0, 0x04, SizeRule::Fixed, Store::WriteOnly, 20},              // the clock synthesizer's word
}};

// Position of each LOCATE below 64 in kSpaces, -1 for none: every access
// finds its space with one load instead of a search of the table.
inline constexpr std::array<int8_t, 64> kSpaceIndex = [] {
  std::array<int8_t, 64> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < kSpaces.size(); ++i) index[static_cast<std::size_t>(kSpaces[i].space)] = static_cast<int8_t>(i);
  return index;
}();

// The entry of a space, null for an unknown one.
constexpr const SpaceInfo* FindSpace(LOCATE space) {
  uint32_t at = static_cast<uint32_t>(space);
  return at < kSpaceIndex.size() && kSpaceIndex[at] >= 0 ? &kSpaces[static_cast<std::size_t>(kSpaceIndex[at])]
                                                         : nullptr;
}

// Size of one block of the mode-3 cache, the link's largest transfer.
inline constexpr uint32_t kCacheBlock = 64;
// Trace points the dump holds before it overwrites the oldest.
inline constexpr uint32_t kTraceCapacity = 0x8000;

}  // namespace vaultcell

// The trace-dump view: the device's slots for code, sizes and banks, and the
// trace dump itself.
class TTraceDump {
 public:
  TTraceDump() = default;
  virtual ~TTraceDump() = default;

  // Slots the device fills (the model's versions stand otherwise).
  virtual ERRORCODE ReadCodeBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer,
                                  DIRECT direct) = 0;
  virtual unsigned char GetOpCycle(unsigned char* code);  // base: the 8051's machine cycles
  virtual int GetMaxAsmSize() { return 3; }
  virtual uint32_t LastMemAddr(LOCATE space) = 0;
  virtual int32_t SizeMem(LOCATE space) = 0;
  virtual unsigned char GetCommonBankNumber() = 0;
  virtual int IsBankEnable() = 0;
  virtual unsigned char GetCurBank() = 0;
  virtual int IsSpaceOnTheFly(LOCATE space, int mode) = 0;
  virtual int IsAllCodeInternal() { return 1; }
  virtual DEVTYPE GetDeviceID() { return DT_EMULATOR; }
  virtual LOCATE MemorySpaceType(char letter) = 0;
  virtual char MemorySpaceCh(LOCATE space) = 0;
  virtual int IsAnimate() { return 0; }
  virtual void SetEmuMode(EMUMODE mode) = 0;
  virtual int IsXDATASim() { return 0; }
  virtual uint32_t GetDebugInfoAddr(uint32_t address) = 0;
  virtual ERRORCODE HereGetResetValue(uint32_t, uint32_t&) { return EC_FAIL; }
  // Machine cycles since reset, kept beside each simulated trace point.
  virtual uint32_t TraceCycleCount() { return 0; }

  // The dump.
  void ResetTrace();
  void NewTracePoint(unsigned char* point);  // point: the 32-bit little-endian PC
  // The simulator's point of one step, its PC and the machine cycles so
  // far: written into its ring slot inline, as the simulator runs it every
  // instruction (the buffers are made, or an emulator trace replaced, out
  // of line once).
  void NewSimulatedPoint(uint32_t pc, uint32_t cycles) {
    if (traceEnable_ == 0) return;
    if (!simulated_ || simulatedPcs_.empty()) BeginSimulated();
    uint32_t slot;
    if (count_ < vaultcell::kTraceCapacity) {
      slot = Slot(count_++);
    } else {
      slot = first_;
      first_ = first_ + 1 == vaultcell::kTraceCapacity ? 0 : first_ + 1;
      full_ = 1;
    }
    simulatedPcs_[slot] = pc;
    cycles_[slot] = cycles;
    traceCycles_ = 1;
  }
  // The simulated trace's ring for a run that writes its points in place:
  // point k of the run goes to slot (next + k) & (kTraceCapacity - 1) of
  // both arrays, the PC (the bank above bit 15) and the machine cycles
  // after it. EndSimulatedPoints then takes the `written` points as
  // NewSimulatedPoint would have taken them one at a time (the oldest
  // overwritten once the ring is full). Only with the trace enabled.
  struct SimulatedRing {
    uint32_t* pcs;
    uint32_t* cycles;
    uint32_t next;
  };
  SimulatedRing BeginSimulatedPoints();
  void EndSimulatedPoints(uint32_t written);
  int GetTraceMode() const { return traceMode_; }
  int GetTraceEnable() const { return traceEnable_; }
  void SetTraceEnable(int enable) { traceEnable_ = enable; }
  void SimSetTraceMode(int mode) { traceMode_ = mode; }
  unsigned short GetTracePointSize() const { return pointSize_; }
  unsigned short GetTracePointsNumber() const { return static_cast<unsigned short>(count_ > 0xFFFF ? 0xFFFF : count_); }
  int IsTraceFull() const { return full_; }
  // A copy of point `index` (0 the oldest) in buffer; null when it is missing.
  unsigned char* ReadTracePoint(unsigned short index, unsigned char* buffer) const;
  // The emulator's trace read into the dump: lock, fill, set number and size.
  unsigned char* TraceBufferHandleLock();
  void TraceBufferHandleUnlock();
  ERRORCODE SetTraceNumber(unsigned short count);
  ERRORCODE SetTracePointSize(unsigned short size);  // 2 or 3, else 1
  void ClearTraceFlags();
  // Cycle marks for a trace read from the emulator, from the instructions'
  // machine cycles (code read through ReadCodeBlock).
  ERRORCODE DefineTraceCycle();
  int IsTraceRead() const { return traceRead_; }
  void SetTraceRead(int read) { traceRead_ = read; }
  int IsTraceCycles() const { return traceCycles_; }

  // Trace window queries. GetTraceAddress: the code address of a record of
  // size 2 (PC high, low) or 3 (bank byte third); error 1 for another size.
  uint32_t GetTraceAddress(unsigned char* record, unsigned short, unsigned short, int size, ERRORCODE* error);
  // Stamps: 1 absolute cycles, 2 absolute time, 3 relative cycles, 4 relative time.
  int IsTimeStamp(int mode);
  char* GetTraceTimeStamps(char* text, unsigned char* record, unsigned short reference, unsigned short relative,
                           int size, int mode, unsigned short index, int);

  // Crystal frequency in Hz, for the time stamps.
  float GetXtal() const { return xtal_; }
  void SetXtal(float xtal) { xtal_ = xtal; }

 protected:
  // Oscillator clocks per machine cycle of the chip.
  unsigned clocksPerCycle_ = 12;

 private:
  uint32_t Slot(uint32_t index) const { return (first_ + index) % vaultcell::kTraceCapacity; }

  // Allocated with the first point: most memory models never hold a trace.
  void Allocate();
  // The buffers made and a trace read from the emulator dropped, before
  // the first simulated point.
  void BeginSimulated();
  // The three bytes of the point in `slot` (PC high, low, bank), from the
  // trace the dump holds.
  void PointBytes(uint32_t slot, unsigned char* out) const;
  std::vector<unsigned char> points_;     // a trace read from the emulator, 3 bytes a slot
  std::vector<uint32_t> simulatedPcs_;    // a simulated trace, the PC a slot
  std::vector<uint32_t> cycles_;
  uint32_t first_ = 0;
  uint32_t count_ = 0;
  int full_ = 0;
  unsigned short pointSize_ = 2;
  int traceMode_ = 0;
  int traceEnable_ = 1;
  int traceRead_ = 0;    // the emulator's trace has been read into the dump
  int traceCycles_ = 0;  // the points carry cycle marks
  bool simulated_ = false;  // the points came from the simulator (cycles kept)
  float xtal_ = 12.0e6f;
};

// The memory-space view: logical accesses and the device's physical slots.
class TViewSpace {
 public:
  TViewSpace() = default;
  virtual ~TViewSpace() = default;

  virtual int IsBankEnable() = 0;
  virtual unsigned char GetCurBank() = 0;
  virtual int32_t SizeMem(LOCATE space) = 0;
  virtual uint32_t SpaceStart(LOCATE space) = 0;
  virtual int GetCodeSplitBlock() { return 0; }
  virtual ERRORCODE ReadLogicBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit,
                                   DIRECT direct) = 0;
  virtual ERRORCODE WriteLogicBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer,
                                    short bit, DIRECT direct) = 0;
  virtual ERRORCODE FillLogicBlock(LOCATE space, uint32_t address, int32_t length, unsigned char value, short bit,
                                   DIRECT direct) = 0;
  // The device's physical access (base: 24, nothing there).
  virtual ERRORCODE ReadBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer);
  virtual ERRORCODE WriteBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer);
  virtual ERRORCODE FillBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char value);
  // The PC store.
  virtual uint32_t RetPCCounter() { return pc_; }
  virtual void SetPCCounter(uint32_t pc) { pc_ = pc; }
  virtual ERRORCODE CommReadFastReg(unsigned char*) { return EC_NOACCESS; }
  virtual ERRORCODE ReadPCCounter() { return EC_OK; }  // the store already holds the PC
  virtual int IsRun() { return run_; }
  // The code and data areas the monitor reserves; 0: none.
  virtual int GetReservedArea(uint32_t&, uint32_t&) { return 0; }
  virtual int GetReservedData(uint32_t&, uint32_t&) { return 0; }
  virtual int IsICE() = 0;
  virtual DEVTYPE GetDeviceType() { return DT_EMULATOR; }
  virtual int GetVersionNum() { return 0; }
  virtual EMUMODE GetEmuMode() = 0;
  virtual int IsSpaceOnTheFly(LOCATE space, int mode) = 0;
  virtual ERRORCODE PrepareBankToWrite(uint32_t address) = 0;

  void SetRun(int run) { run_ = run; }

 private:
  uint32_t pc_ = 0;
  int run_ = 0;
};

// A code address split into segment and offset: segments of 64 KB when the
// code space reaches beyond 0xFFFF (banks in bits 16-23), else one segment
// covering the whole code space.
class TAddressExtend {
 public:
  TAddressExtend(uint32_t lastAddress, uint32_t chipLastCode, uint32_t address);
  void SetAddress(uint32_t address);
  void SetOffset(uint32_t offset);            // taken modulo the segment's range
  uint32_t RetOffset() const { return offset_; }
  uint32_t RetSegment() const { return segment_ * range_; }  // the segment's base
  uint32_t Segment() const { return segment_; }
  uint32_t RetSegmentRange() const { return range_; }
  uint32_t RetAddress() const { return segment_ * range_ + offset_; }

 private:
  uint32_t range_;
  uint32_t segment_ = 0;
  uint32_t offset_ = 0;
};

// An offset that wraps within a range.
class TOffsetExpr {
 public:
  TOffsetExpr(uint32_t range, int flag);
  void SetValue(uint32_t value) { value_ = range_ ? value % range_ : 0; }
  TOffsetExpr& operator+=(uint32_t count);
  TOffsetExpr& operator-=(uint32_t count);
  uint32_t RetValue() const { return value_; }

 private:
  uint32_t range_;
  uint32_t value_ = 0;
};

// A code patch the device placed on the target (a monitor trampoline) and
// the program bytes it replaces.
struct MonitorPatch {
  uint32_t address;
  std::vector<unsigned char> patch;
  std::vector<unsigned char> program;
};

class TLogicView : public TTraceDump, public TViewSpace {
 public:
  TLogicView();
  ~TLogicView() override = default;

  // Chip.
  int InitChart(ChipInfo* chip);  // non-zero when the chip's spaces are set up
  const ChipInfo& Chart() const { return chip_; }

  // Sizes and letters; every one reads vaultcell::kSpaces.
  int32_t SizeMem(LOCATE space) override;
  uint32_t LastMemAddr(LOCATE space) override;
  uint32_t SpaceStart(LOCATE space) override;
  LOCATE MemorySpaceType(char letter) override;
  char MemorySpaceCh(LOCATE space) override;
  char DumpChar(LOCATE space);

  // Mode.
  void SetEmuMode(EMUMODE mode) override { mode_ = mode; }
  EMUMODE GetEmuMode() override { return mode_; }
  ERRORCODE ChangeEmuBuffer(EMUMODE mode);
  int IsICE() override { return mode_ == EM_EMULATOR || mode_ == EM_SIM_STEP || mode_ == EM_ANIMATE; }

  // Logical access.
  ERRORCODE ReadLogicBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit,
                           DIRECT direct) override {
    // Fast path of the simulator's accesses to host buffers: single bytes,
    // and the blocks of its instruction fetches.
    if (length >= 1 && bit == -1 && buffer != nullptr && (mode_ == EM_SIMULATOR || mode_ == EM_SIM_ATTACHED)) {
      uint32_t at = static_cast<uint32_t>(space);
      if (at < fast_.size()) {
        const FastSpace& f = fast_[at];
        if (f.bytes != nullptr && address - f.start < f.size &&
            static_cast<uint32_t>(length) <= f.size - (address - f.start)) {
          if (length == 1) *buffer = f.bytes[address - f.start];
          else std::memcpy(buffer, f.bytes + (address - f.start), static_cast<std::size_t>(length));
          return EC_OK;
        }
        if (f.bits && length == 1 && address < 0x100) {
          *buffer = (*bitByte_[address] >> (address & 7)) & 1;
          return EC_OK;
        }
      }
    }
    return ReadLogicBlockChecked(space, address, length, buffer, bit, direct);
  }
  ERRORCODE WriteLogicBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit,
                            DIRECT direct) override {
    if (length == 1 && bit == -1 && buffer != nullptr && mode_ == EM_SIMULATOR) {
      uint32_t at = static_cast<uint32_t>(space);
      if (at < fast_.size()) {
        const FastSpace& f = fast_[at];
        if (f.bytes != nullptr && address - f.start < f.size && (at != LOC_CODE || patches_.empty())) {
          f.bytes[address - f.start] = *buffer;
          return EC_OK;
        }
        if (f.bits && address < 0x100) {
          unsigned char mask = static_cast<unsigned char>(1u << (address & 7));
          *bitByte_[address] = static_cast<unsigned char>(*buffer & 1 ? *bitByte_[address] | mask
                                                                      : *bitByte_[address] & ~mask);
          return EC_OK;
        }
      }
    }
    return WriteLogicBlockChecked(space, address, length, buffer, bit, direct);
  }
  // The host byte behind a single-byte access of the simulator, or null
  // when the logical path must serve it (another mode, a bit or derived
  // space, an address outside the host buffer). Reads are served so in
  // modes 1 and 2, writes in mode 2 and never to code (its monitor patches).
  const unsigned char* HostByteToRead(LOCATE space, uint32_t address) {
    return mode_ == EM_SIMULATOR || mode_ == EM_SIM_ATTACHED ? HostByte(space, address) : nullptr;
  }
  unsigned char* HostByteToWrite(LOCATE space, uint32_t address) {
    return mode_ == EM_SIMULATOR && space != LOC_CODE ? HostByte(space, address) : nullptr;
  }
  // The host byte that holds a bit of space 3 or 11 (the simulator's bit
  // accesses) under the same rules, or null.
  const unsigned char* HostBitByteToRead(LOCATE space, uint32_t bit) {
    return mode_ == EM_SIMULATOR || mode_ == EM_SIM_ATTACHED ? HostBitByte(space, bit) : nullptr;
  }
  unsigned char* HostBitByteToWrite(LOCATE space, uint32_t bit) {
    return mode_ == EM_SIMULATOR ? HostBitByte(space, bit) : nullptr;
  }
  // The host block behind HostByteToRead of a space (null bytes when none),
  // and the byte behind HostBitByteToRead of a bit address, for a view of
  // them as arrays; both as the rules above give them in mode 2.
  void HostBlock(LOCATE space, unsigned char*& bytes, uint32_t& start, uint32_t& size) const {
    const uint32_t at = static_cast<uint32_t>(space);
    const FastSpace none{};
    const FastSpace& f = at < fast_.size() ? fast_[at] : none;
    bytes = f.bytes;
    start = f.start;
    size = f.bytes != nullptr ? f.size : 0;
  }
  unsigned char* HostBitByteOf(LOCATE space, uint32_t bit) { return HostBitByte(space, bit); }
  // The same for a read of length bytes (the simulator's instruction fetch).
  const unsigned char* HostBytesToRead(LOCATE space, uint32_t address, uint32_t length) {
    if (mode_ != EM_SIMULATOR && mode_ != EM_SIM_ATTACHED) return nullptr;
    const unsigned char* first = HostByte(space, address);
    return first != nullptr && HostByte(space, address + length - 1) == first + length - 1 ? first : nullptr;
  }
  ERRORCODE ReadLogicBlockChecked(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit,
                                  DIRECT direct);
  ERRORCODE WriteLogicBlockChecked(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer,
                                   short bit, DIRECT direct);
  ERRORCODE ReadCodeBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer,
                          DIRECT direct) override {
    return ReadLogicBlock(space, address, length, buffer, -1, direct);
  }
  ERRORCODE FillLogicBlock(LOCATE space, uint32_t address, int32_t length, unsigned char value, short bit,
                           DIRECT direct) override;
  int IsSpaceOnTheFly(LOCATE space, int mode) override;
  // Mode 3: forget the cached blocks (the next read asks the target again).
  ERRORCODE ClearBufferFlags();
  // Writes to the target every host block changed in mode 1; 0 or the
  // first physical error.
  ERRORCODE CopyUpdatesBlock();
  // Mode 3: the fast registers (A, B, PSW, SP, DPL, DPH, P2) in one request
  // into the SFR cache.
  ERRORCODE CopyFastBlock();
  int GetForceRead() const { return forceRead_; }
  void SetForceRead(int force) { forceRead_ = force; }
  int GetOnTheFly() const { return onTheFly_; }
  void SetOnTheFly(int onTheFly) { onTheFly_ = onTheFly; }
  MAPXDATA GetMapData() const { return mapData_; }
  void SetMapData(MAPXDATA map) { mapData_ = map; }

  // The program image and monitor patches.
  ERRORCODE AddMonitorPatch(uint32_t address, const unsigned char* bytes, int32_t length);
  ERRORCODE FixupMonitor(int restore);  // 0: the program back on the target; 1: the patches again
  const std::vector<MonitorPatch>& MonitorPatches() const { return patches_; }
  void ClearMonitorPatches() { patches_.clear(); }

  // CPU.
  uint32_t ResetPCCounter() const { return 0; }
  int CPUEndian() const;
  ERRORCODE ReadStackBlock(uint32_t start, int32_t length, unsigned char* buffer);
  // The bit address of bit `bit` of the byte at address in space; 1 when the
  // byte is not bit-addressable or bit > 7.
  ERRORCODE CalcRealBitAddr(LOCATE space, uint32_t address, unsigned bit, LOCATE& bitSpace, uint32_t& bitAddress);
  unsigned char OperandType(uint32_t* address, LOCATE space, int bit);
  int IsCodeInternal(uint32_t address);

  // Banks.
  ERRORCODE InitBankMemory(unsigned char* bankCount, uint32_t value);
  void FreeBankMemory();
  unsigned char GetCurBank() override { return curBank_; }
  ERRORCODE DefineCurrentBank();
  int IsBankEnable() override { return bankCount_ != 0; }
  uint32_t GetFullBankAddr(uint32_t address, int flag);
  uint32_t FormatFullBankAddr(unsigned char bank, uint32_t address);
  uint32_t GetFullWrapAddr(uint32_t address, int32_t offset, LOCATE space);
  int IsEqualBank(uint32_t a, uint32_t b);
  uint32_t GetSpacePhAddr(uint32_t address);
  uint32_t GetDebugInfoAddr(uint32_t address) override;
  unsigned char GetCommonBankNumber() override { return 0; }
  ERRORCODE PrepareBankToWrite(uint32_t address) override;
  unsigned char BankCount() const { return bankCount_; }

 private:
  struct Buffer {
    std::vector<unsigned char> bytes;
    std::vector<uint8_t> cached;  // mode 3: block read from the target
    std::vector<uint8_t> dirty;   // mode 1: block changed in the host
  };
  bool InBankWindow(uint32_t low) const { return bankCount_ != 0 && low >= windowStart_ && low <= windowStop_; }
  uint32_t WindowSize() const { return windowStop_ - windowStart_ + 1; }
  uint32_t SizeOf(const vaultcell::SpaceInfo& s) const;
  ERRORCODE Check(LOCATE space, uint32_t address, int32_t length, const unsigned char* buffer, short bit,
                  const vaultcell::SpaceInfo*& info);
  ERRORCODE Access(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, bool write,
                   DIRECT direct);
  ERRORCODE BaseAccess(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, bool write,
                       DIRECT direct);
  ERRORCODE ReadByte(LOCATE space, uint32_t address, unsigned char& value);
  Buffer* HostBuffer(LOCATE space, uint32_t& offset);
  ERRORCODE Fetch(LOCATE space, Buffer& buffer, uint32_t offset, uint32_t address, int32_t length);
  ERRORCODE CodeAccess(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, bool write,
                       DIRECT direct);
  ERRORCODE BitAccess(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, bool write);
  ERRORCODE WriteByte(LOCATE space, uint32_t address, unsigned char value);
  // The byte space and address that hold a bit address of space 3 or 11.
  static void BitHome(uint32_t bitAddress, LOCATE& space, uint32_t& byteAddress);
  unsigned char* ImageAt(uint32_t address);

  // Host bytes of the spaces the fast path serves, by LOCATE; rebuilt
  // whenever a buffer or a size changes (InitChart, banks).
  struct FastSpace {
    unsigned char* bytes = nullptr;
    uint32_t start = 0;
    uint32_t size = 0;
    bool bits = false;  // a bit space: bitByte_ holds the byte of each bit
  };
  void RefreshFastPaths();
  // An entry without bytes has size 0, so the range test alone decides.
  unsigned char* HostByte(LOCATE space, uint32_t address) {
    const uint32_t at = static_cast<uint32_t>(space);
    if (at >= fast_.size()) return nullptr;
    const FastSpace& f = fast_[at];
    const uint32_t offset = address - f.start;
    return offset < f.size ? f.bytes + offset : nullptr;
  }
  unsigned char* HostBitByte(LOCATE space, uint32_t bit) {
    const uint32_t at = static_cast<uint32_t>(space);
    return at < fast_.size() && fast_[at].bits && bit < 0x100 ? bitByte_[bit] : nullptr;
  }
  std::array<FastSpace, 64> fast_{};
  std::array<unsigned char*, 256> bitByte_{};

  ChipInfo chip_{};
  uint32_t internalRam_ = 128;
  EMUMODE mode_ = EM_SIMULATOR;
  int forceRead_ = 0;
  int onTheFly_ = 0;
  MAPXDATA mapData_ = MAP_TARGET;
  Buffer internal_, sfr_, xdata_;
  std::vector<unsigned char> image_;  // the program as loaded: 64 KB, then one bank window per bank
  std::vector<MonitorPatch> patches_;
  unsigned char bankCount_ = 0;
  unsigned char curBank_ = 0;
  uint32_t windowStart_ = 0x8000, windowStop_ = 0xFFFF;  // the banked code window
};

// Registers the chip record for the model's process-wide queries.
void Set_VAULTCELL_Ref(ChipInfo* chip);
ChipInfo* VaultcellChip();

// Takes a copy of the bank layout; the caller's block may go away afterwards.
void SetUserBankInfo(BankInfoStruct& info);
// The copy taken by the last SetUserBankInfo (all zero before the first).
const BankInfoStruct& UserBankInfo();
// How many times SetUserBankInfo was called since the last reset.
int UserBankInfoCalls();
// Forgets the copy (tests, and the end of a debug session).
void ResetUserBankInfo();
// Forgets all process-wide state of the library (tests).
void ResetVaultcell();
