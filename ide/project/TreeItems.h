// The items of the workspace tree as a plain model: each item has an id
// (the tree's "handle"), a parent, a text, an image of bitmap 1003, a bold
// flag and an expanded flag. The Qt view shows the items and tells the model
// when the user expands or collapses one; the model tells its listener after
// every change, so the view can refresh.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ide {

// The images of bitmap 1003.
enum TreeImage { kImageGroupOpen = 0, kImageGroupClosed = 1, kImageSource = 2, kImageOtherFile = 3,
                 kImageRoot = 4 };

struct TreeItem {
  int parent = -1;  // -1: a top-level item
  std::string text;
  int image = 0;
  bool bold = false;
  bool expanded = false;
  std::vector<int> children;  // in display order
};

class CTreeItems {
 public:
  static constexpr int kNone = -1;

  // Inserts under `parent` (kNone: the top level), at the end or sorted by
  // text among its siblings (without regard to case). Answers the new id,
  // kNone when the parent does not exist.
  int Insert(int parent, const std::string& text, int image, bool sorted = false);
  // Deletes the item and everything under it.
  void Delete(int id);
  void DeleteAll();

  const TreeItem* Get(int id) const;
  const std::vector<int>& TopLevel() const { return top_; }
  bool Exists(int id) const { return items_.count(id) != 0; }
  bool HasChildren(int id) const;
  int Parent(int id) const;
  void SetImage(int id, int image);
  void SetBold(int id, bool bold);
  // The user (or the model's owner) expands or collapses an item; the
  // expanded hook runs after the flag changed.
  void SetExpanded(int id, bool expanded);

  bool enabled = false;  // the tree window takes input
  int selected = kNone;  // the selected item
  std::function<void()> onChanged;          // items inserted or deleted
  std::function<void(int id)> onItemChanged;  // an item's image, boldness or expansion
  std::function<void(int id)> onExpanded;     // after SetExpanded changed the flag

 private:
  void Changed() {
    if (onChanged) onChanged();
  }
  void ItemChanged(int id) {
    if (onItemChanged) onItemChanged(id);
  }
  std::map<int, TreeItem> items_;
  std::vector<int> top_;
  int nextId_ = 1;
};

}  // namespace ide
