// The IAR UBROF readers, plain and banked, on element streams made by the
// test builder: content gathering, symbols by kind and space, user types,
// lines, names, bank set-up and banked addresses, and malformed files.
#include <cstring>
#include <fstream>

#include "debug/loader/tests/UbrofBuilder.h"
#include "debug/loader/tests/VendorGolden.h"
#include "debug/loader/tests/VendorSamples.h"
#include "debug/loader/tests/VendorSession.h"

namespace {

class Ubrof : public VendorSession {
 protected:
  // Turns a builder's bytes into a load. The vendor argument picks the plain or the banked reader
  // for the same bytes, and a non-zero symbolsOnly still reads the content elements but hands none
  // of them to the sink.
  ERRORCODE LoadUbrof(const UbrofBuilder& u, VENDORFORMAT vendor = VF_IAR, int symbolsOnly = 0) {
    return LoadBytes(u.file, vendor, symbolsOnly);
  }
};

TEST_F(Ubrof, TheEndElementHandsOnTheGatheredBlockOnceAndItsResultIsTheLoads) {
  UbrofBuilder u;
  // The second content element has no address of its own, so it runs on from the first: three
  // bytes at 0x100 and two at 0x103 must reach the sink as one block of five.
  u.GlobalScope().ModuleBegin("m").Address(0x100).Content({1, 2, 3}).Content({4, 5}).ModuleEnd().End();
  sink.Install();
  EXPECT_EQ(LoadUbrof(u), EC_OK);
  ASSERT_EQ(sink.blocks.size(), 1u);
  EXPECT_EQ(sink.blocks[0].space, LOC_CODE);
  EXPECT_EQ(sink.blocks[0].address, 0x100u);
  EXPECT_EQ(sink.blocks[0].bytes, (std::vector<unsigned char>{1, 2, 3, 4, 5}));

  NewLoader();
  sink.blocks.clear();
  // The sink now refuses the block. Its code has to come back as the load's own result, and the
  // block must not be offered a second time, so the count stays at one.
  sink.answer = EC_NOACCESS;
  EXPECT_EQ(LoadUbrof(u), EC_NOACCESS);
  EXPECT_EQ(sink.blocks.size(), 1u);
}

TEST_F(Ubrof, ABlockThatCannotTakeTheNextElementGoesFirst) {
  UbrofBuilder u;
  // Two elements of 100 bytes touch at 0x200 + 100 = 0x264. They do not fit into one block
  // together, and the reader hands on the first by itself instead of splitting the second to fill
  // the block.
  u.ModuleBegin("m").Address(0x200).Content(samples::Code(0, 100)).Content(samples::Code(100, 100));
  u.Address(0x1000).Content(samples::Code(1, 200)).ModuleEnd().End();
  sink.Install();
  EXPECT_EQ(LoadUbrof(u), EC_OK);
  ASSERT_EQ(sink.blocks.size(), 3u);
  EXPECT_EQ(sink.blocks[0].address, 0x200u);
  EXPECT_EQ(sink.blocks[0].bytes.size(), 100u);
  EXPECT_EQ(sink.blocks[1].address, 0x264u);
  EXPECT_EQ(sink.blocks[1].bytes, samples::Code(100, 100));
  // Longer than a block: handed on as it is.
  EXPECT_EQ(sink.blocks[2].address, 0x1000u);
  EXPECT_EQ(sink.blocks[2].bytes.size(), 200u);
  TFrameElement* frame = loader->holder.frameTable->First();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->start, 0x200u);
  // A frame's end is its last occupied address, not the one after it: 0x200 + 200 - 1 = 0x2C7.
  EXPECT_EQ(frame->end, 0x2C7u);  // the two touching frames merged
}

TEST_F(Ubrof, SymbolsTakeClassSpaceAndTypeFromTheirKind) {
  UbrofBuilder u;
  u.GlobalScope()
      .Spaced(5, 1)   // 100: SFR
      .Spaced(4, 0)   // 101: bit, its base forced to the bit type
      .Array(6, 2)    // 102: int [2]
      .Array(102, 3)  // 103: int [3][2]
      .Array(103, 4)  // 104: int [4][3][2]
      .ModuleBegin("m");
  // One row for each symbol to build and what it must become. LOC_NONE in a row with a text means
  // that the loop leaves the space unchecked; that row is looked at after the loop.
  struct Case {
    uint8_t kind;
    uint8_t segmentType;
    uint16_t typeIndex;
    const char* name;
    LOCATE space;
    uint32_t symbolClass;
    uint32_t address;
    const char* text;  // null: not added
  } cases[] = {
      {1, 1, 0, "label", LOC_CODE, 0, 0, "code label"},
      {2, 2, 6, "pubdata", LOC_DATA, 0, 0x40, "int"},
      {2, 3, 0, "pubxdata", LOC_XDATA, 0, 0x40, "byte"},
      {2, 1, 0, "pubcode", LOC_CODE, 0, 0x40, "code label"},
      {2, 5, 0, "pubbit", LOC_BIT, 0, 0x40, "untyped"},
      {3, 0, 0, "loclabel", LOC_CODE, 1, 0x40, "code label"},
      {4, 4, 1, "locidata", LOC_IDATA, 1, 0x40, "unsigned char"},
      {9, 0, 100, "sfrconst", LOC_SFR, 0, 0x40, "sfr unsigned char"},
      {9, 0, 101, "bitconst", LOC_BIT, 0, 0x40, "bit"},
      {9, 0, 104, "arrconst", LOC_NUMBER, 0, 0x40, "int [4] [3] [2]  "},
      {9, 0, 0, "equ", LOC_NUMBER, 0, 0x40, "untyped"},
      {9, 0, 180, "missingconst", LOC_NONE, 0, 0, nullptr},
      {2, 2, 180, "missingtype", LOC_DATA, 0, 0x40, "byte"},
      {2, 2, 50, "middleindex", LOC_DATA, 0, 0x40, "byte"},
      {5, 2, 0, "kind5", LOC_DATA, 0, 0, nullptr},
      {2, 0x0C, 6, "spacefromtype", LOC_NONE, 0, 0x40, "int"},
  };
  // Every symbol is built with address 0x40, yet the kind 1 label is expected at 0, so a row's
  // address column is the result and not a copy of the input.
  for (const Case& c : cases) u.Symbol(c.kind, c.segmentType, 0x40, c.name, c.typeIndex);
  u.ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSymbolElement* symbol = Anywhere(c.name);
    // A constant with the missing type 180 is dropped, because its type would have to give the
    // space. A variable with the same index is kept and falls back to byte, since its segment type
    // already names the space.
    if (c.text == nullptr) {
      EXPECT_EQ(symbol, nullptr);
      continue;
    }
    ASSERT_NE(symbol, nullptr);
    if (c.space != LOC_NONE) {
      EXPECT_EQ(symbol->space, c.space);
    }
    EXPECT_EQ(symbol->symbolClass, c.symbolClass);
    EXPECT_EQ(symbol->address, c.address);
    // Class 1 symbols belong to the open module, which has scope id 1; class 0 symbols go to the
    // global scope 0, even though they too were read inside the module.
    EXPECT_EQ(symbol->scope, c.symbolClass == 1 ? 1u : 0u);
    // Array texts list the outermost dimension first: type 104 is 4 of 103, which is 3 of 102,
    // which is 2 int. The trailing blanks are part of the text and must match.
    EXPECT_EQ(TypeText(symbol), c.text);
  }
  TSymbolElement* sfr = Public("sfrconst");
  ASSERT_NE(sfr, nullptr);
  EXPECT_EQ(sfr->type->code, T_SPACED);  // the qualified type itself
  // Segment type 12 names no space: the space comes from the type, as TypeLocate gives it.
  TSymbolElement* fromType = Public("spacefromtype");
  ASSERT_NE(fromType, nullptr);
  EXPECT_EQ(fromType->space, fromType->type->TypeLocate());
}

TEST_F(Ubrof, TheFirstUserTypeIsIndex100) {
  UbrofBuilder u;
  // Types get their indexes from their order in the file, so this first one is 100. Its members
  // use the predefined indexes 6 (int, at offset 0) and 1 (unsigned char, at offset 2), which
  // gives the size of 3.
  u.GlobalScope().Struct("pair", 3, {{0, "a", 6}, {2, "b", 1}}).ModuleBegin("m");
  u.Symbol(2, 2, 0x30, "p", 100).ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  TSymbolElement* p = Public("p");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->type->code, T_STRUCT);
  EXPECT_STREQ(p->type->payload.structure.tag, "pair");
  EXPECT_EQ(p->type->payload.structure.memberCount, 2);
  EXPECT_EQ(p->type->payload.structure.size, 3);
  EXPECT_EQ(TypeText(p), "Struct pair");
}

TEST_F(Ubrof, TypeIndexesStillResolveOnASecondLoadInTheSameProcess) {
  UbrofBuilder u = samples::UbrofProgram();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  std::string first = TypeText(Public("cursor"));
  EXPECT_EQ(first, "Struct point* ");
  // The type table keeps counting user types: the second program's types get
  // ids above the first one's, both while the first loader lives and after.
  auto second = std::make_unique<TLoader>(types.get());
  // The second loader shares the type table and reads the file the first load used. Its type
  // indexes also start at 100, so they must be mapped to the new ids and not taken as ids
  // themselves.
  ASSERT_EQ(second->LoadPGM(Temp("built.bin").c_str(), nullptr, VF_IAR, 0, LS_C), EC_OK);
  second->holder.symbolTable->Restart();
  TSymbolElement* cursor = second->holder.symbolTable->Find_symbol("cursor", 1, 0);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(TypeText(cursor), first);
  // Equal text is not enough: each program needs its own type element owned by its own holder, or
  // destroying one loader would leave the other with pointers to freed types.
  EXPECT_EQ(cursor->type->owner, &second->holder);
  EXPECT_NE(cursor->type, Public("cursor")->type);
  // Both loaders go before the third load, so its types can no longer be found among elements of
  // an earlier program.
  loader.reset();
  second.reset();
  NewLoader();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  EXPECT_EQ(TypeText(Public("cursor")), first);
  EXPECT_EQ(TypeText(Public("origin")), "Struct point");
}

TEST_F(Ubrof, UserTypeIdsStartAgainOnceNoProgramHoldsTypes) {
  ASSERT_EQ(LoadUbrof(samples::UbrofProgram()), EC_OK);
  // The sample program declares four user types, so the next free id lies four above the first.
  EXPECT_EQ(types->NextUserId(), kFirstUserTypeId + 4);
  // Replacing the one loader releases its types. With no user type left in the table, the count
  // may go back to the start without two live types sharing an id.
  NewLoader();
  EXPECT_EQ(types->NextUserId(), kFirstUserTypeId);
}

// Found by the fuzzer: once the 16-bit user ids ran out, new types took ids
// below 100, passed for predefined ones, outlived their program and were
// read after it was freed by the next load.
TEST_F(Ubrof, MoreUserTypesThanIdsEndTheLoadWith2) {
  UbrofBuilder many;
  many.GlobalScope();
  // Ids are 16 bits wide, so there are 0x10000 - kFirstUserTypeId of them for user types. Ten
  // pointers more than that make sure the load runs out.
  for (int i = 0; i < 0x10000 - kFirstUserTypeId + 10; ++i) many.Pointer(15, 1);
  many.ModuleBegin("m").ModuleEnd().End();
  EXPECT_EQ(LoadUbrof(many), EC_NOMEMORY);
  // An id that had wrapped round would show here as a type numbered below the user range that is
  // not one of the predefined ones.
  for (TTypeElement* type = types->First(); type != nullptr; type = type->next)
    if (type->typeId < kFirstUserTypeId) {
      ASSERT_TRUE(type->IsPredefined()) << type->typeId;
    }
  // Dropping the failed program must give its ids back, or the small program loaded next would run
  // out as well.
  NewLoader();
  ASSERT_EQ(LoadUbrof(samples::UbrofProgram()), EC_OK);
  EXPECT_EQ(TypeText(Public("cursor")), "Struct point* ");
}

TEST_F(Ubrof, UserTypesOfEveryForm) {
  UbrofBuilder u;
  // The order of the calls fixes the indexes noted beside them, and both the symbols and the
  // references between types use those numbers. A type added in the middle shifts all that follow.
  u.GlobalScope()
      .Pointer(15, 104)            // 100: generic pointer to the later struct 104
      .Pointer(23, 1)              // 101: idata pointer
      .Pointer(25, 2)              // 102: code pointer
      .Pointer(27, 3)              // 103: pdata pointer
      .Struct("node", 5, {{0, "value", 6}, {2, "next", 100}})  // 104
      .Struct("u", 2, {{0, "w", 5}, {0, "c", 2}}, true)         // 105: union
      .BitField(3, 2, 1)                                        // 106
      .Function(6, {1, 104})                                    // 107
      .Spaced(3, 6)                                             // 108: xdata int
      .ModuleBegin("m")
      .Symbol(2, 2, 0x30, "gp", 100)
      .Symbol(2, 2, 0x33, "ip", 101)
      .Symbol(2, 2, 0x34, "cp", 102)
      .Symbol(2, 2, 0x36, "pp", 103)
      .Symbol(2, 2, 0x37, "un", 105)
      .Symbol(2, 2, 0x39, "bits", 106)
      .Symbol(2, 1, 0x100, "fn", 107)
      .Symbol(2, 3, 0x200, "xi", 108)
      .ModuleEnd()
      .End();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  // The expected pointer size in bytes and the space pointed into. A generic pointer does not fix
  // its space, hence LOC_NONE, and takes three bytes. The symbol addresses above leave room
  // accordingly: gp at 0x30, ip at 0x33, cp at 0x34, pp at 0x36.
  struct Case {
    const char* name;
    uint8_t size;
    LOCATE space;
  } pointers[] = {{"gp", 3, LOC_NONE}, {"ip", 1, LOC_IDATA}, {"cp", 2, LOC_CODE}, {"pp", 1, LOC_PDATA}};
  for (const Case& c : pointers) {
    SCOPED_TRACE(c.name);
    TSymbolElement* symbol = Public(c.name);
    ASSERT_NE(symbol, nullptr);
    ASSERT_EQ(symbol->type->code, T_POINTER);
    EXPECT_EQ(symbol->type->payload.pointer.size, c.size);
    EXPECT_EQ(symbol->type->payload.pointer.space, c.space);
    EXPECT_EQ(symbol->type->payload.pointer.tagScheme, 3);
  }
  // The forward reference was completed after the type elements.
  TTypeElement* target = Public("gp")->type->payload.pointer.target.type;
  ASSERT_NE(target, nullptr);
  EXPECT_STREQ(target->payload.structure.tag, "node");
  EXPECT_EQ(Public("un")->type->code, T_UNION);
  EXPECT_EQ(Public("bits")->type->payload.bitField.bitWidth, 3);
  EXPECT_EQ(Public("bits")->type->payload.bitField.bitOffset, 2);
  // The text shows the return type and empty brackets even for a function with parameters, so
  // these are checked through the parameter list instead.
  EXPECT_EQ(TypeText(Public("fn")), "int () ");
  ParameterNode* parameter = Public("fn")->type->payload.function.parameters;
  ASSERT_NE(parameter, nullptr);
  ASSERT_NE(parameter->next, nullptr);
  // The second parameter has index 104, the struct that gp points to. Both must lead to the same
  // element, not to two copies.
  EXPECT_EQ(parameter->next->type.type, target);
  ASSERT_EQ(Public("xi")->type->code, T_SPACED);
  EXPECT_EQ(Public("xi")->type->payload.spaced.space, LOC_XDATA);
}

// The long forms of scopes and symbols, the elements the reader skips, and
// the type codes of the later compilers.
TEST_F(Ubrof, ExtendedElementsAndTypeCodes) {
  UbrofBuilder u;
  u.Byte(0xA5).Zeros(6);  // global scope, long form
  // The union and its member further down carry no text; their names come from the two declared
  // here. The declarations of kinds 2 and 3 add no name but must be passed over at their exact
  // length.
  u.DeclareName("rec").DeclareName("field").Byte(0xCD).Zeros(4).Byte(2).Zeros(6).Byte(0xCD).Zeros(4).Byte(3).Zeros(8);
  // Two counted runs: two bytes after a byte count, three after a word count. Skipping one byte
  // too many or too few would make the reader take data for the next tag.
  u.Byte(0x4E).Byte(2).Raw({1, 2}).Word(3).Raw({1, 2, 3});  // skipped elements
  u.Byte(0x52).Byte(9).Byte(0x53).Word(9).Byte(0x54).Word(9).Byte(1).Byte(9).Byte(0xB9).Word(0).Word(1).Zeros(7);
  u.Byte(0x4A).Word(0).Byte(52).Long(0).Zeros(3).Byte(2);                     // 100: union "rec"
  u.Long(2).Zeros(2).Word(1).Long(0).Long(1).Word(6).Zeros(4);                //      member "field" int
  u.Byte(0x4A).Word(0).Byte(50).Word(100).Zeros(4);                          // 101: pointer to it
  u.Byte(0x4A).Word(0).Byte(41).Word(6).Zeros(6).Word(5);                    // 102: int [5]
  // This form packs the space number into the upper half of a byte: 3 << 4 is 0x30, number 3, the
  // same one that gives xdata in the short form.
  u.Byte(0x4A).Word(0).Byte(36).Byte(3 << 4).Zeros(3).Word(6);                // 103: xdata int
  u.Byte(0x4A).Word(0).Byte(42).Byte(18).Word(6).Zeros(4).Byte(2).Raw({7, 7});  // 104: idata int, 2 bytes skipped
  u.Byte(0x4A).Word(0).Byte(43).Byte(5).Word(6).Zeros(4).Byte(0);             // 105: no space of the table
  u.Byte(0x4A).Word(0).Byte(35).Word(6).Zeros(5).Byte(1).Word(102);           // 106: int (int [5])
  u.Byte(0x4A).Word(0).Byte(44).Zeros(2).Name("e").Long(1).Name("A").Zeros(4);  // no type
  u.Byte(0x4A).Word(0).Byte(49).Zeros(6);
  u.Byte(0x4A).Word(0).Byte(51).Zeros(6).Long(2).Zeros(16);
  u.ModuleBegin("m", 2);
  // The word after the type index counts entries of 13 bytes that are passed over. Here it is 1,
  // so 13 zeros follow; for the next symbol it is 0 and none do.
  u.Byte(0xA6).Byte(2).Byte(0).Byte(2).Long(0x30).Name("r").Word(100).Word(1).Zeros(13).Byte(1).Byte(0);
  u.Byte(0xA6).Byte(2).Byte(0).Byte(2).Long(0x33).Name("rp").Word(101).Word(0).Byte(0);
  u.Symbol(2, 3, 0x100, "arr", 102).Symbol(2, 3, 0x110, "xi", 103).Symbol(2, 4, 0x40, "ii", 104);
  u.Symbol(2, 0x0D, 0x41, "ns", 105).Symbol(2, 1, 0x200, "fn", 106);
  // The long procedure and block forms carry their symbols inside, behind a count, which is 1 for
  // each here. Those symbols belong to the scope the element has just opened: loc to scope 2, k to
  // scope 3.
  u.Byte(0xA7).Name("proc").Zeros(8).Word(1).Byte(4).Byte(0).Byte(2).Long(0x20).Name("loc").Word(6).Word(1).Zeros(13);
  u.Byte(0xA8).Word(1).Byte(9).Byte(0).Byte(0).Long(0x99).Name("k").Word(0).Word(0);
  // The first end closes the block and the second the procedure; the module can end only after
  // both.
  u.BlockEnd().BlockEnd().ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  EXPECT_EQ(ScopeById(1)->language, LT_PLM);
  EXPECT_EQ(TypeText(Public("r")), "Union rec");
  ASSERT_NE(Public("r")->type->payload.structure.members, nullptr);
  EXPECT_STREQ(Public("r")->type->payload.structure.members->name, "field");
  EXPECT_EQ(TypeText(Public("rp")), "Union rec* ");
  EXPECT_EQ(TypeText(Public("arr")), "int [5]  ");
  EXPECT_EQ(Public("xi")->type->payload.spaced.space, LOC_XDATA);
  EXPECT_EQ(Public("ii")->type->payload.spaced.space, LOC_IDATA);
  EXPECT_EQ(Public("ns")->type->payload.spaced.space, LOC_NONE);
  EXPECT_EQ(TypeText(Public("fn")), "int () ");
  TModuleElement* proc = ScopeById(2);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->name, "proc");
  EXPECT_EQ(proc->language, LT_PLM);  // from the module around it
  ASSERT_NE(Anywhere("loc"), nullptr);
  EXPECT_EQ(Anywhere("loc")->scope, 2u);
  TSymbolElement* k = Anywhere("k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->scope, 3u);
  EXPECT_EQ(k->space, LOC_NONE);  // a constant of a block has no space
}

TEST_F(Ubrof, ResizedPredefinedType) {
  UbrofBuilder u;
  u.GlobalScope().Byte(0x4F).Byte(6).Byte(4).ModuleBegin("m").ModuleEnd().End();  // int of 4 bytes
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  // The new size is written into the predefined int itself, so everything that refers to index 6
  // sees it.
  EXPECT_EQ(types->Pred_type_pointer(T_INT)->payload.predefined.size, 4);
}

TEST_F(Ubrof, ATypePassElementBeforeAnyModuleOnlyResolvesTypes) {
  UbrofBuilder u;
  // Index 100 points to 101, which is declared after the type pass. The pass must leave that
  // reference open so that it can still be completed later.
  u.GlobalScope().Pointer(15, 101).TypePass().Struct("late", 1, {{0, "b", 1}}).ModuleBegin("m");
  u.Symbol(2, 2, 0x30, "p", 100).ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  EXPECT_EQ(Symbols().Root()->next->name, "m");  // the pass closed no scope
  EXPECT_EQ(Symbols().Root()->next->scopeKind, SK_MODULE);
  EXPECT_EQ(TypeText(Public("p")), "Struct late* ");
}

TEST_F(Ubrof, ProceduresBlocksLocalsAndLines) {
  ASSERT_EQ(LoadUbrof(samples::UbrofProgram(0x0100)), EC_OK);
  // Scope ids are given in the order the scopes open: module 1, procedure 2, its block 3 and the
  // second procedure 4.
  TModuleElement* module = ScopeById(1);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name, "main");
  EXPECT_EQ(module->language, LT_C);
  ASSERT_NE(module->file, nullptr);
  EXPECT_EQ(module->file->name, "main.c");
  TModuleElement* procedure = ScopeById(2);
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(procedure->scopeKind, SK_PROCEDURE);
  EXPECT_EQ(procedure->language, LT_C);
  EXPECT_EQ(procedure->parent, module);
  ASSERT_NE(procedure->symbols, nullptr);
  // Sorted by space: the register first (15 > 2 would put it last).
  TSymbolElement* i = nullptr;
  TSymbolElement* r2 = nullptr;
  // The two symbols are told apart by name, so the checks below do not depend on their order in
  // the list.
  for (TSymbolElement* s = procedure->symbols; s != nullptr; s = s->next) (s->name == "i" ? i : r2) = s;
  ASSERT_NE(i, nullptr);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(i->space, LOC_DATA);
  EXPECT_EQ(i->scope, 2u);
  EXPECT_EQ(i->symbolClass, 1u);
  EXPECT_EQ(r2->space, static_cast<LOCATE>(15));
  TModuleElement* block = ScopeById(3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->scopeKind, SK_BLOCK);
  EXPECT_EQ(block->parent, procedure);
  EXPECT_EQ(block->start, 0x10Au);  // the line inside the block set its range
  // A scope from the name table.
  TModuleElement* named = ScopeById(4);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->name, "isr_timer0");
  EXPECT_EQ(named->scopeKind, SK_PROCEDURE);
  // Lines sit at the address of the content after them and belong to the procedure.
  struct Expected {
    uint32_t line, address;
    uint16_t block;
  } lines[] = {{10, 0x100, 2}, {11, 0x106, 2}, {12, 0x10A, 2}, {20, 0x140, 4}};
  TLineElement* line = loader->holder.lineTable->head_line_address;
  for (const Expected& e : lines) {
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->LineNumber(), e.line);
    EXPECT_EQ(line->address, e.address);
    EXPECT_EQ(line->blockId, e.block);
    EXPECT_EQ(line->moduleId, 1);
    line = line->nextAddress;
  }
  // The list must end here, so a stray fifth line would be noticed.
  EXPECT_EQ(line, nullptr);
  TSymbolElement* tick = Public("tick_count");
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->space, LOC_DATA);
  EXPECT_EQ(TypeText(tick), "unsigned int");
}

// Lines outside every procedure belong to the module; its end keeps them as
// the module's line group, beside the procedures' own.
TEST_F(Ubrof, AModuleEndKeepsTheModulesOwnLines) {
  UbrofBuilder u;
  u.GlobalScope().ModuleBegin("m").Address(0x10).Line(3).Content({1, 2}).Line(4).Content({3});
  u.Procedure("f").Address(0x20).Line(8).Content({4}).BlockEnd().ModuleEnd();
  // The second module gets scope id 3: ids of closed scopes are not used again.
  u.ModuleBegin("n").Address(0x30).Line(1).Content({5}).ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  struct Expected {
    uint16_t scopeId;
    std::vector<std::pair<uint32_t, uint32_t>> lines;  // line, address
  } scopes[] = {{1, {{3, 0x10}, {4, 0x12}}}, {2, {{8, 0x20}}}, {3, {{1, 0x30}}}};
  for (const Expected& e : scopes) {
    SCOPED_TRACE(e.scopeId);
    TModuleElement* scope = ScopeById(e.scopeId);
    ASSERT_NE(scope, nullptr);
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    // Walks the scope's own group of lines. Comparing the whole list also catches a wrong order
    // and lines that slipped in from another scope.
    for (TLineElement* line = scope->lines; line != nullptr; line = line->NextLineInModule())
      seen.emplace_back(line->LineNumber(), line->address);
    EXPECT_EQ(seen, e.lines);
  }
}

TEST_F(Ubrof, ALineIsDroppedWhenAnotherElementComesBeforeItsContent) {
  UbrofBuilder u;
  u.GlobalScope().ModuleBegin("m").Procedure("f").Address(0x10).Line(5).Address(0x20).Content({1});
  u.Line(6).Content({2}).BlockEnd().ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  TLineElement* line = loader->holder.lineTable->head_line_address;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->LineNumber(), 6u);
  EXPECT_EQ(line->address, 0x21u);
  EXPECT_EQ(line->nextAddress, nullptr);
}

TEST_F(Ubrof, NamedSymbolsAndUnknownTagsFromTheLengthTable) {
  UbrofBuilder u;
  u.GlobalScope().DeclareName("counter").DeclareName("flag").DeclareName("local22");
  // A table for tags 0x70 (3 bytes), 0x71 (a length byte) and 0x72 (a 16-bit length).
  u.Byte(0xBD).Zeros(3).Byte(3).Byte(0x70).Byte(3).Byte(0x71).Byte(253).Byte(0x72).Byte(254);
  // One element for each entry of the table: 0x70 with its fixed three bytes, 0x71 with length
  // byte 2 and two bytes, 0x72 with the 16-bit length 1 and one byte. The symbols below are found
  // only if all three are skipped exactly.
  u.Byte(0x70).Raw({1, 2, 3}).Byte(0x71).Byte(2).Raw({9, 9}).Byte(0x72).Word(1).Byte(7);
  u.ModuleBegin("m").Procedure("f");
  // The name index counts the declared names from 0, so these are counter, flag and local22. The
  // kind 23 symbol becomes a plain number, and the kind 22 one a local of the open procedure.
  u.NamedSymbol(2, 0, 2, 0x30, 0, 6).NamedSymbol(23, 0, 0, 0x1234, 1).NamedSymbol(22, 1, 2, 0x55, 2);
  u.NamedSymbol(2, 0, 2, 0x31, 99);  // beyond the name table: not added
  u.BlockEnd().ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  EXPECT_EQ(TypeText(Public("counter")), "int");
  ASSERT_NE(Public("flag"), nullptr);
  EXPECT_EQ(Public("flag")->space, LOC_NUMBER);
  EXPECT_EQ(Public("flag")->address, 0x1234u);
  TSymbolElement* local = Anywhere("local22");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->symbolClass, 1u);
  EXPECT_EQ(local->scope, 2u);
  EXPECT_EQ(SymbolCount(), 3);  // the one beyond the name table is not there
}

TEST_F(Ubrof, CodeOverlapKeepsEveryByteAndReturns19) {
  UbrofBuilder u;
  // The first eight bytes fill 0x100 to 0x107 and the next eight start at 0x104, so four addresses
  // are covered twice. The sink must still get all 16 bytes, not the 12 distinct ones.
  u.GlobalScope().ModuleBegin("m").Address(0x100).Content(samples::Code(1, 8)).Address(0x104);
  u.Content(samples::Code(0x80, 8)).Symbol(2, 2, 0x30, "after").ModuleEnd().End();
  sink.Install();
  EXPECT_EQ(LoadUbrof(u), EC_OVERLAP);
  std::vector<unsigned char> written;
  for (const SinkBlock& block : sink.blocks) written.insert(written.end(), block.bytes.begin(), block.bytes.end());
  EXPECT_EQ(written.size(), 16u);
  ASSERT_EQ(sink.blocks.size(), 2u);
  EXPECT_EQ(sink.blocks[1].address, 0x104u);
  EXPECT_NE(Public("after"), nullptr);  // the load went on

  NewLoader();
  sink.blocks.clear();
  // Overlap is found from the occupied ranges, which are kept for a symbols-only load too, so the
  // result is the same without any delivery.
  EXPECT_EQ(LoadUbrof(u, VF_IAR, 1), EC_OVERLAP);
  EXPECT_TRUE(sink.blocks.empty());  // symbols only: nothing for the sink
}

TEST_F(Ubrof, BankedContentAndSymbolsMoveUpOneBank) {
  loader->holder.bankInfo.mode = 1;
  // The lowest set bit of 0x30 is bit 4, which is where the expected maskShift of 4 comes from.
  loader->holder.bankInfo.selectMask = 0x30;
  loader->holder.bankInfo.registerAddress = 0x90;
  loader->holder.bankInfo.userBankCount = 2;
  sink.Install();
  ASSERT_EQ(LoadUbrof(samples::UbrofBankedProgram(), VF_IAR_BANKED), EC_OK);
  ASSERT_FALSE(sink.blocks.empty());
  // The file has this code at 0x18000. The banked reader adds 0x10000 to code addresses, which
  // makes it bank 2, since 0x28000 >> 16 is 2.
  EXPECT_EQ(sink.blocks[0].address, 0x28000u);
  EXPECT_EQ(Public("main")->address, 0x28000u);
  EXPECT_EQ(Public("origin")->address, 0x30u);  // data addresses stay
  EXPECT_EQ(loader->holder.lineTable->head_line_address->address, 0x28000u);
  EXPECT_EQ(loader->holder.frameTable->First()->start, 0x28000u);
  const BankInfoStruct& bank = loader->holder.bankInfo;
  EXPECT_EQ(bank.banking, 1);
  EXPECT_EQ(bank.maskShift, 4);
  EXPECT_EQ(bank.registerAddress, 0u);
  EXPECT_EQ(bank.registerSpace, LOC_DATA);
  EXPECT_EQ(bank.switchSpace, LOC_XDATA);
  EXPECT_EQ(bank.switchAddress, 0u);
  EXPECT_EQ(UserBankInfoCalls(), 1);
  EXPECT_EQ(UserBankInfo().maskShift, 4);
  // The frames marked bank 2 present at its lowest address.
  EXPECT_EQ(bank.banks[2].present, 1);
  EXPECT_EQ(bank.banks[2].switchAddress, 0x28000u);
  // Bank 1 is the number in the file before the move, so it must stay unmarked.
  EXPECT_EQ(bank.banks[1].present, 0);
  EXPECT_EQ(controls.word[7], 2);

  // The banked area start comes down to the lowest banked code address.
  NewLoader();
  loader->holder.bankInfo.areaStart = 0x8000;
  UbrofBuilder low;
  low.GlobalScope().ModuleBegin("m").Address(0x14000).Content({1}).Address(0x19000).Content({2}).ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(low, VF_IAR_BANKED, 1), EC_OK);
  // 0x14000 moves to 0x24000, whose lower 16 bits, 0x4000, lie below the start of 0x8000 set
  // above. The other address gives 0x9000 and changes nothing.
  EXPECT_EQ(loader->holder.bankInfo.areaStart, 0x4000u);
  EXPECT_EQ(loader->holder.bankInfo.banks[2].switchAddress, 0x24000u);

  // Mode 0: the switch address becomes the bank register address.
  NewLoader();
  loader->holder.bankInfo.switchAddress = 0xA0;
  ASSERT_EQ(LoadUbrof(samples::UbrofBankedProgram(), VF_IAR_BANKED, 1), EC_OK);
  EXPECT_EQ(loader->holder.bankInfo.registerAddress, 0xA0u);
  // The plain reader leaves the same addresses alone.
  NewLoader();
  ASSERT_EQ(LoadUbrof(samples::UbrofBankedProgram(), VF_IAR, 1), EC_OK);
  EXPECT_EQ(Public("main")->address, 0x18000u);
  EXPECT_EQ(loader->holder.bankInfo.banking, 0);
}

TEST_F(Ubrof, BankedTypeIndexZeroIsUntypedInEverySpace) {
  UbrofBuilder u;
  // Neither symbol names a type. The plain reader then chooses by space, byte for data and code
  // label for code, while the banked one reports untyped.
  u.GlobalScope().ModuleBegin("m").Symbol(2, 2, 0x30, "d").Symbol(2, 1, 0x30, "c").ModuleEnd().End();
  ASSERT_EQ(LoadUbrof(u, VF_IAR_BANKED), EC_OK);
  EXPECT_EQ(TypeText(Public("d")), "untyped");
  NewLoader();
  ASSERT_EQ(LoadUbrof(u), EC_OK);
  EXPECT_EQ(TypeText(Public("d")), "byte");
  EXPECT_EQ(TypeText(Public("c")), "code label");
}

TEST_F(Ubrof, MalformedFiles) {
  UbrofBuilder good;
  good.GlobalScope().ModuleBegin("m").ModuleEnd().End();
  // Puts a valid scope and module start before the bytes, so the reader gets as far as the faulty
  // element. Numbers in the tails have their high byte first: 0xBD, 0, 0, 0, 1 opens a length
  // table with one entry.
  auto with = [&](const std::vector<uint8_t>& tail) {
    UbrofBuilder u;
    u.GlobalScope().ModuleBegin("m").Raw(tail);
    return u;
  };
  struct Case {
    const char* name;
    UbrofBuilder file;
    // The unknown type code is the one row that expects EC_FAIL: its element can be read but not
    // understood. The other rows break the structure of the file and give EC_BADFORMAT.
    ERRORCODE result;
  } cases[] = {
      {"no end element", UbrofBuilder().GlobalScope().ModuleBegin("m").ModuleEnd(), EC_BADFORMAT},
      {"an empty file", UbrofBuilder(), EC_BADFORMAT},
      {"a tag the file gives no length for", with({0x77, 0, 0, 0xFF}), EC_BADFORMAT},
      {"a length code of 200", with({0xBD, 0, 0, 0, 1, 0x77, 200, 0x77, 0xFF}), EC_BADFORMAT},
      {"a module name longer than the file", with({0x01, 0, 0, 0x10, 0, 0, 0, 40, 'a', 'b'}), EC_BADFORMAT},
      {"a name declaration of 4 GB", with({0xCD, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xF0, 'a', 0xFF}), EC_BADFORMAT},
      {"a name declaration of kind 7", with({0xCD, 0, 0, 0, 0, 7, 0xFF}), EC_BADFORMAT},
      {"a skip of 64 KB", with({0xB9, 0, 0, 0xFF, 0xFF, 0xFF}), EC_BADFORMAT},
      {"a 32-bit skip from the table", with({0xBD, 0, 0, 0, 1, 0x77, 255, 0x77, 0x7F, 0, 0, 0, 0xFF}), EC_BADFORMAT},
      {"content cut short", with({0x39, 10, 1, 2, 3}), EC_BADFORMAT},
      {"an unknown type code", with({0x4A, 0, 0, 99, 0xFF}), EC_FAIL},
      {"a type list of 4 G entries", with({0x4A, 0, 0, 51, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       EC_BADFORMAT},
      {"a struct with more members than bytes", with({0x4A, 0, 0, 17, 1, 's', 0, 0, 0, 2, 0xFF, 0xFF, 0xFF}),
       EC_BADFORMAT},
      {"a symbol count beyond the file", with({0x48, 0x40, 0x00, 4, 0, 2, 0, 0, 0, 1}), EC_BADFORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each load gets a fresh loader, so tables left half filled by a failed load cannot affect the
    // next result.
    NewLoader();
    EXPECT_EQ(LoadUbrof(c.file), c.result);
    NewLoader();
    EXPECT_EQ(LoadUbrof(c.file, VF_IAR_BANKED), c.result);
  }
  NewLoader();
  EXPECT_EQ(LoadUbrof(good), EC_OK);
  for (VENDORFORMAT vendor : {VF_IAR, VF_IAR_BANKED}) {
    NewLoader();
    EXPECT_EQ(Load(Temp("does-not-exist.d51"), vendor), EC_NOFILE);
    NewLoader();
    // A path that names a directory must give the same result as a missing file, even on a
    // platform that lets a directory be opened.
    EXPECT_EQ(Load(::testing::TempDir(), vendor), EC_NOFILE);
  }
}

TEST_F(Ubrof, SdccOmfFilesAreRefused) {
  for (const char* base : {"tests/fixtures/onefile/counter", "tests/fixtures/twomodule/main"})
    for (VENDORFORMAT vendor : {VF_IAR, VF_IAR_BANKED}) {
      SCOPED_TRACE(base);
      NewLoader();
      // These are files of another object format, not damaged UBROF, and both readers have to turn
      // them down as a format error.
      EXPECT_EQ(Load(Source(base) + ".omf", vendor), EC_BADFORMAT);
    }
}

TEST_F(Ubrof, GoldenDumps) {
  // Tests above rely on the same two samples by number, such as the four user types and the code
  // at 0x18000, so a change to a sample reaches further than its golden file.
  vendor_golden::ExpectGolden("program.d51", VF_IAR, samples::UbrofProgram().file);
  vendor_golden::ExpectGolden("banked.d51", VF_IAR_BANKED, samples::UbrofBankedProgram().file);
}

}  // namespace
