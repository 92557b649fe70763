/*
 * Checks the registry that refreshes the debugger's windows, and the functions that save and load
 * a bar's state in a profile. The registry test registers fakes that log their names, so one
 * vector comparison shows both which windows were refreshed and in what order. The state tests
 * save a bar, read the raw keys, then damage or omit them and load again. The loader also takes
 * the window's kind, because the values used for missing keys depend on it.
 */
#include "ide/debugger/DebugWindows.h"

#include <gtest/gtest.h>

#include "ide/shell/core/DebugOptions.h"

namespace ide {
namespace {

// Keeps the log by reference, so the windows of a test write to one shared vector, which must
// outlive them.
struct Window : IDebugWindow {
  Window(std::string n, bool v, std::vector<std::string>& log) : name(std::move(n)), visible(v), log(log) {}
  bool IsDebugWindowVisible() const override { return visible; }
  void RefreshDebugWindow() override { log.push_back(name); }
  std::string name;
  bool visible;
  std::vector<std::string>& log;
};

TEST(DebugWindowRegistry, RefreshesVisibleWindowsInOrderByTheOneSpaceOptions) {
  std::vector<std::string> log;
  // `view`, `data` and `stack` are hidden; of these three, only `view` is still expected to be
  // refreshed, and it comes last.
  Window view("view", false, log), trace("trace", true, log), regs("regs", true, log),
      memory("memory", true, log), code("code", true, log), data("data", false, log),
      target("target", true, log), timers("timers", true, log), watch("watch", true, log),
      stack("stack", false, log), vars("vars", true, log);
  CDebugWindowRegistry r;
  r.Register(DebugWindowKind::View, &view);
  r.Register(DebugWindowKind::Trace, &trace);
  r.Register(DebugWindowKind::Registers, &regs);
  r.Register(DebugWindowKind::Memory, &memory);
  r.Register(DebugWindowKind::MemorySingle, &code);
  r.Register(DebugWindowKind::MemorySingle, &data);
  r.Register(DebugWindowKind::Target, &target);
  r.Register(DebugWindowKind::TargetCategory, &timers);
  r.Register(DebugWindowKind::Watch, &watch);
  r.Register(DebugWindowKind::Stack, &stack);
  r.Register(DebugWindowKind::Variables, &vars);
  r.Register(DebugWindowKind::Variables, &vars);  // once only
  CDebugOptions options;  // memory in one space, target per category
  // With these options `memory` is chosen over the single-space windows and `timers` over
  // `target`; the refresh order is not the order of registration.
  r.RefreshDebugWindows(true, options);
  EXPECT_EQ(log, (std::vector<std::string>{"regs", "vars", "watch", "trace", "memory", "timers", "view"}));

  log.clear();
  // Flips both choices: `code` now replaces `memory` and `target` replaces `timers`, while `data`
  // stays out because it is hidden.
  options.SetWindowOptions(false, 1, true);
  r.RefreshDebugWindows(false, options);  // no session: no register list
  EXPECT_EQ(log, (std::vector<std::string>{"vars", "watch", "trace", "code", "target", "view"}));

  log.clear();
  // One call is enough although `vars` was registered twice, since the second registration added
  // no entry.
  r.Unregister(&vars);
  r.Unregister(&view);
  r.RefreshDebugWindows(false, options);
  EXPECT_EQ(log, (std::vector<std::string>{"watch", "trace", "code", "target"}));
}

TEST(DebugBarState, KeysUnderTheSizingBarPrefix) {
  CMemoryProfile profile;
  CBarState state;
  state.style = 0x8000;
  state.dockBarId = AFX_IDW_DOCKBAR_RIGHT;
  state.visible = false;
  SaveDebugBarState(profile, "Watch", state);
  // The style is kept as hexadecimal text without a prefix, so 0x8000 becomes "8000".
  EXPECT_EQ(profile.GetProfileString("Bars\\BCGSizingControlBarWatch", "style"), "8000");
  EXPECT_EQ(profile.GetProfileInt("Bars\\BCGSizingControlBarWatch", "DockBarID", 0), AFX_IDW_DOCKBAR_RIGHT);
  // The fallback 1 is the opposite of the saved value, so a key that was not written would fail
  // here.
  EXPECT_EQ(profile.GetProfileInt("Bars\\BCGSizingControlBarWatch", "Visibility", 1), 0);
  CBarState back = LoadDebugBarState(profile, "Watch", DebugWindowKind::Watch);
  EXPECT_EQ(back.dockBarId, AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_FALSE(back.visible);
  // A bad style and an unknown dock bar read as the defaults.
  profile.WriteProfileString("Bars\\BCGSizingControlBarWatch", "style", "zz");
  profile.WriteProfileInt("Bars\\BCGSizingControlBarWatch", "DockBarID", 4711);
  back = LoadDebugBarState(profile, "Watch", DebugWindowKind::Watch);
  EXPECT_FALSE(back.style.has_value());
  // An unknown id is not handled like a missing key, which gives true for the watch kind.
  EXPECT_FALSE(back.dockStored);
}

// Keys that were never stored (a first session): only the variables bar
// shows; the watch bar docks at the bottom, the stack and trace bars at the
// top, and the memory and target bars keep their floated places, hidden.
TEST(DebugBarState, MissingKeysTakeTheDefaultsOfTheBarsKind) {
  CMemoryProfile profile;
  const struct {
    DebugWindowKind kind;
    bool dockStored;
    int dockBarId;
    bool visible;
  } cases[] = {
      {DebugWindowKind::Variables, true, AFX_IDW_DOCKBAR_BOTTOM, true},
      {DebugWindowKind::Watch, true, AFX_IDW_DOCKBAR_BOTTOM, false},
      {DebugWindowKind::Stack, true, AFX_IDW_DOCKBAR_TOP, false},
      {DebugWindowKind::Trace, true, AFX_IDW_DOCKBAR_TOP, false},
      {DebugWindowKind::Memory, false, AFX_IDW_DOCKBAR_BOTTOM, false},
      {DebugWindowKind::MemorySingle, false, AFX_IDW_DOCKBAR_BOTTOM, false},
      {DebugWindowKind::Target, false, AFX_IDW_DOCKBAR_BOTTOM, false},
      {DebugWindowKind::TargetCategory, false, AFX_IDW_DOCKBAR_BOTTOM, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // No key exists under this bar name, so the result depends on the kind alone.
    const CBarState state = LoadDebugBarState(profile, "Never Stored", c.kind);
    EXPECT_EQ(state.dockStored, c.dockStored);
    EXPECT_EQ(state.dockBarId, c.dockBarId);
    EXPECT_EQ(state.visible, c.visible);
  }
  // A stored key wins over the default.
  profile.WriteProfileInt("Bars\\BCGSizingControlBarTrace", "Visibility", 1);
  // The trace kind is hidden by default, so true can come only from the stored 1.
  EXPECT_TRUE(LoadDebugBarState(profile, "Trace", DebugWindowKind::Trace).visible);
}

}  // namespace
}  // namespace ide
