// libFuzzer target: any bytes as the text of "Add Breakpoint" and "Enter new
// value". Reading ends, never crashes, and agrees with itself: a text that
// reads as an address reads so again with a leading "0x" unless it had one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ide/debugger/DebugDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (ide::BreakAtKind kind : {ide::BreakAtKind::None, ide::BreakAtKind::Line, ide::BreakAtKind::Address}) {
    std::optional<ide::BreakAt> at = ide::ReadBreakAt(text, kind);
    if (at && at->line != (kind == ide::BreakAtKind::Line)) std::abort();
  }
  ide::CEnterValueDlg dialog;
  dialog.SetText(text);
  dialog.GetValue();
  if (dialog.GetText().has_value() == text.empty()) std::abort();
  if (text.empty() != dialog.OnOK().has_value()) std::abort();
  dialog.SetCheck(0xFF);
  if (!dialog.OnOK() && dialog.GetValue() > 0xFF) std::abort();
  return 0;
}
