// The loader: the reader chosen by the vendor, the fix-up rules of each
// vendor, and the vendor registry with its names and file filters.
#include <cstring>

#include "debug/loader/tests/LoadSession.h"
#include "debug/loader/tests/TableBuilders.h"
#include "platform/Platform.h"

namespace {

using Loading = LoadSession;

TEST_F(Loading, VendorsWithoutAReaderAreRefused) {
  OmfBuilder omf;
  // A header and an end are enough for a valid file, as the second loop shows, so a refusal in the
  // first loop can come only from the vendor.
  omf.ModuleHeader("M").ModuleEnd("M");
  std::string path = WriteOmf(omf);
  for (int vendor : {9, 18, 1, 2, 10, 15, 13, 20, -1, 99}) {
    SCOPED_TRACE(vendor);
    // A new loader for each pass keeps the tables of one load out of the next.
    NewLoader();
    EXPECT_EQ(Load(path, static_cast<VENDORFORMAT>(vendor)), EC_BADFORMAT);
    // The refusal comes before a root scope is made, so the symbol table stays empty.
    EXPECT_EQ(Symbols().Root(), nullptr);
  }
  for (int vendor : {0, 3, 4, 5, 6, 7, 16, 19}) {
    SCOPED_TRACE(vendor);
    NewLoader();
    EXPECT_EQ(Load(path, static_cast<VENDORFORMAT>(vendor)), EC_OK);
    EXPECT_EQ(Symbols().RetVendor(), vendor);
    // The vendor is recorded both in the symbol table and in the holder, and the two must agree.
    EXPECT_EQ(loader->holder.vendor, vendor);
    EXPECT_STREQ(loader->holder.programPath, path.c_str());
  }
}

TEST_F(Loading, TheLoadRefreshesThePredefinedTypes) {
  OmfBuilder omf;
  omf.ModuleHeader("M").ModuleEnd("M");
  // LoadPGM is called directly so that LS_PLM can be passed; with it the predefined T_INT goes by
  // the name "word".
  ASSERT_EQ(loader->LoadPGM(WriteOmf(omf).c_str(), nullptr, VF_INTEL, 0, LS_PLM), EC_OK);
  EXPECT_STREQ(types->Pred_type_pointer(T_INT)->payload.predefined.name, "word");
  EXPECT_EQ(types->RetVendor(), VF_INTEL);
}

// A module with lines (language by vendor) and one without (assembler).
OmfBuilder TwoModules() {
  OmfBuilder omf;
  // These publics stand outside the modules and carry the code addresses of f and ASMMOD. The
  // second one later supplies the start of the assembler module.
  omf.ModuleHeader("PROG").Symbols(1, {{"f", 0x00, 0x100}, {"ASMMOD", 0x00, 0x200}});
  // Scope 0 opens a module and 2 a procedure. The sixteen bytes cover 0x100 to 0x10F, but the last
  // line entry sits at 0x108.
  omf.Scope(0, "CMOD").Scope(2, "f").Content(0, 0x100, std::vector<uint8_t>(16, 0)).Lines({{0, 0x100, 10}, {0, 0x108, 11}});
  omf.Scope(5, "f").Scope(3, "CMOD");
  // Eight bytes from 0x200 end at 0x207. With no line records, the fix-up takes this module for
  // assembler.
  omf.Scope(0, "ASMMOD").Content(0, 0x200, std::vector<uint8_t>(8, 0)).Scope(3, "ASMMOD").ModuleEnd("PROG");
  return omf;
}

// One file is loaded under seven vendors, so the differences come from the fix-up rules alone.
// ASMMOD must be LT_ASM under all of them, while CMOD follows the vendor.
TEST_F(Loading, FixupSetsCaseSensitivityAndLanguagesByVendor) {
  struct Case {
    VENDORFORMAT vendor;
    int caseSensitive;
    LANGUAGETYPE withLines;
    LANGUAGETYPE mainLanguage;
  } cases[] = {
      {VF_KEIL, 1, LT_C, LT_C},        {VF_BSO_OMF, 0, LT_C, LT_C},     {VF_MCC, 0, LT_C, LT_C},
      {VF_FRANKLIN, 1, LT_C, LT_C},    {VF_INTEL, 0, LT_PLM, LT_PLM},
      {VF_OMF51, 0, LT_ASM, LT_ASM},   {VF_OLD_BSO, 0, LT_ASM, LT_ASM},
  };
  std::string path = WriteOmf(TwoModules());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    NewLoader();
    ASSERT_EQ(Load(path, c.vendor), EC_OK);
    loader->FixupSymbolTable();
    EXPECT_EQ(Symbols().IsLangSens(), c.caseSensitive);
    EXPECT_EQ(loader->holder.GetMainLang(), c.mainLanguage);
    ASSERT_EQ(Symbols().FindModuleNameOnly("CMOD"), 0);
    // A successful find returns 0 and leaves the element it found in SearchCursor, so the cursor
    // must be read before the next find.
    TModuleElement* cmod = Symbols().SearchCursor();
    EXPECT_EQ(cmod->language, c.withLines);
    EXPECT_EQ(cmod->child->language, c.withLines);  // down the chain of first children
    ASSERT_EQ(Symbols().FindModuleNameOnly("ASMMOD"), 0);
    EXPECT_EQ(Symbols().SearchCursor()->language, LT_ASM);
  }
}

TEST_F(Loading, FixupGivesScopesTheirRanges) {
  ASSERT_EQ(Load(WriteOmf(TwoModules())), EC_OK);
  loader->FixupSymbolTable();
  ASSERT_EQ(Symbols().FindModuleNameOnly("ASMMOD"), 0);
  TModuleElement* asmModule = Symbols().SearchCursor();
  EXPECT_EQ(asmModule->start, 0x200u);  // from its name symbol: assembler modules are not C
  EXPECT_EQ(asmModule->end, 0x207u);    // the end of the last code range
  ASSERT_EQ(Symbols().FindModuleNameOnly("CMOD"), 0);
  TModuleElement* f = Symbols().SearchCursor()->child;
  EXPECT_EQ(f->start, 0x100u);
  // The end of a procedure is the address of its last line, 0x108, and not the last byte of its
  // content, 0x10F.
  EXPECT_EQ(f->end, 0x108u);
  // 0x104 has no line entry of its own; it lies between 0x100 and 0x108, and the search must
  // settle on f rather than on the module around it.
  EXPECT_EQ(Symbols().FindModuleProcRange(0x104, loader->holder.frameTable), EC_OK);
  EXPECT_EQ(Symbols().SearchCursor(), f);
  EXPECT_EQ(Symbols().FindModuleProcRange(0x204, loader->holder.frameTable), EC_OK);
  EXPECT_EQ(Symbols().SearchCursor(), asmModule);
}

TEST_F(Loading, IntelPLMModulesLoseTheirTrailingLines) {
  OmfBuilder omf;
  // MAIN is opened and closed first so that PLMMOD gets module id 2, on which the loss of the
  // first line depends.
  omf.ModuleHeader("PLM").Scope(0, "MAIN").Scope(3, "MAIN").Scope(0, "PLMMOD").Content(0, 0x300, std::vector<uint8_t>(32, 0));
  omf.Lines({{0, 0x300, 1}, {0, 0x308, 2}, {0, 0x310, 3}, {0, 0x318, 4}, {0, 0x318, 5}});
  omf.Scope(3, "PLMMOD").ModuleEnd("PLM");
  ASSERT_EQ(Load(WriteOmf(omf), VF_INTEL), EC_OK);
  loader->FixupSymbolTable();
  EXPECT_EQ(loader->holder.GetMainLang(), LT_PLM);
  ASSERT_EQ(Symbols().FindModuleNameOnly("PLMMOD"), 0);
  TModuleElement* module = Symbols().SearchCursor();
  EXPECT_EQ(module->language, LT_PLM);
  std::vector<uint32_t> lines;
  // nextInGroup follows the lines that belong to this module.
  for (const TLineElement* e = module->lines; e != nullptr; e = e->nextInGroup) lines.push_back(e->line);
  EXPECT_EQ(lines, (std::vector<uint32_t>{2, 3}));  // module id 2: the first entry goes as well
}

TEST_F(Loading, IarBankedFixupReadsTheRuntimeSymbols) {
  // No UBROF reader: the tables are filled as a reader would, then fixed up.
  loader->holder.vendor = VF_IAR_BANKED;
  ASSERT_EQ(Symbols().Add_New_Element(ScopeInfo(EK_GLOBAL_SCOPE, 0, SK_GLOBAL, "IAR")), EC_OK);
  // The braces set the fields to zero, so those not filled in below have a known value.
  ElementInfo call{};
  call.entryKind = EK_SYMBOL;
  std::strcpy(call.symbol.name, "?X_CALL_L18");
  call.symbol.space = LOC_CODE;
  call.symbol.address = 0x40;
  ASSERT_EQ(Symbols().Add_New_Element(call), EC_OK);
  loader->FixupSymbolTable();
  // The start of the routine is the address of the ?X_CALL_L18 symbol.
  EXPECT_EQ(loader->holder.bankInfo.routineStart, 0x40u);
  EXPECT_EQ(loader->holder.GetMainLang(), LT_C);
}

TEST_F(Loading, VendorRegistry) {
  EXPECT_EQ(TLoader::GetVendorIndex(VF_INTELHEX), 13);
  // A vendor without an entry gives index 0. In the other direction, indexes 0 and 15, on either
  // side of the list, fall back to VF_OMF51.
  EXPECT_EQ(TLoader::GetVendorIndex(static_cast<VENDORFORMAT>(9)), 0);
  EXPECT_EQ(TLoader::GetVendorIndex(VF_KEIL), 1);
  EXPECT_EQ(TLoader::SetIndxVend(5), VF_BSO_IEEE);
  EXPECT_EQ(TLoader::SetIndxVend(0), VF_OMF51);
  EXPECT_EQ(TLoader::SetIndxVend(15), VF_OMF51);
  // Within 1 to 14 the two functions must undo each other, so an entry added to one mapping has to
  // be added to the other.
  for (int index = 1; index <= 14; ++index) EXPECT_EQ(TLoader::GetVendorIndex(TLoader::SetIndxVend(index)), index);
  struct Case {
    int vendor;
    const char* name;
  } names[] = {{0, "KEIL"}, {1, "IAR_UBROF"}, {2, "IAR banked"}, {3, "BSO/Tasking OMF"}, {4, "Intel Asm/PLM51"},
               {5, "MCC Software"}, {6, "Metalink Asm51"}, {7, "OMF51 Format"}, {8, "INTEL hex"},
               {10, "BSO/Tasking IEEE695"}, {15, "2500AD"}, {16, "Old BSO"}, {18, "OMF251 Format"},
               {19, "Franklin OMF"}, {20, "OMF51 Format"}, {13, "OMF51 Format"}};
  // The numbers 13 and 20 get the same text as 7, so a name does not identify its vendor.
  for (const Case& c : names) {
    char buffer[256] = {};
    TLoader::GetVendorString(static_cast<VENDORFORMAT>(c.vendor), buffer);
    EXPECT_STREQ(buffer, c.name);
  }
  // The caller owns this block: it locks it to get a pointer, unlocks it and then frees it.
  // GlobalFree returns null when it succeeds.
  void* filters = TLoader::GetFiltersArray();
  ASSERT_NE(filters, nullptr);
  EXPECT_EQ(platform::GlobalSize(filters), 1024u);
  const char* text = static_cast<const char*>(platform::GlobalLock(filters));
  ASSERT_NE(text, nullptr);
  // std::string stops at the first NUL, so "*.omf" has to stand in the first string of the block.
  EXPECT_NE(std::string(text).find("*.omf"), std::string::npos);
  EXPECT_EQ(text[1023], '\0');
  platform::GlobalUnlock(filters);
  EXPECT_EQ(platform::GlobalFree(filters), nullptr);
}

}  // namespace
