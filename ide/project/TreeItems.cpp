// The workspace tree's item model. Deleting walks the subtree with a work
// stack; sorted inserts scan the siblings (a group holds at most a hundred
// files).
#include "ide/project/TreeItems.h"

#include <algorithm>

#include "ide/project/PathParts.h"

namespace ide {

int CTreeItems::Insert(int parent, const std::string& text, int image, bool sorted) {
  std::vector<int>* siblings = &top_;
  if (parent != kNone) {
    auto p = items_.find(parent);
    if (p == items_.end()) return kNone;
    // This pointer into the map's element stays valid through the later `emplace`, because a
    // std::map does not move its elements.
    siblings = &p->second.children;
  }
  // Ids are not reused, even after `DeleteAll`, so an old id finds nothing instead of another
  // item.
  int id = nextId_++;
  TreeItem item;
  item.parent = parent;
  item.text = text;
  item.image = image;
  auto at = siblings->end();
  if (sorted) {
    const std::string key = Lower(text);
    // Stops at the first greater text, so equal texts keep their order of insertion: b.c goes
    // behind B.c and before d.c.
    at = std::find_if(siblings->begin(), siblings->end(),
                      [&](int s) { return Lower(items_[s].text) > key; });
  }
  siblings->insert(at, id);
  items_.emplace(id, std::move(item));
  Changed();
  return id;
}

void CTreeItems::Delete(int id) {
  auto it = items_.find(id);
  if (it == items_.end()) return;
  std::vector<int>& siblings = it->second.parent == kNone ? top_ : items_[it->second.parent].children;
  // The id leaves its parent's list first, while the item that names the parent still exists.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
  std::vector<int> work = {id};
  while (!work.empty()) {
    int next = work.back();
    work.pop_back();
    auto n = items_.find(next);
    if (n == items_.end()) continue;
    // The children are put on the stack before the item is erased, since its child list goes with
    // it.
    work.insert(work.end(), n->second.children.begin(), n->second.children.end());
    // The selection may lie anywhere in the deleted subtree, so each item is compared.
    if (selected == next) selected = kNone;
    items_.erase(n);
  }
  Changed();
}

void CTreeItems::DeleteAll() {
  items_.clear();
  top_.clear();
  selected = kNone;
  Changed();
}

const TreeItem* CTreeItems::Get(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : &it->second;
}

bool CTreeItems::HasChildren(int id) const {
  const TreeItem* item = Get(id);
  return item && !item->children.empty();
}

int CTreeItems::Parent(int id) const {
  const TreeItem* item = Get(id);
  return item ? item->parent : kNone;
}

void CTreeItems::SetImage(int id, int image) {
  auto it = items_.find(id);
  // Setting the image an item already has does not call the listener.
  if (it == items_.end() || it->second.image == image) return;
  it->second.image = image;
  ItemChanged(id);
}

void CTreeItems::SetBold(int id, bool bold) {
  auto it = items_.find(id);
  if (it == items_.end()) return;
  it->second.bold = bold;
  ItemChanged(id);
}

void CTreeItems::SetExpanded(int id, bool expanded) {
  auto it = items_.find(id);
  if (it == items_.end() || it->second.expanded == expanded) return;
  it->second.expanded = expanded;
  // The hook runs before the listener, so an image it sets is in place when the view hears of the
  // expansion.
  if (onExpanded) onExpanded(id);
  ItemChanged(id);
}

}  // namespace ide
