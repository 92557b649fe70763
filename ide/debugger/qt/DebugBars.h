// The contents of the debugger's docking bars as Qt widgets over the
// plain bars: watch, variables, target (tabbed and per category), stack
// and trace. Each has Refresh, called after every stop while it is
// visible (the main frame's RefreshDebugWindows), and UpdateFont; the
// docking bar around it (the bar base) keeps its state through the plain
// bar's LoadState and SaveState.
#pragma once

#include <QTabWidget>
#include <QWidget>
#include <memory>
#include <vector>

#include "ide/debugger/StackBars.h"
#include "ide/debugger/TargetBars.h"
#include "ide/debugger/TraceView.h"
#include "ide/debugger/WatchBars.h"
#include "ide/debugger/qt/DebugListViews.h"

namespace ide {

// Deletes the tabs' widgets (before the plain rows they show).
inline void DeleteTabs(QTabWidget& tabs) {
  while (tabs.count() > 0) delete tabs.widget(0);
}


class CWatchBarWidget : public QTabWidget {
  Q_OBJECT
 public:
  // The views go first: they show the plain bar's rows.
  ~CWatchBarWidget() override {
    disconnect(this, &QTabWidget::currentChanged, this, nullptr);  // no refresh of views going away
    DeleteTabs(*this);
  }
  CWatchBarWidget(DebugWindowsHost& host, QWidget* parent = nullptr);
  CWatchBar& Bar() { return bar_; }
  CWatchListView& View(int i) { return *views_[static_cast<std::size_t>(i)]; }
  void AddWatch(const std::string& expression);
  void Refresh();
  void UpdateFont();
  // A command of menu 4177.
  void OnCommand(int id);
  // After the plain lists changed (a loaded state).
  void ResetViews();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CWatchBar bar_;
  DebugWindowsHost& host_;
  std::vector<CWatchListView*> views_;
};

class CVariablesBarWidget : public QTabWidget {
  Q_OBJECT
 public:
  // The views go first: they show the plain bar's rows.
  ~CVariablesBarWidget() override { DeleteTabs(*this); }
  CVariablesBarWidget(DebugWindowsHost& host, QWidget* parent = nullptr);
  CVariablesBar& Bar() { return bar_; }
  void Refresh();
  void UpdateFont();

 private:
  CVariablesBar bar_;
  DebugWindowsHost& host_;
  CWatchListView* global_;
  CWatchListView* local_;
};

class CTargetBarWidget : public QTabWidget {
  Q_OBJECT
 public:
  // The views go first: they show the plain bar's rows.
  ~CTargetBarWidget() override { DeleteTabs(*this); }
  // The categories as the main frame appends them (number, name).
  CTargetBarWidget(DebugWindowsHost& host, const std::vector<std::pair<int, std::string>>& categories,
                   QWidget* parent = nullptr);
  CTargetBar& Bar() { return bar_; }
  void Refresh();

 private:
  CTargetBar bar_;
  DebugWindowsHost& host_;
  std::vector<CWatchListView*> views_;
};

class CTargetCategoryBarWidget : public QTabWidget {
  Q_OBJECT
 public:
  ~CTargetCategoryBarWidget() override { DeleteTabs(*this); }
  CTargetCategoryBarWidget(DebugWindowsHost& host, int number, const std::string& name, QWidget* parent = nullptr);
  CTargetCategoryBar& Bar() { return bar_; }
  void Refresh();

 private:
  CTargetCategoryBar bar_;
  DebugWindowsHost& host_;
  CWatchListView* view_;
};

class CStackBarWidget : public QTabWidget {
  Q_OBJECT
 public:
  // The views go first: they show the plain bar's rows.
  ~CStackBarWidget() override { DeleteTabs(*this); }
  CStackBarWidget(DebugWindowsHost& host, QWidget* parent = nullptr);
  CStackBar& Bar() { return bar_; }
  void Refresh();
  void UpdateFont();

 private:
  CStackBar bar_;
  DebugWindowsHost& host_;
  CWatchListView* stack_;
  CWatchListView* calls_;
};

class CTraceBarWidget : public QWidget {
  Q_OBJECT
 public:
  ~CTraceBarWidget() override { delete view_; }
  CTraceBarWidget(DebugWindowsHost& host, QWidget* parent = nullptr);
  CTraceBar& Bar() { return bar_; }
  CWatchListView& View() { return *view_; }
  void Refresh();
  // The "Trace Window" font of the options, then the refresh.
  void UpdateFont();
  void OnCommand(int id);
  // A scroll bar action (QAbstractSlider::SliderAction) at the edge of the shown records.
  void Scroll(int action);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CTraceBar bar_;
  DebugWindowsHost& host_;
  bool refillPending_ = false;
  CWatchListView* view_;
};

}  // namespace ide
