// The IEEE-695 reader on files made by the test builder: part offsets,
// sections and address expressions, publics, debug blocks, locals, lines,
// user types with forward references, the data part, and malformed files.
#include <gmock/gmock.h>

#include <cstring>

#include "debug/loader/Ieee695Reader.h"
#include "debug/loader/tests/IeeeBuilder.h"
#include "debug/loader/tests/VendorGolden.h"
#include "debug/loader/tests/VendorSamples.h"
#include "debug/loader/tests/VendorSession.h"

namespace {

// Runs hand-built IEEE-695 images through the loader and checks the symbols, scopes, types, lines
// and code bytes that come out. A test fills the parts of an IeeeFile by number (0 extension
// attributes, 2 sections, 3 publics, 4 debug blocks, 5 data), LoadIeee turns it into bytes and
// loads them, and the checks then read the loader's tables or the sink. Where a test loads more
// than once, it calls NewLoader between the loads so that no result leans on the state left by the
// previous one.
class Ieee : public VendorSession {
 protected:
  ERRORCODE LoadIeee(const IeeeFile& f, int symbolsOnly = 0) { return LoadBytes(f.Build(), VF_BSO_IEEE, symbolsOnly); }
  // A file with the usual sections and the given debug part.
  static IeeeFile WithDebug(const IeeeRecords& debug) {
    // Section 1 is code space based at 0 and section 2 is data space based at 0x30. Debug records
    // that use section-relative values depend on these numbers: section 2 plus 0 comes out as data
    // address 0x30.
    IeeeFile f;
    f.parts[2].Section(1, "CODE", 1, 0).Section(2, "DATA", 0, 0x30);
    f.parts[4] = debug;
    return f;
  }
};

TEST_F(Ieee, AWholeProgram) {
  // The sink has to be in place before the load, because it collects the data part's blocks while
  // the file is being read.
  sink.Install();
  ASSERT_EQ(LoadIeee(samples::IeeeProgram()), EC_OK);
  EXPECT_EQ(Symbols().IsLangSens(), 1);  // from the AD extension part, with W1 = 0
  ASSERT_NE(Symbols().Root(), nullptr);
  EXPECT_EQ(Symbols().Root()->name, "PROG");
  // Publics of the external part, placed by their sections.
  struct Case {
    const char* name;
    LOCATE space;
    uint32_t address;
    const char* text;
  } publics[] = {{"main", LOC_CODE, 0x0000, "untyped"}, {"counter", LOC_DATA, 0x34, "int"},
                 {"buffer", LOC_XDATA, 0x100, "unsigned char"}};
  for (const Case& c : publics) {
    SCOPED_TRACE(c.name);
    Symbols().Restart();
    TSymbolElement* symbol = Symbols().Find_symbol(c.name, 1, 0);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->space, c.space);
    EXPECT_EQ(symbol->address, c.address);
    EXPECT_EQ(symbol->symbolClass, 0u);
    EXPECT_EQ(TypeText(symbol), c.text);
  }
  // The function block's own public gets the function type.
  int mains = 0;
  // The comparison adds 1 for each match, so this counts the entries named main in the root scope.
  // Two are expected: the untyped one from the external part and the typed one that the function
  // block adds, so neither replaces the other.
  for (TSymbolElement* s = Symbols().Root()->symbols; s != nullptr; s = s->next) mains += s->name == "main";
  EXPECT_EQ(mains, 2);
  // The source module, its file, the function and its nested block.
  TModuleElement* module = ScopeById(1);
  // Scope ids follow the order in which blocks open: the source module is 1, the function inside
  // it 2 and the nested block 3. The scope numbers in the locals table below rest on the same
  // order.
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name, "main.c");
  EXPECT_EQ(module->scopeKind, SK_MODULE);
  EXPECT_EQ(module->language, LT_ASM);
  ASSERT_NE(module->file, nullptr);
  EXPECT_EQ(module->file->name, "main.c");
  TModuleElement* function = ScopeById(2);
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(function->name, "main");
  EXPECT_EQ(function->scopeKind, SK_PROCEDURE);
  EXPECT_EQ(function->start, 0x0000u);
  // End addresses are inclusive: 0x0000 to 0x000F is a function of 16 bytes, the same size as the
  // first data block checked further down.
  EXPECT_EQ(function->end, 0x000Fu);
  TModuleElement* block = ScopeById(3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->scopeKind, SK_BLOCK);
  EXPECT_EQ(block->start, 0x0006u);
  EXPECT_EQ(block->end, 0x0009u);
  EXPECT_EQ(block->parent, function);
  // Locals by attribute.
  struct Local {
    const char* name;
    LOCATE space;
    uint32_t address;
    uint32_t scope;
    const char* text;
  } locals[] = {{"i", static_cast<LOCATE>(14), 2, 2, "int"},
                {"r", static_cast<LOCATE>(8), 240, 2, "unsigned char"},
                {"origin", LOC_DATA, 0x38, 2, "Struct point"},
                {"link", LOC_DATA, 0x3C, 2, "Struct node* "},
                {"j", static_cast<LOCATE>(14), 4, 3, "int"}};
  // Locals carry symbolClass 1 where publics carry 0. The scope column shows nesting: j was
  // declared in the inner block and must report scope 3, while the others stay with the function,
  // scope 2.
  for (const Local& l : locals) {
    SCOPED_TRACE(l.name);
    TSymbolElement* symbol = Anywhere(l.name);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->space, l.space);
    EXPECT_EQ(symbol->address, l.address);
    EXPECT_EQ(symbol->symbolClass, 1u);
    EXPECT_EQ(symbol->scope, l.scope);
    EXPECT_EQ(TypeText(symbol), l.text);
  }
  // The pointer made before its target was completed at the end of the type block.
  TTypeElement* link = Anywhere("link")->type;
  // Both the pointer code and a non-null target are asserted before the tag is read, since
  // payload.pointer is only meaningful for T_POINTER and an unresolved forward reference would
  // leave nothing to follow.
  ASSERT_EQ(link->code, T_POINTER);
  ASSERT_NE(link->payload.pointer.target.type, nullptr);
  EXPECT_STREQ(link->payload.pointer.target.type->payload.structure.tag, "node");
  EXPECT_EQ(link->payload.pointer.size, 2);
  // Lines of attribute 7 belong to the module, not the function.
  TLineElement* line = loader->holder.lineTable->head_line_address;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->LineNumber(), 10u);
  EXPECT_EQ(line->address, 0x0000u);
  EXPECT_EQ(line->blockId, 1);
  EXPECT_EQ(line->moduleId, 1);
  ASSERT_NE(line->nextAddress, nullptr);
  EXPECT_EQ(line->nextAddress->LineNumber(), 11u);
  EXPECT_EQ(line->nextAddress->address, 0x0006u);
  // The data part.
  ASSERT_EQ(sink.blocks.size(), 2u);
  EXPECT_EQ(sink.blocks[0].space, LOC_CODE);
  EXPECT_EQ(sink.blocks[0].address, 0x0000u);
  EXPECT_EQ(sink.blocks[0].bytes, samples::Code(0x10, 16));
  EXPECT_EQ(sink.blocks[1].address, 0x0040u);
  TFrameElement* frame = loader->holder.frameTable->First();
  ASSERT_NE(frame, nullptr);
  // The frame built from the first code block also ends inclusively: start 0 plus 16 bytes minus 1
  // gives 0x000F.
  EXPECT_EQ(frame->end, 0x000Fu);
}

// Case sensitivity falls back to 0 here, although the same program reports 1 in AWholeProgram,
// because that setting comes from the extension part. A public and a local are looked up to show
// that the external and debug parts were still reached through their own offsets.
TEST_F(Ieee, WithoutW1AndWithoutW0TheOtherPartsAreStillRead) {
  IeeeFile f = samples::IeeeProgram();
  f.present[0] = false;  // read from the start of the file up to W2: finds no extension record
  ASSERT_EQ(LoadIeee(f, 1), EC_OK);
  EXPECT_EQ(Symbols().IsLangSens(), 0);
  EXPECT_NE(Public("counter"), nullptr);
  EXPECT_NE(Anywhere("origin"), nullptr);
}

// Pins the largest LD record from both sides: 132 bytes load, 133 do not. In the failing file a
// valid record comes first, so one good record does not rescue the load.
TEST_F(Ieee, AnLdOf133BytesEndsTheLoadWith3) {
  IeeeFile f = samples::IeeeProgram();
  f.parts[5] = IeeeRecords().At(1, 0).LD(samples::Code(0, 132)).At(1, 0x200).LD(samples::Code(0, 133));
  EXPECT_EQ(LoadIeee(f), EC_INCONSISTENT);
  NewLoader();
  f.parts[5] = IeeeRecords().At(1, 0).LD(samples::Code(0, 132));
  EXPECT_EQ(LoadIeee(f), EC_OK);
}

TEST_F(Ieee, ASourceBlockNamedLikeTheCurrentModuleOpensAndClosesNothing) {
  IeeeRecords d;
  d.ModuleBlock("util.c");
  // The module block already made util.c the current module, so this source block must not add a
  // scope, and its BE must not end the module either. That is why f gets id 2 directly under util
  // and other.c gets id 3.
  d.SourceBlock("D:util.c").FunctionBlock("f", 0, 0x20).FunctionEnd(0x2F).BE();  // "util.c" after the colon
  d.SourceBlock("other.c").BE();
  d.BE();
  ASSERT_EQ(LoadIeee(WithDebug(d)), EC_OK);
  TModuleElement* util = ScopeById(1);
  ASSERT_NE(util, nullptr);
  EXPECT_EQ(util->name, "util.c");
  TModuleElement* f = ScopeById(2);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parent, util);  // no scope of its own for the same-named source
  TModuleElement* other = ScopeById(3);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->name, "other.c");
  EXPECT_EQ(other->scopeKind, SK_MODULE);
}

// The records cover 0x100 to 0x107 and 0x104 to 0x10B, so they share four bytes. Overlap does not
// stop the load: the later code record and the data record after it still reach the sink, and the
// error is returned at the end.
TEST_F(Ieee, TwoOverlappingLdRecordsAreBothWrittenAndGive19) {
  IeeeFile f = samples::IeeeProgram();
  f.parts[5] = IeeeRecords().At(1, 0x100).LD(samples::Code(1, 8)).At(1, 0x104).LD(samples::Code(0x80, 8));
  f.parts[5].At(2, 0x10).LD({1, 2});  // data space: written, no frame
  sink.Install();
  EXPECT_EQ(LoadIeee(f), EC_OVERLAP);
  ASSERT_EQ(sink.blocks.size(), 3u);
  EXPECT_EQ(sink.blocks[1].address, 0x104u);
  EXPECT_EQ(sink.blocks[2].space, LOC_DATA);
  EXPECT_EQ(sink.blocks[2].address, 0x10u);
  NewLoader();
  sink.blocks.clear();
  // A symbols-only load writes no bytes but still reports the overlap, so the data part is
  // examined in this mode too.
  EXPECT_EQ(LoadIeee(f, 1), EC_OVERLAP);
  EXPECT_TRUE(sink.blocks.empty());
}

TEST_F(Ieee, UserTypesOfEveryLetter) {
  IeeeRecords d;
  d.SourceBlock("t.c").TypeBlock();
  // Type numbers from 256 up are the ones this file defines; smaller ones such as 16 (int) and 17
  // (unsigned int) are predefined. The second value is the field's width in bits, here 3.
  d.NN(1, "").TY(256, 1, 'g', {0, 3, 16});         // int : 3
  // A member is given as name, type and offset. For low, whose type is a bit field, the offset 4
  // is a bit position and gives bitOffset 4 in byte 0; for count, an ordinary type, the offset 1
  // is a byte offset.
  d.NN(2, "flags").Struct(257, 2, 2, {{"low", 256, 4}, {"count", 3, 1}});
  d.NN(3, "").TY(258, 3, 'n', {3, 2, 2});          // char qualified by xdata
  d.NN(4, "").TY(259, 4, 'O', {258});              // pointer into that space
  d.NN(5, "word").TY(260, 5, 'T', {17});           // typedef of unsigned int
  // The last value is the highest index, not the element count: 1 makes two elements here, and 2
  // makes three in the next type. The nested array prints its outer dimension first, as int [3]
  // [2].
  d.NN(6, "").TY(261, 6, 'Z', {16, 1});            // int [2]
  d.NN(7, "").TY(262, 7, 'Z', {261, 2});           // int [3][2]
  d.NN(8, "").TY(263, 8, 'x', {0, 0, 0, 3, 1, 256});  // unsigned char (bit)
  d.NN(9, "").TY(264, 9, 'N');
  // Type 266 does not exist yet when this record is read, so the reference has to be completed
  // later. The variable al then shows through the typedef as the union.
  d.NN(10, "alias").TY(265, 10, 'T', {266});       // a typedef of a later type
  d.NN(11, "later").Struct(266, 11, 1, {{"c", 2, 0}}, 'U');
  d.NN(12, "").TY(267, 12, 'P', {4});              // space of a predefined target: none
  d.BE();
  d.FunctionBlock("f", 0, 0x10);
  // Attribute 1 variables take their position from the number in braces. They exist mainly to give
  // each type a named symbol that Anywhere can find after the load.
  d.Variable(20, "fl", 257, 1, {0});
  d.Variable(21, "w", 260, 1, {2});
  d.Variable(22, "grid", 262, 1, {4});
  d.Variable(23, "fn", 263, 1, {6});
  d.Variable(24, "n", 264, 1, {8});
  d.Variable(25, "al", 265, 1, {9});
  d.Variable(26, "xp", 259, 1, {10});
  d.Variable(27, "bf", 256, 1, {12});
  d.Variable(28, "dp", 267, 1, {14});
  d.FunctionEnd(0x20);
  d.BE();
  ASSERT_EQ(LoadIeee(WithDebug(d)), EC_OK);
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"fl", "Struct flags"}, {"w", "unsigned int"},       {"grid", "int [3] [2]  "},
               {"fn", "unsigned char () "}, {"n", "int"},            {"al", "Union later"},
               {"bf", "bit"},            {"dp", "short* "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TypeText(Anywhere(c.name)), c.text);
  }
  TTypeElement* flags = Anywhere("fl")->type;
  MemberNode* low = flags->payload.structure.members;
  ASSERT_NE(low, nullptr);
  ASSERT_EQ(low->type.type->code, T_BITFIELD);
  EXPECT_EQ(low->type.type->payload.bitField.bitOffset, 4);  // the member's offset placed the field
  EXPECT_EQ(low->type.type->payload.bitField.bitWidth, 3);
  EXPECT_EQ(low->offset, 0);
  EXPECT_EQ(low->next->offset, 1);
  ParameterNode* parameter = Anywhere("fn")->type->payload.function.parameters;
  ASSERT_NE(parameter, nullptr);
  // Type 256 is used both as the member low and as this parameter. The member keeps T_BITFIELD
  // with its width and offset while the parameter becomes T_BIT, so one use must not alter what
  // the other sees.
  EXPECT_EQ(parameter->type.type->code, T_BIT);  // a bit-field parameter is a bit
  TTypeElement* xp = Anywhere("xp")->type;
  ASSERT_EQ(xp->code, T_POINTER);
  // The pointer has no space of its own in the file; it takes xdata from the qualified type 258 it
  // points to. The pointer dp aims at a predefined type with no such qualifier and so ends with
  // LOC_NONE.
  EXPECT_EQ(xp->payload.pointer.space, LOC_XDATA);
  EXPECT_EQ(xp->payload.pointer.size, 2);
  TTypeElement* dp = Anywhere("dp")->type;
  EXPECT_EQ(dp->payload.pointer.space, LOC_NONE);
}

TEST_F(Ieee, ModuleBlocksAndSkippedBlocks) {
  IeeeRecords d;
  d.ModuleBlock("asm_mod");
  // A block of type 11 with its length: everything in it is skipped, its end included.
  IeeeRecords skipped;
  // The length is written as a four-byte number with zeros first and filled in afterwards, once
  // the block's size is known.
  skipped.Byte(0xF8).Byte(11).Raw({0x84, 0, 0, 0, 0});
  std::size_t at = skipped.bytes.size();
  skipped.Byte(0xF8).Byte(99).BE();  // a bad block inside: never read
  uint32_t length = static_cast<uint32_t>(skipped.bytes.size());
  // Byte at - 1 is the lowest byte of the length, so this patch works for blocks shorter than 256
  // bytes. The length counts from the block's own 0xF8 through its end. If the reader stepped
  // inside instead of jumping, type 99 would end the load with EC_BADFORMAT, as MalformedFiles
  // shows.
  skipped.bytes[at - 1] = static_cast<uint8_t>(length);
  d.Raw(skipped.bytes);
  d.FunctionBlock("g", 0, 0x40).FunctionEnd(0x4F);
  d.BE();
  ASSERT_EQ(LoadIeee(WithDebug(d)), EC_OK);
  TModuleElement* module = ScopeById(1);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name, "asm_mod");
  EXPECT_EQ(module->language, LT_C);
  // The function gets id 2, right after the module, so the skipped block used up no scope id.
  ASSERT_NE(ScopeById(2), nullptr);
  EXPECT_EQ(ScopeById(2)->name, "g");
}

// A module block, and a source block that opens a module of its own, make
// that module the current scope: locals before its first function are the
// module's, as those after one are, and none lands in the global scope.
TEST_F(Ieee, ModuleLevelLocalsBelongToTheirModule) {
  struct Case {
    const char* name;
    IeeeRecords opener;
  };
  // Both openers are followed by the same records, and the module they open must get id 1 in
  // either case. The source block can open its own module because no module of that name is
  // current.
  Case cases[] = {{"module block", IeeeRecords().ModuleBlock("mod")},
                  {"source block", IeeeRecords().SourceBlock("C:\\src\\mod.a51")}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewLoader();
    IeeeRecords d = c.opener;
    // Attribute 3 takes its address from the expression instead of from the number list: section 2
    // is based at 0x30, so plus 0 gives the 0x30 checked at the end.
    d.Variable(1, "before", 16, 3, {}, IeeeRecords::SectionPlus(2, 0));
    d.Variable(2, "stacked", 16, 1, {6});
    d.FunctionBlock("f", 0, 0x20).FunctionEnd(0x2F);
    // This variable follows the function's end, so it checks that closing a function makes the
    // module current again rather than the global scope.
    d.Variable(3, "after", 16, 3, {}, IeeeRecords::SectionPlus(2, 2));
    d.BE();
    ASSERT_EQ(LoadIeee(WithDebug(d)), EC_OK);
    TModuleElement* module = ScopeById(1);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->scopeKind, SK_MODULE);
    std::vector<std::string> own;
    for (TSymbolElement* symbol = module->symbols; symbol != nullptr; symbol = symbol->next)
      own.push_back(std::string(symbol->name));
    EXPECT_THAT(own, ::testing::UnorderedElementsAre("before", "stacked", "after"));
    for (TSymbolElement* symbol = Symbols().Root()->symbols; symbol != nullptr; symbol = symbol->next)
      EXPECT_NE(symbol->name, "before") << "a module-level local in the global scope";
    TSymbolElement* before = Anywhere("before");
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->address, 0x30u);
  }
}

TEST_F(Ieee, SectionsExpressionsAndExternals) {
  IeeeFile f;
  // Attribute 38 carries the format, where 3 is accepted and 2 is refused further down. Attribute
  // 39 with value 1 leads to IsLangSens returning 0.
  f.parts[0].Byte(0xF1).Byte(0xCE).Number(0).Number(0).Number(38).Number(3);  // a valid format attribute
  f.parts[0].Byte(0xF1).Byte(0xCE).Number(0).Number(0).Number(39).Number(1);  // not case sensitive
  f.parts[2].Section(1, "CODE", 1, 0x1000).Section(2, "XD", 2, 0x2000);
  f.parts[2].Byte(0xE6).Number(3).Name("CHILD").Number(2);  // takes the space of section 2
  f.parts[2].Byte(0xE2).Byte(0xCC).Number(3).Number(0x3000);
  f.parts[2].Byte(0xE7).Number(3).Number(1);  // alignment: skipped
  // Expressions are in postfix order. Bytes below 0x80 stand for themselves, 0x81 to 0x84 announce
  // a number of one to four bytes with the highest byte first, and 0xCC with an index pushes that
  // section's base. So CC 1, 10, A5 is 0x1000 + 0x10 = 0x1010, and 10, A3, CC 2, A5 is -0x10 +
  // 0x2000 = 0x1FF0.
  auto expression = [](std::initializer_list<uint8_t> items) { return std::vector<uint8_t>(items); };
  struct Case {
    const char* name;
    std::vector<uint8_t> items;
    LOCATE space;
    uint32_t address;
  } cases[] = {
      {"sum", expression({0xCC, 1, 0x10, 0xA5}), LOC_CODE, 0x1010},
      {"difference", expression({0xCC, 1, 0x10, 0xA6}), LOC_CODE, 0x0FF0},
      {"product", expression({0x20, 0x04, 0xA8}), LOC_NONE, 0x80},
      {"quotient", expression({0x81, 0x90, 0x04, 0xA7}), LOC_NONE, 0x24},
      {"negation", expression({0x10, 0xA3, 0xCC, 2, 0xA5}), LOC_XDATA, 0x1FF0},
      {"other operator adds", expression({0x05, 0x06, 0xB0}), LOC_NONE, 0x0B},
      {"child section", expression({0xCC, 3}), LOC_XDATA, 0x3000},
      {"a long number", expression({0x84, 0x12, 0x34, 0x56, 0x78}), LOC_NONE, 0x12345678},
  };
  // Each public needs its own name index, and the attribute and value records that follow a name
  // must repeat it. After the eight cases, nineteen gets 9 and the last name gets 10.
  uint32_t index = 1;
  for (const Case& c : cases) f.parts[3].Public(index++, c.name, 0, c.items);
  // Attribute 19 with a type index skips one number first; a value record of its own is skipped.
  f.parts[3].Byte(0xE8).Number(index).Name("nineteen");
  f.parts[3].Byte(0xF1).Byte(0xC9).Number(index).Number(16).Number(19).Number(7);
  f.parts[3].Byte(0xE2).Byte(0xC9).Number(index).Raw({0xCC, 2, 0x02, 0xA5});
  f.parts[3].Byte(0xE2).Byte(0xC9).Number(index).Raw({0x81, 0xFF});  // ASI: skipped
  ++index;
  f.parts[3].Byte(0xE8).Number(index).Name("other attribute");
  f.parts[3].Byte(0xF1).Byte(0xC9).Number(index).Number(0).Number(5).Number(9);
  ASSERT_EQ(LoadIeee(f), EC_OK);
  EXPECT_EQ(Symbols().IsLangSens(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSymbolElement* symbol = Public(c.name);
    ASSERT_NE(symbol, nullptr);
    // The space comes from a section named in the expression. Expressions built from plain numbers
    // alone have none and stay at LOC_NONE.
    EXPECT_EQ(symbol->space, c.space);
    EXPECT_EQ(symbol->address, c.address);
  }
  TSymbolElement* nineteen = Public("nineteen");
  ASSERT_NE(nineteen, nullptr);
  // The value is section 2's base plus 2. The later record holding 0xFF must leave it unchanged.
  EXPECT_EQ(nineteen->address, 0x2002u);
  EXPECT_EQ(TypeText(nineteen), "int");
  // A name whose attribute is not one the external part handles produces no symbol, but it does
  // not fail the load.
  EXPECT_EQ(Public("other attribute"), nullptr);

  NewLoader();
  // Copying the good file again before each variant leaves one broken part at a time, so the error
  // can be tied to that part.
  IeeeFile bad = f;
  bad.parts[0] = IeeeRecords().Byte(0xF1).Byte(0xCE).Number(0).Number(0).Number(38).Number(2);
  EXPECT_EQ(LoadIeee(bad), EC_BADFORMAT);
  NewLoader();
  bad = f;
  bad.parts[2] = IeeeRecords().Byte(0xE7).Number(1).Number(1);  // no ST where a section should start
  EXPECT_EQ(LoadIeee(bad), EC_BADFORMAT);
  NewLoader();
  bad = f;
  bad.parts[3] = IeeeRecords().Byte(0xE8).Number(1).Name("x").Byte(0xF1).Byte(0xC9).Number(2);
  EXPECT_EQ(LoadIeee(bad), EC_INCONSISTENT);  // an attribute of another name index
}

TEST_F(Ieee, MalformedFiles) {
  auto debug = [](std::initializer_list<uint8_t> bytes) {
    IeeeRecords d;
    d.Raw(bytes);
    return WithDebug(d);
  };
  IeeeRecords deep;
  // The blocks are opened and never closed, so the nesting depth grows by one with each.
  for (int i = 0; i < 253; ++i) deep.ModuleBlock("m");
  IeeeRecords pushes;
  // Attribute 8 is followed by a value record, whose expression is filled below with 256 plain
  // numbers. With no operator to take any off, each one stays on the value stack until it is full.
  pushes.NN(1, "v").ATN(1, 0, 8).Byte(0xE2).Byte(0xCE).Number(1);
  for (int i = 0; i < 256; ++i) pushes.Number(1);
  // In the raw bytes 0xF0 starts a name, 0xF1 an attribute, 0xF2 a type, 0xE2 a value, 0xF8 a
  // block and 0xF9 its end. F0 1 1 'v' is therefore name index 1 with the one-character name v.
  // The undefined member type is 82 01 50, or 0x150. A wrong name index gives EC_INCONSISTENT on
  // an attribute but EC_BADFORMAT on a type, so the two are listed apart.
  struct Case {
    const char* name;
    IeeeFile file;
    ERRORCODE result;
  } cases[] = {
      {"a number of 5 bytes", debug({0xF0, 0x85, 1, 2, 3, 4, 5, 1, 'a'}), EC_INCONSISTENT},
      {"a number of 11 bytes", debug({0xF0, 0x8B, 1}), EC_INCONSISTENT},
      {"a block end with no block open", debug({0xF9}), EC_BADFORMAT},
      {"blocks nested deeper than the block stack", WithDebug(deep), EC_BADFORMAT},
      {"an unknown block type", debug({0xF8, 0x63}), EC_BADFORMAT},
      {"a value stack overflow", WithDebug(pushes), EC_BADFORMAT},
      {"an operator short of operands", debug({0xF0, 1, 1, 'v', 0xF1, 0xCE, 1, 0, 8, 0xE2, 0xCE, 1, 5, 0xA5}),
       EC_BADFORMAT},
      {"a division by zero", debug({0xF0, 1, 1, 'v', 0xF1, 0xCE, 1, 0, 8, 0xE2, 0xCE, 1, 5, 0, 0xA7}), EC_BADFORMAT},
      {"a negation of nothing", debug({0xF0, 1, 1, 'v', 0xF1, 0xCE, 1, 0, 8, 0xE2, 0xCE, 1, 0xA3}), EC_BADFORMAT},
      {"an attribute for another name", debug({0xF0, 1, 1, 'v', 0xF1, 0xCE, 2, 0, 1, 0}), EC_INCONSISTENT},
      {"a type for another name", debug({0xF0, 1, 1, 'v', 0xF2, 0x81, 0x00, 0xCE, 2, 'N'}), EC_BADFORMAT},
      {"a member of an undefined type", debug({0xF0, 1, 1, 's', 0xF2, 0x81, 0x00, 0xCE, 1, 'S', 2, 1, 'm', 0x82, 0x01,
                                               0x50, 0}),
       EC_INCONSISTENT},
      {"a name of 255 characters", debug({0xF0, 1, 0xDF, 0x00, 0xFF}), EC_BADFORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewLoader();
    EXPECT_EQ(LoadIeee(c.file), c.result);
  }
  // Files that are broken before the parts.
  std::vector<uint8_t> good = samples::IeeeProgram().Build();
  std::vector<uint8_t> noMb = good;
  // The file must open with the module header record; changing its first byte is enough to have it
  // refused.
  noMb[0] = 0xE1;
  std::vector<uint8_t> beyond = good;
  // The offset of W5 (the sixth AS W record) pointed past the end of the file.
  std::size_t header = 1 + 5 + 5 + 4;
  // The eight-byte W records start at 15, so the sixth starts at 55 and its four-byte offset at
  // 59. That first byte is the highest one, which moves the part to 0x7F000000 or beyond, far past
  // the end of this small file.
  beyond[header + 5 * 8 + 4] = 0x7F;
  struct Bytes {
    const char* name;
    std::vector<uint8_t> bytes;
    ERRORCODE result;
  } raw[] = {{"no module header", noMb, EC_BADFORMAT},
             {"a part beyond the end of the file", beyond, EC_BADFORMAT},
             {"an empty file", {}, EC_BADFORMAT},
             {"only the header", std::vector<uint8_t>(good.begin(), good.begin() + 12), EC_BADFORMAT}};
  // These images go to LoadBytes directly, because an IeeeFile cannot describe damage to the
  // header. The truncated one keeps 12 bytes and so stops inside the 15-byte header.
  for (const Bytes& c : raw) {
    SCOPED_TRACE(c.name);
    NewLoader();
    EXPECT_EQ(LoadBytes(c.bytes, VF_BSO_IEEE), c.result);
  }
  NewLoader();
  // A path that cannot be opened has its own code, distinct from the EC_BADFORMAT given for an
  // empty file.
  EXPECT_EQ(Load(Temp("does-not-exist.abs"), VF_BSO_IEEE), EC_NOFILE);
}

TEST_F(Ieee, MoreSectionsThanTheListHolds) {
  IeeeFile f;
  // Goes one section past the capacity, then exactly to it below, so the limit is tested on both
  // sides. The indexes differ while the names are all S, which shows that repeated section names
  // are accepted.
  for (uint32_t i = 1; i <= TSectionList::kCapacity + 1; ++i) f.parts[2].Byte(0xE6).Number(i).Name("S");
  EXPECT_EQ(LoadIeee(f), EC_NOMEMORY);
  NewLoader();
  f.parts[2] = IeeeRecords();
  for (uint32_t i = 1; i <= TSectionList::kCapacity; ++i) f.parts[2].Byte(0xE6).Number(i).Name("S");
  EXPECT_EQ(LoadIeee(f), EC_OK);
}

// Real object files of another format, asked for as IEEE, must fail with EC_BADFORMAT instead of
// being read as something else.
TEST_F(Ieee, SdccOmfFilesAreRefused) {
  for (const char* base : {"tests/fixtures/onefile/counter", "tests/fixtures/twomodule/main"}) {
    SCOPED_TRACE(base);
    NewLoader();
    EXPECT_EQ(Load(Source(base) + ".omf", VF_BSO_IEEE), EC_BADFORMAT);
  }
}

// Uses the same sample program as AWholeProgram, so a change to samples::IeeeProgram affects this
// comparison as well as the checks there.
TEST_F(Ieee, GoldenDump) { vendor_golden::ExpectGolden("program.abs", VF_BSO_IEEE, samples::IeeeProgram().Build()); }

}  // namespace
