// Output lines, their limits and the tab rule of AddText.
#include "ide/shell/core/OutputLines.h"

namespace ide {

// Stores output rows and reports changes to a listener. AddLine wraps its row in a batch of one,
// so AddLines alone applies the row limit and notifies, after passing each row through Append,
// which shortens long text to 8192 bytes plus the dots. Clear empties the rows and reports a
// reset.
void COutputLines::Append(OutputLine&& line) {
  if (line.text.size() > kMaxShownLineBytes) {
    line.text.resize(kMaxShownLineBytes);
    line.text += "...";
  }
  lines_.push_back(std::move(line));
}

void COutputLines::AddLine(const std::string& text, const std::string& file, int line) {
  std::vector<OutputLine> one;
  one.push_back({text, file, line});
  AddLines(std::move(one));
}

void COutputLines::AddLines(std::vector<OutputLine>&& lines) {
  if (lines.empty()) return;
  OutputChange change;
  // Taken before appending, to tell later whether the trimming reached into the new batch.
  std::size_t before = lines_.size();
  change.added = lines.size();
  for (OutputLine& l : lines) Append(std::move(l));
  if (lines_.size() > kMaxOutputLines) {
    // With 1000000 rows held and one added, 100001 go and 900000 stay.
    change.removedFront = lines_.size() - (kMaxOutputLines - kOutputDropBlock);
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(change.removedFront));
    // A batch that pushed out lines of its own replaces everything shown.
    if (change.removedFront > before) change = OutputChange{true, 0, 0};
  }
  // Called once the rows are final, so a listener reading Lines() sees the finished state.
  if (listener_) listener_(change);
}

void COutputLines::Clear() {
  lines_.clear();
  OutputChange change;
  change.reset = true;
  if (listener_) listener_(change);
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
  // Empty text adds no row and notifies nobody, yet the tab is still returned.
  if (!text.empty()) tabs[tab].AddLine(text);
  return tab;
}

}  // namespace ide
