// Splitting file names into their five parts, and the base name without
// "_prep".
#include <gtest/gtest.h>

#include "Converter/driver/SourceName.h"

namespace {

// Slash and backslash both separate folders, also mixed, and the folder is kept without its last
// separator. The extension starts after the last dot of the file name, so "a.b.cpp" gives "a.b"
// and "cpp", while a dot in a folder does not count. An opening quote is removed along with its
// partner; a closing quote without an opening one stays part of the name.
TEST(CpppSourceName, SplitsIntoFiveParts) {
  struct Case {
    const char* name;
    const char* full;
    const char* folder;
    const char* file;
    const char* base;
    const char* extension;
  } cases[] = {
      {"\"C:\\Src\\a.cpp\"", "C:\\Src\\a.cpp", "C:\\Src", "a.cpp", "a", "cpp"},
      {"src/m.cpp", "src/m.cpp", "src", "m.cpp", "m", "cpp"},
      {"/abs/dir/x.i", "/abs/dir/x.i", "/abs/dir", "x.i", "x", "i"},
      {"mixed/dir\\f.c", "mixed/dir\\f.c", "mixed/dir", "f.c", "f", "c"},
      {"plain", "plain", "", "plain", "plain", ""},
      {"folder/", "folder/", "folder", "", "", ""},
      {"dir.x\\file", "dir.x\\file", "dir.x", "file", "file", ""},
      {"a.b.cpp", "a.b.cpp", "", "a.b.cpp", "a.b", "cpp"},
      {"\"open.cpp", "open.cpp", "", "open.cpp", "open", "cpp"},
      {"close.cpp\"", "close.cpp\"", "", "close.cpp\"", "close", "cpp\""},
      {"\"\"", "", "", "", "", ""},
      {"\"", "", "", "", "", ""},
      {"", "", "", "", "", ""},
      {".hidden", ".hidden", "", ".hidden", "", "hidden"},
      {"name.", "name.", "", "name.", "name", ""},
      {"My File.CPP", "My File.CPP", "", "My File.CPP", "My File", "CPP"},
  };
  for (const Case& c : cases) {
    CpppSourceName name(c.name);
    EXPECT_EQ(name.fullName(), c.full) << c.name;
    EXPECT_EQ(name.folder(), c.folder) << c.name;
    EXPECT_EQ(name.fileName(), c.file) << c.name;
    EXPECT_EQ(name.baseName(), c.base) << c.name;
    EXPECT_EQ(name.extension(), c.extension) << c.name;
  }
}

// Everything from the last "_prep" of the base name on is cut, not just a suffix: "a_prep_b" gives
// "a" and "x_prep_y_prep" gives "x_prep_y". Without an underscore in front, as in "prep", nothing
// is cut.
TEST(CpppSourceName, BaseNameWithoutPrepCutsAtTheLastPrep) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"m_prep.cpp", "m"},
      {"a_prep_b.cpp", "a"},
      {"prep.cpp", "prep"},
      {"x_prep_y_prep.cpp", "x_prep_y"},
      {"dir_prep/m.cpp", "m"},  // only the base name is looked at
      {"_prep.cpp", ""},
      {"M_PREP.cpp", "M_PREP"},  // exact comparison
      {"m_prep", "m"},
  };
  for (const Case& c : cases) EXPECT_EQ(CpppSourceName(c.name).baseNameWithoutPrep(), c.expected) << c.name;
}

}  // namespace
