// Whole translator runs: the ways out of a run and the state they leave, the
// preprocessor in its three modes, the per-source steps and their outputs,
// link mode, bad sources and a thousand runs in one process. The
// preprocessor, the parser and the dumps are the real ones; the spawned
// mode starts this build's ecpp. The semantic pass and the C writer are not
// built yet: where a test needs them to have run, it fills the stage table
// with small doubles (marked below) that stand in for them.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <new>

#include "Converter/driver/TranslatorMain.h"
#include "Converter/driver/TranslatorStages.h"
#include "Converter/driver/tests/translator/TranslatorFixture.h"
#include "Converter/frontend/Ast.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/TreeHolder.h"
#include "Converter/output/Browse.h"

namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Stand-ins for the stages that are not built yet (test doubles): the
// "semantic pass" marks the root erroneous when the source holds the word
// semantic_error, the "C writer" writes one line naming the root's kind.
void fakeSemanticPass(CpppParser& parser, CpppDiagSink, bool) {
  // A parse that left no tree has nothing to mark.
  if (!parser.root) return;
  // The source text is not at hand here; the dump of the tree is.
  std::ostringstream dump;
  // The word is found as an identifier in the dump, so a test brings about a semantic error simply
  // by declaring a variable of that name.
  parser.dumpText(dump);
  if (dump.str().find("semantic_error") != std::string::npos) parser.root->markSemError();
}
// One test of the stream after the write covers opening and writing: a file that could not be
// opened leaves the stream failed, and the output to it then does nothing. The error text is set
// just in that case, and the caller puts it behind its own message.
bool fakeWriteC(CpppParser& parser, const std::string& file, std::string& error) {
  std::ofstream out(file, std::ios::binary);
  out << "/* C of " << (parser.root ? parser.root->kindName : "nothing") << " */\n";
  if (!out) error = file + ": cannot be created";
  return static_cast<bool>(out);
}

// Fixture for runs of TranslatorMain inside the test process. Settings, message list and stage
// table are shared by the process, so a test sees what the run before it left. A test judges a run
// by its result, the collected messages, the captured output and the files in the test folder.
// run() does not clear the messages, so a test with several runs clears them itself when it checks
// their text.
class TranslatorRunTest : public TranslatorFixture {
 protected:
  void SetUp() override {
    TranslatorFixture::SetUp();
    cpppState().messages.clear();
    // Dumps of separate runs are compared for equality below, so the ids in them have to come out
    // the same from run to run.
    cpppState().stableDumpIds = true;
    // The table is copied before it is emptied, since TearDown() and the browse file tests put
    // this copy back. Tests start with an empty table and choose their stages themselves.
    savedStages_ = translatorStages();
    translatorStages() = TranslatorStages();
  }
  void TearDown() override {
    // GoogleTest calls TearDown() even after a failed ASSERT, so the doubles of one test do not
    // reach the next one.
    translatorStages() = savedStages_;
    TranslatorFixture::TearDown();
  }
  // Needed by tests that translate without "--dS". With that option a run ends well even though
  // the stage table is empty.
  void withStageDoubles() {
    translatorStages().semanticPass = fakeSemanticPass;
    translatorStages().writeC = fakeWriteC;
  }
  // One run; argument 0 is the folder of this build's ecpp, quoted.
  int run(const Strings& arguments) {
    // TranslatorMain() takes the preprocessor folder from argument 0, so this is where the spawned
    // mode learns of its ecpp. run({}) would still pass this one argument.
    Strings all{"\"" + std::string(ECPP_FOLDER) + "\""};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return TranslatorMain(all);
  }
  // One line for each record, such as "a.cpp:0: error cannot translate: the C writer is not
  // built". Kind 1 is written as an error, and other kinds as a warning.
  std::string messageText() const {
    std::string text;
    for (const MessageRecord& m : cpppState().messages)
      text += m.file + ":" + std::to_string(m.line) + ": " + (m.kind == 1 ? "error " : "warning ") + m.text + "\n";
    return text;
  }
  Strings filesIn(const std::string& folder) const {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no specified order, so they are sorted before a
    // test compares them with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  bool exists(const std::string& name) const { return fs::exists(path(name)); }

  // A source with an include, a macro and conditionals.
  std::string writeMacroSource(const std::string& name = "main.cpp") {
    // The folder name holds a blank, so the include option has to survive quoting and splitting.
    // PORT(2) expands to (0x80 + (2)).
    write("inc dir/board.h", "#define PORT(n) (0x80 + (n))\nint port = PORT(2);\n");
    // FAST is 1, so the first branch stays and speed becomes 10 * 1. SLOW is not defined, so the
    // variable slow must disappear.
    return write(name,
                 "#include \"board.h\"\n#define FAST 1\n#if FAST\nint speed = 10 * FAST;\n#else\nint speed = 0;\n"
                 "#endif\n#ifdef SLOW\nint slow;\n#endif\nint f(int a) { return a + PORT(1); }\n");
  }

  // The stages as the build filled them. The browse file tests put them back into the table to run
  // the built passes and not the doubles.
  TranslatorStages savedStages_;
};

// --- ways out of a run ---

TEST_F(TranslatorRunTest, ThePreprocessorFolderIsTheFolderOfArgumentZero) {
  // Everything up to and including the last slash or backslash is kept and the quotes are dropped:
  // "C:\Keil\bin\sorrel.exe" gives "C:\Keil\bin\". A bare program name has no folder and gives an
  // empty one.
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"\"/opt/norvane/bin/\"", "/opt/norvane/bin/"},
      {"\"C:\\Keil\\bin\\sorrel.exe\"", "C:\\Keil\\bin\\"},
      {"/usr/bin/quillon", "/usr/bin/"},
      {"\"quillon\"", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    setPreprocessorFolder(c.path);
    EXPECT_EQ(translatorSettings().preprocessorFolder, c.folder) << c.path;
  }
}

// Argument 0 alone counts as no arguments. The report goes to the error output and not to the
// message list, and an entirely empty list is accepted and ends with the same result.
TEST_F(TranslatorRunTest, NoArgumentsIsIllegal) {
  EXPECT_EQ(TranslatorMain(Strings{"\"/x/\""}), -1);
  EXPECT_EQ(takeErr(), "Illegal option `No arguments specified'\n");
  EXPECT_TRUE(cpppState().messages.empty());
  EXPECT_EQ(TranslatorMain(Strings{}), -1);
}

TEST_F(TranslatorRunTest, AnIllegalOptionTranslatesNothing) {
  std::string source = write("a.cpp", "int a;\n");
  // The options around "-FOO" ask for a dump and an output folder and a source is given, so a run
  // that went on in spite of the illegal option would leave traces. The checks below look for
  // them.
  EXPECT_EQ(run({"-FOO", "--dP", "--dS", "-O:" + path("out"), source}), -1);
  EXPECT_EQ(takeErr(), "Illegal option `-FOO'\n");
  EXPECT_FALSE(exists("out"));
  EXPECT_FALSE(exists("a_parse.out"));
}

// One listing name cannot serve two sources, and with no source it has nothing to list, so both
// end with -4 before anything is written. The message goes to the standard output and has no line
// feed.
TEST_F(TranslatorRunTest, AListingNameNeedsExactlyOneSource) {
  std::string a = write("a.cpp", "int a;\n"), b = write("b.cpp", "int b;\n");
  EXPECT_EQ(run({"-LIST:" + path("one.lst"), "--dS", a, b}), -4);
  EXPECT_EQ(takeOut(), "Invalid argument: a single listing file name for multiple source files");
  EXPECT_FALSE(exists("one.lst"));
  EXPECT_EQ(run({"-LIST:" + path("none.lst")}), -4);

  // With a single source the given name replaces the usual one, so the listing does not appear as
  // a.LST in the output folder as well.
  EXPECT_EQ(run({"-LIST:" + path("one.lst"), "--dS", "-O:" + path(""), a}), 0);
  EXPECT_TRUE(exists("one.lst"));
  EXPECT_FALSE(exists("a.LST"));
}

TEST_F(TranslatorRunTest, ACFileNameServesOnlyASingleSource) {
  withStageDoubles();
  std::string a = write("a.cpp", "int a;\n"), b = write("b.cpp", "int b;\n");
  fs::create_directories(path("o"));
  // With two sources the name given by "-OUT" is not used. Each C file goes to the output folder
  // under its base name with "_out.c", since the second source would otherwise overwrite the C
  // file of the first.
  EXPECT_EQ(run({"-OUT:" + path("named.c"), "-O:" + path("o"), a, b}), 0) << messageText();
  EXPECT_FALSE(exists("named.c"));
  EXPECT_TRUE(exists("o/a_out.c"));
  EXPECT_TRUE(exists("o/b_out.c"));
  EXPECT_EQ(run({"-OUT:" + path("named.c"), "-O:" + path("o"), a}), 0);
  // The file o/a_out.c is still there from the run before, so only the named file tells the two
  // runs apart.
  EXPECT_TRUE(exists("named.c"));
}

// The settings a run restores, compared with a fresh record, and the kept
// ones, which must hold what the run set.
void expectRestored(const TranslatorSettings& s) {
  // The expected values come from a new record and not from literals, so a changed default needs
  // no change here. A new setting that a run restores does need a line of its own in this list.
  TranslatorSettings fresh;
  EXPECT_EQ(s.verbose, fresh.verbose);
  EXPECT_EQ(s.dumpLevel, fresh.dumpLevel);
  EXPECT_EQ(s.textDumps, fresh.textDumps);
  EXPECT_EQ(s.htmlDumps, fresh.htmlDumps);
  EXPECT_EQ(s.semanticPass, fresh.semanticPass);
  EXPECT_EQ(s.preprocess, fresh.preprocess);
  EXPECT_EQ(s.pipe, fresh.pipe);
  EXPECT_EQ(s.threadMode, fresh.threadMode);
  EXPECT_EQ(s.preprocessorHelp, fresh.preprocessorHelp);
  EXPECT_EQ(s.preprocessorForce, fresh.preprocessorForce);
  EXPECT_EQ(s.preprocessorFolder, fresh.preprocessorFolder);
  EXPECT_EQ(s.includeFolders, fresh.includeFolders);
  EXPECT_EQ(s.preprocessorOptions, fresh.preprocessorOptions);
  EXPECT_EQ(s.diagnosticsFile, fresh.diagnosticsFile);
  EXPECT_EQ(s.outputFolder, fresh.outputFolder);
  EXPECT_EQ(s.cFileName, fresh.cFileName);
  EXPECT_EQ(s.cFileNameSet, fresh.cFileNameSet);
  EXPECT_EQ(s.symbolMap, fresh.symbolMap);
  EXPECT_EQ(s.browseFile, fresh.browseFile);
  EXPECT_EQ(s.stripLines, fresh.stripLines);
  EXPECT_EQ(s.doubleBackslash, fresh.doubleBackslash);
  EXPECT_EQ(s.lineInfoIncluded, fresh.lineInfoIncluded);
  EXPECT_EQ(s.zeroLineGenerated, fresh.zeroLineGenerated);
  EXPECT_EQ(s.optimisation, fresh.optimisation);
  EXPECT_EQ(s.statValue, fresh.statValue);
  EXPECT_EQ(s.listingMode, fresh.listingMode);
  EXPECT_EQ(s.listingFileName, fresh.listingFileName);
  EXPECT_EQ(s.linkFileName, fresh.linkFileName);
  EXPECT_EQ(s.libraryName, fresh.libraryName);
  EXPECT_EQ(s.objectList, fresh.objectList);
  EXPECT_EQ(s.sourceList, fresh.sourceList);
  EXPECT_EQ(s.illegalOption, fresh.illegalOption);
  // This flag lives in the parser state and not in the settings record, but a run has to clear it
  // as well: a failed run must not make the next one fail.
  EXPECT_FALSE(cpppState().translationError);
  // Kept for the process.
  EXPECT_TRUE(s.noDummyLocations);
  // The kept values are those that the common options of the next test set: "-NHASHPRFX" gives
  // this one, "-LISTWIDTH:100" and "-LISTHEIGHT:40" the sizes, "--d7" the event dump and
  // "-L:x.lib" the link list mode 3.
  EXPECT_FALSE(s.hashPrefix);
  EXPECT_TRUE(s.rtxMain);
  EXPECT_EQ(s.listingWidth, 100);
  EXPECT_EQ(s.listingHeight, 40);
  EXPECT_TRUE(s.listingEventDump);
  EXPECT_EQ(s.linkListMode, 3);
}

// The common options move many settings away from their defaults, and the extra arguments of a
// case then lead to a particular way out. A way out that skipped the restoring would leave one of
// these values behind.
TEST_F(TranslatorRunTest, EveryWayOutRestoresTheRunSettingsAndKeepsTheOthers) {
  std::string good = write("good.cpp", "int good;\n");
  std::string bad = write("bad.cpp", "int ;;; }\n");
  const Strings all = {"-verbose", "--d7", "--dP", "--dH", "--dS", "-SAVEPP", "-Iinc", "-DX", "-O:" + path("o"),
                       "-SYM", "-BCLASS", "-STRIP", "-LDS", "-NODBGINC", "-ZEROL", "-OPT:SUUM", "-STAT", "v",
                       "-ERR:" + path("diag.txt"), "-NODUMMYLOC", "-NHASHPRFX", "-KRTX", "-LISTWIDTH:100",
                       "-LISTHEIGHT:40", "-L:x.lib", "-OUT:" + path("c.c")};
  struct Case {
    const char* name;
    Strings extra;
    int result;
  } cases[] = {
      {"illegal option", {"-FOO", good}, -1},
      {"listing name with two sources", {"-LIST:x.lst", good, good}, -4},
      {"preprocessor only", {"-PH"}, 0},
      {"error parsing file", {bad, good}, 1},
      {"normal end", {good}, 0},
      {"link mode", {"-LLINK:" + path("p_lnk.c"), good}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The kept settings survive a run, so without this reset the values from the first case would
    // satisfy the checks of the later ones even if those runs had not set them.
    translatorSettings() = TranslatorSettings();
    Strings arguments = all;
    // The extra arguments come last, so the kept settings are already set when the parser meets
    // the illegal option.
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    fs::create_directories(path("o"));
    EXPECT_EQ(run(arguments), c.result);
    expectRestored(translatorSettings());
    takeOut();
    takeErr();
  }
}

// --- the preprocessor in its three modes ---

TEST_F(TranslatorRunTest, TheParseDumpIsTheSameInEveryMode) {
  // The preprocessor runs in a thread, with its output saved to a file, or as a process of its
  // own. The way the text reaches the parser must not change the tree. The source name and the
  // include folder both hold a blank, so the spawned mode has to pass them on as single arguments.
  std::string source = writeMacroSource("main file.cpp");
  const Strings common = {"--dP", "--dS", "-I" + path("inc dir")};
  // A null option stands for the default mode. The folder keeps the outputs of the modes apart, so
  // that no mode reads the dump of another.
  struct Mode {
    const char* option;
    const char* folder;
  } modes[] = {{nullptr, "thread"}, {"-SAVEPP", "saved"}, {"-PREPSPAWN", "spawned"}};
  std::string first;
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.folder);
    Strings arguments = common;
    if (m.option) arguments.push_back(m.option);
    arguments.push_back("-O:" + path(m.folder));
    arguments.push_back(source);
    fs::create_directories(path(m.folder));
    ASSERT_EQ(run(arguments), 0) << messageText() << takeErr();
    std::string dump = read(path(std::string(m.folder) + "/main file_parse.out"));
    // Without this check an empty dump would leave first empty, and the next mode would become the
    // reference instead of being compared.
    ASSERT_FALSE(dump.empty());
    EXPECT_NE(dump.find("speed"), std::string::npos);
    if (first.empty())
      first = dump;
    else
      EXPECT_EQ(dump, first);
  }
  // The kept preprocessor output lies in the output folder.
  EXPECT_TRUE(exists("saved/main file.i"));
  EXPECT_FALSE(exists("thread/main file.i"));
}

// Here the quotes are part of the arguments, around the include folder as well as around the
// source name, and they have to be gone by the time the files are opened.
TEST_F(TranslatorRunTest, QuotedIncludeFoldersReachThePreprocessorInEveryMode) {
  std::string source = writeMacroSource("quoted name.cpp");
  for (const char* mode : {"", "-SAVEPP", "-PREPSPAWN"}) {
    Strings arguments = {"--dS", "-I\"" + path("inc dir") + "\"", "-O:" + path(""), "\"" + source + "\""};
    // The empty string stands for the default mode and must not be passed on, because the option
    // parser takes an empty argument as a source with an empty name.
    if (*mode) arguments.insert(arguments.begin(), mode);
    EXPECT_EQ(run(arguments), 0) << mode << messageText();
  }
}

TEST_F(TranslatorRunTest, SavedOutputThatFailsToParseIsNamedInTheMessage) {
  // The error sits in a macro, so preprocessing succeeds and the expansion fails to parse. The
  // saved file is kept, and the message names it and not m.cpp, since that is the text the parser
  // read.
  std::string source = write("m.cpp", "#define BAD int ;;; }\nBAD\n");
  fs::create_directories(path("o"));
  EXPECT_EQ(run({"-SAVEPP", "-O:" + path("o"), "--dS", source}), 1);
  EXPECT_TRUE(exists("o/m.i"));
  EXPECT_NE(takeOut().find("\nError parsing file \"" + path("o/m.i") + "\"\n"), std::string::npos);
}

// A failed include differs from a syntax error: it makes the run end with 1, but the sources after
// it are still translated.
TEST_F(TranslatorRunTest, AMissingIncludeFailsTheSourceInEveryMode) {
  std::string broken = write("broken.cpp", "int a;\n#include \"nothere.h\"\nint b;\n");
  std::string good = write("good.cpp", "int g;\n");
  for (const char* mode : {"", "-SAVEPP", "-PREPSPAWN"}) {
    SCOPED_TRACE(mode);
    // Messages add up over the runs, and the text of one mode would otherwise satisfy the check of
    // the next.
    cpppState().messages.clear();
    Strings arguments = {"--dS", "--dP", "-O:" + path(""), broken, good};
    if (*mode) arguments.insert(arguments.begin(), mode);
    EXPECT_EQ(run(arguments), 1);
    // The message has to name the user's source and the line of the include there, in the spawned
    // mode too.
    EXPECT_NE(messageText().find(broken + ":2: error nothere.h: No such file or directory\n"), std::string::npos)
        << messageText();
    // The failing source stops nothing: the next one is translated.
    EXPECT_TRUE(exists("good_parse.out"));
    // Otherwise the dump of this mode would pass for that of the next one.
    fs::remove(path("good_parse.out"));
    takeErr();
  }
}

TEST_F(TranslatorRunTest, APreprocessorThatCannotBeStartedFailsTheSource) {
  std::string source = write("a.cpp", "int a;\n");
  struct stat before, after;
  // Device and inode number together identify the file behind descriptor 1. They are taken before
  // the run and compared after it, which would show a redirection that was not undone.
  ASSERT_EQ(::fstat(1, &before), 0);
  // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
  // replaced the value.
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", path("nowhere").c_str(), 1);
  // The result is kept and checked later, so that PATH is restored before a check can end the
  // test. Neither the given folder nor PATH leads to an ecpp here.
  int result = run({"-PREPSPAWN", "-PREPDIR:" + path("empty"), "--dS", source});
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(takeErr(), "Can not start preprocessor: ecpp: No such file or directory\n");
  // Standard output is still what it was: the launch never redirects it.
  ASSERT_EQ(::fstat(1, &after), 0);
  EXPECT_EQ(before.st_dev, after.st_dev);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// The expected list fixes the order of the arguments: the options passed on by the user, then
// those the translator adds, then the include folders and the source last. Entry 0 is a fixed name
// and not the path of a program.
TEST_F(TranslatorRunTest, DumpLevelFourListsEveryPreprocessorArgument) {
  std::string source = write("a.cpp", "int a;\n");
  EXPECT_EQ(run({"--d4", "--dS", "-DX=1", "-I" + path("inc"), source}), 0) << messageText();
  std::string err = takeErr();
  EXPECT_EQ(err, "prep arg[0]='cpp.exe'\nprep arg[1]='-DX=1'\nprep arg[2]='-D__cplusplus=1'\nprep arg[3]='-+'\n"
                 "prep arg[4]='-lang-c++'\nprep arg[5]='-I" + path("inc") + "'\nprep arg[6]='" + source + "'\n");
}

// The help option ends the run with 0 even though a source and a dump are asked for; the source is
// not parsed.
TEST_F(TranslatorRunTest, PreprocessorHelpRunsThePreprocessorAlone) {
  std::string source = write("a.cpp", "int a;\n");
  EXPECT_EQ(run({"-PH", "--dP", "-O:" + path(""), source}), 0);
  EXPECT_FALSE(exists("a_parse.out"));
}

// Tokens of preprocessed text: line markers and #line lines dropped;
// identifiers, numbers, literals and single punctuation characters.
Strings tokensOf(const std::string& text) {
  // Blanks and line breaks are lost on purpose: two preprocessors may lay out the same tokens
  // differently, and just the tokens are to be compared.
  Strings tokens;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '#') continue;
    for (size_t i = 0; i < line.size();) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (std::isspace(c)) {
        ++i;
      } else if (std::isalnum(c) || c == '_') {
        // Letters, digits and underscores are taken together, so 0x80 is one token, while 1.5
        // becomes the three tokens 1, the dot and 5. Both texts are split by the same rule, so
        // this does not disturb the comparison.
        size_t j = i;
        while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
        tokens.push_back(line.substr(i, j - i));
        i = j;
      } else if (c == '"' || c == '\'') {
        // A literal is one token with its quotes and inner blanks. A backslash skips the character
        // after it, so an escaped quote does not end the literal. If the closing quote is missing,
        // j ends at or just past the end of the line, substr() cuts the length to what is there
        // and the loop ends.
        size_t j = i + 1;
        while (j < line.size() && line[j] != line[i]) j += line[j] == '\\' ? 2 : 1;
        tokens.push_back(line.substr(i, j + 1 - i));
        i = j + 1;
      } else {
        tokens.push_back(std::string(1, line[i]));
        ++i;
      }
    }
  }
  return tokens;
}

// Compares the preprocessor with the mcpp program, which has to be installed on the machine that
// runs the test.
TEST_F(TranslatorRunTest, TheSavedOutputHasMcppsTokens) {
  writeMacroSource();
  // The source includes this header twice, once in angle brackets and once in quotes, so its guard
  // is put to work. It supplies the macros for joining and quoting tokens.
  write("inc dir/more.h", "#ifndef MORE_H\n#define MORE_H\n#define CAT(a, b) a##b\n#define STR(x) #x\n#endif\n");
  // Joins two tokens into value, makes a string of two words, chooses a branch by the value of
  // __cplusplus and defines PORT anew after removing it.
  std::string source = write("peer.cpp",
                             "#include \"board.h\"\n#include <more.h>\n#include \"more.h\"\n"
                             "int CAT(va, lue) = 3;\nconst char* s = STR(hello world);\n"
                             "#if defined(__cplusplus) && __cplusplus == 1\nint cpp = __cplusplus;\n#else\nint no;\n#endif\n"
                             "#undef PORT\n#define PORT 7\nint p = PORT;\n");
  ASSERT_EQ(run({"-SAVEPP", "--dS", "-O:" + path(""), "-I" + path("inc dir"), source}), 0) << messageText();
  std::string saved = read(path("peer.i"));
  // The definition __cplusplus=1 is the one the translator passes to its own preprocessor, so both
  // take the same branch of the condition. The error output is dropped to keep it out of the test
  // log.
  std::string command = "cd '" + folder_.string() + "' && LANG=C mcpp -D__cplusplus=1 -I'" + path("inc dir") +
                        "' peer.cpp 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string peer;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) peer.append(buffer, n);
  // If mcpp is not installed, the shell ends with an error status and the test stops here and not
  // at a confusing difference in tokens.
  ASSERT_EQ(::pclose(pipe), 0);
  Strings ours = tokensOf(saved), theirs = tokensOf(peer);
  EXPECT_EQ(ours, theirs);
  // Two empty lists would be equal as well, so a minimum number of tokens is required.
  EXPECT_GT(ours.size(), 30u);
}

// --- per source ---

TEST_F(TranslatorRunTest, ASyntaxErrorEndsTheRun) {
  // Unlike a failed include, a syntax error ends the whole run: later.cpp is not translated. The
  // failing source itself leaves neither a listing nor a dump, although both are asked for.
  std::string bad = write("bad.cpp", "int x = ;\n");
  std::string later = write("later.cpp", "int later;\n");
  EXPECT_EQ(run({"--dS", "--dP", "-LIST", "-O:" + path(""), bad, later}), 1);
  std::string out = takeOut();
  EXPECT_NE(out.find("\nError parsing file \"" + bad + "\"\n"), std::string::npos) << out;
  EXPECT_FALSE(exists("later_parse.out"));
  EXPECT_FALSE(exists("bad.LST"));
  EXPECT_FALSE(exists("bad_parse.out"));
  EXPECT_NE(messageText().find("error"), std::string::npos);
}

TEST_F(TranslatorRunTest, DumpOptionsNameTheirFiles) {
  // The base name ends in "_prep", which the outputs leave out: the dumps are called m_parse and
  // not m_prep_parse.
  std::string source = write("src/m_prep.cpp", "int m;\n");
  struct Case {
    Strings options;
    Strings files;
  } cases[] = {
      {{"--dP", "--dS"}, {"m_parse.out"}},
      {{"--dH", "--dS"}, {"m_parse.htm"}},
      {{"--dP", "--dH", "--dS"}, {"m_parse.htm", "m_parse.out"}},
      {{"--dS"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    // The exact content of the folder is compared, so files of the case before have to go.
    fs::remove_all(path("out"));
    fs::create_directories(path("out"));
    Strings arguments = c.options;
    arguments.push_back("-O:" + path("out"));
    arguments.push_back(source);
    EXPECT_EQ(run(arguments), 0) << messageText();
    EXPECT_EQ(filesIn(path("out")), c.files);
  }
}

TEST_F(TranslatorRunTest, VerboseProgressMessages) {
  std::string source = write("a.cpp", "int a;\n");
  EXPECT_EQ(run({"-verbose", "--dS", source}), 0);
  // The semantic line is printed even though "--dS" turns that pass off; the text marks the steps
  // of the run and does not prove that a pass did its work.
  EXPECT_EQ(takeOut(), "Compiling " + source + "...\nParsing ...\nSemantic processing ...\nCreating intermediate code ...\n");
}

TEST_F(TranslatorRunTest, WithoutTheSemanticPassBuiltASourceFails) {
  std::string source = write("a.cpp", "int a;\n");
  EXPECT_EQ(run({"-O:" + path(""), source}), 1);
  EXPECT_EQ(messageText(), source + ":0: error cannot translate: the semantic pass is not built\n");
  translatorStages().semanticPass = fakeSemanticPass;
  cpppState().messages.clear();
  EXPECT_EQ(run({"-O:" + path(""), source}), 1);
  EXPECT_EQ(messageText(), source + ":0: error cannot translate: the C writer is not built\n");
  EXPECT_FALSE(exists("a_out.c"));
}

TEST_F(TranslatorRunTest, ASemanticErrorFailsTheSourceAndWritesNoC) {
  withStageDoubles();
  std::string bad = write("bad.cpp", "int semantic_error;\n");
  std::string good = write("good.cpp", "int fine;\n");
  EXPECT_EQ(run({"-O:" + path(""), "--dP", bad, good}), 1);
  EXPECT_FALSE(exists("bad_out.c"));
  EXPECT_TRUE(exists("good_out.c"));
  // The parse dump is written before the semantic pass, so the failing source has one too. The
  // dump ending in _parse_sem follows the pass.
  EXPECT_TRUE(exists("bad_parse.out"));
  EXPECT_TRUE(exists("good_parse_sem.out"));
}

// A stage that runs out of memory (a test double: memory exhaustion cannot
// be brought about alike under the sanitizers) on the source holding the
// word exhausted.
void exhaustingSemanticPass(CpppParser& parser, CpppDiagSink sink, bool trace) {
  std::ostringstream dump;
  if (parser.root) parser.dumpText(dump);
  if (dump.str().find("exhausted") != std::string::npos) throw std::bad_alloc();
  // Sources without the word are handled as by the plain double, so the next run can use the same
  // stage.
  fakeSemanticPass(parser, sink, trace);
}

// An exception of a run, in each preprocessor mode: it reaches the caller
// (not the end of the process) with an error record naming the source, no
// C file, and the next run in the process translates as a first one does.
TEST_F(TranslatorRunTest, AnExceptionOfARunReachesTheCallerWithARecord) {
  withStageDoubles();
  translatorStages().semanticPass = exhaustingSemanticPass;
  std::string bad = write("bad.cpp", "int exhausted;\n");
  std::string good = write("good.cpp", "int fine;\n");
  for (const char* mode : {"", "-SAVEPP", "-PREPSPAWN"}) {
    cpppState().messages.clear();
    Strings arguments{"-O:" + path("")};
    if (*mode) arguments.push_back(mode);
    arguments.push_back(bad);
    arguments.push_back(good);
    // The good source stands behind the failing one, so its missing C file shows that the
    // exception ended the run and not just the one source.
    EXPECT_THROW(run(arguments), std::bad_alloc) << mode;
    EXPECT_NE(messageText().find(":0: error the translation ran out of memory"), std::string::npos)
        << mode << "\n" << messageText();
    EXPECT_FALSE(exists("bad_out.c")) << mode;
    EXPECT_FALSE(exists("good_out.c")) << mode;  // the run ended at the exception
    // The exception is one more way out on which the settings are restored; a source list left
    // over would be translated again by the next run.
    EXPECT_TRUE(translatorSettings().sourceList.empty()) << mode;
    cpppState().messages.clear();
    EXPECT_EQ(run({"-O:" + path(""), good}), 0) << mode << "\n" << messageText();
    EXPECT_TRUE(exists("good_out.c")) << mode;
    // The next mode checks that this file is absent, so it is removed here.
    fs::remove(path("good_out.c"));
  }
}

TEST_F(TranslatorRunTest, NoPrepReadsTheSourceItself) {
  std::string source = write("plain.cpp", "int plain;\n");
  // A preprocessor could not be started here: none is.
  EXPECT_EQ(run({"-NOPREP", "-PREPSPAWN", "-PREPDIR:" + path("empty"), "--dP", "--dS", "-O:" + path(""), source}),
            0) << messageText();
  EXPECT_TRUE(exists("plain_parse.out"));
  EXPECT_EQ(takeErr(), "");
}

// The first run ends before it reaches skipped.cpp. Had the source list outlived that run, the
// second one would translate the file as well.
TEST_F(TranslatorRunTest, TwoRunsTheFirstFailingTheSecondTranslatesOnlyItsOwn) {
  std::string bad = write("bad.cpp", "int x = ;\n");
  std::string skipped = write("skipped.cpp", "int s;\n");
  std::string second = write("second.cpp", "int t;\n");
  EXPECT_EQ(run({"--dP", "--dS", "-O:" + path(""), bad, skipped}), 1);
  cpppState().messages.clear();
  EXPECT_EQ(run({"--dP", "--dS", "-O:" + path(""), second}), 0) << messageText();
  EXPECT_TRUE(exists("second_parse.out"));
  EXPECT_FALSE(exists("skipped_parse.out"));
  EXPECT_TRUE(cpppState().messages.empty());
}

TEST_F(TranslatorRunTest, DiagnosticsGoToTheErrFile) {
  std::string bad = write("bad.cpp", "int x = ;\n");
  EXPECT_EQ(run({"--dS", "-ERR:" + path("diag.txt"), bad}), 1);
  std::string diag = read(path("diag.txt"));
  EXPECT_NE(diag.find("error"), std::string::npos);
  // The text must not appear on the standard output too. The check before this one makes sure that
  // it is not empty, since an empty text is found anywhere.
  EXPECT_EQ(takeOut().find(diag), std::string::npos);
}

// Dumps and listings are extras: when they cannot be written, the run still ends with 0 and leaves
// one warning for each, naming the file and not the source.
TEST_F(TranslatorRunTest, UnwritableOutputsAreWarningsNamingTheFile) {
  std::string source = write("a.cpp", "int a;\n");
  std::string missing = path("no/such/folder");
  EXPECT_EQ(run({"--dP", "--dS", "-LIST", "-O:" + missing, source}), 0);
  std::string text = messageText();
  EXPECT_NE(text.find(missing + "/a_parse.out:0: warning cannot write the dump: "), std::string::npos) << text;
  EXPECT_NE(text.find(missing + "/a.LST:0: warning cannot write the listing: "), std::string::npos) << text;
}

// The built stages write the class browse file: only the classes of its
// own source (the database is emptied when the source's C is written), and
// one that cannot be written is a warning, the source still translated.
TEST_F(TranslatorRunTest, TheBrowseFileListsOnlyItsOwnSource) {
  // The built stages are needed here, since the doubles do not write a browse file.
  translatorStages() = savedStages_;
  clearBrowseDatabase();
  // Put into the database before the run, this class would appear in the file if the database were
  // not emptied for the source. a.cpp declares no class, so the expected list is empty.
  addBrowseClass("_5Stale", "Stale", 0, "old.cpp", 1, 2);  // left by an earlier source
  std::string source = write("a.cpp", "int a;\nint f(int x) { return x + a; }\n");
  EXPECT_EQ(run({"-BCLASS", "-O:" + folder_.string(), source}), 0) << messageText();
  EXPECT_EQ(read(path("a_browse.xml")), "<classes>\n\n</classes>\n\n");
  // Without the option no file.
  std::string other = write("b.cpp", "int b;\n");
  EXPECT_EQ(run({"-O:" + folder_.string(), other}), 0) << messageText();
  EXPECT_FALSE(exists("b_browse.xml"));
}

TEST_F(TranslatorRunTest, AnUnwritableBrowseFileIsAWarning) {
  translatorStages() = savedStages_;
  std::string source = write("a.cpp", "int a;\n");
  // The folder has something in it, so it cannot be replaced by removing it as an empty folder
  // either. The last check makes sure that it is left alone.
  fs::create_directories(path("a_browse.xml/inside"));  // a folder where the file should go
  EXPECT_EQ(run({"-BCLASS", "-O:" + folder_.string(), source}), 0) << messageText();
  EXPECT_NE(messageText().find(path("a_browse.xml") + ":0: warning cannot write the class browse file: "),
            std::string::npos)
      << messageText();
  EXPECT_TRUE(exists("a_out.c"));
  EXPECT_TRUE(fs::is_directory(path("a_browse.xml/inside")));
}

// The C file is the purpose of the run, so here the same kind of failure is an error with result
// 1, where a dump, a listing or a browse file gives a warning.
TEST_F(TranslatorRunTest, AnUnwritableCFileFailsTheSource) {
  withStageDoubles();
  std::string source = write("a.cpp", "int a;\n");
  EXPECT_EQ(run({"-O:" + path("no/such"), source}), 1);
  EXPECT_NE(messageText().find(path("no/such/a_out.c") + ":0: error cannot write the C file: "), std::string::npos)
      << messageText();
}

TEST_F(TranslatorRunTest, BadSourcesFailWithAMessageAndNeverCrash) {
  // The length of 14 counts the NUL and the line feed; without it the string would end at the NUL.
  std::string nul = write("nul.cpp", std::string("int a;\0int b;\n", 14));
  // A single line of more than a million characters, to show that line length has no limit of that
  // order.
  std::string longLine = write("long.cpp", "int x = 1" + std::string(1 << 20, ' ') + ";\n");
  std::string empty = write("empty.cpp", "");
  // The name holds a quote, a blank and a letter outside ASCII, so it also tests how names are
  // quoted for the preprocessor.
  std::string odd = write("o\"dd \xc3\xa9.cpp", "int odd;\n");
  fs::create_directories(path("dir.cpp"));
  std::string unreadable = write("unreadable.cpp", "int u;\n");
  ::chmod(unreadable.c_str(), 0);
  // The superuser can read a file of mode 0, so the result expected for this source depends on who
  // runs the test.
  bool rootReadsAnyway = ::access(unreadable.c_str(), R_OK) == 0;
  struct Case {
    std::string source;
    int result;
  } cases[] = {
      {path("missing.cpp"), 1},
      {path("dir.cpp"), 1},
      {empty, 0},
      {longLine, 0},
      {odd, 0},
      {unreadable, rootReadsAnyway ? 0 : 1},
  };
  for (const char* mode : {"", "-SAVEPP", "-PREPSPAWN", "-NOPREP"}) {
    for (const Case& c : cases) {
      Strings arguments = {"--dS", "-O:" + path(""), c.source};
      if (*mode) arguments.insert(arguments.begin(), mode);
      cpppState().messages.clear();
      int result = run(arguments);
      EXPECT_EQ(result, c.result) << mode << " " << c.source << messageText();
      if (result != 0) {
        // A failed run has to leave at least one message; a result of 1 alone would not tell the
        // user why.
        EXPECT_FALSE(cpppState().messages.empty()) << mode << " " << c.source;
      }
      takeOut();
      takeErr();
    }
    // NUL bytes end in a diagnostic or a clean parse, never a crash.
    Strings arguments = {"--dS", "-O:" + path(""), nul};
    if (*mode) arguments.insert(arguments.begin(), mode);
    int result = run(arguments);
    EXPECT_TRUE(result == 0 || result == 1);
    takeOut();
    takeErr();
  }
}

TEST_F(TranslatorRunTest, TenThousandSourcesInOneRun) {
  std::string source = write("tiny.cpp", "int tiny;\n");
  Strings arguments = {"-NOPREP", "--dS"};
  // The same small source ten thousand times: memory, open files or stack that a source did not
  // give back would add up here.
  for (int i = 0; i < 10000; ++i) arguments.push_back(source);
  EXPECT_EQ(run(arguments), 0);
}

// Two shapes that invite recursion: a sum of 100000 terms and 20000 nested parentheses. The thread
// has a stack of 256 KiB, about 13 bytes for each parenthesis, far too little for a call per
// level. The run must therefore handle such depth without using the stack of its caller.
TEST_F(TranslatorRunTest, ADeepExpressionIsTranslatedFromASmallStack) {
  std::string text = "int x = 1";
  for (int i = 1; i < 100000; ++i) text += "+1";
  text += ";\nint f() { return ";
  for (int i = 0; i < 20000; ++i) text += "(";
  text += "1";
  for (int i = 0; i < 20000; ++i) text += ")";
  text += "; }\n";
  std::string source = write("deep.cpp", text);
  // A value that no run in these tests returns, so it shows if the thread did not get as far as
  // storing a result.
  int result = -99;
  std::function<void()> work = [&] { result = run({"--dS", source}); };
  // The stack size is set through the thread attributes, which is why pthreads are used here:
  // std::thread offers no way to choose it.
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  // pthread_create() takes a plain function pointer, which a lambda that captures something cannot
  // become. The work is therefore passed as the argument and called through it.
  auto body = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, body, &work), 0);
  // The join has to come before the result is read and before work, which the thread uses by
  // reference, goes out of scope.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(result, 0) << messageText();
}

// --- link mode ---

TEST_F(TranslatorRunTest, LinkModeWritesTheLinkObjectAndTranslatesNothing) {
  std::string a = write("a.cpp", "int a;\n");
  fs::create_directories(path("o"));
  // In link mode the names are only listed. The extension decides the kind: a.cpp gives a module
  // function, with the dot written as _1, and b.lib gives a library function without its
  // extension. The dump option has no effect.
  EXPECT_EQ(run({"-LLINK:prog_lnk.c", "-O:" + path("o"), "--dP", "--dS", "a.cpp", "b.lib"}), 0) << messageText();
  std::string link = read(path("o/prog_lnk.c"));
  EXPECT_NE(link.find("void _2init_module_a_1cpp();"), std::string::npos) << link;
  EXPECT_NE(link.find("void _2init_lib_b();"), std::string::npos);
  EXPECT_NE(link.find("void _2initializer(void)"), std::string::npos);
  EXPECT_FALSE(exists("o/a_parse.out"));
  (void)a;
}

TEST_F(TranslatorRunTest, LinkObjectsNamedWithLFollowedByTheSources) {
  EXPECT_EQ(run({"-L:x.lib", "-LLINK:" + path("p_lnk.c"), "a.cpp"}), 0);
  std::string link = read(path("p_lnk.c"));
  // The leading tab and the semicolon pick out the calls and not the declarations, as it is the
  // order of the calls that counts: the objects named with "-L:" come before the plain sources.
  size_t x = link.find("\t_2init_lib_x();"), a = link.find("\t_2init_module_a_1cpp();");
  // If one call were missing, its position would be npos, and comparing the two positions would
  // mean nothing.
  ASSERT_NE(x, std::string::npos) << link;
  ASSERT_NE(a, std::string::npos) << link;
  EXPECT_LT(x, a);
}

// With a library name and no link file name, the file is called after the library, here
// mylib_lnk.c. The functions carry that name as well.
TEST_F(TranslatorRunTest, ALibraryLinkNamesItsFunctionsAfterTheLibrary) {
  fs::create_directories(path("o"));
  EXPECT_EQ(run({"-LLIB:mylib", "-O:" + path("o"), "m.cpp"}), 0);
  std::string link = read(path("o/mylib_lnk.c"));
  EXPECT_NE(link.find("void _2init_lib_mylib(void)"), std::string::npos) << link;
  EXPECT_NE(link.find("void _2destr_lib_mylib(void)"), std::string::npos);
}

// An empty list is not an error: the file is written with a remark in place of the functions.
TEST_F(TranslatorRunTest, AnEmptyLinkListSaysSo) {
  EXPECT_EQ(run({"-LLINK:" + path("e_lnk.c")}), 0);
  EXPECT_EQ(read(path("e_lnk.c")),
            "extern int init_mempool(void xdata *p, unsigned int size);\n\n/* no files specified for link */\n");
}

// The link object is what a link run is for, so failing to write it is an error with result 1, as
// it is for a C file.
TEST_F(TranslatorRunTest, ALinkObjectThatCannotBeWrittenFailsTheRun) {
  EXPECT_EQ(run({"-LLINK:" + path("no/such/p_lnk.c"), "a.cpp"}), 1);
  EXPECT_NE(messageText().find(path("no/such/p_lnk.c") + ":0: error cannot write the link object: "),
            std::string::npos)
      << messageText();
}

// Names without an extension or made of separators, dots or bytes outside ASCII must still end
// with a written link object. "noext" gives no call, yet the remark about an empty list must not
// appear.
TEST_F(TranslatorRunTest, OddLinkNamesGiveALinkObjectOrAMessage) {
  struct Case {
    Strings objects;
    const char* text;
    bool present;  // whether the link object holds the text
  } cases[] = {
      {{"noext"}, "/* no files", false},  // no calls, but the list is not empty
      {{"///", "...", "\\"}, "void _2initializer(void)", true},
      {{"\xc3\xa9t\xc3\xa9.cpp"}, "void _2init_module_", true},
      {{"dir/.cpp", "a.b.c.LIB"}, "void _2init_lib_", true},
  };
  for (const Case& c : cases) {
    Strings arguments = {"-LLINK:" + path("odd_lnk.c")};
    arguments.insert(arguments.end(), c.objects.begin(), c.objects.end());
    // The messages are printed when a check fails, so those of the case before are cleared.
    cpppState().messages.clear();
    EXPECT_EQ(run(arguments), 0) << ::testing::PrintToString(c.objects) << messageText();
    std::string link = read(path("odd_lnk.c"));
    EXPECT_EQ(link.find(c.text) != std::string::npos, c.present) << link;
  }
  // A link file name that is only a separator names a folder: a message.
  cpppState().messages.clear();
  EXPECT_EQ(run({"-LLINK:/", "a.cpp"}), 1);
  EXPECT_NE(messageText().find("error cannot write the link object"), std::string::npos) << messageText();
}

// --- many runs ---

TEST_F(TranslatorRunTest, AThousandRunsEachGiveWhatTheyGiveAlone) {
  // Runs of many kinds follow one another in one process: good, failing, illegal, link, saved and
  // spawned ones. A run that left something behind would change the result, the messages or the
  // dump of a later one. The reference for each configuration is its first run.
  withStageDoubles();
  std::string good = writeMacroSource("good.cpp");
  std::string bad = write("bad.cpp", "int x = ;\n");
  std::string semantic = write("sem.cpp", "int semantic_error;\n");
  std::string missing = write("miss.cpp", "#include \"nothere.h\"\n");
  const std::string inc = "-I" + path("inc dir");
  const std::string out = "-O:" + path("");
  const std::vector<Strings> configurations = {
      {"--dP", inc, out, good},
      {"--dP", "--dS", "-SAVEPP", inc, out, good, bad},
      {inc, out, semantic, good},
      {"-SYM", "-LIST", inc, out, good},
      {out, missing, good, "-FOO"},
      {"-LLINK:" + path("l_lnk.c"), "a.cpp", "b.lib"},
      {"-NOPREP", "--dS", out, bad},
      {"-PREPSPAWN", "--dP", inc, out, good, missing},
  };
  struct Outcome {
    int result;
    std::string messages;
    std::string dump;
  };
  auto once = [&](const Strings& arguments) {
    cpppState().messages.clear();
    Outcome o;
    o.result = run(arguments);
    o.messages = messageText();
    // The dump is removed after reading, so that a run which writes none cannot be given the dump
    // of an earlier run.
    o.dump = read(path("good_parse.out"));
    fs::remove(path("good_parse.out"));
    takeOut();
    takeErr();
    return o;
  };
  std::vector<Outcome> alone;
  for (const Strings& c : configurations) alone.push_back(once(c));
  for (int i = 0; i < 1000; ++i) {
    // The configurations take turns, so the run before a given one is of a different kind, apart
    // from the skipped turns.
    size_t k = static_cast<size_t>(i) % configurations.size();
    // The spawned configuration starts a process (an instrumented one in
    // this build, slow to start): a few times only.
    if (k == configurations.size() - 1 && i % 200 != static_cast<int>(k)) continue;
    Outcome o = once(configurations[k]);
    // An ASSERT, so the test stops at the first run that differs and the log names it, without
    // hundreds of failures that follow from it.
    ASSERT_EQ(o.result, alone[k].result) << "run " << i;
    ASSERT_EQ(o.messages, alone[k].messages) << "run " << i;
    ASSERT_EQ(o.dump, alone[k].dump) << "run " << i;
  }
}

}  // namespace
