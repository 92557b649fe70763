// The texts of a stop as the debug tools print them: its place
// ("FILE:LINE FUNCTION", "-" for either part that is not known) and the
// CPU registers ("regs A=00 B=00 ... R7=00").
#pragma once

#include <cstdint>
#include <string>

#include "debug/engine/DebugClass.h"

std::string StopPlace(TDebugClass& debug, uint32_t address);
// The first failing read's result goes to error (left alone when all read).
std::string RegisterLine(TDebugClass& debug, ERRORCODE& error);
