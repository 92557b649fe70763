// Type codes of every letter and composition rule.
#include <gtest/gtest.h>

#include "common/mangling/Mangling.h"

using namespace mangling;

namespace {
TypeDesc P(Primitive p) { return primitiveType(p); }
}  // namespace

// A signed or unsigned form puts S or U before the plain letter, so UnsignedShort is U + s = "Us",
// while plain Int ("i") and SignedInt ("Si") stay distinct.
TEST(TypeCodes, PrimitivesAndSpaces) {
  struct Case {
    Primitive type;
    const char* code;
  } cases[] = {
      {Primitive::Bool, "b"},          {Primitive::Char, "c"},         {Primitive::SignedChar, "Sc"},
      {Primitive::UnsignedChar, "Uc"}, {Primitive::Short, "s"},        {Primitive::SignedShort, "Ss"},
      {Primitive::UnsignedShort, "Us"}, {Primitive::Int, "i"},         {Primitive::SignedInt, "Si"},
      {Primitive::UnsignedInt, "Ui"},  {Primitive::Long, "l"},         {Primitive::SignedLong, "Sl"},
      {Primitive::UnsignedLong, "Ul"}, {Primitive::Float, "f"},        {Primitive::Double, "d"},
      {Primitive::LongDouble, "ld"},   {Primitive::Void, "v"},         {Primitive::Ellipsis, "e"},
      {Primitive::Bit, "g"},           {Primitive::Sbit, "h"},         {Primitive::Sfr, "j"},
      {Primitive::Sfr16, "k"},         {Primitive::None, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(typeCode(P(c.type)), c.code);
  // Each row is a const int, so only the memory space varies. Its letter goes between the const
  // mark and the type, as C + Y + i for Xdata; None adds no letter.
  struct SpaceCase {
    MemorySpace space;
    const char* code;
  } spaces[] = {{MemorySpace::Bdata, "CXi"}, {MemorySpace::Xdata, "CYi"}, {MemorySpace::Pdata, "CZi"},
                {MemorySpace::Idata, "CWi"}, {MemorySpace::Code, "CJi"},  {MemorySpace::Far, "CHi"},
                {MemorySpace::Near, "CKi"},  {MemorySpace::None, "Ci"}};
  for (const SpaceCase& c : spaces) EXPECT_EQ(typeCode(qualifiedType(P(Primitive::Int), true, false, c.space)), c.code);
  // With both qualifiers set the order is C, V, space letter, type.
  EXPECT_EQ(typeCode(qualifiedType(P(Primitive::Char), true, true, MemorySpace::Xdata)), "CVYc");
  EXPECT_EQ(typeCode(bitFieldType()), "");
}

TEST(TypeCodes, Composites) {
  // The class name arrives already encoded, with its length in front, and goes into the code
  // unchanged.
  TypeDesc foo = classType("3Foo");
  // Codes read from the outside in. A function is F, its parameters, an underscore and its result,
  // so the function returning a function pointer is Fi_ followed by PFl_i. An array of unknown
  // bound gets the pointer code. A member function with parameters starts its list with a pointer
  // to its class, qualified as the function is (PCV1X); with no parameters the list is just v.
  struct Case {
    TypeDesc type;
    const char* code;
  } cases[] = {
      {pointerTo(P(Primitive::Char)), "Pc"},
      {referenceTo(qualifiedType(P(Primitive::Int), true, false)), "RCi"},
      {arrayOf(P(Primitive::Int), 10), "A10_i"},
      {arrayOf(P(Primitive::Int), std::nullopt), "Pi"},
      {pointerTo(arrayOf(arrayOf(P(Primitive::Int), 20), 10)), "PA10_A20_i"},
      {pointerTo(functionType(P(Primitive::Int), {P(Primitive::Long)})), "PFl_i"},
      {pointerTo(functionType(P(Primitive::Void), {})), "PFv_v"},
      {functionType(pointerTo(functionType(P(Primitive::Int), {P(Primitive::Long)})), {P(Primitive::Int)}),
       "Fi_PFl_i"},
      {memberPointer("3Foo", P(Primitive::Int)), "PO3Foo_i"},
      {memberPointer("1X", memberFunctionType("1X", false, false, P(Primitive::Int), {P(Primitive::Long)})),
       "PM1XFP1Xl_i"},
      {memberPointer("1X", memberFunctionType("1X", true, false, P(Primitive::Int), {})), "PM1XFv_i"},
      {memberFunctionType("1X", false, false, P(Primitive::Int), {P(Primitive::Long)}), "FP1Xl_i"},
      {memberFunctionType("1X", true, true, P(Primitive::Int), {P(Primitive::Long)}), "FPCV1Xl_i"},
      {pointerTo(qualifiedType(foo, true, false, MemorySpace::Code)), "PCJ3Foo"},
      {classType("Q25Outer5Inner"), "Q25Outer5Inner"},
  };
  for (const Case& c : cases) EXPECT_EQ(typeCode(c.type), c.code);
}

// Parameter codes are joined without a separator, and without F or the result. For g only l is
// expected, although typeCode gives FP1Xl_i for the same type: the class pointer is left out.
TEST(TypeCodes, ParameterCodes) {
  TypeDesc none = functionType(P(Primitive::Int), {});
  TypeDesc memberNone = memberFunctionType("1X", true, false, P(Primitive::Int), {});
  TypeDesc g = memberFunctionType("1X", false, false, P(Primitive::Int), {P(Primitive::Long)});
  EXPECT_EQ(parameterTypeCode(none), "v");
  EXPECT_EQ(parameterTypeCode(memberNone), "v");
  EXPECT_EQ(parameterTypeCode(g), "l");
  EXPECT_EQ(parameterTypeCode(functionType(P(Primitive::Void), {P(Primitive::Int), pointerTo(P(Primitive::Char))})),
            "iPc");
  EXPECT_EQ(parameterTypeCode(functionType(P(Primitive::Void), {referenceTo(qualifiedType(P(Primitive::Int), true, false))})),
            "RCi");
  EXPECT_EQ(parameterTypeCode(functionType(P(Primitive::Void), {P(Primitive::Int), P(Primitive::Ellipsis)})), "ie");
  EXPECT_EQ(parameterTypeCode(functionType(P(Primitive::Void), {P(Primitive::Sbit), P(Primitive::Sfr16)})), "hk");
  EXPECT_EQ(parameterTypeCode(functionType(P(Primitive::Void), {classType("Q25Outer5Inner")})), "Q25Outer5Inner");
}

TEST(TypeCodes, DeepNestingNeedsNoDeepStack) {
  TypeDesc t = P(Primitive::Int);
  // Each pass makes the previous type the result of a new function, so the newest layer comes
  // first and adds the four characters PFc_. With the innermost i, 2000 layers give 8001
  // characters.
  for (int i = 0; i < 2000; ++i) t = pointerTo(functionType(std::move(t), {P(Primitive::Char)}));
  std::string code = typeCode(t);
  EXPECT_EQ(code.size(), 2000u * 4u + 1u);
  EXPECT_EQ(code.substr(0, 10), "PFc_PFc_PF");
  EXPECT_EQ(code.back(), 'i');
}
