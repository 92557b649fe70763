// The parse tables and the engine: the automaton bison generated from the
// grammar (its conflicts and how each is settled, its states and table sizes
// in the engine's encoding), and the engine's behaviour on token streams fed
// directly (acceptance, the stack limit, abandonment, and error recovery's
// single message).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "Converter/frontend/ParserEngine.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/frontend/ParserTables.h"
#include "Converter/frontend/TokenCodes.h"
#include "Converter/frontend/tests/ParseFixture.h"

namespace {

std::string readReport() {
  std::ifstream in(GRAMMAR_REPORT);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GrammarAutomaton, HasTheRulesAndNonterminalsOfTheGrammar) {
  EXPECT_EQ(CpppTables::kRuleCount, 487 + 1);         // and the augmented start rule
  EXPECT_EQ(CpppTables::kNonterminalCount, 145 + 1);  // and the augmented start symbol
}

TEST(GrammarAutomaton, SettlesItsShiftReduceConflictsAsTheGrammarDecides) {
  std::string report = readReport();
  ASSERT_FALSE(report.empty()) << GRAMMAR_REPORT;
  EXPECT_EQ(report.find("reduce/reduce"), std::string::npos);

  const std::string binaryOperators[] = {"OROR", "ANDAND", "'|'", "'^'", "'&'", "EQ", "NE", "'<'", "'>'", "LE",
                                         "GE",   "SHL",    "SHR", "'+'", "'-'", "'*'", "'/'", "'%'", "DOTSTAR",
                                         "ARROWSTAR"};
  std::regex resolved(R"(Conflict between rule (\d+) and token (\S+) resolved as (shift|reduce) \(([^)]*)\))");
  int byLevels = 0, newTypeEnd = 0, defaultArgument = 0, other = 0;
  for (std::sregex_iterator it(report.begin(), report.end(), resolved), end; it != end; ++it) {
    std::string token = (*it)[2], why = (*it)[4];
    if (why.find("NEW_TYPE_END") != std::string::npos) {
      EXPECT_EQ(token, "'*'");
      EXPECT_EQ((*it)[3], "reduce");
      ++newTypeEnd;
    } else if (why.find("DEFAULT_ARG_END") != std::string::npos) {
      EXPECT_EQ(token, "','");
      EXPECT_EQ((*it)[3], "reduce");
      ++defaultArgument;
    } else if (std::find(std::begin(binaryOperators), std::end(binaryOperators), token) != std::end(binaryOperators)) {
      ++byLevels;
    } else {
      ++other;
    }
  }
  EXPECT_EQ(byLevels, 400);
  EXPECT_EQ(newTypeEnd, 3);
  EXPECT_EQ(defaultArgument, 2);
  EXPECT_EQ(other, 0);

  // The four left to the default shift: "else", "[" after "operator new" and
  // "operator delete", ")" after "(void".
  std::regex unresolved(R"(\n    (\S+)\s+\[reduce using rule \d+ \(([a-z_]+)\)\])");
  std::multimap<std::string, std::string> shifts;
  for (std::sregex_iterator it(report.begin(), report.end(), unresolved), end; it != end; ++it)
    shifts.emplace((*it)[1], (*it)[2]);
  std::multimap<std::string, std::string> expected = {{"ELSE", "selection_statement"},
                                                      {"'['", "operator_symbol"},
                                                      {"'['", "operator_symbol"},
                                                      {"')'", "simple_type_specifier"}};
  EXPECT_EQ(shifts, expected);
  EXPECT_EQ(byLevels + newTypeEnd + defaultArgument + static_cast<int>(shifts.size()), 409);
}

// The automaton in the engine's encoding, counted from bison's report. A
// state that shifts nothing and reduces one rule only is reduce-only: all
// such states of one rule become a single state number, unless several of
// them exist and they need gotos of their own (the empty
// cv_qualifier_seq_opt after "*", "&" and member-pointer prefixes), in which
// case they stay full states with a default reduction. Every other state is
// full. Full states with the same shift list share it in the shift table
// (terminals plus targets: two entries per shift); per nonterminal the goto
// table holds the default target plus a (from, target) pair for each state
// whose target differs from the most common one.
struct AutomatonFigures {
  int fullStates = 0;
  int defaultReductionStates = 0;
  int reduceOnlyRules = 0;
  int shiftTableEntries = 0;
  int gotoTableEntries = 0;
};

struct ReportState {
  std::vector<std::pair<std::string, int>> shifts;
  std::vector<std::pair<std::string, int>> gotos;
  std::set<int> reducedRules;
};

std::vector<ReportState> readStates(const std::string& report) {
  std::vector<ReportState> states;
  static const std::regex header(R"(^State (\d+)$)");
  static const std::regex shift(R"(^    (\S+) +shift, and go to state (\d+)$)");
  static const std::regex jump(R"(^    (\S+) +go to state (\d+)$)");
  static const std::regex reduce(R"(^    \S+ +reduce using rule (\d+) )");
  static const std::regex accept(R"(^    \S+ +accept$)");
  std::istringstream lines(report);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, header)) {
      EXPECT_EQ(std::stoul(m[1]), states.size());
      states.emplace_back();
    } else if (states.empty()) {
      continue;
    } else if (std::regex_match(line, m, shift)) {
      states.back().shifts.emplace_back(m[1], std::stoi(m[2]));
    } else if (std::regex_match(line, m, jump)) {
      states.back().gotos.emplace_back(m[1], std::stoi(m[2]));
    } else if (std::regex_search(line, m, reduce)) {
      states.back().reducedRules.insert(std::stoi(m[1]));
    } else if (std::regex_match(line, accept)) {
      states.back().reducedRules.insert(0);
    }
  }
  return states;
}

AutomatonFigures countFigures(const std::vector<ReportState>& states) {
  auto reducesOneRuleOnly = [](const ReportState& s) { return s.shifts.empty() && s.reducedRules.size() == 1; };
  std::map<int, std::vector<int>> reduceOnlyByRule;
  for (size_t i = 0; i < states.size(); ++i)
    if (reducesOneRuleOnly(states[i])) reduceOnlyByRule[*states[i].reducedRules.begin()].push_back(i);
  // number: the state's own number, or -1 - rule for a merged reduce-only state
  std::vector<int> number(states.size());
  for (size_t i = 0; i < states.size(); ++i) number[i] = i;
  AutomatonFigures figures;
  for (const auto& [rule, members] : reduceOnlyByRule) {
    bool ownGotos = members.size() > 1 && std::any_of(members.begin(), members.end(), [&](int s) {
                      return !states[s].gotos.empty();
                    });
    if (ownGotos) continue;
    ++figures.reduceOnlyRules;
    for (int s : members) number[s] = -1 - rule;
  }
  std::set<std::vector<std::pair<std::string, int>>> shiftLists;
  std::map<std::string, std::map<int, int>> gotoTargets;  // nonterminal -> from -> target
  for (size_t i = 0; i < states.size(); ++i) {
    for (const auto& [symbol, target] : states[i].gotos) gotoTargets[symbol][number[i]] = number[target];
    if (number[i] < 0) continue;
    ++figures.fullStates;
    if (!states[i].reducedRules.empty()) ++figures.defaultReductionStates;
    std::vector<std::pair<std::string, int>> list;
    for (const auto& [symbol, target] : states[i].shifts) list.emplace_back(symbol, number[target]);
    std::sort(list.begin(), list.end());
    shiftLists.insert(list);
  }
  for (const auto& list : shiftLists) figures.shiftTableEntries += 2 * list.size();
  for (const auto& [symbol, targets] : gotoTargets) {
    std::map<int, int> uses;
    int mostCommon = 0;
    for (const auto& [from, target] : targets) mostCommon = std::max(mostCommon, ++uses[target]);
    figures.gotoTableEntries += 1 + 2 * (static_cast<int>(targets.size()) - mostCommon);
  }
  return figures;
}

TEST(GrammarAutomaton, HasTheStatesAndTablesOfTheEngineEncoding) {
  std::vector<ReportState> states = readStates(readReport());
  ASSERT_FALSE(states.empty()) << GRAMMAR_REPORT;
  AutomatonFigures figures = countFigures(states);
  EXPECT_EQ(figures.defaultReductionStates, 124);
  EXPECT_EQ(figures.reduceOnlyRules, 411);
  EXPECT_EQ(figures.shiftTableEntries, 4076);
  // The goto table also holds one entry for the augmented start symbol,
  // which bison's report has no goto for.
  EXPECT_EQ(figures.gotoTableEntries + 1, 752);
}

// A token source over a list of codes; names get name nodes.
class ListSource : public CpppTokenSource {
 public:
  explicit ListSource(std::vector<int> codes) : codes_(std::move(codes)) {}
  int next(CpppParseValue& value) override {
    value = CpppParseValue();
    if (at_ >= codes_.size()) return 0;
    int code = codes_[at_++];
    if (code == CpppTok::OtherName) value.node = new CpppAst_SimpleName(CpppIdent("n"));
    if (code == CpppTok::Integer) value.node = new CpppAst_Integer(1);
    spelling_ = code < 256 ? std::string(1, static_cast<char>(code)) : std::to_string(code);
    return code;
  }
  std::string spelling() override { return spelling_; }
  CpppPosition position() override { return CpppPosition("list.c", 1); }

 private:
  std::vector<int> codes_;
  std::size_t at_ = 0;
  std::string spelling_;
};

class EngineTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    CpppParserNodes::makeOperatorNames();
    CpppEngine::clearRoot();
    diag = std::make_unique<CpppDiag>(messages);  // tracked: made after the library reload
  }
  int run(std::vector<int> codes) {
    ListSource source(std::move(codes));
    return CpppEngine::run(source, CpppDiagSink(diag.get()));
  }
  std::ostringstream messages;
  std::unique_ptr<CpppDiag> diag;
};

TEST_F(EngineTest, AnEmptyInputIsAProgramWithNoDeclarations) {
  EXPECT_EQ(run({}), 0);
  ASSERT_NE(CpppEngine::root(), nullptr);
  EXPECT_STREQ(CpppEngine::root()->kindName, "Program");
  EXPECT_STREQ(CpppEngine::root()->son(0)->kindName, "DeclList");
  EXPECT_EQ(CpppEngine::root()->son(0)->sonCount(), 0);
  EXPECT_EQ(messages.str(), "");
}

TEST_F(EngineTest, MoreThanOneHundredFiftyStatesOverflowTheStack) {
  std::vector<int> codes = {CpppTok::Int, CpppTok::DeclaratorMarker, CpppTok::OtherName, '='};
  codes.insert(codes.end(), 200, '(');
  EXPECT_EQ(run(codes), 1);
  EXPECT_EQ(messages.str(), "list.c:1: error  : Parser stack overflow near token `('\n");
  EXPECT_EQ(CpppEngine::root(), nullptr);
}

TEST_F(EngineTest, AnAbortFromTheSourceEndsTheParseWithoutAMessage) {
  EXPECT_EQ(run({CpppTok::Int, -2}), 1);
  EXPECT_EQ(messages.str(), "");
}

TEST_F(EngineTest, ErrorsBeforeThreeShiftsGiveOneMessage) {
  EXPECT_EQ(run({')', ')', ']', ';'}), 0);
  EXPECT_EQ(countOf(messages.str(), "Syntax error"), 1);
  EXPECT_EQ(CpppEngine::errorCount(), 1);
}

TEST_F(EngineTest, AnErrorAfterThreeShiftsIsReportedAgain) {
  EXPECT_EQ(run({')', ';', ';', ';', ')', ';'}), 0);
  EXPECT_EQ(countOf(messages.str(), "Syntax error"), 2);
}

TEST_F(EngineTest, EndOfInputInsideABlockAbandonsTheParse) {
  EXPECT_EQ(run({CpppTok::FunctionDefMarker, CpppTok::Void, CpppTok::DeclaratorMarker, CpppTok::OtherName, '(', ')',
                 '{'}),
            1);
  EXPECT_EQ(countOf(messages.str(), "Syntax error near token"), 1);
  EXPECT_EQ(CpppEngine::root(), nullptr);
}

}  // namespace
