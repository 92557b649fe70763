// The command parser of pathwise-debug: each command's arguments, and the
// malformed ones it refuses before anything runs.
#include <gtest/gtest.h>

#include <string>

#include "debug/engine/tools/DebugCommands.h"

namespace {

using pathwise_debug::Command;
using pathwise_debug::CommandKind;

// Blank pieces between separators are dropped and each command is trimmed, including the carriage
// return of a CRLF line end, but the blank inside "list a.c:1-2" stays.
TEST(DebugCommands, SplitsOnSemicolonsAndLines) {
  EXPECT_EQ(pathwise_debug::SplitCommands(" modules ;\n\n regs\r\nlist a.c:1-2;;"),
            (std::vector<std::string>{"modules", "regs", "list a.c:1-2"}));
  // Input of separators and blanks alone gives an empty list, not one empty command.
  EXPECT_TRUE(pathwise_debug::SplitCommands(" ; \n\t").empty());
}

// Each row states the whole expected result, so fields a command does not use are checked to hold
// their empty values too.
TEST(DebugCommands, ParsesEveryCommand) {
  struct Case {
    const char* text;
    CommandKind kind;
    std::string file;
    // A single line fills both ends: "list util.c:4" gives 4 and 4, "list util.c:2-9" gives 2 and
    // 9. Commands without a line leave 0, which is refused as a line number in the test below.
    unsigned first, last;
    uint32_t address, length;
    std::string argument;
    LOCATE space;
  };
  // The line number follows the last colon, so the drive colon of "C:\src\a.c:3" stays in the file
  // name. "mem xdata:0xFFF0:16" is a boundary case: its last byte is 0xFFF0 + 16 - 1 = 0xFFFF.
  const Case cases[] = {
      {"modules", CommandKind::Modules, "", 0, 0, 0, 0, "", LOC_NONE},
      {"line main.c:17", CommandKind::Line, "main.c", 17, 17, 0, 0, "", LOC_NONE},
      {"line C:\\src\\a.c:3", CommandKind::Line, "C:\\src\\a.c", 3, 3, 0, 0, "", LOC_NONE},
      {"list util.c:2-9", CommandKind::List, "util.c", 2, 9, 0, 0, "", LOC_NONE},
      {"list util.c:4", CommandKind::List, "util.c", 4, 4, 0, 0, "", LOC_NONE},
      {"where 0x86", CommandKind::Where, "", 0, 0, 0x86, 0, "", LOC_NONE},
      {"pc 134", CommandKind::Pc, "", 0, 0, 134, 0, "", LOC_NONE},
      {"print  X:0x100 ", CommandKind::Print, "", 0, 0, 0, 0, "X:0x100", LOC_NONE},
      {"symbols", CommandKind::Symbols, "", 0, 0, 0, 0, "", LOC_NONE},
      {"locals", CommandKind::Locals, "", 0, 0, 0, 0, "", LOC_NONE},
      {"asm 0x300 MOV A, #12", CommandKind::Asm, "", 0, 0, 0x300, 0, "MOV A, #12", LOC_NONE},
      {"mem xdata:0xFFF0:16", CommandKind::Mem, "", 0, 0, 0xFFF0, 16, "xdata", LOC_XDATA},
      {"mem sfr:0x80:0x80", CommandKind::Mem, "", 0, 0, 0x80, 0x80, "sfr", LOC_SFR},
      {"regs", CommandKind::Regs, "", 0, 0, 0, 0, "", LOC_NONE},
      {"go", CommandKind::Go, "", 0, 0, 0, 0, "", LOC_NONE},
      {"stepi", CommandKind::Stepi, "", 0, 0, 0, 0, "", LOC_NONE},
      {"run-to main.c:19", CommandKind::RunTo, "main.c", 19, 19, 0, 0, "", LOC_NONE},
      {"break 19", CommandKind::Break, "", 19, 19, 0, 0, "", LOC_NONE},
      {"clear 0x93", CommandKind::Clear, "", 0, 0, 0x93, 0, "", LOC_NONE},
      {"trace 12", CommandKind::Trace, "", 0, 0, 0, 12, "", LOC_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Command command;
    std::string error;
    // A failed parse ends the test here, so the fields below are compared only after a success.
    ASSERT_TRUE(pathwise_debug::ParseCommand(c.text, command, error)) << error;
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.file, c.file);
    EXPECT_EQ(command.first, c.first);
    EXPECT_EQ(command.last, c.last);
    EXPECT_EQ(command.address, c.address);
    EXPECT_EQ(command.length, c.length);
    EXPECT_EQ(command.argument, c.argument);
    EXPECT_EQ(command.space, c.space);
    // For break and clear the spelling decides: "break 19" is a line, "clear 0x93" an address.
    // "where" and "pc" fill the address but leave this flag unset.
    EXPECT_EQ(command.byAddress, std::string(c.text) == "clear 0x93");
  }
}

TEST(DebugCommands, RefusesMalformedArguments) {
  const char* const bad[] = {"frob",           "Modules",         "modules now",      "line",
                             "line main.c",    "line main.c:0",   "line main.c:x",    "line :5",
                             "line main.c:65536", "line main.c:-1", "list a.c:5-3",   "list a.c:5-",
                             "list a.c:1-2-3", "where",           "where 0x1000000",  "where -1",
                             "where 12x",      "pc",              "print",            "asm 0x10",
                             "asm zz NOP",     "mem",             "mem foo:0:1",      "mem xdata:0xFFFF:2",
                             "mem sfr:0x10:1", "mem data:0:",     "mem data",         "regs A",
                             "go now",         "run-to",          "run-to main.c",    "break 0",
                             "break x.c:0",    "clear 0x",        "clear 0x1000000",  "break -3",
                             "trace",          "trace 0",         "trace 1x",         "trace 65536"};
  for (const char* text : bad) {
    // Both objects are new for each row, so a message from an earlier row cannot satisfy the check
    // for a non-empty error.
    Command command;
    std::string error;
    EXPECT_FALSE(pathwise_debug::ParseCommand(text, command, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
