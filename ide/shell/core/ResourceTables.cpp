// Reader of the menu, accelerator and toolbar text resources.
#include "ide/shell/core/ResourceTables.h"

#include <charconv>

#include "ide/shell/core/ScriptParser.h"

namespace ide {
namespace {

// Parses the resource text line by line into menus, accelerator lists and toolbars, and strips
// menu texts to their plain form. The reader is a state machine: a header line opens a block, the
// lines after it fill that block, and "end" closes it. Menus and toolbars are built aside and
// stored at their "end", while accelerators go straight into the tables, so a failed read can
// leave earlier results there.
bool ReadId(const std::string& word, uint32_t& id) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), id);
  return ec == std::errc() && end == word.data() + word.size();
}

// Only a backslash followed by t is changed; other backslashes stay as they are.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 't') {
      out += '\t';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string PlainMenuText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') break;
    if (text[i] == '&') {
      // A doubled '&' stands for a real one: "Save && E&xit\tAlt+X" gives "Save & Exit".
      if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

bool ReadResourceTables(const std::string& text, ResourceTables& tables, std::string& error) {
  enum class In { Nothing, Menu, Accelerators, Toolbar } in = In::Nothing;
  MenuResource menu;
  // Indices rather than pointers, because menu.nodes may move its elements as it grows.
  std::vector<int> open;  // the popups of the menu being read, innermost last
  uint32_t accelId = 0;
  ToolbarResource toolbar;

  std::size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its newline.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    std::vector<std::string> w;
    std::string why;
    auto fail = [&](const std::string& reason) {
      error = std::to_string(lineNo) + ": " + reason;
      return false;
    };
    if (!SplitScriptWords(line, w, why)) return fail(why);
    if (w.empty() || w[0][0] == '#') continue;
    uint32_t id = 0;
    switch (in) {
      case In::Nothing:
        if (w.size() == 2 && w[0] == "menu" && ReadId(w[1], id)) {
          // Node 0 is the menu bar itself and the first open popup, so the "end" that pops it
          // closes the whole menu.
          menu = MenuResource{id, {MenuNode{MenuNode::Kind::Popup, 0, {}, {}}}};
          open = {0};
          in = In::Menu;
        } else if (w.size() == 2 && w[0] == "accelerators" && ReadId(w[1], id)) {
          accelId = id;
          // Creates the list even if no key follows; a second block with the same id adds to it.
          tables.accelerators[id];
          in = In::Accelerators;
        } else if (w.size() == 3 && w[0] == "toolbar" && ReadId(w[1], id)) {
          toolbar = ToolbarResource{id, w[2], {}};
          in = In::Toolbar;
        } else {
          return fail("expected menu, accelerators or toolbar");
        }
        break;
      case In::Menu: {
        MenuNode node;
        if (w[0] == "end") {
          open.pop_back();
          if (open.empty()) {
            tables.menus[menu.id] = std::move(menu);
            in = In::Nothing;
          }
          continue;
        }
        if (w[0] == "popup" && w.size() == 2) {
          node = MenuNode{MenuNode::Kind::Popup, 0, Unescape(w[1]), {}};
        } else if (w[0] == "item" && w.size() == 3 && ReadId(w[1], id)) {
          node = MenuNode{MenuNode::Kind::Item, id, Unescape(w[2]), {}};
        } else if (w[0] == "separator" && w.size() == 1) {
          node = MenuNode{MenuNode::Kind::Separator, 0, {}, {}};
        } else {
          return fail("expected popup, item, separator or end");
        }
        int index = static_cast<int>(menu.nodes.size());
        // The index is taken before the node is appended, so it is the place the node will get.
        // The parent is the innermost open popup.
        menu.nodes[open.back()].children.push_back(index);
        bool popup = node.kind == MenuNode::Kind::Popup;
        menu.nodes.push_back(std::move(node));
        if (popup) open.push_back(index);
        break;
      }
      case In::Accelerators:
        if (w[0] == "end" && w.size() == 1) {
          in = In::Nothing;
        } else if (w.size() == 2 && ReadId(w[1], id)) {
          tables.accelerators[accelId].push_back({w[0], id});
        } else {
          return fail("expected KEY ID or end");
        }
        break;
      case In::Toolbar:
        if (w[0] == "end" && w.size() == 1) {
          tables.toolbars[toolbar.id] = std::move(toolbar);
          in = In::Nothing;
        } else if (w[0] == "button" && w.size() == 2 && ReadId(w[1], id) && id != 0) {
          toolbar.buttons.push_back(id);
        } else if (w[0] == "separator" && w.size() == 1) {
          toolbar.buttons.push_back(0);
        } else {
          return fail("expected button ID, separator or end");
        }
        break;
    }
  }
  // The text ran out inside a block; the number reported is that of the last line read.
  if (in != In::Nothing) {
    error = std::to_string(lineNo) + ": missing end";
    return false;
  }
  return true;
}

}  // namespace ide
