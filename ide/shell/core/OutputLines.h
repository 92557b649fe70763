// The lines of one output list: text and, for a line that points into a
// source, its file and line number. The Qt list shows these rows.
//
// A list keeps at most its newest kMaxOutputLines lines: when a batch passes
// the limit, the oldest go in one block, down to kMaxOutputLines less
// kOutputDropBlock, so that a tool printing on at the limit removes rows
// once per block, not with every batch. A shown text longer than
// kMaxShownLineBytes is cut there and ends in "..."; the record keeps the
// file and line whole.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ide {

struct OutputLine {
  std::string text;
  std::string file;  // empty: the line points nowhere
  int line = 0;      // 1-based; 0 for none
};

constexpr std::size_t kMaxOutputLines = 1000000;
constexpr std::size_t kOutputDropBlock = 100000;
constexpr std::size_t kMaxShownLineBytes = 8192;

// What one change did, for the list's model.
struct OutputChange {
  bool reset = false;           // everything went (Clear)
  std::size_t removedFront = 0; // the oldest lines that went
  std::size_t added = 0;        // lines appended at the end
};

class COutputLines {
 public:
  void AddLine(const std::string& text, const std::string& file = {}, int line = 0);
  // Appends a batch with one notification.
  void AddLines(std::vector<OutputLine>&& lines);
  void Clear();
  const std::deque<OutputLine>& Lines() const { return lines_; }
  std::string Text() const;  // every line, each ended by '\n'
  // Told after each change (the Qt model inserts, removes or resets).
  void SetListener(std::function<void(const OutputChange&)> listener) { listener_ = std::move(listener); }

 private:
  void Append(OutputLine&& line);
  std::deque<OutputLine> lines_;
  std::function<void(const OutputChange&)> listener_;
};

// The output bar's four tabs: 0 "Build", 1 "Debug", 2 "Find in Files 1", 3 "Find in Files 2".
constexpr int kOutputTabs = 4;
const char* OutputTabName(int tab);
// Appends non-empty text to tab 0..3 and returns the tab; -1 for another tab.
int AddTextToTab(std::array<COutputLines, kOutputTabs>& tabs, int tab, const std::string& text);

}  // namespace ide
