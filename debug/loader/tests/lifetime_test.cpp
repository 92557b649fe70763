// One program's tables at a time: loaders replaced in either order, type
// tables that outlive or predecease their loaders, and repeated building
// (LeakSanitizer checks that nothing is left behind).
#include <gtest/gtest.h>

#include <string>

#include "debug/loader/tests/TableBuilders.h"

namespace {

TTypeElement* AddStruct(TTypeTable& types, const char* tag) {
  TypeInfo info;
  info.code = T_STRUCT;
  std::strcpy(info.payload.structure.tag, tag);
  info.payload.structure.size = 1;
  info.payload.structure.memberCount = 1;
  info.payload.structure.members = new MemberNode{};
  info.payload.structure.members->type = {types.Pred_type_pointer(T_UCHAR), 3};
  ERRORCODE result = EC_FAIL;
  TTypeElement* element = types.Add_New_Element_And_Get_Id(info, result);
  EXPECT_EQ(result, EC_OK);
  return element;
}

void FillProgram(TLoader& loader, int symbols, int lines) {
  TTableHolder& h = loader.holder;
  ASSERT_EQ(h.symbolTable->Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(h.symbolTable->Add_New_Element(NewScope(1, SK_MODULE, "M")), EC_OK);
  for (int i = 0; i < symbols; ++i)
    ASSERT_EQ(h.symbolTable->Add_New_Element(
                  SymbolEntry(Numbered("s", i).c_str(), i % 2, LOC_XDATA, static_cast<uint32_t>(i * 3))),
              EC_OK);
  for (int i = 0; i < lines; ++i)
    ASSERT_EQ(h.lineTable->Add_New_Element(Line(1, 1, static_cast<uint32_t>(i * 2), static_cast<uint32_t>(i))), EC_OK);
  ASSERT_EQ(h.frameTable->Add_New_Element(FrameInfo{0, 0, static_cast<uint32_t>(lines * 2)}), EC_OK);
  ASSERT_EQ(h.fileTable->Abs_file("prog.omf"), EC_OK);
}

TEST(Lifetime, CountersFollowWhatTheTablesTake) {
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  TLoader loader(&types);
  EXPECT_EQ(CurrentLoader(), &loader);
  FillProgram(loader, 10, 7);
  EXPECT_EQ(loader.holder.RetSymbolNumber(), 10);
  EXPECT_EQ(loader.holder.RetLineNumber(), 7);
  EXPECT_EQ(loader.holder.RetModuleNumber(), 1);
  EXPECT_EQ(loader.holder.GetMainLang(), LT_ASM);
  EXPECT_EQ(loader.holder.typeTable, &types);
}

TEST(Lifetime, AnOldLoaderDeletedAfterANewOneLeavesTheNewProgramAlone) {
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  auto* old = new TLoader(&types);
  FillProgram(*old, 5, 5);
  TTypeElement* oldType = AddStruct(types, "old");
  auto* fresh = new TLoader(&types);
  EXPECT_EQ(CurrentLoader(), fresh);
  FillProgram(*fresh, 5, 5);
  TTypeElement* newType = AddStruct(types, "old");  // equal to the old program's, but not shared
  EXPECT_NE(newType, oldType);
  delete old;
  EXPECT_EQ(CurrentLoader(), fresh);
  // The new program's tables and types are intact.
  fresh->holder.symbolTable->Restart();
  EXPECT_NE(fresh->holder.symbolTable->Find_symbol("s2", 1, 0), nullptr);
  EXPECT_EQ(types.FindTypeIndex(newType->typeId), newType);
  EXPECT_EQ(types.FirstUser(), newType);
  EXPECT_EQ(std::string(newType->payload.structure.tag), "old");
  delete fresh;
  EXPECT_EQ(CurrentLoader(), nullptr);
  EXPECT_EQ(types.FirstUser(), nullptr);
  // Ids keep growing, so an id of a freed type finds nothing.
  EXPECT_EQ(types.RetTypeElement(newType == nullptr ? 0 : 101), nullptr);
  EXPECT_EQ(types.Pred_type_pointer(T_UCHAR)->typeId, 3);
}

TEST(Lifetime, ATypeTableDeletedFirstIsForgottenByItsLoaders) {
  auto* types = new TTypeTable(nullptr, VF_KEIL, LS_C);
  TLoader first(types);
  TLoader second(types);
  AddStruct(*types, "t");
  EXPECT_EQ(RegisteredTypeTable(), types);
  delete types;
  EXPECT_EQ(first.holder.typeTable, nullptr);
  EXPECT_EQ(second.holder.typeTable, nullptr);
  EXPECT_EQ(RegisteredTypeTable(), nullptr);
}  // the loaders' destructors must not touch the deleted table

// A debug session's table made before the last session's table goes (the
// old session is released after the new one starts) stays the registered
// one: the old table's end does not unregister it.
TEST(Lifetime, AnOlderTableDeletedLaterLeavesTheNewerRegistered) {
  auto* older = new TTypeTable(nullptr, VF_KEIL, LS_C);
  TTypeTable newer(nullptr, VF_KEIL, LS_C);
  EXPECT_EQ(RegisteredTypeTable(), &newer);
  delete older;
  EXPECT_EQ(RegisteredTypeTable(), &newer);
}

TEST(Lifetime, ReloadAfterFreeingResolvesTheNewTypes) {
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    TLoader loader(&types);
    types.Update_predefined_type_table(VF_KEIL, LS_C);
    TypeInfo pointer;
    pointer.code = T_POINTER;
    pointer.payload.pointer.target.id = static_cast<uint16_t>(types.NextUserId() + 1);
    pointer.payload.pointer.size = 2;
    ASSERT_EQ(types.Add_New_Element(pointer), EC_OK);
    TTypeElement* p = types.FirstUser();
    TTypeElement* target = AddStruct(types, "later");
    types.TypePass();
    EXPECT_EQ(p->payload.pointer.target.type, target);
  }
}

TEST(Lifetime, RepeatedBuildAndDestroy) {
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  for (int round = 0; round < 20; ++round) {
    TLoader loader(&types);
    FillProgram(loader, 200, 300);
    AddStruct(types, "s");
    loader.holder.symbolTable->Restart();
    loader.holder.symbolTable->FormProcList();
    loader.holder.symbolTable->DefStopAddr(loader.holder.frameTable);
    TLineElement* head = loader.holder.lineTable->head_module;
    ASSERT_EQ(loader.holder.lineTable->ExcludeLine(head), EC_OK);
  }
  EXPECT_EQ(types.FirstUser(), nullptr);
}

// The element chunks of a table that goes are kept for the next one, which
// takes them back instead of new memory; releasing the cache frees them.
TEST(Lifetime, ElementChunksOfAnUnloadedProgramServeTheNext) {
  ReleaseCachedPoolChunks();
  TTypeTable types(nullptr, VF_KEIL, LS_C);
  const int lines = 3 * static_cast<int>(kPoolChunkBytes / sizeof(TLineElement));
  {
    TLoader loader(&types);
    FillProgram(loader, 10, lines);
  }
  std::size_t kept = CachedPoolChunkCount();
  EXPECT_GE(kept, 4u);  // three chunks of lines, one of symbols at least
  {
    TLoader loader(&types);
    FillProgram(loader, 10, lines);
    EXPECT_EQ(CachedPoolChunkCount(), 0u);
    // Elements in reused chunks start out unlinked: both orders are whole.
    int count = 0;
    for (TLineElement* entry = loader.holder.lineTable->head_line_address; entry != nullptr; entry = entry->nextAddress)
      ++count;
    EXPECT_EQ(count, lines);
    count = 0;
    for (TLineElement* entry = loader.holder.lineTable->head_module; entry != nullptr; entry = entry->nextInGroup)
      ++count;
    EXPECT_EQ(count, lines);
  }
  EXPECT_EQ(CachedPoolChunkCount(), kept);
  ReleaseCachedPoolChunks();
  EXPECT_EQ(CachedPoolChunkCount(), 0u);
}

}  // namespace
