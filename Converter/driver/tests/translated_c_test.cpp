// The C the translator writes for whole sources: golden files of a C-like
// program in the Keil form and in the "-LDS" form (with every statement on
// its source line, read through the line directives), and the Keil form of
// 8051 programs and of the run corpus through the sdcc-backed C51 stand-in
// of sdcc51/ (a test double: Keil C51 cannot run here, so sdcc compiles the
// file after a filter and a prelude that map C51's forms).
//
// NORVANE_UPDATE_GOLDEN=1 rewrites the golden files from this build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/TranslatorMain.h"
#include "Converter/driver/tests/ToolTestUtil.h"
#include "Converter/driver/tests/translator/TranslatorFixture.h"
#include "Converter/frontend/CellPool.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/Tracked.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/Naming.h"

namespace {

namespace fs = std::filesystem;

// A piece of C text and the source line it must stand on.
struct SourceLine {
  int64_t line;
  const char* c;
};

class TranslatedC : public TranslatorFixture {
 protected:
  void SetUp() override {
    TranslatorFixture::SetUp();
    previous_ = fs::current_path();
    fs::current_path(folder_);
    cpppState().messages.clear();
  }
  void TearDown() override {
    fs::current_path(previous_);
    cpppState().messages.clear();
    TranslatorFixture::TearDown();
  }

  // Translates `source` (copied into the scratch folder, named relatively so
  // that the line directives do not depend on where the tree is) with the
  // options; the C file's text, empty when the translation failed.
  std::string translate(const fs::path& source, const std::vector<std::string>& options, const std::string& cName) {
    fs::copy_file(source, folder_ / source.filename(), fs::copy_options::overwrite_existing);
    resetNamingState();
    resetOutputState();
    std::vector<std::string> arguments{"\"" ECPP_FOLDER "\""};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("-OUT:" + cName);
    arguments.push_back(source.filename().string());
    int result = TranslatorMain(arguments);
    if (result != 0) {
      for (const MessageRecord& m : cpppState().messages) ADD_FAILURE() << m.file << ":" << m.line << ": " << m.text;
      return "";
    }
    return read(path(cName));
  }

  // Translates golden/<stem>.cpp in the Keil form and in the "-LDS" form;
  // each C text must equal golden/<stem>_keil.c and <stem>_lds.c (which
  // NORVANE_UPDATE_GOLDEN=1 rewrites) and hold every listed piece on its
  // source line. The two texts, Keil form first.
  std::vector<std::string> goldenForms(const std::string& stem, const std::vector<SourceLine>& lines);

  // Translates `program` in the Keil form and compiles the C file with the
  // stand-in: no error, and an object file, whose text is the result.
  std::string compileThroughStandIn(const fs::path& program);

  fs::path previous_;
};

// The Keil back end's translator options (the driver passes them for
// -BE:KEILC51).
const std::vector<std::string> kKeilForm = {"-NODUMMYLOC", "-NODBGINC"};

// For each line of a C text, the source line it stands for by its line
// directives (0 for the directive lines themselves and before the first).
std::vector<int64_t> sourceLines(const std::string& text) {
  std::vector<int64_t> lines;
  int64_t next = 0;
  for (const std::string& line : tooltest::lines(text)) {
    if (line.rfind("#line ", 0) == 0) {
      next = std::atoll(line.c_str() + 6);
      lines.push_back(0);
      continue;
    }
    lines.push_back(next ? next++ : 0);
  }
  return lines;
}

// The source line of the first C line holding `fragment`, 0 when none does.
int64_t mappedLine(const std::string& text, const std::string& fragment) {
  std::vector<std::string> all = tooltest::lines(text);
  std::vector<int64_t> mapped = sourceLines(text);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].find(fragment) != std::string::npos) return mapped[i];
  return 0;
}

std::vector<std::string> TranslatedC::goldenForms(const std::string& stem, const std::vector<SourceLine>& lines) {
  const fs::path golden = GOLDEN_DIR;
  const std::pair<std::string, std::vector<std::string>> forms[] = {{stem + "_keil.c", kKeilForm},
                                                                    {stem + "_lds.c", {"-LDS"}}};
  std::vector<std::string> texts;
  for (const auto& [name, options] : forms) {
    SCOPED_TRACE(name);
    std::string text = translate(golden / (stem + ".cpp"), options, name);
    EXPECT_FALSE(text.empty());
    if (std::getenv("NORVANE_UPDATE_GOLDEN") && !text.empty()) tooltest::writeFile(golden / name, text);
    EXPECT_EQ(text, tooltest::readFile(golden / name));
    for (const SourceLine& l : lines) EXPECT_EQ(mappedLine(text, l.c), l.line) << l.c;
    texts.push_back(text);
  }
  return texts;
}

TEST_F(TranslatedC, GoldenFilesOfACLikeProgram) {
  // Statements of the source (by line) and a piece of their C text.
  std::vector<std::string> texts = goldenForms("clike", {
      {7, "int _47__0counter=3;"},
      {13, "void _12_twice__Fi("},
      {14, "void _15_twice__Fl("},
      {18, "((*_33___156765__r)=((*_33___156765__r))+_83___156765__by);"},
      {21, "int _85_pick__F6Colour("},
      {23, "switch(((_16___156765__c)))"},
      {27, "(_47__0counter++);"},
      {40, "(_74__0total=_74__0total+(_40__1lscalls__0));"},
      {48, "goto done;"},
      {52, "done:"},
      {53, "((_48__0letters[7])=0);"},
      {61, "((_48__0letters[0])=97);"},
      {65, "(value+=12);"},
      {66, "(_74__0total=(value+sizeof( _32__0banner )));"},
  });
  // The local static went before its function, at file level.
  for (const std::string& text : texts)
    EXPECT_LT(text.find("static  int _40__1lscalls__0=0;"), text.find("void _48_tally__Fv(void)"));
  // The host form compiles as C89 without a warning.
  std::string lds = path("clike_lds.c");
  EXPECT_EQ(tooltest::commandOutput("cc -std=c89 -Wall -Werror -Dxdata= -c -o /dev/null " + lds + " 2>&1"), "");
}

// A translation ends its unit whole: after each of three translations of
// the same source no block of an ended unit stays held, and the later ones
// leave no more live objects than the first (its position records, one a
// source line, once stayed behind).
TEST_F(TranslatedC, ATranslationGivesBackTheBlocksAndObjectsOfItsUnit) {
  const fs::path source = fs::path(GOLDEN_DIR) / "clike.cpp";
  std::size_t liveAfterFirst = 0;
  for (int run = 0; run < 3; ++run) {
    ASSERT_FALSE(translate(source, kKeilForm, "clike_again.c").empty()) << run;
    EXPECT_EQ(CpppNodeCells::unitBlocks(), 0u) << run;
    if (run == 0) liveAfterFirst = CpppRegistry::instance().size();
  }
  EXPECT_EQ(CpppRegistry::instance().size(), liveAfterFirst);
}

// A translation after another in the same process: nothing made by the
// first (the shared operator names once took its last token's position)
// lends a position to the second. An out-of-class definition of an operator
// then stood on a line of the earlier unit, inside the class's lines, and
// was called a second definition (206). Each definition must stand on its
// own line, without a diagnostic.
TEST_F(TranslatedC, ALaterTranslationTakesNoPositionOfAnEarlierOne) {
  const fs::path earlier = fs::path(GOLDEN_DIR) / "clike.cpp";
  const fs::path later = fs::path(RUN_DIR) / "out_of_class_members.cpp";
  ASSERT_FALSE(translate(earlier, {"-LDS"}, "earlier.c").empty());
  cpppState().messages.clear();
  const std::string text = translate(later, {"-LDS"}, "later.c");
  ASSERT_FALSE(text.empty());
  for (const MessageRecord& m : cpppState().messages) ADD_FAILURE() << m.file << ":" << m.line << ": " << m.text;
  const SourceLine definitions[] = {
      {25, "void _60___ct__7CounterFv(struct _5_7Counter *_20"},
      {42, "struct _5_7Counter * _5___as__7CounterFRC7Counter(struct _5_7Counter *_20"},
      {47, "int _71___opi__C7CounterFv(const  struct _5_7Counter *_20"},
      {59, "int _77_total__C5TallyFv(const  struct _78_5Tally *_20"},
  };
  for (const SourceLine& l : definitions) EXPECT_EQ(mappedLine(text, l.c), l.line) << l.c;
}

// What the semantic pass makes when it lowers statements (the rewritten
// for loops with their continue label and an omitted test, the returned
// value's block, main's entry function, the module functions) stands on
// the line of the source it comes from; the module functions, which come
// from no line, are generated code. Typedef names are written as the types
// they name. Both forms put the statements on the same lines, and the host
// form compiles.
TEST_F(TranslatedC, LoweredStatementsStandOnTheirSourceLines) {
  std::vector<std::string> texts = goldenForms("lowered", {
      {4, "int _74__0total=0;"},
      {5, "unsigned char _43__0last=0;"},
      {10, "{auto  int i=0;while( ((i<_28___156765__n)) )"},
      {11, "{{{if (((i==3)))"},
      {12, "{goto _5temp_0;}"},
      {13, "(s=s+i);}}_5temp_0:(i++);}}"},
      {15, "{auto  int _Return_Var;_Return_Var=s;return _Return_Var;}"},
      {20, "{;while( (1) )"},
      {21, "{{{if (((_14___156765__a>3)))"},
      {22, "{{auto  int _Return_Var;_Return_Var=_14___156765__a;return _Return_Var;}}"},
      {23, "(_14___156765__a++);}}}}"},
      {30, "(_82__1lscount__0++);"},
      {31, "{auto  int _Return_Var;_Return_Var=_82__1lscount__0;return _Return_Var;}"},
      {34, "void _67_keep__FPUc(unsigned char *_56___156765__where)"},
      {36, "(_43__0last=(*_56___156765__where));"},
      {39, "int _44__main__Fv(void)"},
      {43, "{(k++);"},
      {45, "{continue;}"},
      {46, "(_74__0total=_74__0total+k);}"},
      {48, "{auto  int _Return_Var;_Return_Var=_74__0total;return _Return_Var;}"},
      // main's entry function stands on the line of the user's main.
      {39, "int main(void) { int ret_val;_2initializer();(ret_val=_44__main__Fv());_2cleaner();return ret_val;}"},
  });
  ASSERT_EQ(texts.size(), 2u);
  // No blank lines catch up to the end of the source: the text ends with
  // main's entry function.
  for (const std::string& text : texts) EXPECT_EQ(text.substr(text.size() - 5), "val;}");
  // In the Keil form the module functions are fenced as generated code.
  const std::string& keil = texts[0];
  const size_t fence = keil.find("#pragma save nolines\n");
  ASSERT_NE(fence, std::string::npos);
  EXPECT_LT(fence, keil.find("void _2init_module_lowered_1cpp(void)"));
  EXPECT_LT(keil.find("void _2destr_module_lowered_1cpp(void)"), keil.find("#pragma restore\n", fence));
  std::string lds = path("lowered_lds.c");
  EXPECT_EQ(tooltest::commandOutput("cc -std=c89 -Wall -Werror -Dxdata= -c -o /dev/null " + lds + " 2>&1"), "");
}

// Compiles a C file of the scratch folder with the sdcc-backed C51
// stand-in; the compiler's exit code, its output in `output`.
int compileKeilForm(const fs::path& folder, const std::string& cName, const std::string& objectName,
                    std::string& output) {
  C51Compiler compiler(SDCC51_DIR);
  compiler.setOutputDir(folder.string() + "/");
  compiler.markFixedArguments();
  compiler.setInputFile((folder / cName).string());
  compiler.setOutputFile((folder / objectName).string());
  compiler.translatedSource = true;
  testing::internal::CaptureStdout();
  const int code = compiler.run();
  output = testing::internal::GetCapturedStdout();
  return code;
}

std::string TranslatedC::compileThroughStandIn(const fs::path& program) {
  const std::string cName = program.stem().string() + "_keil.c";
  std::string text = translate(program, kKeilForm, cName);
  EXPECT_FALSE(text.empty());
  if (text.empty()) return "";
  cpppState().messages.clear();
  std::string output;
  const int code = compileKeilForm(folder_, cName, program.stem().string() + ".obj", output);
  for (const MessageRecord& m : cpppState().messages) EXPECT_NE(m.kind, 1) << m.text;
  EXPECT_LE(code, 1) << output;
  EXPECT_TRUE(fs::exists(path(program.stem().string() + ".obj"))) << output;
  return read(path(program.stem().string() + ".obj"));
}

// Pragmas at file level and in a function, a C region, an assembler
// declaration alone, a block and an empty block: every directive and every
// line of text on its source line, in both forms; the Keil form compiles
// through the sdcc-backed stand-in with the block's code in the object.
// (A source with assembler cannot be built by the host back end.)
TEST_F(TranslatedC, PragmasAndAssemblerStandOnTheirSourceLines) {
  std::vector<std::string> texts = goldenForms("pragmas", {
      // Line 2's pragma shares its line with the prologue and goes below it.
      {3, "#pragma ot(3)"},
      {4, "#pragma ot(6,SPEED)"},
      {5, "#pragma warninglevel(2)"},
      {6, "unsigned char _71__0state=0;"},
      {9, "unsigned char plain_c = 4;"},
      {10, "static unsigned char twice(unsigned char x) { return x + x; }"},
      {13, "void _84_step__Fv(void)"},
      {15, "(_71__0state=1);"},
      {16, "#pragma asm"},
      {18, "mov a,#2"},
      {19, "add a,#1"},
      {20, "mov r7,a"},
      {23, "#pragma save"},
      {24, "(_71__0state=((_71__0state)+1));"},
      {25, "#pragma restore"},
      {30, "(_71__0state=0);"},
  });
  for (const std::string& text : texts) {
    // Three assembler blocks, the empty one with nothing between its pragmas.
    EXPECT_NE(text.find("    #pragma asm\n \n    #pragma endasm\n"), std::string::npos);
    size_t blocks = 0;
    for (size_t at = text.find("#pragma endasm"); at != std::string::npos; at = text.find("#pragma endasm", at + 1))
      ++blocks;
    EXPECT_EQ(blocks, 3u);
    // The pragma of the function is written once.
    EXPECT_EQ(text.find("#pragma save\n"), text.rfind("#pragma save\n"));
  }
  ASSERT_EQ(texts.size(), 2u);
  cpppState().messages.clear();
  std::string output;
  EXPECT_EQ(compileKeilForm(folder_, "pragmas_keil.c", "pragmas.obj", output), 1) << output;
  for (const MessageRecord& m : cpppState().messages) EXPECT_NE(m.kind, 1) << m.text;
  // sdcc warns of the C51 pragmas it does not know, on their lines.
  EXPECT_NE(output.find("IN LINE 4 OF pragmas.cpp: unknown or unsupported #pragma directive 'ot(6,SPEED)'"),
            std::string::npos)
      << output;
  // mov a,#2; add a,#1; mov r7,a in sdcc's code records.
  EXPECT_NE(tooltest::readFile(path("pragmas.obj")).find("74 02 24 01 FF"), std::string::npos);
}

// Assembler blocks at file level reach the C file where they stood, each
// once, as they do in a function; the Keil form compiles through the
// stand-in with their code in the object.
TEST_F(TranslatedC, FileLevelAssemblerStandsOnItsSourceLines) {
  std::vector<std::string> texts = goldenForms("file_asm", {
      {4, "#pragma asm"},
      {5, "mov a,#5"},
      {6, "mov r6,a"},
      {8, "void _84_step__Fv(void)"},
      {10, "(_71__0state=1);"},
  });
  for (const std::string& text : texts) {
    size_t blocks = 0;
    for (size_t at = text.find("#pragma endasm"); at != std::string::npos; at = text.find("#pragma endasm", at + 1))
      ++blocks;
    EXPECT_EQ(blocks, 3u) << text;
    EXPECT_EQ(text.find("mov a,#5"), text.rfind("mov a,#5"));
    // The one-line form after the function, its text on a line of its own.
    EXPECT_NE(text.find("\n#pragma asm\ninc r7\n#pragma endasm\n"), std::string::npos);
  }
  ASSERT_EQ(texts.size(), 2u);
  cpppState().messages.clear();
  std::string output;
  EXPECT_LE(compileKeilForm(folder_, "file_asm_keil.c", "file_asm.obj", output), 1) << output;
  // mov a,#5; mov r6,a in sdcc's code records.
  const std::string object = tooltest::readFile(path("file_asm.obj"));
  EXPECT_NE(object.find("74 05 FE"), std::string::npos) << object;
}

// The lines of a C region, a macro's definition among them, reach the C
// file unchanged and on their source lines; the stand-in compiles the
// Keil form, so the C compiler expanded the macro itself.
TEST_F(TranslatedC, CRegionDefinesReachTheCFile) {
  std::vector<std::string> texts = goldenForms("pragma_c_defines", {
      {5, "#define TWICE(x) ((x) + (x))"},
      {6, "static unsigned char twice(unsigned char x) { return TWICE(x); }"},
      {7, "#undef TWICE"},
  });
  ASSERT_EQ(texts.size(), 2u);
  cpppState().messages.clear();
  std::string output;
  EXPECT_LE(compileKeilForm(folder_, "pragma_c_defines_keil.c", "pragma_c_defines.obj", output), 1) << output;
  for (const MessageRecord& m : cpppState().messages) EXPECT_NE(m.kind, 1) << m.text;
}

// Pragma arguments up to the scanner's token limit and a block of 100 000
// lines are written whole, and what follows them stays on its line. (Empty
// and over-long arguments are syntax and scanner errors: the front end's
// tests hold them.)
TEST_F(TranslatedC, PragmasAndAssemblerOfAnySize) {
  const std::string rest(2000, 'r');
  const std::string file(2000, 'f');
  std::string source = "#pragma vendor " + rest + "\n#pragma PR(\"" + file + "\")\nint a;\nvoid f(void)\n{\n    asm {\n";
  for (int i = 0; i < 100000; ++i) source += "        mov a,#" + std::to_string(i % 256) + "\n";
  source += "    }\n    a = 1;\n}\n";
  const fs::path big = folder_ / "source" / "big.cpp";
  tooltest::writeFile(big, source);
  std::string text = translate(big, {}, "big.c");
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("#pragma vendor " + rest + "\n"), std::string::npos);
  EXPECT_NE(text.find("#pragma pr(" + file + ")\n"), std::string::npos);
  const size_t open = text.find("#pragma asm\n");
  const size_t close = text.find("#pragma endasm\n");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  const std::string block = text.substr(open, close - open);
  EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 100001);
  EXPECT_NE(block.find("\n        mov a,#255\n"), std::string::npos);
  EXPECT_EQ(mappedLine(text, "int _"), 3);
  EXPECT_EQ(mappedLine(text, "=1);"), 100008);
}

// sdcc loses the inner parameter list of a function declarator nested in
// the result of another ("(*name(int))(int)", "(**f(void))(int)"): the
// results of such function types, in heads, variables of every kind,
// members and parameters, are named by typedefs, so that no declarator of
// the C holds a parameter list inside the parentheses that another
// parameter list follows. The programs go through sdcc in the test below.
TEST_F(TranslatedC, NoFunctionDeclaratorIsNestedInAResult) {
  // A declaration's type word, its declarator's opening parenthesis, and
  // within the declaration a "))" followed by another parameter list or
  // array bound: "int (*(*g)(int))(int)", "int (** f(void))(int)".
  const std::regex nested(R"((?:\bint|\bchar|\blong|\bvoid|\bstruct _\w+|_Result_Type_\d+)\s*\*?\s*\([^;{}=]*\)\)\s*[(\[])");
  for (const char* name : {"function_pointer_pickers.cpp", "function_pointer_reference_results.cpp",
                           "function_pointer_results.cpp", "function_pointer_branches.cpp"}) {
    SCOPED_TRACE(name);
    const std::string text = translate(fs::path(RUN_DIR) / name, kKeilForm, "nested.c");
    ASSERT_FALSE(text.empty());
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, nested)) << found.str();
    EXPECT_NE(text.find("typedef int (*_Result_Type_"), std::string::npos);
  }
}

// A member's mangled name and whether the C file must hold it, with the
// reason the table gives.
struct Member {
  const char* mangled;
  bool written;
  const char* why;
};

template <std::size_t N>
void ExpectMembersWritten(const std::string& text, const Member (&members)[N]) {
  for (const Member& m : members)
    EXPECT_EQ(text.find(m.mangled) != std::string::npos, m.written) << m.mangled << ": " << m.why;
}

// The implicit special members stand in the C file only where the program
// uses them (the program runs in the run corpus against g++, and its C
// file is checked there as C89).
TEST_F(TranslatedC, GeneratedMembersStandOnlyWhereUsed) {
  const std::string text = translate(fs::path(RUN_DIR) / "generated_members_in_use.cpp", kKeilForm, "generated.c");
  ASSERT_FALSE(text.empty());
  const Member members[] = {
      {"__ct__5PointFv", false, "a declared object, but it does nothing"},
      {"__dt__5PointFv", false, "a declared object, but it does nothing"},
      {"__ct__5PointFRC5Point", true, "a value passed and returned"},
      {"__as__5PointFRC5Point", true, "an assignment"},
      {"__ct__4PairFRC4Pair", true, "a copy of a derived class"},
      {"__as__4PairFRC4Pair", true, "an assignment of a derived class"},
      {"__ct__6HolderFRC6Holder", true, "a copy that copies its member"},
      {"__as__7CountedFRC7Counted", true, "the member's assignment, called by Holder's"},
      {"__dt__6SquareFv", true, "named by the virtual table only"},
      {"__ct__6OpaqueFv", false, "a class used through pointers"},
      {"__ct__6OpaqueFRC6Opaque", false, "a class used through pointers"},
      {"__as__6OpaqueFRC6Opaque", false, "a class used through pointers"},
      {"__dt__6OpaqueFv", false, "a class used through pointers"},
      {"__ct__6SquareFRC6Square", false, "never copied"},
      {"__as__6SquareFRC6Square", false, "never assigned"},
      {"__ct__5ShapeFRC5Shape", false, "the base of a class never copied"},
      {"__as__5ShapeFRC5Shape", false, "the base of a class never assigned"},
  };
  ExpectMembersWritten(text, members);
}

// A generated default constructor or destructor with nothing to do is
// left out with its calls (the program runs in the run corpus against
// g++); one that sets a virtual table pointer, calls a member's own or
// makes a temporary stays.
TEST_F(TranslatedC, GeneratedMembersWithNothingToDoAreLeftOut) {
  const std::string text = translate(fs::path(RUN_DIR) / "trivial_members_left_out.cpp", kKeilForm, "trivial.c");
  ASSERT_FALSE(text.empty());
  const Member members[] = {
      {"__ct__5PlainFv", false, "a struct of scalars, objects of every storage, arrays, new"},
      {"__dt__5PlainFv", false, "a struct of scalars, early returns and breaks, delete"},
      {"__ct__4WrapFv", false, "a base and a member that do nothing"},
      {"__dt__4WrapFv", false, "a base and a member that do nothing, delete[]"},
      {"__ct__7VirtualFv", true, "sets the virtual table pointer"},
      {"__ct__6HolderFv", true, "constructs a member with a constructor of its own"},
      {"__dt__6HolderFv", true, "destroys a member with a destructor of its own"},
      {"__ct__4TempFv", true, "makes a temporary"},
      {"__ct__5PlainFRC5Plain", true, "a copy copies"},
  };
  ExpectMembersWritten(text, members);
}

// sdcc takes a called cast to a pointer to a function whose result is a
// pointer or a reference for no function ("called object is not a
// function"). Such casts, of virtual-table entries and of member-function
// pointers, are written by the name of a "_Local_Type_N" typedef declared
// in front of the function; a virtual call of a function with any other
// result keeps its cast written out. Each program compiles through the
// stand-in, and its object defines the functions that make the calls. One
// program has member-function pointers and no virtual function: its
// pointer types alone tell the writer to look for such calls.
TEST_F(TranslatedC, CastsCalledForPointerResultsGoThroughTypedefs) {
  // A pointer result in front of a pointer to a function's abstract
  // declarator: "const char *(*)(", "struct _C * (*)(".
  const std::regex writtenOut(R"(\*\s*\(\*\)\()");
  const std::regex virtualCall(R"(\( \( (_Local_Type_\d+) \) \( \(\()");
  const std::regex memberPointerCall(R"(\((_Local_Type_\d+)\)\(\(\w+\._pmeth\)\))");
  // The uses of the regex's typedef names, each after the typedef that
  // declares the name: their count.
  auto namedUses = [](const std::string& text, const std::regex& use) {
    int count = 0;
    for (std::sregex_iterator found(text.begin(), text.end(), use), end; found != end; ++found, ++count) {
      const std::string name = (*found)[1].str();
      const size_t declared = text.find("(*" + name + ")");
      EXPECT_LT(declared, static_cast<size_t>(found->position())) << name << " is used before its typedef";
      const size_t start = declared == std::string::npos ? declared : text.rfind("typedef ", declared);
      EXPECT_TRUE(start != std::string::npos && text.find(';', start) > declared) << name << " is no typedef";
    }
    return count;
  };
  struct Case {
    const char* program;
    const char* keptCast;  // a virtual call's cast that keeps its form; null: no virtual call
    bool memberPointerCalls;
    std::vector<std::string> functions;  // defined in the object, each holding such calls
  };
  const Case cases[] = {
      {"virtual_pointer_results.cpp", "( ( void (*)(", true,
       {"_18_nameOf__FRC4Cell", "_2init_module_virtual__pointer__results_1cpp", "_44__main__Fv"}},
      {"inherited_virtual_calls.cpp", "( ( int (*)(", false, {"_27_unitOf__FR6Scaled", "_44__main__Fv"}},
      {"class_virtuals.cpp", "( ( int (*)(", false, {"_44__main__Fv"}},
      {"covariant_clones.cpp", "( ( int (*)(", false, {"_44__main__Fv"}},
      {"sensor_drivers.cpp", "( ( int (*)(", false, {"_44__main__Fv"}},
      {"nonvirtual_pointer_result_calls.cpp", nullptr, true, {"_44__main__Fv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string text = translate(fs::path(RUN_DIR) / c.program, kKeilForm, "casts.c");
    ASSERT_FALSE(text.empty());
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, writtenOut)) << found.str();
    EXPECT_EQ(namedUses(text, virtualCall) > 0, c.keptCast != nullptr);
    EXPECT_EQ(namedUses(text, memberPointerCall) > 0, c.memberPointerCalls);
    if (c.keptCast) {
      EXPECT_NE(text.find(c.keptCast), std::string::npos);
    }
    const std::string object = compileThroughStandIn(fs::path(RUN_DIR) / c.program);
    for (const std::string& function : c.functions)
      EXPECT_NE(object.find("\nS _" + function + " Def"), std::string::npos) << function;
  }
}

// sdcc fails on "(unsigned int)&(((T *)0)->m)" outside a constant's
// initialiser ("validateOpTypeConst failed"), and folds
// "(unsigned int)&((*(T *)0).m)", which C defines alike, to the offset: a
// data member's offset takes that form. The programs set member pointers
// by assignment, into brace lists and into heap arrays.
TEST_F(TranslatedC, DataMemberOffsetsTakeTheFormSdccFolds) {
  const std::regex arrowForm(R"(\(\(struct \w+ \*\)0\)->)");
  const std::regex offset(R"(_offset\)=\(unsigned int\)&\(\(\*\(struct \w+ \*\)0\)\.\w+\))");
  for (const char* name : {"heap_member_pointers.cpp", "member_pointer_first_braces.cpp"}) {
    SCOPED_TRACE(name);
    const std::string text = translate(fs::path(RUN_DIR) / name, kKeilForm, "offsets.c");
    ASSERT_FALSE(text.empty());
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, arrowForm)) << found.str();
    EXPECT_TRUE(std::regex_search(text, offset));
    const std::string object = compileThroughStandIn(fs::path(RUN_DIR) / name);
    EXPECT_NE(object.find("\nS __44__main__Fv Def"), std::string::npos);
  }
}

// The Keil form through the sdcc-backed stand-in: memory spaces, code
// tables, bit variables, variables at absolute addresses, sfr and sbit,
// an interrupt function with a register bank, local statics, class
// objects in xdata and idata; then the run corpus's programs, C and EC++.
TEST_F(TranslatedC, KeilFormCompilesThroughTheSdccStandIn) {
  std::vector<fs::path> programs = {fs::path(SDCC51_DIR) / "programs/ports.cpp",
                                    fs::path(SDCC51_DIR) / "programs/spaces.cpp",
                                    fs::path(SDCC51_DIR) / "programs/class_spaces.cpp",
                                    fs::path(GOLDEN_DIR) / "clike.cpp", fs::path(GOLDEN_DIR) / "lowered.cpp"};
  // sdcc, behind the stand-in, cannot pass or return a structure by value
  // nor cast to a pointer to an array: a program that needs either says so
  // on a line of its own and is left out.
  auto bySdcc = [](const fs::path& program) {
    return tooltest::readFile(program).find("// sdcc cannot build: ") == std::string::npos;
  };
  for (const auto& entry : fs::directory_iterator(RUN_DIR))
    if ((entry.path().extension() == ".c" || entry.path().extension() == ".cpp" ||
         entry.path().extension() == ".ecpp") && bySdcc(entry.path()))
      programs.push_back(entry.path());
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    compileThroughStandIn(program);
  }
}

// The 8051 firmware of the semantic corpus (the sources with a tree shape
// beside them): a UART driver, a timer tick with tasks, code tables and
// pointers into each memory space, reentrant recursion, C lines and
// assembler. Its C compiles without errors, and the registers, bits and
// located variables are defined at their addresses in sdcc's object (the
// symbol's end: the translator puts a prefix before each name).
TEST_F(TranslatedC, FirmwareOfThe8051CorpusCompilesThroughTheSdccStandIn) {
  const std::map<std::string, std::vector<std::string>> records = {
      {"uart", {"0SCON Def000098", "0RI Def000098", "0TI Def000099", "0ES Def0000AC", "0EA Def0000AF"}},
      {"tick", {"0TR0 Def00008C", "0ET0 Def0000A9", "0events Def000020", "0tickEvent Def000000",
                "0slowEvent Def000007"}},
      {"memory", {"0frame Def004000", "0status Def004040", "0stack Def000080"}},
      // setb P1.0; nop; clr P1.0 in sdcc's code records.
      {"passthrough", {"D2 90 00 C2 90"}},
      {"recursion", {"_factorial__FUc Def", "_fibonacci__FUc Def"}},
  };
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(EXT8051_DIR))
    if (entry.path().extension() == ".c" && fs::exists(fs::path(entry.path()).replace_extension(".dump")))
      programs.push_back(entry.path());
  std::sort(programs.begin(), programs.end());
  ASSERT_FALSE(programs.empty());
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    const std::string object = compileThroughStandIn(program);
    auto expected = records.find(program.stem().string());
    ASSERT_NE(expected, records.end()) << "no records listed for this program";
    for (const std::string& record : expected->second) EXPECT_NE(object.find(record), std::string::npos) << record;
  }
}

}  // namespace
