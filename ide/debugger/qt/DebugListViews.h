// The Qt list controls of the debugger windows, thin over the plain rows:
// CWatchListView shows a CWatchList (last column stretched and fixed, a
// divider double-click ignored, no horizontal scroll bar, Delete and
// drops passed to the rows), CExpandListView shows a CExpandListCtrl (the
// register list) with its fold images.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QTreeView>
#include <functional>
#include <optional>
#include <set>

#include "ide/debugger/ExpandList.h"
#include "ide/debugger/WatchList.h"

class TDebugClass;

namespace ide {

// What the debugger windows need of the session and the dialogs (joined
// with the debug session, CEnterValueDlg and the prompt when they land).
struct DebugWindowsHost {
  std::function<TDebugClass*()> debugger;  // the session's debugger object, null without a session
  IValueEntry* valueEntry = nullptr;        // "Enter new value"
  class IPrompt* prompt = nullptr;          // message boxes
  // The font of a window category of the environment options ("Watch
  // Window", "Stack Window", ...); unset or nothing: the views keep theirs.
  std::function<std::optional<QFont>(int category)> windowFont;
  // A value written to the target from a window: the other debug windows
  // read the target again (unset: nothing).
  std::function<void()> targetWritten;
};

// Rows and columns of a CWatchList for a view.
class CWatchListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit CWatchListModel(CWatchList& list, QObject* parent = nullptr) : QAbstractTableModel(parent), list_(list) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // After the rows or columns changed.
  void Reset();
  CWatchList& List() { return list_; }

 private:
  CWatchList& list_;
};

class CWatchListView : public QTreeView {
  Q_OBJECT
 public:
  CWatchListView(CWatchList& list, DebugWindowsHost& host, QWidget* parent = nullptr);
  CWatchListModel& Model() { return model_; }
  CWatchList& List() { return model_.List(); }
  const CWatchList& List() const { return const_cast<CWatchListModel&>(model_).List(); }
  // The rows again after the plain list changed.
  void Reset();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SyncSelection();
  void FitColumns();
  bool Acceptable(const QMimeData* data) const;

  CWatchListModel model_;
  DebugWindowsHost& host_;
};

// The shown items of a CExpandListCtrl.
class CExpandListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  CExpandListModel(CExpandListCtrl& list, QStringList titles, QObject* parent = nullptr)
      : QAbstractTableModel(parent), list_(list), titles_(std::move(titles)) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reset();

 private:
  CExpandListCtrl& list_;
  QStringList titles_;
};

// The CPU register list of the workspace bar's "Registers" tab.
class CRegisterListView : public QTreeView {
  Q_OBJECT
 public:
  CRegisterListView(CRegisterList& list, DebugWindowsHost& host, QWidget* parent = nullptr);
  void Fill();
  void Refresh();
  // A command of menu 4188 on the selected register.
  void Modify(int command);
  void Reset();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SyncSelection();
  void FitColumns();
  CRegisterList& list_;
  CExpandListModel model_;
  DebugWindowsHost& host_;
};

// The commands of a menu of ide/res/menus.txt as a popup; the chosen id,
// 0 when none. `checked` ids get a check mark, `disabled` ones are greyed.
int RunResourceMenu(int menuId, const QPoint& where, QWidget* owner, const std::set<int>& checked = {},
                    const std::set<int>& disabled = {});

}  // namespace ide
