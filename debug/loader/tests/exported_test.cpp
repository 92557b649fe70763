// The exported query functions: their answers through the registered target
// and type table, their refusal when nothing is registered, and their C
// names in the library's dynamic symbol table.
#include <cstring>
#include <fstream>
#include <iterator>

#include "debug/loader/tests/LoadSession.h"
#include "debug/loader/tests/RunProgram.h"
#include "debug/loader/tests/TableBuilders.h"

namespace {

// Answers symbol and memory questions as the debugger engine would.
class Target : public TBufferClass {
 public:
  unsigned char memory[256] = {};
  int IsSpaceOnTheFly(LOCATE, int) override { return 1; }
  int GetCommErr() override { return 0; }
  // The space is ignored and addresses wrap after 256 bytes. With a bit number of 0 or more, the
  // first byte is reduced to that bit, so 0x08 with bit 3 gives 1; a negative number leaves the
  // bytes whole.
  ERRORCODE ReadBlock(LOCATE, uint32_t address, int32_t length, unsigned char* buffer, short bit) override {
    for (int32_t i = 0; i < length; ++i) buffer[i] = memory[(address + static_cast<uint32_t>(i)) & 0xFF];
    if (bit >= 0) buffer[0] = (buffer[0] >> bit) & 1;
    return EC_OK;
  }
  // Callers must pass in the kind 255. The type is whatever the running test has put into the type
  // member, and a null pointer unless it set one.
  ERRORCODE FindSymbol(char* name, Info_Union& info, char& kind) override {
    EXPECT_EQ(kind, static_cast<char>(255));
    if (std::strcmp(name, "counter") != 0) return EC_FAIL;
    info.symbol.address = 0x30;
    info.symbol.space = LOC_DATA;
    info.symbol.type = type;
    return EC_OK;
  }
  // Only scope 2 knows this name. The null type makes the caller choose a type on its own.
  ERRORCODE FindLocalSymbol(char* name, unsigned short scope, Info_Union& info) override {
    if (std::strcmp(name, "i") != 0 || scope != 2) return EC_FAIL;
    info.symbol.address = 0x08;
    info.symbol.space = LOC_IDATA;
    info.symbol.type = nullptr;
    return EC_OK;
  }
  // 0xFFFF is the answer for an unknown module name.
  unsigned short SLDFindModuleID(char* name) override { return std::strcmp(name, "MAIN") == 0 ? 1 : 0xFFFF; }
  int SetLineValue(uint32_t* address, uint32_t line, int, int) override {
    if (line != 12) return 0;
    *address = 0x0123;
    return 1;
  }
  LOCATE RetMemorySpaceType(char letter) override { return letter == 'C' ? LOC_CODE : LOC_DATA; }
  LANGSTATE RetLangType() override { return language; }
  int IsBankEnable() override { return banking; }
  unsigned char GetUserBankNumber() override { return 4; }
  int32_t HereSizeMem(LOCATE space) override { return space == LOC_CODEDUMP ? 0x8000 : 0x100; }

  TTypeElement* type = nullptr;
  LANGSTATE language = LS_C;
  int banking = 0;
};

// The target is declared before the type table and so outlives it, which matters because the table
// is built with a pointer to the target.
class Exported : public ::testing::Test {
 protected:
  // The fixture makes no separate registration call: building the table is what lets the exported
  // functions reach both the table and the target.
  void SetUp() override { types = std::make_unique<TTypeTable>(&target, VF_KEIL, LS_C); }
  void TearDown() override {
    // The table goes first, while the target it was given still exists.
    types.reset();
    ResetLoaderRegistrations();
  }
  Target target;
  std::unique_ptr<TTypeTable> types;
};

TEST_F(Exported, TypeNamesAndKeywordSets) {
  short flag = 0;
  char word[16];
  std::strcpy(word, "unsigned");
  // The third argument has to be 1 for a C keyword to be recognised, and the comparison respects
  // case: "Int" is refused, and so is "int" when the argument is 0.
  EXPECT_EQ(ImpCheckTypeName(&flag, word, 1), 1);
  EXPECT_EQ(flag, 0x080);
  std::strcpy(word, "Int");
  EXPECT_EQ(ImpCheckTypeName(&flag, word, 1), 0);
  std::strcpy(word, "int");
  EXPECT_EQ(ImpCheckTypeName(&flag, word, 0), 0);
  EXPECT_EQ(ImpCheckTypeName(nullptr, word, 1), 0);

  // An accepted pair yields both flags together, such as 0x080 and 0x008 giving 0x088. A repeated
  // flag, an empty first flag and pairs that form no type are refused.
  struct Combine {
    short first, second;
    int ok;
    short combined;
  } combos[] = {{0x080, 0x008, 1, 0x088}, {0x010, 0x020, 1, 0x030}, {0x100, 0x010, 0, 0}, {0x004, 0x002, 0, 0},
                {0x040, 0x080, 0, 0},     {0x002, 0x002, 0, 0},     {0x010, 0x008, 0, 0}, {0x200, 0x002, 0, 0},
                {0x020, 0x002, 0, 0},     {0x080, 0x010, 1, 0x090}, {0, 0x002, 0, 0}};
  for (const Combine& c : combos) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << "+" << c.second);
    short combined = 0;
    EXPECT_EQ(ImpValidateTypeName(&combined, c.first, c.second), c.ok);
    if (c.ok != 0) {
      EXPECT_EQ(combined, c.combined);
    }
  }

  // Several flag sets lead to one type: 0x090 and 0x092 both give T_ULONG, so adding 0x002 to a
  // long type changes nothing. 0x080 needs a second flag here to name a type.
  struct IdCase {
    short flags;
    TYPE code;
  } ids[] = {{0x088, T_UCHAR}, {0x090, T_ULONG}, {0x030, T_FLOAT_HOST}, {0x001, T_BIT}, {0x002, T_INT},
             {0x082, T_UINT},  {0x012, T_LONG},  {0x092, T_ULONG},      {0x008, T_CHAR}, {0x040, T_INT},
             {0x100, T_UINT},  {0x200, T_VOID},  {0x004, T_FLOAT_HOST}};
  for (const IdCase& c : ids) {
    SCOPED_TRACE(c.flags);
    // The start value -1 would show up in the comparison if the call reported success without
    // writing an id.
    short id = -1;
    ASSERT_EQ(ImpReturnTypeID(&id, c.flags), 1);
    EXPECT_EQ(id, types->FindTypeID(c.code));
  }
  short id = 0;
  EXPECT_EQ(ImpReturnTypeID(&id, 0x400), 0);
  EXPECT_EQ(ImpReturnTypeID(nullptr, 0x002), 0);
}

TEST_F(Exported, TypePropertiesById) {
  // Ids are looked up by type code, so the checks do not depend on the order in which the table
  // numbers its types.
  uint16_t sint = types->FindTypeID(T_INT);
  uint16_t uchar = types->FindTypeID(T_UCHAR);
  EXPECT_EQ(RetIntegerID(), sint);
  EXPECT_EQ(ImpRetTypeBit(), types->FindTypeID(T_BIT));
  EXPECT_EQ(ImpIsSymbolType(types->FindTypeID(T_CHAR)), 1);
  EXPECT_EQ(IsTypeInt(sint), 1);
  EXPECT_EQ(IsTypeUnsigned(sint), 0);
  EXPECT_EQ(IsTypeUnsigned(uchar), 1);
  EXPECT_EQ(IsTypeBit(types->FindTypeID(T_BIT)), 1);
  EXPECT_EQ(IsTypeFloat(types->FindTypeID(T_FLOAT)), 1);
  EXPECT_EQ(IsTypeConst(types->FindTypeID(T_CONST)), 1);
  EXPECT_EQ(TypeSize(types->FindTypeID(T_ULONG)), 4);
  EXPECT_EQ(ImpIsAddLabel(types->FindTypeID(T_CODELABEL)), 1);
  EXPECT_EQ(RetVendorFormat(), VF_KEIL);
  EXPECT_EQ(RetLangFormat(), LS_C);
  char text[kNameLength];
  EXPECT_EQ(ImpRetTypeName(sint, text), 1);
  EXPECT_STREQ(text, "int");
  EXPECT_EQ(ImpRetTypeName(9999, text), 0);

  TypeInfo info;
  // The layout has to add up: one byte at offset 0 and a two-byte value at offset 1 give the size
  // 3.
  info.code = T_STRUCT;
  std::strcpy(info.payload.structure.tag, "cfg");
  info.payload.structure.size = 3;
  info.payload.structure.memberCount = 2;
  info.payload.structure.members = new MemberNode{0, {types->Pred_type_pointer(T_UCHAR), uchar}, "mode", nullptr};
  info.payload.structure.members->next = new MemberNode{1, {types->Pred_type_pointer(T_UINT), 7}, "rate", nullptr};
  ERRORCODE result = EC_FAIL;
  TTypeElement* cfg = types->Add_New_Element_And_Get_Id(info, result);
  // The lines below read the new element's id, so the test must stop here if none was made.
  ASSERT_NE(cfg, nullptr);
  EXPECT_EQ(IsComplexType(cfg->typeId), 1);
  char member[] = "rate";
  // Members are numbered from 1, so "rate" is number 2 and number 0 is refused. A type that is no
  // structure gives -1, not 0.
  EXPECT_EQ(ImpRetStructElemNum(cfg->typeId, member), 2);
  EXPECT_EQ(ImpRetStructElemNum(sint, member), -1);
  EXPECT_EQ(ImpRetStructElemName(cfg->typeId, text, 2), 1);
  EXPECT_STREQ(text, "rate");  // the member's name, for the watch window's struct values
  EXPECT_EQ(ImpRetStructElemName(cfg->typeId, text, 0), -1);
  StructElemStr element{};
  EXPECT_EQ(FillStructElemInfo(cfg->typeId, 2, &element), 1);
  EXPECT_EQ(element.offset, 1u);
  // This function reports failure with 0, unlike the two member queries above, which use -1.
  EXPECT_EQ(FillStructElemInfo(cfg->typeId, 3, &element), 0);
  EXPECT_EQ(FillStructElemInfo(sint, 1, &element), 0);
  unsigned short found = 0;
  char tag[] = "cfg";
  EXPECT_EQ(RetComplexNameTypeID(tag, &found), 1);
  EXPECT_EQ(found, cfg->typeId);
  TypeInfoStruct typeInfo{};
  EXPECT_EQ(FillTypeInfo(cfg->typeId, &typeInfo), 1);
  EXPECT_EQ(typeInfo.kind, 4);
  EXPECT_EQ(FillTypeInfo(cfg->typeId, nullptr), 0);
  char user[] = "unsigned char";
  // A type name of two words is found as one name, again only when the flag is 1.
  EXPECT_EQ(ImpCheckUserTypeName(user, 1, &found), 1);
  EXPECT_EQ(ImpCheckUserTypeName(user, 0, &found), 0);
}

TEST_F(Exported, SymbolsValuesAndLines) {
  target.type = types->Pred_type_pointer(T_UINT);
  // The identifier queries fill two places: the address first, then the memory space.
  int place[2] = {};
  short typeId = 0;
  char counter[] = "counter", missing[] = "missing", local[] = "i";
  EXPECT_EQ(ImpRetIdentInfo(counter, place, &typeId, 0, 0), 1);
  EXPECT_EQ(place[0], 0x30);
  EXPECT_EQ(place[1], LOC_DATA);
  EXPECT_EQ(typeId, target.type->typeId);
  EXPECT_EQ(ImpRetIdentInfo(missing, place, &typeId, 0, 0), 0);  // not found is not found
  // The last two arguments choose the lookup: 0 and 0 ask for a global symbol, 1 and 2 for a local
  // one in scope 2. The same name in scope 3 is not found.
  EXPECT_EQ(ImpRetIdentInfo(local, place, &typeId, 1, 2), 1);
  EXPECT_EQ(place[1], LOC_IDATA);
  EXPECT_EQ(typeId, types->DefaultSpaceType(LOC_IDATA));  // no type element: the space's default
  EXPECT_EQ(ImpRetIdentInfo(local, place, &typeId, 1, 3), 0);
  EXPECT_EQ(ImpRetIdentInfo(counter, nullptr, &typeId, 0, 0), 0);
  EXPECT_EQ(ImpTakeIdentAddr(counter, place), 1);
  EXPECT_EQ(ImpTakeIdentAddr(missing, place), 0);

  // Two-byte values are read with the high byte first, so 0x12 followed by 0x34 gives 0x1234.
  target.memory[0x30] = 0x12;
  target.memory[0x31] = 0x34;
  target.memory[0x20] = 0x08;
  ValueUnion value{};
  int error = -1;
  EXPECT_EQ(ImpAcceptValue(target.type->typeId, 0x30, LOC_DATA, &value, &error), 1);
  EXPECT_EQ(error, EC_OK);
  EXPECT_EQ(value.value, 0x1234u);
  // An id that is not in the table fails with its own error code, which callers can tell from a
  // failed read.
  EXPECT_EQ(ImpAcceptValue(9999, 0x30, LOC_DATA, &value, &error), 0);
  EXPECT_EQ(error, EC_NOVALUE);
  int bit = -1;
  // The byte at 0x20 is 0x08, so bit 3 is 1 and bit 2 is 0. Bit 8 is refused, since a byte has
  // bits 0 to 7.
  EXPECT_EQ(ImpRetBitValue(3, 0x20, LOC_DATA, &bit, &error), 1);
  EXPECT_EQ(bit, 1);
  EXPECT_EQ(ImpRetBitValue(2, 0x20, LOC_DATA, &bit, &error), 1);
  EXPECT_EQ(bit, 0);
  EXPECT_EQ(ImpRetBitValue(8, 0x20, LOC_DATA, &bit, &error), 0);
  // No bit number is passed. Byte 0x20 holds 0x08, whose lowest bit is clear, yet the answer is 1,
  // so this is not a plain read of bit 0.
  EXPECT_EQ(ImpAcceptBitValue(0x20, LOC_DATA, &bit, &error), 1);
  EXPECT_EQ(bit, 1);

  int id = 0;
  char mainName[] = "MAIN";
  EXPECT_EQ(ImpRetModuleId(mainName, &id), 1);
  EXPECT_EQ(id, 1);
  // The call succeeds even though no procedure is found, so callers have to look at the id as
  // well. Only the negative module number makes it fail.
  EXPECT_EQ(ImpRetProcId(mainName, 1, &id), 1);
  EXPECT_EQ(id, 0xFFFF);  // the base target knows no procedure
  EXPECT_EQ(ImpRetProcId(mainName, -1, &id), 0);
  AddressInfo where{0, LOC_NONE};
  EXPECT_EQ(ImpRetModuleLine(&where, 12, &typeId, 1, 1), 1);
  EXPECT_EQ(where.address, 0x0123u);
  EXPECT_EQ(where.space, LOC_CODE);
  EXPECT_EQ(typeId, types->FindTypeID(T_CODELABEL));
  EXPECT_EQ(ImpRetModuleLine(&where, 13, &typeId, 1, 1), 0);
}

TEST_F(Exported, SpacesLanguagesAndBanks) {
  EXPECT_EQ(ImpValidCodeSpace('C'), 1);
  // The target maps letters other than C to the data space, which is why D is no code space.
  EXPECT_EQ(ImpValidCodeSpace('D'), 0);
  EXPECT_EQ(ImpRetCodeDumpID(), 16);
  EXPECT_EQ(ImpRetSpaceID('C'), LOC_CODE);
  EXPECT_EQ(ImpRetSpaceSize(LOC_DATA), 0x100);
  EXPECT_EQ(ImpRetSpaceType(LOC_BIT), types->FindTypeID(T_BIT));
  EXPECT_EQ(ImpIsSpaceOnTheFly(LOC_DATA), 1);
  EXPECT_EQ(ImpIsLangC(), 1);
  // The language queries follow the target's current answer, not the LS_C with which the type
  // table was built.
  target.language = LS_ASM;
  EXPECT_EQ(ImpIsLangASM(), 1);
  EXPECT_EQ(ImpIsLangC(), 0);
  EXPECT_EQ(ImpConv2PhAddr(2, 0x9000), 0x9000u);  // no banking
  // The same conversion is asked with banking off and then on, so the changed result comes from
  // this switch alone.
  target.banking = 1;
  EXPECT_EQ(ImpIsBankingValid(), 1);
  EXPECT_EQ(ImpConv2PhAddr(2, 0x9000), 0x31000u);
  // The target reports 4 banks, and numbers count from 0, so 3 is the last valid one.
  EXPECT_EQ(ImpValidSegNum(3), 1);
  EXPECT_EQ(ImpValidSegNum(4), 0);
  EXPECT_EQ(ImpRetPointToSpace(), 0);
  EXPECT_EQ(RetTypeWithAttr(), 0);
}

TEST(ExportedUnregistered, EveryFunctionFailsWithoutATargetOrTypeTable) {
  // This test does without the fixture, which would register a target and a table, and clears what
  // may still be registered.
  ResetLoaderRegistrations();
  short flag = 0, id = 0;
  int place[2] = {}, value = 0, error = 0, moduleId = 0;
  char name[] = "counter";
  ValueUnion result{};
  AddressInfo where{0, LOC_NONE};
  LOCATE space = LOC_NONE;
  uint32_t address = 0;
  unsigned short typeId = 0;
  EXPECT_EQ(ImpReturnTypeID(&id, 0x002), 0);
  EXPECT_EQ(ImpCheckUserTypeName(name, 1, &typeId), 0);
  EXPECT_EQ(ImpRetIdentInfo(name, place, &flag, 0, 0), 0);
  EXPECT_EQ(ImpTakeIdentAddr(name, place), 0);
  EXPECT_EQ(ImpRetBitValue(1, 0, LOC_DATA, &value, &error), 0);
  EXPECT_EQ(ImpAcceptValue(6, 0, LOC_DATA, &result, &error), 0);
  EXPECT_EQ(ImpAcceptAddress(6, 0, 0, LOC_DATA, &result, &error), 0);
  EXPECT_EQ(ImpRetModuleId(name, &moduleId), 0);
  EXPECT_EQ(ImpRetModuleLine(&where, 1, &flag, 1, 1), 0);
  EXPECT_EQ(ImpRetBitAddress(LOC_DATA, 0x20, 1, &space, &address), 0);
  EXPECT_EQ(TypeSize(6), 0);
  EXPECT_EQ(IsTypeUnsigned(6), 0);
  EXPECT_EQ(ImpRetStructElemNum(6, name), -1);
  EXPECT_EQ(ImpIsSpaceOnTheFly(LOC_DATA), 0);
  EXPECT_EQ(ImpIsBankingValid(), 0);
  EXPECT_EQ(ImpValidSegNum(0), 0);
  // The conversion has no failure value: without a target it hands the address back unchanged.
  EXPECT_EQ(ImpConv2PhAddr(1, 0x1234), 0x1234u);
  EXPECT_EQ(RetVendorFormat(), 0);
}

TEST(ExportedNames, TheLibraryExportsEveryQueryWithItsCName) {
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's listing.
  std::string listing = ::testing::TempDir() + "/loader_nm_" + std::to_string(::getpid()) + ".txt";
  ASSERT_EQ(RunProgram({"nm", "-D", "--defined-only", LOADER_LIBRARY_FILE}, listing), 0);
  std::ifstream in(listing);
  std::string text(std::istreambuf_iterator<char>(in), {});
  for (const char* name :
       {"RetVendorFormat", "RetLangFormat", "RetExprFormat", "ImpIsLangC", "ImpIsLangPLM", "ImpIsLangASM",
        "PrintAddress", "PrintAddressG", "ImpCheckTypeName", "ImpCheckUserTypeName", "ImpValidateTypeName",
        "ImpReturnTypeID", "RetIntegerID", "ImpRetTypeBit", "ImpIsSymbolType", "IsTypeBit", "IsTypeInt",
        "IsTypeFloat", "IsTypeConst", "IsTypeUnsigned", "TypeSize", "IsComplexType", "IsPointerType",
        "ImpIsAddLabel", "FillTypeInfo", "FillStructElemInfo", "ImpRetStructElemNum", "ImpRetStructElemName",
        "RetComplexNameTypeID", "ImpRetArrayDim", "ImpRetTypeName", "ImpRetIdentInfo", "ImpTakeIdentAddr",
        "ImpRetBitValue", "ImpAcceptBitValue", "ImpAcceptValue", "ImpAcceptAddress", "ImpRetModuleId",
        "ImpRetProcId", "ImpRetModuleLine", "ImpRetBitAddress", "ImpRetSpaceID", "ImpRetSpaceName",
        "ImpRetSpaceSize", "ImpRetSpaceType", "ImpValidCodeSpace", "ImpRetCodeDumpID", "ImpIsSpaceOnTheFly",
        "ImpIsBankingValid", "ImpValidSegNum", "ImpConv2PhAddr", "ImpRetPointToSpace", "RetTypeWithAttr"}) {
    SCOPED_TRACE(name);
    // In nm's output T marks a global symbol in the code section. The blank before the name rules
    // out a mangled C++ name, and the line end keeps PrintAddressG from passing for PrintAddress.
    EXPECT_NE(text.find(std::string(" T ") + name + "\n"), std::string::npos);
  }
  std::remove(listing.c_str());
}

}  // namespace
