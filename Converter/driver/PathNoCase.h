// Finding a file name in a folder without regard to case, as the Windows
// tool chains' files are spelled either way (C51.EXE, c51.exe).
#pragma once

#include <string>

namespace tools {

// `folder` joined with `name`, separated by one '/'.
std::string joinPath(const std::string& folder, const std::string& name);

// The path of the entry of `folder` whose name equals `name` without regard
// to ASCII case: the exact spelling when it exists, else the smallest
// matching name in byte order (so the choice does not depend on the order
// of the folder's entries); empty when there is none.
std::string findEntryNoCase(const std::string& folder, const std::string& name);

}  // namespace tools
