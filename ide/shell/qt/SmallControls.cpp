// The small controls of the shell.
#include "ide/shell/qt/SmallControls.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "ide/shell/core/CommandIds.h"

namespace ide {

QIcon GlyphFor(uint32_t id) {
  struct Glyph {
    uint32_t id;
    QStyle::StandardPixmap pixmap;
  };
  // The toolbar's glyphs come from the style's standard set, so that they
  // follow the desktop's theme.
  static const Glyph glyphs[] = {
      {ID_FILE_NEW, QStyle::SP_FileIcon},
      {ID_FILE_OPEN, QStyle::SP_DialogOpenButton},
      {ID_FILE_SAVE, QStyle::SP_DialogSaveButton},
      {ID_FILE_SAVE_ALL, QStyle::SP_DriveFDIcon},
      {57635, QStyle::SP_DialogDiscardButton},  // Cut
      {57634, QStyle::SP_FileDialogDetailedView},  // Copy
      {57637, QStyle::SP_FileDialogContentsView},  // Paste
      {ID_FILE_PRINT, QStyle::SP_ComputerIcon},
      {ID_APP_ABOUT, QStyle::SP_MessageBoxQuestion},
      {32802, QStyle::SP_FileLinkIcon},  // Compile
      {32800, QStyle::SP_ArrowDown},     // Build
      {32804, QStyle::SP_BrowserReload}, // Rebuild All
      {32805, QStyle::SP_BrowserStop},   // Stop
      {32931, QStyle::SP_FileDialogInfoView},  // Project Settings
      {57643, QStyle::SP_ArrowBack},     // Undo
      {57644, QStyle::SP_ArrowForward},  // Redo
      {57636, QStyle::SP_FileDialogContentsView},  // Find
      {32836, QStyle::SP_DirIcon},       // Find in Files
      {33069, QStyle::SP_MediaSkipBackward},
      {32775, QStyle::SP_MediaPlay},     // Go
      {33077, QStyle::SP_MediaPause},    // Break
      {32780, QStyle::SP_BrowserReload}, // Restart
      {34108, QStyle::SP_MediaStop},     // Stop Debug
      {32772, QStyle::SP_ArrowDown},     // Step Into
      {32773, QStyle::SP_ArrowRight},    // Step Over
      {32774, QStyle::SP_ArrowUp},       // Step Out
      {32776, QStyle::SP_MediaSeekForward},  // Run to Cursor
      {34070, QStyle::SP_DialogApplyButton},
      {32973, QStyle::SP_FileDialogListView},  // Watch
      {33085, QStyle::SP_FileDialogDetailedView},
      {33075, QStyle::SP_FileDialogInfoView},
      {33073, QStyle::SP_DriveHDIcon},   // Memory
      {33084, QStyle::SP_DirOpenIcon},   // Stack
      {33086, QStyle::SP_ComputerIcon},  // CPU
  };
  for (const Glyph& g : glyphs) {
    if (g.id == id) return QApplication::style()->standardIcon(g.pixmap);
  }
  return {};
}

CFlatToolBar::CFlatToolBar(const QString& name, uint32_t id, QWidget* parent)
    : QToolBar(name, parent), id_(id) {
  setObjectName(name);
  setIconSize(QSize(16, 16));
  setMovable(true);
  setFloatable(true);
  setAllowedAreas(Qt::AllToolBarAreas);
  // Qt keeps the handle on a bar dragged out of its dock; a floating bar
  // here has none (its window's title bar moves it).
  connect(this, &QToolBar::topLevelChanged, this, [this](bool floating) { setMovable(!floating); });
}

bool CFlatToolBar::HasGripper() const { return isMovable() && !isFloating(); }

void CFlatToolBar::SetFloating(bool floating, QPoint where) {
  auto* frame = qobject_cast<QMainWindow*>(parentWidget());
  if (!frame || floating == isFloating()) return;
  bool shown = !isHidden();
  if (floating) {
    frame->removeToolBar(this);
    setParent(frame, Qt::Tool);
    setMovable(false);
    move(where);
  } else {
    setParent(frame, Qt::Widget);
    setMovable(true);
    frame->addToolBar(Qt::TopToolBarArea, this);
  }
  setVisible(shown);
}

void CFlatToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (isFloating()) {
    SetFloating(false);
    return;
  }
  QToolBar::mouseDoubleClickEvent(event);
}

CBitmapPushButton::CBitmapPushButton(uint32_t bitmapId, const QString& text, QWidget* parent)
    : QPushButton(text, parent), bitmapId_(bitmapId) {
  if (bitmapId != 0) {
    QIcon icon = GlyphFor(bitmapId);
    if (!icon.isNull()) {
      setIcon(icon);
      setText(QString());
      setToolTip(text);
    }
  }
}

CFramedBitmapButton::CFramedBitmapButton(QWidget* parent) : QPushButton(parent) {
  setObjectName("12011");
  setEnabled(false);
  setFlat(true);
}

void CFramedBitmapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  QRect r = rect();
  p.fillRect(r, pal.color(QPalette::Button));
  QRect frame = r.adjusted(0, 0, -1, -1 - 12);
  if (frame.height() <= 0) return;
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(frame.topLeft(), frame.topRight());
  p.drawLine(frame.topLeft(), frame.bottomLeft());
  p.setPen(pal.color(QPalette::Dark));
  p.drawLine(frame.bottomLeft(), frame.bottomRight());
  p.drawLine(frame.topRight(), frame.bottomRight());
}

bool CFolderPicker::Browse(const QString& start) {
  std::string path, name;
  if (!chooser_.ChooseFolder(title_.toStdString(), start.toStdString(), path, name)) return false;
  path_ = QString::fromStdString(path);
  displayName_ = QString::fromStdString(name);
  return true;
}

bool CQtFolderChooser::ChooseFolder(const std::string& title, const std::string& start,
                                    std::string& path, std::string& displayName) {
  QString chosen = QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                                     QString::fromStdString(start));
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  displayName = QFileInfo(chosen).fileName().toStdString();
  return true;
}

CSplashDlg::CSplashDlg(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("3033");
  auto* layout = new QVBoxLayout(this);
  auto* family = new QLabel("Norvane 8051 Development Environment", this);
  auto* product = new QLabel("Wrenfield", this);
  QFont big = product->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  product->setFont(big);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFixedHeight(2);
  rule->setStyleSheet("background: black");
  auto* notice = new QLabel("An IDE for C, EC++ and assembler on 8051 microcontrollers.\n"
                            "Projects in the \xc2\xb5Vision2 format; SDCC and Keil tool sets.",
                            this);
  for (QLabel* l : {family, product, notice}) {
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
  }
  layout->addWidget(family);
  layout->addWidget(product);
  layout->addWidget(rule);
  layout->addWidget(notice);
  setFixedSize(446, 194);  // 223 x 97 dialog units at 2 pixels each
}

}  // namespace ide
