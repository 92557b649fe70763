// The debug bars' registration with the refresh registry.
#include "ide/debugger/qt/DebugBar.h"

namespace ide {

CDebugBar::CDebugBar(const QString& name, uint32_t id, DebugWindowKind kind, QMainWindow* frame,
                     CDebugWindowRegistry* registry)
    : CSizingBar(name, id, frame), kind_(kind), registry_(registry) {
  if (registry_ != nullptr) registry_->Register(kind_, this);
}

CDebugBar::~CDebugBar() {
  if (registry_ != nullptr) registry_->Unregister(this);
}

}  // namespace ide
