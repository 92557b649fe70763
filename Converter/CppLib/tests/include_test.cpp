// #include, #include_next and #import: the search through the include chain
// (-I, -I-, -isystem, -idirafter, the including file's folder), the bracket
// cache, guards and "#pragma once", header.map remapping, markers with their
// flags, and the failures (missing file, folder, recursion).
#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

TEST(Include, MarkersAroundAnIncludedFile) {
  Scratch sc;
  sc.write("a.h", "int a;\n");
  sc.write("x.c", "#include \"a.h\"\nint x;\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n# 1 \"a.h\" 1\nint a;\n# 2 \"x.c\" 2\nint x;\n");
}

TEST(Include, EmptyFileGivesOnlyItsMarkers) {
  Scratch sc;
  sc.write("e.h", "");
  sc.write("x.c", "#include \"e.h\"\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.out, "# 1 \"x.c\"\n# 1 \"e.h\" 1\n# 2 \"x.c\" 2\n");
}

TEST(Include, QuoteSearchStartsInTheIncludingFilesFolder) {
  Scratch sc;
  sc.write("sub/a.h", "#include \"b.h\"\n");
  sc.write("sub/b.h", "sub_b\n");
  sc.write("b.h", "top_b\n");
  sc.write("x.c", "#include \"sub/a.h\"\n#include \"b.h\"\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out), "sub_b top_b");
}

TEST(Include, SplitChainWithIMinus) {
  Scratch sc;
  sc.write("a/x.h", "a_quote\n");
  sc.write("b/x.h", "b_dir\n");
  sc.write("src/x.h", "src_dir\n");
  sc.write("src/main.c", "#include \"x.h\"\n#include <x.h>\n");
  std::string a = "-I" + sc.path("a"), b = "-I" + sc.path("b");
  Result r = run(sc, {a, "-I-", b, sc.path("src/main.c")});
  EXPECT_EQ(tokenText(r.out), "a_quote b_dir");
  r = run(sc, {a, b, sc.path("src/main.c")});
  EXPECT_EQ(tokenText(r.out), "src_dir a_quote");
  // -Idir -I- -Idir acts as -I- -Idir: the second names the bracket start.
  r = run(sc, {b, "-I-", b, sc.path("src/main.c")});
  EXPECT_EQ(tokenText(r.out), "b_dir b_dir");
}

TEST(Include, DuplicateAndMissingDirectoriesAreDropped) {
  Scratch sc;
  sc.write("x.c", "x\n");
  std::string a = sc.path("a");
  sc.write("a/keep", "");
  Result r = run(sc, {"-v", "-nostdinc", "-I" + a, "-I" + a, "-I" + sc.path("nothere"),
                      "-I-", "-I-", "-I\"" + a + "/\"", sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  // One entry for a; after -I- the repeated a becomes the bracket start.
  EXPECT_NE(r.err.find("#include \"...\" search starts here:\n"
                       "#include <...> search starts here:\n a\nEnd of search list.\n"),
            std::string::npos)
      << r.err;
}

TEST(Include, FolderListsSplitAtSemicolonsAndColons) {
  Scratch sc;
  sc.write("p/one.h", "one\n");
  sc.write("q/two.h", "two\n");
  sc.write("r/three.h", "three\n");
  sc.write("x.c", "#include <one.h>\n#include <two.h>\n#include <three.h>\n");
  setenv("CPATH", (sc.path("p") + ";" + sc.path("q") + ":" + sc.path("r")).c_str(), 1);
  Result r = run(sc, {sc.path("x.c")});
  Result without = run(sc, {"-nostdinc", sc.path("x.c")});
  unsetenv("CPATH");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out), "one two three");
  EXPECT_EQ(without.status, 33);
}

// A main file and a header that are pipes, not regular files: their size is
// unknown, so they are read in pieces into a buffer that grows (from 20
// bytes for the main file, 2000 for a header) until the writer closes.
TEST(Include, SourcesThatAreNoRegularFileAreReadInPieces) {
  Scratch sc;
  std::string mainText, headerText;
  for (int i = 0; i < 300; i++) mainText += "int m" + std::to_string(i) + ";\n";
  mainText += "#include \"h.fifo\"\nend\n";
  for (int i = 0; i < 900; i++) headerText += "int h" + std::to_string(i) + ";\n";
  headerText += "last";  // no final newline: one is added
  ASSERT_EQ(mkfifo(sc.path("x.fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(sc.path("h.fifo").c_str(), 0600), 0);
  auto feed = [](std::string path, std::string text) {
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    for (size_t at = 0; at < text.size();) {
      ssize_t n = write(fd, text.data() + at, std::min<size_t>(777, text.size() - at));
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    close(fd);
  };
  std::thread mainWriter(feed, sc.path("x.fifo"), mainText);
  std::thread headerWriter(feed, sc.path("h.fifo"), headerText);
  Result r = run(sc, {sc.path("x.fifo")});
  mainWriter.join();
  headerWriter.join();
  EXPECT_EQ(r.status, 0) << r.err;
  std::string want = mainText.substr(0, mainText.find("#include")) + headerText + "\nend\n";
  EXPECT_EQ(tokenText(r.out), tokenText(want));
  EXPECT_NE(r.out.find("# 1 \"h.fifo\" 1\nint h0;"), std::string::npos);
  EXPECT_NE(r.out.find("# 302 \"x.fifo\" 2\nend\n"), std::string::npos) << r.out;
}

// Sets environment variables for one scope and restores them after.
class EnvScope {
 public:
  void set(const std::string& name, const std::string& value) {
    const char* old = getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~EnvScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The bracket part of the chain as -v lists it, one folder a line.
std::string listedBracketChain(const std::string& err) {
  size_t from = err.find("#include <...> search starts here:\n");
  size_t to = err.find("End of search list.\n");
  if (from == std::string::npos || to == std::string::npos) return "(no listing)";
  from += std::strlen("#include <...> search starts here:\n");
  return err.substr(from, to - from);
}

// Each language takes its standard folders from its own variable and
// ignores the other three; -nostdinc++ drops them in C++ modes only.
TEST(IncludeChain, StandardFoldersComeFromTheLanguagesVariable) {
  Scratch sc;
  const char* const vars[] = {"C_INCLUDE_PATH", "CPLUS_INCL", "OBJC_INCLUDE_PATH",
                              "OBJCPLUS_INCLUDE_PATH"};
  EnvScope env;
  for (const char* var : vars) {
    sc.write(std::string(var) + "/one/std.h", std::string(var) + "_one\n");
    sc.write(std::string(var) + "/two/only2.h", std::string(var) + "_two\n");
    env.set(var, sc.path(std::string(var) + "/one") + ";" + sc.path(std::string(var) + "/two"));
  }
  sc.write("x.c", "#include <std.h>\n#include <only2.h>\n");
  struct Case {
    std::vector<std::string> options;
    const char* var;   // whose folders the chain holds, or null for none
    bool omitted;      // the folders are listed as omitted
  } cases[] = {
      {{}, "C_INCLUDE_PATH", false},
      {{"-lang-c89"}, "C_INCLUDE_PATH", false},
      {{"-lang-c++"}, "CPLUS_INCL", false},
      {{"-lang-objc"}, "OBJC_INCLUDE_PATH", false},
      {{"-lang-objc++"}, "OBJCPLUS_INCLUDE_PATH", false},
      {{"-lang-c++", "-nostdinc++"}, nullptr, true},
      {{"-lang-c", "-nostdinc++"}, "C_INCLUDE_PATH", false},
      {{"-lang-c++", "-nostdinc"}, nullptr, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    SCOPED_TRACE(testing::PrintToString(args));
    args.push_back("-v");
    args.push_back(sc.path("x.c"));
    Result r = run(sc, args);
    if (!c.var) {
      EXPECT_EQ(r.status, 33);
      EXPECT_NE(r.err.find("#include \"...\" search starts here:\nEnd of search list.\n"),
                std::string::npos)
          << r.err;
      if (c.omitted) {
        EXPECT_NE(r.err.find("omitted from the search path:\n CPLUS_INCL/one\n CPLUS_INCL/two\n"
                             "End of omitted list.\n"),
                  std::string::npos)
            << r.err;
      }
      continue;
    }
    std::string var = c.var;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listedBracketChain(r.err), " " + var + "/one\n " + var + "/two\n");
    EXPECT_EQ(tokenText(r.out), var + "_one " + var + "_two");
  }
}

// -iwithprefix and -iwithprefixbefore put the -iprefix path in front of
// their folder, or without it CPP_INCL with its final "include" cut off;
// each takes the prefix in force where it stands. With -iprefix and a
// CPP_INCL ending in /include, each standard folder under CPP_INCL's parent
// is searched under the prefix first.
TEST(IncludeChain, PrefixOptionsAndTheInstallFolder) {
  Scratch sc;
  for (const char* dir : {"inst/std", "inst/sub", "inst/sub2", "pre/std", "pre/sub", "pre/sub2",
                          "other"})
    sc.write(std::string(dir) + "/keep", "");
  sc.write("x.c", "x\n");
  struct Case {
    std::string cppIncl;
    std::vector<std::string> options;
    const char* chain;
  } cases[] = {
      {"inst/include", {"-iprefix", "pre/", "-iwithprefix", "sub", "-iwithprefixbefore", "sub2"},
       " pre/sub2\n pre/std\n inst/std\n other\n pre/sub\n"},
      {"inst/include", {"-iwithprefix", "sub", "-iwithprefixbefore", "sub2"},
       " inst/sub2\n inst/std\n other\n inst/sub\n"},
      {"inst/include", {"-iwithprefix", "sub", "-iprefix", "pre/", "-iwithprefixbefore", "sub2"},
       " pre/sub2\n pre/std\n inst/std\n other\n inst/sub\n"},
      // A CPP_INCL that does not end in /include: no prefixed standard
      // folders, and -iwithprefix takes it whole.
      {"inst/", {"-iprefix", "pre/", "-iwithprefix", "sub"}, " inst/std\n other\n pre/sub\n"},
      {"inst/", {"-iwithprefix", "sub"}, " inst/std\n other\n inst/sub\n"},
  };
  EnvScope env;
  env.set("C_INCLUDE_PATH", sc.path("inst/std") + ";" + sc.path("other"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cppIncl + " " + testing::PrintToString(c.options));
    env.set("CPP_INCL", sc.path(c.cppIncl));
    std::vector<std::string> args;
    for (size_t i = 0; i < c.options.size(); i++) {
      const std::string& a = c.options[i];
      // Folder values are given in full, the folder names above relative
      // to the scratch folder; -iprefix ends in '/' like CPP_INCL's cut.
      bool folderValue = i > 0 && c.options[i - 1] == "-iprefix";
      args.push_back(folderValue ? sc.path(a) : a);
    }
    args.push_back("-v");
    args.push_back(sc.path("x.c"));
    Result r = run(sc, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listedBracketChain(r.err), c.chain) << r.err;
  }
}

TEST(Include, IncludeNextContinuesAfterTheFoundEntry) {
  Scratch sc;
  sc.write("one/h.h", "one\n#include_next <h.h>\n");
  sc.write("two/h.h", "two\n");
  sc.write("x.c", "#include <h.h>\n");
  Result r = run(sc, {"-I" + sc.path("one"), "-I" + sc.path("two"), sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out), "one two");
  r = run(sc, {"-pedantic", "-I" + sc.path("one"), "-I" + sc.path("two"), sc.path("x.c")});
  EXPECT_EQ(r.err,
            "In file included from x.c:1:\none/h.h:2: warning: ANSI C does not allow `#include_next'\n");
}

TEST(Include, GuardedHeaderIsReadOnce) {
  Scratch sc;
  sc.write("g.h", "/* leading comment */\n#ifndef G\n#define G\nguarded\n#endif\n/* tail */\n");
  sc.write("t.h", "#ifndef T\n#define T\ntext\n#endif\nafter\n");
  sc.write("x.c", "#include \"g.h\"\n#include \"g.h\"\n#include \"t.h\"\n#include \"t.h\"\n");
  Result r = run(sc, {"-H", sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out), "guarded text after after");
  // -H lists every opening: g.h once, t.h twice.
  EXPECT_EQ(r.err, "g.h\nt.h\nt.h\n");
}

TEST(Include, ElseOrElifMakesNoGuard) {
  Scratch sc;
  sc.write("e.h", "#ifndef E\n#define E\none\n#elif 1\nother\n#endif\n");
  sc.write("x.c", "#include \"e.h\"\n#include \"e.h\"\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out), "one other");
}

TEST(Include, PragmaOnceAndImport) {
  Scratch sc;
  sc.write("o.h", "#pragma once\nonce\n");
  sc.write("i.h", "imported\n");
  sc.write("x.c", "#include \"o.h\"\n#include \"o.h\"\n#import \"i.h\"\n#import \"i.h\"\n");
  Result r = run(sc, {"-lang-objc", sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out), "# pragma once once imported");
  EXPECT_NE(r.err.find("x.c:3: warning: using `#import' is not recommended\n"
                       "The fact that a certain header file need not be processed more than once\n"),
            std::string::npos)
      << r.err;
  // Outside objc mode #import is no directive.
  r = run(sc, {sc.path("x.c")});
  EXPECT_NE(r.out.find("#import \"i.h\"\n"), std::string::npos);
}

TEST(Include, SystemHeadersCarryTheirFlags) {
  Scratch sc;
  sc.write("sys/s.h", "#warning quiet\n#pragma once\nsys\n");
  sc.write("x.c", "#include <s.h>\n");
  Result r = run(sc, {"-isystem", sc.path("sys"), "-pedantic", sc.path("x.c")});
  EXPECT_NE(r.out.find("# 1 \"sys/s.h\" 1 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("# 2 \"x.c\" 2\n"), std::string::npos) << r.out;
  // The "ANSI C does not allow" and "#pragma once" warnings are silent there.
  EXPECT_EQ(r.err, "In file included from x.c:1:\nsys/s.h:1: warning: #warning quiet\n");
  // In C++ mode the C system flag 4 follows.
  r = run(sc, {"-isystem", sc.path("sys"), "-+", sc.path("x.c")});
  EXPECT_NE(r.out.find("# 1 \"sys/s.h\" 1 3 4\n"), std::string::npos) << r.out;
}

TEST(Include, BracketCacheRemembersWhereAFileWasFound) {
  Scratch sc;
  sc.write("one/keep", "");
  sc.write("two/c.h", "#ifndef C\n#define C\nfrom_two\n#endif\n");
  sc.write("x.c", "#include <c.h>\n#undef C\n#include <c.h>\n");
  Result r = run(sc, {"-I" + sc.path("one"), "-I" + sc.path("two"), "-H", sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out), "from_two from_two");
  EXPECT_EQ(r.err, "two/c.h\ntwo/c.h\n");
}

TEST(Include, MacroExpandedOperand) {
  Scratch sc;
  sc.write("m.h", "m\n");
  sc.write("x.c", "#define HDR \"m.h\"\n#define ANGLE <m.h>\n#include HDR\n#include ANGLE\n");
  Result r = run(sc, {"-I" + sc.dir(), sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out), "m m");
}

TEST(Include, OperandErrors) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"#include\n", "x.c:1: `#include' expects \"FILENAME\" or <FILENAME>\n"},
      {"#include x y\n", "x.c:1: `#include' expects \"FILENAME\" or <FILENAME>\n"},
      {"#include \"\"\n", "x.c:1: empty file name in `#include'\n"},
      {"#include \"nothere.h\"\n", "x.c:1: nothere.h: No such file or directory\n"},
      {"#include <nothere.h>\n", "x.c:1: No include path in which to find nothere.h\n"},
      {"#include \"dir\"\n", "x.c:1: directory `dir' specified in #include\n"},
  };
  for (const Case& c : cases) {
    Scratch sc;
    sc.write("dir/keep", "");
    sc.write("x.c", c.line);
    Result r = run(sc, {"-nostdinc", sc.path("x.c")});
    EXPECT_EQ(r.err, c.message) << c.line;
    EXPECT_EQ(r.status, 33) << c.line;
    ASSERT_EQ(r.records.size(), 1u) << c.line;
    EXPECT_EQ(r.records[0].file, "x.c");
    EXPECT_EQ(r.records[0].line, 1);
  }
}

TEST(Include, RecursionIsStoppedAt400Levels) {
  Scratch sc;
  sc.write("self.h", "#include \"self.h\"\n");
  sc.write("x.c", "#include \"self.h\"\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.status, 33);
  EXPECT_NE(r.err.find("macro or `#include' recursion too deep"), std::string::npos);
  EXPECT_EQ(r.records.size(), 1u);
}

// Two includes of itself make a tree of 2^400 paths: the depth error ends
// the run at the first leaf, with its include chain written once.
TEST(Include, HeaderIncludingItselfTwiceEndsAtTheFirstLeaf) {
  Scratch sc;
  sc.write("self.h", "#include \"self.h\"\n#include \"self.h\"\n");
  sc.write("x.c", "int a;\n#include \"self.h\"\nint b;\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.status, 33);
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_STREQ(r.records[0].text.c_str(), "macro or `#include' recursion too deep");
  EXPECT_EQ(r.records[0].file, "self.h");
  size_t first = r.err.find("In file included from ");
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("In file included from ", first + 1), std::string::npos);
  EXPECT_NE(r.err.find("from x.c:2:\nself.h:1: macro or `#include' recursion too deep\n"),
            std::string::npos);
  // 399 levels of context, one line each, and the message: nothing more.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 400);
}

TEST(Include, HeaderMapRemapsNames) {
  Scratch sc;
  sc.write("inc/header.map", "long_name.h short.h\n\n  other.h   /abs/none.h trailing words\n");
  sc.write("inc/short.h", "mapped\n");
  sc.write("x.c", "#include <long_name.h>\n");
  Result r = run(sc, {"-remap", "-I" + sc.path("inc"), sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out), "mapped");
  r = run(sc, {"-I" + sc.path("inc"), sc.path("x.c")});
  EXPECT_EQ(r.status, 33);
}

TEST(Include, IncludeAndImacrosOptions) {
  Scratch sc;
  sc.write("pre.h", "#define PRE 1\npre_text\n");
  sc.write("mac.h", "#define MAC 2\n#pragma hidden\nmac_text\n");
  sc.write("x.c", "PRE MAC\n");
  Result r = run(sc, {"-include", sc.path("pre.h"), "-imacros", sc.path("mac.h"), sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out), "pre_text 1 2");
  r = run(sc, {"-include", sc.path("none.h"), sc.path("x.c")});
  EXPECT_EQ(r.status, 33);
  EXPECT_EQ(r.err, "ecpp: none.h: No such file or directory\n");
}

TEST(Include, BackslashSeparatorsAndCrLfSources) {
  Scratch sc;
  sc.write("sub/w.h", "#define W \\\r\n  win\r\nW\r\n");
  sc.write("x.c", "#include \"sub\\w.h\"\r\nend\r\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out), "win end");
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

TEST(Include, ContextLinesAndRecords) {
  Scratch sc;
  sc.write("b.h", "#error first\n#error second\n");
  sc.write("a.h", "\n\n#include \"b.h\"\n");
  sc.write("x.c", "\n\n\n\n#include \"a.h\"\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.err,
            "In file included from a.h:3,\n"
            "                 from x.c:5:\n"
            "b.h:1: #error first\n"
            "b.h:2: #error second\n");
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0].kind, 1);
  EXPECT_EQ(r.records[0].file, "b.h");
  EXPECT_EQ(r.records[0].line, 1);
  EXPECT_EQ(r.records[0].column, 10);
  EXPECT_EQ(r.records[0].text, "#error first");
  EXPECT_EQ(r.records[1].text, "#error second");
}

}  // namespace
