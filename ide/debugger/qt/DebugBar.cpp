// The debug bars' registration with the refresh registry.
#include "ide/debugger/qt/DebugBar.h"

namespace ide {

CDebugBar::CDebugBar(const QString& name, uint32_t id, DebugWindowKind kind, QMainWindow* frame,
                     CDebugWindowRegistry* registry)
    : CSizingBar(name, id, frame), kind_(kind), registry_(registry) {
  if (registry_ != nullptr) registry_->Register(kind_, this);
  // A bar shown after a stop reads the target then, not at its next stop.
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible && onRefresh) onRefresh();
  });
}

CDebugBar::~CDebugBar() {
  if (registry_ != nullptr) registry_->Unregister(this);
}

void CDebugBar::SaveDebugState(IProfile& profile) const {
  const std::string name = DebugBarName(objectName().toStdString());
  if (onSaveState) onSaveState(profile, name);
  SaveStateAs(profile, name);
}

void CDebugBar::LoadDebugState(IProfile& profile) {
  const std::string name = DebugBarName(objectName().toStdString());
  if (kind_ == DebugWindowKind::Variables && !profile.GetProfileBinary(BarSection(name), "Place")) return;
  LoadStateFrom(profile, name, DebugBarDefaults(kind_));
  if (onLoadState) onLoadState(profile, name);
}

}  // namespace ide
