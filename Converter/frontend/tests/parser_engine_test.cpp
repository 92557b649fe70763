// The parse tables and the engine: the automaton bison generated from the
// grammar (its conflicts and how each is settled), the packed tables the
// engine runs on (their sizes, state and rule numbering, and that every list
// in them is well formed), and the engine's behaviour on token streams fed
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
#include "Converter/frontend/tests/CodeListSource.h"
#include "Converter/frontend/tests/ParseFixture.h"

namespace {

std::string readReport() {
  std::ifstream in(GRAMMAR_REPORT);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
      // "*" after a new expression's type belongs to the type.
      EXPECT_EQ(token, "'*'");
      EXPECT_EQ((*it)[3], "shift");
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

  // The six left to the default shift: "else", "[" after "operator new" and
  // "operator delete", ")" after "(void", "*" and "&" after the type of a
  // conversion function named in an expression.
  std::regex unresolved(R"(\n    (\S+)\s+\[reduce using rule \d+ \(([a-z_]+)\)\])");
  std::multimap<std::string, std::string> shifts;
  for (std::sregex_iterator it(report.begin(), report.end(), unresolved), end; it != end; ++it)
    shifts.emplace((*it)[1], (*it)[2]);
  std::multimap<std::string, std::string> expected = {{"ELSE", "selection_statement"},
                                                      {"'['", "operator_symbol"},
                                                      {"'['", "operator_symbol"},
                                                      {"')'", "simple_type_specifier"},
                                                      {"'*'", "conversion_declarator_opt"},
                                                      {"'&'", "conversion_declarator_opt"}};
  EXPECT_EQ(shifts, expected);
  EXPECT_EQ(byLevels + newTypeEnd + defaultArgument + static_cast<int>(shifts.size()), 411);
}

using namespace CpppTables;

TEST(GrammarAutomaton, PackedTablesHaveTheSizesOfThisGrammar) {
  EXPECT_EQ(kRuleCount, 500 + 5);  // the grammar's rules and five of the engine's
  EXPECT_EQ(kNonterminalCount, 150);
  EXPECT_EQ(kFullStateCount, 413);
  EXPECT_EQ(kDefaultStateCount, 127);
  EXPECT_EQ(kStateCount - kFullStateCount, 424);  // reduce-only states, one per rule
  EXPECT_EQ(kStartState, 760);
  EXPECT_EQ(kShiftTableSize, 4234);
  EXPECT_EQ(kGotoTableSize, 829);
  // Bison's default reductions: its 52 explicit reductions and the accepting
  // end of input as pairs, plus one closing pair per state that has any.
  EXPECT_EQ(kReductionExceptionsSize, 2 * (52 + 1 + 26));
}

TEST(GrammarAutomaton, RulesAreNumberedByActionAndReduceOnlyState) {
  EXPECT_EQ(ruleLength[kAcceptRule], 1);
  EXPECT_EQ(ruleLength[kErrorRule], 0);
  EXPECT_EQ(ruleLength[kRuleCount - 2], 2);  // translation_unit, end of input
  EXPECT_EQ(kFirstActionlessRule, 411);  // rules 3-410 carry actions
  // The reduce-only states stand for one range of rules, across the border
  // between rules with and without actions.
  EXPECT_EQ(kReduceOnlyOffset, 350);
  int firstRule = kFullStateCount - kReduceOnlyOffset, lastRule = kStateCount - 1 - kReduceOnlyOffset;
  EXPECT_EQ(firstRule, 63);
  EXPECT_EQ(lastRule, 486);
  EXPECT_LT(firstRule, kFirstActionlessRule);
  EXPECT_GT(lastRule, kFirstActionlessRule);
  // The start state reduces the empty declaration list, the last rule with
  // an action: its goto on declaration_seq leaves from the start state.
  int startRule = kStartState - kReduceOnlyOffset;
  EXPECT_EQ(startRule, kFirstActionlessRule - 1);
  EXPECT_EQ(ruleLength[startRule], 0);
  // A rule without an action passes on its first symbol's value, so every
  // empty rule of the grammar has an action.
  for (int r = kFirstActionlessRule; r < kRuleCount - 2; ++r) EXPECT_GT(ruleLength[r], 0) << "rule " << r;
}

// Every list ends with a negative entry before the table does, lists are
// descending, and every state and rule they name exists.
TEST(GrammarAutomaton, EveryPackedListIsWellFormed) {
  for (int s = 0; s < kFullStateCount; ++s) {
    int p = shiftIndex[s];
    ASSERT_GE(p, 0);
    int k = 0;
    for (; p + k < kShiftTableSize && shiftTable[p + k] >= 0; ++k) {
      ASSERT_GE(p - 1 - k, 0) << "state " << s;
      int target = ~shiftTable[p - 1 - k];
      EXPECT_TRUE(target >= 0 && target < kStateCount) << "state " << s;
      if (k > 0) {
        EXPECT_LT(shiftTable[p + k], shiftTable[p + k - 1]) << "state " << s;
      }
    }
    ASSERT_LT(p + k, kShiftTableSize) << "state " << s << ": shift list runs off the table";
    if (s >= kDefaultStateCount) {
      EXPECT_GT(k, 0) << "state " << s << " neither shifts nor reduces";
    }
  }
  for (int s = 0; s < kDefaultStateCount; ++s) {
    int d = defaultReduction[s];
    if (d >= 0) {
      EXPECT_LT(d, kRuleCount - 2) << "state " << s;
      continue;
    }
    int q = ~d;
    for (; q + 1 < kReductionExceptionsSize && reductionExceptions[q] >= 0; q += 2)
      EXPECT_LT(reductionExceptions[q + 1], kRuleCount - 2) << "state " << s;
    ASSERT_LT(q + 1, kReductionExceptionsSize) << "state " << s << ": exception list runs off the table";
    EXPECT_LT(reductionExceptions[q + 1], kRuleCount - 2) << "state " << s;
  }
  for (int r = kFirstActionRule; r < kRuleCount - 2; ++r) {
    int g = gotoIndex[r];
    ASSERT_TRUE(g >= 0 && g < kGotoTableSize) << "rule " << r;
    EXPECT_LT(~gotoTable[g], kStateCount) << "rule " << r;
    int k = 1;
    for (; g + k < kGotoTableSize && gotoTable[g + k] >= 0; ++k) {
      ASSERT_GE(g - k, 0) << "rule " << r;
      int target = ~gotoTable[g - k];
      EXPECT_TRUE(target >= 0 && target < kStateCount) << "rule " << r;
      if (k > 1) {
        EXPECT_LT(gotoTable[g + k], gotoTable[g + k - 1]) << "rule " << r;
      }
    }
    ASSERT_LT(g + k, kGotoTableSize) << "rule " << r << ": goto list runs off the table";
  }
}

class EngineTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    CpppParser::makeOperatorNames();
    CpppEngine::clearRoot();
    diag = std::make_unique<CpppDiag>(messages);  // tracked: made after the library reload
  }
  int run(std::vector<int> codes) {
    CodeListSource source(std::move(codes));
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

TEST_F(EngineTest, MoreStatesThanTheLimitOverflowTheStack) {
  std::vector<int> codes = {CpppTok::Int, CpppTok::DeclaratorMarker, CpppTok::OtherName, '='};
  codes.insert(codes.end(), CpppEngine::kStackLimit + 50, '(');
  EXPECT_EQ(run(codes), 1);
  EXPECT_EQ(messages.str(), "list.c:1: error : Parser stack overflow near token `('\n");
  EXPECT_EQ(CpppEngine::root(), nullptr);
}

// At the limit: in "int n = " and limit - 8 parentheses around a name,
// reducing the name to an expression takes the last state; one more
// parenthesis overflows there, with the ")" after the name read. Far below
// it, where a fixed stack of 150 states ended, the stack grows.
TEST_F(EngineTest, TheStackGrowsUpToItsLimitAndNoFurther) {
  auto nested = [](int depth) {
    std::vector<int> codes = {CpppTok::Int, CpppTok::DeclaratorMarker, CpppTok::OtherName, '='};
    codes.insert(codes.end(), depth, '(');
    codes.push_back(CpppTok::OtherName);
    codes.insert(codes.end(), depth, ')');
    codes.push_back(';');
    return codes;
  };
  for (int depth : {143, 1000, CpppEngine::kStackLimit - 8}) {
    EXPECT_EQ(run(nested(depth)), 0) << depth;
    EXPECT_EQ(messages.str(), "") << depth;
  }
  EXPECT_EQ(run(nested(CpppEngine::kStackLimit - 7)), 1);
  EXPECT_EQ(messages.str(), "list.c:1: error : Parser stack overflow near token `)'\n");
}

TEST_F(EngineTest, AnAbortFromTheSourceEndsTheParseWithoutAMessage) {
  EXPECT_EQ(run({CpppTok::Int, -2}), 1);
  EXPECT_EQ(messages.str(), "");
}

// Codes no rule accepts, also past every code the tables know, are one
// syntax error each; recovery drops them and the declaration after them
// parses.
TEST_F(EngineTest, CodesNoRuleAcceptsAreSyntaxErrors) {
  for (int code : {350, 357, 384, 388, 430, 5000, 32767}) {
    messages.str("");
    EXPECT_EQ(run({code, CpppTok::Int, CpppTok::DeclaratorMarker, CpppTok::OtherName, ';'}), 0) << code;
    EXPECT_EQ(messages.str(), "list.c:1: error : Syntax error near token `" + std::to_string(code) + "'\n") << code;
    ASSERT_NE(CpppEngine::root(), nullptr) << code;
    EXPECT_EQ(CpppEngine::root()->son(0)->sonCount(), 2) << code;  // the ERROR node and the declaration
  }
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
  EXPECT_EQ(countOf(messages.str(), "Syntax error at end of file"), 1);
  EXPECT_EQ(CpppEngine::root(), nullptr);
}

}  // namespace
