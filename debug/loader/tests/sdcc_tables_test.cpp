// sdcc programs: the listing reader on built listings (each malformed shape
// refused with its line), and the tables of a real two-module sdcc program
// (tests/fixtures/sdccbits, made by make_fixture.sh there) with its bits,
// its 16-bit SFR and its code table, with good, stale, bad and missing
// listings beside it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "debug/loader/SdccDebugFile.h"
#include "debug/loader/SdccLink.h"
#include "debug/loader/SdccListing.h"
#include "debug/loader/tests/LoadSession.h"

namespace {

// One listing line in the linker's columns: the location (or none), an
// equate's value (or none), the listing line number and the source, with
// an instruction's bytes and cycles ("E4 [12]") after the location.
std::string Row(int location, int value, int number, const std::string& source, const std::string& code = "") {
  // Columns, counted from 0: the location at 6 to 11, the bytes from 13, the equate's value at 27
  // to 32, the number at 34 to 38 and the source from 40. Row(0x62, -1, 31, "_main:") puts 000062
  // at column 6 and 31 at the right end of the number column.
  char text[64];
  std::string row(6, ' ');
  // A negative argument leaves the column blank, while 0 is a real address and is printed.
  if (location >= 0) {
    std::snprintf(text, sizeof text, "%06X ", static_cast<unsigned>(location));
    row += text + code;
  }
  // resize sets the row to a fixed width whatever was written before, so that the next column
  // starts in its place.
  row.resize(27, ' ');
  if (value >= 0) {
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value));
    row += text;
  }
  row.resize(34, ' ');
  std::snprintf(text, sizeof text, "%5d ", number);
  return row + text + source + "\n";
}

std::string Source(int number, const std::string& source) { return Row(-1, -1, number, source); }

// A module's bit area with the bits at their offsets, placed from `base`.
std::string BitArea(int base, const std::vector<std::pair<std::string, int>>& bits, int first = 10) {
  // The .area line has the number `first`, and each bit adds three rows after it: the equate with
  // its offset, a label at base + offset and the space. With base 5 an offset of 2 is placed at 7.
  // The labels are named by offset and not after the variable, so the reader has to join a bit to
  // its place by its position in the area.
  std::string text = Source(first, "\t.area BSEG    (BIT)");
  for (const auto& [name, offset] : bits) {
    text += Row(-1, offset, ++first, name + "==.");
    text += Row(base + offset, -1, ++first, "_x" + std::to_string(offset) + ":");
    text += Row(base + offset, -1, ++first, "\t.ds 1");
  }
  return text;
}

TEST(SdccListing, BitsLabelsAndScopesOfAListing) {
  // The prefix of a debug name gives the scope: G is global, Fm is static in module m, Lm.work is
  // local to function work of module m. The area is placed from 5, so the offsets 0, 1 and 2
  // become the bit addresses 5, 6 and 7.
  std::string text = Source(1, ";--------------------------------------------------------") + Source(2, "\t.module m") +
                     Source(3, "\t.area RSEG    (ABS,DATA)") + Row(-1, -1, 4, "_out::") +
                     BitArea(5, {{"G$ready$0_0$0", 0}, {"Fm$seen$0_0$0", 1}, {"Lm.work$odd$1_0$3", 2}}) +
                     Source(30, "\t.area CSEG    (CODE)") + Row(0x62, -1, 31, "_main:") +
                     Row(0x62, -1, 32, "_work::") + Row(0x62, -1, 33, "00101$:") +
                     Row(0x62, -1, 34, "\tclr\ta", "E4               [12]") + Source(35, "\t.area CONST   (CODE)") +
                     Row(0xA7, -1, 36, "_steps:") + Row(0xA7, -1, 37, "\t.db #0x03", "03 05 07 09");
  SdccListing listing;
  std::string error;
  ASSERT_TRUE(ReadSdccListing(text, listing, error)) << error;
  EXPECT_EQ(listing.module, "m");
  ASSERT_EQ(listing.bits.size(), 3u);
  const ListedBit expected[] = {{ListedScope::Global, "", "ready", 5},
                                {ListedScope::Module, "", "seen", 6},
                                {ListedScope::Function, "work", "odd", 7}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(listing.bits[i].scope, expected[i].scope) << i;
    EXPECT_EQ(listing.bits[i].function, expected[i].function) << i;
    EXPECT_EQ(listing.bits[i].name, expected[i].name) << i;
    EXPECT_EQ(listing.bits[i].address, expected[i].address) << i;
  }
  // Labels of code areas only (not _out of a data area, not the local 00101$).
  ASSERT_EQ(listing.codeLabels.size(), 3u);
  // The leading underscore is dropped, and a label counts with one colon (_main:) as well as with
  // two (_work::).
  EXPECT_EQ(listing.codeLabels[0].name, "main");
  EXPECT_EQ(listing.codeLabels[1].name, "work");
  EXPECT_EQ(listing.codeLabels[2].name, "steps");
  EXPECT_EQ(listing.codeLabels[2].address, 0xA7u);

  // The same listing with CR LF line ends.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Read into the same listing object as before: three bits and not six show that a new read
  // replaces the old contents.
  ASSERT_TRUE(ReadSdccListing(crlf, listing, error)) << error;
  EXPECT_EQ(listing.bits.size(), 3u);
}

TEST(SdccListing, MalformedListingsAreRefusedWithTheirLine) {
  const std::string module = Source(1, "\t.module m");
  // Above the limit of 255 characters for a name.
  const std::string longName(300, 'n');
  // Each text has one flaw and is refused as a whole. The number in a message is the line's
  // position in the text, so a row without a readable number can be named too. In "bits moved
  // apart", a at 4 with offset 0 gives the area the base 4, so b with offset 1 belongs at 5 but
  // stands at 9. Beyond the bit RAM means 0x7F + 1 = 0x80. A bit that got no place is noticed when
  // the next area begins or at the end of the text.
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"empty", "", "no .module line: not an sdcc listing"},
      {"no module line", BitArea(0, {{"G$a$0_0$0", 0}}, 1), "no .module line: not an sdcc listing"},
      {"a line of another file", module + "int main(void) { return 0; }\n", "line 2: not a listing line"},
      {"no line number", module + std::string(40, ' ') + "_x::\n", "line 2: no listing line number"},
      {"letters for a line number", module + std::string(34, ' ') + "  1x2 _x::\n", "line 2: no listing line number"},
      {"bits moved apart", module + Source(2, "\t.area BSEG (BIT)") + Row(-1, 0, 3, "G$a$0_0$0==.") +
                               Row(4, -1, 4, "_a::") + Row(-1, 1, 5, "G$b$0_0$0==.") + Row(9, -1, 6, "_b::"),
       "line 6: bit b moved apart from the module's other bits"},
      {"a bit beyond the bit RAM", module + BitArea(0x7F, {{"G$a$0_0$0", 1}}, 2),
       "line 4: bit a outside the bit RAM"},
      {"a bit below its offset", module + BitArea(-3, {{"G$a$0_0$0", 4}}, 2), "line 4: bit a outside the bit RAM"},
      {"a bit without a place in its area", module + Source(2, "\t.area BSEG (BIT)") +
                                                 Row(-1, 0, 3, "G$a$0_0$0==.") + Source(4, "\t.area CSEG (CODE)"),
       "line 4: bit a has no place in its area"},
      {"a bit at the end", module + Source(2, "\t.area BSEG (BIT)") + Row(-1, 0, 3, "G$a$0_0$0==."),
       "line 3: bit a has no place"},
      {"an equate without its value", module + Source(2, "\t.area BSEG (BIT)") + Source(3, "G$a$0_0$0==."),
       "line 3: the equate of G$a$0_0$0 has no value"},
      {"a static of another module", module + BitArea(0, {{"Fother$a$0_0$0", 0}}, 2),
       "line 3: Fother$a$0_0$0 belongs to another module"},
      {"a static before the module line", BitArea(0, {{"Fm$a$0_0$0", 0}}, 1) + module,
       "line 2: Fm$a$0_0$0 before the .module line"},
      {"a local without its function", module + BitArea(0, {{"Lm$a$0_0$0", 0}}, 2),
       "line 3: local Lm$a$0_0$0 names no function"},
      {"a debug name without a variable", module + BitArea(0, {{"G$$0_0$0", 0}}, 2),
       "line 3: debug name G$$0_0$0 without a variable"},
      {"a name too long", module + Source(2, "_" + longName + "::"), "line 2: a name of more than 255 characters"},
      {"two modules", module + Source(2, "\t.module n"), "line 2: a second module n"},
      {"a module without a name", Source(1, "\t.module"), "line 1: .module without a name"},
      {"area attributes that do not end", module + Source(2, "\t.area BSEG (BIT"),
       "line 2: the attributes of area BSEG do not end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SdccListing listing;
    std::string error;
    EXPECT_FALSE(ReadSdccListing(c.text, listing, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(SdccDebugFile, SymbolAndStructRecordsAndTheirTypeTexts) {
  // Lines of a real sdcc debug file: a module record, symbols of every
  // scope, a struct, a linker record, a function, a blank line and a CR
  // line end.
  const std::string text =
      "M:main\n"
      "T:Fmain$node[({0}S:S$head$0_0$0({1}SC:U),Z,0,0)({1}S:S$next$0_0$0({3}DG,STnode:S),Z,0,0)]\n"
      "S:G$steps$0_0$0({4}DA4d,SC:U),D,0,0\n"
      "S:Fmain$seen$0_0$0({1}SB0$1:U),H,0,0\r\n"
      "\n"
      "M:work\n"
      "S:Lwork.work$grid$1_0$3({6}DA2d,DA3d,SC:S),D,0,0\n"
      "F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
      "L:G$steps$0_0$0:AB\n";
  std::vector<CdbSymbol> symbols;
  std::vector<CdbStruct> structs;
  std::string error;
  ASSERT_TRUE(ReadSdccDebugFile(text, symbols, structs, error)) << error;
  // Three symbols out of nine lines: the struct goes to its own list, and the function and linker
  // records give no variable. The blank line and the CR do no harm.
  ASSERT_EQ(symbols.size(), 3u);
  // The module is the one named by the latest M record, so steps, a global, belongs to main. The
  // owner is the text between the scope letter and the first $, which for a local is module and
  // function together, "work.work". The type is kept as the text between the parentheses and is
  // parsed later by ParseCdbType.
  const struct {
    char scope;
    const char *owner, *name, *type;
    char space;
    const char* module;
  } expected[] = {{'G', "", "steps", "{4}DA4d,SC:U", 'D', "main"},
                  {'F', "main", "seen", "{1}SB0$1:U", 'H', "main"},
                  {'L', "work.work", "grid", "{6}DA2d,DA3d,SC:S", 'D', "work"}};
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(symbols[i].scope, expected[i].scope);
    EXPECT_EQ(symbols[i].owner, expected[i].owner);
    EXPECT_EQ(symbols[i].name, expected[i].name);
    EXPECT_EQ(symbols[i].type, expected[i].type);
    EXPECT_EQ(symbols[i].space, expected[i].space);
    EXPECT_EQ(symbols[i].module, expected[i].module);
  }
  ASSERT_EQ(structs.size(), 1u);
  EXPECT_EQ(structs[0].module, "main");
  EXPECT_EQ(structs[0].tag, "node");
  ASSERT_EQ(structs[0].members.size(), 2u);
  // The braces in front of a member hold its offset in the struct, while those inside its type
  // hold a size: next is at offset 1 and its type takes 3 bytes.
  EXPECT_EQ(structs[0].members[1].offset, 1u);
  EXPECT_EQ(structs[0].members[1].name, "next");
  EXPECT_EQ(structs[0].members[1].type, "{3}DG,STnode:S");

  using D = std::vector<CdbDeclarator>;
  // Everything after `parses` has a default, so a refused text needs two values. For the others
  // the size is the number in braces, which in the array rows equals dimensions times element:
  // {6}DA2d,DA3d,SC is 2 * 3 * 1 and {8}DA2d,SL is 2 * 4. The declarators are listed in the order
  // of the text, so DC,DF stays C and then F.
  struct Shape {
    const char* type;
    bool parses;
    uint32_t size = 0;
    D declarators = {};
    char base = 0;
    bool isSigned = false;
    const char* tag = "";
  } shapes[] = {
      {"{4}DA4d,SC:U", true, 4, {{'A', 4}}, 'C', false, ""},
      {"{6}DA2d,DA3d,SC:S", true, 6, {{'A', 2}, {'A', 3}}, 'C', true, ""},
      {"{8}DA2d,SL:S", true, 8, {{'A', 2}}, 'L', true, ""},
      {"{2}DC,DF,SV:S", true, 2, {{'C', 0}, {'F', 0}}, 'V', true, ""},
      {"{3}DG,DG,SC:U", true, 3, {{'G', 0}, {'G', 0}}, 'C', false, ""},
      {"{1}DD,STnode:S", true, 1, {{'D', 0}}, 'T', true, "node"},
      {"{18}DA2d,STpair:S", true, 18, {{'A', 2}}, 'T', true, "pair"},
      {"{4}SF:S", true, 4, {}, 'F', true, ""},
      {"{2}DX,SI:U", true, 2, {{'X', 0}}, 'I', false, ""},
      {"{1}SX:U", true, 1, {}, 'X', false, ""},
      {"{0}DA0d,SC:U", false},           // no elements
      {"{4}DA4,SC:U", false},            // a dimension that does not end
      {"{99999}DA99999d,SC:U", false},   // past 64 KB
      {"{2}DQ,SC:U", false},             // no declarator of sdcc's
      {"{1}SC", false},                  // no sign
      {"{1}SQ:U", false},                // no specifier of sdcc's
      {"{1}SCX:U", false},               // more after the letter
      {"{1}ST:S", false},                // a struct without its tag
      {"{1}SB9$:U", false},              // a bit field without its width
      {"{4}DA4d,", false},               // no specifier
      {"", false},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.type);
    CdbType type;
    // An ASSERT, because the checks below read `type`, which means something after a successful
    // parse.
    ASSERT_EQ(ParseCdbType(shape.type, type), shape.parses);
    if (!shape.parses) continue;
    EXPECT_EQ(type.size, shape.size);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(type.declarators.size(), shape.declarators.size());
    for (std::size_t i = 0; i < type.declarators.size(); ++i) {
      EXPECT_EQ(type.declarators[i].kind, shape.declarators[i].kind);
      EXPECT_EQ(type.declarators[i].count, shape.declarators[i].count);
    }
    EXPECT_EQ(type.base, shape.base);
    EXPECT_EQ(type.isSigned, shape.isSigned);
    EXPECT_EQ(type.tag, shape.tag);
  }
  CdbType field;
  // After the B come the offset and the width of the bit field: 3 and 5, the upper five bits of
  // one byte.
  ASSERT_TRUE(ParseCdbType("{1}SB3$5:U", field));
  EXPECT_EQ(field.base, 'B');
  EXPECT_EQ(field.bitOffset, 3);
  EXPECT_EQ(field.bitWidth, 5);
}

TEST(SdccDebugFile, LinesOutOfTheFormAreRefusedWithTheirLine) {
  const std::string good = "M:main\n";
  // In "binary bytes" the literal is split after \x7F because the E that follows is a hex digit
  // and would be read as part of the escape. The explicit length 6 keeps the two NUL bytes, at
  // which a plain C string would stop.
  const struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"a line of another file", good + "int main(void);\n", "line 2: not a debug record"},
      {"a lower-case record letter", "s:G$a$0_0$0({1}SC:U),E,0,0\n", "line 1: not a debug record"},
      {"binary bytes", std::string("\x7F" "ELF\0\0", 6), "line 1: not a debug record"},
      {"an unknown scope", "S:X$a$0_0$0({1}SC:U),E,0,0\n", "line 1: a symbol record out of its form"},
      {"a global with an owner", "S:Gm$a$0_0$0({1}SC:U),E,0,0\n", "line 1: a symbol record out of its form"},
      {"a static without its module", "S:F$a$0_0$0({1}SC:U),E,0,0\n", "line 1: a symbol record out of its form"},
      {"no name", "S:G$$0_0$0({1}SC:U),E,0,0\n", "line 1: a symbol record out of its form"},
      {"no type", "S:G$a$0_0$0,E,0,0\n", "line 1: a symbol record out of its form"},
      {"a type that does not end", "S:G$a$0_0$0({1}SC:U,E,0,0\n", "line 1: a symbol record out of its form"},
      {"no space", "S:G$a$0_0$0({1}SC:U)\n", "line 1: a symbol record out of its form"},
      {"a name too long", "S:G$" + std::string(300, 'n') + "$0_0$0({1}SC:U),E,0,0\n",
       "line 1: a symbol record out of its form"},
      {"a module without its name", "M:\n", "line 1: a module record out of its form"},
      {"a struct of no module", "T:G$node[({0}S:S$a$0_0$0({1}SC:U),Z,0,0)]\n", "line 1: a type record out of its form"},
      {"a struct without members", "T:Fmain$node[]\n", "line 1: a type record out of its form"},
      {"a member that does not end", "T:Fmain$node[({0}S:S$a$0_0$0({1}SC:U]\n", "line 1: a type record out of its form"},
      {"a member without its offset", "T:Fmain$node[(S:S$a$0_0$0({1}SC:U),Z,0,0)]\n",
       "line 1: a type record out of its form"},
      {"a struct that does not end", "T:Fmain$node[({0}S:S$a$0_0$0({1}SC:U),Z,0,0)\n",
       "line 1: a type record out of its form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CdbSymbol> symbols;
    std::vector<CdbStruct> structs;
    std::string error;
    // One bad record refuses the whole text, even when, as in the first case, the record before it
    // is good.
    EXPECT_FALSE(ReadSdccDebugFile(c.text, symbols, structs, error));
    EXPECT_EQ(error, c.error);
  }
}

// The tables of a loaded program: "scope/name" (the scope's name, "" for
// the global scope) to "space address type".
std::map<std::string, std::string> SymbolsByScope(TSymbolTable& symbols) {
  std::map<std::string, std::string> found;
  // The scopes are collected level by level: first the root and its siblings, then the children of
  // each scope already in the list.
  std::vector<const TModuleElement*> scopes;
  for (const TModuleElement* top = symbols.Root(); top != nullptr; top = top->next) scopes.push_back(top);
  // The vector grows while it is walked, so the loop uses an index and asks for size() every time;
  // an iterator would be invalidated by push_back.
  for (std::size_t i = 0; i < scopes.size(); ++i)
    for (const TModuleElement* child = scopes[i]->child; child != nullptr; child = child->next)
      scopes.push_back(child);
  for (const TModuleElement* scope : scopes)
    for (const TSymbolElement* symbol = scope->symbols; symbol != nullptr; symbol = symbol->next) {
      std::string type;
      // A symbol without a type keeps an empty type text. Trailing blanks are cut, so that the
      // expected values can be written without them.
      if (symbol->type != nullptr) symbol->type->Type(type);
      while (!type.empty() && type.back() == ' ') type.pop_back();
      char text[64];
      // The space is printed as its number in the enumeration: "3 0x1 bit" is a symbol in space 3
      // at address 1 with the type bit.
      std::snprintf(text, sizeof text, "%d 0x%X ", static_cast<int>(symbol->space), static_cast<unsigned>(symbol->address));
      // The key holds the name of the innermost scope and no path, so a module main and a function
      // main both give "main/...".
      const std::string key = (scope == symbols.Root() ? std::string() : scope->name) + "/" + std::string(symbol->name);
      // A later symbol with the same key replaces the earlier one, so a count in this map is 0 or
      // 1.
      found[key] = text + type;
    }
  return found;
}

// Reads the listing from the source tree and not from the test's copy: it is called from a lambda
// without captures, which cannot reach the fixture object and its folder_.
std::string MainListing() {
  std::ifstream in(std::string(LOADER_SOURCE_DIR) + "/tests/fixtures/sdccbits/main.rst", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SdccProgram : public LoadSession {
 protected:
  // The fixture's files copied to a folder of the test's own, so listings
  // can be changed or left out.
  std::string CopyFixture() { return CopyFixture("sdccbits", {"main.omf", "main.cdb", "main.rst", "work.rst"}); }
  // The path returned is that of main.omf, whatever names were copied. A caller whose program has
  // another name builds the path from folder_ itself.
  std::string CopyFixture(const std::string& fixture, std::initializer_list<const char*> names) {
    namespace fs = std::filesystem;
    folder_ = Temp(fixture);
    // Clears what an earlier case left, so that a file changed or removed there does not carry
    // over into the next case of the same test.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    for (const char* name : names) fs::copy_file(Source("tests/fixtures/" + fixture + "/" + name), folder_ + "/" + name);
    return folder_ + "/main.omf";
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    LoadSession::TearDown();
  }
  std::string ReadFile(const std::string& name) {
    // Binary mode here and in WriteFile keeps the line ends as they are, so a file that is read,
    // edited at one place and written back differs at that place alone.
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
  }
  std::map<std::string, std::string> LoadTables(const std::string& path) {
    // An EXPECT because the function returns a value. After a failed load the tables are still
    // collected, and the caller's own checks report what is absent.
    EXPECT_EQ(Load(path), EC_OK);
    // Runs before the tables are read, so the tests see symbols and types as they stand after the
    // fixup.
    loader->FixupSymbolTable();
    return SymbolsByScope(Symbols());
  }
  std::string folder_;
};

// The bits of each module with the addresses the linker gave them (the .rst
// listings' label lines): main's first, then work's.
const std::map<std::string, std::string> kMainBits = {{"/ready", "3 0x0 bit"}, {"main/seen", "3 0x1 bit"}};
// The linker placed work's four bits right behind main's two, so they start at 2 and not at 0. An
// offset within the module taken for an address would show up here.
const std::map<std::string, std::string> kWorkBits = {
    {"/busy", "3 0x2 bit"}, {"/spare", "3 0x3 bit"}, {"work/fast", "3 0x4 bit"}, {"work/toggled", "3 0x5 bit"}};

TEST_F(SdccProgram, BitsSfrPairsAndCodeTablesGetTheirPlacesAndTypes) {
  const std::map<std::string, std::string> tables = LoadTables(CopyFixture());
  // Good listings and a good debug file leave no note; a note stands for a file that was found but
  // could not be used.
  EXPECT_TRUE(loader->LoadNotes().empty());
  for (const auto* bits : {&kMainBits, &kWorkBits})
    for (const auto& [name, value] : *bits) {
      ASSERT_EQ(tables.count(name), 1u) << name;
      EXPECT_EQ(tables.at(name), value) << name;
    }
  // TIMER2 holds the addresses of its two bytes in one number, the high byte at 0xCD and the low
  // byte at 0xCC. TH2, the high byte, is there as a symbol of its own at 0xCD.
  const std::map<std::string, std::string> others = {
      {"/fixed_bit", "3 0x10 bit"},            // an absolute bit: the OMF file has it, once
      {"/TIMER2", "2 0xCDCC unsigned int"},    // __sfr16 __at(0xCDCC)
      {"/steps", "13 0xAB unsigned char [4]"}, // a table in code memory, typed by main.cdb
      {"/main", "13 0x62 code label"},         // the functions stay code labels
      {"/work", "13 0x9A code label"},
      {"/TH2", "2 0xCD byte"},
  };
  for (const auto& [name, value] : others) {
    ASSERT_EQ(tables.count(name), 1u) << name;
    EXPECT_EQ(tables.at(name), value) << name;
  }
}

TEST_F(SdccProgram, AListingOfAnotherBuildOrABadOneAddsNoBitsAndSaysWhy) {
  struct Case {
    const char* what;
    // A plain function pointer: the lambdas capture nothing and get the text of work.rst as their
    // argument.
    std::string (*change)(const std::string& text);
    const char* note;
  } cases[] = {
      {"work's code moved by another build",
       [](const std::string& text) {
         std::string changed = text;
         const std::size_t at = changed.find("      00009A                        ");
         // The match starts with the six blanks before the location, so the address begins at `at
         // + 6`. Six digits replace six digits and the columns stay where they are. work then
         // stands at 0xA0 in the listing and at 0x9A in the program.
         changed.replace(at + 6, 6, "0000A0");
         return changed;
       },
       "work.rst: work at 0x00A0 in the listing, 0x009A in the program: not this program's listing"},
      {"another module's listing", [](const std::string&) { return MainListing(); },
       "work.rst: the listing of module main, not of work"},
      {"a file that is no listing", [](const std::string&) { return std::string("\x7F" "ELF\x01\x02\n\0\0", 10); },
       "work.rst: line 1: not a listing line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = CopyFixture();
    WriteFile("work.rst", c.change(ReadFile("work.rst")));
    // The notes are read from the loader, so each case gets a new one and can expect exactly one
    // note.
    NewLoader();
    const std::map<std::string, std::string> tables = LoadTables(path);
    ASSERT_EQ(loader->LoadNotes().size(), 1u);
    EXPECT_EQ(loader->LoadNotes()[0], c.note);
    // A refused listing adds none of its module's bits, while those of main, whose listing is
    // good, stay.
    for (const auto& [name, value] : kWorkBits) EXPECT_EQ(tables.count(name), 0u) << name;
    for (const auto& [name, value] : kMainBits) EXPECT_EQ(tables.count(name), 1u) << name;
  }
}

TEST_F(SdccProgram, WithoutItsListingsTheProgramLoadsWithoutItsBits) {
  const std::string path = CopyFixture();
  std::filesystem::remove(folder_ + "/main.rst");
  std::filesystem::remove(folder_ + "/work.rst");
  const std::map<std::string, std::string> tables = LoadTables(path);
  // A missing listing is no error and gives no note, unlike one that is there and does not fit.
  // The absolute bit and the 16-bit SFR do not depend on the listings and stay.
  EXPECT_TRUE(loader->LoadNotes().empty());
  for (const auto* bits : {&kMainBits, &kWorkBits})
    for (const auto& [name, value] : *bits) EXPECT_EQ(tables.count(name), 0u) << name;
  EXPECT_EQ(tables.at("/fixed_bit"), "3 0x10 bit");
  EXPECT_EQ(tables.at("/TIMER2"), "2 0xCDCC unsigned int");
}

// The program's debug file types its code tables; without it, or with one
// that is not one (a note says so), a table is a byte, the rest as before.
TEST_F(SdccProgram, CodeTablesTakeTheirArrayTypesFromTheDebugFile) {
  // `text` has three meanings: null removes main.cdb, an empty text keeps the copied file,
  // anything else replaces it. steps takes 4 bytes: DA5d of char would be 5 and is turned down,
  // DA2d of int is 2 * 2 = 4 and is accepted. A type turned down this way leaves no note; a file
  // that cannot be read does.
  const struct {
    const char* what;
    const char* text;  // main.cdb, none when null
    const char* steps;
    const char* note;  // none when null
  } cases[] = {
      {"the linker's debug file", "", "13 0xAB unsigned char [4]", nullptr},
      {"no debug file", nullptr, "13 0xAB byte", nullptr},
      {"a file that is no debug file", "\x7F" "ELF\n", "13 0xAB byte", "main.cdb: line 1: not a debug record"},
      {"a size its dimensions disagree with", "S:G$steps$0_0$0({4}DA5d,SC:U),D,0,0\n", "13 0xAB byte", nullptr},
      {"a table of ints", "S:G$steps$0_0$0({4}DA2d,SI:S),D,0,0\n", "13 0xAB int [2]", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = CopyFixture();
    if (c.text == nullptr) {
      std::filesystem::remove(folder_ + "/main.cdb");
    } else if (c.text[0] != '\0') {
      WriteFile("main.cdb", c.text);
    }
    NewLoader();
    const std::map<std::string, std::string> tables = LoadTables(path);
    EXPECT_EQ(tables.at("/steps"), c.steps);
    // Functions and bits come out the same in every case: they do not depend on the debug file.
    EXPECT_EQ(tables.at("/main"), "13 0x62 code label");
    EXPECT_EQ(tables.at("/ready"), "3 0x0 bit");
    // The number of notes must hold before note 0 is read below.
    ASSERT_EQ(loader->LoadNotes().size(), c.note == nullptr ? 0u : 1u);
    if (c.note != nullptr) {
      EXPECT_EQ(loader->LoadNotes()[0], c.note);
    }
  }
}

// The variables of types.c take the types of types.cdb: integers, floats,
// pointers of each space, arrays, structs and unions (members typed, bit
// fields among them), in internal, external and code memory and static in
// a function; what the debug file cannot type stays a byte.
TEST_F(SdccProgram, VariablesTakeTheirTypesFromTheDebugFile) {
  // The first case uses the files as they are; the others change one record and list the symbols
  // it touches, most of them with a neighbour that must keep its type. Addresses and types agree:
  // arr at 0x12 is 4 * 2 bytes and big follows at 0x1A, pr at 0x2C is 18 bytes and fl follows at
  // 0x3E. Renaming the struct node takes the type from st and also from p, which points to it. A
  // long of 4 bytes does not fit {2}, so big falls back to a byte.
  const struct {
    const char* what;
    const char* from;  // replaced in types.cdb by `to`; none when null
    const char* to;
    std::map<std::string, std::string> types;
  } cases[] = {
      {"the linker's debug file", nullptr, nullptr,
       {{"/st", "2 0x8 Struct node"},
        {"/xs", "7 0x1 Struct node"},
        {"/arr", "2 0x12 int [4]"},
        {"/big", "2 0x1A long"},
        {"/word", "2 0x1E unsigned int"},
        {"/letter", "2 0x20 unsigned char"},
        {"/small", "2 0x21 char"},
        {"/p", "2 0x22 Struct node*"},
        {"/gp", "2 0x23 unsigned char*"},
        {"/xl", "7 0xB long [2]"},
        {"/uu", "2 0x26 Union word4"},
        {"/bf", "2 0x2A Struct bits"},
        {"/pr", "2 0x2C Struct pair [2]"},
        {"/fl", "2 0x3E float"},
        {"/ll", "2 0x42 byte"},  // sdcc writes a long long as "{8}SI:S"
        {"/fp", "2 0x4A void () *"},
        {"/iv", "5 0x59 int"},
        {"/cb", "13 0x233 Struct bits"},
        {"main/calls", "2 0x4C int"},
        {"/main", "13 0x62 code label"}}},
      {"a struct the debug file does not define", "T:Ftypes$node[", "T:Ftypes$other[",
       {{"/st", "2 0x8 byte"}, {"/p", "2 0x22 byte"}, {"/arr", "2 0x12 int [4]"}}},
      {"a size that disagrees with the type", "S:G$big$0_0$0({4}SL:S)", "S:G$big$0_0$0({2}SL:S)",
       {{"/big", "2 0x1A byte"}, {"/word", "2 0x1E unsigned int"}}},
      {"a member of a type the debug file cannot give keeps its bytes", "S:S$total$0_0$0({4}SL:S)",
       "S:S$total$0_0$0({4}SQ:S)", {{"/st", "2 0x8 Struct node"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The returned path names main.omf, which this fixture does not have, so it is not used.
    CopyFixture("sdcctypes", {"types.omf", "types.cdb"});
    if (c.from != nullptr) {
      std::string text = ReadFile("types.cdb");
      const std::size_t at = text.find(c.from);
      // Without this check a changed fixture could leave the case without its replacement, and
      // position npos would make replace throw.
      ASSERT_NE(at, std::string::npos);
      WriteFile("types.cdb", text.replace(at, std::strlen(c.from), c.to));
    }
    NewLoader();
    const std::map<std::string, std::string> tables = LoadTables(folder_ + "/types.omf");
    // Even the changed files give no note: the debug file still reads well, and a variable whose
    // type cannot be given falls back to a byte silently.
    EXPECT_TRUE(loader->LoadNotes().empty());
    for (const auto& [name, type] : c.types) {
      ASSERT_EQ(tables.count(name), 1u) << name;
      EXPECT_EQ(tables.at(name), type) << name;
    }
  }
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that is closed at the end of the statement, so the file is complete
// when the loader opens it.
void WriteWhole(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The first `from` of the file becomes `to` (of the same length in an
// archive, whose member sizes stay right).
void ReplaceIn(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadWhole(path);
  const std::size_t at = text.find(from);
  // Leaves this helper and not the calling test: the failure is recorded, the file stays unchanged
  // and the caller goes on.
  ASSERT_NE(at, std::string::npos) << from;
  WriteWhole(path, text.replace(at, from.size(), to));
}

TEST(SdccLink, TheMapsListsTheObjectsAndTheLibraryInItsArchive) {
  // The real files of tests/fixtures/sdcclib: main.rel and two modules of
  // libbits.lib, sdcc's own library modules after them.
  const std::string mapText = ReadWhole(std::string(LOADER_SOURCE_DIR) + "/tests/fixtures/sdcclib/main.map");
  SdccLinkMap map;
  std::string error;
  ASSERT_TRUE(ReadSdccMap(mapText, map, error)) << error;
  // The checks below index the first three objects and call back(), so the list must be long
  // enough first.
  ASSERT_GE(map.objects.size(), 3u);
  EXPECT_EQ(map.objects[0].file, "main.rel");
  EXPECT_EQ(map.objects[0].member, "");
  EXPECT_EQ(map.objects[1].file, "./libbits.lib");
  EXPECT_EQ(map.objects[1].member, "flags.rel");
  EXPECT_EQ(map.objects[2].member, "more.rel");
  EXPECT_EQ(map.objects.back().member, "_startup.rel");  // a member on the line below its library's long path
  EXPECT_TRUE(map.hasBitArea);
  EXPECT_EQ(map.bitStart, 0u);
  // Seven bits for the whole program: one of main, four of flags.rel and two of more.rel.
  EXPECT_EQ(map.bitLength, 7u);
  const auto main = std::find_if(map.codeLabels.begin(), map.codeLabels.end(),
                                 [](const ListedLabel& label) { return label.name == "main"; });
  ASSERT_NE(main, map.codeLabels.end());
  EXPECT_EQ(main->address, 0x62u);

  const std::string library = ReadWhole(std::string(LOADER_SOURCE_DIR) + "/tests/fixtures/sdcclib/libbits.lib");
  // A view owns no bytes, so `library` has to stay alive as long as `member` is read.
  std::string_view member;
  ASSERT_TRUE(ArchiveMember(library, "more.rel", member, error)) << error;
  SdccObjectBits bits;
  ASSERT_TRUE(ReadSdccObject(member, bits, error)) << error;
  EXPECT_EQ(bits.module, "more");
  EXPECT_EQ(bits.bitSize, 2u);
  std::map<std::string, uint32_t> offsets;
  for (const ObjectBit& bit : bits.bits) offsets[bit.symbol] = bit.offset;
  // A global bit has two symbols at one offset, the label _late and the debug name G$late$0_0$0.
  // The static at offset 1 appears under its debug name alone. Three symbols therefore stand for
  // the two bits of bitSize.
  EXPECT_EQ(offsets, (std::map<std::string, uint32_t>{{"Fmore$hidden$0_0$0", 1}, {"_late", 0}, {"G$late$0_0$0", 0}}));
}

// An ar archive of the given members, with a GNU long-name table for names
// over 15 characters.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string names, body;
  auto header = [](const std::string& name, std::size_t size) {
    // A member header has 60 bytes: the fields 16 + 12 + 6 + 6 + 8 + 10 = 58 and the two closing
    // characters. The array has one more for the NUL of snprintf, which the returned string leaves
    // out.
    char text[61];
    std::snprintf(text, sizeof text, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(), "0", "0", "0", "644", size);
    return std::string(text, 60);
  };
  for (const auto& [name, data] : members) {
    std::string own = name + "/";
    // The closing slash counts, so a name of 15 characters still fits the field of 16.
    if (own.size() > 16) {
      // The header then holds "/" and the offset of the name in the table, which is the table's
      // size before the name is appended. The first long name therefore gets /0.
      own = "/" + std::to_string(names.size());
      names += name + "/\n";
    }
    // Members start at even offsets: data of odd length is followed by a newline that the size in
    // the header does not count.
    body += header(own, data.size()) + data + (data.size() % 2 != 0 ? "\n" : "");
  }
  std::string out = "!<arch>\n";
  // The table stands in front of the members but is complete once they have all been seen, so the
  // members are collected in `body` first.
  if (!names.empty()) out += header("//", names.size()) + names + (names.size() % 2 != 0 ? "\n" : "");
  return out + body;
}

TEST(SdccLink, ArchiveMembersAndBrokenArchives) {
  const std::string good = Archive({{"a.rel", "XL2\n"}, {"a_very_long_member_name.rel", "XH3\nM long\n"}});
  // The broken archives are cut or patched from good ones. 40 bytes are the 8 of the archive's
  // first line and 32 of a 60-byte header. Five bytes less at the end take the padding and 4 of
  // the last member's 11 bytes. The replacement at offset 8 overwrites the name field "x.rel/"
  // with a reference to offset 999 in an archive that has no name table.
  const struct {
    const char* what;
    std::string archive;
    const char* name;
    const char* data;   // the member, null when refused
    const char* error;
  } cases[] = {
      {"a short name", good, "a.rel", "XL2\n", ""},
      {"a name of the long-name table", good, "a_very_long_member_name.rel", "XH3\nM long\n", ""},
      {"a member that is not there", good, "b.rel", nullptr, "no member b.rel"},
      {"no archive", "XL2\nM a\n", "a.rel", nullptr, "not an ar archive"},
      {"a header cut short", good.substr(0, 40), "a.rel", nullptr, "a member header out of its form"},
      {"a size past the end", good.substr(0, good.size() - 5), "a_very_long_member_name.rel", nullptr,
       "a member whose size is not in the archive"},
      {"a long name past the table", Archive({{"x.rel", ""}}).replace(8, 6, "/999  "), "x.rel", nullptr,
       "a long member name not in the name table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string_view member;
    std::string error;
    // A null `data` means that the call must fail, so one comparison covers both kinds of case.
    ASSERT_EQ(ArchiveMember(c.archive, c.name, member, error), c.data != nullptr) << error;
    if (c.data != nullptr) EXPECT_EQ(member, c.data);
    else EXPECT_EQ(error, c.error);
  }
}

TEST(SdccLink, MapsAndObjectsOutOfTheirFormAreRefusedWithTheirLine) {
  const std::string head = "\fASxxxx Linker V03.00 + NoICE + sdld,  page 1.\nHexadecimal  [32-Bits]\n";
  using Reader = bool (*)(std::string_view text, std::string& error);
  // The two readers fill different types. These wrappers drop the result and give both the same
  // signature, so that one table can hold the cases of both; without captures they convert to
  // plain function pointers.
  const Reader map = [](std::string_view text, std::string& error) {
    SdccLinkMap out;
    return ReadSdccMap(text, out, error);
  };
  const Reader object = [](std::string_view text, std::string& error) {
    SdccObjectBits out;
    return ReadSdccObject(text, out, error);
  };
  const struct {
    const char* what;
    Reader read;
    std::string text;
    const char* error;
  } cases[] = {
      {"a file of another kind", map, "int main(void);\n", "line 1: not an sdcc linker map"},
      {"another radix", map, "\fASxxxx Linker V03.00\nOctal  [32-Bits]\n", "line 2: a map of another radix than hexadecimal"},
      {"no radix", map, "\fASxxxx Linker V03.00\n", "no radix line: not an sdcc linker map"},
      {"a symbol before the radix", map, "\fASxxxx Linker V03.00\nC:   00000000  s_BSEG\n",
       "line 2: a symbol before the map's radix"},
      {"an entry whose [ does not end", map, head + "Files Linked   [ module(s) ]\nmain.rel   [ \n",
       "line 4: a list entry whose [ does not end"},
      {"a library without its member", map, head + "Libraries Linked  [ object file ]\n/lib/a.lib\n/lib/b.lib\n",
       "line 5: library /lib/a.lib without its member"},
      {"a library at the end without its member", map, head + "Libraries Linked  [ object file ]\n/lib/a.lib\n",
       "library /lib/a.lib without its member"},
      {"a member without its library", map, head + "Libraries Linked  [ object file ]\n      [ x.rel ]\n",
       "line 4: a library member without its library"},
      {"no object file", object, "int main(void);\n", "line 1: not an sdcc object file"},
      {"an empty object file", object, "", "an empty object file"},
      {"an area without its size", object, "XH3\nA BSEG flags 80\n", "line 2: an area line out of its form"},
      {"a size of another radix", object, "DL2\nA BSEG size 1A flags 80 addr 0\n", "line 2: an area line out of its form"},
      {"a symbol of no kind", object, "XH3\nA BSEG size 2 flags 80 addr 0\nS _a Xyz000000\n",
       "line 3: a symbol line out of its form"},
      {"a bit past its area", object, "XH3\nA BSEG size 2 flags 80 addr 0\nS _a Def000002\n",
       "line 3: bit _a past its area"},
      {"two bit areas", object, "XH3\nA BSEG size 2 flags 80 addr 0\nA BSEG size 1 flags 80 addr 0\n",
       "line 3: area BSEG twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(c.read(c.text, error));
    EXPECT_EQ(error, c.error);
  }
  // Decimal and octal objects: their numbers in their radix; a reference
  // places nothing, and a symbol of another area is not a bit.
  SdccObjectBits bits;
  std::string error;
  // Q makes the numbers octal: size 12 is 10 and offset 011 is 9, the last one that fits. The
  // flags 200 are 128, the same value as the 80 in the hexadecimal cases above.
  ASSERT_TRUE(ReadSdccObject(";!FILE a.asm\nQL2\nM a\nA BSEG size 12 flags 200 addr 0\nS G$x$0_0$0 Def000011\n"
                             "S _y Ref000000\nA CSEG size 10 flags 40 addr 0\nS _f Def000000\n",
                             bits, error))
      << error;
  EXPECT_EQ(bits.bitSize, 10u);
  // One of three symbols is a bit: _y is a Ref and _f belongs to CSEG.
  ASSERT_EQ(bits.bits.size(), 1u);
  EXPECT_EQ(bits.bits[0].symbol, "G$x$0_0$0");
  EXPECT_EQ(bits.bits[0].offset, 9u);
}

// A library's modules have no listings: their bits come from the program's
// map and the objects it names, each module's after the ones linked before
// it (main's one bit, then flags.rel's four, then more.rel's two). Statics
// of a module the tables do not hold (sdcc's OMF has no library module)
// are left out.
TEST_F(SdccProgram, LibraryModulesTakeTheirBitsFromTheLinkMapAndTheirObjects) {
  // An address is the sizes of the modules linked before plus the offset in the object: flags.rel
  // starts at 1, behind main's one bit, and more.rel at 1 + 4 = 5, where late has offset 0.
  const std::map<std::string, std::string> kLibraryBits = {
      {"/busy", "3 0x1 bit"}, {"/spare", "3 0x2 bit"}, {"/late", "3 0x5 bit"}};
  // Each case changes the copied folder once; `change` gets the folder as an argument because a
  // lambda without captures cannot read folder_. With the area of flags.rel grown to 5 bits the
  // objects hold 1 + 5 + 2 = 8, while the map's BSEG has 7.
  const struct {
    const char* what;
    void (*change)(const std::string& folder);
    bool placed;
    const char* note;  // none when null
  } cases[] = {
      {"the linker's files", [](const std::string&) {}, true, nullptr},
      {"no map", [](const std::string& f) { std::filesystem::remove(f + "/main.map"); }, false, nullptr},
      {"a map of another build",
       [](const std::string& f) { ReplaceIn(f + "/main.map", "C:   00000062  _main", "C:   00000064  _main"); },
       false, "main.map: main at 0x0064 in the map, 0x0062 in the program: not this program's map"},
      {"the library is not there", [](const std::string& f) { std::filesystem::remove(f + "/libbits.lib"); }, false,
       "main.map: ./libbits.lib(flags.rel) is not there: the bits of modules without a listing are not placed"},
      {"the library is no archive", [](const std::string& f) { WriteWhole(f + "/libbits.lib", "XH3\nM flags\n"); }, false,
       "main.map: ./libbits.lib(flags.rel): not an ar archive"},
      {"a member whose bits grew since the link",
       [](const std::string& f) { ReplaceIn(f + "/libbits.lib", "A BSEG size 4", "A BSEG size 5"); },
       false, "main.map: its objects hold 8 bits, its BSEG 7: not this program's objects"},
      // main has its listing, so the missing object is not noted; the
      // library's bits cannot be placed without it.
      {"main.rel not there", [](const std::string& f) { std::filesystem::remove(f + "/main.rel"); }, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = CopyFixture("sdcclib", {"main.omf", "main.cdb", "main.map", "main.rel", "main.rst", "libbits.lib"});
    // Must come after the copy, which would overwrite the change, and before the load.
    c.change(folder_);
    NewLoader();
    const std::map<std::string, std::string> tables = LoadTables(path);
    EXPECT_EQ(tables.at("/ready"), "3 0x0 bit");  // main's listing
    // All three bits are placed or none: each address depends on the sizes of the objects linked
    // before it, so one that is missing or does not fit makes the rest unreliable.
    for (const auto& [name, value] : kLibraryBits) {
      if (c.placed) {
        ASSERT_EQ(tables.count(name), 1u) << name;
        EXPECT_EQ(tables.at(name), value) << name;
      } else {
        EXPECT_EQ(tables.count(name), 0u) << name;
      }
    }
    // hidden would be bit 6, offset 1 in more.rel. It is a static of a module the tables do not
    // hold, so it must appear neither as a global nor under the module's name.
    EXPECT_EQ(tables.count("/hidden") + tables.count("more/hidden"), 0u);
    ASSERT_EQ(loader->LoadNotes().size(), c.note == nullptr ? 0u : 1u);
    if (c.note != nullptr) {
      EXPECT_EQ(loader->LoadNotes()[0], c.note);
    }
  }
}

TEST_F(SdccProgram, OtherProgramsKeepTheirCodeLabels) {
  // A Keil-style OMF file: a code symbol that starts no procedure is a
  // label, and a data address above 0xFF stays as the file says.
  OmfBuilder omf;
  // table is a symbol at 0x300 where no procedure starts. In the sdcc program such a symbol,
  // steps, becomes a byte when no debug file types it; here it must not.
  omf.ModuleHeader("PROG").Symbols(1, {{"table", 0x00, 0x300}});
  omf.Scope(0, "PROG").Content(0, 0x300, std::vector<uint8_t>(4, 1)).Scope(3, "PROG").ModuleEnd("PROG");
  const std::map<std::string, std::string> tables = LoadTables(WriteOmf(omf));
  ASSERT_EQ(tables.count("/table"), 1u);
  EXPECT_EQ(tables.at("/table").find("byte"), std::string::npos) << tables.at("/table");
}

}  // namespace
