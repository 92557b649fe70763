// The C text of types and declarators, of variable, enumeration and
// specifier declarations, on types and objects built as the semantic stage
// builds them (its front end does not resolve declarations into them yet).
#include <gtest/gtest.h>

#include "Converter/frontend/Nodes.h"
#include "Converter/output/tests/WriterFixture.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

using namespace CpppTypes;
using namespace CpppSpec;

class TypeText : public WriterTest {};

// A type, the declarator written around it, and the text expected.
struct DeclaratorCase {
  const char* what;
  CpppTypeInfo* type;
  // The name the type is wrapped around; an empty string asks for an abstract declarator, as in
  // "void (*)(int)".
  const char* declarator;
  const char* text;
};

// The type is built from the inside out and the text must nest the same way. An array of four
// pointers gives "int *a[4]", while a pointer to an array of four needs parentheses, "int
// (*p)[4]", because [] binds tighter than * in C. References come out as pointers, and a const on
// the elements of an array is not written. Texts are compared exactly, blanks included, so the two
// blanks after "const" matter.
TEST_F(TypeText, Declarators) {
  auto* box = classType("Box", file());
  box->setCodeString("3Box");
  // The class is written by the output name of its name node, son 0, so this has to be set before
  // the rows are rendered.
  static_cast<CpppAst_SimpleName*>(box->son(0))->assignOutputName(CpppName("struct _3Box"));
  // Passed as the member function's first parameter type, which is why "struct _3Box *" stands in
  // front of "long" in the expected text.
  CpppTypeInfo* thisPointer = pointer(box);
  const DeclaratorCase cases[] = {
      {"pointer to function", pointer(fn(intType, charType)), "p", "int (*p)(char)"},
      {"pointer to xdata function", pointer(qualified(fn(intType, charType), false, memXdata)), "p",
       "int xdata *p(char)"},
      {"array of pointers", array(pointer(intType), 4), "a", "int *a[4]"},
      {"pointer to array", pointer(array(intType, 4)), "p", "int (*p)[4]"},
      {"no parameters", fn(voidType), "f", "void f(void)"},
      {"returned reference", fn(reference(intType), intType), "f", "int * f(int)"},
      {"reference parameter", fn(voidType, reference(intType), charType), "g", "void g(int*, char)"},
      {"array of const int", array(qualified(intType, true), 3), "v", "int v[3]"},
      {"const int in xdata", qualified(intType, true, memXdata), "v", "const  int xdata v"},
      {"const pointer in data", qualified(pointer(intType), true, memData), "p", "int *const data p"},
      {"pointer to const char", pointer(qualified(charType, true)), "s", "const  char *s"},
      {"open array", intType->openArrayOf(context, nullptr), "t", "int t[]"},
      {"bit field", unsignedIntType->bitFieldOf(3, context, nullptr, false), "flags", "unsigned int flags:3"},
      {"8051 types", fn(bitType, sbitType, sfr16Type), "h", "bit h(sbit, sfr16)"},
      {"class", box, "b", "struct _3Box b"},
      {"member function keeps its this", intType->memberFunctionReturning(box, thisPointer, longType), "m",
       "int m(struct _3Box *, long)"},
      {"variadic", fn(intType, pointer(qualified(charType, true)), ellipsisType), "printf",
       "int printf(const  char *, ...)"},
      {"abstract pointer to function", pointer(fn(voidType, intType)), "", "void (*)(int)"},
  };
  for (const DeclaratorCase& c : cases) EXPECT_EQ(render(c.type, kStatementOrdinary, c.declarator), c.text) << c.what;
}

// A type that carries a typedef object is written by the typedef's name,
// wherever it stands in a declarator. (The semantic stage leaves the field
// empty, as typedef declarations write no C text; the writer's path is
// shown on a hand-made type.)
TEST_F(TypeText, ATypeWithATypedefObjectIsWrittenByItsName) {
  auto* rec = classType("Rec", file());
  static_cast<CpppAst_SimpleName*>(rec->son(0))->assignOutputName(CpppName("struct _3Rec"));
  // All rows below are built on this one type object, so a change to it shows in the array,
  // pointer and function types that contain it.
  CpppTypeInfo* recPointer = pointer(rec);
  CpppDeclInfo& r = record(file(), recPointer, storageGlobal);
  auto* name = new CpppAst_Object_Typedef(CpppIdent("RecPtr"), r);
  const DeclaratorCase cases[] = {
      {"alone", recPointer, "p", "RecPtr p"},
      {"abstract", recPointer, "", "RecPtr"},
      {"array element", array(recPointer, 3), "a", "RecPtr a[3]"},
      {"pointed to", pointer(recPointer), "pp", "RecPtr *pp"},
      {"parameter", fn(voidType, recPointer), "f", "void f(RecPtr)"},
  };
  // The same type without a typedef object, spelled out in full, for comparison with the "alone"
  // row.
  EXPECT_EQ(render(recPointer, kStatementOrdinary, "p"), "struct _3Rec *p");
  // Attached only after the rows were built. They still pick it up, because the name is looked up
  // when a type is written and not when it is composed.
  recPointer->associatedNode = name;
  for (const DeclaratorCase& c : cases) EXPECT_EQ(render(c.type, kStatementOrdinary, c.declarator), c.text) << c.what;
  // An object of another kind is no typedef.
  recPointer->associatedNode = rec->son(0);
  EXPECT_EQ(render(recPointer, kStatementOrdinary, "p"), "struct _3Rec *p");
  recPointer->associatedNode = EMPTY;
}

// Function types without a name are named in the order they are written.
TEST_F(TypeText, UnnamedFunctionTypesGetPrivateNames) {
  // The number runs on from one render call to the next, and this test expects it to start at 0. A
  // pointer to a function is a complete abstract declarator and takes no number, so the last line
  // gets 2 and not 3.
  EXPECT_EQ(render(fn(intType, charType)), "int __private_0(char)");
  EXPECT_EQ(render(fn(voidType)), "void __private_1(void)");
  EXPECT_EQ(render(pointer(fn(voidType))), "void (*)(void)");
  EXPECT_EQ(render(fn(longType)), "long __private_2(void)");
}

// Signature text is meant for reading, not for a C compiler, so it departs from the C text in the
// hidden parameter, void, references and class names.
TEST_F(TypeText, SignatureMode) {
  auto* box = classType("Box", file());
  CpppTypeInfo* thisPointer = pointer(box);
  // The hidden object parameter is not shown, void has no name, a reference
  // keeps its "&" (in its XML form).
  EXPECT_EQ(signature(intType->memberFunctionReturning(box, thisPointer, longType), "get"), "int get(long)");
  // The leading blank is the separator after the return type, which stays even though void itself
  // writes nothing.
  EXPECT_EQ(signature(fn(voidType, reference(intType)), "set"), " set(int &amp;)");
  // No output name was assigned to this class, and its name appears without "struct".
  EXPECT_EQ(signature(box, "b"), "Box b");
}

// With typeMode 1 the writer produces no text for the type but still uses up the declarator, so
// "x" is not left behind in the writer.
TEST_F(TypeText, ScanningWriterWritesNoType) {
  CpppOutput out;
  out.typeMode = 1;
  out.declarator = "x";
  out.writeNode(pointer(fn(intType, charType)));
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(out.declarator, "");
}

// ---------------------------------------------------------------- variables

class VariableText : public WriterTest {
 protected:
  // Creates a function scope in the file and a block inside it on first use, then returns the same
  // block. Variables declared through it in one test therefore share a scope, which the test of
  // equal names relies on.
  CpppScope* block() {
    if (!blockScope) blockScope = scope(scope(file(), kScopeFunction), kScopeBlock);
    return blockScope;
  }
  // A name bound to no object. As an initialiser it stands for a value that is not a literal
  // constant.
  CpppAst* local(const char* name) { return new CpppAst_SimpleName(CpppIdent(name)); }
  CpppScope* blockScope = nullptr;
};

// A local with an initialiser is written in two passes, first the declaration and then an
// assignment, since C89 wants the declarations of a block ahead of its statements. A const local
// with a constant value stays whole in the first pass. One whose value has to be assigned later
// must lose its const, or the C compiler would reject the assignment.
TEST_F(VariableText, StatementModes) {
  auto* three = new CpppAst_Integer(3);
  auto* counter = variableWith(file(), "counter", intType, storageGlobal, three);
  auto* x = variableWith(block(), "x", intType, storageUndefined, local("y"));
  auto* k = variableWith(block(), "k", qualified(intType, true), storageUndefined, new CpppAst_Integer(5));
  auto* kf = variableWith(block(), "kf", qualified(intType, true), storageUndefined, local("y"));
  auto* plain = variableWith(block(), "n", intType, storageUndefined);
  struct Case {
    const char* what;
    CpppAst_Object_Variable* variable;
    int32_t mode;
    const char* text;
  } cases[] = {
      {"file scope with its initialiser", counter, kStatementDeclList, " int _0counter=3;"},
      {"local: declaration first", x, kStatementDeclarations, " int x;"},
      {"local: then the assignment", x, kStatementInitialise, "x=y;"},
      {"constant keeps const and value", k, kStatementDeclarations, " const  int k=5;"},
      {"constant: nothing among the statements", k, kStatementInitialise, ""},
      {"const with a call value loses const", kf, kStatementDeclarations, " int kf;"},
      {"const with a call value: the assignment", kf, kStatementInitialise, "kf=y;"},
      {"no initialiser: nothing to assign", plain, kStatementInitialise, ""},
      {"ordinary mode: the semicolon only", plain, kStatementOrdinary, ";"},
      {"no semicolon", plain, kStatementNoSemicolon, " int n"},
  };
  // Several rows share a variable and run in table order: x is rendered as a declaration and then
  // as an assignment, the way two passes over a body meet it.
  for (const Case& c : cases) EXPECT_EQ(render(c.variable, c.mode), c.text) << c.what;
}

TEST_F(VariableText, AbsoluteAddressesAndSpaces) {
  // The last two arguments are the initialiser, none here, and the absolute address. The xdata
  // space belongs to the array's elements, yet it is written once, between the base type and the
  // name.
  auto* buffer = variableWith(file(), "buf", array(qualified(charType, false, memXdata), 4), storageGlobal, nullptr,
                              new CpppAst_Integer(256));
  EXPECT_EQ(render(buffer, kStatementDeclList), " char xdata _0buf[4] _at_ 256 ;");
  // An address keeps the initialiser out of the declaration.
  auto* port = variableWith(file(), "port", qualified(charType, false, memXdata), storageGlobal,
                            new CpppAst_Integer(1), new CpppAst_Integer(0x8000));
  // The address is written in decimal, so 0x8000 becomes 32768, and the initialiser 1 appears
  // nowhere in the text.
  EXPECT_EQ(render(port, kStatementDeclList), " char xdata _0port _at_ 32768 ;");
  auto* table = variableWith(file(), "table", qualified(charType, true, memCode), storageStatic, new CpppAst_Integer(7));
  // Without an address the value stays in the declaration, here after the code space and the name.
  EXPECT_EQ(render(table, kStatementDeclList), "static  const  char code _0table=7;");
}

// A reference becomes a pointer that is bound once by taking the address of its initialiser.
// Writing the declaration also changes the variable's identifier to the dereferenced form, so
// later uses need no special handling.
TEST_F(VariableText, ReferencesArePointers) {
  auto* target = variableWith(block(), "x", intType, storageUndefined);
  auto* name = local("x");
  name->setRefObject(target);
  auto* r = variableWith(block(), "r", reference(intType), storageUndefined, name);
  EXPECT_EQ(render(r, kStatementDeclarations), " int *r;");
  // The left side is the plain pointer "r", not "(*r)": the binding has to set the pointer,
  // whereas the dereferenced form would store through one that points nowhere yet.
  EXPECT_EQ(render(r, kStatementInitialise), "r=&(x);");
  // Every use reads through the pointer.
  EXPECT_STREQ(r->identifier.text(), "(*r)");
  auto* use = local("r");
  use->setRefObject(r);
  EXPECT_EQ(render(use), "(*r)");
  // A reference parameter.
  CpppScope* parameters = scope(file(), kScopeParameter);
  auto* p = variableWith(parameters, "p", reference(qualified(intType, true)), storageArgument);
  // The const belongs to the int referred to, so it stands before the base type and not after the
  // star. The dereference in the next check encloses the whole prefixed name.
  EXPECT_EQ(render(p, kStatementNoSemicolon), " const  int *__156765__p");
  EXPECT_STREQ(p->identifier.text(), "(*__156765__p)");
}

TEST_F(VariableText, AutomaticsOfOneNameTakeTheFirstFreeSuffix) {
  // Locals of a function that share a name are told apart by "__n", the
  // first that no local holds, also past a local declared with that
  // spelling.
  const struct {
    const char* name;
    const char* cName;
  } locals[] = {{"t__2", "t__2"}, {"t", "t"}, {"t", "t__1"}, {"t", "t__3"}, {"u", "u"}, {"t", "t__4"}};
  CpppOutput out;
  out.statementMode = kStatementDeclarations;
  // Each variable is written before the next one is created, so a name is chosen against the
  // earlier locals only. The second "t" becomes t__1; the third would be t__2, but that is held by
  // the first local, so it gets t__3, and the last one t__4.
  for (const auto& l : locals) {
    auto* variable = variableWith(block(), l.name, intType, storageUndefined);
    out.writeNode(variable);
    // Writing the declaration stores the chosen name in the variable itself, where later uses find
    // it.
    EXPECT_STREQ(variable->identifier.text(), l.cName) << l.name;
  }
}

// The scanning pass writes no text but gathers what has to move out of the function body. Of the
// two locals only the static one is gathered; the automatic one stays where it is.
TEST_F(VariableText, LocalStaticsAreCollectedByTheScanningWriter) {
  auto* calls = variableWith(block(), "calls", intType, storageStatic, new CpppAst_Integer(0));
  auto* automatic = variableWith(block(), "i", intType, storageUndefined, new CpppAst_Integer(0));
  CpppOutput scanner;
  scanner.typeMode = 1;
  scanner.statementMode = kStatementDeclarations;
  scanner.writeNode(calls);
  scanner.writeNode(automatic);
  EXPECT_EQ(scanner.text(), "");
  ASSERT_EQ(scanner.hoisted.count, 1);
  EXPECT_EQ(scanner.hoisted.headValue(), calls);
  // The variable itself is marked as well as listed, so other writers, such as those behind the
  // render calls below, can see that it was taken out.
  EXPECT_TRUE(calls->deferredOutput);
  // Written at file level it keeps its constant value; inside the body it
  // then writes nothing, not even in the statement pass.
  EXPECT_EQ(render(calls, kStatementDeclarations), "static  int _1lscalls__0=0;");
  // The two checks that follow show that the body stays empty even with this flag cleared.
  calls->outputFlag = false;
  EXPECT_EQ(render(calls, kStatementDeclarations), "");
  // A static is initialised once, before the program runs; an assignment here would reset it each
  // time the function is entered.
  EXPECT_EQ(render(calls, kStatementInitialise), "");
}

// The member is written twice: inside its class as an extern declaration without the value 9,
// because an extern with an initialiser would be a definition in C, and then at file level as the
// definition with the value.
TEST_F(VariableText, StaticDataMemberDeclaredThenDefined) {
  CpppScope* members = scope(file(), kScopeClass);
  auto* count = variableWith(members, "count", intType, storageGlobal, new CpppAst_Integer(9));
  CpppOutput first;
  // The class path is what supplies "3Box" in the C name; nothing else in this test mentions the
  // class name.
  first.classNames.push("Box");
  first.statementMode = kStatementDeclList;
  first.writeNode(count);
  EXPECT_EQ(first.text(), "extern  int _1smcount__3Box;");
  // This writer was given no class path, yet the name still ends in "3Box": it was fixed at the
  // first writing, so declaration and definition agree.
  EXPECT_EQ(render(count, kStatementDeclList), " int _1smcount__3Box=9;");
}

TEST_F(VariableText, CNamesComeFromTheNameMap) {
  auto* a = variableWith(file(), "shared", intType, storageGlobal);
  auto* b = variableWith(file(), "shared", intType, storageExtern);
  EXPECT_EQ(render(a, kStatementDeclList), " int _0shared;");
  EXPECT_EQ(render(b, kStatementDeclList), "extern  int _0shared;");
  // Both declarations of "shared" lead to one entry, so the extern and the definition carry the
  // same C name and link together.
  EXPECT_EQ(nameMap().size(), 1u);
  // With C linkage the name stays as declared.
  CpppDeclInfo& r = record(file(), intType, storageGlobal);
  // Set on the record before the variable is made and written, as the C name is settled at the
  // first writing.
  r.linkage = linkageC;
  auto* c = new CpppAst_Object_Variable(CpppIdent("errno_value"), r);
  EXPECT_EQ(render(c, kStatementDeclList), " int errno_value;");
  // A second naming keeps the first name.
  c->assignOutputName(CpppName("other"));
  EXPECT_STREQ(c->identifier.text(), "errno_value");
}

// ---------------------------------------------------------------- enumerations

TEST_F(VariableText, Enumerations) {
  auto* list = new CpppAst_EnumList();
  // Gives each enumerator two sons, name and value. A missing value becomes an empty expression
  // node rather than a missing son.
  auto enumerator = [&](const char* name, CpppAst* value) {
    auto* e = new CpppAst_Enumerator();
    e->addSon(new CpppAst_SimpleName(CpppIdent(name)));
    e->addSon(value ? value : new CpppAst_EmptyExpr());
    list->addSon(e);
  };
  enumerator("red", nullptr);
  enumerator("green", new CpppAst_Integer(4));
  enumerator("blue", nullptr);
  auto* definition = new CpppAst_EnumDef();
  definition->addSon(new CpppAst_SimpleName(CpppIdent("Colour")));
  definition->addSon(list);
  // Checked before the declaration pass, so the empty text cannot come from the definition having
  // been written already.
  EXPECT_EQ(render(definition, kStatementInitialise), "");
  // Enumerators carry the enumeration's name because C puts them all in the enclosing scope, where
  // "red" of two enumerations would clash. Only a written value is passed on; the C compiler
  // counts the others, which makes red 0 and blue 5.
  EXPECT_EQ(render(definition, kStatementDeclarations),
            "enum _6Colour { _6Colour__red  , _6Colour__green=4  , _6Colour__blue };");
  // Inside a class the path holds the class.
  auto* nested = new CpppAst_EnumDef();
  nested->addSon(new CpppAst_SimpleName(CpppIdent("Mode")));
  nested->addSon(new CpppAst_EnumList());
  CpppOutput out;
  out.classNames.push("Box");
  out.writeNode(nested);
  // Q2 announces two nested names, each preceded by its length: 3Box and 4Mode.
  EXPECT_EQ(out.text(), "enum _Q23Box4Mode {  };");
  // The path is back to "Box" alone; a leftover entry would find its way into the names of
  // whatever is written next.
  EXPECT_EQ(out.classNames.size(), 1u);
  // The scanning writer collects it.
  CpppOutput scanner;
  scanner.typeMode = 1;
  scanner.writeNode(definition);
  EXPECT_EQ(scanner.hoisted.headValue(), definition);
}

// ---------------------------------------------------------------- specifiers

TEST_F(VariableText, SpecifierTexts) {
  // Adds the number as a son and returns the same node, so that it can be built inside the table.
  auto numbered = [](CpppAst* spec, int value) {
    spec->addSon(new CpppAst_Integer(value));
    return spec;
  };
  // The blanks are part of each text: storage classes end in one, memory spaces have one on both
  // sides, and models and function attributes begin with one. Specifiers with no C counterpart,
  // such as virtual and friend, write nothing, and neither does an interrupt specifier with an
  // empty expression.
  struct Case {
    CpppAst* spec;
    const char* text;
  } cases[] = {
      {storageAuto, "auto "},       {storageRegister, "register "}, {storageStatic, "static "},
      {storageExtern, "extern "},   {storageExternAlien, "externalien "}, {storageEFunction, "extern "},
      {storageAFunction, "extern alien "}, {storageSFunction, "static "}, {storageGlobal, ""},
      {storageField, ""},           {storageArgument, ""},          {storageGFunction, ""},
      {storageTemporary, ""},       {memXdata, " xdata "},          {memCode, " code "},
      {memBdata, " bdata "},        {memUndefined, ""},             {modelLarge, " large"},
      {modelUndefined, ""},         {specInline, " static "},       {specVirtual, ""},
      {specNotInline, ""},          {specFriend, ""},               {specUndefined, ""},
      {specTypedef, "typedef"},     {specReentrant, "reentrant"},   {linkageC, "C"},
      {numbered(new CpppAst_TaskSpec(), 3), " _task_ 3"},
      {numbered(new CpppAst_RegisterBankSpec(), 2), " using 2"},
      {numbered(new CpppAst_InterruptSpec(), 1), " interrupt 1"},
      {new CpppAst_InterruptSpec(CpppSpec::emptyExpr), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render(c.spec), c.text) << c.spec->kindName;
    // A fresh writer in scanning mode must give no text for the same node, even where the ordinary
    // one does.
    CpppOutput scanner;
    scanner.typeMode = 1;
    scanner.writeNode(c.spec);
    EXPECT_EQ(scanner.text(), "") << c.spec->kindName;
  }
}

}  // namespace
