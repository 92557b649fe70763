// The class browse information: the records of the classes, structs and
// unions that the class lowering writes, with their data members and
// member functions, and the "_browse.xml" file the IDE's class view reads.
//
// The database is a multimap from class key to record, in byte order of
// the keys; records with equal keys keep the order they were added in. It
// is emptied when the C generation of a source starts, so that each
// browse file lists the classes of its own source.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

struct BrowseDataMember {
  std::string name;  // as declared
  std::string type;  // the type text in signature mode
  std::string file;
  int32_t line = 0;
  int32_t endLine = 0;
  std::string protection;  // "public", "protected" or "private"
  std::string isStatic;    // "yes" or "no"
};

struct BrowseFunctionMember {
  std::string prototype;  // the prototype in signature mode
  std::string file;
  int32_t line = 0;
  int32_t endLine = 0;
  std::string protection;
};

struct BrowseClass {
  std::string key;        // the C type name without "struct " or "union "
  std::string name;       // as declared
  int32_t classKind = 0;  // 0 class, 1 struct, 2 union
  std::string file;
  int32_t line = 0;
  int32_t endLine = 0;
  std::vector<BrowseDataMember> dataMembers;
  std::vector<BrowseFunctionMember> functionMembers;
};

// Byte order of the keys (std::string compares its bytes as unsigned).
using BrowseDatabase = std::multimap<std::string, BrowseClass>;

// The process-wide database, and its emptying.
BrowseDatabase& browseDatabase();
void clearBrowseDatabase();

// The argument of the browse pass (CpppAst::collectBrowse): it carries
// nothing; the records go to the process-wide database.
class CpppBrowseCollector {};

// Adds a class record with empty member lists (also under a key that has
// one already).
void addBrowseClass(const std::string& key, const std::string& name, int32_t classKind, const std::string& file,
                    int32_t line, int32_t endLine);
// Appends the member to the first record of the key, in database order,
// whose file equals the member's and whose lines hold the member's line;
// dropped when there is none.
void addBrowseDataMember(const std::string& classKey, const std::string& name, const std::string& type,
                         const std::string& file, int32_t line, int32_t endLine, const std::string& protection,
                         const std::string& isStatic);
void addBrowseFunctionMember(const std::string& classKey, const std::string& prototype, const std::string& file,
                             int32_t line, int32_t endLine, const std::string& protection);

// The file's text: "<classes>", every record in database order, "</classes>".
void writeBrowseClasses(std::ostream& out, const BrowseDatabase& database);
void writeBrowseClass(std::ostream& out, const BrowseClass& record);
void writeBrowseDataMember(std::ostream& out, const BrowseDataMember& member);
void writeBrowseFunctionMember(std::ostream& out, const BrowseFunctionMember& member);

// Writes the database to the output base followed by "_browse.xml",
// through a temporary file renamed when complete; false and the reason
// ("NAME: why") when it cannot be written.
bool writeBrowseFile(const std::string& outputBase, std::string& error);
