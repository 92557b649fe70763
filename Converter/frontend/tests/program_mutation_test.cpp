// The realistic programs of tests/programs parse without a diagnostic, and
// every mutant of them (cut short, a character deleted, a character turned
// into a bracket or punctuator) ends in diagnostics only: a failed parse
// says why, every line it prints is a diagnostic line, and nothing crashes
// (the suite runs under the sanitizers).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Converter/frontend/tests/ParseFixture.h"

namespace {

const char* const kPrograms[] = {"shapes", "fixed", "nested", "statemachine", "uart", "string", "matrix", "scheduler"};

std::string programText(const std::string& name) {
  std::ifstream in(std::string(NORVANE_SOURCE_DIR) + "/Converter/frontend/tests/programs/" + name + ".ecpp",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every printed line is a diagnostic of the mutant's file.
void expectOnlyDiagnostics(const ParseOutcome& outcome, const std::string& what) {
  if (outcome.result != 0) {
    EXPECT_FALSE(outcome.messages.empty()) << what;
  }
  std::istringstream lines(outcome.messages);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("mutant.c:", 0), 0u) << what << "\n" << line;
    EXPECT_TRUE(line.find(": error : ") != std::string::npos || line.find(": warning") != std::string::npos)
        << what << "\n" << line;
  }
}

class Programs : public ParserTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Programs, ParseWithoutADiagnostic) {
  std::string text = programText(GetParam());
  ASSERT_FALSE(text.empty()) << GetParam();
  ParseOutcome outcome = parseSource("# 1 \"" + std::string(GetParam()) + ".ecpp\"\n" + text);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.messages, "");
  EXPECT_EQ(countOf(outcome.dump, " ERROR"), 0);
}

TEST_P(Programs, MutantsGiveDiagnosticsOnly) {
  std::string text = programText(GetParam());
  ASSERT_FALSE(text.empty()) << GetParam();
  const std::string marker = "# 1 \"mutant.c\"\n";
  const std::size_t step = text.size() / 37 + 1;
  int failed = 0;
  for (std::size_t at = step / 2; at < text.size(); at += step) {
    std::vector<std::pair<std::string, std::string>> mutants;
    mutants.push_back({"cut at " + std::to_string(at), text.substr(0, at)});
    mutants.push_back({"deleted at " + std::to_string(at), text.substr(0, at) + text.substr(at + 1)});
    for (char c : std::string("(){};*,")) {
      std::string changed = text;
      changed[at] = c;
      mutants.push_back({std::string("'") + c + "' at " + std::to_string(at), changed});
    }
    for (const auto& [what, source] : mutants) {
      ParseOutcome outcome = parseSource(marker + source);
      expectOnlyDiagnostics(outcome, std::string(GetParam()) + ": " + what);
      if (outcome.result != 0 || !outcome.messages.empty()) ++failed;
    }
  }
  EXPECT_GT(failed, 0) << "no mutant of " << GetParam() << " was refused";
}

INSTANTIATE_TEST_SUITE_P(Realistic, Programs, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
