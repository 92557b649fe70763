// The command map and the router's walk along its chain.
#include "ide/shell/core/CommandRouter.h"

namespace ide {

void CCommandMap::OnRange(uint32_t first, uint32_t last, Handler handler) {
  entries_.push_back({first, last, std::move(handler), {}});
}

void CCommandMap::OnUpdateRange(uint32_t first, uint32_t last, Updater updater) {
  entries_.push_back({first, last, {}, std::move(updater)});
}

bool CCommandMap::Dispatch(uint32_t id, CmdMsg kind, CCmdUI* ui) const {
  for (const Entry& e : entries_) {
    if (id < e.first || id > e.last) continue;
    if (kind == CmdMsg::Update) {
      if (!e.updater || !ui) continue;
      e.updater(*ui);
      return true;
    }
    if (!e.handler) continue;
    if (kind == CmdMsg::Command) e.handler(id);
    return true;
  }
  return false;
}

bool CCommandRouter::Execute(uint32_t id) const {
  // The chain is taken before the handler runs: a handler may close the
  // view or document that was part of it.
  for (ICommandTarget* target : chain_()) {
    if (target && target->OnCmdMsg(id, CmdMsg::Command, nullptr)) return true;
  }
  return false;
}

CCmdUI CCommandRouter::Update(uint32_t id) const {
  CCmdUI ui;
  ui.id = id;
  std::vector<ICommandTarget*> chain = chain_();
  for (ICommandTarget* target : chain) {
    if (target && target->OnCmdMsg(id, CmdMsg::Update, &ui)) return ui;
  }
  for (ICommandTarget* target : chain) {
    if (target && target->OnCmdMsg(id, CmdMsg::Query, nullptr)) {
      ui.enabled = true;
      return ui;
    }
  }
  ui.enabled = false;
  return ui;
}

ICommandTarget* CCommandRouter::Handler(uint32_t id) const {
  for (ICommandTarget* target : chain_()) {
    if (target && target->OnCmdMsg(id, CmdMsg::Query, nullptr)) return target;
  }
  return nullptr;
}

}  // namespace ide
