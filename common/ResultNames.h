// The names of the results the loader, the device and the engine give, as
// the tools print them beside the number: "result 4 (format error)".
#pragma once

#include <string>

#include "common/DebugRecords.h"

namespace results {

inline const char* Name(int result) {
  switch (result) {
    case EC_OK: return "success";
    case EC_FAIL: return "failure";
    case EC_NOMEMORY: return "out of memory";
    case EC_INCONSISTENT: return "inconsistent tables";
    case EC_BADFORMAT: return "format error";
    case EC_HEXRANGE: return "HEX record above 0xFFFF";
    case EC_NOFILE: return "file cannot be opened";
    case 8: return "breakpoint removed";
    case 12: return "a moved instruction is a relative jump";
    case 13: return "a chained interrupt has no handler";
    case 14: return "an exclusive vector holds code";
    case 15: return "address out of range";
    case 16: return "the program's code runs through the vector";
    case EC_COMMFAIL: return "communication failure";
    case EC_OVERLAP: return "code ranges overlap";
    case 20: return "no such symbol";
    case EC_HEXLOADED: return "HEX file loaded";
    case EC_NOANSWER: return "no answer";
    case 23: return "no program or source file loaded";
    case EC_NOACCESS: return "no access";
    case EC_HEXBUFFER: return "HEX record beyond the buffer";
    case EC_NOVALUE: return "no value";
    case EC_DEVICE: return "device error";
  }
  return "unknown result";
}

// "N (name)".
inline std::string Text(int result) { return std::to_string(result) + " (" + Name(result) + ")"; }

}  // namespace results
