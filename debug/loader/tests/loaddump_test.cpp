// The loaddump tool: its output lines, its exit codes and its code image.
#include <fstream>
#include <iterator>

#include "debug/loader/tests/LoadSession.h"
#include "debug/loader/tests/RunProgram.h"

namespace {

// Opens in binary mode so that a code image comes back byte for byte, with no line-end
// translation. A file that cannot be opened gives an empty string, so the caller's comparisons
// fail instead of this function.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using Loaddump = LoadSession;

TEST_F(Loaddump, PrintsTheTablesAndTheResult) {
  std::string out = Temp("loaddump.txt");
  std::string image = Temp("image.bin");
  std::string omf = Source("tests/fixtures/twomodule/main.omf");
  // RunProgram sends standard output to the file named by its second argument and returns the exit
  // code. ASSERT stops here on failure, because the searches below need that output.
  ASSERT_EQ(RunProgram({LOADDUMP_FILE, "--image", image, omf}, out), 0);
  std::string text = ReadText(out);
  // The newline inside the searched text makes the match run to the end of a line, so "module
  // util2" would not pass.
  EXPECT_NE(text.find("module util\n"), std::string::npos);
  EXPECT_NE(text.find("scope scale 0x84 0x9F\n"), std::string::npos);
  EXPECT_NE(text.find("symbol total 2 0x8 byte\n"), std::string::npos);
  EXPECT_NE(text.find("line util 4 0x84\n"), std::string::npos);
  EXPECT_NE(text.find("frame 0x0 0xC0\n"), std::string::npos);
  EXPECT_NE(text.find("file " + omf + "\n"), std::string::npos);
  // rfind takes the last "result " and substr runs to the end of the text, so this also proves
  // that nothing is printed after the result line.
  EXPECT_EQ(text.substr(text.rfind("result ")), "result 0 (success)\n");
  std::string code = ReadText(image);
  // This has to hold before code[0xFFFF] is read, as that index is valid only in a full 64 KiB
  // image.
  ASSERT_EQ(code.size(), 0x10000u);
  EXPECT_EQ(static_cast<unsigned char>(code[0xFFFF]), 0xFF);  // nothing loaded there

  // The HEX file gives the same image.
  std::string hexImage = Temp("hex-image.bin");
  // The result code 21 still counts as success for the exit status, which stays 0. The file at out
  // is written again by this run.
  ASSERT_EQ(RunProgram({LOADDUMP_FILE, "-v", "8", "--image", hexImage, Source("tests/fixtures/twomodule/main.ihx")}, out), 0);
  EXPECT_EQ(ReadText(out), "result 21 (HEX file loaded)\n");  // a HEX file has no tables
  // EXPECT_TRUE on the comparison keeps a mismatch from printing two 64 KiB strings.
  EXPECT_TRUE(ReadText(hexImage) == code);
}

// The tables are still built, as the scope line shows, while the image file is written at full
// size with each byte left at 0xFF.
TEST_F(Loaddump, SymbolsOnlyLoadsNoCode) {
  std::string out = Temp("symbols.txt");
  std::string image = Temp("symbols.bin");
  ASSERT_EQ(RunProgram({LOADDUMP_FILE, "--symbols-only", "--image", image, Source("tests/fixtures/onefile/counter.omf")}, out), 0);
  EXPECT_NE(ReadText(out).find("scope main 0x78 0xB8\n"), std::string::npos);
  EXPECT_EQ(ReadText(image), std::string(0x10000, '\xFF'));
}

TEST_F(Loaddump, FailuresExitWithOneAndNameTheResult) {
  std::string out = Temp("fail.txt");
  std::string err = Temp("fail.err");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* lastLine;  // of standard output, and in the error message
  } cases[] = {
      {"a missing file", {Temp("missing.omf")}, 1, "result 6 (file cannot be opened)"},
      {"a vendor that is not read", {"-v", "18", Source("tests/fixtures/onefile/counter.omf")}, 1,
       "result 4 (format error)"},
      {"an OMF file read as HEX", {"-v", "8", Source("tests/fixtures/onefile/counter.omf")}, 1,
       "result 4 (format error)"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{LOADDUMP_FILE};
    // The program's path must come first, so the arguments of the case are appended behind it.
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunProgram(args, out, err), c.status);
    std::string text = ReadText(out);
    EXPECT_EQ(text.substr(text.rfind("result ")), std::string(c.lastLine) + "\n");
    // No newline is searched for here, since the error message may have more text around the
    // result.
    EXPECT_NE(ReadText(err).find(c.lastLine), std::string::npos) << ReadText(err);
  }
  // Bad usage exits with 2, apart from the 1 of a failed load. The cases are no arguments, a
  // vendor that is not a number, an empty one, a negative one and an unknown option. Taking wrong
  // by value allows the program's path to be inserted.
  for (std::vector<std::string> wrong : {std::vector<std::string>{}, {"-v", "x", "a.omf"}, {"-v", "", "a.omf"},
                                         {"-v", "-1", "a.omf"}, {"--frobnicate", "a.omf"}}) {
    wrong.insert(wrong.begin(), LOADDUMP_FILE);
    EXPECT_EQ(RunProgram(wrong, out, err), 2);
    EXPECT_NE(ReadText(err).find("usage: loaddump"), std::string::npos);
  }
}

// Without -v a file named .hex or .ihx (in any case) is read as Intel HEX;
// any other name as OMF-51, and -v overrides the name.
TEST_F(Loaddump, TheFileNameChoosesHexWithoutAVendor) {
  std::string hex = ReadText(Source("tests/fixtures/onefile/counter.ihx"));
  std::string omf = ReadText(Source("tests/fixtures/onefile/counter.omf"));
  // The same two byte strings appear under different names, so the name or the -v option alone
  // decides the outcome: HEX text called prog.abs goes to the OMF reader and fails, while OMF
  // bytes called prog.hex load with -v 0.
  struct Case {
    std::string name, bytes;
    std::vector<std::string> options;
    const char* result;
  } cases[] = {
      {"prog.ihx", hex, {}, "result 21 (HEX file loaded)"},
      {"PROG.HEX", hex, {}, "result 21 (HEX file loaded)"},
      {"prog.Hex", hex, {}, "result 21 (HEX file loaded)"},
      {"prog.omf", omf, {}, "result 0 (success)"},
      {"prog.abs", hex, {}, "result 4 (format error)"},
      {"prog.hex", omf, {"-v", "0"}, "result 0 (success)"},
  };
  std::string out = Temp("named.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = WriteText(c.bytes, c.name);
    std::vector<std::string> args{LOADDUMP_FILE};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(path);
    // The exit status is not checked, because the cases mix loads that succeed with one that
    // fails.
    RunProgram(args, out);
    std::string text = ReadText(out);
    EXPECT_EQ(text.substr(text.rfind("result ")), std::string(c.result) + "\n");
  }
}

TEST_F(Loaddump, HelpExplainsVendorsSpacesAndUnsetAddresses) {
  std::string out = Temp("help.txt");
  ASSERT_EQ(RunProgram({LOADDUMP_FILE, "--help"}, out), 0);
  std::string text = ReadText(out);
  for (const char* part : {"usage: loaddump", "10  IEEE-695", "8  Intel HEX", ".ihx", "0xFFFFFFFF", "13 code",
                           "symbol NAME SPACE ADDRESS TYPE", "result N (NAME)"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
