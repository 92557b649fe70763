// The output bar "Output": a tab window (101) with the four output lists
// "Build", "Debug", "Find in Files 1" and "Find in Files 2". A list shows
// the lines of its plain COutputLines; with the focus in a list, the list
// handles the commands of its context menu (Copy, Clear) before anyone else.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QTabWidget>
#include <array>

#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/OutputLines.h"
#include "ide/shell/core/Options.h"
#include "ide/shell/qt/SizingBar.h"

namespace ide {

class COutputModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit COutputModel(COutputLines& lines, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  COutputLines& lines_;
  int shown_ = 0;
};

class COutputList : public QListView, public CCommandTarget {
  Q_OBJECT
 public:
  COutputList(int tab, COutputLines& lines, QWidget* parent);
  int GetTab() const { return tab_; }
  COutputLines& Lines() { return lines_; }
  bool AddLine(const std::string& text, const std::string& file, int line);
  std::function<void(uint32_t menuId, QPoint)> onContextMenu;  // the frame shows menu 4139

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int tab_;
  COutputLines& lines_;
};

class COutputBar : public CSizingBar {
  Q_OBJECT
 public:
  COutputBar(QMainWindow* frame, const COptions& options);
  int AddText(int tab, const std::string& text);
  void SelectTab(int tab);
  int CurrentTab() const;
  COutputList* List(int tab) { return lists_[tab]; }
  COutputLines& Lines(int tab) { return lines_[tab]; }
  QTabWidget* Tabs() { return tabs_; }
  // The font of the "Output Window" category, or the system's fixed font.
  void UpdateFont();

 private:
  const COptions& options_;
  QTabWidget* tabs_;
  std::array<COutputLines, kOutputTabs> lines_;
  std::array<COutputList*, kOutputTabs> lists_{};
};

// The Qt font of a window category: the stored family when the machine has
// it, else the system's fixed font; the height in pixels.
QFont WindowFont(const COptions& options, int category);
// LOGFONT to QFont: face, pixel size |height|, bold from weight 700, italic;
// a face the machine lacks is drawn in the system's fixed font.
QFont FontFromLogFont(const LOGFONT& lf);

}  // namespace ide
