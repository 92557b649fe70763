// Glimmer, the 8051 instruction-set simulator: all that outsiders include.
// TMemoryAcc is the memory model and host interface, the four instruction
// families execute instructions, TSimStep runs one step with the peripheral
// models, TSimProtocol is the run control a host derives from.
#pragma once

#include "common/ChipRecords.h"
#include "common/DebugRecords.h"
#include "debug/simulator/ChipPredicates.h"
#include "debug/simulator/MemoryAcc.h"
#include "debug/simulator/SimAsm.h"
#include "debug/simulator/SimProtocol.h"
#include "debug/simulator/SimStep.h"
#include "debug/simulator/SimTypes.h"
