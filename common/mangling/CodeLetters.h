// The letters of mangled names in one place: the primitive type codes, the
// 8051 memory-space letters, the composite letters, the operator-name table
// and the separator characters of the identifier escape. The encoders build
// names from these tables and the demangler reads them back from the same
// tables, so the two cannot disagree.
#pragma once

#include <cstddef>
#include <string_view>

namespace mangling {

enum class Primitive {
  Bool,
  Char,
  SignedChar,
  UnsignedChar,
  Short,
  SignedShort,
  UnsignedShort,
  Int,
  SignedInt,
  UnsignedInt,
  Long,
  SignedLong,
  UnsignedLong,
  Float,
  Double,
  LongDouble,
  Void,
  Ellipsis,  // the "..." of a variadic parameter list
  Bit,
  Sbit,
  Sfr,
  Sfr16,
  None,  // the undefined type: empty code
};

struct PrimitiveLetter {
  Primitive type;
  std::string_view code;
  std::string_view text;  // as a demangled name writes it (c++filt's spelling)
};

// Longer codes before their prefixes ("ld" before "l"): a reader that takes
// the first entry whose code starts the text reads "ld" as long double.
inline constexpr PrimitiveLetter kPrimitiveLetters[] = {
    {Primitive::Bool, "b", "bool"},
    {Primitive::Char, "c", "char"},
    {Primitive::SignedChar, "Sc", "signed char"},
    {Primitive::UnsignedChar, "Uc", "unsigned char"},
    {Primitive::Short, "s", "short"},
    {Primitive::SignedShort, "Ss", "short"},
    {Primitive::UnsignedShort, "Us", "unsigned short"},
    {Primitive::Int, "i", "int"},
    {Primitive::SignedInt, "Si", "int"},
    {Primitive::UnsignedInt, "Ui", "unsigned int"},
    {Primitive::LongDouble, "ld", "long double"},
    {Primitive::Long, "l", "long"},
    {Primitive::SignedLong, "Sl", "long"},
    {Primitive::UnsignedLong, "Ul", "unsigned long"},
    {Primitive::Float, "f", "float"},
    {Primitive::Double, "d", "double"},
    {Primitive::Void, "v", "void"},
    {Primitive::Ellipsis, "e", "..."},
    {Primitive::Bit, "g", "bit"},
    {Primitive::Sbit, "h", "sbit"},
    {Primitive::Sfr, "j", "sfr"},
    {Primitive::Sfr16, "k", "sfr16"},
    {Primitive::None, "", ""},
};

enum class MemorySpace { None, Bdata, Xdata, Pdata, Idata, Code, Far, Near };

struct SpaceLetter {
  MemorySpace space;
  char letter;  // 0: no letter (data, or no memory space)
  std::string_view keyword;
};

inline constexpr SpaceLetter kSpaceLetters[] = {
    {MemorySpace::None, 0, ""},          {MemorySpace::Bdata, 'X', "bdata"}, {MemorySpace::Xdata, 'Y', "xdata"},
    {MemorySpace::Pdata, 'Z', "pdata"},  {MemorySpace::Idata, 'W', "idata"}, {MemorySpace::Code, 'J', "code"},
    {MemorySpace::Far, 'H', "far"},      {MemorySpace::Near, 'K', "near"},
};

// Composite letters of type codes and of function names.
inline constexpr char kPointer = 'P';
inline constexpr char kReference = 'R';
inline constexpr std::string_view kMemberFunctionPointer = "PM";
inline constexpr std::string_view kDataMemberPointer = "PO";
inline constexpr char kConst = 'C';
inline constexpr char kVolatile = 'V';
inline constexpr char kArray = 'A';
inline constexpr char kFunction = 'F';
inline constexpr char kSeparator = '_';  // after a number or a parameter list
inline constexpr char kQualifiedPath = 'Q';
inline constexpr char kStatic = 'S';     // "SF": a static member function
inline constexpr char kInterrupt = 'R';  // before the qualifier of a function name
inline constexpr std::string_view kNameSplit = "__";

// Fixed names of the encodings.
inline constexpr std::string_view kConstructor = "__ct";
inline constexpr std::string_view kDestructor = "__dt";
inline constexpr std::string_view kConversion = "__op";
inline constexpr std::string_view kStaticDataMember = "_1sm";
inline constexpr std::string_view kLocalStatic = "_1ls";
inline constexpr std::string_view kGlobalObject = "_0";
inline constexpr std::string_view kTemporary = "_3temp_";
inline constexpr std::string_view kParameterKey = "arg";  // the key text of every parameter name
inline constexpr std::string_view kProgramInitialiser = "_2initializer";
inline constexpr std::string_view kProgramCleaner = "_2cleaner";
inline constexpr std::string_view kModuleInitialiser = "_2init_module_";
inline constexpr std::string_view kModuleCleaner = "_2destr_module_";
inline constexpr std::string_view kLibraryInitialiser = "_2init_lib_";
inline constexpr std::string_view kLibraryCleaner = "_2destr_lib_";

struct OperatorEntry {
  std::string_view name;  // as the front end writes it
  std::string_view code;
  std::string_view text;  // after "operator" in a demangled name
};

// The 46 operator functions, in key order of the front end's map.
inline constexpr OperatorEntry kOperators[] = {
    {"operator!", "__nt", "!"},     {"operator!=", "__ne", "!="},     {"operator%", "__md", "%"},
    {"operator%=", "__amd", "%="},  {"operator&", "__ad", "&"},       {"operator&&", "__aa", "&&"},
    {"operator&=", "__aad", "&="},  {"operator()", "__cl", "()"},     {"operator*", "__ml", "*"},
    {"operator*=", "__amu", "*="},  {"operator+", "__pl", "+"},       {"operator++", "__pp", "++"},
    {"operator+=", "__apl", "+="},  {"operator,", "__cm", ","},       {"operator-", "__mi", "-"},
    {"operator--", "__mm", "--"},   {"operator-=", "__ami", "-="},    {"operator->", "__rf", "->"},
    {"operator->*", "__rm", "->*"}, {"operator.", "__d", "."},        {"operator.*", "__ds", ".*"},
    {"operator/", "__dv", "/"},     {"operator/=", "__adv", "/="},    {"operator::", "__ss", "::"},
    {"operator:?", "__qc", "?:"},   {"operator<", "__lt", "<"},       {"operator<<", "__ls", "<<"},
    {"operator<<=", "__als", "<<="}, {"operator<=", "__le", "<="},    {"operator=", "__as", "="},
    {"operator==", "__eq", "=="},   {"operator>", "__gt", ">"},       {"operator>=", "__ge", ">="},
    {"operator>>", "__rs", ">>"},   {"operator>>=", "__ars", ">>="},  {"operator[]", "__vc", "[]"},
    {"operator^", "__er", "^"},     {"operator^=", "__aer", "^="},    {"operator|", "__or", "|"},
    {"operator|=", "__aor", "|="},  {"operator||", "__oo", "||"},     {"operator~", "__co", "~"},
    {"operatordelete", "__dl", " delete"}, {"operatordelete_array", "__dla", " delete[]"},
    {"operatornew", "__nw", " new"}, {"operatornew_array", "__nwa", " new[]"},
};
static_assert(std::size(kOperators) == 46);

// The identifier escape writes one of these as "_" and its position in base 32.
inline constexpr std::string_view kSeparatorCharacters = " .~`!@#$%^&()-+={}[];',";
static_assert(kSeparatorCharacters.size() == 23);
inline constexpr std::string_view kBase32Digits = "0123456789abcdefghijklmnopqrstuv";
// Any other byte that cannot stand in an identifier: "_x" and two small
// hexadecimal digits ('x' is no base-32 digit, so the forms never meet).
inline constexpr std::string_view kByteEscape = "_x";

}  // namespace mangling
