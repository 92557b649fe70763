// The sdcc-backed C51 stand-in of sdcc51/ (a test double: Keil C51 cannot
// run here, so sdcc compiles the C file after a line filter and a prelude
// that map C51's forms). It runs behind the driver's own C51 compiler tool,
// as a translation's C file would reach it: the object it writes must be
// sdcc's, its messages must reach the message list in C51's forms with the
// source lines of the line directives, and its exit code must follow C51's
// (0 clean, 1 warnings, 2 errors).
#include <gtest/gtest.h>

#include <string>

#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/tests/ToolTestUtil.h"
#include "Converter/frontend/Library.h"

namespace {

using namespace tooltest;

std::string standInFolder() { return SDCC51_DIR; }
std::string fixture(const std::string& name) { return standInFolder() + "/fixtures/" + name; }

struct Compiled {
  int code = -1;
  std::string output;
};

// Compiles `file` with the C51 tool found in the stand-in's folder.
Compiled compile(const std::string& file, const std::string& object, const std::string& listingBase = "",
            const std::string& includeDir = "", const std::string& define = "") {
  C51Compiler compiler(standInFolder());
  compiler.setOutputDir(fs::path(object).parent_path().string() + "/");
  if (!define.empty()) compiler.addDefine(define);
  if (!includeDir.empty()) compiler.addIncludeDir(includeDir);
  compiler.markFixedArguments();
  compiler.setInputFile(file);
  compiler.setOutputFile(object);
  if (!listingBase.empty()) {
    compiler.setListing(listingBase, file);
    compiler.listingWanted = true;
  }
  compiler.translatedSource = true;
  Compiled run;
  testing::internal::CaptureStdout();
  run.code = compiler.run();
  run.output = testing::internal::GetCapturedStdout();
  return run;
}

class SdccC51 : public ::testing::Test {
 protected:
  void SetUp() override { cpppState().messages.clear(); }
  void TearDown() override { cpppState().messages.clear(); }
  ScratchFolder scratch;
};

// Memory spaces, a code table, bit variables, variables at absolute
// addresses, sfr and sbit, an interrupt function with a register bank, a
// hoisted local static and a reentrant function: the forms C51 takes.
TEST_F(SdccC51, KeilFormsCompileToAnSdccObject) {
  const std::string object = scratch / "spaces.obj";
  fs::copy_file(fixture("spaces.c"), scratch / "spaces.c");
  const Compiled run = compile(scratch / "spaces.c", object, "spaces");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("C51 COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)"), std::string::npos)
      << run.output;
  EXPECT_TRUE(cpppState().messages.empty());
  // sdcc's relocatable object starts with its header record.
  EXPECT_EQ(readFile(object).substr(0, 2), "XH");
  EXPECT_NE(readFile(object).find("_timer0"), std::string::npos);
  // The listing carries sdcc's code behind C51's marker line.
  EXPECT_NE(readFile(scratch / "spaces.lst").find("ASSEMBLY LISTING OF GENERATED OBJECT CODE"), std::string::npos);
}

// Bits named by a register or a bdata variable with a position, and a task
// function: the stand-in gives each bit its address (the register's, or
// the bdata byte's from 0x20 on, times eight), which sdcc's object defines.
TEST_F(SdccC51, BitsOfNamedRegistersAndBdataVariablesGetTheirAddresses) {
  const std::string object = scratch / "bits.obj";
  fs::copy_file(fixture("bits.c"), scratch / "bits.c");
  const Compiled run = compile(scratch / "bits.c", object);
  EXPECT_EQ(run.code, 0) << run.output;
  const std::string records = readFile(object);
  const struct {
    const char* symbol;
    const char* address;
  } cases[] = {
      {"__8__0RI", "000098"},          {"__77__0TI", "000099"}, {"_EA", "0000AF"},
      {"__11__0events", "000020"},     {"_flags", "000021"},    {"__48__0tickEvent", "000000"},
      {"__80__0slowEvent", "000007"},  {"_ready", "00000A"},    {"_blinker", "000000"},
  };
  for (const auto& c : cases)
    EXPECT_NE(records.find(std::string("S ") + c.symbol + " Def" + c.address), std::string::npos)
        << c.symbol << "\n" << records;
}

// DEFINE and INCDIR reach sdcc; a folder name with a blank stays whole.
TEST_F(SdccC51, DefinesAndIncludeFolders) {
  writeFile(scratch / "inc dir/limits51.h", "#define LIMIT_BASE 40\n");
  writeFile(scratch / "uses.c", "#include \"limits51.h\"\nint limit(void) { return LIMIT_BASE + EXTRA; }\n");
  const Compiled run = compile(scratch / "uses.c", scratch / "uses.obj", "", scratch / "inc dir", "EXTRA=2");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(fs::exists(scratch / "uses.obj"));
  // Without them the same file does not compile.
  EXPECT_EQ(compile(scratch / "uses.c", scratch / "bare.obj").code, 2);
}

TEST_F(SdccC51, MessagesInC51FormsAndExitCodes) {
  struct Case {
    const char* file;
    int code;
    bool objectWritten;
    std::vector<std::pair<int, int64_t>> messages;  // kind, line
    const char* file_in_messages;
  } cases[] = {
      {"broken.c", 2, false, {{1, 4}, {1, 40}}, "broken.cpp"},
      {"warned.c", 1, true, {{0, 2}}, "warned.cpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    cpppState().messages.clear();
    const std::string object = scratch / (std::string(c.file) + ".obj");
    const Compiled run = compile(fixture(c.file), object);
    EXPECT_EQ(run.code, c.code) << run.output;
    EXPECT_EQ(fs::exists(object), c.objectWritten);
    ASSERT_EQ(cpppState().messages.size(), c.messages.size()) << run.output;
    for (size_t i = 0; i < c.messages.size(); ++i) {
      const MessageRecord& record = cpppState().messages[i];
      EXPECT_EQ(record.kind, c.messages[i].first) << record.text;
      EXPECT_EQ(record.line, c.messages[i].second) << record.text;
      EXPECT_EQ(record.file, c.file_in_messages) << record.text;
    }
  }
  // A syntax error carries C51's number for it.
  EXPECT_NE(compile(fixture("broken.c"), scratch / "again.obj").output.find(
                "*** ERROR C141 IN LINE 40 OF broken.cpp: syntax error near "),
            std::string::npos);
  // A source that cannot be read is a fatal error, and no object.
  cpppState().messages.clear();
  const Compiled missing = compile(scratch / "absent.c", scratch / "absent.obj");
  EXPECT_EQ(missing.code, 2);
  EXPECT_FALSE(fs::exists(scratch / "absent.obj"));
  ASSERT_EQ(cpppState().messages.size(), 1u) << missing.output;
  EXPECT_EQ(cpppState().messages[0].kind, 1);
}

}  // namespace
