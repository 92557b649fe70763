// Enumerations and the identity record that describe the debug device: its
// kind, its execution mode, the memory-cycle kinds of breakpoint conditions
// and the 40-byte identity record the emulator or the simulator reports.
#pragma once

#include <cstddef>
#include <cstdint>

// Kind of debug device. The device object answers 10; callers test 1
// (banked code addresses) and 7 (segmented code addresses).
enum DEVTYPE : int32_t {
  DT_NONE = 0,
  DT_BANKED = 1,     // code addresses carry a bank in bits 16-23
  DT_TRACE2 = 2,     // trace line count reported as an upper bound
  DT_STEPSIM3 = 3,   // single step simulated over the target's memory
  DT_ASMSTEP = 6,    // assembler steps by internal breakpoints
  DT_SEGMENTED = 7,  // code addresses are segment:offset
  DT_EMULATOR = 10,  // this system's emulator device
};

// Execution mode of the device object.
enum EMUMODE : int32_t {
  EM_EMULATOR = 0,      // emulator hardware: memory, run and halt go over the link
  EM_SIM_ATTACHED = 1,  // simulator with the emulator attached
  EM_SIMULATOR = 2,     // simulator only; the link is closed
  EM_SIM_STEP = 3,      // one simulated step on the emulator's memory
  EM_ANIMATE = 4,       // animate mode on the emulator
};

// Kind of memory cycle a breakpoint condition is tested against. The device
// turns a kind into a cycle-mask byte (TDeviceInfo::Cycle); with the masks
// 1 (fetch), 2 (read), 4 (write), 8 (fourth kind) the comments give the byte.
enum CYCLEMATCH : int32_t {
  CM_ANY = 0,          // fetch, read or write: 7
  CM_READ = 1,         // data read: 2
  CM_WRITE = 2,        // data write: 4
  CM_READWRITE = 3,    // read or write: 6
  CM_EXECUTE = 4,      // instruction fetch: 1
  CM_FETCH5 = 5,       // counted as a fetch: 1
  CM_EXTERNAL = 6,     // the fourth cycle kind alone: 8
  CM_FETCH7 = 7,       // counted as a fetch: 1
  CM_DATAANY = 8,      // read, write or the fourth kind: 14
  CM_NONE = 9,         // matches no cycle: 0
  CM_DISABLED = 10,    // matches no cycle: 0
};

// Identity record of the emulator (the answer to its version order) or of
// the simulator. Bytes not named here are not read.
struct INFOINFO {
  char name[10];           // device name, zero-padded
  char version[5];         // "V1.02": major digit at 11, minor digits at 13 and 14
  uint8_t reserved15[20];
  uint8_t probe;           // probe code of the emulator
  uint8_t clockSynth;      // 1 when the board has a clock synthesizer
  uint8_t reserved37[3];
};
static_assert(sizeof(INFOINFO) == 40, "INFOINFO is a 40-byte record");
static_assert(offsetof(INFOINFO, name) == 0 && offsetof(INFOINFO, version) == 10);
static_assert(offsetof(INFOINFO, probe) == 35 && offsetof(INFOINFO, clockSynth) == 36);
