// Enumerations and words that the simulator exchanges with its host: the
// device's execution mode, the cycle kinds of the breakpoint test and the
// status word of the run-control protocol.
#pragma once

#include <cstdint>

// Execution mode of the device object that hosts the simulator.
enum EMUMODE : int32_t {
  EM_EMULATOR = 0,      // emulator hardware: memory, run and halt go over the link
  EM_SIM_ATTACHED = 1,  // simulator with the emulator attached
  EM_SIMULATOR = 2,     // simulator only; the link is closed
  EM_SIM_STEP = 3,      // one simulated step on the emulator's memory
  EM_ANIMATE = 4,       // animate mode on the emulator
};

// Kind of memory cycle a breakpoint condition is tested against; the values
// are the breakpoint manager's.
enum CYCLEMATCH : int32_t {
  CM_ANY = 0,
};

// Status word filled by TSimProtocol::SimReadStatus.
using STATUSFLAG = uint32_t;
inline constexpr STATUSFLAG kStatusGoRunning = 0x01;     // bit 0: a Go run is active
inline constexpr STATUSFLAG kStatusTraceEnabled = 0x08;  // bit 3
inline constexpr STATUSFLAG kStatusTraceMode = 0x10;     // bit 4
