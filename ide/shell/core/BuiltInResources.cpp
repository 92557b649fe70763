// The IDE's own menus, accelerators and toolbars, read once from the text
// compiled into the program.
#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/ResourceTables.h"

namespace ide {

const ResourceTables& IdeResources() {
  static const ResourceTables tables = [] {
    ResourceTables t;
    platform::ByteResource text = IdeMenuText();
    std::string error;
    // The text is the program's own and a test reads it; should it still
    // not read, the tables stay empty and the frame's creation fails.
    if (!ReadResourceTables(std::string(reinterpret_cast<const char*>(text.data), text.size), t, error))
      t = ResourceTables();
    return t;
  }();
  return tables;
}

}  // namespace ide
