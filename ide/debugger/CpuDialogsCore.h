// The plain rules of the CPU window's three dialogs: the Goto dialog's
// filter of hexadecimal digits and its address, the range of the listing's
// save dialog, and the texts and limits the Qt dialogs show.
#pragma once

#include <functional>
#include <string>

namespace ide {

constexpr int kInstructionTextLength = 20;  // "Write instruction", combo 2477
constexpr int kGotoAddressLength = 6;       // "Goto specified address", edit 2086
extern const char kHexDigitsOnlyMessage[];  // the Goto filter's message
extern const char kCpuSaveFilter[];         // "LOG File (*.log)|*.log||"
extern const char kCpuSaveExtension[];      // ".log"
extern const char kCpuSaveStartDefault[];   // "0x0000"
extern const char kCpuSaveStopDefault[];    // "0xFFFF"

// One change of the Goto dialog's edit: every character that is not a
// hexadecimal digit is removed, each with one message; the caret goes back
// to the position remembered from the last accepted text, and an accepted
// text's caret is remembered (across uses of the dialog, as one program-wide
// position).
struct GotoFilterResult {
  std::string text;
  int caret = 0;
  int removed = 0;
};
GotoFilterResult FilterGotoText(const std::string& text, int caret,
                                const std::function<void(const std::string&)>& message);
// The remembered caret position (0 at program start); tests reset it.
int& GotoRememberedCaret();

// The entered address: 0 for an empty text, else the text read as
// hexadecimal after a "0x" in front.
unsigned long GotoAddressValue(const std::string& text);
// One field of the save dialog's range: strtol in base 16 ("0x" accepted;
// text that is no number gives 0).
unsigned long RangeAddressValue(const std::string& text);
// Both fields; true always (the addresses are not checked).
bool GetRange(const std::string& startText, const std::string& stopText, unsigned long& start,
              unsigned long& stop);
// The instruction text as the combo takes it: at most 20 characters.
std::string InstructionText(const std::string& text);

}  // namespace ide
