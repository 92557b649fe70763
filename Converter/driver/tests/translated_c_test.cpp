// The C the translator writes for whole sources: golden files of a C-like
// program in the Keil form and in the "-LDS" form (with every statement on
// its source line, read through the line directives), and the Keil form of
// 8051 programs and of the run corpus through the sdcc-backed C51 stand-in
// of sdcc51/ (a test double: Keil C51 cannot run here, so sdcc compiles the
// file after a filter and a prelude that map C51's forms).
//
// NORVANE_UPDATE_GOLDEN=1 rewrites the golden files from this build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/TranslatorMain.h"
#include "Converter/driver/tests/ToolTestUtil.h"
#include "Converter/driver/tests/translator/TranslatorFixture.h"
#include "Converter/frontend/Library.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/Naming.h"

namespace {

namespace fs = std::filesystem;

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

TEST_F(TranslatedC, GoldenFilesOfACLikeProgram) {
  const fs::path golden = GOLDEN_DIR;
  const fs::path source = golden / "clike.cpp";
  struct Form {
    const char* golden;
    std::vector<std::string> options;
  } forms[] = {
      {"clike_keil.c", kKeilForm},
      {"clike_lds.c", {"-LDS"}},
  };
  // Statements of the source (by line) and a piece of their C text.
  struct Statement {
    int64_t line;
    const char* c;
  } statements[] = {
      {7, "int _47__0counter=3;"},
      {13, "void _12_twice__Fi("},
      {14, "void _15_twice__Fl("},
      {18, "((*_33___156765__r)=(((*_33___156765__r))+_83___156765__by));"},
      {21, "int _85_pick__F6Colour("},
      {23, "switch(((_16___156765__c)))"},
      {27, "(_47__0counter++);"},
      {40, "(_74__0total=(_74__0total+(_40__1lscalls__0)));"},
      {48, "goto done;"},
      {52, "done:"},
      {53, "((_48__0letters[7])=0);"},
      {61, "((_48__0letters[0])=97);"},
      {65, "(value+=12);"},
      {66, "(_74__0total=((value+sizeof( _32__0banner ))));"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.golden);
    std::string text = translate(source, form.options, std::string(form.golden));
    ASSERT_FALSE(text.empty());
    if (std::getenv("NORVANE_UPDATE_GOLDEN")) tooltest::writeFile(golden / form.golden, text);
    EXPECT_EQ(text, tooltest::readFile(golden / form.golden));
    for (const Statement& s : statements) EXPECT_EQ(mappedLine(text, s.c), s.line) << s.c;
    // The local static went before its function, at file level.
    EXPECT_LT(text.find("static  int _40__1lscalls__0=0;"), text.find("void _48_tally__Fv(void)"));
  }
  // The host form compiles as C89 without a warning.
  std::string lds = path("clike_lds.c");
  EXPECT_EQ(tooltest::commandOutput("cc -std=c89 -Wall -Werror -Dxdata= -c -o /dev/null " + lds + " 2>&1"), "");
}

// The Keil form through the sdcc-backed stand-in: memory spaces, code
// tables, bit variables, variables at absolute addresses, sfr and sbit,
// an interrupt function with a register bank, local statics; then the
// run corpus's programs.
TEST_F(TranslatedC, KeilFormCompilesThroughTheSdccStandIn) {
  std::vector<fs::path> programs = {fs::path(SDCC51_DIR) / "programs/ports.cpp",
                                    fs::path(SDCC51_DIR) / "programs/spaces.cpp",
                                    fs::path(GOLDEN_DIR) / "clike.cpp"};
  for (const auto& entry : fs::directory_iterator(RUN_DIR))
    if (entry.path().extension() == ".cpp" || entry.path().extension() == ".ecpp") programs.push_back(entry.path());
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    const std::string cName = program.stem().string() + "_keil.c";
    std::string text = translate(program, kKeilForm, cName);
    ASSERT_FALSE(text.empty());
    cpppState().messages.clear();
    C51Compiler compiler(SDCC51_DIR);
    compiler.setOutputDir(folder_.string() + "/");
    compiler.markFixedArguments();
    compiler.setInputFile(path(cName));
    compiler.setOutputFile(path(program.stem().string() + ".obj"));
    compiler.translatedSource = true;
    testing::internal::CaptureStdout();
    const int code = compiler.run();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_LE(code, 1) << output;
    for (const MessageRecord& m : cpppState().messages) EXPECT_NE(m.kind, 1) << m.text;
    EXPECT_TRUE(fs::exists(path(program.stem().string() + ".obj"))) << output;
  }
}

}  // namespace
