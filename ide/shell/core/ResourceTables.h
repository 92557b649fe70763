// Menus, accelerators and toolbars of the IDE, read from the text
// resources of ide/res (see ide/res/README.md for their form). Menus nest
// with "popup ... end"; the reader keeps a stack of open popups, so the
// depth costs no recursion.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ide {

struct MenuNode {
  enum class Kind { Popup, Item, Separator };
  Kind kind = Kind::Item;
  uint32_t id = 0;             // command id of an item
  std::string text;            // "&Open...\tCtrl+O"
  std::vector<int> children;   // indices into the menu's nodes, for a popup
};

struct MenuResource {
  uint32_t id = 0;
  std::vector<MenuNode> nodes;  // node 0 is the menu bar (a popup without text)
};

struct Accelerator {
  std::string key;  // a key sequence as Qt reads it ("Ctrl+O", "F7")
  uint32_t id = 0;
};

struct ToolbarResource {
  uint32_t id = 0;
  std::string name;             // "Standard"
  std::vector<uint32_t> buttons;  // command ids; 0 is a separator
};

struct ResourceTables {
  std::map<uint32_t, MenuResource> menus;
  std::map<uint32_t, std::vector<Accelerator>> accelerators;
  std::map<uint32_t, ToolbarResource> toolbars;
};

// Reads menus ("menu ID" ... "end"), accelerators ("accelerators ID" then
// "KEY ID" lines, "end") and toolbars ("toolbar ID NAME", "button ID" and
// "separator" lines, "end"). False with "LINE: reason" on the first fault.
bool ReadResourceTables(const std::string& text, ResourceTables& tables, std::string& error);

// The IDE's own tables, read once from the text compiled into the program.
const ResourceTables& IdeResources();

// The entry text without '&' and without the key after a tab: "Open...".
std::string PlainMenuText(const std::string& text);

}  // namespace ide
