// The type table: predefined sets from the compiled-in records, user types
// with de-duplication, the passes that resolve references by id, the queries
// by id, and typed values read from and written to the target.
#include "debug/loader/TypeTable.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "debug/loader/ReaderUtils.h"
#include "debug/loader/TargetAccess.h"
#include "platform/Resources.h"

// Keeps the types of a debug session in one linked list, with the predefined types first and the
// user types of loaded programs behind them. The predefined part comes from text records chosen by
// vendor and language. Loading adds user types through a duplicate check limited to the current
// owner, after which the resolving passes turn stored ids into pointers. The queries look types up
// by id or name, and the value functions combine a type with the target access and the program's
// byte order. Tail, first user type and next id are shared state that additions and removals have
// to keep in step.
platform::ByteResource PredefinedTypeText();

namespace {

// Limits the recursion of ValueToBytes from a bit field to its base.
constexpr int kMaxTypeDepth = 32;

// The records of PredefinedTypes.txt, parsed once into their byte form.
const std::map<std::string, std::vector<unsigned char>>& PredefinedRecords() {
  // Built on first use and not changed afterwards, so the byte pointers given out by
  // FindPredefinedTypeResource stay valid while the program runs.
  static const std::map<std::string, std::vector<unsigned char>> records = [] {
    std::map<std::string, std::vector<unsigned char>> parsed;
    platform::ByteResource text = PredefinedTypeText();
    std::string all(reinterpret_cast<const char*>(text.data), text.size);
    std::size_t at = 0;
    while (at < all.size()) {
      std::size_t end = all.find('\n', at);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(at, end - at);
      at = end + 1;
      if (line.empty() || line[0] == '#') continue;
      char name[64] = {};
      unsigned code = 0, size = 0, order = 0, attributes = 0;
      int consumed = 0;
      // %n does not count in the result, so 5 means that the name and the four numbers were read.
      // It leaves in consumed the place where the type's own name begins. The 63 keeps the key
      // within its 64 bytes.
      if (std::sscanf(line.c_str(), "%63s %u %u %u %x %n", name, &code, &size, &order, &attributes, &consumed) < 5)
        continue;
      std::vector<unsigned char> record;
      // Writes the low byte first, as FromRecord reads it: 0x0102 in 2 bytes becomes 02 01.
      auto put = [&record](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) record.push_back(static_cast<unsigned char>(value >> (8 * i)));
      };
      // The layout is shared with FromRecord: code in bytes 0 to 3, size in 4 and 5, byte order in
      // 6 and 7, attributes in 8 and 9, the name from 10. A change here has to be made there too.
      put(code, 4);
      put(size, 2);
      put(order, 2);
      put(attributes, 2);
      // Takes the whole rest of the line, so a type name may contain blanks.
      for (std::size_t i = static_cast<std::size_t>(consumed); i < line.size(); ++i)
        record.push_back(static_cast<unsigned char>(line[i]));
      record.push_back(0);
      // emplace keeps the first record when two lines have the same key.
      parsed.emplace(name, std::move(record));
    }
    return parsed;
  }();
  return records;
}

// The stem of the record keys. A vendor outside the two IAR values with LS_C gives "KEIL_TYPE_C",
// to which the callers add "_1", "_2" and so on.
std::string SetName(VENDORFORMAT vendor, LANGSTATE language) {
  std::string base = vendor == VF_IAR || vendor == VF_IAR_BANKED ? "IAR_TYPE" : "KEIL_TYPE";
  return base + (language == LS_PLM ? "_M" : language == LS_ASM ? "_A" : "_C");
}

// A predefined element's code and payload from its record.
bool FromRecord(const PredefinedTypeRecord& record, TYPE& code, PredefinedForm& form) {
  // Ten bytes of numbers and the closing zero of the name make 11 the smallest record. The null
  // record of an unknown key fails here too, which is how InitPredTable finds the end of a set.
  if (record.bytes == nullptr || record.size < 11) return false;
  code = static_cast<TYPE>(ReadLittleEndian(record.bytes, 4));
  form = PredefinedForm{};
  form.size = static_cast<uint16_t>(record.bytes[4] | record.bytes[5] << 8);
  form.hostOrder = static_cast<uint16_t>(record.bytes[6] | record.bytes[7] << 8);
  form.attributes = static_cast<uint16_t>(record.bytes[8] | record.bytes[9] << 8);
  // A long name is cut to leave room for the zero set below.
  std::size_t n = std::min(record.size - 10, sizeof form.name - 1);
  std::memcpy(form.name, record.bytes + 10, n);
  form.name[sizeof form.name - 1] = '\0';
  return true;
}

// Both chains must end together; a chain that merely begins like the other is different.
bool SameDimensions(const DimensionNode* a, const DimensionNode* b) {
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    if (a->count != b->count) return false;
  return a == nullptr && b == nullptr;
}

bool SameParameters(const ParameterNode* a, const ParameterNode* b) {
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    if (a->offset != b->offset || a->type.type != b->type.type) return false;
  return a == nullptr && b == nullptr;
}

// Members of a recorded structure `recorded` against those of a new info.
bool SameMembers(const TTypeElement* recorded, const MemberNode* a, const MemberNode* b) {
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
    if (a->offset != b->offset || std::strcmp(a->name, b->name) != 0) return false;
    if (a->type.type == b->type.type) continue;
    const TTypeElement* ta = a->type.type;
    const TTypeElement* tb = b->type.type;
    if (ta == nullptr || tb == nullptr || ta->code != tb->code) return false;
    // Allows for a structure that points to itself. In the recorded one the member already points
    // to the structure, while in the new info the same target is still open. Other pairs of
    // differing pointer types make the structures differ.
    if (ta->code == T_POINTER &&
        !(ta->payload.pointer.target.type == recorded && tb->payload.pointer.target.type == nullptr))
      return false;
  }
  return a == nullptr && b == nullptr;
}

bool SamePointer(const PointerForm& a, const PointerForm& b) {
  return a.target.type == b.target.type && a.target.id == b.target.id && a.size == b.size && a.space == b.space &&
         a.format == b.format && a.tagScheme == b.tagScheme;
}

bool SameBitField(const BitFieldForm& a, const BitFieldForm& b) {
  return a.base.type == b.base.type && a.base.id == b.base.id && a.bitOffset == b.bitOffset &&
         a.bitWidth == b.bitWidth;
}

bool SameSpaced(const SpacedForm& a, const SpacedForm& b) {
  return a.space == b.space && a.base.type == b.base.type && a.base.id == b.base.id;
}

// Every reference of an element, in payload order.
template <class Visit>
void ForEachReference(TTypeElement& element, Visit visit) {
  // The second argument of visit is true for references held in a parameter or member list, and
  // false for the single reference of a type. RedefineTypeTable uses it to decide which ids to
  // refresh.
  TypePayload& p = element.payload;
  switch (element.code) {
    case T_ARRAY: visit(p.array.element, false); break;
    case T_POINTER: visit(p.pointer.target, false); break;
    case T_FUNCTION:
      visit(p.function.result, false);
      for (ParameterNode* n = p.function.parameters; n != nullptr; n = n->next) visit(n->type, true);
      break;
    case T_STRUCT:
    case T_UNION:
      for (MemberNode* m = p.structure.members; m != nullptr; m = m->next) visit(m->type, true);
      break;
    case T_BITFIELD: visit(p.bitField.base, false); break;
    case T_SPACED: visit(p.spaced.base, false); break;
    case T_ALIAS: visit(p.alias.base, false); break;
    default: break;
  }
}

// Takes the chains of an info away, so the info no longer owns them.
void ForgetChains(TypeInfo& info) {
  // Clears the heads without freeing the nodes, because the new element has taken them over. If
  // both kept them, the nodes would be freed twice.
  switch (info.code) {
    case T_ARRAY: info.payload.array.dimensions = nullptr; break;
    case T_FUNCTION: info.payload.function.parameters = nullptr; break;
    case T_STRUCT:
    case T_UNION: info.payload.structure.members = nullptr; break;
    case T_TYPELIST: info.payload.typeList.ids = nullptr; break;
    default: break;
  }
}

}  // namespace

PredefinedTypeRecord FindPredefinedTypeResource(const char* resourceName) {
  const auto& records = PredefinedRecords();
  auto found = records.find(resourceName != nullptr ? resourceName : "");
  if (found == records.end()) return {nullptr, 0};
  return {found->second.data(), found->second.size()};
}

// ---- Construction and lifetime ----

TTypeTable::TTypeTable(void* accessObject, VENDORFORMAT vendor, LANGSTATE language)
    : vendor_(vendor), language_(language), access_(static_cast<TBufferClass*>(accessObject)) {
  // The newest table becomes the registered one, and the access object is registered along with
  // it.
  SetAccessPtr(accessObject, this);
  InitPredTable();
}

// Holders are cleared first, so their pointers read null and not a deleted table. The registration
// is dropped just when it still names this table; one made later by another table survives.
TTypeTable::~TTypeTable() {
  for (TTypeTable** slot : holders_) *slot = nullptr;
  for (TTypeElement* element = first_; element != nullptr;) {
    TTypeElement* next = element->next;
    delete element;
    element = next;
  }
  if (RegisteredTypeTable() == this) SetAccessPtr(nullptr, nullptr);
}

// The slot is the address of the holder's own pointer and is written to when the table is
// destroyed. A holder that goes away earlier must call DetachHolder. Attaching a slot twice has no
// further effect.
void TTypeTable::AttachHolder(TTypeTable** slot) {
  if (slot != nullptr && std::find(holders_.begin(), holders_.end(), slot) == holders_.end())
    holders_.push_back(slot);
}

void TTypeTable::DetachHolder(TTypeTable** slot) {
  holders_.erase(std::remove(holders_.begin(), holders_.end(), slot), holders_.end());
}

// Adds at the tail and checks nothing. RetTypeElement relies on ids that rise along the list, so
// the order of additions matters.
void TTypeTable::Append(TTypeElement* element) {
  if (last_ != nullptr) last_->next = element;
  else first_ = element;
  last_ = element;
}

// Records are numbered from 1 and ids from 0, so "KEIL_TYPE_C_1" gets id 0. The first missing
// number ends the set, which means that a gap hides the records behind it.
ERRORCODE TTypeTable::InitPredTable() {
  std::string base = SetName(vendor_, language_);
  for (int n = 1;; ++n) {
    PredefinedTypeRecord record = FindPredefinedTypeResource((base + "_" + std::to_string(n)).c_str());
    TYPE code;
    PredefinedForm form;
    if (!FromRecord(record, code, form)) break;
    TTypeElement* element = new (std::nothrow) TTypeElement;
    if (element == nullptr) return EC_NOMEMORY;
    element->code = code;
    element->payload.predefined = form;
    element->typeId = static_cast<uint16_t>(n - 1);
    Append(element);
  }
  // User ids start at a fixed number however many predefined records were found, so they do not
  // depend on the vendor's set.
  nextUserId_ = kFirstUserTypeId;
  return EC_OK;
}

// Replaces size, flags and name inside the existing elements. Their addresses, codes and ids stay,
// so references from user types remain valid. If the new set is shorter, the remaining elements
// keep their old forms.
ERRORCODE TTypeTable::Update_predefined_type_table(VENDORFORMAT vendor, LANGSTATE language) {
  if (first_ == nullptr) return EC_NOMEMORY;
  vendor_ = vendor;
  language_ = language;
  std::string base = SetName(vendor, language);
  int n = 1;
  for (TTypeElement* element = first_; element != nullptr && element->IsPredefined(); element = element->next, ++n) {
    TYPE code;
    PredefinedForm form;
    if (!FromRecord(FindPredefinedTypeResource((base + "_" + std::to_string(n)).c_str()), code, form)) break;
    element->payload.predefined = form;
  }
  return EC_OK;
}

// Walks past the predefined types at the head and deletes the rest of the list. Pointers to user
// types held elsewhere are invalid afterwards.
void TTypeTable::FreeUserDefTypes() {
  TTypeElement* lastPredefined = nullptr;
  TTypeElement* element = first_;
  while (element != nullptr && element->typeId < kFirstUserTypeId) {
    lastPredefined = element;
    element = element->next;
  }
  while (element != nullptr) {
    TTypeElement* next = element->next;
    delete element;
    element = next;
  }
  if (lastPredefined != nullptr) lastPredefined->next = nullptr;
  else first_ = nullptr;
  last_ = lastPredefined;
  firstUser_ = nullptr;
  nextUserId_ = kFirstUserTypeId;
}

// Removes one owner's types and leaves the other programs' types in place. link addresses the
// pointer that leads to the current element, so an element at the head is unlinked in the same way
// as one in the middle. last_ and firstUser_ are cleared first and found again during the walk.
void TTypeTable::FreeUserDefTypes(const void* owner) {
  TTypeElement** link = &first_;
  last_ = nullptr;
  firstUser_ = nullptr;
  while (*link != nullptr) {
    TTypeElement* element = *link;
    if (element->typeId >= kFirstUserTypeId && element->owner == owner) {
      *link = element->next;
      delete element;
      continue;
    }
    if (element->typeId >= kFirstUserTypeId && firstUser_ == nullptr) firstUser_ = element;
    last_ = element;
    link = &element->next;
  }
  // With no program's types left the ids start again, so that loading one
  // program after another never runs the 16-bit ids out.
  if (firstUser_ == nullptr) nextUserId_ = kFirstUserTypeId;
}

// ---- Adding user types ----

ERRORCODE TTypeTable::Add_New_Element(TypeInfo& info) {
  // Every user id is taken: a wrapped id would pass for a predefined type
  // and outlive the types it refers to.
  if (info.typeId == 0 && nextUserId_ < kFirstUserTypeId) return EC_NOMEMORY;
  TTypeElement* element = new (std::nothrow) TTypeElement(info);
  if (element == nullptr) return EC_NOMEMORY;
  // Comes after the allocation check. When memory runs out, the info still owns its chains and the
  // caller can free them.
  ForgetChains(info);
  element->typeId = info.typeId != 0 ? info.typeId : nextUserId_;
  // Moves on even when the info brought an id of its own. Past the 16-bit range it wraps round to
  // a low number, which the test at the top recognizes.
  ++nextUserId_;
  // Marks the element for the owner currently loading. FreeUserDefTypes(owner) later uses this
  // mark to find it.
  element->owner = loadingOwner_;
  Append(element);
  if (firstUser_ == nullptr) firstUser_ = element;
  return EC_OK;
}

// The info's chains are used up on each path: freed when an equal type exists, owned by the new
// element when one is added, and freed below when adding fails. The caller must not touch them
// after the call. The returned element belongs to the table.
TTypeElement* TTypeTable::Add_New_Element_And_Get_Id(TypeInfo& info, ERRORCODE& result) {
  if (TTypeElement* existing = Check_existing_types(info)) {
    result = EC_OK;
    return existing;
  }
  result = Add_New_Element(info);
  if (result != EC_OK) {
    FreeTypeChains(info.code, info.payload);
    return nullptr;
  }
  return last_;
}

// Does more than look: a match frees the info's chains, and a bit offset of 0xFF is rewritten. A
// code below T_FIRST_CONSTRUCTED is answered with the first element that has that code.
TTypeElement* TTypeTable::Check_existing_types(TypeInfo& info) {
  if (info.code < T_FIRST_CONSTRUCTED) return Pred_type_pointer(info.code);
  // An offset of 0xFF asks for a bit-field type that is not shared. It becomes 0, and the null
  // result makes the caller add a new element.
  if (info.code == T_BITFIELD && info.payload.bitField.bitOffset == 0xFF) {
    info.payload.bitField.bitOffset = 0;
    return nullptr;
  }
  for (TTypeElement* element = firstUser_; element != nullptr; element = element->next) {
    // Types are shared within one owner alone. If two programs shared an element, unloading one of
    // them would delete a type that the other still refers to.
    if (element->code != info.code || element->owner != loadingOwner_) continue;
    const TypePayload& a = element->payload;
    TypePayload& b = info.payload;
    bool equal = false;
    switch (info.code) {
      case T_ARRAY:
        equal = a.array.element.type == b.array.element.type && SameDimensions(a.array.dimensions, b.array.dimensions);
        break;
      // A pointer with an open target is not shared; it is added as an element of its own.
      case T_POINTER: equal = b.pointer.target.type != nullptr && SamePointer(a.pointer, b.pointer); break;
      case T_FUNCTION:
        equal = a.function.result.type == b.function.result.type &&
                SameParameters(a.function.parameters, b.function.parameters);
        break;
      case T_STRUCT:
      case T_UNION:
        // The cheap comparisons of tag, size and member count come first, and the member walk runs
        // when they agree. The recorded element is passed along so that SameMembers can recognize
        // pointers back to it.
        equal = std::strcmp(a.structure.tag, b.structure.tag) == 0 && a.structure.size == b.structure.size &&
                a.structure.memberCount == b.structure.memberCount &&
                SameMembers(element, a.structure.members, b.structure.members);
        break;
      case T_BITFIELD: equal = SameBitField(a.bitField, b.bitField); break;
      case T_SPACED: equal = SameSpaced(a.spaced, b.spaced); break;
      default: break;  // aliases and type lists are never shared
    }
    if (equal) {
      FreeTypeChains(info.code, info.payload);
      return element;
    }
  }
  return nullptr;
}

// ---- Resolving references ----

void TTypeTable::TypePass() {
  // From the first user type: later loads carry ids above 100 as well.
  for (TTypeElement* element = firstUser_; element != nullptr; element = element->next) {
    // The references of bit fields and aliases are left as they are in this pass.
    if (element->code == T_BITFIELD || element->code == T_ALIAS) continue;
    ForEachReference(*element, [this](TypeRef& ref, bool) {
      // An id that is not in the table yet leaves the pointer null, so a later pass can try again.
      if (ref.type == nullptr) ref.type = FindTypeIndex(ref.id);
    });
  }
}

void TTypeTable::RedefineTypeTable() {
  for (TTypeElement* element = first_; element != nullptr; element = element->next) {
    // Uses the order of the TYPE enumerators; codes outside T_ARRAY to T_SPACED are passed over.
    if (element->code < T_ARRAY || element->code > T_SPACED) continue;
    ForEachReference(*element, [this](TypeRef& ref, bool listed) {
      if (ref.type == nullptr) ref.type = FindTypeIndex(ref.id);
      // Parameters and members also take over the id of the type they point to, so that id and
      // pointer agree. Single references keep the id they were stored with.
      if (listed && ref.type != nullptr) ref.id = ref.type->typeId;
    });
  }
}

void TTypeTable::FixupTypeTable(TTypeElement* from, TTypeElement* to) {
  // With both arguments given, references to one element are redirected to the other. With both
  // null, the bit-field pass below runs. A single null argument does nothing.
  if (from != nullptr && to != nullptr) {
    for (TTypeElement* element = first_; element != nullptr; element = element->next) {
      if (element->code < T_ARRAY || element->code > T_SPACED) continue;
      ForEachReference(*element, [from, to](TypeRef& ref, bool) {
        // Pointer and id are replaced together, because queries such as FillTypeInfo report the
        // stored id.
        if (ref.type == from) ref = TypeRef{to, to->typeId};
      });
    }
    return;
  }
  if (from != nullptr || to != nullptr) return;
  // Bit-field members get a bit-field type of their own, with the bit
  // position their offset word carries.
  for (TTypeElement* element = first_; element != nullptr; element = element->next) {
    if (element->code != T_STRUCT && element->code != T_UNION) continue;
    for (MemberNode* member = element->payload.structure.members; member != nullptr; member = member->next) {
      TTypeElement* field = member->type.type;
      // A member at offset 0 keeps the type it has. As handled members get offset 0 below, a
      // second run leaves them alone.
      if (field == nullptr || field->code != T_BITFIELD || member->offset == 0) continue;
      TypeInfo copy;
      copy.code = T_BITFIELD;
      copy.payload.bitField = field->payload.bitField;
      // A member with offset word 5 gets a bit-field type with bitOffset 5. Members of the same
      // base, position and width share it through the duplicate check. New types are appended
      // during this walk, but as bit fields they are skipped when it reaches them.
      copy.payload.bitField.bitOffset = static_cast<uint8_t>(member->offset & 0xFF);
      ERRORCODE result = EC_OK;
      if (TTypeElement* own = Add_New_Element_And_Get_Id(copy, result)) member->type = TypeRef{own, own->typeId};
      member->offset = 0;
    }
  }
}

// Resolves references and builds the parameter and member chains of types that name a separate
// type list. Finally it moves the next free id above the ids already present.
void TTypeTable::FixupTypeTable251() {
  uint16_t highest = 0;
  for (TTypeElement* element = first_; element != nullptr; element = element->next) {
    highest = std::max(highest, element->typeId);
    TypePayload& p = element->payload;
    auto resolve = [this](TypeRef& ref) {
      if (ref.type == nullptr) ref.type = FindTypeIndex(ref.id);
    };
    // An id that is missing or names something other than a type list gives null, and the caller
    // then leaves its chain empty.
    auto listOf = [this](uint16_t id) -> const TTypeElement* {
      const TTypeElement* list = FindTypeIndex(id);
      return list != nullptr && list->code == T_TYPELIST ? list : nullptr;
    };
    switch (element->code) {
      case T_ARRAY: resolve(p.array.element); break;
      case T_POINTER: resolve(p.pointer.target); break;
      case T_FUNCTION: {
        resolve(p.function.result);
        const TTypeElement* list = listOf(p.function.parameterListId);
        // A chain that exists already is kept, so running the pass again does not add the
        // parameters twice.
        if (list == nullptr || p.function.parameters != nullptr) break;
        // tail addresses the place for the next node, which keeps the nodes in the order of the
        // list's ids without a special case for the first.
        ParameterNode** tail = &p.function.parameters;
        for (uint16_t i = 0; i < list->payload.typeList.count; ++i) {
          uint16_t id = list->payload.typeList.ids[i];
          // If the id is not found, the node has a null type but keeps the id, so it can still be
          // resolved later.
          ParameterNode* node = new (std::nothrow) ParameterNode{0, {FindTypeIndex(id), id}, nullptr};
          if (node == nullptr) break;
          *tail = node;
          tail = &node->next;
        }
        break;
      }
      case T_STRUCT:
      case T_UNION: {
        const TTypeElement* list = listOf(p.structure.memberListId);
        if (list == nullptr || p.structure.members != nullptr) break;
        MemberNode** tail = &p.structure.members;
        uint16_t count = 0;
        for (uint16_t i = 0; i < list->payload.typeList.count; ++i) {
          uint16_t id = list->payload.typeList.ids[i];
          MemberNode* node = new (std::nothrow) MemberNode{};
          if (node == nullptr) break;
          node->type = TypeRef{FindTypeIndex(id), id};
          // In such lists an alias carries the member's name. A member of another type keeps the
          // empty name it was created with.
          if (node->type.type != nullptr && node->type.type->code == T_ALIAS)
            std::memcpy(node->name, node->type.type->payload.alias.name, sizeof node->name);
          *tail = node;
          tail = &node->next;
          ++count;
        }
        // The count comes from the nodes really built, so it agrees with the chain.
        p.structure.memberCount = count;
        break;
      }
      case T_BITFIELD:
        // When the pointer is known the id follows it; otherwise the id is used to find the
        // pointer.
        if (p.bitField.base.type != nullptr) p.bitField.base.id = p.bitField.base.type->typeId;
        else p.bitField.base.type = FindTypeIndex(p.bitField.base.id);
        break;
      default: break;
    }
  }
  // Elements may have brought their own ids. With a highest id of 300 and a next id of 120, the
  // next one becomes 301, so a new type cannot take an id in use.
  if (highest >= nextUserId_) nextUserId_ = static_cast<uint16_t>(highest + 1);
}

// ---- Lookups ----

TTypeElement* TTypeTable::Pred_type_pointer(TYPE code) const {
  // The first match wins, and predefined types stand at the head of the list.
  for (TTypeElement* element = first_; element != nullptr; element = element->next)
    if (element->code == code) return element;
  return nullptr;
}

// Gives the element with exactly this id, including qualifiers and aliases, which RetTypeElement
// would look through. It searches the whole list, so it also works while ids are out of order.
TTypeElement* TTypeTable::FindTypeIndex(uint16_t id) const {
  for (TTypeElement* element = first_; element != nullptr; element = element->next)
    if (element->typeId == id) return element;
  return nullptr;
}

// Changes the size for each user of the type, since they share the element. Ids of user types are
// ignored.
void TTypeTable::ResizePredType(uint16_t id, uint16_t size) {
  TTypeElement* element = FindTypeIndex(id);
  if (element != nullptr && element->IsPredefined()) element->payload.predefined.size = size;
}

uint16_t TTypeTable::FindTypeID(TYPE code) const {
  for (TTypeElement* element = first_; element != nullptr; element = element->next) {
    if (element->code != code) continue;
    // A structure or union without members is passed over in favour of one that has them.
    if ((code == T_STRUCT || code == T_UNION) && element->payload.structure.members == nullptr) continue;
    return element->typeId;
  }
  return 0;
}

// The first match in list order wins. An alias answers with the id of its base, and with the code
// found behind further qualifiers and aliases; an alias whose base is open is passed over. Either
// output pointer may be null, and the outputs are written just on success.
int TTypeTable::FindTypeID(const char* name, unsigned short* id, TYPE* code) const {
  if (name == nullptr) return 0;
  for (TTypeElement* element = first_; element != nullptr; element = element->next) {
    const TypePayload& p = element->payload;
    if (element->IsPredefined() && std::strcmp(p.predefined.name, name) == 0) {
      if (id != nullptr) *id = element->typeId;
      if (code != nullptr) *code = element->code;
      return 1;
    }
    if ((element->code == T_STRUCT || element->code == T_UNION) && p.structure.members != nullptr &&
        std::strcmp(p.structure.tag, name) == 0) {
      if (id != nullptr) *id = element->typeId;
      if (code != nullptr) *code = element->code;
      return 1;
    }
    if (element->code == T_ALIAS && p.alias.base.type != nullptr && std::strcmp(p.alias.name, name) == 0) {
      if (id != nullptr) *id = p.alias.base.type->typeId;
      if (code != nullptr) *code = p.alias.base.type->TypeCode();
      return 1;
    }
  }
  return 0;
}

// An alias of a structure is accepted too, because FindTypeID reports the code behind the alias.
// The id is then that of the alias's base.
int TTypeTable::FindStructTypeID(const char* name, unsigned short* id) const {
  unsigned short found = 0;
  TYPE code = T_UNTYPED;
  if (FindTypeID(name, &found, &code) == 0 || (code != T_STRUCT && code != T_UNION)) return 0;
  if (id != nullptr) *id = found;
  return 1;
}

// The counterpart of FindStructTypeID: names of structures and unions are refused, while
// predefined names are accepted.
int TTypeTable::FindUserTypeID(const char* name, unsigned short* id) const {
  unsigned short found = 0;
  TYPE code = T_UNTYPED;
  if (FindTypeID(name, &found, &code) == 0 || code == T_STRUCT || code == T_UNION) return 0;
  if (id != nullptr) *id = found;
  return 1;
}

// The lookup behind most queries by id. The walk stops at the first id that is not smaller, so it
// needs ids that rise along the list. One level of qualifier or alias is removed, which gives null
// if its base is still open.
TTypeElement* TTypeTable::RetTypeElement(uint16_t id) const {
  if (id >= nextUserId_) return nullptr;
  TTypeElement* element = first_;
  while (element != nullptr && element->typeId < id) element = element->next;
  if (element == nullptr || element->typeId != id) return nullptr;
  if (element->code == T_SPACED || element->code == T_ALIAS) return element->Base();
  return element;
}

unsigned short TTypeTable::RetTypeLen(uint16_t id) const {
  const TTypeElement* element = RetTypeElement(id);
  return element != nullptr ? element->TypeLen() : 0;
}

// The bits of the mask must be set together: with attributes 6, mask 2 gives 1 and mask 3 gives 0.
// A bit field answers with the attributes of its base, and other user types give 0.
int TTypeTable::IsTypeProp(uint16_t id, uint16_t mask) const {
  const TTypeElement* element = RetTypeElement(id);
  if (element != nullptr && element->code == T_BITFIELD) element = element->Base();
  if (element == nullptr || !element->IsPredefined()) return 0;
  return (element->payload.predefined.attributes & mask) == mask ? 1 : 0;
}

int TTypeTable::IsTypeStruct(uint16_t id) const {
  const TTypeElement* element = RetTypeElement(id);
  return element != nullptr && (element->code == T_STRUCT || element->code == T_UNION) ? 1 : 0;
}

int TTypeTable::IsTypePointer(uint16_t id) const {
  const TTypeElement* element = RetTypeElement(id);
  return element != nullptr && element->code == T_POINTER ? 1 : 0;
}

// True for types that stand for an address and not a value: functions and predefined types with
// TA_NOVALUE.
int TTypeTable::IsTypeAddr(uint16_t id) const {
  const TTypeElement* element = RetTypeElement(id);
  if (element == nullptr) return 0;
  if (element->IsPredefined()) return (element->payload.predefined.attributes & TA_NOVALUE) != 0 ? 1 : 0;
  return element->code == T_FUNCTION ? 1 : 0;
}

// Sorts a type into kinds: 1 for plain values and bit fields, 2 for pointers, 3 for arrays, 4 for
// structures and unions, 5 for functions and predefined types without a value. Once the arguments
// are accepted the record is reset, so fields a kind does not use hold their defaults.
int TTypeTable::FillTypeInfo(uint16_t id, TypeInfoStruct* info) const {
  const TTypeElement* element = RetTypeElement(id);
  if (element == nullptr || info == nullptr) return 0;
  *info = TypeInfoStruct{};
  info->typeId = element->typeId;
  if (element->IsPredefined()) {
    if ((element->payload.predefined.attributes & TA_NOVALUE) != 0) {
      info->kind = 5;
      info->id = element->typeId;
    } else {
      info->kind = 1;
    }
    return 1;
  }
  switch (element->code) {
    case T_BITFIELD: info->kind = 1; break;
    case T_POINTER:
      info->kind = 2;
      info->count = static_cast<uint8_t>(element->CalcPointer());
      // For pointers the two ids change roles: relatedId is the pointer itself, and typeId becomes
      // the type at the end of the chain. A pointer to a pointer to char gives count 2 and the id
      // of char.
      info->relatedId = element->typeId;
      info->typeId = element->FindPointerBasicType();
      break;
    case T_ARRAY:
      info->kind = 3;
      info->count = element->payload.array.dimensionCount;
      info->relatedId = element->payload.array.element.id;
      break;
    case T_STRUCT:
    case T_UNION:
      info->kind = 4;
      info->count = static_cast<uint8_t>(element->payload.structure.memberCount);
      break;
    case T_FUNCTION:
      info->kind = 5;
      info->id = element->payload.function.result.id;
      break;
    default: return 0;
  }
  return 1;
}

namespace {

// Members are numbered from 1. Number 0, a number past the last member and a type that is no
// structure give null.
const MemberNode* NthMember(const TTypeElement* element, unsigned n) {
  if (element == nullptr || (element->code != T_STRUCT && element->code != T_UNION) || n == 0) return nullptr;
  unsigned i = 1;
  for (const MemberNode* member = element->payload.structure.members; member != nullptr; member = member->next, ++i)
    if (i == n) return member;
  return nullptr;
}

}  // namespace

int TTypeTable::FillStructElementInfo(uint16_t id, unsigned n, StructElemStr* info) const {
  const MemberNode* member = NthMember(RetTypeElement(id), n);
  if (member == nullptr || info == nullptr) return 0;
  // An open reference still yields its stored id.
  info->typeId = member->type.type != nullptr ? member->type.type->typeId : member->type.id;
  info->offset = static_cast<uint32_t>(member->offset);
  return 1;
}

// The number returned counts from 1 and fits FillStructElementInfo and StructElemName. Failure is
// -1.
int TTypeTable::StructCompNum(uint16_t id, const char* name) const {
  const TTypeElement* element = RetTypeElement(id);
  if (name == nullptr || element == nullptr || (element->code != T_STRUCT && element->code != T_UNION)) return -1;
  int n = 1;
  for (const MemberNode* member = element->payload.structure.members; member != nullptr; member = member->next, ++n)
    if (std::strcmp(member->name, name) == 0) return n;
  return -1;
}

int TTypeTable::StructElemName(uint16_t id, void* buffer, int n) const {
  // The member's name into the caller's buffer, which holds a type name
  // (kTypeNameLength bytes), as the member record does.
  const MemberNode* member = n > 0 ? NthMember(RetTypeElement(id), static_cast<unsigned>(n)) : nullptr;
  if (member == nullptr) return 0;
  // With a null buffer the call just tells whether the member exists.
  if (buffer != nullptr) {
    std::memcpy(buffer, member->name, kTypeNameLength);
    static_cast<char*>(buffer)[kTypeNameLength - 1] = '\0';
  }
  return 1;
}

unsigned short TTypeTable::RetArrayDim(uint16_t id, int n) const {
  const TTypeElement* element = RetTypeElement(id);
  // n is tested before the cast, as a negative number would turn into a very large one.
  return element != nullptr && n > 0 ? element->RetArrayDimNum(static_cast<unsigned>(n)) : 0;
}

uint16_t TTypeTable::DefaultSpaceType(LOCATE space) const {
  // The two bit spaces get the bit type; other spaces are shown as bytes.
  return FindTypeID(space == LOC_BIT || space == LOC_SFRBIT ? T_BIT : T_BYTE);
}

int TTypeTable::PrintTypeEv(uint16_t id, char* text) const {
  const TTypeElement* element = RetTypeElement(id);
  if (element == nullptr || text == nullptr) return 0;
  return element->PrintTypeEv(text);
}

// ---- Typed values ----

ERRORCODE TTypeTable::SimpleTypeValue(uint16_t id, AddressInfo where, ValueUnion* value) const {
  // Values go through three steps: ReadValueBytes fetches them in the program's order, TargetOrder
  // turns them to the order the readers expect, and SimpleValue converts them.
  const TTypeElement* element = RetTypeElement(id);
  if (element == nullptr || value == nullptr) return EC_NOVALUE;
  if (access_ == nullptr) return EC_FAIL;
  // At least 8 bytes, zero filled, because SimpleValue may read that many for a floating type even
  // when TypeLen is smaller.
  std::vector<unsigned char> bytes(std::max<std::size_t>(element->TypeLen(), 8), 0);
  ERRORCODE read = ReadValueBytes(where, element->TypeLen(), bytes.data());
  if (read != EC_OK) return read;
  TargetOrder(*element, bytes.data());
  return element->SimpleValue(bytes.data(), value);
}

// depth chooses which pointer type of a nested pointer is used, and 0 is the outermost. It does
// not follow addresses in the target, so where must already be the place of that inner pointer.
ERRORCODE TTypeTable::PointerTypeValue(uint16_t id, AddressInfo where, unsigned char depth, ValueUnion* value) const {
  TTypeElement* element = RetTypeElement(id);
  if (element == nullptr || value == nullptr) return EC_NOVALUE;
  TTypeElement* pointer = element->RetNestedPtr(depth);
  if (pointer == nullptr) return EC_NOVALUE;
  if (access_ == nullptr) return EC_FAIL;
  std::vector<unsigned char> bytes(std::max<std::size_t>(pointer->TypeLen(), 8), 0);
  ERRORCODE read = access_->ReadControlBlock(where.space, where.address, pointer->TypeLen(), bytes.data(), -1);
  if (read != EC_OK) return read;
  TargetOrder(*pointer, bytes.data());
  return pointer->PointerValue(bytes.data(), value);
}

namespace {

// A direct address above 0xFF is no RAM: it is the pair of SFRs of a 16-bit
// SFR (sdcc's __sfr16 __at(0xHHLL)), the high byte's in the address's high
// byte.
bool IsSfrPair(AddressInfo where, uint32_t length) {
  // A 2-byte value at 0xCDCC is taken as two registers, the high byte at 0xCD and the low byte at
  // 0xCC. Other lengths, and addresses up to 0xFF, are read as ordinary memory.
  return (where.space == LOC_DATA || where.space == LOC_SFR) && where.address > 0xFF && where.address <= 0xFFFF &&
         length == 2;
}

}  // namespace

ERRORCODE TTypeTable::ReadValueBytes(AddressInfo where, uint32_t length, unsigned char* bytes) const {
  // The bytes come out in the program's memory order.
  if (!IsSfrPair(where, length))
    return access_->ReadControlBlock(where.space, where.address, static_cast<int32_t>(length), bytes, -1);
  unsigned char high = 0, low = 0;
  // The low register is read after the high one has succeeded. The access object must exist, which
  // SimpleTypeValue checks beforehand.
  ERRORCODE read = access_->ReadControlBlock(LOC_SFR, where.address >> 8, 1, &high, -1);
  if (read == EC_OK) read = access_->ReadControlBlock(LOC_SFR, where.address & 0xFF, 1, &low, -1);
  if (read != EC_OK) return read;
  // The pair is put into the order a value in memory would have, so TargetOrder needs no special
  // case for it.
  bytes[0] = lowByteFirst_ ? low : high;
  bytes[1] = lowByteFirst_ ? high : low;
  return EC_OK;
}

// Expects bytes in the program's order, as Value2Bytes leaves them for predefined types. For a
// register pair an error on the low byte returns before the high byte is written.
ERRORCODE TTypeTable::WriteValueBytes(AddressInfo where, uint32_t length, unsigned char* bytes) const {
  if (access_ == nullptr) return EC_FAIL;
  if (!IsSfrPair(where, length))
    return access_->WriteControlBlock(where.space, where.address, static_cast<int32_t>(length), bytes, -1);
  // Low byte first, as sdcc's code writes the pair.
  unsigned char low = lowByteFirst_ ? bytes[0] : bytes[1];
  unsigned char high = lowByteFirst_ ? bytes[1] : bytes[0];
  ERRORCODE written = access_->WriteControlBlock(LOC_SFR, where.address & 0xFF, 1, &low, -1);
  return written == EC_OK ? access_->WriteControlBlock(LOC_SFR, where.address >> 8, 1, &high, -1) : written;
}

void TTypeTable::TargetOrder(const TTypeElement& element, unsigned char* bytes) const {
  // The value readers take target bytes high first; a low-first program's
  // bytes are turned round for them (a generic pointer's three bytes too:
  // sdcc's low, high, space become the space, high, low of the others).
  const bool host = element.IsPredefined() && element.payload.predefined.hostOrder != 0;
  const unsigned length = element.TypeLen();
  // Host-order types, single bytes and lengths above 8 stay as they are. A low-first generic
  // pointer 34 12 01 becomes 01 12 34, the form PointerValue takes apart.
  if (lowByteFirst_ && !host && length > 1 && length <= 8) std::reverse(bytes, bytes + length);
}

// On entry the buffer holds the value in host order; on success it holds the bytes to store. The
// target is not written here. Space and address are needed because a bit field has to read its
// surroundings first.
ERRORCODE TTypeTable::Value2Bytes(LOCATE space, uint32_t address, unsigned short id, unsigned char* buffer,
                                  int size) const {
  return ValueToBytes(space, address, id, buffer, size, 0);
}

ERRORCODE TTypeTable::ValueToBytes(LOCATE space, uint32_t address, unsigned short id, unsigned char* buffer, int size,
                                   int depth) const {
  const TTypeElement* element = FindTypeIndex(id);
  if (element == nullptr || buffer == nullptr || depth > kMaxTypeDepth) return EC_FAIL;
  unsigned length = element->TypeLen();
  // The negative case is tested first, since the cast would turn it into a large size.
  if (size < 0 || static_cast<unsigned>(size) < length) return EC_FAIL;
  if (element->IsPredefined()) {
    // The host's low-first bytes are a low-first program's own order.
    if (element->payload.predefined.hostOrder == 0 && !lowByteFirst_) std::reverse(buffer, buffer + length);
    return EC_OK;
  }
  if (element->code != T_BITFIELD) return EC_FAIL;
  const BitFieldForm& field = element->payload.bitField;
  const TTypeElement* base = field.base.type;
  // The base is read into an 8-byte buffer below, so a longer one is refused.
  if (base == nullptr || access_ == nullptr || base->TypeLen() > 8) return EC_FAIL;
  // The bits outside the field, over 16 bits.
  unsigned offset = field.bitOffset;
  // With offset 4 and width 3, below is 0x0F, above starts at bit 7, and keep becomes 0xFF8F. The
  // tests against 32 avoid undefined shifts.
  unsigned top = offset + field.bitWidth;
  uint32_t below = offset >= 32 ? 0xFFFFFFFFu : (1u << offset) - 1;
  uint32_t above = top >= 32 ? 0 : ~((1u << top) - 1);
  uint32_t keep = (below | above) & 0xFFFF;
  uint32_t newValue = 0;
  std::memcpy(&newValue, buffer, std::min<unsigned>(length, 4));
  // The new value moves to its position and is cut to the field: 5 at offset 4 gives 0x50.
  uint32_t fieldBits = (offset >= 32 ? 0 : newValue << offset) & ~keep;
  unsigned char current[8] = {};
  // The neighbouring bits come from the target as it is now. Without this read, storing the field
  // would clear them.
  ERRORCODE read = access_->ReadControlBlock(space, address, base->TypeLen(), current, -1);
  if (read != EC_OK) return read;
  TargetOrder(*base, current);
  ValueUnion now{};
  if (ERRORCODE result = base->SimpleValue(current, &now); result != EC_OK) return result;
  // Continuing the example, a unit of 0x1234 keeps 0x1204, and with the new bits 0x50 it becomes
  // 0x1254.
  uint32_t merged = fieldBits | (now.value & keep);
  unsigned char scratch[8] = {};
  std::memcpy(scratch, &merged, 4);
  // The merged unit is converted once more as a value of the base type, which brings it into the
  // program's byte order. The 8-byte scratch buffer satisfies the size test for the bases let
  // through above.
  ERRORCODE result = ValueToBytes(space, address, base->typeId, scratch, sizeof scratch, depth + 1);
  // The copy is limited by the caller's size, so a buffer of 2 bytes receives just the first 2.
  std::memcpy(buffer, scratch, std::min<std::size_t>(static_cast<std::size_t>(size), sizeof scratch));
  return result;
}
