// The small controls of the shell.
#include "ide/shell/qt/SmallControls.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/CommandIds.h"

namespace ide {

// Supplies the shell's small widgets: glyph icons, a tool bar that can float, two bitmap buttons,
// a folder picker and the splash window. GlyphFor looks up the id's column and cuts the glyph from
// the shared strip; an unknown id or unusable column gives a null icon, which CBitmapPushButton
// answers by keeping its text. CFolderPicker asks a chooser for the folder, and CQtFolderChooser
// does so with Qt's dialog.
QIcon GlyphFor(uint32_t id) {
  // The strip is decoded once; each glyph is a 16-pixel column of it.
  static const QImage strip = [] {
    platform::ByteResource bytes = IdeGlyphStrip();
    return QImage::fromData(bytes.data, static_cast<int>(bytes.size), "PNG");
  }();
  const platform::StringEntry* entry = platform::FindString(IdeGlyphColumns(), id);
  if (!entry || strip.isNull()) return {};
  int column = std::atoi(entry->text);
  // The whole glyph must lie inside the strip: at a width of 160, column 9 ends exactly at 160 and
  // passes, while column 10 would need 176.
  if (column < 0 || (column + 1) * 16 > strip.width()) return {};
  return QIcon(QPixmap::fromImage(strip.copy(column * 16, 0, 16, 16)));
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

// Floats or docks the bar from code. Nothing happens without a main window as parent or when the
// bar is already in the wanted state; the position counts only for floating.
void CFlatToolBar::SetFloating(bool floating, QPoint where) {
  auto* frame = qobject_cast<QMainWindow*>(parentWidget());
  if (!frame || floating == isFloating()) return;
  // Remembered because setParent hides a widget; the last line restores it, so a bar the user had
  // hidden stays hidden.
  bool shown = !isHidden();
  if (floating) {
    frame->removeToolBar(this);
    // The Tool flag makes the bar a window of its own while the frame remains its parent, which
    // the cast above needs when it docks again.
    setParent(frame, Qt::Tool);
    setMovable(false);
    move(where);
  } else {
    // Clears the window flag before the frame takes the bar back into its top area.
    setParent(frame, Qt::Widget);
    setMovable(true);
    frame->addToolBar(Qt::TopToolBarArea, this);
  }
  setVisible(shown);
}

// A double click docks a floating bar; on a docked one it gets Qt's usual handling.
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
    // With a glyph the text moves to the tool tip; without one the button stays readable by its
    // text.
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

// Draws everything itself without the base class, so neither text nor icon appears.
void CFramedBitmapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  QRect r = rect();
  p.fillRect(r, pal.color(QPalette::Button));
  // One pixel comes off right and bottom so the lines fall inside the widget, and 12 more rows at
  // the bottom stay outside the frame: a button 40 high has a frame of 27. At 13 or less only the
  // background is drawn.
  QRect frame = r.adjusted(0, 0, -1, -1 - 12);
  if (frame.height() <= 0) return;
  // Light edges at top and left with dark ones at bottom and right make the frame look raised.
  p.setPen(pal.color(QPalette::Light));
  p.drawLine(frame.topLeft(), frame.topRight());
  p.drawLine(frame.topLeft(), frame.bottomLeft());
  p.setPen(pal.color(QPalette::Dark));
  p.drawLine(frame.bottomLeft(), frame.bottomRight());
  p.drawLine(frame.topRight(), frame.bottomRight());
}

// The members change only after a successful choice, so a cancelled one keeps the previous folder.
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
  // The display name is the last part of the path: "/home/work/demo" gives "demo", and the root
  // folder gives an empty name.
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
    // Plain text keeps QLabel from guessing whether the wording is markup, and the line break in
    // the notice is kept.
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
