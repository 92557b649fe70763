// The loaddump tool: its output lines, its exit codes and its code image.
#include <fstream>
#include <iterator>

#include "debug/loader/tests/LoadSession.h"
#include "debug/loader/tests/RunProgram.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using Loaddump = LoadSession;

TEST_F(Loaddump, PrintsTheTablesAndTheResult) {
  std::string out = Temp("loaddump.txt");
  std::string image = Temp("image.bin");
  std::string omf = Source("tests/fixtures/twomodule/main.omf");
  ASSERT_EQ(RunProgram({LOADDUMP_FILE, "--image", image, omf}, out), 0);
  std::string text = ReadText(out);
  EXPECT_NE(text.find("module util\n"), std::string::npos);
  EXPECT_NE(text.find("scope scale 0x84 0x9F\n"), std::string::npos);
  EXPECT_NE(text.find("symbol total 2 0x8 byte\n"), std::string::npos);
  EXPECT_NE(text.find("line util 4 0x84\n"), std::string::npos);
  EXPECT_NE(text.find("frame 0x0 0xC0\n"), std::string::npos);
  EXPECT_NE(text.find("file " + omf + "\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 9), "result 0\n");
  std::string code = ReadText(image);
  ASSERT_EQ(code.size(), 0x10000u);
  EXPECT_EQ(static_cast<unsigned char>(code[0xFFFF]), 0xFF);  // nothing loaded there

  // The HEX file gives the same image.
  std::string hexImage = Temp("hex-image.bin");
  ASSERT_EQ(RunProgram({LOADDUMP_FILE, "-v", "8", "--image", hexImage, Source("tests/fixtures/twomodule/main.ihx")}, out), 0);
  EXPECT_EQ(ReadText(out), "result 21\n");  // a HEX file has no tables
  EXPECT_TRUE(ReadText(hexImage) == code);
}

TEST_F(Loaddump, SymbolsOnlyLoadsNoCode) {
  std::string out = Temp("symbols.txt");
  std::string image = Temp("symbols.bin");
  ASSERT_EQ(RunProgram({LOADDUMP_FILE, "--symbols-only", "--image", image, Source("tests/fixtures/onefile/counter.omf")}, out), 0);
  EXPECT_NE(ReadText(out).find("scope main 0x78 0xB8\n"), std::string::npos);
  EXPECT_EQ(ReadText(image), std::string(0x10000, '\xFF'));
}

TEST_F(Loaddump, FailuresExitWithOne) {
  std::string out = Temp("fail.txt");
  EXPECT_EQ(RunProgram({LOADDUMP_FILE, Temp("missing.omf")}, out), 1);
  EXPECT_EQ(ReadText(out).substr(ReadText(out).size() - 9), "result 6\n");
  EXPECT_EQ(RunProgram({LOADDUMP_FILE, "-v", "18", Source("tests/fixtures/onefile/counter.omf")}, out), 1);
  EXPECT_NE(ReadText(out).find("result 4\n"), std::string::npos);
  EXPECT_EQ(RunProgram({LOADDUMP_FILE}, out), 2);
  EXPECT_EQ(RunProgram({LOADDUMP_FILE, "-v", "x", "a.omf"}, out), 2);
  EXPECT_EQ(RunProgram({LOADDUMP_FILE, "--frobnicate", "a.omf"}, out), 2);
}

}  // namespace
