// Overload choice against g++. Each row of overload_peer/rows.txt is an
// argument type and two or three parameter lists; generate.sh builds a
// C++98 program of it with g++ and records the overload g++ calls, or
// "ambiguous" or "none" from g++'s error (answers.txt, committed). The
// choice here must agree with the committed answers, and the committed
// answers with g++ run now. Rows where EC++ decides differently on purpose
// are in a table of their own below, checked against the translator's
// rules only.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Converter/semantics/tests/MatchingFixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPeer = fs::path(NORVANE_SOURCE_DIR) / "Converter/semantics/tests/overload_peer";

struct Row {
  std::string argument;
  std::vector<std::string> parameterLists;
  std::string text;  // the row as written
};

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

Row parseRow(const std::string& line) {
  Row row;
  row.text = line;
  std::stringstream in(line);
  std::string part;
  bool first = true;
  while (std::getline(in, part, '|')) {
    if (first)
      row.argument = trim(part);
    else
      row.parameterLists.push_back(trim(part));
    first = false;
  }
  return row;
}

// "ROW => ANSWER" lines.
std::vector<std::pair<Row, std::string>> readAnswers(std::istream& in) {
  std::vector<std::pair<Row, std::string>> answers;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t arrow = line.rfind(" => ");
    if (arrow == std::string::npos) continue;
    answers.emplace_back(parseRow(line.substr(0, arrow)), line.substr(arrow + 4));
  }
  return answers;
}

class OverloadPeer : public MatchingTest {
 protected:
  // EC++'s answer as g++ words it: the number, "ambiguous" or "none".
  std::string answer(const Row& row) {
    std::string error;
    CpppTypeSpelling spelling(context);
    for (const char* cls : {"B", "D:B", "E:D", "S", "T", "U", "R"})
      EXPECT_TRUE(spelling.declareClass(cls, error)) << error;
    EXPECT_TRUE(spelling.addConversionFunction("S", "int", error));
    EXPECT_TRUE(spelling.addConvertingConstructor("T", "int", error));
    EXPECT_TRUE(spelling.addConvertingConstructor("U", "int", error));
    EXPECT_TRUE(spelling.addConversionFunction("R", "int &", error));
    std::string chosen = spelling.choose(row.argument, row.parameterLists, error);
    EXPECT_FALSE(chosen.empty()) << error;
    return chosen.rfind("chosen ", 0) == 0 ? chosen.substr(7) : chosen;
  }
};

TEST_F(OverloadPeer, ChoiceAgreesWithGxx) {
  std::ifstream committed(kPeer / "answers.txt");
  ASSERT_TRUE(committed) << "answers.txt";
  auto answers = readAnswers(committed);
  ASSERT_FALSE(answers.empty());
  for (const auto& [row, gxx] : answers) {
    SCOPED_TRACE(row.text);
    ASSERT_FALSE(gxx.rfind("error", 0) == 0) << gxx;
    EXPECT_EQ(answer(row), gxx);
  }
}

TEST_F(OverloadPeer, TheCommittedAnswersAreGxxsNow) {
  fs::path out = fs::temp_directory_path() /
                 ("overload-peer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
  std::string command = "sh " + (kPeer / "generate.sh").string() + " > " + out.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream live(out), committed(kPeer / "answers.txt");
  std::stringstream a, b;
  a << live.rdbuf();
  b << committed.rdbuf();
  fs::remove(out);
  EXPECT_EQ(a.str(), b.str());
}

// The rows where the translator decides otherwise than C++, each with its
// rule: the ranking is the 8051's (int and unsigned int are 16 bits, the
// 8051 types rank as promotions to int and unsigned int, bool takes what
// int takes), a base class is at distance 1 however far up,
// and a list that reaches an ellipsis is an ellipsis match.
TEST_F(OverloadPeer, RowsWhereTheTranslatorDecidesOtherwise) {
  struct Case {
    const char* row;
    const char* answer;
    const char* gxx;  // what g++ answers, for the reader
  } cases[] = {
      // "unsigned short gives 3 only when S is smaller than T": 16 bits each.
      {"unsigned short | int | long", "ambiguous", "1"},
      // To unsigned int every integral kind up to unsigned int gives 3.
      {"int | unsigned int | long", "1", "ambiguous"},
      {"unsigned char | unsigned int | int", "ambiguous", "2"},
      {"unsigned short | unsigned int | int", "1", "1"},
      {"unsigned int | int | long", "ambiguous", "ambiguous"},
      {"unsigned char | unsigned int | long", "1", "ambiguous"},
      {"short | unsigned int | long", "1", "ambiguous"},
      {"unsigned short | unsigned int | long", "1", "ambiguous"},
      {"int | unsigned int | double", "1", "ambiguous"},
      // Every integral promotion ranks alike (to int and to unsigned int).
      {"char | int | unsigned int", "ambiguous", "1"},
      {"unsigned char | int | unsigned int", "ambiguous", "1"},
      {"short | int | unsigned int", "ambiguous", "1"},
      // bool takes char, short and int as promotions.
      {"char | bool | long", "1", "ambiguous"},
      {"int | bool | double", "1", "ambiguous"},
      {"char | bool | int", "ambiguous", "2"},
      {"int | bool | char", "1", "ambiguous"},
      // The 8051 types promote to int and unsigned int.
      {"bit | int | long", "1", "-"},
      {"sbit | bool | int", "ambiguous", "-"},
      {"sfr | unsigned int | int", "ambiguous", "-"},
      {"sfr16 | unsigned int | long", "1", "-"},
      // Every base is at distance 1.
      {"E * | B * | D *", "ambiguous", "2"},
      {"E | B | D", "ambiguous", "2"},
      {"E | D const & | B const &", "ambiguous", "1"},
      {"E | D & | B &", "ambiguous", "1"},
      // A list that reaches an ellipsis is an ellipsis match as a whole,
      // also where no argument is left for it.
      {"int | int, ... | int", "2", "ambiguous"},
      // One candidate better at one argument, the other at another: ISO C++
      // calls it ambiguous; g++ takes the one whose worst conversion is
      // better (here the other's worst is the ellipsis).
      {"int, char | int, ... | long, char, ...", "ambiguous", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(answer(parseRow(c.row)), c.answer) << "g++: " << c.gxx;
  }
}

// Enumerations promote to int and unsigned int alike; no other type
// converts to an enumeration.
TEST_F(OverloadPeer, Enumerations) {
  auto* e = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("E1")));
  CpppMatch toInt, toUnsigned, toEnum;
  e->classConversion(toInt, CpppTypes::intType, nullptr, true);
  e->classConversion(toUnsigned, CpppTypes::unsignedIntType, nullptr, true);
  CpppTypes::intType->classConversion(toEnum, e, nullptr, true);
  EXPECT_EQ(toInt.compare(toUnsigned, true), 0);  // C++ prefers int
  EXPECT_EQ(toEnum.kind, 10);
}

}  // namespace
