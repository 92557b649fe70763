// Names in a folder found without regard to case: the Keil installation's
// folders and the files a µVision2 build names (main.obj) may be spelled
// either way on disk (C51/BIN, main.OBJ), and on this file system those are
// different names.
#pragma once

#include <string>

// `folder` + '/' + the entry spelled like `name` without regard to case
// (the exact spelling when it exists, else the smallest match in byte
// order); `name` as given when no entry matches.
std::string entryNoCase(const std::string& folder, const std::string& name);

// Whether the folder of `path` holds an entry named like its file name
// without regard to case.
bool existsNoCase(const std::string& path);

// Deletes every entry of the folder of `path` named like its file name
// without regard to case (main.obj and main.OBJ alike).
void removeNoCase(const std::string& path);
