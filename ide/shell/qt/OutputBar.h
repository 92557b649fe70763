// The output bar "Output": a tab window (101) with the four output lists
// "Build", "Debug", "Find in Files 1" and "Find in Files 2". The lines live
// in the plain COutputWindow, which any thread writes to; the bar drains
// its queue 30 ms after the start of its last drain (its timer runs only
// while something is queued), each drain for at most 8 ms, what it leaves
// after the next paint, so neither the time a drain takes nor a flood of
// lines adds to the gap between view updates; each list shows its tab's lines. With the focus in a list,
// the list handles the commands of its context menu (4134) before anyone
// else; a double click hands the line to the frame.
//
// A list is a one-column table view without headers or grid: its rows all
// have the font's height, so adding lines costs in proportion to the lines
// added and a pass paints only the rows in sight (a list view lays out all
// its rows again after every insertion).
#pragma once

#include <QAbstractListModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QElapsedTimer>
#include <array>
#include <optional>

#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/IPrompt.h"
#include "ide/shell/core/Options.h"
#include "ide/shell/core/OutputWindow.h"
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

class COutputList : public QTableView, public CCommandTarget {
  Q_OBJECT
 public:
  COutputList(int tab, COutputLines& lines, QWidget* parent);
  int GetTab() const { return tab_; }
  COutputLines& Lines() { return lines_; }
  bool AddLine(const std::string& text, const std::string& file, int line);
  std::function<void(uint32_t menuId, QPoint)> onContextMenu;  // the frame shows menu 4134
  std::function<void(int tab, const OutputLine&)> onOpenLine;   // a double click on a line
  std::function<void(int tab)> onEscape;                        // Escape in the list
  // Save to...'s file dialog; nothing when cancelled.
  std::function<std::optional<std::string>()> chooseSavePath;
  IPrompt* prompt = nullptr;  // "Couldn't open file: "
  // The rows' height follows the font.
  void SetListFont(const QFont& font);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SaveTo();
  int tab_;
  COutputLines& lines_;
  bool followEnd_ = true;  // the view was at its end when rows came
};

class COutputBar : public CSizingBar {
  Q_OBJECT
 public:
  COutputBar(QMainWindow* frame, const COptions& options);
  ~COutputBar() override;
  int AddText(int tab, const std::string& text);
  void SelectTab(int tab);
  int CurrentTab() const;
  COutputList* List(int tab) { return lists_[tab]; }
  COutputLines& Lines(int tab) { return window_.Tab(tab); }
  COutputWindow& Window() { return window_; }
  QTabWidget* Tabs() { return tabs_; }
  // The font of the "Output Window" category, or the system's fixed font.
  void UpdateFont();
  void SetPrompt(IPrompt* prompt);

 private:
  const COptions& options_;
  COutputWindow window_;
  QTimer drain_;
  QElapsedTimer lastDrain_;  // since the start of the last drain
  QTabWidget* tabs_;
  std::array<COutputList*, kOutputTabs> lists_{};
};

// The Qt font of a window category: the stored family when the machine has
// it, else the system's fixed font; the height in pixels.
QFont WindowFont(const COptions& options, int category);
// LOGFONT to QFont: face, pixel size |height|, bold from weight 700, italic;
// a face the machine lacks is drawn in the system's fixed font.
QFont FontFromLogFont(const LOGFONT& lf);

}  // namespace ide
