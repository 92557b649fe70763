/*
 * Turns text typed into the CPU window's dialogs into filtered text, a caret position and
 * addresses. FilterGotoText works against the one static caret that GotoRememberedCaret hands out,
 * so its result depends on earlier calls. The address functions fold whatever strtol gives at or
 * below 0 into 0, so a caller cannot tell unreadable text from address 0.
 */
#include "ide/debugger/CpuDialogsCore.h"

#include <algorithm>
#include <cstdlib>

#include "ide/debugger/HexFormat.h"

namespace ide {

const char kHexDigitsOnlyMessage[] = "The only next symbols should be used here: 0123456789ABCDEF!";
const char kCpuSaveFilter[] = "LOG File (*.log)|*.log||";
const char kCpuSaveExtension[] = ".log";
const char kCpuSaveStartDefault[] = "0x0000";
const char kCpuSaveStopDefault[] = "0xFFFF";

int& GotoRememberedCaret() {
  static int caret = 0;
  return caret;
}

GotoFilterResult FilterGotoText(const std::string& text, int caret,
                                const std::function<void(const std::string&)>& message) {
  GotoFilterResult result;
  int& remembered = GotoRememberedCaret();
  if (text.empty()) {
    result.caret = 0;  // the remembered position, inside an empty text
    return result;
  }
  // Writing the text back changes the edit again: the handler runs once for
  // each character removed, so each gets its message.
  for (char c : text) {
    if (IsHexCharacter(c)) {
      result.text += c;
    } else {
      ++result.removed;
      if (message) message(kHexDigitsOnlyMessage);
    }
  }
  // Only a clean text moves the remembered caret. After "12A" with caret 3, the edit "12AG" gives
  // "12A" and caret 3 again; after that "G1" gives "1", and the clamp lowers 3 to 1.
  if (result.removed == 0) remembered = caret;
  result.caret = std::clamp(remembered, 0, static_cast<int>(result.text.size()));
  return result;
}

unsigned long GotoAddressValue(const std::string& text) {
  if (text.empty()) return 0;
  // The dialog's text carries no prefix: "1F" becomes "0x1F" and gives 31.
  const std::string full = "0x" + text;
  const long value = std::strtol(full.c_str(), nullptr, 16);
  return value > 0 ? static_cast<unsigned long>(value) : 0;
}

unsigned long RangeAddressValue(const std::string& text) {
  // Base 16 makes the prefix optional: "10" and "0x10" both give 16, while "-5" falls to 0.
  const long value = std::strtol(text.c_str(), nullptr, 16);
  return value > 0 ? static_cast<unsigned long>(value) : 0;
}

bool GetRange(const std::string& startText, const std::string& stopText, unsigned long& start,
              unsigned long& stop) {
  start = RangeAddressValue(startText);
  stop = RangeAddressValue(stopText);
  return true;
}

std::string InstructionText(const std::string& text) { return text.substr(0, kInstructionTextLength); }

}  // namespace ide
