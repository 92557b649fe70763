// Mutation smoke: every corpus source, with one token deleted, doubled or
// swapped with the next at a few dozen positions chosen by a fixed seed,
// goes through the parse and, when the parse is clean, the semantic pass
// and the end of the translation, in this process (under the sanitizers in
// the test tree). Each translation may print diagnostics and nothing else.
// A source whose options line asks for --inline is translated, mutants and
// all, with simple inline functions expanded at their calls.
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "Converter/frontend/Parser.h"
#include "Converter/semantics/Calls.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/tests/SemFixture.h"

namespace {

namespace fs = std::filesystem;

std::string withoutComments(const std::string& text) {
  return std::regex_replace(text, std::regex("//[^\n]*"), "");
}

// Identifiers and numbers, string and character literals, the operators of
// several characters, and single other characters.
std::vector<std::string> tokens(const std::string& text) {
  static const std::regex token(
      R"([A-Za-z_][A-Za-z_0-9]*|[0-9][0-9A-Za-z.]*|"[^"\n]*"|'[^'\n]*'|<<=|>>=|->\*|\.\.\.|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^]=|\S)");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), token), end; it != end; ++it) out.push_back(it->str());
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += part + (part == ";" || part == "{" || part == "}" ? "\n" : " ");
  return text;
}

fs::path corpusFolder() {
  return fs::path(NORVANE_SOURCE_DIR) / "Converter/semantics/tests/corpus";
}

class MutationSmoke : public SemTest {
 protected:
  // One translation of a text; its output lines.
  std::string translate(const std::string& text) {
    std::ostringstream out;
    CpppDiag translationDiag(out);
    CpppParser holder;
    cpppState().translationError = false;
    int result = CpppParser::parseText(holder, CpppDiagSink(&translationDiag), text, "mutant.c");
    if (result == 0 && !CpppParser::hasErrors(&holder) && !cpppState().translationError)
      holder.semanticPass(CpppDiagSink(&translationDiag), false);
    holder.releaseTree();
    CpppSemantics::endTranslationUnit();
    return out.str();
  }
};

TEST_F(MutationSmoke, MutatedCorpusSourcesGiveOnlyDiagnostics) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(corpusFolder()))
    if (entry.is_regular_file() && entry.path().extension() == ".c") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << corpusFolder();
  static const std::regex diagnostic(R"(^[^:]*:\d+: (error|warning|fatal error|fatal|note)( T\d+)? : .*$)");
  std::mt19937 random(28);
  int translations = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> original = tokens(withoutComments(text.str()));
    CpppCalls::settings().expandInline = text.str().find("// ecpp-sem options: --inline") != std::string::npos;
    ASSERT_GE(original.size(), 2u) << file;
    // The source itself is clean, or gives only diagnostics when it marks
    // the ones it must give.
    std::string itself = translate(withoutComments(text.str()));
    if (text.str().find("// expect") == std::string::npos) {
      EXPECT_EQ(itself, "") << file;
    } else {
      EXPECT_NE(itself, "") << file << " marks diagnostics and gives none";
      std::istringstream lines(itself);
      for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_match(line, diagnostic)) << file << ": " << line;
    }
    for (int mutant = 0; mutant < 36; ++mutant) {
      std::vector<std::string> parts = original;
      std::size_t at = random() % (parts.size() - 1);
      switch (mutant % 3) {
        case 0: parts.erase(parts.begin() + static_cast<long>(at)); break;
        case 1: parts.insert(parts.begin() + static_cast<long>(at), parts[at]); break;
        default: std::swap(parts[at], parts[at + 1]); break;
      }
      std::string output = translate(joined(parts));
      ++translations;
      std::istringstream lines(output);
      std::string line;
      while (std::getline(lines, line))
        EXPECT_TRUE(std::regex_match(line, diagnostic)) << file << " mutant " << mutant << ": " << line << "\n--- the whole output:\n" << output << "--- of:\n" << joined(parts);
    }
  }
  CpppCalls::settings().expandInline = false;
  EXPECT_EQ(translations, static_cast<int>(files.size()) * 36);
}

// The shared sizeof(int) node of an array's count header is made in its
// unit's cells: once the unit ends nothing may point at it (kept, it named
// whatever record took its cell next, and the next unit's `new` built its
// size over that). Each unit makes its own, and translations agree.
TEST_F(MutationSmoke, AnEndedUnitKeepsNoSharedSizeNode) {
  const std::string source = "int *make(int n) { return new int[n]; }\nint *two() { return new int[2]; }\n";
  const std::string first = translate(source);
  EXPECT_EQ(CpppBuiltins::sizeofInt(), nullptr);
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(translate(source), first) << run;
    EXPECT_EQ(CpppBuiltins::sizeofInt(), nullptr) << run;
  }
  EXPECT_EQ(first.find("rror"), std::string::npos) << first;
}

}  // namespace
