// A module's listing files on disk: the .lst named by the caller and, beside
// it, the relocated .rst of the same name when the linker left one.
#pragma once

#include <string>

#include "libs/rowmend/AsmMap.h"

namespace rowmend {

// Reads `listingPath` (and its .rst) and builds the module's assembler map.
// False when the listing cannot be read, holds no code, or names another
// module than `moduleName` (compared without regard to case; an empty name
// or a listing without `.module` accepts any).
bool LoadAsmMap(const std::string& listingPath, const std::string& moduleName,
                SegmentFindProc segmentFind, AsmMap& map);

// The whole file, false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);

}  // namespace rowmend
