// The link object: the example text byte for byte, duplicates, extensions
// and odd names, the memory pool, the debug lines; and the host compiler as
// a peer: the object's undefined symbols are exactly the functions it
// declares, and run against a C file that prints each function's name it
// initialises in module order and cleans up in reverse.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "Converter/driver/LinkObject.h"
#include "Converter/output/Output.h"
#include "Converter/output/tests/TempFolder.h"

namespace {

// The naming functions keep state outside any object, so the fixture resets it before and after
// each test. A test that calls setHashPrefix(false) would otherwise hand that setting on to
// whatever runs next.
class LinkObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { resetNamingState(); }
  void TearDown() override { resetNamingState(); }

  // The text written for the objects (to a file, read back), the objects
  // left in *kept.
  std::string linkText(std::vector<std::string> objects, const LinkObjectOptions& options = {},
                       std::vector<std::string>* kept = nullptr, const std::string& init = "_2initializer",
                       const std::string& clean = "_2cleaner") {
    // A path is given here, so the fallback stream must stay empty; the check after the call would
    // catch text sent to both places.
    std::ostringstream unused;
    std::string path = folder.file("prog_lnk.c"), error;
    // EXPECT and not ASSERT, because ASSERT_ macros return without a value and this method returns
    // the text.
    EXPECT_TRUE(LinkObjectGenerator(path, unused, objects, init, clean, options, &error)) << error;
    EXPECT_EQ(unused.str(), "");
    // The generator edits the list it is given, dropping duplicates, so the copy is taken after
    // the call. The by-value parameter keeps the caller's own list unchanged.
    if (kept) *kept = objects;
    return TempFolder::read(path);
  }

  // gtest builds a new fixture object for each test, so no test reads a file that another one
  // wrote.
  TempFolder folder;
};

// A source keeps its extension in the name (a.cpp gives a_1cpp), a library loses it (b.lib gives
// lib_b). The cleaner calls the modules in reverse, and init_mempool gets 0, 0 when no pool
// options are set.
const char* const kExample =
    "extern int init_mempool(void xdata *p, unsigned int size);\n"
    "\n"
    "void _2init_module_a_1cpp();\n"
    "void _2destr_module_a_1cpp();\n"
    "void _2init_lib_b();\n"
    "void _2destr_lib_b();\n"
    "\n"
    "void _2initializer(void)\n"
    "{\n"
    "\n"
    "\tinit_mempool(0, 0);\n"
    "\t_2init_module_a_1cpp();\n"
    "\t_2init_lib_b();\n"
    "}\n"
    "\n"
    "void _2cleaner(void)\n"
    "{\n"
    "\n"
    "\t_2destr_lib_b();\n"
    "\t_2destr_module_a_1cpp();\n"
    "}\n"
    "\n";

TEST_F(LinkObjectTest, TheExampleByteForByte) {
  EXPECT_EQ(linkText({"a.cpp", "b.lib"}), kExample);
  // The hash prefix plays no part in these names.
  setHashPrefix(false);
  EXPECT_EQ(linkText({"a.cpp", "b.lib"}), kExample);
  // Without a file name the text goes to the fallback stream.
  std::ostringstream fallback;
  // The list has to be a named variable, since the generator takes it by reference and may shorten
  // it.
  std::vector<std::string> objects{"a.cpp", "b.lib"};
  EXPECT_TRUE(LinkObjectGenerator("", fallback, objects, "_2initializer", "_2cleaner"));
  EXPECT_EQ(fallback.str(), kExample);
}

TEST_F(LinkObjectTest, AnEmptyListCallsNothing) {
  // With no objects neither _2initializer nor _2cleaner is defined: only the pool declaration and
  // a remark are written.
  EXPECT_EQ(linkText({}),
            "extern int init_mempool(void xdata *p, unsigned int size);\n\n/* no files specified for link */\n");
}

TEST_F(LinkObjectTest, EachModuleIsCalledOnce) {
  // The first spelling of a module is the one kept. Duplicates are judged by the generated name,
  // not the file name: X.LIB and x.lib both give _2init_lib_x, while x.cpp gives
  // _2init_module_x_1cpp and stays.
  struct Case {
    std::vector<std::string> objects;
    std::vector<std::string> kept;
    std::vector<std::string> initialisers;  // in call order
  } cases[] = {
      {{"a.cpp", "b.cpp", "a.cpp"}, {"a.cpp", "b.cpp"}, {"_2init_module_a_1cpp", "_2init_module_b_1cpp"}},
      // The same module name from another spelling: one initialiser.
      {{"A.cpp", "b.cpp", "a.cpp"}, {"A.cpp", "b.cpp"}, {"_2init_module_a_1cpp", "_2init_module_b_1cpp"}},
      {{"m_prep.cpp", "m.cpp"}, {"m_prep.cpp"}, {"_2init_module_m_1cpp"}},
      {{"src/a.cpp", "lib\\a.cpp"}, {"src/a.cpp"}, {"_2init_module_a_1cpp"}},
      {{"X.LIB", "x.lib", "x.cpp"}, {"X.LIB", "x.cpp"}, {"_2init_lib_x", "_2init_module_x_1cpp"}},
      // Capitals in the extension match; the names are built as written.
      {{"MAIN.CPP"}, {"MAIN.CPP"}, {"_2init_module_main_1cpp"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> kept;
    std::string text = linkText(c.objects, {}, &kept);
    EXPECT_EQ(kept, c.kept);
    // The 20 skips the searched text itself, 19 characters and the line end. The declaration at
    // the top cannot match, as it has "void xdata" after the bracket.
    std::string body = text.substr(text.find("init_mempool(0, 0);\n") + 20);
    // The first closing brace ends the initialiser, so the cleaner's calls are left out of the
    // comparison.
    body = body.substr(0, body.find("}"));
    std::string calls;
    for (const std::string& name : c.initialisers) calls += "\t" + name + "();\n";
    // The whole body is compared, so an extra call or a wrong order fails as well as a missing
    // one.
    EXPECT_EQ(body, calls) << c.objects[0];
  }
}

TEST_F(LinkObjectTest, OtherObjectsAreCountedButNotCalled) {
  std::ostringstream debug;
  LinkObjectOptions options;
  options.debugOut = &debug;
  options.poolStart = "8192";
  options.poolLength = "4096";
  // Only the two .cpp names get functions, yet all seven entries are logged and counted. Bytes
  // outside ASCII become _x and their hex digits, so \xc3\xa9 turns into _xc3_xa9, and the pool
  // strings are copied into the call as given.
  std::string text = linkText({"start.obj", "a.cpp", "b.c", "noext", "...", "///", "\xc3\xa9t\xc3\xa9.cpp"}, options);
  EXPECT_EQ(debug.str(),
            " debug link: start.obj\n debug link: a.cpp\n debug link: b.c\n debug link: noext\n"
            " debug link: ...\n debug link: ///\n debug link: \xc3\xa9t\xc3\xa9.cpp\n debug link: 7 files compiled\n");
  EXPECT_EQ(text,
            "extern int init_mempool(void xdata *p, unsigned int size);\n\n"
            "void _2init_module_a_1cpp();\nvoid _2destr_module_a_1cpp();\n"
            "void _2init_module__xc3_xa9t_xc3_xa9_1cpp();\nvoid _2destr_module__xc3_xa9t_xc3_xa9_1cpp();\n"
            "\nvoid _2initializer(void)\n{\n\n\tinit_mempool(8192, 4096);\n"
            "\t_2init_module_a_1cpp();\n\t_2init_module__xc3_xa9t_xc3_xa9_1cpp();\n"
            "}\n\nvoid _2cleaner(void)\n{\n\n"
            "\t_2destr_module__xc3_xa9t_xc3_xa9_1cpp();\n\t_2destr_module_a_1cpp();\n}\n\n");
}

TEST_F(LinkObjectTest, ALibraryLinkNamesItsOwnFunctions) {
  std::string text = linkText({"m.cpp"}, {}, nullptr, makeCName("mylib", 24), makeCName("mylib", 25));
  // The leading line end and the "(void)" tie the match to the definition of the function, body
  // included.
  EXPECT_NE(text.find("\nvoid _2init_lib_mylib(void)\n{\n\n\tinit_mempool(0, 0);\n\t_2init_module_m_1cpp();\n}\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nvoid _2destr_lib_mylib(void)\n{\n\n\t_2destr_module_m_1cpp();\n}\n"), std::string::npos);
}

TEST_F(LinkObjectTest, AFileThatCannotBeMadeIsNamedWithTheReason) {
  std::ostringstream fallback;
  std::vector<std::string> objects{"a.cpp"};
  // The folder "no" is never created, so opening the file fails. The text must not fall back to
  // the stream in that case; the stream serves only an empty path.
  std::string error, path = folder.file("no/prog_lnk.c");
  EXPECT_FALSE(LinkObjectGenerator(path, fallback, objects, "_2initializer", "_2cleaner", {}, &error));
  EXPECT_EQ(error, path + ": No such file or directory");
  EXPECT_EQ(fallback.str(), "");
}

// Runs a shell command and returns its exit code, or -1 when the pipe cannot be opened or the
// command did not exit normally. Only standard output is captured, which is why the compiler calls
// add 2>&1.
int run(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char chunk[4096];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, n);
  // The output is read to its end first; closing earlier could stop a command that is still
  // writing.
  int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LinkObjectTest, TheHostCompilerSeesTheCallsInOrder) {
  // Six entries leave four modules: main.cpp is repeated and start.obj gets no functions.
  // My-Uart_prep.cpp loses _prep and its hyphen becomes _d, giving my_duart_1cpp.
  std::vector<std::string> objects{"main.cpp", "motor.lib", "My-Uart_prep.cpp", "start.obj", "b.cpp", "main.cpp"};
  std::string text = linkText(objects);
  std::string link = folder.file("prog_lnk.c"), object = folder.file("prog_lnk.o");
  // xdata is a C51 keyword, so it is defined as nothing for the host compiler. -c stops before
  // linking, as the called functions do not exist yet.
  ASSERT_EQ(run(std::string(HOST_CC) + " -c -Dxdata= -o " + object + " " + link + " 2>&1"), 0) << text;

  std::string undefined;
  ASSERT_EQ(run(std::string(HOST_NM) + " -u " + object, &undefined), 0);
  std::vector<std::string> names;
  std::istringstream lines(undefined);
  // Each line of nm -u holds a kind letter and a name, so words are read in pairs.
  for (std::string kind, name; lines >> kind >> name;) names.push_back(name);
  std::sort(names.begin(), names.end());
  std::vector<std::string> functions{"_2init_module_main_1cpp", "_2destr_module_main_1cpp", "_2init_lib_motor",
                                     "_2destr_lib_motor", "_2init_module_my_duart_1cpp",
                                     "_2destr_module_my_duart_1cpp", "_2init_module_b_1cpp", "_2destr_module_b_1cpp"};
  std::vector<std::string> expected = functions;
  expected.push_back("init_mempool");
  std::sort(expected.begin(), expected.end());
  // A function that is declared but not called leaves no undefined symbol, so equality also proves
  // that each one is used.
  EXPECT_EQ(names, expected);

  // Each function prints its name; main runs the program's two functions.
  std::string stubs = "#include <stdio.h>\nint init_mempool(void *p, unsigned int size) { printf(\"init_mempool %u\\n\", size); return 0; }\n";
  for (const std::string& f : functions) stubs += "void " + f + "(void) { puts(\"" + f + "\"); }\n";
  // The line "main" is printed between the two calls, which separates initialisation from clean-up
  // in the output.
  stubs += "void _2initializer(void);\nvoid _2cleaner(void);\nint main(void) { _2initializer(); puts(\"main\"); _2cleaner(); return 0; }\n";
  TempFolder::write(folder.file("stubs.c"), stubs);
  std::string program = folder.file("prog");
  ASSERT_EQ(run(std::string(HOST_CC) + " -o " + program + " " + object + " " + folder.file("stubs.c") + " 2>&1"), 0);
  std::string printed;
  ASSERT_EQ(run(program, &printed), 0);
  // The pool must be set up before the first initialiser runs, and the clean-up order is the exact
  // reverse of the initialisers.
  EXPECT_EQ(printed,
            "init_mempool 0\n_2init_module_main_1cpp\n_2init_lib_motor\n_2init_module_my_duart_1cpp\n"
            "_2init_module_b_1cpp\nmain\n_2destr_module_b_1cpp\n_2destr_module_my_duart_1cpp\n"
            "_2destr_lib_motor\n_2destr_module_main_1cpp\n");
}

}  // namespace
