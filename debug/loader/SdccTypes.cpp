// Structs are made first with no members, so that a member of a struct type
// or a pointer to one finds its type made whatever the records' order; their
// members are filled in after. A type text is built from its specifier
// outwards over its declarators, without recursion. Built types are kept by
// text, so a program's many symbols of one type ask the table once.
#include "debug/loader/SdccTypes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "debug/loader/TypeTable.h"

namespace {

struct PointerShape {
  uint8_t size;
  LOCATE space;
  uint8_t format;
  uint8_t tagScheme;
};

// sdcc's pointers: a generic one is low byte, high byte, space tag; the
// others hold the address alone, low byte first.
bool PointerOf(char kind, PointerShape& shape) {
  switch (kind) {
    case 'G': shape = {3, LOC_NONE, PF_GENERIC, 4}; return true;
    case 'C': shape = {2, LOC_CODE, 0, 0}; return true;
    case 'X': shape = {2, LOC_XDATA, 0, 0}; return true;
    case 'D': shape = {1, LOC_DATA, 0, 0}; return true;
    case 'I': shape = {1, LOC_IDATA, 0, 0}; return true;
    case 'P': shape = {1, LOC_PDATA, 0, 0}; return true;
    default: return false;
  }
}

TYPE IntegerCode(char base, bool isSigned) {
  switch (base) {
    case 'C': return isSigned ? T_CHAR : T_UCHAR;
    case 'S':
    case 'I': return isSigned ? T_INT : T_UINT;
    case 'L': return isSigned ? T_LONG : T_ULONG;
    default: return T_UNTYPED;
  }
}

TypeRef RefTo(TTypeElement* type) { return TypeRef{type, type->typeId}; }

}  // namespace

SdccTypes::SdccTypes(TTypeTable& types, const std::vector<CdbStruct>& structs) : types_(types) {
  std::vector<std::pair<const CdbStruct*, TTypeElement*>> made;
  for (const CdbStruct& record : structs) {
    auto [slot, fresh] = structs_.try_emplace({record.module, record.tag}, nullptr);
    if (!fresh) continue;  // the module's first record of the tag holds
    // A union when every member is at offset 0 and none is a bit field
    // (a struct's bit fields share their byte's offset). The size comes
    // from the members' texts, so a struct that holds another one finds
    // its size whichever is filled first.
    bool atZero = record.members.size() > 1;
    uint32_t size = 0;
    for (const CdbMember& member : record.members) {
      CdbType parsed;
      const bool known = ParseCdbType(member.type, parsed);
      atZero = atZero && member.offset == 0 && known && parsed.base != 'B';
      size = std::max(size, member.offset + parsed.size);
    }
    TypeInfo info;
    info.code = atZero ? T_UNION : T_STRUCT;
    record.tag.copy(info.payload.structure.tag, sizeof info.payload.structure.tag - 1);
    info.payload.structure.size = static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF));
    if (types_.Add_New_Element(info) != EC_OK) break;
    slot->second = types_.Last();
    made.emplace_back(&record, slot->second);
  }
  for (auto [record, element] : made) {
    StructForm& form = element->payload.structure;
    MemberNode** tail = &form.members;
    for (const CdbMember& member : record->members) {
      CdbType parsed;
      TTypeElement* type = ParseCdbType(member.type, parsed) ? Build(record->module, parsed) : nullptr;
      // A member that cannot be typed keeps its place as bytes.
      if (type == nullptr || type->TypeLen() != parsed.size) {
        CdbType bytes;
        bytes.size = parsed.size;
        bytes.base = 'C';
        if (parsed.size > 1) bytes.declarators.push_back({'A', static_cast<uint16_t>(std::min<uint32_t>(parsed.size, 0xFFFF))});
        type = parsed.size != 0 ? Build(record->module, bytes) : nullptr;
      }
      if (type == nullptr) continue;
      MemberNode* node = new (std::nothrow) MemberNode{};
      if (node == nullptr) break;
      node->offset = static_cast<int32_t>(member.offset);
      node->type = RefTo(type);
      member.name.copy(node->name, sizeof node->name - 1);
      *tail = node;
      tail = &node->next;
      ++form.memberCount;
    }
  }
}

TTypeElement* SdccTypes::TypeOf(const std::string& module, const std::string& text) {
  const std::string key = module + '\n' + text;
  if (auto found = built_.find(key); found != built_.end()) return found->second;
  CdbType parsed;
  TTypeElement* type = ParseCdbType(text, parsed) ? Build(module, parsed) : nullptr;
  if (type != nullptr && type->TypeCode() != T_FUNCTION && type->TypeLen() != parsed.size) type = nullptr;
  built_.emplace(key, type);
  return type;
}

TTypeElement* SdccTypes::Add(TypeInfo& info) {
  ERRORCODE result = EC_OK;
  return types_.Add_New_Element_And_Get_Id(info, result);
}

TTypeElement* SdccTypes::Build(const std::string& module, const CdbType& type) {
  TTypeElement* current = nullptr;
  switch (type.base) {
    case 'T': {
      auto found = structs_.find({module, type.tag});
      current = found != structs_.end() ? found->second : nullptr;
      break;
    }
    case 'B': {
      TTypeElement* base = types_.Pred_type_pointer(type.size <= 1 ? T_UCHAR : type.size == 2 ? T_UINT : T_ULONG);
      if (base == nullptr) return nullptr;
      TypeInfo info;
      info.code = T_BITFIELD;
      info.payload.bitField = BitFieldForm{RefTo(base), type.bitOffset, type.bitWidth};
      current = Add(info);
      break;
    }
    case 'F': current = types_.Pred_type_pointer(T_FLOAT); break;
    case 'V': current = types_.Pred_type_pointer(T_VOID); break;
    case 'X': return nullptr;
    default: {
      const TYPE code = IntegerCode(type.base, type.isSigned);
      current = code != T_UNTYPED ? types_.Pred_type_pointer(code) : nullptr;
    }
  }
  for (std::size_t i = type.declarators.size(); current != nullptr && i-- > 0;) {
    const CdbDeclarator& declarator = type.declarators[i];
    TypeInfo info;
    PointerShape pointer{};
    if (declarator.kind == 'A') {
      // A run of dimensions is one array, outermost first.
      std::size_t first = i;
      while (first > 0 && type.declarators[first - 1].kind == 'A') --first;
      info.code = T_ARRAY;
      info.payload.array.element = RefTo(current);
      info.payload.array.dimensionCount = static_cast<uint8_t>(std::min<std::size_t>(i - first + 1, 255));
      DimensionNode** tail = &info.payload.array.dimensions;
      for (std::size_t k = first; k <= i && k - first < 255; ++k) {
        *tail = new (std::nothrow) DimensionNode{type.declarators[k].count, nullptr};
        if (*tail == nullptr) {
          FreeTypeChains(info.code, info.payload);
          return nullptr;
        }
        tail = &(*tail)->next;
      }
      i = first;
    } else if (declarator.kind == 'F') {
      info.code = T_FUNCTION;
      info.payload.function.result = RefTo(current);
    } else if (PointerOf(declarator.kind, pointer)) {
      info.code = T_POINTER;
      info.payload.pointer = PointerForm{RefTo(current), pointer.size, pointer.space, pointer.format, pointer.tagScheme};
    } else {
      return nullptr;
    }
    current = Add(info);
  }
  return current;
}
