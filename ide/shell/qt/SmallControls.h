// The shell's small controls: the flat toolbar (Qt's handle is its
// gripper), a push button showing a bitmap resource, the framed panel
// button of the workspace bar, the folder picker over the folder-dialog
// seam, and the splash dialog.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QToolBar>

#include "ide/shell/core/IFolderChooser.h"

namespace ide {

// The glyph of a command or bitmap id; a null icon when there is none.
// Glyphs of our own rather than the style's standard icons: those search
// the desktop's icon themes, a third of the start-up's instructions
// (measured with callgrind on bench/ide_startup).
QIcon GlyphFor(uint32_t id);

// The project tree's images: the project, a group, a file.
constexpr uint32_t kTreeRootGlyph = 100301;
constexpr uint32_t kTreeGroupGlyph = 100302;
constexpr uint32_t kTreeFileGlyph = 100303;

class CFlatToolBar : public QToolBar {
  Q_OBJECT
 public:
  CFlatToolBar(const QString& name, uint32_t id, QWidget* parent);
  uint32_t GetId() const { return id_; }
  // Whether the bar shows its gripper now: docked and movable, not floating.
  bool HasGripper() const;
  // Floats the bar in a tool window of its own (no gripper there) at
  // `where`, or docks it back at the top of its main window.
  void SetFloating(bool floating, QPoint where = {});

 protected:
  // A double click on a floating bar docks it again.
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  uint32_t id_;
};

class CBitmapPushButton : public QPushButton {
  Q_OBJECT
 public:
  // Id 0, or an id without a bitmap, shows the button's text alone.
  CBitmapPushButton(uint32_t bitmapId, const QString& text, QWidget* parent = nullptr);
  bool HasImage() const { return !icon().isNull(); }
  uint32_t BitmapId() const { return bitmapId_; }

 private:
  uint32_t bitmapId_;
};

class CFramedBitmapButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CFramedBitmapButton(QWidget* parent = nullptr);

 protected:
  // The button face, then a raised frame whose bottom edge is 12 pixels up.
  void paintEvent(QPaintEvent* event) override;
};

class CFolderPicker {
 public:
  CFolderPicker(IFolderChooser& chooser, QString title) : chooser_(chooser), title_(std::move(title)) {}
  // True when an item was chosen (its path may be empty for an item that
  // has none); false when cancelled.
  bool Browse(const QString& start = {});
  QString GetPath() const { return path_; }
  QString GetDisplayName() const { return displayName_; }

 private:
  IFolderChooser& chooser_;
  QString title_, path_, displayName_;
};

// The desktop's folder dialog.
class CQtFolderChooser : public IFolderChooser {
 public:
  explicit CQtFolderChooser(QWidget* parent) : parent_(parent) {}
  bool ChooseFolder(const std::string& title, const std::string& start, std::string& path,
                    std::string& displayName) override;

 private:
  QWidget* parent_;
};

class CSplashDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSplashDlg(QWidget* parent);
};

}  // namespace ide
