// Command routing. Every menu entry, toolbar button and accelerator carries
// a numeric command id. A command goes along a chain of targets (the focused
// bar window, the active view, its document, the frame, the application);
// the first target whose command map has the id handles it. The enabled and
// checked state of an entry is asked along the same chain: the first update
// handler decides; without one, an entry is enabled when some target handles
// its command and disabled when none does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ide {

// The state of one entry while it is being updated.
struct CCmdUI {
  uint32_t id = 0;
  bool enabled = false;
  bool checked = false;
  std::optional<std::string> text;  // a new entry text, when a handler sets one

  void Enable(bool on = true) { enabled = on; }
  void SetCheck(bool on = true) { checked = on; }
  void SetText(std::string t) { text = std::move(t); }
};

enum class CmdMsg { Command, Update, Query };

// A table of handlers, searched in the order they were added.
class CCommandMap {
 public:
  using Handler = std::function<void(uint32_t id)>;
  using Updater = std::function<void(CCmdUI& ui)>;

  void On(uint32_t id, Handler handler) { OnRange(id, id, std::move(handler)); }
  void OnRange(uint32_t first, uint32_t last, Handler handler);
  void OnUpdate(uint32_t id, Updater updater) { OnUpdateRange(id, id, std::move(updater)); }
  void OnUpdateRange(uint32_t first, uint32_t last, Updater updater);

  // Command: runs the first handler of `id`. Update: runs the first updater.
  // Query: whether a handler exists. True when an entry was found.
  bool Dispatch(uint32_t id, CmdMsg kind, CCmdUI* ui) const;

 private:
  struct Entry {
    uint32_t first, last;
    Handler handler;  // set for command entries
    Updater updater;  // set for update entries
  };
  std::vector<Entry> entries_;
};

class ICommandTarget {
 public:
  virtual ~ICommandTarget() = default;
  virtual bool OnCmdMsg(uint32_t id, CmdMsg kind, CCmdUI* ui) = 0;
};

// A target whose answers come from its own command map.
class CCommandTarget : public ICommandTarget {
 public:
  bool OnCmdMsg(uint32_t id, CmdMsg kind, CCmdUI* ui) override {
    return commands_.Dispatch(id, kind, ui);
  }
  CCommandMap& Commands() { return commands_; }

 protected:
  CCommandMap commands_;
};

class CCommandRouter {
 public:
  using Chain = std::function<std::vector<ICommandTarget*>()>;
  explicit CCommandRouter(Chain chain) : chain_(std::move(chain)) {}

  // Runs the command; false when no target of the chain handles it.
  bool Execute(uint32_t id) const;
  // The entry's state as the chain gives it now.
  CCmdUI Update(uint32_t id) const;
  // The target that would handle the command, or null.
  ICommandTarget* Handler(uint32_t id) const;

 private:
  Chain chain_;
};

}  // namespace ide
