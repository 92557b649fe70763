// The dynamic symbols of libconvert.so, read with binutils' nm and readelf:
// the exported C functions and nothing else, and no dynamic relocation
// against them, so the library's own calls of them bind inside it and a
// program carrying its own copies cannot interpose them.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "Converter/driver/tests/ToolTestUtil.h"

namespace {

using tooltest::commandOutput;

const std::set<std::string> kExported = {"ReadRegistry", "FreeArray", "getProductVersion"};

TEST(ConvertLibrary, ExportsOnlyItsCFunctions) {
  std::istringstream listing(commandOutput("nm -D --defined-only '" LIBCONVERT "'"));
  std::set<std::string> names;
  std::string address, kind, name;
  while (listing >> address >> kind >> name) names.insert(name);
  EXPECT_EQ(names, kExported);
}

TEST(ConvertLibrary, OwnCallsBindInside) {
  std::istringstream relocations(commandOutput("readelf -rW '" LIBCONVERT "'"));
  std::string line;
  int lines = 0;
  while (std::getline(relocations, line)) {
    ++lines;
    for (const std::string& name : kExported) {
      EXPECT_EQ(line.find(" " + name + " "), std::string::npos) << line;
    }
  }
  EXPECT_GT(lines, 0) << "readelf printed nothing";
}

}  // namespace
