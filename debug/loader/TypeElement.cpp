// One type element: its texts, its length, and the conversion of its values
// between target bytes and host values. The 8051 compilers store multi-byte
// values most significant byte first; a predefined type's byte-order flag
// says whether its bytes are already in host order.
//
// Recursive walks (a pointer's target, an array's element, a base type) stop
// after kMaxTypeDepth steps, so types that refer to themselves in a broken
// file give a short text or length 0 instead of a stack overflow.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "debug/loader/ReaderUtils.h"
#include "debug/loader/TypeTable.h"

namespace {

// Describes one type by a code and a payload, where the code decides which form of the payload may
// be read. Questions about length, text and space follow the references to other elements until a
// predefined type or another end is reached. SimpleValue, PointerValue and Buffer2Value translate
// between target bytes and host values, using the byte-order flag of predefined types. While
// references are still open, ReturnUndefIndex names the first missing id and FixupType fills that
// same reference, so the two must search in the same order.
constexpr int kMaxTypeDepth = 32;

// The successor is read before its node is deleted. The head is taken by reference and ends as
// null, so a second call on the same chain does nothing.
template <class Node>
void FreeChain(Node*& node) {
  while (node != nullptr) {
    Node* next = node->next;
    delete node;
    node = next;
  }
}

// The value starts at zero because a 2-byte read fills just part of it. On a low-first host the
// bytes 34 12 give 0x1234; sizes above 4 are cut to 4.
uint32_t ReadHostValue(const unsigned char* bytes, unsigned size) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, std::min(size, 4u));
  return value;
}

// A 16- or 32-bit value from target bytes: host order when the flag is set,
// else most significant first.
uint32_t ReadOrdered(const unsigned char* bytes, unsigned size, bool hostOrder) {
  return hostOrder ? ReadHostValue(bytes, size) : ReadBigEndian(bytes, size);
}

// Without host order the highest byte goes first. For 0x1234 in 2 bytes, i = 0 shifts by 8 and
// stores 0x12, then i = 1 shifts by 0 and stores 0x34.
void WriteOrdered(unsigned char* bytes, uint32_t value, unsigned size, bool hostOrder) {
  if (hostOrder) {
    std::memcpy(bytes, &value, size);
    return;
  }
  for (unsigned i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * (size - 1 - i)));
}

// A width of 3 gives 7 and a width of 0 gives 0. Width 32 needs its own branch because shifting a
// 32-bit value by 32 is undefined.
uint32_t FieldMask(unsigned width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

// How the value of a predefined code is held.
enum class ValueKind { None, Byte, Word, Dword, Floating };

// The int types count as 2-byte words here. T_BIT, T_CONST and T_EQU come out as None, so callers
// that accept them test for them first: SimpleValue reads the latter two as words and Buffer2Value
// writes T_BIT as a byte.
ValueKind KindOf(TYPE code) {
  switch (code) {
    case T_CHAR:
    case T_UCHAR:
    case T_BYTE: return ValueKind::Byte;
    case T_SHORT:
    case T_USHORT:
    case T_INT:
    case T_UINT:
    case T_WORD: return ValueKind::Word;
    case T_LONG:
    case T_ULONG:
    case T_DWORD: return ValueKind::Dword;
    case T_FLOAT_HOST:
    case T_FLOAT:
    case T_DOUBLE_HOST:
    case T_DOUBLE:
    case T_LDOUBLE_HOST:
    case T_LDOUBLE: return ValueKind::Floating;
    default: return ValueKind::None;
  }
}

}  // namespace

// The code must match the form the payload was filled with, since it selects the pointer to free.
// Just the list nodes and the id array go; the types they refer to stay. Heads are left null, so
// the table can call this on a refused info and a later call finds nothing to free.
void FreeTypeChains(TYPE code, TypePayload& payload) {
  switch (code) {
    case T_ARRAY: FreeChain(payload.array.dimensions); break;
    case T_FUNCTION: FreeChain(payload.function.parameters); break;
    case T_STRUCT:
    case T_UNION: FreeChain(payload.structure.members); break;
    case T_TYPELIST:
      delete[] payload.typeList.ids;
      payload.typeList.ids = nullptr;
      break;
    default: break;
  }
}

// The chains belong to the element and are found by its code, so the code must not change once a
// chain is attached.
TTypeElement::~TTypeElement() { FreeTypeChains(code, payload); }

void TTypeElement::Return_type_info(Info_Union& info) const {
  info.type.code = code;
  // A byte copy, so chain pointers in the info still lead to this element's own nodes. They are
  // valid no longer than the element and must not be freed through the info.
  std::memcpy(info.type.payload, &payload, sizeof payload);
  info.type.typeId = typeId;
}

// Follows just the three wrapping forms; an array's element or a pointer's target is not a base.
// Null can also mean a wrapper whose reference has not been resolved yet.
TTypeElement* TTypeElement::Base() const {
  switch (code) {
    case T_BITFIELD: return payload.bitField.base.type;
    case T_SPACED: return payload.spaced.base.type;
    case T_ALIAS: return payload.alias.base.type;
    default: return nullptr;
  }
}

// Looks through space qualifiers and aliases, so an alias of a spaced structure gives T_STRUCT.
// Bit fields are not looked through. If a wrapper has no resolved base, the wrapper's own code is
// returned.
TYPE TTypeElement::TypeCode() const {
  const TTypeElement* type = this;
  for (int depth = 0; depth < kMaxTypeDepth && (type->code == T_SPACED || type->code == T_ALIAS); ++depth) {
    const TTypeElement* base = type->Base();
    if (base == nullptr) break;
    type = base;
  }
  return type->code;
}

// The first space qualifier met on the way decides. Pointers are followed to their target, so a
// pointer to an xdata-qualified type gives LOC_XDATA, the space of the target and not that of the
// pointer itself.
LOCATE TTypeElement::TypeLocate() const {
  const TTypeElement* type = this;
  for (int depth = 0; depth < kMaxTypeDepth && type != nullptr; ++depth) {
    if (type->code == T_SPACED) return type->payload.spaced.space;
    if (type->typeId <= 21) return LOC_NONE;
    switch (type->code) {
      case T_ARRAY: type = type->payload.array.element.type; break;
      case T_POINTER: type = type->payload.pointer.target.type; break;
      case T_FUNCTION: type = type->payload.function.result.type; break;
      case T_BITFIELD: type = type->payload.bitField.base.type; break;
      case T_ALIAS: type = type->payload.alias.base.type; break;
      default: return LOC_NONE;
    }
  }
  return LOC_NONE;
}

int TTypeElement::IsSimpleType() const {
  TYPE base = TypeCode();
  if (base == T_CODELABEL || base == T_VOID || base == T_INTFUNC) return 0;
  // Depends on the order of the TYPE enumerators: a code placed between T_ARRAY and T_UNION counts
  // as not simple. TypeCode has already removed aliases, so an alias of a structure is not simple
  // either.
  return base >= T_ARRAY && base <= T_UNION ? 0 : 1;
}

unsigned short TTypeElement::TypeLen() const { return Length(0); }

// Recursion passes the depth along, which ends circular references with length 0. An array
// multiplies its dimensions by the element length: dimensions 3 and 4 with a 2-byte element give
// 12 * 2 = 24. The product has to fit in 16 bits.
unsigned short TTypeElement::Length(int depth) const {
  if (depth > kMaxTypeDepth) return 0;
  if (IsPredefined()) return payload.predefined.size;
  switch (code) {
    case T_ARRAY: {
      const TTypeElement* element = payload.array.element.type;
      if (element == nullptr) return 0;
      uint32_t count = 1;
      unsigned n = 0;
      // Stops at the end of the chain or at the recorded dimension count, whichever comes first.
      for (const DimensionNode* d = payload.array.dimensions; d != nullptr && n < payload.array.dimensionCount;
           d = d->next, ++n)
        count *= d->count;
      return static_cast<unsigned short>(count * element->Length(depth + 1));
    }
    case T_POINTER: return payload.pointer.size;
    case T_STRUCT:
    case T_UNION: return payload.structure.size;
    case T_BITFIELD:
    case T_SPACED:
    case T_ALIAS: {
      const TTypeElement* base = Base();
      // A bit field reports the length of its base, not its width, because reads and writes move
      // the whole unit that holds the field.
      return base != nullptr ? base->Length(depth + 1) : 0;
    }
    // Functions, among others, end here and count as 2 bytes.
    default: return 2;
  }
}

namespace {

// The inner type is written before the marks of the outer one. With a predefined type named char,
// a pointer to a pointer to it becomes "char* * ", and an array of 10 becomes "char [10]  " with
// the trailing blanks included.
void AppendTextOf(const TTypeElement* type, std::string& text, int depth) {
  if (type == nullptr || depth > kMaxTypeDepth) {
    text += "NULL";
    return;
  }
  const TypePayload& p = type->payload;
  // Asked before the switch because a predefined element's payload holds a name, whatever its code
  // is.
  if (type->IsPredefined()) {
    text += p.predefined.name;
    return;
  }
  switch (type->code) {
    case T_ARRAY: {
      AppendTextOf(p.array.element.type, text, depth + 1);
      text += " ";
      unsigned n = 0;
      for (const DimensionNode* d = p.array.dimensions; d != nullptr && n < p.array.dimensionCount;
           d = d->next, ++n)
      {
        text += '[';
        text += std::to_string(d->count);
        text += "] ";
      }
      text += " ";
      return;
    }
    case T_POINTER:
      AppendTextOf(p.pointer.target.type, text, depth + 1);
      text += "* ";
      return;
    case T_FUNCTION:
      AppendTextOf(p.function.result.type, text, depth + 1);
      text += " () ";
      return;
    case T_STRUCT:
    case T_UNION:
      text += type->code == T_STRUCT ? "Struct " : "Union ";
      // A tag spelled NULL, in upper or lower case, stands for an untagged structure and adds no
      // text.
      if (strcasecmp(p.structure.tag, "NULL") != 0) text += p.structure.tag;
      return;
    case T_BITFIELD:
      text += ":";
      // The width follows the base text directly, so a 3-bit field over a type named int gives
      // ":int3".
      AppendTextOf(p.bitField.base.type, text, depth + 1);
      text += std::to_string(p.bitField.bitWidth);
      return;
    case T_SPACED: {
      switch (p.spaced.space) {
        case LOC_DATA:
        case LOC_DEFDATA: text += "data "; break;
        case LOC_BIT: break;
        case LOC_IDATA: text += "idata "; break;
        case LOC_PDATA: text += "pdata "; break;
        case LOC_XDATA: text += "xdata "; break;
        case LOC_SFR: text += "sfr "; break;
        case LOC_CODE: text += "code "; break;
        default: text += "undef "; break;
      }
      AppendTextOf(p.spaced.base.type, text, depth + 1);
      return;
    }
    case T_ALIAS:
      AppendTextOf(p.alias.base.type, text, depth + 1);
      return;
    default:
      text += "???? ";
      return;
  }
}

}  // namespace

void TTypeElement::Type(std::string& text) const { AppendTextOf(this, text, 0); }

// Serves predefined types, functions, structures, unions and bit fields; for other codes it
// returns 0 and leaves the buffer untouched. The wording differs from Type: "struct " is in lower
// case, and a 3-bit field over int reads "int : 3 ".
int TTypeElement::PrintTypeEv(char* text) const {
  std::string out;
  const TypePayload& p = payload;
  if (IsPredefined()) {
    out = p.predefined.name;
  } else if (code == T_FUNCTION) {
    if (p.function.result.type != nullptr) p.function.result.type->Type(out);
    else out += " NULL";
    out += " () ";
  } else if (code == T_STRUCT || code == T_UNION) {
    out = code == T_STRUCT ? "struct " : "union ";
    if (strcasecmp(p.structure.tag, "NULL") != 0) out += p.structure.tag;
  } else if (code == T_BITFIELD) {
    if (p.bitField.base.type != nullptr) p.bitField.base.type->Type(out);
    else out += "NULL";
    char width[16];
    std::snprintf(width, sizeof width, " : %d ", p.bitField.bitWidth);
    out += width;
  } else {
    return 0;
  }
  // The caller's buffer must hold kNameLength bytes. Longer text is cut so that the closing zero
  // still fits.
  std::size_t n = std::min(out.size(), kNameLength - 1);
  std::memcpy(text, out.data(), n);
  text[n] = '\0';
  return 1;
}

// Appends to what the string already holds: first the type text, then the printed address between
// two # marks. The unnamed character argument has no influence.
void TTypeElement::FormatSymbolType(std::string& text, uint32_t address, char, LOCATE space) const {
  Type(text);
  char where[256];
  PrintAddressG(address, space, where);
  text += "#";
  text += where;
  text += "#";
}

// Dimensions are numbered from 1. Number 0, a number past the end of the chain and a type that is
// no array all give 0.
unsigned short TTypeElement::RetArrayDimNum(unsigned n) const {
  if (code != T_ARRAY || n == 0) return 0;
  unsigned i = 1;
  for (const DimensionNode* d = payload.array.dimensions; d != nullptr; d = d->next, ++i)
    if (i == n) return d->count;
  return 0;
}

int TTypeElement::CalcArrayDim() const { return code == T_ARRAY ? payload.array.dimensionCount : 0; }

// Counts directly nested pointers. A qualifier or alias between two pointers ends the count, so
// pointer, qualifier, pointer gives 1. The limit keeps a pointer that leads back to itself from
// looping forever.
int TTypeElement::CalcPointer() const {
  int levels = 0;
  for (const TTypeElement* type = this; type != nullptr && type->code == T_POINTER && levels < kMaxTypeDepth;
       type = type->payload.pointer.target.type)
    ++levels;
  return levels;
}

unsigned short TTypeElement::FindPointerBasicType() const {
  const TTypeElement* type = this;
  for (int depth = 0; depth < kMaxTypeDepth && type->code == T_POINTER; ++depth) {
    // An unresolved target still carries its id, so the caller gets a usable id before the
    // references have been filled in.
    if (type->payload.pointer.target.type == nullptr) return type->payload.pointer.target.id;
    type = type->payload.pointer.target.type;
  }
  return type->typeId;
}

// n is the number of pointers to step through, and 0 gives this element. For a pointer to a
// pointer to char, 1 gives the inner pointer, 2 gives char and 3 gives null. The result may
// therefore be something other than a pointer.
TTypeElement* TTypeElement::RetNestedPtr(unsigned n) {
  if (code != T_POINTER) return nullptr;
  TTypeElement* type = this;
  for (unsigned step = 0; step < n; ++step) {
    if (type == nullptr || type->code != T_POINTER) return nullptr;
    type = type->payload.pointer.target.type;
  }
  return type;
}

// The caller must supply as many bytes as the kind reads, up to 8, whatever TypeLen says; the
// table keeps its buffers at 8 bytes or more for this. Codes without a value give EC_NOVALUE.
ERRORCODE TTypeElement::SimpleValue(const unsigned char* bytes, ValueUnion* value) const {
  if (value == nullptr || bytes == nullptr) return EC_NOVALUE;
  const TypePayload& p = payload;
  bool hostOrder = IsPredefined() && p.predefined.hostOrder != 0;
  ValueKind kind = (code == T_CONST || code == T_EQU) ? ValueKind::Word : KindOf(code);
  switch (kind) {
    case ValueKind::Byte:
      value->value = bytes[0];
      return EC_OK;
    case ValueKind::Word:
      value->value = ReadOrdered(bytes, 2, hostOrder);
      return EC_OK;
    case ValueKind::Dword:
      value->value = ReadOrdered(bytes, 4, hostOrder);
      return EC_OK;
    case ValueKind::Floating: {
      // A recorded size other than 4 is read as 8 bytes. The size also decides whether f or d of
      // the union is set, so the reader of the value has to look at the same size.
      unsigned size = p.predefined.size == 4 ? 4 : 8;
      unsigned char ordered[8] = {};
      for (unsigned i = 0; i < size; ++i) ordered[i] = hostOrder ? bytes[i] : bytes[size - 1 - i];
      if (size == 4) std::memcpy(&value->f, ordered, 4);
      else std::memcpy(&value->d, ordered, 8);
      return EC_OK;
    }
    case ValueKind::None:
      break;
  }
  switch (code) {
    case T_BITFIELD: {
      const TTypeElement* base = p.bitField.base.type;
      // A bit field over another bit field is refused, which also limits the recursion below to
      // one level.
      if (base == nullptr || base->code == T_BITFIELD) return EC_NOVALUE;
      ValueUnion whole{};
      if (ERRORCODE result = base->SimpleValue(bytes, &whole); result != EC_OK) return result;
      // With offset 3 and width 2, a unit of 0x58 shifts to 0x0B and the mask 3 leaves 3. Offsets
      // from 32 up give 0 because such a shift is undefined.
      uint32_t field =
          p.bitField.bitOffset >= 32 ? 0 : (whole.value >> p.bitField.bitOffset) & FieldMask(p.bitField.bitWidth);
      if (base->code == T_CHAR) value->value = static_cast<uint8_t>(field);
      else value->value = field;
      return EC_OK;
    }
    default:
      return EC_NOVALUE;
  }
}

// The format, size and space choose the layout. A 3-byte generic pointer 01 12 34 takes its space
// from the first byte through the tag scheme and its address 0x1234 from the other two. A
// low-first pointer stores the same address as 34 12. The rest are high first, with one byte for
// idata or size 1, and use the space recorded in the type.
ERRORCODE TTypeElement::PointerValue(const unsigned char* bytes, ValueUnion* value) const {
  if (code != T_POINTER || value == nullptr || bytes == nullptr) return EC_NOVALUE;
  const PointerForm& p = payload.pointer;
  if (p.format == PF_GENERIC && p.space == LOC_NONE && p.size == 3) {
    value->space = DefPointerSpace(bytes[0], p.tagScheme);
    value->value = ReadBigEndian(bytes + 1, 2);
  } else if (p.format == PF_LOW_FIRST) {
    value->space = p.space;
    value->value = p.size == 2 ? bytes[1] * 256u + bytes[0] : ReadLittleEndian(bytes, 3);
  } else {
    value->space = p.space;
    value->value = p.space == LOC_IDATA || p.size == 1 ? bytes[0] : ReadBigEndian(bytes, 2);
  }
  return EC_OK;
}

// Reads high byte first and ignores the byte-order flag. Kinds other than words and double words
// give the first byte.
uint32_t TTypeElement::Reverse(const unsigned char* bytes) const {
  switch (KindOf(code)) {
    case ValueKind::Word: return ReadBigEndian(bytes, 2);
    case ValueKind::Dword: return ReadBigEndian(bytes, 4);
    default: return bytes[0];
  }
}

// The language tells how many prefix characters a hexadecimal number has. For LS_C two are
// skipped, so "0x1F" is read from "1F" and gives 31. For LS_ASM "0FFh" stops at the h and gives
// 255. In the LS_ASM and default branches a format that is neither hexadecimal nor decimal gives
// 0xFFFFFFFF; null text gives 0.
uint32_t ParseInputNumber(const char* text, EXPRFORMAT format, LANGSTATE language, bool wide) {
  if (text == nullptr) return 0;
  const unsigned maxDigits = wide ? 8 : 4;
  auto hexadecimal = [maxDigits](const char* digits) {
    while (*digits == '0') ++digits;
    uint32_t value = 0;
    // Leading zeros are skipped first and do not use up the digit limit. With the narrow limit of
    // 4, the digits "0012345" give 0x1234.
    for (unsigned n = 0; n < maxDigits && IsHexDigit(*digits); ++n, ++digits)
      value = value * 16 + static_cast<uint32_t>(HexDigitValue(*digits));
    return value;
  };
  auto decimal = [](const char* digits) {
    // Takes the run of digits at the end of the text, so "ab12" gives 12 and text that does not
    // end in a digit gives 0.
    std::size_t end = std::strlen(digits);
    std::size_t begin = end;
    while (begin > 0 && digits[begin - 1] >= '0' && digits[begin - 1] <= '9') --begin;
    uint32_t value = 0;
    for (std::size_t i = begin; i < end; ++i) value = value * 10 + static_cast<uint32_t>(digits[i] - '0');
    return value;
  };
  std::size_t length = std::strlen(text);
  switch (static_cast<int>(language)) {
    case LS_C:
      if (format != EF_HEX || length < 3) return decimal(text);
      return hexadecimal(text + 2);
    case 3:
      if (format == EF_HEX && length >= 2) return hexadecimal(text + 1);
      return decimal(text);
    case LS_ASM:
      if (text[0] == '0' && IsHexDigit(text[1]) && !(text[1] >= '0' && text[1] <= '9')) ++text;
      [[fallthrough]];
    default:
      if (format == EF_HEX) return hexadecimal(text);
      if (format == EF_DEC) return decimal(text);
      return 0xFFFFFFFFu;
  }
}

// The output buffer needs 1, 2 or 4 bytes according to the kind. Qualifiers and aliases pass the
// text on to their base, whose own byte-order flag then applies.
ERRORCODE TTypeElement::Buffer2Value(const char* text, unsigned char* bytes, EXPRFORMAT format,
                                     LANGSTATE language) const {
  if (text == nullptr || bytes == nullptr) return EC_FAIL;
  bool hostOrder = IsPredefined() && payload.predefined.hostOrder != 0;
  switch (code == T_BIT ? ValueKind::Byte : KindOf(code)) {
    case ValueKind::Byte:
      bytes[0] = static_cast<unsigned char>(ParseInputNumber(text, format, language, false));
      return EC_OK;
    case ValueKind::Word:
      // The digit limit restrains hexadecimal input but not decimal input. The mask cuts that to
      // 16 bits: 70000 becomes 4464.
      WriteOrdered(bytes, ParseInputNumber(text, format, language, false) & 0xFFFF, 2, hostOrder);
      return EC_OK;
    case ValueKind::Dword:
      WriteOrdered(bytes, ParseInputNumber(text, format, language, true), 4, hostOrder);
      return EC_OK;
    case ValueKind::Floating: {
      // Single precision in 4 bytes, also for the 8-byte IAR types.
      float number = std::strtof(text, nullptr);
      unsigned char host[4];
      std::memcpy(host, &number, 4);
      for (unsigned i = 0; i < 4; ++i) bytes[i] = hostOrder ? host[i] : host[3 - i];
      return EC_OK;
    }
    case ValueKind::None:
      break;
  }
  switch (code) {
    case T_SPACED:
    case T_ALIAS: {
      // Through qualifiers and aliases to the base, a bounded number of steps.
      const TTypeElement* base = Base();
      for (int depth = 0; base != nullptr && (base->code == T_SPACED || base->code == T_ALIAS); ++depth) {
        if (depth == kMaxTypeDepth) return EC_FAIL;
        base = base->Base();
      }
      if (base == nullptr) return EC_OK;
      return base->Buffer2Value(text, bytes, format, language);
    }
    default:
      return EC_FAIL;
  }
}

// Returns the id of the first open reference, or 0 when nothing is open. A function's result comes
// before its parameters, and parameters and members are taken in list order.
unsigned short TTypeElement::ReturnUndefIndex() const {
  const TypePayload& p = payload;
  switch (code) {
    case T_ARRAY: return p.array.element.type == nullptr ? p.array.element.id : 0;
    case T_POINTER: return p.pointer.target.type == nullptr ? p.pointer.target.id : 0;
    case T_FUNCTION:
      if (p.function.result.type == nullptr) return p.function.result.id;
      for (const ParameterNode* n = p.function.parameters; n != nullptr; n = n->next)
        if (n->type.type == nullptr) return n->type.id;
      return 0;
    case T_STRUCT:
    case T_UNION:
      for (const MemberNode* m = p.structure.members; m != nullptr; m = m->next)
        if (m->type.type == nullptr) return m->type.id;
      return 0;
    case T_BITFIELD: return p.bitField.base.type == nullptr ? p.bitField.base.id : 0;
    case T_SPACED: return p.spaced.base.type == nullptr ? p.spaced.base.id : 0;
    case T_ALIAS: return p.alias.base.type == nullptr ? p.alias.base.id : 0;
    default: return 0;
  }
}

// Fills one open reference per call, the one ReturnUndefIndex has just named. A caller with
// several gaps repeats the pair until the id comes back as 0.
void TTypeElement::FixupType(TTypeElement* element) {
  if (element == nullptr) return;
  // The false answer for a reference that is already set is what moves the loops below on to the
  // next node. The id is replaced too, so that it agrees with the element now pointed to.
  auto fill = [element](TypeRef& ref) {
    if (ref.type != nullptr) return false;
    ref.type = element;
    ref.id = element->typeId;
    return true;
  };
  TypePayload& p = payload;
  switch (code) {
    case T_ARRAY: fill(p.array.element); break;
    case T_POINTER: fill(p.pointer.target); break;
    case T_FUNCTION:
      if (fill(p.function.result)) break;
      for (ParameterNode* n = p.function.parameters; n != nullptr; n = n->next)
        if (fill(n->type)) break;
      break;
    case T_STRUCT:
    case T_UNION:
      for (MemberNode* m = p.structure.members; m != nullptr; m = m->next)
        if (fill(m->type)) break;
      break;
    case T_BITFIELD: fill(p.bitField.base); break;
    case T_SPACED: fill(p.spaced.base); break;
    case T_ALIAS: fill(p.alias.base); break;
    default: break;
  }
}
