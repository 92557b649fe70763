// The workspace tree's view (control 12018): a QTreeView over the items of
// the tree's core (CTreeItems). The root shows in bold, the groups and
// files with the images of bitmap 1003; expanding and collapsing a group is
// told to the core, which changes the group's image. A double click opens
// the item through the owner's hook; the commands of the file menus are the
// view's own while it has the focus.
#pragma once

#include <QAbstractItemModel>
#include <QTreeView>
#include <functional>

#include "ide/project/TreeItems.h"
#include "ide/shell/core/CommandRouter.h"

namespace ide {

// Image i (0 to 4) of bitmap 1003: open group, closed group, source file,
// other file, project root.
QIcon WorkspaceImage(int image);

class CWorkspaceItemModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit CWorkspaceItemModel(QObject* parent) : QAbstractItemModel(parent) {}
  ~CWorkspaceItemModel() override;
  // Shows `items` (null: nothing) and follows its changes.
  void SetItems(CTreeItems* items);
  CTreeItems* Items() const { return items_; }
  QModelIndex IndexOf(int id) const;
  int IdOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex&) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const std::vector<int>& Siblings(int parent) const;
  CTreeItems* items_ = nullptr;
};

class CWorkspaceTreeView : public QTreeView, public CCommandTarget {
  Q_OBJECT
 public:
  explicit CWorkspaceTreeView(QWidget* parent);
  void SetItems(CTreeItems* items);
  CTreeItems* Items() const { return model_->Items(); }
  CWorkspaceItemModel* ItemModel() const { return model_; }
  // The item under a point of the viewport, kNone for none.
  int ItemAt(const QPoint& pos) const;
  QRect ItemRect(int id) const;
  void SelectItem(int id);
  int SelectedItem() const;
  // The depth of an item: 0 root, 1 group, 2 file; -1 for none.
  int Depth(int id) const;

  std::function<void(int id)> onOpenItem;  // double click

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The core's expansion flags onto the view, after a reset.
  void ApplyExpansion();
  CWorkspaceItemModel* model_;
};

}  // namespace ide
