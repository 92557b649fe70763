// What a source view offers the output window and the class view: a move
// to a line, with or without the error mark (the line flag 0x40000). The
// editor's view implements it; the shell finds it on the active view.
#pragma once

namespace ide {

class IGoToLine {
 public:
  virtual ~IGoToLine() = default;
  // 1-based line; `mark`: set the marked-target-line flag on it.
  virtual void GoToLine(int line, bool mark) = 0;
};

}  // namespace ide
