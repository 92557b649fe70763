// The link object: one more C source, written in link mode, that sets up
// the memory pool and then calls the initialiser of every module and
// library in the order they were named, and their cleaners in the opposite
// order. An object is named once: a later entry with the same text, or one
// whose module name gives the same functions as an earlier entry (A.cpp
// and a.cpp), is removed, so no module's constructors run twice. Objects
// other than ".cpp" and ".lib" (compared without regard to case) get no
// calls but stay in the list.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct LinkObjectOptions {
  std::string poolStart = "0";   // memory-pool start, decimal
  std::string poolLength = "0";  // memory-pool length, decimal
  // The translator's message stream when it is verbose with a dump level
  // above 3: it gets the " debug link: " lines. Null for none.
  std::ostream* debugOut = nullptr;
};

// Writes the link object to `fileName` (through a temporary file), or to
// `fallback` when the name is empty. Removes the duplicates from `objects`
// in place. False, with the file and the system's reason in *error, when
// the file could not be written.
bool LinkObjectGenerator(const std::string& fileName, std::ostream& fallback, std::vector<std::string>& objects,
                         const std::string& initialiser, const std::string& cleaner,
                         const LinkObjectOptions& options = {}, std::string* error = nullptr);
