// The flat test host: a simulator host over plain arrays, for tests, the
// benchmark and glimmer-trace. It holds 256 bytes of internal data, the 128
// SFRs, 64 KB of external data and 64 KB of code, maps bit addresses of
// spaces 3 and 11 onto the bit-addressable bytes, takes instruction lengths
// and machine cycles from the shared opcode table, and resets SP to 07 and
// P0-P3 to FF (every other SFR to 0). Code and external data addresses wrap
// at 64 KB, as on a 16-bit address bus; any other out-of-range access is
// refused with error 24.
//
// RecordingFlatHost logs every host call (for the access tables of the
// tests); CountingFlatHost only counts them (for the benchmark).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debug/simulator/Glimmer.h"

class FlatHost : public TSimProtocol {
 public:
  FlatHost();

  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override;
  ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override;
  int HereInstExist(unsigned char* code) override;
  uint32_t HereNewAddress(uint32_t address, unsigned char opcode) override;
  int32_t HereSizeMem(LOCATE space) override;
  ERRORCODE SetExecutionControl(unsigned char code, int value) override;
  ERRORCODE HereGetResetValue(uint32_t sfrAddress, uint32_t& value) override;
  unsigned char GetOpCycle(unsigned char* code) override;
  int IsBPSim(uint32_t pc, uint32_t prevPc) override;

  // The host's arrays as the simulator's direct view, refreshed (the data
  // size answer included) at each call; null from the hosts below, which
  // record or count every call.
  virtual TDirectView* DirectView();
  // A bitmap of 65536 bits with breakAddress set (null without one), for RunFast.
  const uint64_t* BreakStops();

  // Loads an Intel HEX file into code space; false with a message on error.
  bool LoadIntelHex(const std::string& path, std::string& error);
  bool LoadIntelHexText(const std::string& text, std::string& error);

  // Direct views for tests and tools (no host call, no latch).
  uint8_t& Data(uint8_t address) { return internal_[address]; }
  uint8_t& Sfr(uint8_t address) { return internal_[0x100u + (address & 0x7Fu)]; }
  uint8_t& XData(uint16_t address) { return xdata_[address]; }
  uint8_t& Code(uint16_t address) { return code_[address]; }
  void Poke(uint16_t address, std::initializer_list<uint8_t> bytes);

  std::optional<uint32_t> breakAddress;  // IsBPSim answers 1 when the PC reaches it
  // The last kKeptControls SetExecutionControl calls (a RETI makes one, so
  // a long run must not keep them all), and how many there were.
  static constexpr size_t kKeptControls = 64;
  std::vector<std::pair<unsigned char, int>> executionControls;
  uint64_t executionControlCount = 0;
  int32_t dataSize = 256;  // answer of HereSizeMem for the data space

 private:
  static int32_t InternalOffset(LOCATE space, uint32_t address);

  uint8_t internal_[0x180];  // 0x000-0x0FF internal data, 0x100-0x17F the SFRs 0x80-0xFF
  TDirectView view_;
  std::vector<uint64_t> stops_;
  std::vector<uint8_t> xdata_;
  std::vector<uint8_t> code_;
};

// One host call as RecordingFlatHost saw it.
struct HostCall {
  enum Kind : uint8_t { Read, Write, InstExist, NewAddress, SizeMem, SetPc, OpCycle, ExecControl };
  Kind kind;
  LOCATE space;
  uint32_t address;
  int32_t length;
  uint8_t value;  // byte written, or first byte read
  bool operator==(const HostCall&) const = default;
};

class RecordingFlatHost : public FlatHost {
 public:
  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override;
  ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override;
  int HereInstExist(unsigned char* code) override;
  uint32_t HereNewAddress(uint32_t address, unsigned char opcode) override;
  int32_t HereSizeMem(LOCATE space) override;
  void SetPC(uint32_t value) override;
  unsigned char GetOpCycle(unsigned char* code) override;
  ERRORCODE SetExecutionControl(unsigned char code, int value) override;
  TDirectView* DirectView() override { return nullptr; }

  std::vector<HostCall> calls;
  // When set, every access to this space fails with this code.
  std::optional<std::pair<LOCATE, ERRORCODE>> failSpace;
};

class CountingFlatHost : public FlatHost {
 public:
  ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override;
  ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override;
  int HereInstExist(unsigned char* code) override;
  uint32_t HereNewAddress(uint32_t address, unsigned char opcode) override;
  int32_t HereSizeMem(LOCATE space) override;
  void SetPC(uint32_t value) override;
  uint32_t RetPC() override;
  unsigned char GetOpCycle(unsigned char* code) override;
  int IsBPSim(uint32_t pc, uint32_t prevPc) override;
  void NewTracePointSim(unsigned char* point) override;
  void SetSimCurrentBank() override;
  TDirectView* DirectView() override { return nullptr; }

  uint64_t hostCalls = 0;
};

// A chip record for tests: the given chip type code and timer count.
ChipInfo MakeChip(uint16_t chipType, uint8_t timerCount = 2, uint16_t featureFlags = 0);
