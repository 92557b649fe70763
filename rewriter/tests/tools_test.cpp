// The developer tools as programs: demangle-name prints one line per name,
// unfurl-rewrite calls the form its options name and prints the result.
#include "debug/loader/tests/RunProgram.h"
#include "rewriter/tests/RewriteFixture.h"

namespace {

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(RewriteTest, DemangleNameTool) {
  ASSERT_EQ(RunProgram({DEMANGLE_NAME_PATH, "get__C3FooFi", "main", "_63_f__Fi"}, Path("out.txt")), 0);
  EXPECT_EQ(ReadText(Path("out.txt")), "Foo::get(int) const\nmain\nf(int)\n");
  EXPECT_EQ(RunProgram({DEMANGLE_NAME_PATH}, Path("none.txt")), 2);
}

TEST_F(RewriteTest, UnfurlRewriteToolForms) {
  OmfBuilder b;
  b.Record(0x70, OmfPayload().Byte(1).Bytes({0, 0, 0, 0, 0}).Name("m.c"))
      .Scope(0, "M")
      .Symbols(1, {{"GET__C3FOOFI", 0x20, 0x100}})
      .Lines({{0, 0x10, 1}, {0, 0x12, 2}})
      .Scope(2, "f__Fi");
  std::string in = Path("in.abs");
  auto run = [&](std::vector<std::string> options) {
    WriteBytes(in, b.file);
    std::vector<std::string> args{UNFURL_REWRITE_PATH};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(in);
    int status = RunProgram(args, Path("out.txt"));
    EXPECT_EQ(ReadText(Path("out.txt")), status == 0 ? "rewrite 1\n" : "rewrite 0\n");
    return status;
  };
  // The two-path form: the input stays.
  EXPECT_EQ(run({"--out", Path("copy.abs")}), 0);
  EXPECT_EQ(ReadBytes(in), b.file);
  EXPECT_EQ(Records(ReadBytes(Path("copy.abs")))[4].Text(2), "f(int)");
  // The plain form: 0x12 stays, so the upper-case symbol is as it was.
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(Records(ReadBytes(in))[2].type, 0x12);
  // The names form: the known name restores the symbol before demangling.
  WriteText(Path("names.txt"), "get__C3FooFi\r\n");
  EXPECT_EQ(run({"--names", Path("names.txt")}), 0);
  EXPECT_EQ(Records(ReadBytes(in))[2].Text(7), "Foo::get(int) const");
  // The IDE's form with flag 0 is the plain pass.
  EXPECT_EQ(run({"--flag", "0"}), 0);
  EXPECT_EQ(Records(ReadBytes(in))[0].Text(7), "m.c");
  // The table pass with a fix-line file: line 1 maps to 0, line 2 to 7;
  // the module's source name follows its begin.
  WriteText(Path("m.fix"), FixLineFile(".\\m.c", {0, 7}));
  EXPECT_EQ(run({"--fixlines", Path("m.fix")}), 0);
  std::vector<OmfRecord> r = Records(ReadBytes(in));
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[2].Text(4), ".\\m.cpp");
  ASSERT_EQ(r[4].type, 0x12);
  EXPECT_EQ(r[4].payload, std::vector<uint8_t>({3, 0, 0x12, 0, 7, 0}));
  // A missing file gives 0 and exit status 1; a wrong command line 2.
  EXPECT_EQ(RunProgram({UNFURL_REWRITE_PATH, Path("none.abs")}, Path("out.txt")), 1);
  EXPECT_EQ(ReadText(Path("out.txt")), "rewrite 0\n");
  EXPECT_EQ(RunProgram({UNFURL_REWRITE_PATH, "--bogus", in}, Path("out.txt")), 2);
}
