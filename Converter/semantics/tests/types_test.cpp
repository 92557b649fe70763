// Types: the primitive types and their twins, the sign and length words,
// the makers' uniqueness and refusals, texts, kind queries and type codes.
#include "Converter/semantics/tests/SemFixture.h"

using namespace CpppTypes;

namespace {

using Types = SemTest;

// The twin is the null-constant form of a type. It is reached through both the twin field and
// nullConstantType(), and the loop checks that the two agree and that asking a twin again leads no
// further.
TEST_F(Types, PrimitiveSizesAlignmentsAndTwins) {
  struct Case {
    CpppAst_Type_Primitive* type;
    const char* name;
    // Both are counted in bits: char has 8 and int has 16. A bit is 1 wide but aligned to 8, so
    // the two columns are not interchangeable.
    int32_t size, alignment;
    // Says whether the row's type has a twin. In this table the plain integer types and bool do,
    // while the floating types, void, the placeholders and the bit and sfr types do not.
    bool twin;
  } cases[] = {
      {charType, "char", 8, 8, true},          {unsignedCharType, "unsigned char", 8, 8, true},
      {signedShortType, "signed short", 16, 16, true}, {intType, "int", 16, 16, true},
      {boolType, "bool", 16, 16, true},        {unsignedLongType, "unsigned long", 32, 32, true},
      {floatType, "float", 32, 32, false},     {longDoubleType, "long double", 48, 48, false},
      {voidType, "void", 0, 0, false},         {noType, "void", 0, 0, false},
      {undefinedType, "undefined", 0, 0, false}, {ellipsisType, "...", 0, 0, false},
      {bitType, "bit", 1, 8, false},           {sbitType, "sbit", 1, 8, false},
      {sfrType, "sfr", 8, 8, false},           {sfr16Type, "sfr16", 16, 16, false},
  };
  for (const Case& c : cases) {
    // Several rows share the same expectations, so the type's name is attached to a failure to
    // tell which row broke.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.type->typeText(), c.name);
    EXPECT_EQ(c.type->size, c.size);
    EXPECT_EQ(c.type->alignment, c.alignment);
    EXPECT_EQ(c.type->twin != nullptr, c.twin);
    // A type without a twin answers the undefined type, not null, so a caller can query the result
    // without a null check. The row ends here because the checks below dereference the twin.
    if (!c.twin) {
      EXPECT_EQ(c.type->nullConstantType(), undefinedType);
      continue;
    }
    CpppAst_Type_Primitive* twin = c.type->twin;
    EXPECT_NE(twin, c.type);
    EXPECT_EQ(c.type->nullConstantType(), twin);
    // The twin is its own null-constant type, so applying the query twice is harmless and cannot
    // run into a null pointer.
    EXPECT_EQ(twin->nullConstantType(), twin);
    EXPECT_TRUE(twin->isNullConstant());
    EXPECT_FALSE(c.type->isNullConstant());
    // The twin prints like the type it belongs to and has the same size, so neither can tell the
    // two apart. Only isNullConstant(), the node's identity or the type code does.
    EXPECT_EQ(twin->typeText(), c.name);
    EXPECT_EQ(twin->size, c.size);
    // The twin has no code of its own. Code that builds a name from type codes has to start from
    // the ordinary type, or that part of the name comes out empty.
    EXPECT_EQ(twin->getTypeCode(), "");
  }
  // signed short and short are two types of two kinds.
  EXPECT_NE(static_cast<CpppTypeInfo*>(signedShortType), shortType);
  // Comparing the pointers alone would not catch two nodes sharing one kind, which would make code
  // that switches on kind treat them alike.
  EXPECT_NE(signedShortType->kind, shortType->kind);
}

// The words are applied to a type that may already carry some. int with unsigned and short gives
// unsigned short, but signed on signed char, or long on long, is refused because the word is
// already there.
TEST_F(Types, SignAndLengthWords) {
  struct Case {
    CpppAst_Type_Primitive* base;
    // The flags stand for the words written in the declaration, in the order typePrimQualify takes
    // them. Contradictory pairs such as signed with unsigned, or long with short, are deliberate
    // rows.
    bool isSigned, isUnsigned, isLong, isShort;
    CpppTypeInfo* expected;  // with a context, refused words answer the base and report 267
    bool refused;
  } cases[] = {
      {intType, false, true, false, true, unsignedShortType, false},
      {intType, false, true, false, false, unsignedIntType, false},
      {intType, true, false, true, false, signedLongType, false},
      {charType, false, true, false, false, unsignedCharType, false},
      {doubleType, false, false, true, false, longDoubleType, false},
      {doubleType, false, false, false, true, doubleType, true},
      {intType, true, true, false, false, intType, true},
      {signedCharType, true, false, false, false, signedCharType, true},
      {longType, false, false, true, false, longType, true},
      {boolType, false, true, false, false, boolType, true},
      {bitType, true, false, false, false, bitType, true},
      {intType, false, false, true, true, intType, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base->typeText());
    // Drops messages left by the previous row. Without this, a 267 from a refused row would still
    // be found when a later row is checked.
    takeMessages();
    CpppTypeInfo* result = c.base->typePrimQualify(c.isSigned, c.isUnsigned, c.isLong, c.isShort, context);
    EXPECT_EQ(result, c.expected);
    // The comparison works in both directions: a refused row must report 267, and an accepted row
    // must not.
    EXPECT_EQ(reported(267, "Illegal primitive type"), c.refused);
    // Without a context a refusal answers the undefined type, silently.
    CpppTypeInfo* silent = c.base->typePrimQualify(c.isSigned, c.isUnsigned, c.isLong, c.isShort, nullptr);
    EXPECT_EQ(silent, c.refused ? static_cast<CpppTypeInfo*>(undefinedType) : c.expected);
  }
}

// Types are compared by address throughout, so a maker that built a second node for the same
// request would make equal types look different. Each kind of maker is asked twice with the same
// arguments and then once with one argument changed.
TEST_F(Types, MakersFindTheTypeTheyMadeBefore) {
  CpppTypeInfo* p = intType->pointerTo(context, nullptr);
  // Taken after the first request and before the second, so the comparison below sees only what
  // the repeated request creates.
  std::size_t made = CpppTranslation::nodeCount();
  EXPECT_EQ(intType->pointerTo(context, nullptr), p);
  EXPECT_EQ(CpppTranslation::nodeCount(), made);  // the second request makes no node
  CpppTypeInfo* ci = intType->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr);
  EXPECT_EQ(intType->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr), ci);
  // Const and volatile are part of what is searched for, so int const and int volatile are
  // separate nodes over the same base.
  EXPECT_NE(intType->typeQualify(false, true, CpppSpec::memUndefined, nullptr, nullptr), ci);
  // An empty qualification still wraps.
  EXPECT_EQ(intType->typeQualify(false, false, nullptr, nullptr, nullptr)->kind, kTypeQualified);
  EXPECT_EQ(intType->arrayOf(3, context, nullptr, false), intType->arrayOf(3, context, nullptr, false));
  EXPECT_NE(intType->arrayOf(3, context, nullptr, false), intType->arrayOf(4, context, nullptr, false));
  EXPECT_EQ(intType->bitFieldOf(3, context, nullptr, true), intType->bitFieldOf(3, context, nullptr, true));
  EXPECT_NE(intType->bitFieldOf(3, context, nullptr, true), intType->bitFieldOf(4, context, nullptr, true));
  // The derived list keeps newest first and holds what was made.
  int32_t pointers = 0;
  // Counts by identity, not by kind, so other types derived from int do not disturb the result.
  // The pointer was requested twice above and must still be linked exactly once.
  for (CpppTypeInfo* t = intType->firstDerived; t; t = t->nextDerived) pointers += t == p;
  EXPECT_EQ(pointers, 1);
}

// Qualifying an already qualified type combines both sets in a single wrapper. Code that strips
// qualifiers can therefore take baseType once and does not have to loop.
TEST_F(Types, QualifiersMergeIntoOneWrapper) {
  CpppTypeInfo* vx = intType->typeQualify(false, true, CpppSpec::memXdata, nullptr, nullptr);
  // memUndefined means that no memory space is being given, so the xdata of the first wrapper is
  // carried over while const is added to volatile.
  CpppTypeInfo* cvx = vx->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr);
  EXPECT_EQ(cvx->baseType, intType);  // a wrapper over the unqualified type, not over a wrapper
  EXPECT_TRUE(cvx->isConst());
  EXPECT_TRUE(cvx->isVolatile());
  EXPECT_EQ(cvx->memoryType(), CpppSpec::memXdata);
  EXPECT_EQ(cvx->typeText(), "int const volatile xdata");
  CpppTypeInfo* code = intType->typeQualify(false, false, CpppSpec::memCode, nullptr, nullptr);
  // The request adds nothing that takes effect, so the existing node comes back and not a copy of
  // it. Contrast this with memUndefined above, where the old space stays because no new one was
  // named.
  EXPECT_EQ(code->typeQualify(false, false, CpppSpec::memXdata, nullptr, nullptr), code);  // code stays
}

// One refused request. The makers are plain function pointers, which the lambdas of the table
// convert to because they capture nothing; the context therefore has to be passed in as an
// argument.
struct Refusal {
  const char* what;
  // Runs only inside the loop, when the fixture's context exists. In the rows with two steps, the
  // inner type is made successfully first and the last call is the one refused.
  CpppTypeInfo* (*make)(CpppSemContext*);
  int number;
  // Must fit the message that is reported. Where no declarator is passed, the name between the
  // quotes is empty, which gives the `' at the start of the bit field texts.
  const char* text;
};

// A refusal answers the undefined type together with a numbered message: 264 for pointers, 263 for
// references, 262 for array elements, 260 for array sizes and 265 for bit field types.
TEST_F(Types, MakersRefuseWithTheirWords) {
  static const Refusal cases[] = {
      {"pointer to reference",
       [](CpppSemContext* c) { return intType->addressOf(c, nullptr)->pointerTo(c, nullptr); }, 264,
       "Cannot have a pointer to a 'reference type'"},
      {"reference to reference",
       [](CpppSemContext* c) { return intType->addressOf(c, nullptr)->addressOf(c, nullptr); }, 263,
       "Cannot have a reference to a 'reference'"},
      {"pointer to sbit", [](CpppSemContext* c) { return sbitType->pointerTo(c, nullptr); }, 264,
       "Cannot have a pointer to a 'sbit'"},
      {"pointer to bit field",
       [](CpppSemContext* c) { return intType->bitFieldOf(3, c, nullptr, true)->pointerTo(c, nullptr); }, 264,
       "Cannot have a pointer to a 'bit field'"},
      {"reference to bit field",
       [](CpppSemContext* c) { return intType->bitFieldOf(3, c, nullptr, true)->addressOf(c, nullptr); }, 263,
       "Cannot have a reference to a 'bit field'"},
      {"member pointer to reference",
       [](CpppSemContext* c) { return intType->addressOf(c, nullptr)->memberPointerTo(intType, c, nullptr); },
       264, "Cannot have a pointer to a 'reference type'"},
      {"open array of sfr", [](CpppSemContext* c) { return sfrType->openArrayOf(c, nullptr); }, 262,
       "Cannot have an array of 'sfr'"},
      {"open array of void", [](CpppSemContext* c) { return voidType->openArrayOf(c, nullptr); }, 262,
       "Cannot have an array of 'void'"},
      {"array of functions", [](CpppSemContext* c) { return intType->functionReturning()->arrayOf(2, c, nullptr, false); },
       262, "Cannot have an array of 'functions'"},
      {"array of open arrays",
       [](CpppSemContext* c) { return intType->openArrayOf(c, nullptr)->arrayOf(2, c, nullptr, false); }, 262,
       "Cannot have an array of 'an undimensioned array'"},
      {"array of bit", [](CpppSemContext* c) { return bitType->arrayOf(2, c, nullptr, false); }, 262,
       "Cannot have an array of 'bit'"},
      {"array of references",
       [](CpppSemContext* c) { return intType->addressOf(c, nullptr)->arrayOf(2, c, nullptr, false); }, 262,
       "Cannot have an array of 'references'"},
      {"array of 0", [](CpppSemContext* c) { return intType->arrayOf(0, c, nullptr, false); }, 260,
       "Array size must be a positive integer constant"},
      {"array of -2", [](CpppSemContext* c) { return intType->arrayOf(-2, c, nullptr, true); }, 260,
       "Array size must be a positive integer constant"},
      {"long bit field", [](CpppSemContext* c) { return longType->bitFieldOf(3, c, nullptr, false); }, 265,
       "`': bit field must have type 'int', 'signed int', or 'unsigned int'"},
      {"signed short bit field", [](CpppSemContext* c) { return signedShortType->bitFieldOf(3, c, nullptr, false); },
       265, "`': bit field must have type"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // The same number occurs in several rows, so messages of the row before must be gone or they
    // could satisfy this row's check.
    takeMessages();
    // The answer is the shared undefined type and not null, so a caller may go on deriving types
    // from the result after the error.
    EXPECT_EQ(c.make(context), undefinedType);
    EXPECT_TRUE(reported(c.number, c.text)) << lines.str();
  }
}

// The counterpart of the refusals: requests that lie close to a refused one but must pass, and
// must do so without any message.
TEST_F(Types, MakersAdmitWhatTheyMay) {
  CpppTypeInfo* constBit = bitType->typeQualify(true, false, nullptr, nullptr, nullptr);
  EXPECT_EQ(constBit->pointerTo(context, nullptr)->kind, kTypePointer);  // a qualified bit passes
  // A dimensioned sfr array is allowed although an open one is refused. Its size is 4 * 8 = 32
  // bits, while the alignment stays that of one element.
  CpppTypeInfo* sfrs = sfrType->arrayOf(4, context, nullptr, false);
  EXPECT_EQ(sfrs->size, 32);
  EXPECT_EQ(sfrs->alignment, 8);
  // Such an array has no pointer form to decay to, so an expression using it as a pointer gets the
  // undefined type.
  EXPECT_EQ(sfrs->decayedType(), undefinedType);
  // The last argument decides about a count of zero: with false it is refused with 260, with true
  // it is accepted. A count of -2 is refused even with true.
  EXPECT_EQ(intType->arrayOf(0, context, nullptr, true)->elementCount(), 0);
  for (CpppTypeInfo* t : {static_cast<CpppTypeInfo*>(unsignedCharType), static_cast<CpppTypeInfo*>(signedIntType)})
    EXPECT_EQ(t->bitFieldOf(3, context, nullptr, false)->kind, kTypeBitField);
  // An enumeration is accepted as the type of a bit field even though the wording of message 265
  // names only the int types.
  auto* e = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("E")));
  EXPECT_EQ(e->bitFieldOf(3, context, nullptr, false)->kind, kTypeBitField);
  // Covers the whole test, since nothing above has taken the messages: a maker that answered
  // correctly but also reported something would fail here.
  EXPECT_EQ(takeMessages(), "");
}

// A width of zero is legal only without a name. With a name the error is reported and the width is
// raised to 1, so the result is still a usable bit field and not the undefined type.
TEST_F(Types, ZeroWidthBitFields) {
  // Supplies the name that appears in the message. It stays the test's own node and is deleted at
  // the end.
  auto* declarator = new CpppAst_SimpleName(CpppIdent("flag"));
  CpppTypeInfo* named = intType->bitFieldOf(0, context, declarator, false);
  EXPECT_TRUE(reported(266, "`flag': named bit field cannot have zero width"));
  EXPECT_EQ(named->elementCount(), 1);
  // Removes the 266 just checked, so the empty result expected below speaks for the unnamed field
  // alone.
  takeMessages();
  CpppTypeInfo* unnamed = intType->bitFieldOf(0, context, nullptr, true);
  EXPECT_EQ(unnamed->elementCount(), 0);
  EXPECT_EQ(takeMessages(), "");
  CpppAst::deleteNode(declarator);
}

// Covers the sizes of open and fixed arrays, the form of their zero initializers, and the search
// for an array whose count becomes known only after it was made.
TEST_F(Types, ArraysAndTheirZeroInitializers) {
  CpppTypeInfo* open = intType->openArrayOf(context, nullptr);
  EXPECT_EQ(open->size, 24);
  EXPECT_TRUE(open->isAggregate());
  EXPECT_FALSE(intType->pointerTo(context, nullptr)->isAggregate());
  CpppTypeInfo* three = intType->arrayOf(3, context, nullptr, false);
  // The initializer is a braced list with a single zero, whatever the count: for int[3] the list
  // has one son, and the C rules for initializers set the remaining elements to zero.
  CpppAst* zero = three->zeroInitializer();
  // An ASSERT and not an EXPECT, because the following lines reach into the sons and would read a
  // wrong structure if the outer node were of another kind.
  ASSERT_STREQ(zero->kindName, "SetIniter");
  ASSERT_STREQ(zero->son(0)->kindName, "ExprList");
  EXPECT_EQ(zero->son(0)->sonCount(), 1);
  // Compared by address: the zero is the common literal node and not a new one made for this list.
  EXPECT_EQ(zero->son(0)->son(0), zeroLiteral);
  // The list was built for this call and belongs to the caller, so the test has to delete it.
  CpppAst::deleteNode(zero);
  CpppTypeInfo* cls = new CpppAst_Type_Class(new CpppAst_SimpleName(CpppIdent("C")));
  // For an array of class objects there is no zero initializer; the answer is EMPTY, which a
  // caller has to test for before using it.
  EXPECT_EQ(cls->arrayOf(3, context, nullptr, false)->zeroInitializer(), EMPTY);
  // An unsigned long and a pointer give the very same node, so this result is shared and, unlike
  // the list above, must not be deleted by the caller.
  EXPECT_EQ(unsignedLongType->zeroInitializer(), intType->pointerTo(context, nullptr)->zeroInitializer());
  // A count set later moves the array in the index with it.
  auto* later = static_cast<CpppAst_Type_FixedArray*>(charType->arrayOf(-1, context, nullptr, false));
  // The array was made with a count of -1, which stands for a count not yet known. Setting it to 5
  // gives 5 * 8 = 40 bits and must also move the node to its new place in the index.
  later->fixedArraySetCount(5);
  EXPECT_EQ(later->size, 40);
  EXPECT_EQ(charType->arrayOf(5, context, nullptr, false), later);
  // If the old entry stayed behind, the next char array of unknown count would be given this one
  // and would share its 5 elements. A new node shows that the entry is gone.
  EXPECT_NE(charType->arrayOf(-1, context, nullptr, false), later);
}

// The queries look through wrappers, so callers need not strip references, qualifiers or bit
// fields first. The cases here stack such layers over a simple type.
TEST_F(Types, KindQueries) {
  CpppTypeInfo* constInt = intType->typeQualify(true, false, nullptr, nullptr, nullptr);
  CpppTypeInfo* field = constInt->bitFieldOf(3, context, nullptr, true);
  // Despite its name this is no reference but a wrapper without qualifiers. It gives the stack
  // wrapper, bit field, const wrapper, int, and basicKind() has to pass through all of it to
  // answer int.
  CpppTypeInfo* ref = field->typeQualify(false, false, nullptr, nullptr, nullptr);
  EXPECT_EQ(intType->addressOf(context, nullptr)->basicKind(), kTypeInt);
  EXPECT_EQ(ref->basicKind(), kTypeInt);
  auto* e = new CpppAst_Type_Enum(new CpppAst_SimpleName(CpppIdent("E")));
  for (CpppTypeInfo* t : {static_cast<CpppTypeInfo*>(bitType), static_cast<CpppTypeInfo*>(sfr16Type),
                          static_cast<CpppTypeInfo*>(e), field})
    EXPECT_TRUE(t->isArithmetic()) << t->typeText();
  // An undefined type is not arithmetic, and a function returning int is not either: the return
  // type does not count.
  for (CpppTypeInfo* t : {static_cast<CpppTypeInfo*>(voidType), static_cast<CpppTypeInfo*>(undefinedType),
                          intType->pointerTo(context, nullptr), intType->functionReturning()})
    EXPECT_FALSE(t->isArithmetic()) << t->typeText();
  // These two are static and accept null, so an expression that has no type yet can be asked
  // without a check. Null counts as undefined and has the basic kind 0.
  EXPECT_TRUE(CpppTypeInfo::isUndefined(nullptr));
  EXPECT_EQ(CpppTypeInfo::basicKindOf(nullptr), 0);
  // The const is on the pointer and not on the void it points to, so the query must strip the
  // qualifier before it looks at the target.
  EXPECT_TRUE(voidType->pointerTo(context, nullptr)->typeQualify(true, false, nullptr, nullptr, nullptr)->isVoidPointer());
  CpppTypeInfo* f = charType->functionReturning(intType);
  EXPECT_TRUE(f->pointerTo(context, nullptr)->isFunctionPointer());
  EXPECT_EQ(f->pointerTo(context, nullptr)->functionType(), f);
  CpppTypeInfo* element = nullptr;
  int32_t count = 1;
  auto* cls = new CpppAst_Type_Class(new CpppAst_SimpleName(CpppIdent("C")));
  // The type is three arrays of two C each. The query goes through both dimensions, hands back the
  // innermost class and reports the product 3 * 2 = 6 as the number of objects.
  EXPECT_TRUE(cls->arrayOf(2, context, nullptr, false)->arrayOf(3, context, nullptr, false)->fixedArrayClassElement(count, element));
  EXPECT_EQ(element, cls);
  EXPECT_EQ(count, 6);
}

// The texts are the ones messages show. A function prints only its parameters, without its return
// type, so functions that differ in their result alone look the same.
TEST_F(Types, Texts) {
  CpppTypeInfo* f = intType->functionReturning(charType);
  EXPECT_EQ(f->typeText(), "(char)");
  EXPECT_EQ(f->pointerTo(context, nullptr)->typeText(), "(char) *");
  EXPECT_EQ(intType->arrayOf(10, context, nullptr, false)->typeText(), "int[10]");
  EXPECT_EQ(intType->openArrayOf(context, nullptr)->typeText(), "int[]");
  EXPECT_EQ(intType->addressOf(context, nullptr)->typeText(), "int &");
  auto* cls = classType("C", context->currentScope);
  EXPECT_EQ(cls->typeText(), "class C");
  EXPECT_EQ(intType->memberPointerTo(cls, context, nullptr)->typeText(), "int class C::*");
  CpppTypeInfo* thisPointer = cls->pointerTo(context, nullptr);
  // The this pointer is passed to the maker but left out of the text; only the class in front
  // shows that this is a member.
  EXPECT_EQ(intType->memberFunctionReturning(cls, thisPointer, charType)->typeText(), "class C::(char)");
  EXPECT_EQ(classType("U", context->currentScope, true)->typeText(), "union U");
  // No cut: a long text is whole.
  CpppTypeInfo* deep = intType;
  // Each level adds a space and a star, so 400 levels over the three letters of int make 3 + 800 =
  // 803 characters.
  for (int i = 0; i < 400; ++i) deep = deep->pointerTo(context, nullptr);
  EXPECT_EQ(deep->typeText().size(), 3 + 2 * 400u);
  // Texts made inside texts, more deeply nested than the streams kept for
  // them: each function takes a pointer to the one inside, whose text its
  // own text asks for first.
  CpppTypeInfo* nested = intType->functionReturning(charType);
  std::string expected = "(char)";
  for (int i = 0; i < 8; ++i) {
    // The pointer is made the first parameter so that its text is needed while the outer text has
    // only just begun. One round gives "((char) *,char)"; after eight rounds a stream reused too
    // early would show up as lost or mixed text.
    nested = intType->functionReturning(nested->pointerTo(context, nullptr), charType);
    expected = "(" + expected + " *,char)";
  }
  EXPECT_EQ(nested->typeText(), expected);
}

// A code is read from the outside in: a pointer to const xdata char is P, C, Y, c. A function is
// F, its parameters, an underscore and its result, with v in place of an empty parameter list.
TEST_F(Types, TypeCodes) {
  auto* cls = classType("C", context->currentScope);
  cls->setCodeString("N");
  // A plain this appears in the code only when other parameters follow: a member without
  // parameters gives "Fv_i", one taking an int gives "FPNi_i". The const this below is kept in
  // both cases.
  CpppTypeInfo* thisPointer = cls->pointerTo(context, nullptr);
  CpppTypeInfo* constThis = cls->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr)->pointerTo(context, nullptr);
  // An empty code marks a type that has none, as with the bit field, the undefined type and noType
  // in the last rows.
  struct Case {
    CpppTypeInfo* type;
    const char* code;
  } cases[] = {
      {charType->typeQualify(true, false, CpppSpec::memXdata, nullptr, nullptr)->pointerTo(context, nullptr), "PCYc"},
      {intType->arrayOf(10, context, nullptr, false), "A10_i"},
      {intType->openArrayOf(context, nullptr), "Pi"},
      {voidType->functionReturning(intType, charType), "Fic_v"},
      {intType->functionReturning(), "Fv_i"},
      {intType->memberFunctionReturning(cls, thisPointer), "Fv_i"},
      {intType->memberFunctionReturning(cls, thisPointer, intType), "FPNi_i"},
      {intType->addressOf(context, nullptr), "Ri"},
      {intType->typeQualify(false, true, CpppSpec::memData, nullptr, nullptr), "Vi"},
      {intType->typeQualify(false, false, CpppSpec::memIdata, nullptr, nullptr), "Wi"},
      {intType->memberPointerTo(cls, context, nullptr), "PON_i"},
      {intType->memberFunctionReturning(cls, thisPointer)->memberPointerTo(cls, context, nullptr), "PMNFv_i"},
      // A const this is kept even alone: f() const and f() point differently.
      {intType->memberFunctionReturning(cls, constThis), "FPCN_i"},
      {intType->memberFunctionReturning(cls, constThis)->memberPointerTo(cls, context, nullptr), "PMNFPCN_i"},
      {intType->memberFunctionReturning(cls, constThis, intType), "FPCNi_i"},
      {unsignedLongType, "Ul"}, {longDoubleType, "ld"}, {ellipsisType, "e"}, {sbitType, "h"}, {sfr16Type, "k"},
      {cls, "N"},
      {intType->bitFieldOf(3, context, nullptr, true), ""},
      {undefinedType, ""}, {noType, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type->getTypeCode(), c.code) << c.type->typeText();
}

// The parameter part of a function's C name: the codes of its parameters,
// the implicit this left out, "v" for none.
TEST_F(Types, ParameterTypeCodes) {
  CpppScope* file = context->currentScope;
  auto* x = classType("X", file);
  x->setCodeString("1X");
  CpppTypeInfo* thisPointer = x->pointerTo(context, nullptr);
  // The const belongs to the int and not to the reference, which is why R comes before C in the
  // expected "RCi".
  CpppTypeInfo* constIntRef = intType->typeQualify(true, false, nullptr, nullptr, nullptr)->addressOf(context, nullptr);
  // Builds the parameter list as a node from types given in order, for the row that passes its
  // list directly to functionReturning.
  auto list = [](std::initializer_list<CpppTypeInfo*> types) {
    auto* arguments = new CpppAst_TypeList();
    for (CpppTypeInfo* t : types) arguments->addSon(t);
    return arguments;
  };
  // Used twice: as a row it must give only "l" for its long, and after the loop its complete type
  // code is compared with that.
  CpppTypeInfo* member = intType->memberFunctionReturning(x, thisPointer, longType);
  // Array parameters keep their array code here: int[4] stays "A4_i" and is not turned into a
  // pointer.
  struct Case {
    const char* what;
    CpppTypeInfo* type;
    const char* code;
  } cases[] = {
      {"no parameter", fn(intType), "v"},
      {"member without parameter", intType->memberFunctionReturning(x, thisPointer), "v"},
      {"int, char *", fn(voidType, intType, charType->pointerTo(context, nullptr)), "iPc"},
      {"const int &", fn(voidType, constIntRef), "RCi"},
      {"int, ...", fn(voidType, intType, ellipsisType), "ie"},
      {"member g(long)", member, "l"},
      {"sbit", fn(voidType, sbitType), "h"},
      {"sfr16", fn(voidType, sfr16Type), "k"},
      {"class parameter", fn(voidType, x), "1X"},
      {"xdata pointer and array", voidType->functionReturning(list({
           charType->typeQualify(false, false, CpppSpec::memXdata, nullptr, nullptr)->pointerTo(context, nullptr),
           intType->arrayOf(4, context, nullptr, false)})), "PYcA4_i"},
      {"pointer to function", fn(voidType, fn(intType, charType)->pointerTo(context, nullptr)), "PFc_i"},
  };
  for (const Case& c : cases) {
    // The code is computed from the object's type, so all rows can use the same name g. The cast
    // is needed because the fixture's helper returns the general object type.
    auto* object = static_cast<CpppAst_Object_Function*>(function(file, "g", c.type));
    EXPECT_EQ(object->parameterTypeCode(), c.code) << c.what;
  }
  // The same member as a type keeps its this and adds the result.
  EXPECT_EQ(member->getTypeCode(), "FP1Xl_i");
  // The code is PM, the class code 1X, and then the complete function code from the line above,
  // this pointer included.
  EXPECT_EQ(member->memberPointerTo(x, context, nullptr)->getTypeCode(), "PM1XFP1Xl_i");
}

// A function type is identified by its return type and its parameter types together; changing
// either one gives another node.
TEST_F(Types, FunctionTypes) {
  CpppTypeInfo* plain = intType->functionReturning(charType);
  EXPECT_EQ(intType->functionReturning(charType), plain);
  EXPECT_NE(intType->functionReturning(intType), plain);
  EXPECT_NE(charType->functionReturning(charType), plain);
  EXPECT_TRUE(plain->isMainType());
  // Same parameter as the type accepted above, so it is the char result that disqualifies this
  // one.
  EXPECT_FALSE(charType->functionReturning(charType)->isMainType());
  // A function type is found through its return type: the n-th of many is
  // the same object when asked again.
  std::vector<CpppTypeInfo*> made;
  CpppTypeInfo* argument = charType;
  // The parameter types are char, char *, char ** and so on, which gives 200 different functions
  // that all hang on int as their return type.
  for (int i = 0; i < 200; ++i) {
    made.push_back(intType->functionReturning(argument));
    argument = argument->pointerTo(context, nullptr);
  }
  // Starts the same sequence over. This works because pointerTo also returns the pointers made in
  // the first round, so the requests are really the same ones.
  argument = charType;
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(intType->functionReturning(argument), made[i]);
    argument = argument->pointerTo(context, nullptr);
  }
}

// Here the function type comes from a declaration: the parameters are read from a scope and the
// specifiers from a declaration record, and the maker may change that record.
TEST_F(Types, DeclaredFunctionTypes) {
  CpppScope* parameters = scope(context->currentScope, kScopeParameter);
  parameters->addSon(variable(parameters, "a", charType, CpppSpec::storageArgument));
  CpppDeclInfo& plain = record(context->currentScope, intType);
  CpppTypeInfo* once = intType->declaredFunctionType(parameters, plain, nullptr);
  // A record of its own, so that the specifier set on it cannot influence the plain requests
  // before and after.
  CpppDeclInfo& reentrant = record(context->currentScope, intType);
  reentrant.reentrantSpec = CpppSpec::specReentrant;
  CpppTypeInfo* other = intType->declaredFunctionType(parameters, reentrant, nullptr);
  EXPECT_NE(once, other);
  EXPECT_TRUE(other->isReentrantFunction());
  // The specifier now belongs to the type and has been cleared in the record, so a second type
  // made from the same record would not become reentrant too.
  EXPECT_EQ(reentrant.reentrantSpec, CpppSpec::specUndefined);  // taken from the record
  // Asked again after the reentrant type exists: the search must take the specifier into account
  // and not stop at a type that merely has the same parameters.
  EXPECT_EQ(intType->declaredFunctionType(parameters, plain, nullptr), once);
  // Returning an array or a function.
  takeMessages();
  CpppTypeInfo* array = intType->arrayOf(2, context, nullptr, false);
  EXPECT_EQ(array->declaredFunctionType(parameters, plain, nullptr), undefinedType);
  EXPECT_TRUE(reported(258, "Functions cannot return arrays"));
  // The type the maker is called on is the return type, so calling it on a function type means a
  // function returning a function.
  EXPECT_EQ(once->declaredFunctionType(parameters, plain, nullptr), undefinedType);
  EXPECT_TRUE(reported(259, "Functions cannot return functions"));
}

// Member function types are held by their class and not in the derived list of their return type.
// The test follows them through reuse, matching between base and derived class, static and const
// members, and the explicit specifier.
TEST_F(Types, MemberFunctionTypes) {
  auto* base = classType("B", context->currentScope);
  auto* derived = classType("D", context->currentScope);
  auto* spec = new CpppAst_BaseSpec(new CpppAst_SimpleName(CpppIdent("B")), CpppSpec::accessPublic,
                                    CpppSpec::accessNonVirtual);
  // The specifier holds only a name so far, so the class it refers to is entered by hand before
  // the derived class is defined with it.
  spec->baseType = base;
  derived->defineClass(context, new CpppAst_BaseSpecList(spec), derived->classScope());
  base->defineClass(context, nullptr, base->classScope());
  CpppTypeInfo* baseThis = base->pointerTo(context, nullptr);
  CpppTypeInfo* derivedThis = derived->pointerTo(context, nullptr);
  // The class's generated members registered their types already.
  int32_t before = base->methodTypes().count;
  CpppTypeInfo* m = intType->memberFunctionReturning(base, baseThis, intType);
  EXPECT_EQ(intType->memberFunctionReturning(base, baseThis, intType), m);
  EXPECT_EQ(base->methodTypes().count, before + 1);  // held once
  // Never in a derived list (the built-in operators made with the context
  // put their own function types there).
  for (CpppTypeInfo* t = intType->firstDerived; t; t = t->nextDerived) EXPECT_NE(t, m);
  CpppTypeInfo* d = intType->memberFunctionReturning(derived, derivedThis, intType);
  // The two types have different classes and different this pointers and still match, because
  // their parameters and constness agree.
  EXPECT_TRUE(d->matchMemberFunctionType(m));
  CpppScope* parameters = scope(context->currentScope, kScopeParameter);
  parameters->addSon(variable(parameters, "x", intType, CpppSpec::storageArgument));
  CpppDeclInfo& r = record(base->classScope(), intType);
  // The true makes the member static. It has no this pointer, which is why it gets a kind of its
  // own and does not match the non-static member with the same int parameter.
  CpppTypeInfo* staticOne = intType->declaredMemberFunctionType(base, parameters, true, r, nullptr);
  EXPECT_EQ(staticOne->kind, kTypeStaticMemberFunction);
  EXPECT_FALSE(d->matchMemberFunctionType(staticOne));
  EXPECT_TRUE(staticOne->typeFunctionMatch(staticOne));
  // const member functions: the this pointer points to a const class.
  CpppTypeInfo* constThis = base->typeQualify(true, false, nullptr, nullptr, nullptr)->pointerTo(context, nullptr);
  CpppTypeInfo* constMember = intType->memberFunctionReturning(base, constThis);
  // A member function type counts as const when its this pointer points to a const class; the
  // constness is not a wrapper around the function type.
  EXPECT_TRUE(constMember->isConst());
  EXPECT_FALSE(constMember->isNonConstMemberFunction());
  EXPECT_TRUE(intType->memberFunctionReturning(base, baseThis)->isNonConstNoArgMember());
  // explicit on a non-constructor: 405 once per return type node.
  CpppDeclInfo& e = record(base->classScope(), charType);
  e.explicitSeen = 1;
  e.typeState = 3;
  takeMessages();
  charType->declaredMemberFunctionType(base, parameters, false, e, nullptr);
  charType->declaredMemberFunctionType(base, parameters, false, e, nullptr);
  // Both calls pass a record marked explicit for the same return type. The count proves that the
  // error appears, and also that the second call does not repeat it.
  EXPECT_EQ(countOf(takeMessages(), "T405 : 'explicit' specifier is allowed only for constructors"), 1);
}

// A definition written outside its class has a plain function type without this.
// typeMemberFunction compares its parameters with the overloads in the chain and answers the type
// of the member that fits.
TEST_F(Types, TypeMemberFunctionPicksTheMatchingMember) {
  auto* cls = classType("C", context->currentScope);
  CpppTypeInfo* thisPointer = cls->pointerTo(context, nullptr);
  CpppTypeInfo* takesInt = voidType->memberFunctionReturning(cls, thisPointer, intType);
  CpppTypeInfo* takesChar = voidType->memberFunctionReturning(cls, thisPointer, charType);
  CpppObjectInfo* fInt = function(cls->classScope(), "f", takesInt);
  CpppObjectInfo* fChar = function(cls->classScope(), "f", takesChar);
  // Both functions are entered under the name f, so the lookup below returns one object from which
  // the other overload can be reached as well.
  cls->classScope()->declare(fInt, context);
  cls->classScope()->declare(fChar, context);
  CpppTypeInfo* definition = voidType->functionReturning(charType);
  CpppObjectInfo* chain = cls->classScope()->lookup(CpppIdent("f"), false, false);
  // The answer is the type node of the declared member itself, with its class and this pointer,
  // and not a new type derived from the definition.
  EXPECT_EQ(definition->typeMemberFunction(cls, chain, thisPointer), takesChar);
  EXPECT_EQ(voidType->functionReturning(intType)->typeMemberFunction(cls, chain, thisPointer), takesInt);
  // Parameters must agree exactly. A long could be converted to int or char, but a definition is
  // not a call, so no overload is chosen and the answer is null.
  EXPECT_EQ(voidType->functionReturning(longType)->typeMemberFunction(cls, chain, thisPointer), nullptr);
}

}  // namespace
