// The module of a source file in a loaded program: by its file name as
// the debug records give it, then without regard to case, then by module
// name; and that module made the current one, whose lines the line
// breakpoints and the line queries use.
#pragma once

#include <string>

#include "debug/engine/DebugClass.h"

// 0xFFFF when no module has that file.
unsigned short ModuleOfFile(TDebugClass& debug, const std::string& file);
// The module's source loaded and made current; without its source file the
// module's line table still serves. 1 without a source level, 3 no module.
ERRORCODE MakeLinesCurrent(TDebugClass& debug, const std::string& file, unsigned short& module);
