// The output file and the make-style dependency list: rule heads, continued
// lines, quoting for make, -M/-MM/-MD/-MMD/-MG/-MT/-MS and the dependency
// environment variables; rules are checked by running the real make. Outputs
// far larger than the part the buffer keeps in memory come out whole, into
// files, appending descriptors and pipes.
#include "Converter/CppLib/tests/PpTestUtil.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace pptest;

namespace {

// Joins continued rule lines (the scratch folder's long path makes them
// wrap) so that rules can be compared as text.
std::string unfold(std::string s) {
  for (size_t at; (at = s.find(" \\\n ")) != std::string::npos;) s.erase(at + 1, 3);
  return s;
}

TEST(Dependencies, RuleForAllFilesOnStandardOutput) {
  Scratch sc;
  sc.write("sys/s.h", "s\n");
  sc.write("a.h", "#include <s.h>\n");
  sc.write("x.cpp", "#include \"a.h\"\n#include \"a.h\"\n");
  testing::internal::CaptureStdout();
  Result r = run(sc, {"-M", "-isystem", sc.path("sys"), sc.path("x.cpp")}, "");
  std::string deps = unfold(sc.strip(testing::internal::GetCapturedStdout()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(deps, "x.o: x.cpp a.h sys/s.h\n");
  testing::internal::CaptureStdout();
  r = run(sc, {"-MM", "-isystem", sc.path("sys"), sc.path("x.cpp")}, "");
  deps = unfold(sc.strip(testing::internal::GetCapturedStdout()));
  EXPECT_EQ(deps, "x.o: x.cpp a.h\n");
}

TEST(Dependencies, LongRulesAreContinuedAndMakeAcceptsThem) {
  Scratch sc;
  std::string text;
  for (int i = 0; i < 12; i++) {
    std::string name = "header_number_" + std::to_string(i) + ".h";
    sc.write(name, "\n");
    text += "#include \"" + name + "\"\n";
  }
  sc.write("my file.h", "\n");
  sc.write("cost$.h", "\n");
  text += "#include \"my file.h\"\n#include \"cost$.h\"\n";
  sc.write("x.c", text);
  std::string depsFile = sc.path("x.d");
  Result r = run(sc, {"-MD", depsFile, "-MT", "extra", "-MS", ".rel", sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string deps = sc.read("x.d");
  EXPECT_EQ(deps.rfind("x.rel extra: ", 0), 0u) << deps;
  EXPECT_NE(deps.find(" \\\n "), std::string::npos);
  EXPECT_NE(deps.find("my\\ file.h"), std::string::npos);
  EXPECT_NE(deps.find("cost$$.h"), std::string::npos);
  for (size_t pos = 0, end; (end = deps.find('\n', pos)) != std::string::npos; pos = end + 1)
    EXPECT_LE(end - pos, 72u) << deps;
  // -MD keeps the normal output.
  EXPECT_NE(r.out.find("# 1 \"x.c\""), std::string::npos);

  sc.write("Makefile", "include x.d\nx.rel:\n\t@echo $^\n");
  std::string out;
  int status = runProgram({"make", "-s", "-C", sc.dir(), "-f", "Makefile", "x.rel"}, &out);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("x.c "), std::string::npos) << out;
  EXPECT_NE(out.find("header_number_11.h"), std::string::npos) << out;
  EXPECT_NE(out.find("cost$.h"), std::string::npos) << out;
}

TEST(Dependencies, MissingHeadersWithMG) {
  Scratch sc;
  sc.write("x.c", "#include \"gen.h\"\n#include <sys_gen.h>\n");
  testing::internal::CaptureStdout();
  Result r = run(sc, {"-M", "-MG", "-I" + sc.path("inc"), sc.path("x.c")}, "");
  std::string deps = unfold(sc.strip(testing::internal::GetCapturedStdout()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(deps, "x.o: x.c gen.h sys_gen.h\n");
  // Without -MG a missing user header is an error and no rule is written.
  testing::internal::CaptureStdout();
  r = run(sc, {"-M", sc.path("x.c")}, "");
  deps = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(deps, "");
  // With -MM a missing system header is only a warning.
  sc.write("y.c", "#include <sys_gen.h>\n");
  testing::internal::CaptureStdout();
  r = run(sc, {"-MM", "-nostdinc", sc.path("y.c")}, "");
  deps = unfold(sc.strip(testing::internal::GetCapturedStdout()));
  EXPECT_EQ(r.err, "y.c:1: warning: No include path in which to find sys_gen.h\n");
  EXPECT_EQ(deps, "y.o: y.c\n");
}

TEST(Dependencies, ErrorsWriteNoDependencyFile) {
  Scratch sc;
  sc.write("x.c", "#error broken\n");
  Result r = run(sc, {"-MD", sc.path("x.d"), sc.path("x.c")});
  EXPECT_EQ(r.status, 33);
  EXPECT_FALSE(std::filesystem::exists(sc.path("x.d")));
}

TEST(Dependencies, FromTheEnvironment) {
  Scratch sc;
  sc.write("sys/s.h", "\n");
  sc.write("x.c", "#include <s.h>\n");
  sc.write("d.d", "old\n");
  setenv("DEPENDENCIES_OUTPUT", (sc.path("d.d") + " target.o").c_str(), 1);
  Result r = run(sc, {"-isystem", sc.path("sys"), sc.path("x.c")});
  unsetenv("DEPENDENCIES_OUTPUT");
  EXPECT_EQ(r.status, 0) << r.err;
  // Appended, user files only, with the given target.
  EXPECT_EQ(sc.strip(sc.read("d.d")), "old\ntarget.o:\n");
  setenv("SUNPRO_DEPENDENCIES", sc.path("e.d").c_str(), 1);
  r = run(sc, {"-isystem", sc.path("sys"), sc.path("x.c")});
  unsetenv("SUNPRO_DEPENDENCIES");
  EXPECT_EQ(unfold(sc.strip(sc.read("e.d"))), "x.o: x.c sys/s.h\n");
}

TEST(Output, QuotedNamesInMarkers) {
  Scratch sc;
  // The names are string literals: a backslash of the path is written twice.
  sc.write("x.c", "#line 1 \"C:\\\\src\\\\x.c\"\n#line 2 \"t\\\"ab\\x01\"\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_NE(r.out.find("# 1 \"C:\\\\src\\\\x.c\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("# 2 \"t\\\"ab\\001\"\n"), std::string::npos) << r.out;
}

TEST(Output, NamedOutputFileAndStandardOutput) {
  Scratch sc;
  sc.write("x.c", "hello\n");
  testing::internal::CaptureStdout();
  Result r = run(sc, {sc.path("x.c")}, "");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sc.strip(out), "# 1 \"x.c\"\nhello\n");
  r = run(sc, {"-o", sc.path("o.i"), sc.path("x.c")}, "");
  EXPECT_EQ(sc.strip(sc.read("o.i")), "# 1 \"x.c\"\nhello\n");
  r = run(sc, {sc.path("x.c")}, "no/such/dir/out.i");
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(r.err, "ecpp: no/such/dir/out.i: No such file or directory\n");
}

// A text of numbered declarations, many times the 64 KB the output buffer
// keeps in memory, with indented directives throughout (the blanks before a
// directive are taken back from the output), and the output expected of it.
struct LargeText {
  std::string source, expected;
};

LargeText largeText(int lines, size_t blankLineBytes) {
  LargeText t;
  t.expected = "# 1 \"x.c\"\n";
  for (int i = 0; i < lines; i++) {
    std::string n = std::to_string(i);
    if (i % 97 == 50) {
      t.source += "   \t  #define M" + n + " " + n + "\n";
      t.expected += "\n";
    } else if (i % 97 == 51) {
      t.source += "int w = M" + std::to_string(i - 1) + ";\n";
      t.expected += "int w = " + std::to_string(i - 1) + ";\n";
    } else {
      t.source += "int v" + n + ";\n";
      t.expected += "int v" + n + ";\n";
    }
  }
  // A line of blanks and comments longer than the buffer's usual size, then
  // a directive: the buffer fills while the line's blanks are in it.
  for (size_t n = 0; n < blankLineBytes; n += 6) t.source += " /**/\t";
  t.source += "#define LAST 7\nLAST\n";
  t.expected += "\n7\n";
  return t;
}

TEST(LargeOutput, ComesOutWholeInFilesAndDescriptors) {
  Scratch sc;
  LargeText t = largeText(60000, 200000);
  sc.write("x.c", t.source);
  ASSERT_GT(t.expected.size(), 10u * 64 * 1024);
  // Named output file.
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == t.expected) << "output of " << r.out.size() << " bytes differs";
  // A descriptor opened for appending, which the kernel's file-to-file copy
  // does not take: the text goes through a buffer instead.
  const std::string prefix = "kept\n";
  sc.write("append.i", prefix);
  int fd = open(sc.path("append.i").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  std::string main = sc.path("x.c");
  char* argv[] = {const_cast<char*>("cpp.exe"), main.data(), nullptr};
  EXPECT_EQ(pp_run(2, argv, fd, nullptr), 0);
  std::string appended = sc.strip(sc.read("append.i"));
  EXPECT_TRUE(appended == prefix + t.expected) << "output of " << appended.size() << " bytes differs";
  // Standard output of the program, a pipe.
  std::string piped;
  EXPECT_EQ(runProgram({ECPP_PATH, sc.path("x.c")}, &piped), 0);
  EXPECT_TRUE(sc.strip(piped) == t.expected) << "output of " << piped.size() << " bytes differs";
}

// The spool of a large output and the folders of the include chain opened
// for look-ups are given back with the run, whether the run ends normally,
// with errors, without writing the text (-M), or through the fatal error of
// a write that fails.
TEST(LargeOutput, RunsLeaveNoDescriptorBehind) {
  Scratch sc;
  sc.write("inc/h.h", "int fromHeader;\n");
  sc.write("x.c", "#include <h.h>\n" + largeText(20000, 10).source);
  sc.write("bad.c", largeText(20000, 10).source + "#error stop\n");
  auto openDescriptors = [] {
    auto it = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(begin(it), end(it));
  };
  std::string main = sc.path("x.c"), inc = "-I" + sc.path("inc");
  char* argv[] = {const_cast<char*>("cpp.exe"), inc.data(), main.data(), nullptr};
  run(sc, {inc, sc.path("x.c")});
  auto before = openDescriptors();
  for (int i = 0; i < 20; i++) {
    Result r = run(sc, {inc, sc.path("x.c")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("int fromHeader;"), std::string::npos);
    EXPECT_EQ(run(sc, {sc.path("bad.c")}).status, 33);
    EXPECT_EQ(run(sc, {"-M", inc, sc.path("x.c")}).status, 0);
    int readOnly = open(sc.path("x.c").c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pp_run(3, argv, readOnly, nullptr), 33);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cpp.exe: stdout: Bad file descriptor\n");
  }
  pp_reset();
  EXPECT_LE(openDescriptors(), before);
}

// Under -M the text is not written, however large: only the rule is.
TEST(LargeOutput, SuppressedTextStaysUnwritten) {
  Scratch sc;
  sc.write("x.c", largeText(30000, 10).source);
  std::string out;
  EXPECT_EQ(runProgram({ECPP_PATH, "-M", sc.path("x.c")}, &out), 0);
  EXPECT_EQ(sc.strip(out), "x.o: x.c\n");
}

// Large sources are mapped rather than read (from 2 MB on, on a huge-page
// boundary); their line ends and a missing final newline are treated as in
// a small file.
TEST(LargeInput, MappedSourcesReadLikeSmallOnes) {
  struct Case {
    size_t bytes;
    const char* lineEnd;
    bool finalNewline;
  };
  const Case cases[] = {
      {300u << 10, "\n", true},   {300u << 10, "\r\n", false},
      {5u << 19, "\n", false},    {5u << 19, "\r\n", true},
      {(4u << 20) - 1, "\n", false},  // the appended newline ends a page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes, CR LF " << (c.lineEnd[0] == '\r')
                                    << ", final newline " << c.finalNewline);
    Scratch sc;
    std::string source, expected = "# 1 \"x.c\"\n";
    for (int i = 0; source.size() + 40 < c.bytes; i++) {
      std::string line = "int v" + std::to_string(i) + ";";
      source += line + c.lineEnd;
      expected += line + "\n";
    }
    // The last line is padded with blanks to make the file exactly c.bytes long.
    size_t end = c.finalNewline ? std::strlen(c.lineEnd) : 0;
    std::string last = "int last;";
    last += std::string(c.bytes - source.size() - last.size() - end, ' ');
    source += last + (c.finalNewline ? c.lineEnd : "");
    expected += last + "\n";
    ASSERT_EQ(source.size(), c.bytes);
    sc.write("x.c", source);
    Result r = run(sc, {sc.path("x.c")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == expected) << "output of " << r.out.size() << " bytes, expected "
                                   << expected.size();
  }
}

}  // namespace
