// Fixture of the conversion and matching tests: the expression fixture
// (trees parsed from text) with types written as typeText prints them, the classes every test may use (B,
// D derived from B, E derived from D, S converting to int, T constructed
// from int), the "convert" built-in, and makers of overloads and calls.
#pragma once

#include <string>
#include <vector>

#include "Converter/semantics/tests/ExprFixture.h"
#include "Converter/semantics/tools/TypeSpelling.h"

class MatchingTest : public ExprTest {
 protected:
  void SetUp() override {
    ExprTest::SetUp();
    types = new CpppTypeSpelling(context);
    std::string error;
    for (const char* cls : {"B", "D:B", "E:D", "S", "T", "U"}) EXPECT_TRUE(types->declareClass(cls, error)) << error;
    EXPECT_TRUE(types->addConversionFunction("S", "int", error)) << error;
    EXPECT_TRUE(types->addConvertingConstructor("T", "int", error)) << error;
  }
  void TearDown() override {
    delete types;
    ExprTest::TearDown();
  }

  CpppTypeInfo* t(const std::string& spelling) {
    std::string error;
    CpppTypeInfo* type = types->parse(spelling, error);
    EXPECT_TRUE(type) << error;
    return type ? type : CpppTypes::undefinedType;
  }
  CpppMatch rank(const std::string& from, const std::string& to, bool flag = true) {
    CpppMatch match;
    t(from)->classConversion(match, t(to), nullptr, flag);
    return match;
  }
  CpppMatch rank(CpppTypeInfo* from, CpppTypeInfo* to, bool flag = true) {
    CpppMatch match;
    from->classConversion(match, to, nullptr, flag);
    return match;
  }
  static CpppAst* firstOf(CpppRefList& list) {
    CpppRefListIter it;
    it.start(list);
    return it.valid() ? it.current() : nullptr;
  }
  // The null constant 0 (the int twin).
  CpppTypeInfo* nullInt() { return CpppTypes::intType->nullConstantTwin(); }

  CpppTypeSpelling* types = nullptr;
};
