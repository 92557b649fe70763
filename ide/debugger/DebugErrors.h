// The texts of the debugger's error box: one per result code, each ending
// " (code N)"; none for 0.
#pragma once

#include <string>

#include "common/DebugRecords.h"

namespace ide {

// engineMessage: the debugger object's own report, shown for code 3.
std::string DebugErrorText(ERRORCODE code, const std::string& engineMessage = {});

}  // namespace ide
