// The type table: predefined sets, user types and their de-duplication, the
// resolution passes, type texts, typed values and typed input.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "debug/loader/tests/TableBuilders.h"

namespace {

// Target memory of a few bytes at each address, for typed reads.
class FakeTarget : public TBufferClass {
 public:
  // Reading an address that was never set yields 0, because the map's operator[] inserts a zero
  // byte for it.
  std::map<uint32_t, unsigned char> bytes;
  // Anything but EC_OK is returned before a byte is copied, so a refused read leaves the caller's
  // buffer as it was.
  ERRORCODE refuse = EC_OK;
  int IsSpaceOnTheFly(LOCATE, int) override { return 1; }
  int GetCommErr() override { return 0; }
  ERRORCODE ReadBlock(LOCATE, uint32_t address, int32_t length, unsigned char* buffer, short) override {
    if (refuse != EC_OK) return refuse;
    for (int32_t i = 0; i < length; ++i) buffer[i] = bytes[address + static_cast<uint32_t>(i)];
    return EC_OK;
  }
};

// A null target gives a null type with id 0, the unresolved form; a test may then fill in the id
// alone to imitate a forward reference.
TypeInfo PointerTo(TTypeElement* target, uint8_t size = 2, LOCATE space = LOC_XDATA, uint8_t format = 0) {
  TypeInfo info;
  info.code = T_POINTER;
  info.payload.pointer = PointerForm{{target, target != nullptr ? target->typeId : uint16_t{0}}, size, space, format, 0};
  return info;
}

// Builds the dimension list on the heap, first dimension first. The element must not be null. Once
// the description is added, the list belongs to the table, which frees it when an equal type
// already exists.
TypeInfo ArrayOf(TTypeElement* element, std::vector<uint16_t> dims) {
  TypeInfo info;
  info.code = T_ARRAY;
  info.payload.array.dimensionCount = static_cast<uint8_t>(dims.size());
  info.payload.array.element = {element, element->typeId};
  DimensionNode** tail = &info.payload.array.dimensions;
  for (uint16_t d : dims) {
    *tail = new DimensionNode{d, nullptr};
    // The tail moves to the new node's next field, so {2, 3} links as 2 then 3 without a special
    // case for the first node.
    tail = &(*tail)->next;
  }
  return info;
}

TypeInfo BitField(TTypeElement* base, uint8_t offset, uint8_t width) {
  TypeInfo info;
  info.code = T_BITFIELD;
  info.payload.bitField = BitFieldForm{{base, base != nullptr ? base->typeId : uint16_t{0}}, offset, width};
  return info;
}

TypeInfo Spaced(TTypeElement* base, LOCATE space) {
  TypeInfo info;
  info.code = T_SPACED;
  info.payload.spaced = SpacedForm{space, {base, base->typeId}};
  return info;
}

// The size is taken as given and is not derived from the members, so a test can describe a forward
// declaration with size 0 and no members. A null member type becomes an unresolved reference with
// id 0.
TypeInfo Struct(const char* tag, uint16_t size, std::vector<std::pair<const char*, TTypeElement*>> members,
                TYPE code = T_STRUCT) {
  TypeInfo info;
  info.code = code;
  std::strcpy(info.payload.structure.tag, tag);
  info.payload.structure.size = size;
  info.payload.structure.memberCount = static_cast<uint16_t>(members.size());
  MemberNode** tail = &info.payload.structure.members;
  int32_t offset = 0;
  for (auto& [name, type] : members) {
    MemberNode* m = new MemberNode{};
    // Offsets simply count 0, 1, 2 whatever the member sizes are; tests that need a real position
    // overwrite them afterwards.
    m->offset = offset++;
    m->type = {type, type != nullptr ? type->typeId : uint16_t{0}};
    std::strcpy(m->name, name);
    *tail = m;
    tail = &m->next;
  }
  return info;
}

// Returns the element that stands for the description, which may be one recorded earlier, since
// the table shares equal types. Adding a duplicate therefore still counts as EC_OK.
TTypeElement* Add(TTypeTable& table, TypeInfo info) {
  ERRORCODE result = EC_FAIL;
  TTypeElement* element = table.Add_New_Element_And_Get_Id(info, result);
  EXPECT_EQ(result, EC_OK);
  return element;
}

std::string TextOf(const TTypeElement* type) {
  std::string text;
  type->Type(text);
  return text;
}

// The same type code can differ in size, name and attributes by vendor and language: T_DOUBLE has
// 4 bytes under VF_KEIL but 8 under VF_IAR, and T_CHAR is "char" in C but "byte" in PL/M.
TEST(PredefinedTypes, SetsByVendorAndLanguage) {
  struct Case {
    VENDORFORMAT vendor;
    LANGSTATE language;
    TYPE code;
    uint16_t size;
    const char* name;
    uint16_t attributes;
  } cases[] = {
      {VF_KEIL, LS_C, T_DOUBLE, 4, "double", 0x08},     {VF_IAR, LS_C, T_DOUBLE, 8, "double", 0x08},
      {VF_IAR_BANKED, LS_C, T_LDOUBLE, 8, "long double", 0x08},
      {VF_KEIL, LS_C, T_CHAR, 1, "char", 0x06},         {VF_KEIL, LS_PLM, T_CHAR, 1, "byte", 0x04},
      {VF_KEIL, LS_ASM, T_UNTYPED, 2, "equ", 0x24},      {VF_IAR, LS_ASM, T_UNTYPED, 2, "untyped", 0x24},
      {VF_KEIL, LS_C, T_VOID, 0, "void", 0x01},          {VF_BSO_OMF, LS_C, T_UINT, 2, "unsigned int", 0x04},
      {VF_KEIL, LS_PLM, T_ULONG, 4, "dword", 0x04},      {VF_KEIL, LS_C, T_CONST, 2, "const", 0x24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vendor << "/" << c.language << " code " << c.code);
    // A null access object is enough here, because nothing in this test reads target memory.
    TTypeTable table(nullptr, c.vendor, c.language);
    TTypeElement* type = table.Pred_type_pointer(c.code);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->payload.predefined.size, c.size);
    EXPECT_STREQ(type->payload.predefined.name, c.name);
    EXPECT_EQ(type->payload.predefined.attributes, c.attributes);
  }
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  int count = 0;
  // Ids run without gaps from 0 in list order, so the 24 predefined types hold 0 to 23, and
  // resource number n describes id n - 1.
  for (TTypeElement* e = table.First(); e != nullptr; e = e->next, ++count) EXPECT_EQ(e->typeId, count);
  EXPECT_EQ(count, 24);
  EXPECT_EQ(table.FindTypeIndex(16)->code, T_VOID);  // record 17
  EXPECT_EQ(table.FindTypeIndex(23)->code, T_CONST);
  // User types start at 100, which leaves a gap after the predefined ids; a lookup inside that gap
  // finds nothing.
  EXPECT_EQ(table.NextUserId(), 100);
}

// User types hold direct pointers to predefined elements, so a change of vendor or language must
// rewrite the payload in place. Replacing the elements would leave those pointers dangling.
TEST(PredefinedTypes, RefreshReplacesPayloadsAndKeepsElements) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TTypeElement* dbl = table.Pred_type_pointer(T_DOUBLE);
  EXPECT_EQ(dbl->payload.predefined.size, 4);
  EXPECT_EQ(table.Update_predefined_type_table(VF_IAR, LS_C), EC_OK);
  EXPECT_EQ(table.Pred_type_pointer(T_DOUBLE), dbl);
  EXPECT_EQ(dbl->payload.predefined.size, 8);
  EXPECT_EQ(table.RetVendor(), VF_IAR);
  EXPECT_EQ(table.Update_predefined_type_table(VF_KEIL, LS_PLM), EC_OK);
  EXPECT_STREQ(table.Pred_type_pointer(T_INT)->payload.predefined.name, "word");
  EXPECT_EQ(table.RetLang(), LS_PLM);
  // The set has 24 records numbered from 1, so 25 is the first number past its end and must give
  // null bytes.
  EXPECT_EQ(FindPredefinedTypeResource("KEIL_TYPE_C_25").bytes, nullptr);
  PredefinedTypeRecord record = FindPredefinedTypeResource("KEIL_TYPE_C_1");
  ASSERT_NE(record.bytes, nullptr);
  EXPECT_EQ(record.size, 10u + 8u);  // u32 code, three u16, "untyped" and its NUL
}

TEST(TypeTexts, EveryKind) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TTypeElement* uchar = table.Pred_type_pointer(T_UCHAR);
  TTypeElement* sint = table.Pred_type_pointer(T_INT);
  TTypeElement* uint = table.Pred_type_pointer(T_UINT);
  TTypeElement* chr = table.Pred_type_pointer(T_CHAR);
  TypeInfo function;
  function.code = T_FUNCTION;
  function.payload.function.result = {sint, sint->typeId};
  TypeInfo alias;
  alias.code = T_ALIAS;
  alias.payload.alias.base = {uint, uint->typeId};
  std::strcpy(alias.payload.alias.name, "WORD16");
  TypeInfo unknown;
  unknown.code = static_cast<TYPE>(37);
  // The texts are compared exactly, trailing blanks included. Some rows hold special cases: an
  // alias prints its base and not its own name, a struct tagged "NULL" prints without a tag,
  // LOC_BIT adds no prefix, and LOC_DEFDATA prints as "data".
  struct Case {
    TTypeElement* type;
    const char* text;
  } cases[] = {
      {uchar, "unsigned char"},
      {Add(table, PointerTo(uchar)), "unsigned char* "},
      {Add(table, ArrayOf(sint, {10})), "int [10]  "},
      {Add(table, ArrayOf(chr, {2, 3})), "char [2] [3]  "},
      {Add(table, Spaced(chr, LOC_XDATA)), "xdata char"},
      {Add(table, Spaced(chr, LOC_IDATA)), "idata char"},
      {Add(table, Spaced(chr, LOC_BIT)), "char"},
      {Add(table, Spaced(chr, LOC_DEFDATA)), "data char"},
      {Add(table, Spaced(chr, LOC_CODE)), "code char"},
      {Add(table, Spaced(chr, LOC_NONE)), "undef char"},
      {Add(table, function), "int () "},
      {Add(table, Struct("point", 2, {{"x", chr}, {"y", chr}})), "Struct point"},
      {Add(table, Struct("NULL", 2, {{"x", chr}})), "Struct "},
      {Add(table, Struct("u", 2, {{"a", chr}, {"b", sint}}, T_UNION)), "Union u"},
      {Add(table, BitField(uint, 0, 3)), ":unsigned int3"},
      {Add(table, alias), "unsigned int"},
      {Add(table, PointerTo(nullptr)), "NULL* "},
      {Add(table, unknown), "???? "},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.type, nullptr);
    EXPECT_EQ(TextOf(c.type), c.text);
  }
  char text[kNameLength];
  // The short texts pick rows by index, so a row inserted above index 14 of the table shifts these
  // checks onto other types. PrintTypeEv words things differently from Type: the same bit field is
  // "unsigned int : 3 " here and ":unsigned int3" there.
  EXPECT_EQ(cases[14].type->PrintTypeEv(text), 1);
  EXPECT_STREQ(text, "unsigned int : 3 ");
  EXPECT_EQ(cases[11].type->PrintTypeEv(text), 1);
  EXPECT_STREQ(text, "struct point");
  EXPECT_EQ(cases[10].type->PrintTypeEv(text), 1);
  EXPECT_STREQ(text, "int () ");
  EXPECT_EQ(cases[1].type->PrintTypeEv(text), 0);  // pointers have no short text
  // An id that names no element is reported by the return value 0, just like a type without a
  // short text.
  EXPECT_EQ(table.PrintTypeEv(9999, text), 0);
}

TEST(TypeTexts, SelfReferenceEndsInsteadOfRecursingForever) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TTypeElement* alias = Add(table, Spaced(table.Pred_type_pointer(T_CHAR), LOC_XDATA));
  alias->payload.spaced.base = {alias, alias->typeId};  // a broken file could do this
  std::string text = TextOf(alias);
  EXPECT_NE(text.find("NULL"), std::string::npos);
  // The length of an endless chain comes out as 0, while the code falls back to the qualifier's
  // own T_SPACED because no underlying type is ever reached.
  EXPECT_EQ(alias->TypeLen(), 0);
  EXPECT_EQ(alias->TypeCode(), T_SPACED);
}

// An array's length is the product of its dimensions and the element length: 2 * 3 * 2 gives 12.
// Qualifiers and bit fields take the length of their base, while pointers and structs report their
// stored size, so the struct gives 7 although its one member is a 2-byte int.
TEST(TypeLengths, ProductsAndBases) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TTypeElement* sint = table.Pred_type_pointer(T_INT);
  EXPECT_EQ(Add(table, ArrayOf(sint, {10}))->TypeLen(), 20);
  EXPECT_EQ(Add(table, ArrayOf(sint, {2, 3}))->TypeLen(), 12);
  EXPECT_EQ(Add(table, PointerTo(sint, 3, LOC_NONE, PF_GENERIC))->TypeLen(), 3);
  EXPECT_EQ(Add(table, Spaced(sint, LOC_XDATA))->TypeLen(), 2);
  EXPECT_EQ(Add(table, BitField(table.Pred_type_pointer(T_UCHAR), 1, 2))->TypeLen(), 1);
  EXPECT_EQ(Add(table, Struct("s", 7, {{"a", sint}}))->TypeLen(), 7);
  TypeInfo function;
  function.code = T_FUNCTION;
  EXPECT_EQ(Add(table, function)->TypeLen(), 2);
}

// Each pair below differs in a single field, so leaving any one of these fields out of the
// comparison would merge types that must stay apart.
TEST(TypeDedup, EqualTypesAreSharedFieldByField) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TTypeElement* sint = table.Pred_type_pointer(T_INT);
  TTypeElement* uchar = table.Pred_type_pointer(T_UCHAR);
  TTypeElement* array = Add(table, ArrayOf(sint, {10}));
  EXPECT_EQ(Add(table, ArrayOf(sint, {10})), array);          // the new dimension list is freed
  EXPECT_NE(Add(table, ArrayOf(sint, {11})), array);
  // The dimensions {10} and {10, 1} describe the same 20 bytes, so equal length must not be enough
  // for a match.
  EXPECT_NE(Add(table, ArrayOf(sint, {10, 1})), array);
  EXPECT_NE(Add(table, ArrayOf(uchar, {10})), array);
  TTypeElement* pointer = Add(table, PointerTo(uchar, 2, LOC_XDATA));
  EXPECT_EQ(Add(table, PointerTo(uchar, 2, LOC_XDATA)), pointer);
  EXPECT_NE(Add(table, PointerTo(uchar, 1, LOC_XDATA)), pointer);
  EXPECT_NE(Add(table, PointerTo(uchar, 2, LOC_IDATA)), pointer);
  // Two pointers with no target may later resolve to different types, so sharing one element would
  // tie them together too early.
  EXPECT_NE(Add(table, PointerTo(nullptr)), Add(table, PointerTo(nullptr)));  // unresolved pointers never share
  // Bit fields that differ only in width: a byte compare of padded records could call them equal.
  TTypeElement* field = Add(table, BitField(uchar, 2, 3));
  EXPECT_EQ(Add(table, BitField(uchar, 2, 3)), field);
  EXPECT_NE(Add(table, BitField(uchar, 2, 4)), field);
  EXPECT_NE(Add(table, BitField(uchar, 3, 3)), field);
  // A bit offset of 0xFF does not survive as a position: the returned element carries offset 0.
  TypeInfo marked = BitField(uchar, 0xFF, 3);
  ERRORCODE result = EC_FAIL;
  TTypeElement* fresh = table.Add_New_Element_And_Get_Id(marked, result);
  EXPECT_NE(fresh, field);
  EXPECT_EQ(fresh->payload.bitField.bitOffset, 0);
  TTypeElement* xchar = Add(table, Spaced(uchar, LOC_XDATA));
  EXPECT_EQ(Add(table, Spaced(uchar, LOC_XDATA)), xchar);
  EXPECT_NE(Add(table, Spaced(uchar, LOC_CODE)), xchar);
  TTypeElement* point = Add(table, Struct("point", 2, {{"x", uchar}, {"y", uchar}}));
  EXPECT_EQ(Add(table, Struct("point", 2, {{"x", uchar}, {"y", uchar}})), point);
  // Member names count as well as member types, and the next check shows the same for the tag.
  EXPECT_NE(Add(table, Struct("point", 2, {{"x", uchar}, {"z", uchar}})), point);
  EXPECT_NE(Add(table, Struct("pixel", 2, {{"x", uchar}, {"y", uchar}})), point);
  TypeInfo alias;
  alias.code = T_ALIAS;
  alias.payload.alias.base = {uchar, uchar->typeId};
  TypeInfo alias2 = alias;
  // The two aliases are identical, yet each gets its own element; aliases are not shared the way
  // the types above are.
  EXPECT_NE(Add(table, alias), Add(table, alias2));
  TypeInfo predefined;
  predefined.code = T_UINT;
  // Adding a description with a predefined code leads back to the existing predefined element
  // instead of a user copy.
  EXPECT_EQ(Add(table, predefined), table.Pred_type_pointer(T_UINT));
}

// A list node that points to itself is read again before its inner pointer is resolved. The
// unresolved pointer has to count as equal to the recorded one, or each repeat of the declaration
// would add another "node".
TEST(TypeDedup, SelfReferencingStructMatchesTheRecordedOne) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TTypeElement* node = Add(table, Struct("node", 4, {{"value", table.Pred_type_pointer(T_INT)}, {"next", nullptr}}));
  TTypeElement* link = Add(table, PointerTo(node));
  // The pointer can only be built once the struct exists, so the member is patched afterwards to
  // close the loop from node to link and back.
  node->payload.structure.members->next->type = {link, link->typeId};
  TTypeElement* unresolvedLink = Add(table, PointerTo(nullptr));
  TTypeElement* again =
      Add(table, Struct("node", 4, {{"value", table.Pred_type_pointer(T_INT)}, {"next", unresolvedLink}}));
  EXPECT_EQ(again, node);
}

TEST(TypeIds, LookupsAndQueries) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TTypeElement* uchar = table.Pred_type_pointer(T_UCHAR);
  // Both structs share the tag "cfg"; this one, with size 0 and no members, stands for a forward
  // declaration, and lookups by tag must settle on the full one.
  TTypeElement* forward = Add(table, Struct("cfg", 0, {}));
  TTypeElement* full = Add(table, Struct("cfg", 3, {{"mode", uchar}, {"rate", table.Pred_type_pointer(T_UINT)}}));
  EXPECT_EQ(table.FindTypeID(T_STRUCT), full->typeId);  // the forward declaration is passed over
  EXPECT_NE(forward, full);
  unsigned short id = 0;
  TYPE code = T_UNTYPED;
  EXPECT_EQ(table.FindTypeID("cfg", &id, &code), 1);
  EXPECT_EQ(id, full->typeId);
  EXPECT_EQ(table.FindStructTypeID("cfg", &id), 1);
  // The struct tag is not found through this call, while the predefined name on the next line is.
  // A result of 0 means not found.
  EXPECT_EQ(table.FindUserTypeID("cfg", &id), 0);
  EXPECT_EQ(table.FindUserTypeID("unsigned char", &id), 1);
  EXPECT_EQ(id, uchar->typeId);
  // Names are compared with case, so a capital U is enough to miss.
  EXPECT_EQ(table.FindTypeID("Unsigned char", &id, &code), 0);
  TypeInfo alias;
  alias.code = T_ALIAS;
  alias.payload.alias.base = {full, full->typeId};
  std::strcpy(alias.payload.alias.name, "CFG");
  Add(table, alias);
  // Looking up an alias yields the type behind it: the id and code are those of the struct, not of
  // the alias element.
  EXPECT_EQ(table.FindTypeID("CFG", &id, &code), 1);
  EXPECT_EQ(id, full->typeId);
  EXPECT_EQ(code, T_STRUCT);

  // Component numbers start at 1, so "rate", the second member, is 2. Both an unknown name and a
  // type that is not a struct give -1.
  EXPECT_EQ(table.StructCompNum(full->typeId, "rate"), 2);
  EXPECT_EQ(table.StructCompNum(full->typeId, "Rate"), -1);
  EXPECT_EQ(table.StructCompNum(uchar->typeId, "rate"), -1);
  StructElemStr member{};
  EXPECT_EQ(table.FillStructElementInfo(full->typeId, 2, &member), 1);
  EXPECT_EQ(member.offset, 1u);
  EXPECT_EQ(table.FillStructElementInfo(full->typeId, 3, &member), 0);
  EXPECT_EQ(table.IsTypeStruct(full->typeId), 1);
  EXPECT_EQ(table.RetTypeLen(full->typeId), 3);
  EXPECT_EQ(table.RetTypeLen(9999), 0);
  EXPECT_EQ(table.RetTypeElement(table.NextUserId()), nullptr);  // an unknown id
  EXPECT_EQ(table.RetTypeElement(50), nullptr);                  // between the sets

  TTypeElement* field = Add(table, BitField(table.Pred_type_pointer(T_INT), 0, 1));
  // A bit field has no properties of its own and answers with those of its base, here the signed
  // int.
  EXPECT_EQ(table.IsTypeProp(field->typeId, TA_SIGNED | TA_INTEGER), 1);
  EXPECT_EQ(table.IsTypeProp(uchar->typeId, TA_SIGNED), 0);
  EXPECT_EQ(table.IsTypeAddr(table.Pred_type_pointer(T_CODELABEL)->typeId), 1);
  // Two pointer levels lead to the unsigned char, so the type information below reports a count of
  // 2 and the id of the final target, not of the inner pointer.
  TTypeElement* pointer = Add(table, PointerTo(Add(table, PointerTo(uchar))));
  EXPECT_EQ(table.IsTypePointer(pointer->typeId), 1);
  TypeInfoStruct info{};
  ASSERT_EQ(table.FillTypeInfo(pointer->typeId, &info), 1);
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.count, 2);
  EXPECT_EQ(info.typeId, uchar->typeId);
  TTypeElement* array = Add(table, ArrayOf(uchar, {4, 5}));
  EXPECT_EQ(table.RetArrayDim(array->typeId, 2), 5);
  // Dimensions are also numbered from 1; asking past the last one gives 0.
  EXPECT_EQ(table.RetArrayDim(array->typeId, 3), 0);
  EXPECT_EQ(table.DefaultSpaceType(LOC_BIT), table.Pred_type_pointer(T_BIT)->typeId);
  EXPECT_EQ(table.DefaultSpaceType(LOC_XDATA), table.Pred_type_pointer(T_BYTE)->typeId);
  TTypeElement* spaced = Add(table, Spaced(uchar, LOC_XDATA));
  EXPECT_EQ(table.RetTypeElement(spaced->typeId), uchar);  // a qualifier answers with its base
  EXPECT_EQ(spaced->TypeLocate(), LOC_XDATA);
}

TEST(TypePasses, ResolveByIdRedirectAndSeparateBitFields) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TTypeElement* uchar = table.Pred_type_pointer(T_UCHAR);
  TypeInfo pending = PointerTo(nullptr);
  // The pointer takes 100, the first user id, so the struct added next gets 101 and this id refers
  // forward to it.
  pending.payload.pointer.target.id = 101;  // the struct that follows
  TTypeElement* pointer = Add(table, pending);
  TTypeElement* forward = Add(table, Struct("later", 0, {}));
  ASSERT_EQ(forward->typeId, 101);
  EXPECT_EQ(pointer->ReturnUndefIndex(), 101);
  // The pass turns ids into element pointers. It has to run after the referenced struct is in the
  // table, since before that there is nothing to find for 101.
  table.TypePass();
  EXPECT_EQ(pointer->payload.pointer.target.type, forward);
  EXPECT_EQ(pointer->ReturnUndefIndex(), 0);

  TTypeElement* full = Add(table, Struct("later", 2, {{"a", uchar}, {"b", uchar}}));
  // References to the forward declaration are moved to the full struct. Pointer and id must change
  // together, or a later resolution by id would lead back to the empty one.
  table.FixupTypeTable(forward, full);
  EXPECT_EQ(pointer->payload.pointer.target.type, full);
  EXPECT_EQ(pointer->payload.pointer.target.id, full->typeId);

  // Both members share this one bit-field element, because equal bit fields are stored once. That
  // is why a position found in one member cannot be written into the shared type.
  TTypeElement* field = Add(table, BitField(table.Pred_type_pointer(T_UINT), 0, 3));
  TTypeElement* flags = Add(table, Struct("flags", 2, {{"lo", field}, {"hi", field}}));
  flags->payload.structure.members->next->offset = 5;  // bit position 5 in the low byte
  // With null arguments there is nothing to redirect, and the pass still separates the bit fields:
  // "hi" gets its own element with bit offset 5, its member offset returns to 0, and "lo" keeps
  // the shared one.
  table.FixupTypeTable(nullptr, nullptr);
  const MemberNode* hi = flags->payload.structure.members->next;
  EXPECT_EQ(hi->offset, 0);
  ASSERT_NE(hi->type.type, field);
  EXPECT_EQ(hi->type.type->payload.bitField.bitOffset, 5);
  EXPECT_EQ(hi->type.type->payload.bitField.bitWidth, 3);
  EXPECT_EQ(flags->payload.structure.members->type.type, field);

  TTypeElement* loose = Add(table, PointerTo(nullptr));
  loose->payload.pointer.target.id = uchar->typeId;
  // This pass also resolves by id: the pointer was given only the number of the unsigned char and
  // ends up with the element.
  table.RedefineTypeTable();
  EXPECT_EQ(loose->payload.pointer.target.type, uchar);
}

TEST(TypedValues, SimplePointerAndReverse) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  ValueUnion value{};
  const unsigned char be[] = {0x12, 0x34, 0x56, 0x78};
  // Target order puts the high byte first, so 12 34 reads as 0x1234, and the type's size decides
  // how many of the four bytes are used.
  ASSERT_EQ(table.Pred_type_pointer(T_INT)->SimpleValue(be, &value), EC_OK);
  EXPECT_EQ(value.value, 0x1234u);
  ASSERT_EQ(table.Pred_type_pointer(T_ULONG)->SimpleValue(be, &value), EC_OK);
  EXPECT_EQ(value.value, 0x12345678u);
  float f = 1.5f;
  unsigned char host[4];
  std::memcpy(host, &f, 4);
  ASSERT_EQ(table.Pred_type_pointer(T_FLOAT_HOST)->SimpleValue(host, &value), EC_OK);
  EXPECT_EQ(value.f, 1.5f);
  // The host bytes turned round give the order expected for T_FLOAT, whereas T_FLOAT_HOST takes
  // them as they are; both must give 1.5.
  unsigned char target[4] = {host[3], host[2], host[1], host[0]};
  ASSERT_EQ(table.Pred_type_pointer(T_FLOAT)->SimpleValue(target, &value), EC_OK);
  EXPECT_EQ(value.f, 1.5f);
  EXPECT_EQ(table.Pred_type_pointer(T_VOID)->SimpleValue(be, &value), EC_NOVALUE);

  // The value is the byte shifted right by the offset and masked to the width: offset 3, width 2
  // of 0xFF gives 3. Widths of 32 and 40 keep the whole value, and offsets of 32 or more give 0.
  // Those rows matter because shifting a 32-bit value by 32 or more is undefined in C++.
  struct FieldCase {
    uint8_t offset, width;
    unsigned char byte;
    uint32_t expected;
  } fields[] = {{3, 2, 0xFF, 3}, {0, 1, 0x01, 1}, {7, 1, 0x80, 1}, {0, 8, 0xA5, 0xA5},
                {0, 32, 0xA5, 0xA5}, {0, 40, 0xA5, 0xA5}, {32, 4, 0xFF, 0}, {200, 4, 0xFF, 0}};
  for (const FieldCase& c : fields) {
    SCOPED_TRACE(testing::Message() << int{c.offset} << ":" << int{c.width});
    TTypeElement* field = Add(table, BitField(table.Pred_type_pointer(T_UCHAR), c.offset, c.width));
    unsigned char bytes[4] = {c.byte};
    ASSERT_EQ(field->SimpleValue(bytes, &value), EC_OK);
    EXPECT_EQ(value.value, c.expected);
  }

  TTypeElement* generic = Add(table, PointerTo(table.Pred_type_pointer(T_CHAR), 3, LOC_NONE, PF_GENERIC));
  // In a generic pointer the first byte selects the memory space and the other two form the
  // address, high byte first. Under scheme 1 the bytes 02 12 34 mean address 0x1234 in xdata.
  generic->payload.pointer.tagScheme = 1;
  const unsigned char gp[] = {0x02, 0x12, 0x34};
  ASSERT_EQ(generic->PointerValue(gp, &value), EC_OK);
  EXPECT_EQ(value.space, LOC_XDATA);
  EXPECT_EQ(value.value, 0x1234u);
  // The same bytes are now read low byte first and without a tag: 02 12 gives 0x1202, and the
  // space comes from the pointer type instead of the data.
  TTypeElement* lowFirst = Add(table, PointerTo(table.Pred_type_pointer(T_CHAR), 2, LOC_CODE, PF_LOW_FIRST));
  ASSERT_EQ(lowFirst->PointerValue(gp, &value), EC_OK);
  EXPECT_EQ(value.value, 0x1202u);
  EXPECT_EQ(value.space, LOC_CODE);
  TTypeElement* idata = Add(table, PointerTo(table.Pred_type_pointer(T_CHAR), 1, LOC_IDATA));
  ASSERT_EQ(idata->PointerValue(gp, &value), EC_OK);
  EXPECT_EQ(value.value, 0x02u);
  EXPECT_EQ(table.Pred_type_pointer(T_INT)->PointerValue(gp, &value), EC_NOVALUE);

  // The type's size sets how many bytes are combined, so the same buffer gives two, four or one
  // byte here.
  EXPECT_EQ(table.Pred_type_pointer(T_UINT)->Reverse(be), 0x1234u);
  EXPECT_EQ(table.Pred_type_pointer(T_DWORD)->Reverse(be), 0x12345678u);
  EXPECT_EQ(table.Pred_type_pointer(T_UCHAR)->Reverse(be), 0x12u);
}

TEST(TypedValues, ReadThroughTheTarget) {
  FakeTarget target;
  TTypeTable table(&target, VF_KEIL, LS_C);
  target.bytes[0x30] = 0xAB;
  target.bytes[0x31] = 0xCD;
  target.bytes[0x40] = 0x00;
  target.bytes[0x41] = 0x30;
  ValueUnion value{};
  uint16_t uint = table.Pred_type_pointer(T_UINT)->typeId;
  EXPECT_EQ(table.SimpleTypeValue(uint, {0x30, LOC_DATA}, &value), EC_OK);
  EXPECT_EQ(value.value, 0xABCDu);
  // An unknown id yields EC_NOVALUE, which stays distinct from the target's own read errors tested
  // at the end.
  EXPECT_EQ(table.SimpleTypeValue(9999, {0x30, LOC_DATA}, &value), EC_NOVALUE);
  TTypeElement* pointer = Add(table, PointerTo(table.Pred_type_pointer(T_UINT), 2, LOC_DATA));
  // The bytes 00 30 at address 0x40 give 0x30, the stored pointer itself and not the 0xABCD found
  // where it points.
  EXPECT_EQ(table.PointerTypeValue(pointer->typeId, {0x40, LOC_DATA}, 0, &value), EC_OK);
  EXPECT_EQ(value.value, 0x30u);
  EXPECT_EQ(table.PointerTypeValue(pointer->typeId, {0x40, LOC_DATA}, 2, &value), EC_NOVALUE);
  target.refuse = EC_NOACCESS;
  // The target's error code is passed on unchanged, so a caller can tell a refused read from a
  // type without a value.
  EXPECT_EQ(table.SimpleTypeValue(uint, {0x30, LOC_DATA}, &value), EC_NOACCESS);
}

TEST(TypedValues, Value2BytesOrdersAndMergesBitFields) {
  FakeTarget target;
  TTypeTable table(&target, VF_KEIL, LS_C);
  // The input holds 0x1234 low byte first; the conversion works in place and leaves it in target
  // order, 12 34.
  unsigned char word[2] = {0x34, 0x12};
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0, table.Pred_type_pointer(T_UINT)->typeId, word, 2), EC_OK);
  EXPECT_EQ(word[0], 0x12);
  EXPECT_EQ(word[1], 0x34);
  unsigned char host[4] = {1, 2, 3, 4};
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0, table.Pred_type_pointer(T_FLOAT_HOST)->typeId, host, 4), EC_OK);
  EXPECT_EQ(host[0], 1);  // host-order types stay

  // A destination shorter than the type is never written.
  unsigned char guard[4] = {0x11, 0x22, 0xEE, 0xEE};
  // An unsigned long needs four bytes but only two are offered, so the call must fail before it
  // touches the buffer; the 0xEE bytes would reveal a write past the given length.
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0, table.Pred_type_pointer(T_ULONG)->typeId, guard, 2), EC_FAIL);
  EXPECT_EQ(guard[0], 0x11);
  EXPECT_EQ(guard[2], 0xEE);
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0, 9999, guard, 4), EC_FAIL);
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0, Add(table, PointerTo(nullptr))->typeId, guard, 4), EC_FAIL);

  // Field of 3 bits at bit 2 of an unsigned char whose current value is 0xFF.
  target.bytes[0x20] = 0xFF;
  TTypeElement* field = Add(table, BitField(table.Pred_type_pointer(T_UCHAR), 2, 3));
  // The new value 010 goes to bits 2 to 4: 0xFF without the mask 0x1C is 0xE3, and 0x02 shifted
  // left by 2 adds 0x08, giving 0xEB. The remaining bits come from the target's current byte.
  unsigned char bytes[1] = {0x02};
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0x20, field->typeId, bytes, 1), EC_OK);
  EXPECT_EQ(bytes[0], 0xEB);  // 111 010 11
  // Over an unsigned int (target order): bits 4..11 take 0xAB, the rest stays 0x0000.
  target.bytes[0x22] = 0x00;
  target.bytes[0x23] = 0x00;
  TTypeElement* wide = Add(table, BitField(table.Pred_type_pointer(T_UINT), 4, 8));
  // The value 0xAB shifted left by 4 is 0x0AB0, which is stored high byte first as 0A B0.
  unsigned char two[2] = {0xAB, 0x00};
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0x22, wide->typeId, two, 2), EC_OK);
  EXPECT_EQ(two[0], 0x0A);
  EXPECT_EQ(two[1], 0xB0);
  // Widths and offsets that reach past 32 bits do not shift out of range.
  TTypeElement* huge = Add(table, BitField(table.Pred_type_pointer(T_UCHAR), 40, 40));
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0x20, huge->typeId, bytes, 1), EC_OK);
  // Nothing of the new value lands in the byte, so the target's current 0xFF comes back unchanged
  // in place of the 0xEB left from the earlier call.
  EXPECT_EQ(bytes[0], 0xFF);
  target.refuse = EC_NOACCESS;
  // Merging a bit field needs the current byte first, so a refused read has to fail the whole
  // conversion instead of filling the other bits with guesses.
  EXPECT_EQ(table.Value2Bytes(LOC_DATA, 0x20, field->typeId, bytes, 1), EC_NOACCESS);
}

// One input text with its format and language. The wide flag allows eight significant hex digits
// where four are kept otherwise.
struct ParseCase {
  const char* text;
  EXPRFORMAT format;
  LANGSTATE language;
  bool wide;
  uint32_t value;
};

TEST(TypedInput, NumberParsing) {
  // Digits beyond the limit are dropped from the right, so "0x12345" gives 0x1234, but leading
  // zeros do not count and "0x0001F" stays 0x1F. In C the prefix decides and not the format: "42"
  // under EF_HEX is still decimal. A stray letter restarts a decimal number, so "12a34" gives 34.
  // A format PL/M does not know gives 0xFFFFFFFF.
  const ParseCase cases[] = {
      {"0x1F", EF_HEX, LS_C, false, 31},       {"12a34", EF_DEC, LS_C, false, 34},
      {"42", EF_HEX, LS_C, false, 42},         {"0x12345", EF_HEX, LS_C, false, 0x1234},
      {"0x12345678", EF_HEX, LS_C, true, 0x12345678}, {"0x0001F", EF_HEX, LS_C, false, 0x1F},
      {"0FFh", EF_HEX, LS_ASM, false, 0xFF},   {"1Ah", EF_HEX, LS_ASM, false, 0x1A},
      {"99", EF_DEC, LS_ASM, false, 99},       {"FF", EF_HEX, LS_PLM, false, 0xFF},
      {"10", EF_DEC, LS_PLM, false, 10},       {"10", static_cast<EXPRFORMAT>(2), LS_PLM, false, 0xFFFFFFFF},
      {"$1F", EF_HEX, static_cast<LANGSTATE>(3), false, 0x1F}, {"17", EF_DEC, static_cast<LANGSTATE>(3), false, 17},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInputNumber(c.text, c.format, c.language, c.wide), c.value);
  }
}

TEST(TypedInput, Buffer2ValueWritesTargetBytes) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  unsigned char bytes[4] = {};
  EXPECT_EQ(table.Pred_type_pointer(T_UINT)->Buffer2Value("0x1F2E", bytes, EF_HEX, LS_C), EC_OK);
  EXPECT_EQ(bytes[0], 0x1F);
  EXPECT_EQ(bytes[1], 0x2E);
  // All eight digits must survive, so a four-byte type has to be parsed in the wide form; the
  // narrow one would keep only the first four.
  EXPECT_EQ(table.Pred_type_pointer(T_ULONG)->Buffer2Value("0x01020304", bytes, EF_HEX, LS_C), EC_OK);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[3], 0x04);
  EXPECT_EQ(table.Pred_type_pointer(T_UCHAR)->Buffer2Value("200", bytes, EF_DEC, LS_C), EC_OK);
  EXPECT_EQ(bytes[0], 200);
  EXPECT_EQ(table.Pred_type_pointer(T_FLOAT)->Buffer2Value("2.5", bytes, EF_DEC, LS_C), EC_OK);
  float f = 2.5f;
  unsigned char host[4];
  std::memcpy(host, &f, 4);
  // The first target byte is the last host byte, which shows that the float was turned round and
  // not copied in host order.
  EXPECT_EQ(bytes[0], host[3]);
  // A memory-space qualifier has no input format of its own, so the text is converted by the int
  // behind it and fills two bytes.
  TTypeElement* xint = Add(table, Spaced(table.Pred_type_pointer(T_INT), LOC_XDATA));
  EXPECT_EQ(xint->Buffer2Value("0x0102", bytes, EF_HEX, LS_C), EC_OK);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(Add(table, PointerTo(nullptr))->Buffer2Value("1", bytes, EF_DEC, LS_C), EC_FAIL);
}

TEST(TypeRecords, ReturnTypeInfoCopiesCodeAndId) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  Info_Union info{};
  TTypeElement* type = table.Pred_type_pointer(T_ULONG);
  type->Return_type_info(info);
  EXPECT_EQ(info.type.code, T_ULONG);
  EXPECT_EQ(info.type.typeId, type->typeId);
  PredefinedForm form;
  // The payload is raw bytes, so it is copied into a properly typed object before its fields are
  // read.
  std::memcpy(&form, info.type.payload, sizeof form);
  EXPECT_EQ(form.size, 4);
  EXPECT_STREQ(form.name, "unsigned long");
}

}  // namespace

namespace {

// OMF-251 forms: parameter and member lists come from type lists by id.
TEST(TypePasses, Omf251ListsBecomeParametersAndMembers) {
  TTypeTable table(nullptr, VF_OMF251, LS_C);
  uint16_t uchar = table.Pred_type_pointer(T_UCHAR)->typeId;
  uint16_t uint = table.Pred_type_pointer(T_UINT)->typeId;
  TypeInfo list;
  list.code = T_TYPELIST;
  // Ids are given explicitly, as they would come from a file, and the table must keep them because
  // the function and the struct refer to the list by its number.
  list.typeId = 300;
  list.payload.typeList.count = 2;
  // The array comes from new[] and passes to the table on adding, which clears this pointer; the
  // test must not delete it.
  list.payload.typeList.ids = new uint16_t[2]{uchar, uint};
  ASSERT_EQ(table.Add_New_Element(list), EC_OK);
  EXPECT_EQ(list.payload.typeList.ids, nullptr);  // taken over by the element
  TypeInfo function;
  function.code = T_FUNCTION;
  function.typeId = 301;
  // Only ids are set at this point; the element pointers stay empty until the fix-up pass runs
  // after all three types have been added.
  function.payload.function.result.id = uint;
  function.payload.function.parameterListId = 300;
  ASSERT_EQ(table.Add_New_Element(function), EC_OK);
  TypeInfo structure;
  structure.code = T_STRUCT;
  structure.typeId = 302;
  std::strcpy(structure.payload.structure.tag, "pair");
  // The struct uses the same list as the function, so converting one of them must not use up the
  // list for the other.
  structure.payload.structure.memberListId = 300;
  ASSERT_EQ(table.Add_New_Element(structure), EC_OK);
  // Each list entry becomes one node: ids {uchar, uint} give two parameters for the function and
  // two members for the struct, whose member count is set from the list as well.
  table.FixupTypeTable251();
  TTypeElement* f = table.FindTypeIndex(301);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->payload.function.result.type, table.Pred_type_pointer(T_UINT));
  ASSERT_NE(f->payload.function.parameters, nullptr);
  EXPECT_EQ(f->payload.function.parameters->type.type, table.Pred_type_pointer(T_UCHAR));
  ASSERT_NE(f->payload.function.parameters->next, nullptr);
  EXPECT_EQ(f->payload.function.parameters->next->next, nullptr);
  TTypeElement* s = table.FindTypeIndex(302);
  EXPECT_EQ(s->payload.structure.memberCount, 2);
  EXPECT_EQ(s->payload.structure.members->next->type.type, table.Pred_type_pointer(T_UINT));
  // The highest explicit id was 302, so numbering has to continue at 303 or later to avoid handing
  // out an id twice.
  EXPECT_GE(table.NextUserId(), 303);  // the next id follows the ids met
}

TEST(TypedInput, QualifierChainsEndInsteadOfLooping) {
  TTypeTable table(nullptr, VF_KEIL, LS_C);
  TypeInfo spaced;
  spaced.code = T_SPACED;
  spaced.payload.spaced = SpacedForm{LOC_XDATA, {table.Pred_type_pointer(T_UINT), 7}};
  ERRORCODE result = EC_FAIL;
  TTypeElement* inner = table.Add_New_Element_And_Get_Id(spaced, result);
  TypeInfo alias;
  alias.code = T_ALIAS;
  alias.payload.alias.base = {inner, inner->typeId};
  TTypeElement* outer = table.Add_New_Element_And_Get_Id(alias, result);
  unsigned char bytes[2] = {};
  // The text passes through two qualifiers, alias then xdata, before the unsigned int converts it
  // to 12 34.
  EXPECT_EQ(outer->Buffer2Value("0x1234", bytes, EF_HEX, LS_C), EC_OK);
  EXPECT_EQ(bytes[0], 0x12);
  inner->payload.spaced.base = {outer, outer->typeId};  // a cycle, as a broken file could make
  // With the cycle no base type is ever reached, so the walk has to give up after a bounded number
  // of steps and report EC_FAIL.
  EXPECT_EQ(outer->Buffer2Value("0x1234", bytes, EF_HEX, LS_C), EC_FAIL);
}

}  // namespace
