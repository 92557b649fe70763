// The class view: the "ClassView" tab of the workspace bar, a tree of the
// project's classes and their members as the translator's class browse
// files describe them, whose items lead to the definitions.
#pragma once

#include <QStandardItemModel>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

#include "ide/editor/core/ClassTree.h"
#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {

// The class view's commands and its context menu.
constexpr uint32_t ID_CLASSVIEW_ADD_MEMBER_FUNCTION = 32806;
constexpr uint32_t ID_CLASSVIEW_ADD_MEMBER_VARIABLE = 32807;
constexpr uint32_t ID_CLASSVIEW_GOTO_DEFINITION = 32808;
constexpr uint32_t ID_CLASSVIEW_PROPERTIES = 32809;
constexpr uint32_t IDR_CLASSVIEW_MENU = 4007;

class CClassView : public QTreeView, public CCommandTarget {
  Q_OBJECT
 public:
  CClassView(IPrompt& prompt, QWidget* parent);

  // Reads the browse files of one load and shows their classes; the
  // messages of files that cannot be read (one line each) are returned for
  // the output window. What an earlier load showed is replaced.
  std::vector<std::string> LoadBrowseFiles(const std::vector<std::string>& paths);

  // Opens the item's definition: its file found from the project folder,
  // then from the browse file's folder; a file found nowhere gives the
  // invalid-information message. Nothing for an item without a location.
  void GoToDefinition(const QModelIndex& index);
  void OnGoToDefinition() { GoToDefinition(currentIndex()); }
  void OnAddMemberFunction();

  // The row behind an index (null for none).
  const ClassTreeItem* Item(const QModelIndex& index) const;

  // Set by the frame: the project folder, and the opening of a file at a
  // 1-based line with the line marked (false when it cannot be opened).
  std::function<std::string()> projectFolder;
  std::function<bool(const std::string& path, int line)> openAtLine;
  // Asked to show the context menu at a global position.
  std::function<void(uint32_t menuId, QPoint globalPos)> onContextMenu;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  IPrompt& prompt_;
  QStandardItemModel model_;
  CClassBrowseSet set_;
};

}  // namespace ide
