#include "ide/frame/qt/CpuFrame.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "ide/shell/core/CommandIds.h"
#include "ide/frame/qt/MainFrame.h"
#include "ide/shell/qt/SmallControls.h"

namespace ide {

// The window shows the chip of the CPU command (33086).
constexpr uint32_t kCpuWindowGlyph = 33086;

CCpuFrame::CCpuFrame(CCpuDoc& document, CMainFrame& mainFrame, std::function<bool()> sessionActive,
                     std::function<void()> onActivated)
    : document_(document), main_(mainFrame), sessionActive_(std::move(sessionActive)),
      onActivated_(std::move(onActivated)) {
  setObjectName("CpuFrame");
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QString::fromStdString(document_.GetTitle()));
  setWindowIcon(GlyphFor(kCpuWindowGlyph));
  // Connected after the main frame's own handler: the CPU menu comes last.
  connect(main_.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
    if (active != this) return;
    OnUpdateFrameMenu(true);
    OnMDIActivate(true);
  });
}

CCpuFrame::~CCpuFrame() = default;

void CCpuFrame::OnClosed() {
  // The last child gone: the frame's menu while debugging is 4150.
  QMdiArea* area = main_.MdiArea();
  const bool last = area->subWindowList().isEmpty() ||
                    (area->subWindowList().size() == 1 && area->subWindowList().front() == this);
  const FrameMenuChoice choice = CpuFrameMenu(false, 0, 0, last, sessionActive_ && sessionActive_());
  if (choice.install) main_.InstallMenu(choice.menu != 0 ? choice.menu : IDR_MAINFRAME);
}

void CCpuFrame::ActivateFrame(int showCommand) {
  QMdiSubWindow* active = main_.MdiArea()->activeSubWindow();
  const bool otherActive = active != nullptr && active != this;
  if (CpuFrameShowCommand(otherActive, showCommand) == kShowMaximized)
    showMaximized();
  else
    showNormal();
  main_.MdiArea()->setActiveSubWindow(this);
}

void CCpuFrame::OnUpdateFrameMenu(bool activate, uint32_t alternative) {
  const bool session = sessionActive_ && sessionActive_();
  // The main frame always has an active frame, so the document's menu is 4151.
  const FrameMenuChoice choice = CpuFrameMenu(activate, alternative, document_.GetDefaultMenu(true), false, session);
  if (choice.install) main_.InstallMenu(choice.menu != 0 ? choice.menu : IDR_MAINFRAME);
}

void CCpuFrame::OnMDIActivate(bool activate) {
  if (activate && onActivated_) onActivated_();
}

void CCpuFrame::closeEvent(QCloseEvent* event) {
  if (detached_) {
    QMdiSubWindow::closeEvent(event);
    return;
  }
  // The document decides; the window goes with it.
  event->ignore();
  if (CDocTemplate* owner = document_.GetDocTemplate()) owner->CloseDocument(&document_);
}

}  // namespace ide
