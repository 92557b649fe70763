// Types and target reads through the loader's exported queries only:
// FillTypeInfo, TypeSize and the Is* predicates classify a type; array
// dimensions come from ImpRetArrayDim, members from FillStructElemInfo;
// ImpAcceptValue, ImpAcceptAddress, ImpRetBitValue and ImpAcceptBitValue
// read the values, so the type table's byte order holds for every value.
#include "libs/evaluate/TypeView.h"

#include <cstring>

#include "debug/loader/Loader.h"

namespace evaluate {

namespace {

// Classify turns a type reference into a ValType that holds category, size and, for pointers and
// arrays, the reference one step further in. ElementAt and MemberAt use it to build lvalues, which
// are typed places with a space and address, without reading memory. Load then turns such a place
// into an rvalue, reading the target only for scalars and stored pointers. The predefined ids are
// looked up anew on each call to Basics, so nothing is cached here between calls.
uint16_t PredefinedId(short flags) {
  short id = 0;
  return ImpReturnTypeID(&id, flags) != 0 ? static_cast<uint16_t>(id) : 0;
}

// Bytes of the elements of an array type from dimension `level` on.
uint32_t ArrayBytes(uint16_t id, unsigned level, unsigned dimensions, uint16_t elementId) {
  uint64_t total = static_cast<uint64_t>(TypeSize(elementId));
  // Levels count from 0 but ImpRetArrayDim counts from 1, hence level + 1. For 2-byte elements in
  // dimensions 2 and 3, level 0 gives 2 * 2 * 3 = 12 bytes and level 1, one row, gives 2 * 3 = 6.
  for (unsigned n = level + 1; n <= dimensions; ++n) {
    total *= static_cast<uint64_t>(ImpRetArrayDim(id, static_cast<int>(n)));
    // Saturates instead of wrapping, so a huge array never appears small.
    if (total > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(total);
}

// Whether two types print alike: a typedef prints as the type it names,
// so a typedef of char is recognised as char.
bool SameTypeText(uint16_t a, uint16_t b) {
  char first[512] = {}, second[512] = {};
  // A failed name lookup counts as different, so two nameless types don't match through their
  // empty buffers.
  return ImpRetTypeName(a, first) != 0 && ImpRetTypeName(b, second) != 0 && std::strcmp(first, second) == 0;
}

}  // namespace

BasicIds Basics() {
  BasicIds ids;
  // Without a table every id stays 0 and ok stays false.
  if (RegisteredTypeTable() == nullptr) return ids;
  ids.intId = PredefinedId(0x002);
  ids.uintId = PredefinedId(0x082);
  ids.longId = PredefinedId(0x012);
  ids.ulongId = PredefinedId(0x092);
  ids.charId = PredefinedId(0x008);
  ids.ucharId = PredefinedId(0x088);
  ids.floatId = PredefinedId(0x004);
  ids.bitId = PredefinedId(0x001);
  ids.byteId = static_cast<uint16_t>(ImpRetSpaceType(LOC_DATA));
  ids.ok = true;
  return ids;
}

// Starts from a default ValType and fills it by kind; an unknown id, an unhandled kind or a level
// past the last one returns that default.
ValType Classify(TypeRef ref) {
  ValType type;
  type.ref = ref;
  TypeInfoStruct info{};
  if (FillTypeInfo(ref.id, &info) == 0) return type;
  switch (info.kind) {
    case 1: {
      const BasicIds ids = Basics();
      if (IsTypeBit(ref.id) != 0) {
        type.cat = Cat::Bit;
        type.size = 1;
      } else if (IsTypeFloat(ref.id) != 0) {
        type.cat = Cat::Float;
        type.size = static_cast<uint32_t>(TypeSize(ref.id));
      } else {
        type.cat = Cat::Integer;
        type.size = static_cast<uint32_t>(TypeSize(ref.id));
        type.isSigned = IsTypeUnsigned(ref.id) == 0;
        type.byteSymbol = ref.id == ids.byteId;
        // The two ids settle the plain char types; the slower name comparison finds typedefs, and
        // only for one-byte types other than the byte symbol's.
        type.isChar = ref.id == ids.charId || ref.id == ids.ucharId ||
                      (!type.byteSymbol && type.size == 1 &&
                       (SameTypeText(ref.id, ids.charId) || SameTypeText(ref.id, ids.ucharId)));
      }
      // Only the category is reset here; size and flags keep what was set above.
      if (type.size == 0 || type.size > 8) type.cat = Cat::None;
      break;
    }
    case 2:
      if (ref.level >= info.count) break;
      type.cat = Cat::Pointer;
      type.size = static_cast<uint32_t>(TypeSize(ref.id));
      // One type id covers several pointer levels. With count 2, level 0 points to level 1 of the
      // same id, and level 1 points to info.typeId.
      type.target = ref.level + 1 < info.count ? TypeRef{ref.id, static_cast<uint8_t>(ref.level + 1)}
                                               : TypeRef{info.typeId, 0};
      break;
    case 3:
      if (ref.level >= info.count) break;
      type.cat = Cat::Array;
      type.count = static_cast<uint32_t>(ImpRetArrayDim(ref.id, ref.level + 1));
      type.target = ref.level + 1 < info.count ? TypeRef{ref.id, static_cast<uint8_t>(ref.level + 1)}
                                               : TypeRef{info.relatedId, 0};
      type.size = ArrayBytes(ref.id, ref.level, info.count, info.relatedId);
      break;
    case 4:
      type.cat = Cat::Struct;
      type.size = static_cast<uint32_t>(TypeSize(ref.id));
      type.count = info.count;
      break;
    case 5:
      type.cat = Cat::Code;
      type.size = static_cast<uint32_t>(TypeSize(ref.id));
      break;
    default:
      break;
  }
  return type;
}

ValType IntegerType(uint32_t size, bool isSigned) {
  const BasicIds ids = Basics();
  // Sizes of 3 and more all become long, and size 0 becomes char.
  uint16_t id = size <= 1 ? (isSigned ? ids.charId : ids.ucharId)
                : size == 2 ? (isSigned ? ids.intId : ids.uintId)
                            : (isSigned ? ids.longId : ids.ulongId);
  ValType type = Classify({id, 0});
  type.isChar = false;  // a result, not a char object
  return type;
}

ValType FloatType() { return Classify({Basics().floatId, 0}); }

int64_t FitInteger(int64_t i, const ValType& type) {
  const unsigned bits = type.size >= 8 ? 64 : type.size * 8;
  // Shifting by 64 bits, or by bits - 1 when bits is 0, would be undefined, so these sizes return
  // i unchanged.
  if (bits >= 64 || bits == 0) return i;
  const uint64_t mask = (uint64_t{1} << bits) - 1;
  uint64_t raw = static_cast<uint64_t>(i) & mask;
  // For one byte, 200 is 0xC8 with bit 7 set: signed it becomes -56, unsigned it stays 200.
  if (type.isSigned && (raw >> (bits - 1) & 1) != 0) return static_cast<int64_t>(raw | ~mask);
  return static_cast<int64_t>(raw);
}

Value ElementAt(const Value& base, int64_t index) {
  Value element;
  element.lvalue = true;
  if (base.type.cat == Cat::Array) {
    element.type = Classify(base.type.target);
    element.space = base.space;
    element.address = static_cast<uint32_t>(base.address + index * static_cast<int64_t>(element.type.size));
  } else if (base.type.cat == Cat::Pointer) {
    element.type = Classify(base.type.target);
    // A target without a size is stepped through byte by byte.
    uint32_t size = element.type.size != 0 ? element.type.size : 1;
    // The base must already have gone through Load, which fills pointSpace and pointAddress; its
    // own address is where the pointer is stored.
    element.space = base.pointSpace;
    element.address = static_cast<uint32_t>(base.pointAddress + index * static_cast<int64_t>(size));
  } else {
    element.type = base.type;
    element.space = base.space;
    element.address = static_cast<uint32_t>(base.address + index);
  }
  return element;
}

bool MemberAt(const Value& base, unsigned n, Value& member) {
  StructElemStr info{};
  // The range check comes before the narrowing cast, which would turn 257 into member 1. On
  // failure member is left untouched.
  if (n == 0 || n > 255 || FillStructElemInfo(base.type.ref.id, static_cast<unsigned char>(n), &info) == 0) return false;
  member = Value{};
  member.type = Classify({info.typeId, 0});
  member.lvalue = true;
  member.space = base.space;
  member.address = base.address + info.offset;
  return true;
}

int Load(const Value& value, Value& out, bool read) {
  out = value;
  // out must be a different object from value: otherwise this line would clear value.lvalue too,
  // and the next test would return before any read.
  out.lvalue = false;
  out.bit = -1;
  if (!value.lvalue) return EC_OK;
  // Cleared up front so that a skipped or failed read leaves zeros, not contents copied from the
  // lvalue.
  out.i = 0;
  out.f = 0;
  out.pointAddress = 0;
  out.pointSpace = LOC_NONE;
  const ValType& type = value.type;
  if (type.cat == Cat::Array) {
    // An array stands for its first element's address.
    out.type = ValType{};
    out.type.cat = Cat::Pointer;
    out.type.madePointer = true;
    out.type.target = type.target;
    out.type.size = 2;
    out.pointAddress = value.address;
    out.pointSpace = value.space;
    return EC_OK;
  }
  if (type.cat == Cat::Code) {
    out.pointAddress = value.address;
    out.pointSpace = value.space;
    return EC_OK;
  }
  // Arrays and code are done by now, as their result is the address itself and needs no read.
  if (!read) return EC_OK;
  int error = 0;
  int bitValue = 0;
  ValueUnion raw{};
  // A selected bit takes precedence over the type's category, so this test comes before the
  // switch.
  if (value.bit >= 0) {
    if (ImpRetBitValue(static_cast<unsigned char>(value.bit), value.address, value.space, &bitValue, &error) == 0)
      return EC_FAIL;
    out.i = bitValue;
    return error;
  }
  switch (type.cat) {
    case Cat::Bit:
      if (ImpAcceptBitValue(value.address, value.space, &bitValue, &error) == 0) return EC_FAIL;
      out.i = bitValue;
      return error;
    case Cat::Integer:
      if (ImpAcceptValue(type.ref.id, value.address, value.space, &raw, &error) == 0) return error != 0 ? error : EC_FAIL;
      out.i = FitInteger(type.size > 4 ? int64_t{raw.value} : static_cast<int64_t>(raw.value), type);
      return EC_OK;
    case Cat::Float:
      if (ImpAcceptValue(type.ref.id, value.address, value.space, &raw, &error) == 0) return error != 0 ? error : EC_FAIL;
      out.f = type.size == 4 ? static_cast<double>(raw.f) : raw.d;
      return EC_OK;
    case Cat::Pointer:
      // A pointer made from an array has no type id of its own to read through.
      if (type.madePointer) return EC_FAIL;
      if (ImpAcceptAddress(type.ref.id, type.ref.level, value.address, value.space, &raw, &error) == 0)
        return error != 0 ? error : EC_FAIL;
      out.pointAddress = raw.value;
      out.pointSpace = raw.space;
      return EC_OK;
    default:
      // Structs and unclassified types have no scalar value; they reach this only when read is
      // true.
      return EC_NOVALUE;
  }
}

}  // namespace evaluate
