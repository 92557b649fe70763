// The name encodings: length-prefixed names and paths, function names with
// their qualifier letters, the fixed forms of members, statics and
// parameters, and makeCName with its 26 kinds. Every letter comes from
// CodeLetters.h.
#include "common/mangling/NameEncoders.h"

#include <algorithm>
#include <cctype>

#include "common/mangling/CodeLetters.h"

namespace mangling {

// Builds mangled names by joining pieces that are already encoded, then turns a finished name into
// C text. The output of qualifiedName or conversionBaseName goes into memberFunctionName as
// qualifier or name, and the result can go on to makeCName, which picks a form by kind and may add
// a hash prefix computed from the name itself. The joining functions neither check nor encode
// their arguments. escapeIdentifier and unescapeIdentifier share one set of tables and must change
// together. The functions keep no state between calls.
uint32_t hash31(std::string_view text) {
  uint32_t h = 0;
  // Going through signed char makes the result the same whether plain char is signed or not. A
  // byte 0xff adds -1, so the text "\xff" hashes to 0xFFFFFFFF.
  for (char c : text) h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return h;
}

// The digits are made from the last one back in a buffer (a 32-bit value
// has at most 11), so the string is made once.
std::string base9(uint32_t value) {
  char digits[16];
  char* first = digits + sizeof digits;
  // The body runs once even for 0, which gives "0" and not an empty string. For 79 it writes 7,
  // then 8 in front of it: "87".
  do {
    *--first = static_cast<char>('0' + value % 9);
    value /= 9;
  } while (value != 0);
  return std::string(first, digits + sizeof digits);
}

// The remainder is at most 79, so the prefix has one or two digits. "3Foo" hashes to 1590163,
// which leaves 3.
std::string hashDigits(std::string_view mangled) { return base9(hash31(mangled) % 80u); }

// The length counts bytes and tells a reader where the name ends, so no terminator follows it.
std::string lengthPrefixedName(std::string_view name) { return std::to_string(name.size()) + std::string(name); }

std::string qualifiedName(const std::vector<std::string>& names) {
  // A single name takes no 'Q' and no count. An empty list passes this test and comes out as "Q0".
  if (names.size() == 1) return lengthPrefixedName(names[0]);
  std::string path(1, kQualifiedPath);
  // A count of two or more digits stands between underscores, which keeps it apart from the length
  // of the first name: nine names start "Q91a", twelve start "Q_12_1a".
  if (names.size() > 9) path += "_" + std::to_string(names.size()) + "_";
  else path += std::to_string(names.size());
  for (const std::string& name : names) path += lengthPrefixedName(name);
  return path;
}

std::string qualifiedName(const ClassPath& path) { return qualifiedName(path.names()); }

namespace {

// The flag letters come in the fixed order C, V, R directly after the "__" and before any
// qualifier; with all three set, "get" becomes "get__CVR".
std::string functionHead(std::string_view name, bool isConst, bool isVolatile, bool isInterrupt) {
  std::string head(name);
  head += kNameSplit;
  if (isConst) head += kConst;
  if (isVolatile) head += kVolatile;
  if (isInterrupt) head += kInterrupt;
  return head;
}

// Compares whole names, so the order of the table does not matter here. The pointer refers to the
// static table and stays valid; it is null for an unknown name.
const OperatorEntry* findOperator(std::string_view name) {
  for (const OperatorEntry& entry : kOperators)
    if (entry.name == name) return &entry;
  return nullptr;
}

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The qualifier must already be a length-prefixed name or a Q path. A const "get" in "3Foo" with
// parameter code "i" gives "get__C3FooFi".
std::string memberFunctionName(std::string_view qualifier, std::string_view name, std::string_view parameterCode,
                               bool isConst, bool isVolatile, bool isInterrupt) {
  return functionHead(name, isConst, isVolatile, isInterrupt) + std::string(qualifier) + kFunction +
         std::string(parameterCode);
}

// Differs from memberFunctionName only in the 'S' before the 'F': "get__3FooSFi".
std::string staticMemberFunctionName(std::string_view qualifier, std::string_view name,
                                     std::string_view parameterCode, bool isConst, bool isVolatile,
                                     bool isInterrupt) {
  return functionHead(name, isConst, isVolatile, isInterrupt) + std::string(qualifier) + kStatic + kFunction +
         std::string(parameterCode);
}

std::string freeFunctionName(std::string_view name, std::string_view parameterCode, bool isInterrupt) {
  return functionHead(name, false, false, isInterrupt) + kFunction + std::string(parameterCode);
}

// The result serves as the name argument of memberFunctionName: "i" gives "__opi", and in class
// "3Foo" with code "v" the full name is "__opi__3FooFv".
std::string conversionBaseName(std::string_view resultTypeCode) {
  return std::string(kConversion) + std::string(resultTypeCode);
}

// An unknown name gives an empty string, not an error, so a caller has to test for it. The
// conditional operator is found only under the table's spelling "operator:?".
std::string operatorCode(std::string_view operatorName) {
  const OperatorEntry* entry = findOperator(operatorName);
  return entry != nullptr ? std::string(entry->code) : std::string();
}

std::string staticDataMemberName(std::string_view classPath, std::string_view name) {
  return std::string(kStaticDataMember) + std::string(name) + std::string(kNameSplit) + std::string(classPath);
}

// The counter keeps equal names of different local statics apart, so the caller must supply a
// different value for each: "n" with 7 gives "_1lsn__7".
std::string localStaticName(std::string_view name, uint32_t counter) {
  return std::string(kLocalStatic) + std::string(name) + std::string(kNameSplit) + std::to_string(counter);
}

std::string globalObjectName(std::string_view name) { return std::string(kGlobalObject) + std::string(name); }

// The digits come from keyText and not from the parameter's own name. With the key "arg" each
// parameter gets the same "__156765__" in front.
std::string parameterName(std::string_view name, std::string_view keyText) {
  const std::string digits = base9(hash31(keyText));
  std::string text;
  text.reserve(2 * kNameSplit.size() + digits.size() + name.size());
  text.append(kNameSplit).append(digits).append(kNameSplit).append(name);
  return text;
}

std::string joinNames(std::string_view first, std::string_view second) {
  return std::string(first) + std::string(kNameSplit) + std::string(second);
}

// The prefix alone does not count; at least one character must follow it.
bool isTemporaryName(std::string_view name) {
  return name.size() > kTemporary.size() && name.substr(0, kTemporary.size()) == kTemporary;
}

std::string makeCName(std::string_view mangled, int kind, bool hashPrefix) {
  std::string t(mangled);
  // Two prefixed forms are prepared because the tag cases write the first "_" themselves. "f__Fi"
  // becomes "_63_f__Fi" here, while "3Foo" becomes "3_3Foo" below and then "struct _3_3Foo".
  std::string hashed = hashPrefix ? "_" + hashDigits(mangled) + "_" + t : t;
  std::string tagged = hashPrefix ? hashDigits(mangled) + "_" + t : t;  // after the tag's "_"
  switch (kind) {
    case kUnionTag: return "union _" + tagged;
    case kClassTag: return "struct _" + tagged;
    case kUnionTagC: return "union " + t;
    case kClassTagC: return "struct " + t;
    case kEnumTag: return "enum _" + tagged;
    case kEnumTagPlain: return "enum " + t;
    case kObjectC:
    case kFunctionC: return t;
    case kEnumerator:
    case kStaticDataMemberKind:
    case kLocalStaticKind:
    case kFileScopeObject:
    case kFreeOperator:
    case kFunctionKind:
    case kConstructorKind:
    case kDestructorKind:
    case kConversionKind:
    case kOperatorKind:
    case kMemberFunctionKind:
    case kGeneratedAssignment: return hashed;
    case kProgramInitialiserKind: return std::string(kProgramInitialiser);
    case kProgramCleanerKind: return std::string(kProgramCleaner);
    // Module and library texts may hold characters that cannot stand in an identifier, so they are
    // escaped; the hash prefix is not applied. "My-File.cpp" ends as "my_dfile_1cpp".
    case kModuleInitialiserKind: return std::string(kModuleInitialiser) + escapeIdentifier(mangled);
    case kModuleCleanerKind: return std::string(kModuleCleaner) + escapeIdentifier(mangled);
    case kLibraryInitialiserKind: return std::string(kLibraryInitialiser) + escapeIdentifier(mangled);
    case kLibraryCleanerKind: return std::string(kLibraryCleaner) + escapeIdentifier(mangled);
    // The kind is a plain int, so values outside the enumeration, such as 26 or -1, arrive here.
    default: return "notUsual_" + t;
  }
}

namespace {

bool isIdentifierCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Accepts small digits only, which lets unescapeIdentifier refuse "_x3A".
int hexValue(char c) {
  std::size_t digit = kHexDigits.find(c);
  return digit == std::string_view::npos ? -1 : static_cast<int>(digit);
}

}  // namespace

// A separator becomes "_" and its table position, an underscore "__", a
// capital its small letter; any other byte that cannot stand in a C
// identifier (':', '/', '\', control bytes, bytes from 0x80, ...) becomes
// "_x" and two small hexadecimal digits, a form no table escape writes.
std::string escapeIdentifier(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    // The unsigned value keeps the shift below within 0 to 15; a negative char would index outside
    // the digit table.
    auto byte = static_cast<unsigned char>(c);
    std::size_t position = kSeparatorCharacters.find(c);
    if (position != std::string_view::npos) {
      out += '_';
      out += kBase32Digits[position];
    } else if (c == '_') {
      // This test must precede the next one, because isIdentifierCharacter also accepts '_' and
      // would let it through undoubled.
      out += "__";
    } else if (isIdentifierCharacter(byte)) {
      // Capitals are folded, so the escape loses case: "Foo" and "foo" give the same text.
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else {
      out += kByteEscape;
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    }
  }
  return out;
}

bool unescapeIdentifier(std::string_view escaped, std::string& text) {
  // The output is cleared first and filled as the scan goes, so after a false return it may hold a
  // partial result.
  text.clear();
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    char c = escaped[i];
    if (c != '_') {
      if ((c >= 'A' && c <= 'Z') || !isIdentifierCharacter(static_cast<unsigned char>(c)))
        return false;  // the escape writes none
      text += c;
      continue;
    }
    // Steps onto the character that selects the form; an underscore at the end of the text has
    // none and is refused.
    if (++i == escaped.size()) return false;
    if (escaped[i] == '_') {
      text += '_';
      continue;
    }
    if (escaped[i] == kByteEscape[1]) {
      // The index stands on the 'x', so both digits must lie at the next two places. "_x3" fails
      // here.
      if (i + 2 >= escaped.size()) return false;
      int high = hexValue(escaped[i + 1]), low = hexValue(escaped[i + 2]);
      if (high < 0 || low < 0) return false;
      char byte = static_cast<char>(high * 16 + low);
      // Only bytes that no other form writes come back from this one.
      if (isIdentifierCharacter(static_cast<unsigned char>(byte)) ||
          kSeparatorCharacters.find(byte) != std::string_view::npos)
        return false;
      text += byte;
      // Skips the two digits; the loop's own step then leaves the last one behind.
      i += 2;
      continue;
    }
    std::size_t position = kBase32Digits.find(escaped[i]);
    // Base 32 has more digits than there are separators: 'm' gives position 22, the last entry,
    // while 'n' to 'v' have none and are refused.
    if (position == std::string_view::npos || position >= kSeparatorCharacters.size()) return false;
    text += kSeparatorCharacters[position];
  }
  return true;
}

bool isOperatorName(std::string_view name) { return findOperator(name) != nullptr; }

bool isOverloadableOperator(std::string_view name) {
  // These four names have table codes but are excluded here, so isOperatorName is true for them
  // and this function is false.
  return isOperatorName(name) && !oneOf(name, {"operator.*", "operator::", "operator.", "operator:?"});
}

bool isOperatorNew(std::string_view name) { return oneOf(name, {"operatornew", "operatornew_array"}); }

bool isOperatorDelete(std::string_view name) { return oneOf(name, {"operatordelete", "operatordelete_array"}); }

bool isUnaryOnlyOperator(std::string_view name) { return oneOf(name, {"operator!", "operator~", "operator->"}); }

bool isUnaryOrBinaryOperator(std::string_view name) {
  return oneOf(name, {"operator+", "operator-", "operator*", "operator&", "operator++", "operator--"});
}

namespace {

struct XmlForm {
  std::string_view name;
  std::string_view form;
};

constexpr XmlForm kXmlForms[] = {
    {"operator<<", "operator &lt;&lt;"},  {"operator>>", "operator &gt;&gt;"},
    {"operator<<=", "operator &lt;&lt;="}, {"operator>>=", "operator &gt;&gt;="},
    {"operator<", "operator &lt;"},        {"operator>", "operator &gt;"},
    {"operator<=", "operator &lt;="},      {"operator>=", "operator &gt;="},
    {"operator&", "operator &amp;"},       {"operator&&", "operator &amp;&amp;"},
    {"operator&=", "operator &amp;="},
};

}  // namespace

// Asks the lookup itself, so the answer cannot differ from what xmlOperatorForm returns.
bool needsXmlOperatorForm(std::string_view name) { return !xmlOperatorForm(name).empty(); }

std::string xmlOperatorForm(std::string_view name) {
  for (const XmlForm& entry : kXmlForms)
    if (entry.name == name) return std::string(entry.form);
  return {};
}

}  // namespace mangling
