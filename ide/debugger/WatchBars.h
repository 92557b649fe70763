// The plain contents of the watch bar (four lists of expressions, kept in
// the profile as "Watch%i%i") and of the variables bar (the program's
// global symbols and the locals at the PC, with their values).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ide/debugger/DebugWindows.h"
#include "ide/debugger/WatchList.h"
#include "ide/shell/core/IProfile.h"

class TDebugClass;

namespace ide {

constexpr int kWatchListCount = 4;
constexpr int kFirstWatchListId = 12005;
constexpr int kGlobalListId = 12004;
constexpr int kLocalListId = 12009;
constexpr int kWatchMenuId = 4177;
enum : int { ID_WATCH_ADD = 33092, ID_WATCH_EDIT = 33093, ID_WATCH_DELETE = 33094, ID_WATCH_DELETE_ALL = 33095 };

// The common keys of a debugger bar in "Bars\<name>".
struct DebugBarKeys {
  std::optional<uint32_t> style;  // "style", hexadecimal
  int dockBarId = 0;              // "DockBarID"
  int visibility = 0;             // "Visibility"
};
// A missing key takes the default of the bar's kind (DebugBarDefaults).
DebugBarKeys LoadDebugBarKeys(IProfile& profile, const std::string& name, DebugWindowKind kind);
void SaveDebugBarKeys(IProfile& profile, const std::string& name, const DebugBarKeys& keys);

class CWatchBar {
 public:
  CWatchBar();

  CWatchList& List(int i) { return lists_[static_cast<std::size_t>(i)]; }
  int ActiveTab() const { return activeTab_; }
  void SetActiveTab(int tab) { activeTab_ = tab >= 0 && tab < kWatchListCount ? tab : activeTab_; }

  void AddWatch(const std::string& expression) { List(activeTab_).AddExpression(expression); }
  // The values of the active list only.
  void RefreshValues();
  void UpdateFont();
  void OnAddWatch(IValueEntry& entry);
  void OnEditWatch(IValueEntry& entry);
  void OnDeleteWatch();
  void OnDeleteAllWatches();

  // "Watch" and the common keys; the expressions are read until a key is
  // missing or empty.
  void LoadState(IProfile& profile, const std::string& name = "Watch");
  void SaveState(IProfile& profile, const std::string& name = "Watch");
  DebugBarKeys keys;

 private:
  std::array<CWatchList, kWatchListCount> lists_;
  int activeTab_ = 0;
};

// The symbol iteration of the debugger object: each call gives one
// symbol text "name#type#location#", false at the end.
class ISymbolSource {
 public:
  virtual ~ISymbolSource() = default;
  virtual bool GlobalFirst(std::string& text) = 0;
  virtual bool LocalFirst(std::string& text) = 0;
  virtual bool SymbolNext(std::string& text) = 0;
};

// The iteration over a session's debugger object.
class CDebuggerSymbols : public ISymbolSource {
 public:
  explicit CDebuggerSymbols(TDebugClass& debug) : debug_(debug) {}
  bool GlobalFirst(std::string& text) override;
  bool LocalFirst(std::string& text) override;
  bool SymbolNext(std::string& text) override;

 private:
  TDebugClass& debug_;
};

// The type table and block write of a session's debugger object.
class CDebuggerWatchTarget : public IWatchTarget {
 public:
  explicit CDebuggerWatchTarget(TDebugClass& debug) : debug_(debug) {}
  ERRORCODE Value2Bytes(LOCATE space, uint32_t address, unsigned short type, unsigned char* bytes, int size) override;
  ERRORCODE WriteBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) override;

 private:
  TDebugClass& debug_;
};

struct SymbolText {
  std::string name, type, location;
};

class CVariablesBar {
 public:
  CVariablesBar();
  CWatchList global, local;

  // Rebuilds both lists; nothing without a debugger object (null).
  void RefreshSymbols(ISymbolSource* symbols);
  static SymbolText SplitSymbolText(const std::string& text);
  // A location of the chip's SFRs or their bits: "D:" or "B:" with an
  // address from 0x80 to 0xFF.
  static bool IsSfrLocation(const std::string& location);
  void UpdateFont();

  // "Place" (44 bytes) first: without it nothing is read. A "Place" that
  // does not decode is skipped and the other keys are read.
  void LoadState(IProfile& profile, const std::string& name = "Variables");
  void SaveState(IProfile& profile, const std::string& name = "Variables");
  DebugBarKeys keys;
  std::array<int32_t, 10> placement{};  // flags, show, min x y, max x y, normal l t r b
  bool placementRead = false;
};

}  // namespace ide
