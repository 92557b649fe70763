// The 2500AD reader on files made by the test builder: the translator id,
// scopes and merged DO blocks, symbols by definition type and symbol info,
// type definitions with forward references, unbanked content, and
// malformed files.
#include <fstream>

#include "debug/loader/tests/Ad2500Builder.h"
#include "debug/loader/tests/VendorGolden.h"
#include "debug/loader/tests/VendorSamples.h"
#include "debug/loader/tests/VendorSession.h"

namespace {

// Loads 2500AD files made in memory and checks what the reader leaves behind: scopes, symbols,
// types, lines, code frames and sink blocks. LoadAd passes the builder's bytes to LoadBytes, which
// writes them to a temporary file and loads that as VF_2500AD, so the tests go through the same
// file path as a real load. Results are then looked up by scope id or symbol name. A test that
// loads more than once calls NewLoader in between, so that nothing from an earlier load can
// satisfy a later check.
class Ad2500 : public VendorSession {
 protected:
  ERRORCODE LoadAd(const Ad2500Builder& a, int symbolsOnly = 0) { return LoadBytes(a.file, VF_2500AD, symbolsOnly); }
};

TEST_F(Ad2500, OmfFilesAreRefusedAtTheirModuleHeader) {
  for (const char* base : {"tests/fixtures/onefile/counter", "tests/fixtures/twomodule/main"}) {
    SCOPED_TRACE(base);
    NewLoader();
    EXPECT_EQ(Load(Source(base) + ".omf", VF_2500AD), EC_BADFORMAT);
    // Refusal has to come before any scope is entered, so the tree must still have no root.
    EXPECT_EQ(Symbols().Root(), nullptr);
  }
  Ad2500Builder keil;
  // A builder-made file whose header carries 0xFF, so the refusal is also tested without the
  // fixture files.
  keil.Header("K", 0xFF).End("K");
  NewLoader();
  EXPECT_EQ(LoadAd(keil), EC_BADFORMAT);
}

TEST_F(Ad2500, AWholeProgram) {
  // Must come before the load, because blocks reach the recorder only while the file is being
  // read.
  sink.Install();
  ASSERT_EQ(LoadAd(samples::Ad2500Program()), EC_OK);
  // Ids follow the order in which scopes open: module main is 1 and the procedure 2. The unnamed
  // DO block uses up no id, which is why "inner" is 3 and not 4.
  TModuleElement* module = ScopeById(1);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name, "main");
  EXPECT_EQ(module->scopeKind, SK_MODULE);
  ASSERT_NE(module->file, nullptr);
  EXPECT_EQ(module->file->name, "main.c");
  // The outermost DO block merged into the procedure; the inner one is a block.
  TModuleElement* procedure = ScopeById(2);
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(procedure->scopeKind, SK_PROCEDURE);
  TModuleElement* inner = ScopeById(3);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->name, "inner");
  EXPECT_EQ(inner->scopeKind, SK_BLOCK);
  EXPECT_EQ(inner->parent, procedure);
  EXPECT_EQ(Symbols().Current_module(), 0);  // every scope was closed
  // Expected results for the sample's Items(3) symbols. The text comes from the type index where
  // there is one: buf has 39, an array of 4 elements of type 3, unsigned char. With index 0 it
  // follows from the info byte instead, so 0x20 gives "code label" and 0x28 "interrupt func".
  struct Case {
    const char* name;
    LOCATE space;
    uint32_t address;
    const char* text;
  } cases[] = {{"origin", LOC_DATA, 0x30, "Struct point"},
               {"cursor", LOC_DATA, 0x34, "Struct point* "},
               {"head", LOC_DATA, 0x36, "Struct node* "},
               {"buf", LOC_XDATA, 0x0100, "unsigned char [4]  "},
               {"main", LOC_CODE, 0x0000, "code label"},
               {"R5", static_cast<LOCATE>(15), 0x05, "byte"},
               {"P1", LOC_DATA, 0x90, "byte"},
               {"isr", LOC_CODE, 0x0040, "interrupt func"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSymbolElement* symbol = Public(c.name);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->space, c.space);
    EXPECT_EQ(symbol->address, c.address);
    EXPECT_EQ(symbol->symbolClass, 0u);
    EXPECT_EQ(TypeText(symbol), c.text);
  }
  TTypeElement* cursor = Public("cursor")->type;
  EXPECT_EQ(cursor->payload.pointer.space, LOC_XDATA);
  EXPECT_EQ(cursor->payload.pointer.size, 2);
  // The pointer to index 40 was made before 40 existed and completed after the type record.
  TTypeElement* head = Public("head")->type;
  ASSERT_NE(head->payload.pointer.target.type, nullptr);
  EXPECT_STREQ(head->payload.pointer.target.type->payload.structure.tag, "node");
  // head has type index 36, defined by the bytes 0x21 and 40. The format value 33 equals that tag
  // byte, 0x21.
  EXPECT_EQ(head->payload.pointer.size, 3);
  EXPECT_EQ(head->payload.pointer.format, 33);
  TSymbolElement* i = Anywhere("i");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->symbolClass, 1u);
  // i was declared after the unnamed DO block opened, yet it belongs to scope 2, since that block
  // merged into the procedure.
  EXPECT_EQ(i->scope, 2u);
  EXPECT_EQ(TypeText(i), "int");
  TSymbolElement* j = Anywhere("j");
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->scope, 3u);
  // Lines belong to the scope they were read in.
  TLineElement* line = loader->holder.lineTable->head_line_address;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->blockId, 2);
  EXPECT_EQ(line->moduleId, 1);
  // Code of segment 0x11 stays at its 16-bit address.
  ASSERT_EQ(sink.blocks.size(), 2u);
  EXPECT_EQ(sink.blocks[1].address, 0x1234u);
  EXPECT_EQ(sink.blocks[1].bytes.size(), 0x10u);
  TFrameElement* frame = loader->holder.frameTable->First();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->next, nullptr);
  EXPECT_EQ(frame->next->start, 0x1234u);
  // A frame's end is inclusive: 0x1234 + 0x10 - 1 = 0x1243.
  EXPECT_EQ(frame->next->end, 0x1243u);
}

TEST_F(Ad2500, MemberListsAndUnions) {
  OmfPayload t;
  t.Byte(0x20).Word(1).Word(0).Byte(4).Name("only").Byte(0x25).Word(2).Word(0);             // 32, 33
  // Each member is an offset word, a type byte and a name. Both members here sit at offset 0,
  // which makes the aggregate a union; "point" in the sample has offsets 0 and 2 and is a struct.
  // A single member at 0, as in 32, still gives a struct.
  t.Byte(0x20).Word(2).Word(0).Byte(4).Name("w").Word(0).Byte(2).Name("c");                  // 34
  t.Byte(0x24).Byte(0).Name("u").Byte(0x25).Word(2).Word(0);                                 // 35, 36
  t.Byte(0x20).Word(1).Word(0).Byte(2).Name("p").Byte(0x23).Byte(5).Byte(0);                 // 37, 38: function
  t.Byte(0x20).Word(0).Byte(0x25).Word(0).Word(0);                                           // 39, 40: empty
  Ad2500Builder a;
  a.Header("T").Block(3, "m").Types(t);
  a.Items(3, {{"one", 0x02, 0x30, 33}, {"un", 0x02, 0x32, 36}, {"fn", 0x00, 0x100, 38}, {"empty", 0x02, 0x34, 40}});
  a.Block(0).End("T");
  ASSERT_EQ(LoadAd(a), EC_OK);
  EXPECT_EQ(Public("one")->type->code, T_STRUCT);
  // No tag record precedes index 33, so the tag reads as the text "NULL".
  EXPECT_STREQ(Public("one")->type->payload.structure.tag, "NULL");
  EXPECT_EQ(Public("un")->type->code, T_UNION);
  EXPECT_STREQ(Public("un")->type->payload.structure.tag, "u");
  EXPECT_STREQ(Public("empty")->type->payload.structure.tag, "u");  // the tag name stays set
  EXPECT_EQ(Public("empty")->type->payload.structure.memberCount, 0);
  EXPECT_EQ(TypeText(Public("fn")), "unsigned int () ");
  ASSERT_NE(Public("fn")->type->payload.function.parameters, nullptr);
  // The function takes the member list before it, 37, as its parameters, and type 2 of "p" becomes
  // T_CHAR. The printed text shows empty parentheses all the same.
  EXPECT_EQ(Public("fn")->type->payload.function.parameters->type.type->code, T_CHAR);
}

TEST_F(Ad2500, AModuleEndReleasesTheTypeList) {
  Ad2500Builder a;
  // The module's only definition gets index 32, the first number given out, and Block(0) closes
  // the module before "n" refers to 32.
  a.Header("T").Block(3, "m").Types(OmfPayload().Byte(0x21).Byte(4)).Block(0);
  a.Block(3, "n").Items(3, {{"late", 0x02, 0x30, 32}}).Block(0).End("T");
  ASSERT_EQ(LoadAd(a), EC_OK);
  ASSERT_NE(ScopeById(1), nullptr);
  ASSERT_NE(ScopeById(2), nullptr);
  // Scope ids run on across modules, so the second module is 2.
  EXPECT_EQ(ScopeById(2)->name, "n");
  TSymbolElement* late = Public("late");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->type, nullptr);  // index 32 names nothing any more
}

TEST_F(Ad2500, ExtendedSymbolSpacesAndTypes) {
  // The low nibble of the info byte picks the space: 0x17 lands in xdata through its 7, and 0x44
  // is a bit just like 0x04. A type index that names a type overrides the default text, as 6 gives
  // "long", while index 20 leaves the default "byte". Spaces 14 and 15 are given by number, hence
  // the casts.
  struct Case {
    uint8_t info;
    uint8_t typeIndex;
    LOCATE space;
    const char* text;
  } cases[] = {{0x00, 0, LOC_CODE, "code label"},   {0x01, 0, LOC_XDATA, "byte"},
               {0x03, 0, LOC_IDATA, "byte"},        {0x04, 0, LOC_BIT, "bit"},
               {0x05, 0, LOC_NUMBER, "untyped"},    {0x44, 0, LOC_BIT, "bit"},
               {0x09, 0, static_cast<LOCATE>(14), "byte"}, {0x0B, 6, static_cast<LOCATE>(15), "long"},
               {0x30, 0, LOC_CODE, "code label"},   {0x17, 12, LOC_XDATA, "float"},
               {0x02, 20, LOC_DATA, "byte"}};
  Ad2500Builder a;
  a.Header("S").Block(3, "m");
  std::vector<Ad2500Builder::Item> items;
  // Each symbol is named after its case, s0 to s10, so the second loop can find it again by index.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    items.push_back({"s" + std::to_string(i), cases[i].info, static_cast<uint16_t>(0x10 + i), cases[i].typeIndex});
  a.Items(3, items).Items(2, {{"?SEG", 0x00, 0x40}}).Items(1, {{"loc", 0x02, 0x50}}).Block(0).End("S");
  ASSERT_EQ(LoadAd(a), EC_OK);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    TSymbolElement* symbol = Public(("s" + std::to_string(i)).c_str());
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->space, cases[i].space);
    EXPECT_EQ(TypeText(symbol), cases[i].text);
  }
  // The Items number decides class and place: 3 gives class 0 and 2 gives class 2, both found from
  // the global scope, while 1 gives class 1 in the scope open at that point, here module 1.
  EXPECT_EQ(Public("?SEG")->symbolClass, 2u);
  TSymbolElement* local = Anywhere("loc");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->symbolClass, 1u);
  EXPECT_EQ(local->scope, 1u);
}

TEST_F(Ad2500, OverlappingContent) {
  Ad2500Builder a;
  a.Header("O").Block(3, "m").Code(0, 0x100, samples::Code(1, 16)).Code(0, 0x108, samples::Code(0x80, 16));
  a.Items(3, {{"after", 0x02, 0x30}}).Block(0).End("O");
  // The records cover 0x100 to 0x10F and 0x108 to 0x117, so they share 0x108 to 0x10F. With
  // symbolsOnly set this is reported as EC_OVERLAP, but reading goes on: "after" follows both
  // records and is still entered. The full load of the same file below returns EC_OK.
  EXPECT_EQ(LoadAd(a, 1), EC_OVERLAP);
  EXPECT_NE(Public("after"), nullptr);
  NewLoader();
  sink.Install();
  EXPECT_EQ(LoadAd(a), EC_OK);
  ASSERT_EQ(sink.blocks.size(), 2u);  // the second record's bytes are written as well
  EXPECT_EQ(sink.blocks[1].address, 0x108u);
}

TEST_F(Ad2500, MalformedFiles) {
  // Wraps the type bytes in a well-formed header, module and end, so that a refusal can only come
  // from the type record.
  auto withTypes = [](const OmfPayload& t) {
    Ad2500Builder a;
    a.Header("X").Block(3, "m").Types(t).Block(0).End("X");
    return a;
  };
  Ad2500Builder good = samples::Ad2500Program();
  Ad2500Builder noEnd;
  noEnd.Header("X").Block(3, "m");
  Ad2500Builder zeroLength;
  zeroLength.Header("X");
  // A type byte and a length of 0, which leaves no room even for the checksum that the length
  // counts.
  zeroLength.file.insert(zeroLength.file.end(), {0x10, 0x00, 0x00});
  Ad2500Builder cut;
  cut.file.assign(good.file.begin(), good.file.begin() + 40);
  // Bytes that are no 2500AD file but frame as records and reach a module
  // end: before, each loaded with result 0.
  Ad2500Builder endAlone;
  // Type 0x04 with length 1, low byte first, so the last 0 is the whole body.
  endAlone.file = {0x04, 0x01, 0x00, 0x00};
  Ad2500Builder othersFirst;
  // Two complete records, 0x77 with 3 bytes and 0x10 with 5, so the framing holds and only the
  // missing header in front of them is wrong.
  othersFirst.file = {0x77, 0x03, 0x00, 'a', 'b', 'c', 0x10, 0x05, 0x00, 0x00, 0x00, 0x10, 0x55, 0x00};
  othersFirst.Block(3, "m").Block(0).End("X");
  Ad2500Builder twoHeaders;
  twoHeaders.Header("X").Header("Y").Block(3, "m").Block(0).End("X");
  // The cut member list announces three members but stops after the first one's offset and type,
  // before its name. The cut array announces 200 where the sample's buf has 1, and a single word
  // follows.
  struct Case {
    const char* name;
    Ad2500Builder file;
    ERRORCODE result;
  } cases[] = {
      {"no module end", noEnd, EC_BADFORMAT},
      {"a record of length 0", zeroLength, EC_BADFORMAT},
      {"a record cut short", cut, EC_BADFORMAT},
      {"an empty file", Ad2500Builder(), EC_BADFORMAT},
      {"a module end without a header", endAlone, EC_BADFORMAT},
      {"records before the module header", othersFirst, EC_BADFORMAT},
      {"a second module header", twoHeaders, EC_BADFORMAT},
      {"a bit-field type", withTypes(OmfPayload().Byte(0x26).Byte(0).Byte(0).Byte(1)), EC_BADFORMAT},
      {"a type tag below 0x20", withTypes(OmfPayload().Byte(0x05)), EC_BADFORMAT},
      {"a member list cut short", withTypes(OmfPayload().Byte(0x20).Word(3).Word(0).Byte(4)), EC_BADFORMAT},
      {"an array cut short", withTypes(OmfPayload().Byte(0x22).Byte(200).Word(1)), EC_BADFORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewLoader();
    EXPECT_EQ(LoadAd(c.file), c.result);
  }
  NewLoader();
  // A file that cannot be opened has its own result, distinct from the EC_BADFORMAT of an empty
  // one.
  EXPECT_EQ(Load(Temp("does-not-exist.obj"), VF_2500AD), EC_NOFILE);
}

// Compares exact bytes and dump text, so any change to the sample program fails here, even one
// that the checks above accept, until the committed files are rewritten.
TEST_F(Ad2500, GoldenDump) { vendor_golden::ExpectGolden("program.obj", VF_2500AD, samples::Ad2500Program().file); }

}  // namespace
