// Token streams as the parser receives them: name classification, marker
// insertion by the declaration lookahead, reopen after boundary tokens, and
// the lookahead driver's constructs. Each case is a source (with the
// declarations it needs) and the codes delivered for the part under test.
#include <gtest/gtest.h>

#include "Converter/frontend/tests/ParseFixture.h"

namespace {

// One row of the table: a source and the codes it must yield. Single characters arrive as their
// ASCII codes, and markers are codes without text of their own. For "int a, b = 1;" the row reads
// 291 for int, 368 before the first declarator, 373 for a, 44 for the comma, 373 for b, 61 for the
// equals sign, 374 for the number, 59 for the semicolon and 0 at the end. The marker 368 stands
// once per declaration, so b gets none.
struct StreamCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores; gtest rejects a duplicate or any other character.
  const char* name;
  // A complete source that must parse without a message. The tokens of its helper declarations are
  // delivered too, so they belong in expected: in "typedef int T; T x;" the first five codes are
  // the typedef. T is 373 where it is declared and 355 after the semicolon.
  const char* source;
  // Compared as text, so the codes are decimal with one space between them and none at the ends; a
  // row split over two literals keeps that space at the end of the first. A marker precedes what
  // it announces: 372 comes before the return type of a function definition, and 369 before the
  // class key of a class with a body.
  const char* expected;  // the delivered codes, end of input included
};

// Codes: 263 class, 291 int, 355 class or typedef name, 356 enum name,
// 358 constructor name, 359 extern "..", 361 "::" after a class name,
// 362 "(" of an abstract declarator, 363 "(" of an initializer, 365 366 367
// qualified-name markers, 368 declarator, 369 class body, 370 abstract
// declarator, 371 new placement, 372 function definition, 373 other name.
const StreamCase kStreams[] = {
    {"IntDeclarations", "int a, b = 1;", "291 368 373 44 373 61 374 59 0"},
    {"FunctionDefinitionAtFileScope", "int f() { }", "372 291 368 373 40 41 123 125 0"},
    {"FunctionPrototypeWithAbstractParameter", "int f(int, char *);",
     "291 368 373 40 291 44 262 370 42 41 59 0"},
    {"TypedefNameBecomesTypeAfterSemicolon", "typedef int T; T x;", "318 291 368 373 59 355 368 373 59 0"},
    {"TypeNameThenPointerInBlock", "typedef int T; void g() { T * p; }",
     "318 291 368 373 59 372 322 368 373 40 41 123 355 368 42 373 59 125 0"},
    {"MultiplicationInBlockIsNoDeclaration", "int a, b; void g() { a * b; }",
     "291 368 373 44 373 59 372 322 368 373 40 41 123 373 42 373 59 125 0"},
    {"ParenthesisedDeclaratorAtFileScope", "typedef int T; T (x);", "318 291 368 373 59 355 368 40 373 41 59 0"},
    {"ParenthesisedInitializer", "int x(5);", "291 368 373 363 374 41 59 0"},
    {"ConstructorInClassBody", "class A { A(int); };", "369 263 373 123 368 358 40 291 41 59 125 59 0"},
    {"QualifiedConstructorAtFileScope", "class A { A(); }; A::A() { }",
     "369 263 373 123 368 358 40 41 59 125 59 372 368 367 355 361 358 40 41 123 125 0"},
    {"QualifiedMemberFunction", "class A { void f(); }; void A::f() { }",
     "369 263 373 123 322 368 373 40 41 59 125 59 372 322 368 367 355 361 373 40 41 123 125 0"},
    {"QualifiedTypeName", "class A { typedef int B; }; A::B y;",
     "369 263 373 123 318 291 368 373 59 125 59 365 355 361 355 368 373 59 0"},
    {"MemberPointerDeclarator", "class A { int m; }; int A::* p;",
     "369 263 373 123 291 368 373 59 125 59 291 368 366 355 361 42 373 59 0"},
    {"LeadingScopeBeforeUndeclaredName", "void g() { ::x; }", "372 322 368 373 40 41 123 353 373 59 125 0"},
    {"ClassKeyWithoutBodyGetsNoMarker", "class C; class C c;", "263 373 59 263 355 368 373 59 0"},
    {"StructBodyAndDeclarator", "struct S { int a; } s;", "369 308 373 123 291 368 373 59 125 368 373 59 0"},
    {"LinkageBlock", "extern \"C\" { int f(); }", "359 378 123 291 368 373 40 41 59 125 0"},
    {"OperatorNewDeclarator", "class A { void* operator new(unsigned); };",
     "369 263 373 123 322 368 42 299 326 40 320 41 59 125 59 0"},
    {"NewWithTypeInParenthesesHasNoPlacement", "void g() { new (int); }",
     "372 322 368 373 40 41 123 298 40 291 41 59 125 0"},
    {"NewWithPlacement", "class T { }; char buf[4]; void g() { new (buf) T; }",
     "369 263 373 123 125 59 262 368 373 91 374 93 59 372 322 368 373 40 41 123 298 371 40 373 41 355 59 125 0"},
    {"PlacementNewWithArgumentsDeclaresNothing",
     "struct P { P(int, int); }; char raw[8]; void g() { new (raw) P(2, 3); new P(1, 2); }",
     "369 308 373 123 368 358 40 291 44 291 41 59 125 59 262 368 373 91 374 93 59 372 322 368 373 40 41 123 "
     "298 371 40 373 41 355 40 374 44 374 41 59 298 355 40 374 44 374 41 59 125 0"},
    {"CastBeforeAFunctionalConversionDeclaresNothing", "struct P { P(int); }; int v; void g() { v = (int) P(1); }",
     "369 308 373 123 368 358 40 291 41 59 125 59 291 368 373 59 372 322 368 373 40 41 123 "
     "373 61 40 291 41 355 40 374 41 59 125 0"},
    {"StatementAfterAConditionIsScanned", "typedef int T; void g(int v) { if (v) T * p; while (v) T * q; }",
     "318 291 368 373 59 372 322 368 373 40 291 368 373 41 123 382 40 373 41 355 368 42 373 59 "
     "324 40 373 41 355 368 42 373 59 125 0"},
    {"CastGetsAbstractDeclarator", "void g() { (char *) 0; }",
     "372 322 368 373 40 41 123 40 262 370 42 41 376 59 125 0"},
    {"LabelBeforeDeclarationInBlock", "typedef int T; void g() { x: T * p; }",
     "318 291 368 373 59 372 322 368 373 40 41 123 373 58 355 368 42 373 59 125 0"},
    {"CaseWithConditionalExpression", "void g(int v) { switch (v) { case 1 ? 2 : 3 : int y; } }",
     "372 322 368 373 40 291 368 373 41 123 309 40 373 41 123 260 374 63 374 58 374 58 291 368 373 59 125 125 0"},
    {"EnumBodyRunsNoLookahead", "enum E { A, B }; E e;", "270 373 123 373 44 373 125 59 356 368 373 59 0"},
    {"ForHeaderDeclaration", "void g() { for (int i = 0; i < 2; i++) ; }",
     "372 322 368 373 40 41 123 279 40 291 368 373 61 376 59 373 60 374 59 373 347 41 59 125 0"},
    {"BitFieldsInClassBody", "struct S { int a : 3, : 2; };",
     "369 308 373 123 291 368 373 58 374 44 58 374 59 125 59 0"},
    {"InterruptFunctionDefinition", "void isr(void) interrupt 1 using 2 { }",
     "372 322 368 373 40 322 41 316 374 314 374 123 125 0"},
    {"MemorySpaceAfterTheStar", "char xdata * data p;", "262 289 368 42 284 373 59 0"},
    {"ConstAndSpaceAfterTheStar", "typedef void (*H)(void); H * const code table[2];",
     "318 322 368 40 42 373 41 40 322 41 59 355 368 42 264 283 373 91 374 93 59 0"},
    {"SpaceBeforeTheStarInACast", "void g() { ((void (code *)(void))0)(); }",
     "372 322 368 373 40 41 123 40 40 322 370 362 283 42 41 40 322 41 41 376 41 40 41 59 125 0"},
    {"SpaceBeforeTheStarInADeclarator", "void (code * reset)(void);", "322 368 40 283 42 373 41 40 322 41 59 0"},
    {"AdjacentStringsAreOneToken", "const char* s = \"a\" \"b\"\n  \"c\";", "264 262 368 42 373 61 378 59 0"},
    {"FloatWithoutIntegerDigits", "double d = .5 + 5.;", "269 368 373 61 377 43 377 59 0"},
    {"AbsoluteAddress", "xdata char port _at_ 0x8000;", "289 262 368 373 273 374 59 0"},
    // In a block a class name with a literal in parentheses makes a
    // temporary (no marker); with a name there it declares that name.
    {"ClassNameWithALiteralInBlockIsAnExpression", "struct F { F(int); }; void g() { F(3); F(x); }",
     "369 308 373 123 368 358 40 291 41 59 125 59 372 322 368 373 40 41 123 355 40 374 41 59 "
     "355 368 40 373 41 59 125 0"},
    {"ImplicitIntDeclaratorOutsideABlockStays", "struct F { F(int); }; F(3);",
     "369 308 373 123 368 358 40 291 41 59 125 59 368 355 363 374 41 59 0"},
};

// ParserTest supplies the parsing helpers and WithParamInterface adds the row, so an existing
// fixture can be used with TEST_P. Gtest builds a new fixture object for each row.
class TokenStreamTest : public ParserTest, public ::testing::WithParamInterface<StreamCase> {};

// The same body serves each row of kStreams. It checks the codes and the messages, but not the
// parse result.
TEST_P(TokenStreamTest, DeliversTheCodes) {
  // The row is owned by gtest and outlives the test body, so a reference is enough.
  const StreamCase& c = GetParam();
  ParseOutcome outcome = parseSource(c.source);
  // EXPECT rather than ASSERT lets the message check below run after a mismatch. The messages are
  // printed here as well, because a syntax error is often the reason why the codes differ.
  EXPECT_EQ(codeLine(outcome), c.expected) << c.source << "\n" << outcome.messages;
  // Matching codes are not enough: a row whose source draws a diagnostic fails here.
  EXPECT_EQ(outcome.messages, "") << c.source;
}

// ValuesIn takes the whole array, so a new row in kStreams becomes a test without further
// registration. The lambda names it after the row, for example
// Classification/TokenStreamTest.DeliversTheCodes/IntDeclarations; without it gtest would use the
// row's index, which shifts when a row is inserted above.
INSTANTIATE_TEST_SUITE_P(Classification, TokenStreamTest, ::testing::ValuesIn(kStreams),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
