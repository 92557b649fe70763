// Words that the simulator exchanges with its host: the status word of the
// run-control protocol. The device's execution mode and the cycle kinds of
// the breakpoint test come from the shared device types.
#pragma once

#include <cstdint>

#include "common/DeviceTypes.h"  // EMUMODE, CYCLEMATCH

// Status word filled by TSimProtocol::SimReadStatus.
using STATUSFLAG = uint32_t;
inline constexpr STATUSFLAG kStatusGoRunning = 0x01;     // bit 0: a Go run is active
inline constexpr STATUSFLAG kStatusTraceEnabled = 0x08;  // bit 3
inline constexpr STATUSFLAG kStatusTraceMode = 0x10;     // bit 4
