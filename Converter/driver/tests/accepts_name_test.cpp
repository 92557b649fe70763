// Which names each tool's control syntax can carry: every byte in a name,
// as a file and as an include folder, for every 8051 tool and a host tool;
// then names in the forms the driver passes (quoted folders, blanks, bytes
// above 0x7F).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Converter/driver/CXATools.h"
#include "Converter/driver/HostTools.h"
#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/KeilLinkTools.h"

namespace {

// The 33 ASCII control characters: 0x00 to 0x1F, then 0x7F. The NUL is put in by count, because a
// string built from the literal "\0" would be empty; appending to a std::string keeps it, so the
// table covers the NUL as well.
std::string controlCharacters() {
  std::string bytes(1, '\0');
  for (int c = 1; c < 0x20; ++c) bytes += static_cast<char>(c);
  return bytes + '\x7f';
}

struct Row {
  const char* tool;
  std::unique_ptr<BackEndTool> object;
  std::string refusedInFile;    // bytes refused anywhere in a file name
  std::string refusedInFolder;  // bytes refused anywhere in an include folder
};

// The tools get an empty search folder, since they are only asked about names and never run. The
// file and folder sets differ only for C51 and RC51: their include control joins folders with ';',
// so a ';' inside a folder would read as two folders. The linkers and librarians of Keil and RC51
// also refuse the comma.
std::vector<Row> rows() {
  const std::string control = controlCharacters();
  std::vector<Row> table;
  table.push_back({"C51 compiler", std::make_unique<C51Compiler>(""), "\"()" + control, "\"();" + control});
  table.push_back({"RC51 compiler", std::make_unique<RC51Compiler>(""), "\"()" + control, "\"();" + control});
  table.push_back({"C-XA compiler", std::make_unique<CXACompiler>(""), "\"" + control, "\"" + control});
  table.push_back({"Keil linker", std::make_unique<KeilLinker>("", false), "\"()," + control, "\"()," + control});
  table.push_back({"Keil librarian", std::make_unique<KeilLibrarian>("", true), "\"()," + control, "\"()," + control});
  table.push_back({"RC51 linker", std::make_unique<RC51Linker>("", true), "\"()," + control, "\"()," + control});
  table.push_back({"RC51 librarian", std::make_unique<RC51Librarian>(""), "\"()," + control, "\"()," + control});
  table.push_back({"C-XA linker", std::make_unique<CXALinker>("", true), "\"" + control, "\"" + control});
  table.push_back({"host compiler", std::make_unique<VC60Compiler>(""), "", ""});
  return table;
}

TEST(AcceptsName, EveryByteInAName) {
  for (const Row& row : rows()) {
    // The counter is an int, as a char could not hold 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      // The byte sits between other characters, so a '"' here is never part of a surrounding pair,
      // which NameForms covers. The blank in the folder must not lead to a refusal by itself.
      const std::string name = std::string("/my dir/a") + c + "b.c";
      SCOPED_TRACE(std::string(row.tool) + " byte " + std::to_string(byte));
      EXPECT_EQ(row.object->acceptsName(name), row.refusedInFile.find(c) == std::string::npos);
      EXPECT_EQ(row.object->acceptsName(name, NameUse::includeFolder),
                row.refusedInFolder.find(c) == std::string::npos);
    }
  }
}

TEST(AcceptsName, NameForms) {
  struct Case {
    std::string name;
    NameUse use;
    bool c51, cxa, keilLinker, host;
  };
  // One pair of quotes around the whole name is accepted, and the rest is judged by its content. A
  // lone '"' is both first and last character but no pair, so the 8051 tools refuse it. Quotes do
  // not rescue other bytes: "a,b.OBJ" is refused by the linker with or without them. A ';' is
  // refused by C51 only in an include folder.
  const Case cases[] = {
      {"", NameUse::file, true, true, true, true},
      {"main.c", NameUse::file, true, true, true, true},
      {"/home/ann/my project/main.c", NameUse::file, true, true, true, true},
      {"/home/ann/M\xc3\xbcller/\xe4.c", NameUse::file, true, true, true, true},
      {"\"C:\\Keil\\C51\\INC\"", NameUse::includeFolder, true, true, true, true},
      {"\"/inc with blank\"", NameUse::includeFolder, true, true, true, true},
      {"\"\"", NameUse::includeFolder, true, true, true, true},
      {"\"", NameUse::file, false, false, false, true},
      {"\"a\"b\"", NameUse::includeFolder, false, false, false, true},
      {"a\"", NameUse::file, false, false, false, true},
      {"\"a", NameUse::file, false, false, false, true},
      {"\"/inc(x)\"", NameUse::includeFolder, false, true, false, true},
      {"\"/inc;x\"", NameUse::includeFolder, false, true, true, true},
      {"/inc;x", NameUse::file, true, true, true, true},
      {"a,b.OBJ", NameUse::file, true, true, false, true},
      {"\"a,b.OBJ\"", NameUse::file, true, true, false, true},
      {"a\tb.c", NameUse::file, false, false, false, true},
      {"line\nbreak.c", NameUse::file, false, false, false, true},
  };
  C51Compiler c51("");
  CXACompiler cxa("");
  KeilLinker linker("", false);
  VC60Compiler host("");
  for (const Case& c : cases) {
    SCOPED_TRACE("name '" + c.name + "'");
    EXPECT_EQ(c51.acceptsName(c.name, c.use), c.c51);
    EXPECT_EQ(cxa.acceptsName(c.name, c.use), c.cxa);
    EXPECT_EQ(linker.acceptsName(c.name, c.use), c.keilLinker);
    EXPECT_EQ(host.acceptsName(c.name, c.use), c.host);
  }
}

}  // namespace
