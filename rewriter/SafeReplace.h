// Writing a file without ever losing the one it replaces: the bytes go to
// a temporary file made beside the target (mkstemp in its folder), flushed
// to disk, and renamed over the target only when everything was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `bytes` to `target` through a temporary beside it. The new file
// gets `mode`. False (and no temporary left behind) on any failure; the
// target is then as it was.
bool WriteFileSafely(const std::string& target, const std::vector<uint8_t>& bytes, unsigned mode);

// The folder part of a path ("." when it has none), with either separator.
std::string FolderOf(const std::string& path);
// The file-name part of a path, after the last '/' or '\'.
std::string FileNameOf(const std::string& path);
// A file of the folder whose name equals `name` ignoring case (the exact
// name first); empty when there is none.
std::string FindInFolder(const std::string& folder, const std::string& name);
