/*
 * Checks how a command number finds its handler along a chain of targets, and how the state of its
 * menu entry is worked out. Chain supplies four targets and a router; the tests register handlers,
 * execute numbers, and compare the names recorded in ran.
 */
#include <gtest/gtest.h>

#include "ide/shell/core/CommandRouter.h"

namespace ide {
namespace {

// A chain of named targets; each records the commands it ran.
struct Chain {
  CCommandTarget focused, view, frame, app;
  std::vector<std::string> ran;
  bool focusInBar = true;
  // The router calls this function for the current chain, so flipping focusInBar takes effect on
  // the next command. It captures this, so a Chain must not be copied or moved.
  CCommandRouter router{[this] {
    std::vector<ICommandTarget*> c;
    if (focusInBar) c.push_back(&focused);
    c.insert(c.end(), {&view, &frame, &app});
    return c;
  }};
  void Handle(CCommandTarget& t, const std::string& name, uint32_t id) {
    // The name is captured by value because the handler runs long after this call has returned.
    t.Commands().On(id, [this, name](uint32_t) { ran.push_back(name); });
  }
};

TEST(CommandRouter, TheFocusedBarWindowComesFirstThenViewFrameApplication) {
  Chain c;
  c.Handle(c.focused, "list", 32990);
  c.Handle(c.frame, "frame", 32990);
  c.Handle(c.app, "app", 57601);
  EXPECT_TRUE(c.router.Execute(32990));
  // Without the focused target, the same command now reaches the frame's handler.
  c.focusInBar = false;
  EXPECT_TRUE(c.router.Execute(32990));
  EXPECT_TRUE(c.router.Execute(57601));
  EXPECT_FALSE(c.router.Execute(12345));
  EXPECT_EQ(c.ran, (std::vector<std::string>{"list", "frame", "app"}));
}

TEST(CommandRouter, StatesComeFromTheFirstUpdateHandlerElseFromWhetherAnyoneHandles) {
  Chain c;
  c.Handle(c.app, "app", 32889);
  c.frame.Commands().OnUpdate(32970, [](CCmdUI& ui) { ui.Enable(); ui.SetCheck(); });
  c.Handle(c.frame, "frame", 32970);
  c.view.Commands().OnUpdate(32805, [](CCmdUI& ui) { ui.Enable(false); });
  // The frame could run this command, yet the view's update handler comes earlier in the chain and
  // disables it.
  c.Handle(c.frame, "stop", 32805);
  // No update handler exists for this number; the application's command handler alone makes it
  // enabled and unchecked.
  CCmdUI handled = c.router.Update(32889);
  EXPECT_TRUE(handled.enabled);
  EXPECT_FALSE(handled.checked);
  CCmdUI toggled = c.router.Update(32970);
  EXPECT_TRUE(toggled.enabled);
  EXPECT_TRUE(toggled.checked);
  EXPECT_FALSE(c.router.Update(32805).enabled);  // the earlier update handler wins
  EXPECT_FALSE(c.router.Update(40000).enabled);  // nobody handles it: disabled
}

TEST(CommandRouter, WithinOneMapTheFirstEntryWinsAndRangesCover) {
  CCommandTarget t;
  std::vector<uint32_t> ran;
  t.Commands().OnRange(40000, 40015, [&](uint32_t id) { ran.push_back(id); });
  // The range was registered first and covers 40003, so this handler never runs and no 1 is
  // recorded. The range includes its last number: 40015 runs and 40016 does not.
  t.Commands().On(40003, [&](uint32_t) { ran.push_back(1); });
  CCommandRouter r([&] { return std::vector<ICommandTarget*>{&t}; });
  EXPECT_TRUE(r.Execute(40003));
  EXPECT_TRUE(r.Execute(40015));
  EXPECT_FALSE(r.Execute(40016));
  EXPECT_EQ(ran, (std::vector<uint32_t>{40003, 40015}));
}

}  // namespace
}  // namespace ide
