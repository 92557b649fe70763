// The listing merge of the C51-family compilers: the code part of the
// compiler's listing appended behind the translation listing. Through a
// compile with the C51 and RC51 stand-ins (test doubles; the real compilers
// cannot run here) that put sdcc's own listing of the same C file behind the
// marker line, and over a table of listings made in the test.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/ListingMerge.h"
#include "Converter/driver/tests/StandInTest.h"

namespace {

using namespace tooltest;

const std::string kMarker = "ASSEMBLY LISTING OF GENERATED OBJECT CODE";
const std::string kTranslation = "EC++ TRANSLATION LISTING OF MAIN.CPP\n   1  int twice(int x)\n";

class ListingMergeTest : public StandInTest {
 protected:
  // Compiles s/src/a.c with C51 and a listing in s.
  void compileA(const std::string& s) {
    C51Compiler compiler(standIns());
    compiler.setOutputDir(s + "/");
    compiler.listingWanted = true;
    compiler.markFixedArguments();
    compiler.setInputFile(s + "/src/a.c");
    compiler.setOutputFile(s + "/a.OBJ");
    fs::create_directories(s + "/src");
    compiler.setListing("a", s + "/src/a.c");
    testing::internal::CaptureStdout();
    EXPECT_EQ(compiler.run(), 0);
    testing::internal::GetCapturedStdout();
  }
};

TEST_F(ListingMergeTest, SdccCodeBehindTheTranslationListing) {
  const std::string s = scratch.path();
  writeFile(s + "/main.c", "int twice(int x)\n{\n  return 2 * x;\n}\n\nvoid main(void)\n{\n  twice(21);\n}\n");
  const std::string made = commandOutput("cd '" + s + "' && sdcc -c --std-sdcc99 main.c 2>&1");
  ASSERT_TRUE(fs::exists(s + "/main.lst")) << "sdcc made no listing: " << made;
  const std::string code = readFile(s + "/main.lst");
  ASSERT_NE(code.find("_twice"), std::string::npos);
  set("STANDIN_CODE", s + "/main.lst");
  for (bool rc51 : {false, true}) {
    SCOPED_TRACE(rc51 ? "RC51" : "C51");
    fs::create_directories(s + "/out");
    writeFile(s + "/out/main.lst", kTranslation);
    std::unique_ptr<C51FamilyCompiler> compiler;
    if (rc51) {
      compiler = std::make_unique<RC51Compiler>(standIns());
    } else {
      compiler = std::make_unique<C51Compiler>(standIns());
    }
    compiler->setOutputDir(s + "/out/");
    compiler->listingWanted = true;
    compiler->markFixedArguments();
    compiler->setInputFile(s + "/main.c");
    compiler->setOutputFile(s + "/main.OBJ");
    compiler->setListing("main", s + "/main.c");
    EXPECT_EQ(compiler->listingFile, s + "/out/main.lst");
    EXPECT_EQ(compiler->compilerListingFile, s + "/main.c.lst");
    testing::internal::CaptureStdout();
    const int result = compiler->run();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(readFile(s + "/out/main.lst") == kTranslation + kMarker + "\n" + code);
    EXPECT_FALSE(fs::exists(s + "/main.c.lst"));
  }
}

// No translation listing yet: the listing file is made with the code part.
TEST_F(ListingMergeTest, ListingFileMadeWhenMissing) {
  const std::string s = scratch.path();
  compileA(s);
  EXPECT_EQ(readFile(s + "/a.lst"), kMarker + "\n0000 22             RET\n");
  EXPECT_FALSE(fs::exists(s + "/src/a.c.lst"));
}

// The translator names its listing main.LST, the driver main.lst: on a file
// system that tells the two apart the code still goes behind the translation
// listing, in one file.
TEST_F(ListingMergeTest, TranslationListingSpelledInAnotherCase) {
  const std::string s = scratch.path();
  writeFile(s + "/a.LST", kTranslation);
  compileA(s);
  EXPECT_EQ(readFile(s + "/a.LST"), kTranslation + kMarker + "\n0000 22             RET\n");
  EXPECT_FALSE(fs::exists(s + "/a.lst"));
  EXPECT_FALSE(fs::exists(s + "/src/a.c.lst"));
}

TEST(ListingMerge, Cases) {
  const std::string longLine(100 * 1024, 'L');
  const std::string blockFill(65530, 'x');  // puts the next marker across a 64 KB block edge
  std::string hugeBefore, hugeAfter;
  for (int i = 0; hugeBefore.size() < 20u * 1024 * 1024; ++i) hugeBefore += "header line " + std::to_string(i) + "\n";
  for (int i = 0; hugeAfter.size() < 20u * 1024 * 1024; ++i) hugeAfter += "0000 22 RET ; " + std::to_string(i) + "\n";
  const std::string binary("\0\x01\xfe\xff end", 8);
  struct Case {
    const char* name;
    std::optional<std::string> listing;   // nothing: no listing file yet
    std::optional<std::string> compiler;  // nothing: no compiler listing
    std::string expected;
  };
  const Case cases[] = {
      {"code appended", kTranslation, "HEADER\n\n" + kMarker + "\n0000 22 RET\n", kTranslation + kMarker + "\n0000 22 RET\n"},
      {"no marker line", kTranslation, "HEADER\nno code part\n", kTranslation},
      {"listing file missing", std::nullopt, "h\n" + kMarker + "\ncode\n", kMarker + "\ncode\n"},
      {"compiler listing missing", kTranslation, std::nullopt, kTranslation},
      {"both missing", std::nullopt, std::nullopt, ""},
      {"empty compiler listing", kTranslation, "", kTranslation},
      {"empty listing file", "", kMarker + "\nc\n", kMarker + "\nc\n"},
      {"marker not at the line start", kTranslation, "  " + kMarker + "\ncode\n", kTranslation},
      {"a line shorter than the marker", kTranslation, "ASSEMBLY LISTING\n" + kMarker + " (2)\ncode\n",
       kTranslation + kMarker + " (2)\ncode\n"},
      {"from the first marker on", kTranslation, kMarker + "\na\n" + kMarker + "\nb\n",
       kTranslation + kMarker + "\na\n" + kMarker + "\nb\n"},
      {"CR LF lines", kTranslation, "h\r\n" + kMarker + "\r\ncode\r\n", kTranslation + kMarker + "\r\ncode\r\n"},
      {"100 KB line after the marker", kTranslation, "h\n" + kMarker + "\n" + longLine + "\nlast\n",
       kTranslation + kMarker + "\n" + longLine + "\nlast\n"},
      {"100 KB line before the marker", kTranslation, longLine + "\n" + kMarker + "\nx\n",
       kTranslation + kMarker + "\nx\n"},
      {"100 KB marker line", kTranslation, kMarker + longLine + "\nx", kTranslation + kMarker + longLine + "\nx"},
      {"marker across a block edge", kTranslation, blockFill + "\n" + kMarker + "\nx\n", kTranslation + kMarker + "\nx\n"},
      {"marker line without a line end", kTranslation, "h\n" + kMarker, kTranslation + kMarker},
      {"binary bytes", kTranslation, binary + "\n" + kMarker + "\n" + binary, kTranslation + kMarker + "\n" + binary},
      {"binary listing without marker", kTranslation, binary + binary, kTranslation},
      {"huge listing", kTranslation, hugeBefore + kMarker + "\n" + hugeAfter, kTranslation + kMarker + "\n" + hugeAfter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::string listing = scratch / "out/main.lst";
    const std::string compiler = scratch / "main.c.lst";
    fs::create_directories(scratch / "out");
    if (c.listing) writeFile(listing, *c.listing);
    if (c.compiler) writeFile(compiler, *c.compiler);
    tools::mergeCompilerListing(listing, compiler, kMarker);
    EXPECT_TRUE(fs::exists(listing));
    const std::string merged = readFile(listing);
    EXPECT_EQ(merged.size(), c.expected.size());
    EXPECT_TRUE(merged == c.expected);
    EXPECT_FALSE(fs::exists(compiler));
  }
}

TEST(ListingMerge, FilesThatCannotServe) {
  ScratchFolder scratch;
  const std::string compiler = scratch / "main.c.lst";
  // The listing file's name is taken by a folder: nothing is appended, the
  // compiler listing still goes.
  fs::create_directories(scratch / "folder.lst");
  writeFile(compiler, kMarker + "\ncode\n");
  tools::mergeCompilerListing(scratch / "folder.lst", compiler, kMarker);
  EXPECT_TRUE(fs::is_directory(scratch / "folder.lst"));
  EXPECT_FALSE(fs::exists(compiler));
  // The compiler listing's name is a folder: it is read as empty and left.
  writeFile(scratch / "main.lst", kTranslation);
  fs::create_directories(scratch / "dir.c.lst");
  tools::mergeCompilerListing(scratch / "main.lst", scratch / "dir.c.lst", kMarker);
  EXPECT_EQ(readFile(scratch / "main.lst"), kTranslation);
  EXPECT_TRUE(fs::is_directory(scratch / "dir.c.lst"));
  // Both names are one file: reading what is appended would never end; the
  // file stays as it is.
  writeFile(scratch / "same.lst", kTranslation + kMarker + "\ncode\n");
  tools::mergeCompilerListing(scratch / "same.lst", scratch / "./same.lst", kMarker);
  EXPECT_EQ(readFile(scratch / "same.lst"), kTranslation + kMarker + "\ncode\n");
  tools::removeCompilerListing(scratch / "./same.lst", scratch / "same.lst");
  EXPECT_TRUE(fs::exists(scratch / "same.lst"));
  tools::removeCompilerListing(compiler, scratch / "main.lst");  // a missing file is no error
  EXPECT_TRUE(fs::exists(scratch / "main.lst"));
}

}  // namespace
