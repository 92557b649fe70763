// The translator tool over the real TranslatorMain: the vector it builds
// for a source and after clearArguments, a source name with blanks reaching
// the translator as one element (the parse dump appears under its name in
// the output folder), "-O:" for an empty output folder, the result passed on
// unchanged and its judgement.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Converter/driver/TranslatorTool.h"
#include "Converter/driver/tests/translator/TranslatorFixture.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class TranslatorToolTest : public TranslatorFixture {
 protected:
  const std::string folder = ECPP_FOLDER;  // the module folder: this build's programs
  const std::string quotedFolder = "\"" + folder + "\"";
};

TEST_F(TranslatorToolTest, NamesTheModuleFolder) {
  TranslatorTool tool(folder);
  EXPECT_EQ(tool.getProgramName(), "quillon.exe");
  EXPECT_EQ(tool.getProgramPath(), folder + "quillon.exe");
  EXPECT_EQ(tool.getArguments(), Args{quotedFolder});
}

TEST_F(TranslatorToolTest, OneSourceThenTheNext) {
  const std::string first = write("src/my first source.cpp", "int a;\n");
  const std::string second = write("src/second.cpp", "int b;\n");
  const std::string out = path("out dir") + "/";
  fs::create_directories(out);
  TranslatorTool tool(folder);
  tool.addArgument("--dP");
  tool.addArgument("--dS");
  tool.setOutputDir(out);

  tool.markFixedArguments();
  tool.setInputFile(first);
  tool.setOutputFile(out + "my first source_out.c");
  EXPECT_EQ(tool.run(), 0);
  EXPECT_EQ(tool.getArguments(), (Args{quotedFolder, "--dP", "--dS", first, "-out:" + out + "my first source_out.c",
                                       "-zerol", "-O:" + out}));
  EXPECT_TRUE(fs::exists(out + "my first source_parse.out"));
  tool.clearArguments();
  EXPECT_EQ(tool.getArguments(), (Args{quotedFolder, "--dP", "--dS"}));

  tool.markFixedArguments();
  tool.setInputFile(second);
  tool.setOutputFile(out + "second_out.c");
  EXPECT_EQ(tool.run(), 0);
  EXPECT_EQ(tool.getArguments(),
            (Args{quotedFolder, "--dP", "--dS", second, "-out:" + out + "second_out.c", "-zerol", "-O:" + out}));
  EXPECT_TRUE(fs::exists(out + "second_parse.out"));
}

TEST_F(TranslatorToolTest, EmptyOutputFolderAndTheResultUnchanged) {
  TranslatorTool tool(folder);
  tool.addArgument("-NO-SUCH-OPTION");
  tool.markFixedArguments();
  tool.setInputFile(path("never read.cpp"));
  const int result = tool.run();
  EXPECT_EQ(result, -1);  // TranslatorMain's answer to an illegal option
  EXPECT_TRUE(tool.isFailure(result));
  EXPECT_EQ(tool.getArguments().back(), "-O:");
  EXPECT_NE(takeErr().find("NO-SUCH-OPTION"), std::string::npos);
}

TEST_F(TranslatorToolTest, LinkStepModuleNamesAndJudgement) {
  TranslatorTool tool(folder);
  tool.markFixedArguments();
  tool.addArguments({"a module.obj", "b.obj"});
  EXPECT_EQ(tool.getArguments(), (Args{quotedFolder, "a module.obj", "b.obj"}));
  const struct {
    int code;
    bool failure;
  } codes[] = {{-1, true}, {0, false}, {1, true}, {2, true}};
  for (const auto& c : codes) EXPECT_EQ(tool.isFailure(c.code), c.failure) << c.code;
}

}  // namespace
