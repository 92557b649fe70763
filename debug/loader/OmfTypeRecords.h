// What the OMF-51 and 2500AD readers share of the type records: the entries
// they keep per type index and per pending member, and the three node chains
// a type record builds (array dimensions read from the record, function
// parameters and structure members taken from the pending member list).
// Each builder frees the chains of `info` and gives 2 when memory runs out.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "debug/loader/RecordCursor.h"
#include "debug/loader/TypeTable.h"

namespace omf {

struct TypeIndexEntry {
  TTypeElement* type;  // null when the entry produced none
  uint16_t index;
  bool unresolved;
};

struct PendingMember {
  uint16_t offset;
  TTypeElement* type;
  std::string name;
  uint16_t typeId;  // the raw index while the type is missing
};

// Reads `count` 16-bit dimensions into the array chain of `info`.
inline ERRORCODE ReadDimensions(TRecordCursor& in, uint8_t count, TypeInfo& info) {
  info.payload.array.dimensionCount = count;
  DimensionNode** tail = &info.payload.array.dimensions;
  for (uint8_t i = 0; i < count && in.Ok(); ++i) {
    DimensionNode* node = new (std::nothrow) DimensionNode{in.Word(), nullptr};
    if (node == nullptr) {
      FreeTypeChains(info.code, info.payload);
      return EC_NOMEMORY;
    }
    *tail = node;
    tail = &node->next;
  }
  return EC_OK;
}

// Makes the pending members the parameters of the function in `info`.
inline ERRORCODE ChainParameters(std::vector<PendingMember>& pending, TypeInfo& info) {
  ParameterNode** tail = &info.payload.function.parameters;
  for (const PendingMember& member : pending) {
    ParameterNode* node = new (std::nothrow) ParameterNode{member.offset, {member.type, member.typeId}, nullptr};
    if (node == nullptr) {
      FreeTypeChains(info.code, info.payload);
      return EC_NOMEMORY;
    }
    *tail = node;
    tail = &node->next;
  }
  pending.clear();
  return EC_OK;
}

// Makes the pending members the members of the structure in `info`;
// `memberMissing` tells whether one of them still lacks its type.
inline ERRORCODE ChainMembers(std::vector<PendingMember>& pending, TypeInfo& info, bool& memberMissing) {
  StructForm& form = info.payload.structure;
  MemberNode** tail = &form.members;
  form.memberCount = 0;
  memberMissing = false;
  for (const PendingMember& member : pending) {
    MemberNode* node = new (std::nothrow) MemberNode{};
    if (node == nullptr) {
      FreeTypeChains(info.code, info.payload);
      return EC_NOMEMORY;
    }
    node->offset = member.offset;
    node->type = {member.type, member.typeId};
    if (member.type == nullptr) memberMissing = true;
    member.name.copy(node->name, sizeof node->name - 1);
    *tail = node;
    tail = &node->next;
    ++form.memberCount;
  }
  pending.clear();
  return EC_OK;
}

}  // namespace omf
