// libpathwise.so, the debugger engine: source search paths, module source
// text and the source-level debug tables. Outsiders include only this header.
#pragma once

#include "debug/engine/EngineState.h"
#include "debug/engine/FileNames.h"
#include "debug/engine/ModuleClass.h"
#include "debug/engine/PathCollection.h"
#include "debug/engine/SLDClass.h"
#include "debug/engine/SourceFile.h"
