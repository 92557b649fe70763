// The lines of one output list: text and, for a line that points into a
// source, its file and line number. The Qt list shows these rows.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace ide {

struct OutputLine {
  std::string text;
  std::string file;  // empty: the line points nowhere
  int line = 0;      // 1-based; 0 for none
};

class COutputLines {
 public:
  void AddLine(const std::string& text, const std::string& file = {}, int line = 0);
  void Clear();
  const std::vector<OutputLine>& Lines() const { return lines_; }
  std::string Text() const;  // every line, each ended by '\n'
  // Told after each change (the Qt model resets or appends).
  void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  std::vector<OutputLine> lines_;
  std::function<void()> listener_;
};

// The output bar's four tabs: 0 "Build", 1 "Debug", 2 "Find in Files 1", 3 "Find in Files 2".
constexpr int kOutputTabs = 4;
const char* OutputTabName(int tab);
// Appends non-empty text to tab 0..3 and returns the tab; -1 for another tab.
int AddTextToTab(std::array<COutputLines, kOutputTabs>& tabs, int tab, const std::string& text);

}  // namespace ide
