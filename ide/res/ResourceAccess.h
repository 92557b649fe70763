// The IDE's compiled-in resources (generated from the files of this folder).
#pragma once

#include "platform/Resources.h"

// strings.txt: the string table.
const platform::StringTable& IdeStringTable();
// menus.txt: the menus, accelerators and toolbars.
platform::ByteResource IdeMenuText();
