// TMemoryAcc: the root of the simulator's class tree and its only road to
// target memory. It owns no memory: every byte of data, SFR, bit, external
// data and code space goes through the host's HereReadBlock/HereWriteBlock,
// or through the arrays of the host's direct view that stand for them.
// It also holds the state that the instruction families, the step and the
// peripheral models share.
//
// Every accessor follows one rule: once an access has failed, the error is
// latched in `accessError` and every later access is skipped (a skipped read
// yields the low byte of its address; a skipped code block read yields
// zeros) until BeginGo or HaltSim clears the latch. The accessors are inline
// because they sit on the simulator's hottest path; each is one virtual host
// call of length 1, or an array access while a host's direct view is
// attached (TDirectView).
#pragma once

#include <cstdint>

#include "common/DebugRecords.h"
#include "debug/simulator/SimTypes.h"

// A host's memory as plain arrays, for the simulator's accessors during a
// fast run: each block is the host's own storage of one space, so that a
// byte inside it is read and written exactly as the host's HereReadBlock and
// HereWriteBlock would; any access outside the blocks still goes to the
// host. A host offers a view only when those calls do nothing but that (no
// recording, no side effects), its bit spaces map each bit address onto one
// byte, and its instruction lengths, existence and cycles are those of the
// shared opcode table for addresses up to 0xFFFF.
struct TDirectView {
  struct Block {
    uint8_t* bytes = nullptr;  // the host byte of address `start`
    uint32_t start = 0;
    uint32_t size = 0;
    uint8_t* At(uint32_t address) const {
      const uint32_t offset = address - start;
      return offset < size ? bytes + offset : nullptr;
    }
  };
  Block data;   // internal RAM reached indirectly and below 0x80 directly (space 4)
  Block sfr;    // the SFR latches (space 10)
  Block xdata;  // external data (space 7)
  Block code;   // code (space 13); read only
  uint8_t* bitByte[256] = {};   // the byte holding each bit address of spaces 3 and 11
  bool bitWriteNonzero = true;  // a bit write sets for any nonzero value (else for bit 0 set)
  bool codeWritable = false;    // writes of space 13 may go to `code`
  int32_t dataSize = 256;       // the host's HereSizeMem answer for space 4
  // What a fast run must notice of a write to each SFR address (filled by
  // AttachDirectView): kWatchPoll, the interrupt poll reads it; kWatchUnits,
  // a plan of the units' next event reads it; kWatchPins, it is the latch
  // of the INT pins' port; kWatchConverter, only the A/D converter's part
  // of that plan reads it.
  static constexpr uint8_t kWatchPoll = 1, kWatchUnits = 2, kWatchPins = 4, kWatchConverter = 8;
  uint8_t watched[256] = {};
  // The bits of each kWatchPoll SFR that the poll reads: a fast
  // instruction's write that changes none of them leaves its answer.
  uint8_t pollBits[256] = {};

  // Whether the instruction of `length` bytes at `pc` is followed by the
  // one at pc + length (wrapped at 0xFFFF): a code view that ends below
  // 0x10000 ends where the host may wrap the address.
  bool NextUnwrapped(uint32_t pc, uint32_t length) const {
    const uint32_t end = code.start + code.size;
    return end >= 0x10000u || pc + length < end;
  }
  uint8_t* Byte(LOCATE space, uint32_t address) const {
    switch (space) {
      case LOC_DATA: return address < 0x80 ? data.At(address) : sfr.At(address);
      case LOC_DEFDATA: return data.At(address);
      case LOC_SFR: return sfr.At(address);
      case LOC_XDATA: return xdata.At(address);
      case LOC_CODE: return code.At(address);
      default: return nullptr;
    }
  }
};

class TMemoryAcc {
 public:
  TMemoryAcc();
  TMemoryAcc(const TMemoryAcc&) = default;
  TMemoryAcc& operator=(const TMemoryAcc&) = default;
  virtual ~TMemoryAcc();

  // Host callbacks; the base behaviour refuses or answers "nothing".
  virtual ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer);
  virtual ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer);
  virtual int HereInstExist(unsigned char* code);
  virtual uint32_t RetPC();
  virtual void SetPC(uint32_t pc);
  virtual uint32_t HereNewAddress(uint32_t address, unsigned char opcode);
  virtual int32_t HereSizeMem(LOCATE space);
  virtual ERRORCODE SetExecutionControl(unsigned char code, int value);
  virtual void SimReset();
  virtual ERRORCODE HereGetResetValue(uint32_t sfrAddress, uint32_t& value);
  virtual EMUMODE SimGetEMUMode();

  // Internal RAM reached indirectly (space 4): @Ri targets, R0-R7, stack.
  uint8_t ReadByteMem(uint8_t address) { return ReadOne(LOC_DEFDATA, address); }
  void WriteByteMem(uint8_t address, uint8_t value) { WriteOne(LOC_DEFDATA, address, value); }
  // SFR by address (space 10).
  uint8_t ReadRByteMem(uint8_t address) { return ReadOne(LOC_SFR, address); }
  uint8_t ReadArrayRByteMem(uint8_t address) { return ReadOne(LOC_SFR, address); }
  void WriteRByteMem(uint8_t address, uint8_t value) { WriteOne(LOC_SFR, address, value); }
  void WriteArrayRByteMem(uint8_t address, uint8_t value) { WriteOne(LOC_SFR, address, value); }
  // Direct operands (space 2 to read; 4 or 10 to write).
  uint8_t ReadDirectByteMem(uint8_t address) { return ReadOne(LOC_DATA, address); }
  void WriteDirectByteMem(uint8_t address, uint8_t value) {
    WriteOne(address < 0x80 ? LOC_DEFDATA : LOC_SFR, address, value);
  }
  // Bits: space 3 for bit operands, space 11 for the flags the families set.
  int ReadDirectBitMem(uint8_t bit) { return ReadOne(LOC_BIT, bit) != 0 ? 1 : 0; }
  int ReadArrayDirectBitMem(uint8_t bit) { return ReadDirectBitMem(bit); }
  void WriteDirectBitMem(uint8_t bit, int value) { WriteOne(LOC_BIT, bit, static_cast<uint8_t>(value)); }
  void WriteRBitMem(uint8_t bit, uint8_t value) { WriteOne(LOC_SFRBIT, bit, value); }
  // External data (space 7) with the full 32-bit address.
  uint8_t ReadXData(uint32_t address) { return ReadOne(LOC_XDATA, address); }
  uint8_t ReadPData(uint32_t address) { return ReadOne(LOC_XDATA, address); }
  void WriteXData(uint32_t address, uint8_t value) { WriteOne(LOC_XDATA, address, value); }
  void WritePData(uint32_t address, uint8_t value) { WriteOne(LOC_XDATA, address, value); }
  // Code (space 13).
  uint8_t ReadCode(uint32_t address) { return ReadOne(LOC_CODE, address); }
  void ReadCodeBlock(uint32_t address, uint16_t length, uint8_t* buffer);

  uint8_t RegBank() const { return bankBase; }

  // 1 when the instruction families must use the second data pointer
  // (DPH 0x85 / DPL 0x84): the registered chip has one, this object's host
  // runs in simulator mode and bit 0 of AUXR1 is set. `auxr1` is the AUXR1
  // byte the caller read, or null to read SFR 0x86 here. The cheap tests
  // come first so that chips without a second pointer never read 0x86.
  int IsSecondDptrSelected(const unsigned char* auxr1);

 protected:
  // With a view attached the array access is inline and the host call out
  // of line: the step's accessors are most of its work.
  [[gnu::always_inline]] uint8_t ReadOne(LOCATE space, uint32_t address) {
    if (directView != nullptr && accessError == EC_OK) {
      if (space == LOC_BIT || space == LOC_SFRBIT) {
        if (address <= 0xFFu) return static_cast<uint8_t>(*directView->bitByte[address] >> (address & 7u) & 1u);
      } else if (const uint8_t* byte = directView->Byte(space, address)) {
        return *byte;
      }
    }
    return ReadHost(space, address);
  }
  // One host call of length 1, unless an error is latched.
  uint8_t ReadHost(LOCATE space, uint32_t address);
  [[gnu::always_inline]] void WriteOne(LOCATE space, uint32_t address, uint8_t value) {
    if (directView != nullptr && accessError == EC_OK && WriteViewed(space, address, value)) return;
    WriteHost(space, address, value);
  }
  void WriteHost(LOCATE space, uint32_t address, uint8_t value);
  // A write through the direct view; false when the view does not hold the
  // byte. Marks the interrupt poll and the units' plan stale when the byte
  // is one they read.
  [[gnu::always_inline]] bool WriteViewed(LOCATE space, uint32_t address, uint8_t value) {
    const TDirectView& view = *directView;
    if (space == LOC_BIT || space == LOC_SFRBIT) {
      if (address > 0xFFu) return false;
      uint8_t& byte = *view.bitByte[address];
      const uint8_t mask = static_cast<uint8_t>(1u << (address & 7u));
      const bool set = view.bitWriteNonzero ? value != 0 : (value & 1u) != 0;
      byte = set ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
      if (address >= 0x80u) MarkWatched(view.watched[address & 0xF8u]);
      return true;
    }
    // Direct operands are written as internal RAM or SFR (WriteDirectByteMem).
    if (space == LOC_DATA || (space == LOC_CODE && !view.codeWritable)) return false;
    uint8_t* byte = view.Byte(space, address);
    if (byte == nullptr) return false;
    *byte = value;
    if (space == LOC_SFR) MarkWatched(view.watched[address & 0xFFu]);
    return true;
  }
  // A written SFR's marks: the poll, and a units' plan that read it, are
  // stale (an interrupt entry's flag, a step's own instruction).
  [[gnu::always_inline]] void MarkWatched(uint8_t watch) {
    if (watch == 0) return;
    if (watch & TDirectView::kWatchPoll) pollStale = 1;
    if (watch & TDirectView::kWatchUnits) unitsStale |= 1;
    if (watch & TDirectView::kWatchConverter) unitsStale |= 2;
  }

 public:
  // --- simulator core ---
  // The host's memory as arrays while a fast run is attached (null: every
  // access is a host call), and whether an SFR the interrupt poll reads has
  // been written since the last poll of the fast run found no request.
  const TDirectView* directView = nullptr;
  int32_t pollStale = 1;
  // A fast run's instruction wrote an SFR the units' next-event plan read
  // (bit 0; bit 1: one only its converter's part read); the INT pins'
  // levels must be tested again.
  int32_t unitsStale = 0;
  int32_t pinsStale = 1;
  ERRORCODE accessError;     // first failed host access since BeginGo/HaltSim; 0 when none
  uint8_t bankBase;          // data address of R0: PSW bits 3-4 times 8
  int32_t goRunning;         // a Go run is active
  int32_t portRowChanged[10];  // per port P0..P5: the program or a peripheral changed its SFR row
  int32_t interruptHold;     // 1 after RETI: one instruction runs before the next entry
  int32_t levelInService[4];   // per priority level 0..3: an interrupt of that level is served
  uint8_t levelRequest[4];     // per level: enabled, requesting sources found by the last poll

  // --- program writes that the compare units consume ---
  int32_t compareLowWritten[5];  // low byte at 0xCA, 0xC2, 0xC4, 0xC6, 0xCE written
  int32_t sfrDeWritten;          // SFR 0xDE written
  int32_t channelTransfer[8];    // per compare channel: transfer the port shadow this step
  int32_t channelShadowed[8];    // per channel: program writes to its port go to the shadow
  int32_t compareShadowCopy;     // 1: a write to a compare register is copied into its shadow
  int32_t channelBypass[5];      // per channel 0-4: the port shadow is not used
  int32_t p4ChannelBypass[8];    // the same for the channels on port P4

  // --- serial transmitter ---
  // txBusy from a write to SBUF in mode 0 or 2 until the full tail of the
  // same step, which counts the cycles after the writing instruction only.
  static constexpr int32_t kTxWritten = 2;
  uint16_t txBitTimes;       // bit times since the last write to SBUF (cycles in modes 0 and 2)
  uint8_t baudDivider;       // baud-clock events since the last rollover of the divide-by-16/32 counter (mod 32)
  int32_t txDone;            // the transmission has ended; the step sets TI
  int32_t txBusy;            // a transmission is in progress (kTxWritten until the tail of a mode 0 or 2 write)
  uint8_t txData;            // the byte being transmitted

  // --- timer overflow events consumed by other models ---
  int32_t timer0Overflowed;  // carries of timer 0 (TL0 in mode 3) in its last overflowing step; PCA clock select 10
  int32_t timer1Overflowed;  // timer 1 carries in mode 2 not yet counted by the baud clock
  int32_t timer2Overflowed;  // timer 2 carries as baud generator or clock output, not yet counted

  // --- watchdog ---
  int32_t wdtArmed;          // 0x1E has been written to SFR 0xA6
  int32_t wdtResetRequest;   // 0xE1 followed the 0x1E: restart the watchdog in this step
  uint16_t wdtCount;         // the watchdog count
  uint16_t wdtPrescale;      // cycles towards the next increment of wdtCount (kinds 2, 3, 6, 7)
  int32_t wdtHold;           // 1: the 80C552-family watchdog (kind 6) does nothing
  int32_t wdtRunning;        // the chip's own start rule has started the watchdog; a reset stops it

  // --- PCA and capture/compare unit ---
  int32_t pcaLowCarry;       // CL carried into CH in this step; consumed by the PWM modules
  int32_t pwmToggle[2];      // output states of the toggling outputs P4.6 and P4.7

  // --- compare timer and PWM counter ---
  uint8_t compareTimerLow, compareTimerHigh;  // count of the 80C517 compare timer, or the 8xC504/508 first timer
  uint8_t secondTimerLow, secondTimerHigh;    // count of the 8xC504/508 second timer
  uint8_t pwmCounter;        // count of the PWM unit
  int32_t pwmOutput[2];      // PWM0 and PWM1 of the 80C552 family

  // --- A/D converter ---
  int32_t adcIdle;           // 1: no conversion running; 0: converting
  uint16_t adcResult;        // result bits found so far, 10-bit value
  uint8_t adcCycles;         // machine cycles since the start of the conversion
  uint8_t adcBits;           // index (1 to 10) of the last result bit determined
  float analogInput[8];      // voltages of the channels; a host sets them
  float adcRefHigh;          // upper reference voltage
  float adcRefLow;           // lower reference voltage
  float adcTrial;            // trial voltage of the last comparison

  // --- PCA and compare latches ---
  int32_t pcaCompareMode;    // 1 after a write to a PCA capture high byte, 0 after a low byte
  uint8_t portShadow[3];     // port latches while a compare unit drives P1, P4, P5
  uint8_t cmLowShadow[8], cmHighShadow[8];  // shadows of the eight compare registers
  uint8_t ccLowShadow[5], ccHighShadow[5];  // shadows of the five capture/compare registers
  uint8_t sfrDeCopy, sfrDfCopy;             // SFR 0xDE and 0xDF taken when 0xDE is written

  // --- interrupt requests raised by models, not by SFR flags ---
  int32_t i2cTimerRequest;   // the 8xC751/752 I2C timer request (no model raises it)
  int32_t pwmRequest;        // the 8xC752 PWM request

  // --- pins and edge latches ---
  uint8_t portPins[8];       // pin images P0..P7, all ones at construction; a host drives them
  int32_t lastPinLevel[35];  // level of each monitored input in the previous step; 1 at construction
};
