// The error box texts of the debugger.
#include "ide/debugger/DebugErrors.h"

namespace ide {

namespace {

// Maps a result code to a fixed sentence and appends the number, which still tells apart codes
// that share a sentence, such as 5 and 26, or that have none of their own.
const char* TextOf(int code) {
  switch (code) {
    case 1: return "The debugger command failed";
    case 2: return "Not enough memory for the debugger";
    case 3: return "The debugger object refused the command";
    case 4: return "The program file has a format error";
    case 5:
    case 26: return "A HEX record lies outside code memory";
    case 6: return "The program file cannot be opened";
    case 7:
    case 15: return "The address lies outside the target's memory";
    case 11: return "The target refused the breakpoint";
    case 13: return "Stopped in the emulator's monitor area";
    case 16: return "The program's code runs through the halt mechanism's vector";
    case 17: return "Communication with the emulator failed";
    case 18: return "The emulator is not ready";
    case 19: return "Code ranges of the program overlap";
    case 20: return "No symbol of that name";
    case 24: return "The target's memory cannot be accessed now";
    case 27: return "The emulator's firmware does not fit this debugger";
    case 34: return "The emulator reported a device error";
  }
  return "The debugger reported an error";
}

}  // namespace

std::string DebugErrorText(ERRORCODE code, const std::string& engineMessage) {
  const int n = static_cast<int>(code);
  if (n == 0) return {};
  // Code 3 falls back to its fixed sentence when the engine left no message.
  std::string text = n == 3 && !engineMessage.empty() ? engineMessage : TextOf(n);
  // Cutting before the suffix is added keeps the code number visible: 240 characters plus " (code
  // 17)" make 250.
  if (text.size() > 240) text.resize(240);  // the box holds at most 255 characters
  return text + " (code " + std::to_string(n) + ")";
}

}  // namespace ide
