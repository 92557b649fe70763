// C names under the process-wide settings: makeCName of every kind with the
// hash prefix off and on, the local-static counter, the name map and the
// output-name assignment through a name node.
#include <gtest/gtest.h>

#include "Converter/frontend/Frontend.h"
#include "Converter/output/Output.h"

namespace {

// The naming state is process-wide, so it is reset on both sides of a test; otherwise a changed
// prefix setting or an advanced counter would leak into the next one.
class NamingTest : public ::testing::Test {
 protected:
  void SetUp() override { resetNamingState(); }
  void TearDown() override { resetNamingState(); }
};

TEST_F(NamingTest, EveryKindWithTheHashPrefixOffAndOn) {
  // The hash digits of "3Foo" are "3" (the 31-hash modulo 80 in base 9).
  struct Case {
    // Passed to makeCName as is. Kinds 2, 3, 5, 10, 13 and 20 to 26 expect the same text in both
    // columns, since the prefix does not touch them.
    int kind;
    const char* off;
    const char* on;
  } cases[] = {
      {0, "union _3Foo", "union _3_3Foo"},
      {1, "struct _3Foo", "struct _3_3Foo"},
      {2, "union 3Foo", "union 3Foo"},
      {3, "struct 3Foo", "struct 3Foo"},
      {4, "enum _3Foo", "enum _3_3Foo"},
      {5, "enum 3Foo", "enum 3Foo"},
      {6, "3Foo", "_3_3Foo"},
      {7, "3Foo", "_3_3Foo"},
      {8, "3Foo", "_3_3Foo"},
      {9, "3Foo", "_3_3Foo"},
      {10, "3Foo", "3Foo"},
      {11, "3Foo", "_3_3Foo"},
      {12, "3Foo", "_3_3Foo"},
      {13, "3Foo", "3Foo"},
      {14, "3Foo", "_3_3Foo"},
      {15, "3Foo", "_3_3Foo"},
      {16, "3Foo", "_3_3Foo"},
      {17, "3Foo", "_3_3Foo"},
      {18, "3Foo", "_3_3Foo"},
      {19, "3Foo", "_3_3Foo"},
      {20, "_2initializer", "_2initializer"},
      {21, "_2cleaner", "_2cleaner"},
      {22, "_2init_module_3foo", "_2init_module_3foo"},
      {23, "_2destr_module_3foo", "_2destr_module_3foo"},
      {24, "_2init_lib_3foo", "_2init_lib_3foo"},
      {25, "_2destr_lib_3foo", "_2destr_lib_3foo"},
      {26, "notUsual_3Foo", "notUsual_3Foo"},
  };
  EXPECT_TRUE(hashPrefixOn());  // as loaded
  // The prefixed column has to be checked first, while the setting is still as loaded; the kind is
  // printed to identify a failing row.
  for (const Case& c : cases) EXPECT_EQ(makeCName("3Foo", c.kind), c.on) << c.kind;
  setHashPrefix(false);
  for (const Case& c : cases) EXPECT_EQ(makeCName("3Foo", c.kind), c.off) << c.kind;
  EXPECT_EQ(makeCName("f__Fi", 12), "f__Fi");
  setHashPrefix(true);
  // The 31-hash of "f__Fi" modulo 80 is 57, which is 6 * 9 + 3, hence the digits 63.
  EXPECT_EQ(makeCName("f__Fi", 12), "_63_f__Fi");
  // Module and library names are put in small letters and other characters escaped: "-" becomes
  // _d, "." _1, "_" a double underscore, a space _0, and ":" its hex code as _x3a.
  EXPECT_EQ(makeCName("My-File.cpp", 22), "_2init_module_my_dfile_1cpp");
  EXPECT_EQ(makeCName("lib_X 2", 24), "_2init_lib_lib__x_02");
  EXPECT_EQ(makeCName("my:file.cpp", 22), "_2init_module_my_x3afile_1cpp");
}

TEST_F(NamingTest, LocalStaticCounterRunsOnAcrossUnits) {
  EXPECT_EQ(localStaticName("n"), "_1lsn__0");
  // The same spelling gets a new number, which keeps statics of equal name in different functions
  // apart.
  EXPECT_EQ(localStaticName("n"), "_1lsn__1");
  clearNameMap();  // the end of a source does not restart the numbers
  // One counter serves all spellings, so "count" continues at 2 instead of starting at 0.
  EXPECT_EQ(localStaticName("count"), "_1lscount__2");
  // Holds the next number to give out: 0, 1 and 2 are used.
  EXPECT_EQ(localStaticCounter(), 3u);
  resetNamingState();
  EXPECT_EQ(localStaticCounter(), 0u);
}

TEST_F(NamingTest, EqualMangledNamesGetOneCName) {
  CpppNameMap& map = nameMap();
  // Kept as a reference so that a later lookup can be compared by address, not just by text.
  const CpppName& first = map.cNameFor("f__Fi", 12);
  EXPECT_STREQ(first.text(), "_63_f__Fi");
  // The second naming site meets the entry, whatever kind or setting it has.
  setHashPrefix(false);
  // Kind 13 takes no prefix and the prefix is off, so a prefixed answer can only come from the
  // stored entry.
  EXPECT_STREQ(map.cNameFor("f__Fi", 13).text(), "_63_f__Fi");
  EXPECT_EQ(&map.cNameFor("f__Fi", 12), &first);
  // A name first met now is built under the current setting, so old prefixed and new bare names
  // stand side by side in the map.
  EXPECT_STREQ(map.cNameFor("g__Fi", 12).text(), "g__Fi");
  ASSERT_NE(map.find("g__Fi"), nullptr);
  // A failed find adds nothing: h__Fi is also absent from the key list below.
  EXPECT_EQ(map.find("h__Fi"), nullptr);
  // Keys in byte order: capitals before small letters.
  map.cNameFor("a", 9);
  map.cNameFor("B", 9);
  map.cNameFor("_0x", 9);
  std::vector<std::string> keys;
  for (std::string_view key : map.keysInOrder()) keys.emplace_back(key);
  // The byte values decide: "B" is 66, "_" 95 and "a" 97.
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "_0x", "a", "f__Fi", "g__Fi"}));
  clearNameMap();
  EXPECT_TRUE(nameMap().empty());
  EXPECT_STREQ(nameMap().cNameFor("f__Fi", 12).text(), "f__Fi");  // a new unit, prefix now off
}

// Adds a library reload after the naming reset, for tests that build identifiers and name nodes.
class OutputNameTest : public NamingTest {
 protected:
  void SetUp() override {
    NamingTest::SetUp();
    CpppLibrary::reload();
  }
};

TEST_F(OutputNameTest, TheFirstCNameStays) {
  CpppIdent spelling("count");
  CpppAst_SimpleName name(spelling);
  CpppAst_SimpleName other(spelling);
  EXPECT_FALSE(name.extrasOrDefaults().outputNameAssigned);
  EXPECT_TRUE(name.extrasOrDefaults().outputName.empty());

  // Replaces the identifier's text by the C name and moves the declared name into outputName.
  name.assignOutputName(nameMap().cNameFor(globalObjectName("count"), 9));
  EXPECT_STREQ(name.identifier.text(), "_68__0count");
  EXPECT_STREQ(name.identifier.outputText(), "count");  // the output text is unchanged
  EXPECT_STREQ(name.extrasOrDefaults().outputName.text(), "count");  // the declared name
  EXPECT_TRUE(name.extrasOrDefaults().outputNameAssigned);
  // Another use of the spelling keeps the table's entry.
  EXPECT_STREQ(other.identifier.text(), "count");
  // Identifiers compare by their current entry, so the renamed node no longer equals a fresh
  // "count" while the untouched one does.
  EXPECT_TRUE(other.identifier == CpppIdent("count"));
  EXPECT_FALSE(name.identifier == CpppIdent("count"));

  // The assigned flag is already set, so this call changes neither the C name nor the saved
  // declared name.
  name.assignOutputName(CpppName("other_name"));
  EXPECT_STREQ(name.identifier.text(), "_68__0count");
  EXPECT_STREQ(name.extrasOrDefaults().outputName.text(), "count");
}

TEST_F(OutputNameTest, TheRoutineServesAnyHolderOfTheThreeFields) {
  // As a declared object of the semantic stage holds them.
  CpppIdent identifier("Motor");
  CpppName declared;
  uint8_t assigned = 0;
  // Answers true only when it assigns; the second call finds the flag set, returns false and
  // leaves all three fields alone.
  EXPECT_TRUE(assignOutputNameOnce(identifier, declared, assigned, CpppName("struct _5Motor")));
  EXPECT_FALSE(assignOutputNameOnce(identifier, declared, assigned, CpppName("struct _x")));
  EXPECT_STREQ(identifier.text(), "struct _5Motor");
  EXPECT_STREQ(declared.text(), "Motor");
  EXPECT_EQ(assigned, 1);
}

TEST_F(OutputNameTest, TheDeclaredNameAndACNameOfTheSameTextShareTheSpellingsRecord) {
  struct Case {
    const char* spelling;
    const char* cName;
    bool cNameIsTheSpelling;
  } cases[] = {{"speed", "speed", true}, {"Motor", "struct _5Motor", false}, {"(*r)", "(*r)", true}};
  for (const Case& c : cases) {
    CpppIdent identifier(c.spelling);
    // Must be read before the assignment, because afterwards the identifier's entry may be another
    // one, as with "Motor".
    CpppNameRec* spelling = identifier.entry()->spelling.record();
    CpppName cName(c.cName);
    CpppNameRec* made = cName.record();
    CpppName declared;
    uint8_t assigned = 0;
    ASSERT_TRUE(assignOutputNameOnce(identifier, declared, assigned, cName)) << c.spelling;
    // Compares record pointers: the declared name has to share the spelling's record, and an equal
    // copy would fail.
    EXPECT_EQ(declared.record(), spelling) << c.spelling;
    // When the C name equals the spelling, the entry stays on the spelling's record; otherwise it
    // uses the record made for the C name.
    EXPECT_EQ(identifier.entry()->spelling.record(), c.cNameIsTheSpelling ? spelling : made) << c.spelling;
    EXPECT_STREQ(identifier.text(), c.cName);
    EXPECT_STREQ(declared.text(), c.spelling);
    EXPECT_STREQ(identifier.outputText(), c.spelling);
  }
}

}  // namespace
