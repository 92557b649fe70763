// Output lines and the tab rule of AddText.
#include "ide/shell/core/OutputLines.h"

namespace ide {

void COutputLines::AddLine(const std::string& text, const std::string& file, int line) {
  lines_.push_back({text, file, line});
  if (listener_) listener_();
}

void COutputLines::Clear() {
  lines_.clear();
  if (listener_) listener_();
}

std::string COutputLines::Text() const {
  std::string out;
  for (const OutputLine& l : lines_) out += l.text + '\n';
  return out;
}

const char* OutputTabName(int tab) {
  static const char* const names[kOutputTabs] = {"Build", "Debug", "Find in Files 1",
                                                 "Find in Files 2"};
  return tab >= 0 && tab < kOutputTabs ? names[tab] : "";
}

int AddTextToTab(std::array<COutputLines, kOutputTabs>& tabs, int tab, const std::string& text) {
  if (tab < 0 || tab >= kOutputTabs) return -1;
  if (!text.empty()) tabs[tab].AddLine(text);
  return tab;
}

}  // namespace ide
