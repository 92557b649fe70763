// The class view's tree as plain rows: the classes of a load of browse
// files, each followed by its member functions and data members, with the
// location each row leads to and the folder its browse file came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/editor/core/ClassInfoReader.h"

struct ClassTreeItem {
  enum Kind { kClass, kMemberFunction, kDataMember };
  Kind kind = kClass;
  int parent = -1;          // the class row of a member; -1 for a class
  std::string caption;      // class name, prototype or member name
  std::string tooltip;      // a data member's type
  std::string protection;   // "public", "protected", "private" or as written
  int32_t classType = 0;    // of a class: 0 class, 1 struct, 2 union
  std::string file;         // the location the row leads to
  int32_t line = 0;
  std::string browseFolder;  // the folder of the browse file the row came from
};

// One load of browse files: every file read by one reader, so a class of
// a header that several sources include is one row.
class CClassBrowseSet {
 public:
  // Reads the files in turn; a file that cannot be read or is malformed
  // gives its one-line message (and what it held before the fault stays).
  std::vector<std::string> Load(const std::vector<std::string>& paths);
  // Classes by name without regard to case (then by key, file and line);
  // under each, member functions, then data members, in file order.
  const std::vector<ClassTreeItem>& Items() const { return items_; }

 private:
  std::vector<ClassTreeItem> items_;
};

// The file a definition is in: an absolute path as it is, a relative one
// against the project folder, then against the browse file's folder; each
// component matched without regard to case, "\" read as "/". Empty when
// the file is found nowhere.
std::string ResolveDefinitionFile(const std::string& file, const std::string& projectFolder,
                                  const std::string& browseFolder);
