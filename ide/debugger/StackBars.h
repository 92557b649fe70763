// The plain contents of the stack bar: the stack bytes from SP down
// (CStackView) and the chain of open calls (CStackCallView). The call
// chain is the simulator's record; when it is empty (on the emulator) it
// is walked from the stack: each return address gives its call
// instruction as the caller and the called procedure's start as the
// callee, outermost first. The list's first row is the outermost
// procedure's start without a caller.
#pragma once

#include <string>
#include <vector>

#include "ide/debugger/WatchBars.h"

class TDebugClass;

namespace ide {

constexpr int kStackListId = 12024;
constexpr int kStackCallsListId = 12025;
constexpr int kMaxCallLevels = 20;

// "0xAAAA" and two blanks, then the header of the address's nearest line
// ("#MODULE#N:"), or nothing after the blanks without a line record.
std::string AddressWithLineHeader(TDebugClass& debug, uint32_t address);

struct CallLevel {
  uint32_t caller;  // the call instruction (or the interrupted one)
  uint32_t callee;  // the called procedure's start
};
// The open calls walked from the stack, outermost first.
std::vector<CallLevel> WalkedCalls(TDebugClass& debug);

class CStackView : public CWatchList {
 public:
  CStackView() { CreateWithValueColumn("Stack", 0); }
  // A failed read keeps the rows.
  void Refresh(TDebugClass* debug);
  int ResetColumns(TDebugClass* debug);
};

class CStackCallView : public CWatchList {
 public:
  CStackCallView() { CreateWithValueColumn("Stack", 0); }
  void Refresh(TDebugClass* debug);
  int ResetColumns(TDebugClass* debug);
};

class CStackBar {
 public:
  CStackView stack;
  CStackCallView calls;
  DebugBarKeys keys{std::nullopt, 59419, 0};

  void RefreshViews(TDebugClass* debug) {
    stack.Refresh(debug);
    calls.Refresh(debug);
  }
  void UpdateFont(TDebugClass* debug) {
    stack.ResetColumns(debug);
    calls.ResetColumns(debug);
  }
  void LoadState(IProfile& profile, const std::string& name = "Stack") {
    keys = LoadDebugBarKeys(profile, name, DebugWindowKind::Stack);
  }
  void SaveState(IProfile& profile, const std::string& name = "Stack") { SaveDebugBarKeys(profile, name, keys); }
};

}  // namespace ide
