// #if evaluation: 32-bit arithmetic with its signedness rules, overflow and
// division reports, character constants, assertion tests, the abandoning
// errors, and the parser's syntax and stack-depth errors.
#include "Converter/CppLib/tests/PpTestUtil.h"

using namespace pptest;

namespace {

// One row of the tables below. The text in messages is compared exactly, so an empty string
// demands a silent run. Rows that need no command-line options leave the last field out and get an
// empty list.
struct ExprCase {
  const char* condition;
  bool taken;
  const char* messages;  // the diagnostic stream without "x.c:1: "
  std::vector<std::string> options = {};
};

// Goes through the diagnostics line by line and drops the position from lines that start with it.
// A line that names another file or line keeps its prefix, so the comparison in check fails on a
// wrong position too.
std::string stripPositions(const std::string& err) {
  std::string out;
  size_t pos = 0;
  while (pos < err.size()) {
    size_t end = err.find('\n', pos);
    std::string line = err.substr(pos, end - pos);
    // Searching backwards from position 0 can match only at the start of the line; 7 is the length
    // of "x.c:1: ".
    if (line.rfind("x.c:1: ", 0) == 0) line = line.substr(7);
    out += line + "\n";
    pos = end + 1;
  }
  return out;
}

// Turns the condition into a file that leaves "yes" or "no" in the output, so the branch taken can
// be read from the tokens. The exit status is not compared: a row that expects an error shows it
// through its message alone.
void check(const ExprCase& c) {
  Scratch sc;
  sc.write("x.c", std::string("#if ") + c.condition + "\nyes\n#else\nno\n#endif\n");
  std::vector<std::string> args = c.options;
  args.push_back(sc.path("x.c"));
  Result r = run(sc, args);
  EXPECT_EQ(tokenText(r.out), c.taken ? "yes" : "no") << c.condition;
  EXPECT_EQ(stripPositions(r.err), c.messages) << c.condition;
}

// Results wrap to 32 bits, and one unsigned operand makes the operation unsigned: in "-1 > 0u" the
// -1 becomes 4294967295. Shifting by 32 or more leaves 0, or -1 for a negative signed value
// shifted right. A negative count shifts the other way, so 8 >> -1 is 16. In "(1 ? -1 : 0u) > 0"
// the arm not chosen still makes the result unsigned. "1 ? 2 : 3 == 2" groups as 1 ? 2 : (3 == 2)
// and gives 2.
TEST(IfExpression, Arithmetic) {
  const ExprCase cases[] = {
      {"1 + 2 * 3 == 7", true, ""},
      {"(1 + 2) * 3 == 9", true, ""},
      {"-1 > 0u", true, ""},
      {"-1 > 0", false, ""},
      {"0xFFFFFFFF == -1", true, ""},
      {"4294967295 == -1", true, "warning: integer constant is so large that it is unsigned\n"},
      {"1 << 32", false, ""},
      {"1 << 31 < 0", true, ""},
      {"-1 >> 40 == -1", true, ""},
      {"0xFFFFFFFFu >> 40", false, ""},
      {"1 << -1 == 0", true, ""},
      {"8 >> -1 == 16", true, ""},
      {"-7 / 2 == -3", true, ""},
      {"-7 % 2 == -1", true, ""},
      {"-7 / 2u > 1000", true, ""},
      {"~0 == -1", true, ""},
      {"!0 + !5 == 1", true, ""},
      {"(2 || 0) == 1 && (0 && 1) == 0", true, ""},
      {"1 ? 2 : 3 == 2", true, ""},
      {"0 ? 1 : 0 ? 2 : 3 == 3", true, ""},
      {"(1 ? -1 : 0u) > 0", true, ""},
      {"(5 & 3) == 1 && (5 | 3) == 7 && (5 ^ 3) == 6", true, ""},
      {"010 == 8 && 0x10 == 16 && 10L == 10 && 10lu == 10", true, ""},
      {"UNDEFINED == 0", true, ""},
      {"defined X || defined(Y)", true, "", {"-DY"}},
      {"defined ( Y )", false, ""},
      {"(1, 2) == 2", true, ""},
      {"(1, 2) == 2", true, "warning: comma operator in operand of `#if'\n", {"-pedantic"}},
  };
  for (const ExprCase& c : cases) check(c);
}

// Overflow wraps and is reported under -pedantic: 65536 * 65536 is 2 to the power 32, whose low 32
// bits are 0. Division by zero is an error, yet evaluation goes on, with 1 / 0 counting as
// non-zero and 1 % 0 as 0. Operands that &&, || or ?: skip must report nothing, which the rows
// with an unreached 1 / 0 pin down.
TEST(IfExpression, OverflowAndDivision) {
  const ExprCase cases[] = {
      {"2147483647 + 1", true, "warning: integer overflow in preprocessor expression\n",
       {"-pedantic"}},
      {"2147483647 + 1 < 0", true, ""},
      {"-(-2147483647 - 1) < 0", true, "warning: integer overflow in preprocessor expression\n",
       {"-pedantic"}},
      {"65536 * 65536 == 0", true, "warning: integer overflow in preprocessor expression\n",
       {"-pedantic"}},
      {"(-2147483647 - 1) / -1 < 0", true,
       "warning: integer overflow in preprocessor expression\n", {"-pedantic"}},
      {"(-2147483647 - 1) % -1 == 0", true, ""},
      {"1 / 0", true, "division by zero in #if\n"},
      {"1 % 0 == 0", true, "division by zero in #if\n"},
      {"0 && 1 / 0", false, ""},
      {"1 || 1 / 0", true, ""},
      {"1 ? 2 : 1 / 0", true, ""},
      {"0 ? 1 / 0 : 3", true, ""},
      {"0 && 2147483647 + 1", false, "", {"-pedantic"}},
      {"4294967296 == 0", true, "warning: integer constant out of range\n"},
      {"09 == 9", true, "warning: integer constant contains digits beyond the radix\n"},
  };
  for (const ExprCase& c : cases) check(c);
}

// Characters are packed eight bits at a time, so 'ab' is 0x61 * 256 + 0x62 = 0x6162. A plain
// constant is sign-extended, making '\377' equal to -1 unless __CHAR_UNSIGNED__ is defined. Too
// long a constant keeps its first four characters, and a wide one its first. '\x100' keeps the low
// eight bits, which are 0, while '\x' without digits gives up the whole condition and so is not
// taken even when compared with 0.
TEST(IfExpression, CharacterConstants) {
  const ExprCase cases[] = {
      {"'a' == 97", true, ""},
      {"'ab' == 0x6162", true, "warning: multi-character character constant\n"},
      {"'\\377' < 0", true, ""},
      {"'\\377' == 255", true, "", {"-D__CHAR_UNSIGNED__"}},
      {"'\\n' == 10 && '\\x41' == 65 && '\\101' == 65", true, ""},
      {"L'\\xFFFF' == 65535", true, ""},
      {"L'ab' == 'a'", true, ""},
      {"'abcde' == 'abcd'", true,
       "character constant too long\nwarning: multi-character character constant\n"},
      {"'' == 0", true, "empty character constant\n"},
      {"'\\e' == 27", true, "warning: non-ANSI-standard escape sequence, `\\e'\n", {"-pedantic"}},
      {"'\\x' == 0", false, "\\x used with no following hex digits\n"},
      {"'\\x100' == 0", true, "warning: hex escape sequence out of range\n"},
  };
  for (const ExprCase& c : cases) check(c);
}

// Here an error gives up the whole condition, which then counts as 0 and selects the #else branch,
// whatever the operands before the error were worth. "(1) junk" shows this: the leading 1 does not
// make it true.
TEST(IfExpression, AbandoningErrorsGiveZero) {
  const ExprCase cases[] = {
      {"1.0", false, "Floating point numbers not allowed in #if expressions\n"},
      {"1e5", false, "Floating point numbers not allowed in #if expressions\n"},
      {"0x1p3", false, "Floating point numbers not allowed in #if expressions\n"},
      {"1 2", false, "Syntax error\n"},
      {"(1) junk", false, "Syntax error\n"},
      {"(1", false, "Syntax error\n"},
      {"", false, "Syntax error\n"},
      {"\"s\"", false, "string constants not allowed in #if expressions\n"},
      {"x++", false, "`++' not allowed in operand of `#if'\n"},
      {"1 \\ 2", false, "Invalid token in expression\n"},
      {"1uu", false, "two `u's in integer constant\n"},
      {"1lll", false, "too many `l's in integer constant\n"},
      {"1ll", false, "too many `l's in integer constant\n", {"-pedantic"}},
      {"12abc", false, "missing white space after number `12abc'\n"},
      {"1 = 1", false, "Syntax error\n"},
      {"defined", false, "`defined' without an identifier\n"},
      {"defined(X", false, "`defined' without an identifier\n"},
  };
  for (const ExprCase& c : cases) check(c);
}

// An undefined name counts as 0 with or without the option. The warning comes from evaluation, so
// a name behind "0 &&" is not reported.
TEST(IfExpression, UndefinedNamesUnderWundef) {
  const ExprCase cases[] = {
      {"FOO", false, "warning: `FOO' is not defined\n", {"-Wundef"}},
      {"0 && FOO", false, "", {"-Wundef"}},
      {"FOO", false, ""},
  };
  for (const ExprCase& c : cases) check(c);
}

// One name can hold several answers at once. #unassert with an answer removes that one, so "#if
// #machine" still holds through "my cpu" and gives "still"; #unassert without an answer removes
// those that are left.
TEST(IfExpression, AssertionTests) {
  Scratch sc;
  sc.write("x.c",
           "#assert machine(i8051)\n"
           "#assert machine(my cpu)\n"
           "#if #machine(i8051) && #machine && #machine(my cpu) && !#machine(z80)\nyes\n#endif\n"
           "#unassert machine(i8051)\n"
           "#if #machine(i8051)\nno\n#endif\n"
           "#if #machine\nstill\n#endif\n"
           "#unassert machine\n"
           "#if #machine\nno\n#endif\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tokenText(r.out), "yes still");
}

// The messages include the position here, since these rows do not go through check. Using defined
// as an assertion name gives two messages for one directive.
TEST(IfExpression, AssertionDirectiveErrors) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"#assert machine\n", "x.c:1: missing token-sequence in `#assert'\n"},
      {"#assert machine()\n", "x.c:1: empty token-sequence in `#assert'\n"},
      {"#assert machine(a\n", "x.c:1: unterminated token sequence in `#assert' or `#unassert'\n"},
      {"#unassert machine()\n", "x.c:1: empty token list in `#unassert'\n"},
      {"#assert 9x(a)\n", "x.c:1: invalid assertion name `9x'\n"},
      {"#assert defined(a)\n", "x.c:1: invalid assertion name `defined'\n"
                               "x.c:1: `defined' redefined as assertion\n"},
  };
  for (const Case& c : cases) {
    Scratch sc;
    sc.write("x.c", c.line);
    Result r = run(sc, {sc.path("x.c")});
    EXPECT_EQ(r.err, c.message) << c.line;
    EXPECT_EQ(r.status, 33);
  }
}

// The limit is pinned between two depths: 100 nested parentheses must parse silently and 200 must
// overflow. The overflow makes the condition false, and as there is no #else the output is empty.
TEST(IfExpression, ParserStackDepthIsLimited) {
  Scratch sc;
  // nested(2) gives "((1))", whose value is 1 at any depth, so a branch not taken can only come
  // from the parser.
  auto nested = [](int depth) {
    return std::string(depth, '(') + "1" + std::string(depth, ')');
  };
  sc.write("x.c", "#if " + nested(100) + "\nyes\n#endif\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(tokenText(r.out), "yes");
  sc.write("x.c", "#if " + nested(200) + "\nyes\n#endif\n");
  r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(r.err, "x.c:1: Parser stack overflow\n");
  EXPECT_EQ(tokenText(r.out), "");
  EXPECT_EQ(r.status, 33);
}

// TWICE(V) becomes ((3) * 2), which is 6, so the second group is taken. The later "#elif 1" is
// true as well but must be skipped, because a group of this chain has already been chosen.
TEST(IfExpression, ElifChainsAndMacrosInConditions) {
  Scratch sc;
  sc.write("x.c",
           "#define V 3\n#define TWICE(x) ((x) * 2)\n"
           "#if V == 1\none\n#elif TWICE(V) == 6\nsix\n#elif 1\nnever\n#else\nelse\n#endif\n");
  Result r = run(sc, {sc.path("x.c")});
  EXPECT_EQ(tokenText(r.out), "six");
}

}  // namespace
