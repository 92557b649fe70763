// The docking bars' stored state applied to QDockWidget.
#include "ide/shell/qt/SizingBar.h"

#include <QWhatsThis>

namespace ide {

// Translates between a dock widget's live position and the stored bar state, in both directions.
// CurrentState collects rectangle, side, style and visibility for saving; loading applies the side
// or the floating rectangle first and the visibility last. The two area functions are inverses for
// the four sides, and any other value falls to the bottom.
Qt::DockWidgetArea AreaOfDockBar(int id) {
  switch (id) {
    case AFX_IDW_DOCKBAR_TOP: return Qt::TopDockWidgetArea;
    case AFX_IDW_DOCKBAR_LEFT: return Qt::LeftDockWidgetArea;
    case AFX_IDW_DOCKBAR_RIGHT: return Qt::RightDockWidgetArea;
    default: return Qt::BottomDockWidgetArea;
  }
}

int DockBarOfArea(Qt::DockWidgetArea area) {
  switch (area) {
    case Qt::TopDockWidgetArea: return AFX_IDW_DOCKBAR_TOP;
    case Qt::LeftDockWidgetArea: return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightDockWidgetArea: return AFX_IDW_DOCKBAR_RIGHT;
    default: return AFX_IDW_DOCKBAR_BOTTOM;
  }
}

CSizingBar::CSizingBar(const QString& name, uint32_t id, QMainWindow* frame)
    : QDockWidget(name, frame), frame_(frame), id_(id) {
  // The object name is also the name SaveState and LoadState store under, so changing it loses
  // touch with the stored state.
  setObjectName(name);
  setAllowedAreas(Qt::AllDockWidgetAreas);
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
              QDockWidget::DockWidgetFloatable);
}

void CSizingBar::closeEvent(QCloseEvent* event) {
  QWhatsThis::leaveWhatsThisMode();
  QDockWidget::closeEvent(event);
}

CBarState CSizingBar::CurrentState() const {
  CBarState state;
  WindowPlacement place;
  QRect g = geometry();
  if (isFloating()) g = frameGeometry();
  place.showCmd = isVisible() ? SW_SHOWNORMAL : SW_HIDE;
  // QRect's right and bottom are the last pixels inside, while the stored edges lie one past them:
  // left 10 and width 200 give right() 209, stored as 210.
  place.normal = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
  state.place = place;
  Qt::DockWidgetArea area = frame_->dockWidgetArea(const_cast<CSizingBar*>(this));
  state.dockBarId = isFloating() ? AFX_IDW_DOCKBAR_FLOAT : DockBarOfArea(area);
  uint32_t align = area == Qt::LeftDockWidgetArea    ? CBRS_ALIGN_LEFT
                   : area == Qt::TopDockWidgetArea   ? CBRS_ALIGN_TOP
                   : area == Qt::RightDockWidgetArea ? CBRS_ALIGN_RIGHT
                                                     : CBRS_ALIGN_BOTTOM;
  // A bar docked left gets 0x401000; the same alignment while floating gives 0x401001.
  state.style = align | uint32_t(CBRS_GRIPPER) | (isFloating() ? uint32_t(CBRS_FLOATING) : 0u);
  // isHidden looks at the bar's own flag, so a bar that is on still counts as visible while its
  // frame is not shown; isVisible above would say no.
  state.visible = !isHidden();
  return state;
}

void CSizingBar::SaveState(IProfile& profile) const { SaveStateAs(profile, objectName().toStdString()); }

void CSizingBar::SaveStateAs(IProfile& profile, const std::string& barName) const {
  SaveBarState(profile, barName, CurrentState());
}

void CSizingBar::LoadState(IProfile& profile) { LoadStateFrom(profile, objectName().toStdString()); }

void CSizingBar::LoadStateFrom(IProfile& profile, const std::string& barName, const CBarDefaults& defaults) {
  CBarState state = LoadBarState(profile, barName, defaults);
  // Without a stored side the bar stays where the frame created it.
  if (state.dockStored && state.dockBarId == AFX_IDW_DOCKBAR_FLOAT) {
    setFloating(true);
    // An empty or inverted rectangle is ignored and the bar floats where Qt puts it.
    if (state.place && state.place->normal.Width() > 0 && state.place->normal.Height() > 0) {
      const Rect& r = state.place->normal;
      setGeometry(r.left, r.top, r.Width(), r.Height());
    }
  } else if (state.dockStored) {
    Qt::DockWidgetArea area = AreaOfDockBar(state.dockBarId);
    // A bar already docked on the right side is left alone, as adding it again could change its
    // place among its neighbours.
    if (isFloating() || frame_->dockWidgetArea(this) != area) {
      setFloating(false);
      frame_->addDockWidget(area, this);
    }
  }
  setVisible(state.visible);
}

}  // namespace ide
