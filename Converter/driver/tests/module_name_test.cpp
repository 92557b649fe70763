// File-name parts and the module name that the link object and the module
// functions share.
#include <gtest/gtest.h>

#include "Converter/driver/ModuleName.h"

namespace {

TEST(SourceNameParts, SplitsAsACommandLineGivesTheName) {
  struct Case {
    const char* name;
    const char *full, *extension, *file, *base, *folder;
  } cases[] = {
      {"\"C:\\Src\\a.cpp\"", "C:\\Src\\a.cpp", "cpp", "a.cpp", "a", "C:\\Src"},
      {"main", "main", "", "main", "main", ""},
      {"out/", "out/", "", "", "", "out"},
      {"dir.x\\file", "dir.x\\file", "", "file", "file", "dir.x"},
      {"a.b.cpp", "a.b.cpp", "cpp", "a.b.cpp", "a.b", ""},
      {"\"a b.cpp", "a b.cpp", "cpp", "a b.cpp", "a b", ""},
      {"src/sub\\m.cpp", "src/sub\\m.cpp", "cpp", "m.cpp", "m", "src/sub"},
      {"", "", "", "", "", ""},
      {"\"", "", "", "", "", ""},
      {"...", "...", "", "...", "..", ""},
  };
  for (const Case& c : cases) {
    SourceNameParts parts = splitSourceName(c.name);
    EXPECT_EQ(parts.fullName, c.full) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
    EXPECT_EQ(parts.fileName, c.file) << c.name;
    EXPECT_EQ(parts.baseName, c.base) << c.name;
    EXPECT_EQ(parts.folder, c.folder) << c.name;
  }
}

TEST(ModuleName, BaseWithoutTrailingPrepAndTheExtension) {
  struct Case {
    const char* source;
    const char* module;
  } cases[] = {
      {"a.cpp", "a.cpp"},
      {"m_prep.cpp", "m.cpp"},        // named from m, as its outputs are
      {"a_prep_b.cpp", "a_prep_b.cpp"},  // "_prep" inside the name stays
      {"prep.cpp", "prep.cpp"},
      {"out/m.i", "m.cpp"},           // the kept preprocessor output of m.cpp
      {"out/m_prep.i", "m.cpp"},
      {"M.I", "M.cpp"},
      {"src\\Main_prep.CPP", "Main.CPP"},  // case as written; the escape lowers it
      {"\"C:\\Src\\a b.cpp\"", "a b.cpp"},
      {"m", "m"},
      {"m_prep", "m"},
      {"_prep.cpp", ".cpp"},
      {"a.b.cpp", "a.b.cpp"},
      {"lib.ii", "lib.ii"},
  };
  for (const Case& c : cases) EXPECT_EQ(moduleName(c.source), c.module) << c.source;
}

}  // namespace
