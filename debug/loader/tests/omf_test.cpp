// The OMF-51 reader: real sdcc files against their golden dumps and HEX
// images, and built files for every record and vendor quirk.
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "debug/loader/tests/LoadSession.h"
#include "debug/loader/tests/TableBuilders.h"

namespace {

// Binary mode matters for the golden dumps, which are compared byte for byte. A missing file reads
// as an empty string and so shows up as a mismatch.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The dump with the file line of the program reduced to its bare name.
std::string Normalised(const std::string& dump) {
  std::istringstream in(dump);
  std::string line, out;
  while (std::getline(in, line)) {
    // rfind with position 0 tests only the start of the line. The 5 skips "file ", and what
    // remains is a path that depends on where the sources lie, which a stored dump cannot match.
    if (line.rfind("file ", 0) == 0) line = "file " + std::string(FileNameOf(line.c_str() + 5));
    // getline drops the newline, so it is put back here, and the result ends with one even if the
    // input did not.
    out += line + "\n";
  }
  return out;
}

using SdccFixtures = LoadSession;

TEST_F(SdccFixtures, TablesEqualTheGoldenDumps) {
  for (const char* base : {"tests/fixtures/onefile/counter", "tests/fixtures/twomodule/main"}) {
    SCOPED_TRACE(base);
    NewLoader();
    ERRORCODE result = Load(Source(base) + ".omf");
    ASSERT_EQ(result, EC_OK);
    // The fix-up must run before the dump, since it fills in the languages and scope ranges that
    // the load leaves open.
    loader->FixupSymbolTable();
    // The golden file ends with the result line, which is not part of Dump, so it is added here in
    // the same form.
    std::string dump = Normalised(Dump()) + ResultLine(result) + "\n";
    EXPECT_EQ(dump, ReadFile(Source(base) + ".dump"));
  }
}

TEST_F(SdccFixtures, ContentEqualsTheHexImage) {
  for (const char* base : {"tests/fixtures/onefile/counter", "tests/fixtures/twomodule/main", "../../samples/blinky/blinky"}) {
    SCOPED_TRACE(base);
    NewLoader();
    // The code image is shared between loads and outlives the loader. Without clearing it, bytes
    // from the load before could hide a gap in this one.
    TheCodeImage().Clear();
    ASSERT_EQ(Load(Source(base) + ".omf"), EC_OK);
    // The image is copied because the HEX load below writes into the same buffer.
    std::vector<unsigned char> fromOmf(TheCodeImage().bytes, TheCodeImage().bytes + 0x10000);
    // Two blank images would also compare equal, so this proves that the OMF load delivered
    // content.
    EXPECT_GT(TheCodeImage().delivered, 100u);
    NewLoader();
    TheCodeImage().Clear();
    // A HEX load reports success with its own code, EC_HEXLOADED, and not with EC_OK.
    ASSERT_EQ(Load(Source(base) + ".ihx", VF_INTELHEX), EC_HEXLOADED);
    std::vector<unsigned char> fromHex(TheCodeImage().bytes, TheCodeImage().bytes + 0x10000);
    EXPECT_TRUE(fromOmf == fromHex);
  }
}

TEST_F(SdccFixtures, TwoModulesHaveTheirProceduresLinesAndLanguages) {
  ASSERT_EQ(Load(Source("tests/fixtures/twomodule/main.omf")), EC_OK);
  loader->FixupSymbolTable();
  EXPECT_EQ(loader->holder.RetModuleNumber(), 3);  // main, util and the linker's own
  EXPECT_EQ(loader->holder.RetProcNumber(), 2);
  EXPECT_EQ(loader->holder.RetLineNumber(), 10);
  EXPECT_EQ(loader->holder.GetMainLang(), LT_C);
  EXPECT_EQ(Symbols().IsLangSens(), 1);
  ASSERT_EQ(Symbols().FindModuleNameOnly("util"), 0);
  TModuleElement* util = Symbols().SearchCursor();
  EXPECT_EQ(util->language, LT_C);
  EXPECT_EQ(util->child->name, "scale");
  // An address inside scale maps to scale and its first line.
  EXPECT_EQ(Symbols().FindModuleProcRange(0x90, loader->holder.frameTable), EC_OK);
  EXPECT_EQ(Symbols().SearchCursor()->name, "scale");
  // FindLineAddress keeps the line it finds, and ReturnFindLine then hands it out, so the two
  // calls must stay in this order.
  ASSERT_EQ(loader->holder.lineTable->FindLineAddress(0x84), EC_OK);
  EXPECT_EQ(loader->holder.lineTable->ReturnFindLine()->LineNumber(), 4);
  TSymbolElement* total = Symbols().Find_symbol("total", 1, 0);
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->space, LOC_DATA);
}

using OmfRecords = LoadSession;

TEST_F(OmfRecords, TranslatorAdIsRefusedBeforeAnyScope) {
  OmfBuilder omf;
  // The second argument puts 0xAD in the header. The rest of the file is well formed, so the
  // refusal rests on that byte, and it comes before the root scope is made.
  omf.ModuleHeader("AD", 0xAD).ModuleEnd("AD");
  EXPECT_EQ(Load(WriteOmf(omf)), EC_BADFORMAT);
  EXPECT_EQ(Symbols().Root(), nullptr);
}

TEST_F(OmfRecords, BankedContentAndItsFrame) {
  OmfBuilder omf;
  std::vector<uint8_t> code(16, 0xA5);
  // Segment 0x11 at offset 0x8000 arrives at 0x28000, with the bank in the upper 16 bits. Segment
  // 0x05 is below 0x10, so its offset 0x0100 is passed on unchanged.
  omf.ModuleHeader("B").Content(0x11, 0x8000, code).Content(0x05, 0x0100, {1, 2}).ModuleEnd("B");
  std::vector<std::pair<uint32_t, int32_t>> blocks;
  // The callback is a plain function pointer, so the lambda cannot capture blocks. It reaches the
  // vector through this static pointer, which must be set before the load.
  static std::vector<std::pair<uint32_t, int32_t>>* seen;
  seen = &blocks;
  InitCallBackSymbolFunc([](LOCATE space, uint32_t address, int32_t length, unsigned char*) {
    EXPECT_EQ(space, LOC_CODE);
    seen->emplace_back(address, length);
    return EC_OK;
  });
  EXPECT_EQ(Load(WriteOmf(omf)), EC_OK);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], (std::pair<uint32_t, int32_t>{0x28000, 16}));
  EXPECT_EQ(blocks[1], (std::pair<uint32_t, int32_t>{0x0100, 2}));  // segments below 0x10 are unbanked
  // Content is delivered in file order, but the frame table is sorted by address, so the record
  // that came second in the file is first here.
  TFrameElement* frames = loader->holder.frameTable->First();
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->start, 0x0100u);
  ASSERT_NE(frames->next, nullptr);
  EXPECT_EQ(frames->next->start, 0x28000u);
  // The end of a frame is its last byte: 0x28000 plus 16 minus 1 gives 0x2800F.
  EXPECT_EQ(frames->next->end, 0x2800Fu);
}

TEST_F(OmfRecords, OverlappingContent) {
  OmfBuilder omf;
  omf.ModuleHeader("O")
      .Content(0, 0x100, std::vector<uint8_t>(16, 1))
      .Content(0, 0x108, std::vector<uint8_t>(16, 2))
      .Symbols(1, {{"after", 0x00, 0x200}})
      .ModuleEnd("O");
  std::string path = WriteOmf(omf);
  // The third argument asks for symbols only. In that mode the overlap of 0x100 to 0x10F with
  // 0x108 to 0x117 is reported, but reading goes on to the end of the file.
  EXPECT_EQ(Load(path, VF_KEIL, 1), EC_OVERLAP);
  EXPECT_NE(Symbols().Find_symbol("after", 1, 0), nullptr);  // the whole file was read
  EXPECT_EQ(TheCodeImage().delivered, 0u);                    // symbols only: no content
  NewLoader();
  // The same overlap is no error when the code is loaded too; the later record simply overwrites
  // the earlier one.
  EXPECT_EQ(Load(path), EC_OK);
  EXPECT_EQ(TheCodeImage().bytes[0x108], 2);  // the second record's bytes are written
  // Delivered bytes are counted per record, 16 plus 16, although the two records cover just 24
  // different addresses.
  EXPECT_EQ(TheCodeImage().delivered, 32u);
}

TEST_F(OmfRecords, PublicLocalAndSegmentSymbolsBySpace) {
  // The info values 0 to 5 select the space. 0x42 must give the same as 0x02, so the 0x40 bit
  // changes nothing here. 0x12 and 0x06 end as untyped code, which means that the low bits alone
  // do not decide: 0x12 is not read as data.
  struct Case {
    uint8_t info;
    LOCATE space;
    TYPE type;
  } cases[] = {{0x00, LOC_CODE, T_CODELABEL}, {0x01, LOC_XDATA, T_BYTE}, {0x02, LOC_DATA, T_BYTE},
               {0x03, LOC_IDATA, T_BYTE},     {0x04, LOC_BIT, T_BIT},    {0x05, LOC_NUMBER, T_UNTYPED},
               {0x42, LOC_DATA, T_BYTE},      {0x20, LOC_CODE, T_CODELABEL}, {0x28, LOC_CODE, T_INTFUNC},
               {0x30, LOC_CODE, T_INTFUNC},   {0x12, LOC_CODE, T_UNTYPED},  {0x06, LOC_CODE, T_UNTYPED}};
  OmfBuilder omf;
  omf.ModuleHeader("S");
  std::vector<OmfBuilder::Symbol> symbols;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    symbols.push_back({Numbered("p", static_cast<int>(i)), cases[i].info, static_cast<uint16_t>(0x10 + i)});
  // The first argument of Symbols picks the kind of record: 1 for publics, 0 for locals and 2 for
  // segments. The publics come before the module is opened, the other two inside it.
  omf.Symbols(1, symbols).Scope(0, "S").Symbols(0, {{"loc", 0x02, 0x30}}).Symbols(2, {{"?SEG", 0x00, 0x40}});
  omf.Scope(3, "S").ModuleEnd("S");
  ASSERT_EQ(Load(WriteOmf(omf)), EC_OK);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Starting over makes each lookup independent of where the one before it ended.
    Symbols().Restart();
    TSymbolElement* symbol = Symbols().Find_symbol(Numbered("p", static_cast<int>(i)).c_str(), 1, 0);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->space, cases[i].space);
    ASSERT_NE(symbol->type, nullptr);
    EXPECT_EQ(symbol->type->code, cases[i].type);
    // symbolClass tells the kinds apart: 0 for a public, 1 for a local and 2 for a segment symbol,
    // as checked here and below.
    EXPECT_EQ(symbol->symbolClass, 0u);
  }
  // Scope ids are given in the order of opening. The root has 0, so the first module has 1.
  TModuleElement* module = ScopeById(1);
  ASSERT_NE(module, nullptr);
  ASSERT_NE(module->symbols, nullptr);
  EXPECT_EQ(module->symbols->name, "loc");
  EXPECT_EQ(module->symbols->symbolClass, 1u);
  EXPECT_EQ(module->symbols->scope, 1u);
  Symbols().Restart();
  TSymbolElement* segment = Symbols().Find_symbol("?SEG", 1, 0);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->symbolClass, 2u);
}

// A record of more publics than the reader hands the table at once keeps
// them all in file order; an entry cut short at its end is a format error
// that leaves the entries before it in the table.
TEST_F(OmfRecords, LongSymbolRecordsKeepEveryEntryBeforeABrokenOne) {
  std::vector<OmfBuilder::Symbol> publics;
  for (int i = 0; i < 300; ++i) publics.push_back({Numbered("v", i), 0x02, static_cast<uint16_t>(0x1000 + i)});
  OmfBuilder whole;
  whole.ModuleHeader("S").Symbols(1, publics).ModuleEnd("S");
  ASSERT_EQ(Load(WriteOmf(whole)), EC_OK);
  std::vector<std::string> names;
  // Publics hang on the root scope. Walking the list itself, instead of searching by name, is what
  // checks the order and would show duplicates.
  for (const TSymbolElement* s = Symbols().Root()->symbols; s != nullptr; s = s->next) names.push_back(s->name);
  ASSERT_EQ(names.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(names[static_cast<std::size_t>(i)], Numbered("v", i));

  OmfBuilder cut;
  // No module end has been added yet, so the last byte of the file is still the checksum of the
  // symbol record.
  cut.ModuleHeader("S").Symbols(1, publics);
  // The record's last name claims more characters than the record holds.
  std::vector<uint8_t>& file = cut.file;
  // Counting back from the end: one byte of checksum, then the characters of the name, then its
  // length byte. For a name of n characters the index is file.size() - n - 2.
  std::size_t lengthByte = file.size() - 1 - Numbered("v", 299).size() - 1;
  // The record's checksum (its last byte) made to hold again.
  file.back() = static_cast<uint8_t>(file.back() + file[lengthByte] - 40);
  file[lengthByte] = 40;
  cut.ModuleEnd("S");
  NewLoader();
  EXPECT_EQ(Load(WriteOmf(cut, "cut.omf")), EC_BADFORMAT);
  int kept = 0;
  for (const TSymbolElement* s = Symbols().Root()->symbols; s != nullptr; s = s->next) ++kept;
  // Just the last of the 300 entries is broken, so the 299 before it must already be in the table.
  EXPECT_EQ(kept, 299);
}

TEST_F(OmfRecords, BsoIgnoresSegmentSymbolsAndKeysLinesByModule) {
  OmfBuilder omf;
  omf.ModuleHeader("S").Scope(0, "S").Symbols(2, {{"?SEG", 0x00, 0x40}}).Scope(2, "f");
  // The line record stands inside f, which has scope id 2. Under this vendor the line must still
  // carry the module's id, 1.
  omf.Lines({{0, 0x100, 5}}).Scope(5, "f").Scope(3, "S").ModuleEnd("S");
  ASSERT_EQ(Load(WriteOmf(omf), VF_BSO_OMF), EC_OK);
  Symbols().Restart();
  EXPECT_EQ(Symbols().Find_symbol("?SEG", 0, 0), nullptr);
  ASSERT_NE(loader->holder.lineTable->head_line_address, nullptr);
  EXPECT_EQ(loader->holder.lineTable->head_line_address->blockId, 1);  // the module, not the procedure
}

TEST_F(OmfRecords, KeilLinesBelongToTheProcedureAndSetBlockRanges) {
  OmfBuilder omf;
  // Scope 1 opens a block and 4 closes one. The unnamed block directly inside f gets no element of
  // its own, so "inner" becomes the child of f.
  omf.ModuleHeader("K").Scope(0, "K").Scope(2, "f").Scope(1, "").Scope(1, "inner");
  omf.Lines({{0, 0x110, 7}, {0, 0x118, 8}}).Scope(4, "inner").Scope(4, "").Scope(5, "f").Scope(3, "K").ModuleEnd("K");
  ASSERT_EQ(Load(WriteOmf(omf)), EC_OK);
  // The outermost DO block merged into f; the inner one is a block of f.
  TModuleElement* f = ScopeById(2);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->scopeKind, SK_PROCEDURE);
  ASSERT_NE(f->child, nullptr);
  EXPECT_EQ(f->child->name, "inner");
  EXPECT_EQ(f->child->scopeKind, SK_BLOCK);
  // The block has no range in the file; it comes from the lowest and highest line addresses
  // recorded inside it, 0x110 and 0x118.
  EXPECT_EQ(f->child->start, 0x110u);
  EXPECT_EQ(f->child->end, 0x118u);
  TLineElement* line = loader->holder.lineTable->head_line_address;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->blockId, 2);  // FunctionScope: the procedure around the block
  EXPECT_EQ(line->moduleId, 1);
}

TEST_F(OmfRecords, MetalinkOpensAModuleScopeForTheHeader) {
  OmfBuilder omf;
  // There is no scope record in this file, so the module that receives LOCALX can come only from
  // the header.
  omf.ModuleHeader("ASMPROG").Symbols(0, {{"LOCALX", 0x02, 0x30}}).ModuleEnd("ASMPROG");
  ASSERT_EQ(Load(WriteOmf(omf), VF_METALINK), EC_OK);
  TModuleElement* module = ScopeById(1);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name, "ASMPROG");
  EXPECT_EQ(module->scopeKind, SK_MODULE);
  ASSERT_NE(module->symbols, nullptr);
  EXPECT_EQ(module->symbols->name, "LOCALX");
  EXPECT_EQ(Symbols().Current_module(), 0);  // the module end closed it
}

TEST_F(OmfRecords, SourceNamesAndIgnoredRecords) {
  OmfBuilder omf;
  // The source name belongs to the scope that is open when the record is read, here MAIN. Paths
  // are kept as written, with their backslashes.
  omf.ModuleHeader("M").Scope(0, "MAIN").SourceName("C:\\WORK\\MAIN.C");
  // Both records are well formed and are stepped over by their length, so the scope end behind
  // them must still be read correctly.
  omf.Record(0x70, OmfPayload().Bytes({1, 2, 3})).Record(0x7E, OmfPayload().Byte(9).Byte(8));
  omf.Scope(3, "MAIN").ModuleEnd("M");
  omf.file.insert(omf.file.end(), {0xFF, 0xFF, 0xFF, 0x00});  // bytes after the module end are not read
  ASSERT_EQ(Load(WriteOmf(omf)), EC_OK);
  TFileElement* file = loader->holder.fileTable->FilePointer(1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name, "C:\\WORK\\MAIN.C");
  EXPECT_EQ(ScopeById(1)->file, file);
  // Entry 0 of the file table belongs to the root scope, so source files start at 1.
  EXPECT_EQ(ScopeById(0)->file, loader->holder.fileTable->FilePointer(0));
}

TEST_F(OmfRecords, BankTableFillsTheBlockInTwoSteps) {
  OmfPayload bank;
  // In order: the mode, the number of banks, the mask, the register, the switch address and the
  // two ends of the banked area. The lowest set bit of the mask 0x30 is bit 4, which matches the
  // maskShift of 4 expected below.
  bank.Byte(1).Byte(4).Byte(0x30).Byte(0xA0).Word(0xF000).Word(0x8000).Word(0xFFFF);
  // These words describe the switch routines: the first at 0x0100, 8 bytes apart, 4 of them.
  bank.Word(0x0100).Word(8).Word(4);
  bank.Bytes(std::vector<uint8_t>(8, 0));
  // Sixteen entries are written whatever the number of banks; the leading byte marks the first
  // four as present. Bank 3 gets 0x0100 + 3 * 8 = 0x0118.
  for (int k = 0; k < 16; ++k) bank.Byte(k < 4 ? 1 : 0).Word(static_cast<uint16_t>(0x0100 + k * 8));
  OmfBuilder omf;
  omf.ModuleHeader("BANKS").Record(0x2E, bank).ModuleEnd("BANKS");
  // Both control words are set before the load, so that the change of word 7 from 8 to 4 can be
  // seen.
  controls.word[6] = 0;
  controls.word[7] = 8;
  ASSERT_EQ(Load(WriteOmf(omf)), EC_OK);
  const BankInfoStruct& info = loader->holder.bankInfo;
  EXPECT_EQ(info.mode, 1);
  EXPECT_EQ(info.userBankCount, 4);
  EXPECT_EQ(info.maskShift, 4);
  EXPECT_EQ(info.registerAddress, 0xA0u);
  // Mode 1 switches through the XDATA address from the record. The mode 0 case below uses the
  // register address 0xA0 in LOC_SFR instead.
  EXPECT_EQ(info.switchAddress, 0xF000u);
  EXPECT_EQ(info.switchSpace, LOC_XDATA);
  EXPECT_EQ(info.areaStart, 0x8000u);
  EXPECT_EQ(info.areaStop, 0xFFFFu);
  EXPECT_EQ(info.routineEntryCount, 4);
  EXPECT_EQ(info.banks[3].present, 1);
  EXPECT_EQ(info.banks[3].switchAddress, 0x0118u);
  EXPECT_EQ(info.banks[4].present, 0);
  EXPECT_EQ(info.banking, 1);
  EXPECT_EQ(controls.word[7], 4);  // banking was off in the controls: they take the program's count
  // The memory model got the block before the routine fields were stored.
  EXPECT_EQ(UserBankInfoCalls(), 1);
  EXPECT_EQ(UserBankInfo().areaStart, 0x8000u);
  // The holder's block has 4 here while the copy handed on has 0, which pins the order: pass the
  // block on first, then store the routine fields.
  EXPECT_EQ(UserBankInfo().routineEntryCount, 0);
  // Four entries of 8 bytes from 0x0100 end at 0x011F, so this is the last address that still
  // counts as a switch call.
  EXPECT_EQ(loader->IsBankSwitchCall(0x011F), 1);

  OmfBuilder sfr;
  OmfPayload mode0 = bank;
  // Just the mode byte differs from the first payload, so the other result for the switch address
  // and space comes from it alone.
  mode0.bytes[0] = 0;
  sfr.ModuleHeader("SFR").Record(0x2E, mode0).ModuleEnd("SFR");
  NewLoader();
  ASSERT_EQ(Load(WriteOmf(sfr)), EC_OK);
  EXPECT_EQ(loader->holder.bankInfo.switchAddress, 0xA0u);
  EXPECT_EQ(loader->holder.bankInfo.switchSpace, LOC_SFR);
}

// Type definitions followed by the extended debug items that use them.
TEST_F(OmfRecords, TypeDefinitionsAndExtendedSymbols) {
  // Indexes are not written in the file. They are counted from 32 in the order of the entries, so
  // inserting or removing an entry here shifts the numbers used by later entries and by the
  // symbols below.
  OmfPayload defs;
  // 32: member list of one member -> struct; 33: struct "point" of size 2
  defs.Byte(0x20).Word(1).Word(0).TypeIndex(3).Name("x");
  defs.Byte(0x24).TypeIndex(0).Name("point");
  // Both type indexes are 0, yet "pt" must read as "Struct point", so the struct takes its members
  // and tag from the entries just before it.
  defs.Byte(0x25).Word(2).TypeIndex(0).TypeIndex(0);
  // 35: members at equal offsets -> union; 36: the union
  defs.Byte(0x20).Word(2).Word(0).TypeIndex(4).Name("w").Word(0).TypeIndex(2).Name("c");
  // No tag entry stands before this one, so the text is "Union " with an empty name; "point" must
  // not carry over from the struct.
  defs.Byte(0x25).Word(2).TypeIndex(0).TypeIndex(0);
  // (32 members, 33 tag, 34 the struct; every entry takes an index)
  // 37: generic pointer to the struct (index 34); 38: array [3][4] of int
  defs.Byte(0x21).TypeIndex(34);
  // The 2 is the number of dimensions, followed by their sizes, 3 and 4, and then by the element
  // type.
  defs.Byte(0x22).Byte(2).Word(3).Word(4).TypeIndex(4);
  // 39: function returning unsigned int; 40: bit field; 41: xdata pointer; 42: generic pointer of 0x28
  defs.Byte(0x23).TypeIndex(5).TypeIndex(0);
  // Offset 3 and width 2, as the bitField checks at the end of the test confirm.
  defs.Byte(0x26).Byte(1).Byte(3).Byte(2);
  defs.Byte(0x27).TypeIndex(2).Byte(2).Byte(2);
  defs.Byte(0x28).Byte(1).Byte(3).Byte(2).Bytes({0, 0, 0, 0}).TypeIndex(3);
  OmfBuilder omf;
  omf.ModuleHeader("T").Scope(0, "T").Record(0x20, defs);
  // The last number of each entry is its type index, and the true at the end writes them as
  // extended items. The indexes 0, 20 and 99 have no definition to use and must fall back to byte,
  // without failing the load.
  omf.Symbols(1,
              {{"pt", 0x02, 0x30, 0, 34},
               {"un", 0x02, 0x32, 0, 36},
               {"pp", 0x01, 0x10, 0, 37},
               {"grid", 0x01, 0x20, 0, 38},
               {"func", 0x00, 0x100, 0, 39},
               {"bits", 0x02, 0x34, 0, 40},
               {"xp", 0x02, 0x36, 0, 41},
               {"gp", 0x02, 0x38, 0, 42},
               {"plain", 0x02, 0x3B, 0, 0},
               {"flt", 0x02, 0x3C, 0, 12},
               {"high", 0x02, 0x40, 0, 20},
               {"unknown", 0x02, 0x41, 0, 99},
               {"reg", 0x09, 0x05, 0, 2}},
              true);
  omf.Scope(3, "T").ModuleEnd("T");
  ASSERT_EQ(Load(WriteOmf(omf)), EC_OK);
  // The expected texts are exact, trailing blanks included, since Type's output is compared as a
  // whole string.
  struct Case {
    const char* name;
    LOCATE space;
    const char* text;
  } cases[] = {{"pt", LOC_DATA, "Struct point"},
               {"un", LOC_DATA, "Union "},
               {"pp", LOC_XDATA, "Struct point* "},
               {"grid", LOC_XDATA, "int [3] [4]  "},
               {"func", LOC_CODE, "unsigned int () "},
               {"bits", LOC_DATA, ":unsigned int2"},
               {"xp", LOC_DATA, "char* "},
               {"gp", LOC_DATA, "unsigned char* "},
               {"plain", LOC_DATA, "byte"},
               {"flt", LOC_DATA, "float"},
               {"high", LOC_DATA, "byte"},
               {"unknown", LOC_DATA, "byte"},
               {"reg", static_cast<LOCATE>(15), "char"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Symbols().Restart();
    TSymbolElement* symbol = Symbols().Find_symbol(c.name, 1, 0);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->space, c.space);
    ASSERT_NE(symbol->type, nullptr);
    std::string text;
    symbol->type->Type(text);
    EXPECT_EQ(text, c.text);
  }
  Symbols().Restart();
  TTypeElement* union_ = Symbols().Find_symbol("un", 1, 0)->type;
  EXPECT_EQ(union_->code, T_UNION);
  TTypeElement* xp = Symbols().Find_symbol("xp", 1, 0)->type;
  // This is the space that the pointer points into. The variable xp itself lies in LOC_DATA, as
  // the table above checks.
  EXPECT_EQ(xp->payload.pointer.space, LOC_XDATA);
  EXPECT_EQ(xp->payload.pointer.size, 2);
  TTypeElement* gp = Symbols().Find_symbol("gp", 1, 0)->type;
  EXPECT_EQ(gp->payload.pointer.space, LOC_NONE);  // a = 1: generic
  EXPECT_EQ(gp->payload.pointer.format, PF_GENERIC);
  EXPECT_EQ(gp->payload.pointer.tagScheme, 2);
  TTypeElement* bits = Symbols().Find_symbol("bits", 1, 0)->type;
  EXPECT_EQ(bits->payload.bitField.bitOffset, 3);
  EXPECT_EQ(bits->payload.bitField.bitWidth, 2);
}

TEST_F(OmfRecords, EscapedTypeIndexAndForwardStructs) {
  OmfPayload defs;
  // A forward declaration of "node" (no members) at 34, a pointer to it at 35.
  defs.Byte(0x20).Word(0);
  defs.Byte(0x24).TypeIndex(0).Name("node");
  defs.Byte(0x25).Word(0).TypeIndex(0).TypeIndex(0);
  defs.Byte(0x21).TypeIndex(34);
  // Filler pointers up to index 290, then the complete "node" at 293.
  for (int i = 36; i < 291; ++i) defs.Byte(0x21).TypeIndex(3);
  // "next" uses the pointer 35, made when "node" was still incomplete. It starts at offset 2,
  // behind the two bytes of "value".
  defs.Byte(0x20).Word(2).Word(0).TypeIndex(4).Name("value").Word(2).TypeIndex(35).Name("next");  // 291: members
  defs.Byte(0x24).TypeIndex(0).Name("node");                                                  // 292: tag
  defs.Byte(0x25).Word(5).TypeIndex(0).TypeIndex(0);                                          // 293: struct
  OmfBuilder omf;
  omf.ModuleHeader("F").Record(0x20, defs);
  OmfPayload items;
  // 0x1F is an escape: the index follows in two bytes, high byte first. 0x01 and 0x25 give 0x0125,
  // which is 293.
  items.Byte(1).Byte(0).Byte(0x02).Word(0x30).Byte(0x1F).Byte(0x01).Byte(0x25).Name("head");  // index 0x0125 = 293
  // The escaped form also has to work for an index that would fit in one byte, such as 35.
  items.Byte(0).Byte(0x02).Word(0x40).Byte(0x1F).Byte(0x00).Byte(0x23).Name("link");  // index 35, escaped
  omf.Record(0x22, items).ModuleEnd("F");
  ASSERT_EQ(Load(WriteOmf(omf)), EC_OK);
  Symbols().Restart();
  TSymbolElement* head = Symbols().Find_symbol("head", 1, 0);
  ASSERT_NE(head, nullptr);
  // The code is checked with ASSERT before the payload is read, because it tells which payload
  // member is in use.
  ASSERT_EQ(head->type->code, T_STRUCT);
  EXPECT_EQ(head->type->payload.structure.size, 5);
  EXPECT_STREQ(head->type->payload.structure.tag, "node");
  // The pointer that was made for the forward declaration now points at the complete struct.
  TSymbolElement* link = Symbols().Find_symbol("link", 1, 0);
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(link->type->code, T_POINTER);
  // Comparing the pointers proves that there is one element for "node", not an equal copy; the
  // forward declaration was resolved to the full struct.
  EXPECT_EQ(link->type->payload.pointer.target.type, head->type);
}

TEST_F(OmfRecords, FranklinReadsDebugItemsAsExtended) {
  OmfBuilder omf;
  OmfPayload items;
  // The byte after the address is a type index, the same layout as in the 0x22 record of the test
  // above, though this record has the type 0x12.
  items.Byte(1).Byte(0).Byte(0x02).Word(0x30).TypeIndex(4).Name("counter");
  omf.ModuleHeader("FR").Record(0x12, items).ModuleEnd("FR");
  ASSERT_EQ(Load(WriteOmf(omf), VF_FRANKLIN), EC_OK);
  Symbols().Restart();
  TSymbolElement* counter = Symbols().Find_symbol("counter", 1, 0);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->type->code, T_INT);
}

// One malformed file, given as raw bytes because some cases cannot be made with the builder's own
// record calls.
struct BadCase {
  const char* name;
  std::vector<uint8_t> bytes;
  ERRORCODE result;
};

TEST_F(OmfRecords, MalformedFilesGiveFormatErrors) {
  // Builds a file from a list of steps, so that a case can leave out the module end or put a
  // damaged payload between good records.
  auto file = [](std::initializer_list<std::function<void(OmfBuilder&)>> steps) {
    OmfBuilder omf;
    for (const auto& step : steps) step(omf);
    return omf.file;
  };
  OmfBuilder good;
  good.ModuleHeader("G").ModuleEnd("G");
  std::vector<uint8_t> shortLength = good.file;
  shortLength.insert(shortLength.begin() + static_cast<long>(good.file.size() - 6), {0x70, 0x02, 0x00, 0x00, 0x00});
  // Lengths are stored low byte first: 0x40 0x00 claims 64 bytes where two follow. The overlong
  // name claims 40 characters in a payload holding four more bytes.
  const BadCase cases[] = {
      {"no module end", file({[](OmfBuilder& o) { o.ModuleHeader("X").Scope(0, "X"); }}), EC_BADFORMAT},
      {"length 0", {0x02, 0x00, 0x00}, EC_BADFORMAT},
      {"length 2 before the module end", shortLength, EC_BADFORMAT},
      {"a length past the end of the file", {0x02, 0x40, 0x00, 0x01, 'X'}, EC_BADFORMAT},
      {"a name running past its record",
       file({[](OmfBuilder& o) { o.Record(0x02, OmfPayload().Byte(40).Bytes({'A', 'B', 0xFF, 0})); }}), EC_BADFORMAT},
      {"a symbol entry cut short",
       file({[](OmfBuilder& o) {
         // The name claims 9 characters, but the record holds one.
         o.ModuleHeader("X").Record(0x12, OmfPayload().Byte(1).Byte(0).Byte(2).Word(0x30).Byte(0).Byte(9).Bytes({'a'}));
       }}),
       EC_BADFORMAT},
      {"a line entry cut short",
       file({[](OmfBuilder& o) { o.ModuleHeader("X").Record(0x12, OmfPayload().Byte(3).Byte(0).Word(0x30)); }}),
       EC_BADFORMAT},
      {"an unknown type tag",
       file({[](OmfBuilder& o) { o.ModuleHeader("X").Record(0x20, OmfPayload().Byte(0x29)).ModuleEnd("X"); }}),
       EC_BADFORMAT},
      {"content without an offset",
       file({[](OmfBuilder& o) { o.ModuleHeader("X").Record(0x06, OmfPayload().Byte(0)).ModuleEnd("X"); }}),
       EC_BADFORMAT},
      {"a short bank table",
       file({[](OmfBuilder& o) { o.ModuleHeader("X").Record(0x2E, OmfPayload().Byte(1).Byte(4)).ModuleEnd("X"); }}),
       EC_BADFORMAT},
      {"an empty file", {}, EC_BADFORMAT},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewLoader();
    std::string path = Temp("bad.omf");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                static_cast<std::streamsize>(c.bytes.size()));
    EXPECT_EQ(Load(path), c.result);
  }
  NewLoader();
  // A file that cannot be opened is kept apart from one with bad content: the empty file above
  // gives EC_BADFORMAT, this one EC_NOFILE.
  EXPECT_EQ(Load(Temp("does-not-exist.omf")), EC_NOFILE);
  NewLoader();
  EXPECT_EQ(Load(::testing::TempDir()), EC_NOFILE);  // a folder cannot be read as a file
}

TEST_F(OmfRecords, ContentWithoutASinkIsRefused) {
  // With no callback there is nowhere to deliver the three bytes, and the load must report EC_FAIL
  // instead of dropping them silently. The file itself is well formed.
  InitCallBackSymbolFunc(nullptr);
  OmfBuilder omf;
  omf.ModuleHeader("N").Content(0, 0, {1, 2, 3}).ModuleEnd("N");
  EXPECT_EQ(Load(WriteOmf(omf)), EC_FAIL);
}

}  // namespace
