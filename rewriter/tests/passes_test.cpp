// The three passes on files made with the loader's record builder: what
// each record type becomes, the source-name insertion and dropping, the
// line renumbering, the type-name walk and the name restoration.
#include <list>

#include "rewriter/AbsRewriter.h"
#include "rewriter/Unfurl.h"
#include "rewriter/tests/RewriteFixture.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

OmfPayload SourceList(const std::vector<std::pair<int, std::string>>& entries) {
  OmfPayload payload;
  for (const auto& [kind, name] : entries) {
    payload.Byte(static_cast<uint8_t>(kind));
    if (kind != 255) payload.Bytes(Bytes({0, 0, 0, 0, 0}));
    payload.Name(name);
  }
  return payload;
}

// The names of the entries of a source-list payload.
std::vector<std::string> SourceListNames(const OmfRecord& record) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < record.payload.size()) {
    uint8_t kind = record.payload[at++];
    if (kind != 255) at += 5;
    uint8_t length = record.payload[at++];
    names.emplace_back(record.payload.begin() + at, record.payload.begin() + at + length);
    at += length;
  }
  return names;
}

// The names of the entries of a debug-item payload; `extended` for 0x22.
std::vector<std::string> SymbolNames(const OmfRecord& record) {
  std::vector<std::string> names;
  std::size_t at = 1;
  while (at < record.payload.size()) {
    at += 4;
    if (record.type == 0x22 && record.payload[at] == 0x1F) at += 3;
    else at += 1;
    uint8_t length = record.payload[at++];
    names.emplace_back(record.payload.begin() + at, record.payload.begin() + at + length);
    at += length;
  }
  return names;
}

std::string SourceName(const OmfRecord& record) { return record.Text(4); }
std::string ScopeName(const OmfRecord& record) { return record.Text(2); }

}  // namespace

TEST_F(RewriteTest, EmptyFileGivesOneAndStaysEmpty) {
  WriteBytes(Path("empty.abs"), {});
  EXPECT_EQ(Rewrite(Path("empty.abs").c_str()), 1);
  EXPECT_TRUE(ReadBytes(Path("empty.abs")).empty());
  EXPECT_EQ(FolderEntries(dir_), std::vector<std::string>{"empty.abs"});
}

TEST_F(RewriteTest, MissingFileGivesZeroAndWritesNothing) {
  EXPECT_EQ(Rewrite(Path("none.abs").c_str()), 0);
  EXPECT_EQ(Rewrite(Path("none.abs").c_str(), Path("out.abs").c_str()), 0);
  EXPECT_EQ(Rewrite(Path("none.abs").c_str(), 1), 0);
  EXPECT_TRUE(FolderEntries(dir_).empty());
}

TEST_F(RewriteTest, PlainPassDemanglesProceduresAndExtendedSymbols) {
  OmfBuilder b;
  b.ModuleHeader("M")
      .Scope(0, "M")
      .Symbols(1, {{"get__C3FooFi", 0x20, 0x100}, {"counter", 0x20, 0x110}}, true)
      .Symbols(1, {{"f__Fi", 0x20, 0x120}})
      .Scope(2, "start__5MotorFi")
      .Scope(5, "start__5MotorFi")
      .Scope(2, "plain_c_function")
      .Scope(5, "plain_c_function")
      .ModuleEnd("M");
  WriteBytes(Path("p.abs"), b.file);
  ASSERT_EQ(Rewrite(Path("p.abs").c_str()), 1);
  std::vector<OmfRecord> r = Records(ReadBytes(Path("p.abs")));
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[2].type, 0x22);
  EXPECT_EQ(SymbolNames(r[2]), (std::vector<std::string>{"Foo::get(int) const", "counter"}));
  EXPECT_EQ(r[3].type, 0x12);  // plain debug items stay in pass P
  EXPECT_EQ(SymbolNames(r[3]), std::vector<std::string>{"f__Fi"});
  EXPECT_EQ(ScopeName(r[4]), "Motor::start(int)");
  EXPECT_EQ(r[4].payload[0], 2);
  EXPECT_EQ(ScopeName(r[5]), "Motor::start(int)");
  // A scope name the demangler refuses: the record as it was.
  EXPECT_EQ(ScopeName(r[6]), "plain_c_function");
  std::vector<uint8_t> original = b.file;
  std::vector<OmfRecord> before = Records(original);
  EXPECT_EQ(r[6].payload, before[6].payload);
}

TEST_F(RewriteTest, SourceListKindsInPassP) {
  OmfBuilder b;
  b.ModuleHeader("Y")
      .Record(0x70, SourceList({{1, "x.c"}, {2, ".\\y.cpp"}, {2, "z.h"}, {255, "C51 V7.0 main.c"},
                                {255, "short.c"}, {3, "other"}}))
      .Scope(0, "Y")
      .SourceName("y.c")
      .SourceName("Y_LNK.c")
      .SourceName("w.c")
      .Scope(3, "Y")
      .ModuleEnd("Y");
  WriteBytes(Path("y.abs"), b.file);
  ASSERT_EQ(Rewrite(Path("y.abs").c_str()), 1);
  std::vector<OmfRecord> r = Records(ReadBytes(Path("y.abs")));
  ASSERT_GE(r.size(), 7u);
  ASSERT_EQ(r[1].type, 0x70);
  EXPECT_EQ(SourceListNames(r[1]),
            (std::vector<std::string>{"x.cpp", "z.h", "C51 V7.0 main.cpp", "short.c", "other"}));
  // The kind 1 name grew by 2 and its length byte with it.
  EXPECT_EQ(r[1].payload[6], 5);
  EXPECT_EQ(r[2].type, 0x10);
  ASSERT_EQ(r[3].type, 0x24);
  EXPECT_EQ(SourceName(r[3]), ".\\y.cpp");  // inserted after the module begins
  EXPECT_EQ(r[3].payload[0] | r[3].payload[1] | r[3].payload[2], 0);
  // "y.c" names the EC++ source's base and is dropped; the link object's is kept.
  ASSERT_EQ(r[4].type, 0x24);
  EXPECT_EQ(SourceName(r[4]), "Y_LNK.c");
  EXPECT_EQ(SourceName(r[5]), "w.c");
  EXPECT_EQ(r[6].type, 0x10);
}

TEST_F(RewriteTest, SourceListWithoutCppStaysInPassP) {
  OmfBuilder b;
  b.Record(0x70, SourceList({{1, "x.c"}})).Scope(0, "X").SourceName("x.c");
  WriteBytes(Path("x.abs"), b.file);
  ASSERT_EQ(Rewrite(Path("x.abs").c_str()), 1);
  EXPECT_EQ(ReadBytes(Path("x.abs")), b.file);
}

TEST_F(RewriteTest, TablePassRenumbersLinesAndNamesTheSource) {
  std::list<CFixLine> tables;
  // Generated lines 1..6 map to EC++ lines 0, 10, 10, 11, 0, 0.
  std::vector<int32_t> table{0, 10, 10, 11, 0, 0};
  tables.emplace_back(".\\m.c", static_cast<int32_t>(table.size()), table.data());
  OmfBuilder b;
  b.Lines({{0, 0x10, 2}})  // before any module: kept
      .Scope(0, "M")
      .SourceName("m.c")
      .Lines({{0, 0x20, 1}, {0, 0x22, 2}, {0, 0x24, 3}, {0, 0x26, 4}, {0, 0x28, 500}})
      .Lines({{0, 0x30, 1}, {0, 0x32, 5}, {0, 0x34, 6}})  // every line maps to 0: dropped
      .Lines({{0, 0x40, 2}}, 0x22)
      .Record(0x12, OmfPayload().Byte(1).Byte(0).Byte(0x20).Word(0x120).Byte(0).Name("f__Fi")
                        .Byte(0).Byte(0x20).Word(0x122).Byte(0x1F).Name("x"))
      .Scope(0, "OTHER_LNK")
      .Lines({{0, 0x50, 2}});
  WriteBytes(Path("t.abs"), b.file);
  ASSERT_EQ(Rewrite(Path("t.abs").c_str(), &tables), 1);
  std::vector<OmfRecord> r = Records(ReadBytes(Path("t.abs")));
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0].payload, Records(b.file)[0].payload);
  EXPECT_EQ(r[1].type, 0x10);
  ASSERT_EQ(r[2].type, 0x24);
  EXPECT_EQ(SourceName(r[2]), ".\\m.cpp");
  // "m.c" equals the table's name without ".\": dropped. Then the lines:
  // 2 -> 10, 3 -> 10 (the last kept: removed), 4 -> 11, 500 beyond the table.
  ASSERT_EQ(r[3].type, 0x12);
  EXPECT_EQ(r[3].payload, Bytes({3, 0, 0x22, 0, 10, 0, 0, 0x26, 0, 11, 0, 0, 0x28, 0, 0xF4, 0x01}));
  // The record of 0x22 lines: 2 -> 10, which differs from the last kept 11.
  ASSERT_EQ(r[4].type, 0x22);
  EXPECT_EQ(r[4].payload, Bytes({3, 0, 0x40, 0, 10, 0}));
  // Plain debug items become extended ones; the type byte 0x1F is escaped.
  ASSERT_EQ(r[5].type, 0x22);
  EXPECT_EQ(SymbolNames(r[5]), (std::vector<std::string>{"f(int)", "x"}));
  EXPECT_EQ(std::vector<uint8_t>(r[5].payload.end() - 5, r[5].payload.end()), Bytes({0x1F, 0x00, 0x1F, 1, 'x'}));
  // A link module chooses no table: its lines stay.
  EXPECT_EQ(r[6].type, 0x10);
  EXPECT_EQ(r[7].payload, Bytes({3, 0, 0x50, 0, 2, 0}));
}

TEST_F(RewriteTest, ModulePassReadsFixFilesFromTheInputFolder) {
  WriteText(Path("x.cli"), FixLineFile("x.c", {1, 2, 3}));
  WriteText(Path("bad.cli"), "not a fix-line file");
  WriteText(Path("M.cli"), FixLineFile(".\\m.c", {4, 5}));
  OmfBuilder b;
  b.Record(0x70, SourceList({{1, "../elsewhere/bad.c"}, {1, "/somewhere/x.c"}}))
      .Scope(0, "M")
      .SourceName("m.c")
      .Symbols(0, {{"get__C3FooFi", 0x20, 0x100}})
      .Lines({{0, 0x20, 1}});
  WriteBytes(Path("m.abs"), b.file);
  ASSERT_EQ(Rewrite(Path("m.abs").c_str(), 1), 1);
  std::vector<OmfRecord> r = Records(ReadBytes(Path("m.abs")));
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(SourceListNames(r[0]), (std::vector<std::string>{"../elsewhere/bad.cpp", "/somewhere/x.cpp"}));
  // The module fix file m.cli (found without regard to case) chose ".\m.c".
  ASSERT_EQ(r[2].type, 0x24);
  EXPECT_EQ(SourceName(r[2]), ".\\m.c");
  // m.c is contained in the table name after its first 2 characters: dropped.
  ASSERT_EQ(r[3].type, 0x12);  // pass M keeps plain debug items plain
  EXPECT_EQ(SymbolNames(r[3]), std::vector<std::string>{"Foo::get(int) const"});
  EXPECT_EQ(r[4].payload, Records(b.file)[4].payload);  // lines stay in pass M
  // The valid consumed file went, the invalid one and the module file stay.
  EXPECT_EQ(FolderEntries(dir_), (std::vector<std::string>{"M.cli", "bad.cli", "m.abs"}));
}

TEST_F(RewriteTest, TypeNamesWalkTheEntriesAsTheLoaderDoes) {
  OmfPayload types;
  types.Byte(0x20).Word(2).Word(0).TypeIndex(3).Name("count").Word(2).TypeIndex(0x1F).Name("__156765__x");
  types.Byte(0x24).TypeIndex(0x100).Name("_" + std::string("3_3Foo"));
  types.Byte(0x24).TypeIndex(2).Name("_Q25Outer5Inner");
  // Entries without names, copied as they are.
  OmfPayload tail;
  tail.Byte(0x25).Word(4).TypeIndex(0x120).TypeIndex(0);
  tail.Byte(0x21).TypeIndex(0x121).Byte(0x22).Byte(2).Word(3).Word(4).TypeIndex(5);
  tail.Byte(0x23).TypeIndex(7).TypeIndex(0).Byte(0x26).Byte(0).Byte(1).Byte(2);
  tail.Byte(0x27).TypeIndex(0x1F).Byte(2).Byte(3).Byte(0x28).Bytes(Bytes({1, 2, 3, 0, 0, 0, 0})).TypeIndex(4);
  types.Bytes(tail.bytes);
  OmfBuilder b;
  b.Record(0x20, types);
  WriteBytes(Path("types.abs"), b.file);
  ASSERT_EQ(Rewrite(Path("types.abs").c_str(), 1), 1);
  std::vector<OmfRecord> r = Records(ReadBytes(Path("types.abs")));
  ASSERT_EQ(r.size(), 1u);
  OmfPayload expected;
  expected.Byte(0x20).Word(2).Word(0).TypeIndex(3).Name("count").Word(2).TypeIndex(0x1F).Name("x");
  expected.Byte(0x24).TypeIndex(0x100).Name("Foo");
  expected.Byte(0x24).TypeIndex(2).Name("Outer::Inner");
  expected.Bytes(tail.bytes);
  EXPECT_EQ(r[0].payload, expected.bytes);

  // An unknown tag: the record is written as read.
  OmfBuilder unknown;
  unknown.Record(0x20, OmfPayload().Byte(0x24).TypeIndex(2).Name("_3Foo").Byte(0x40));
  WriteBytes(Path("unknown.abs"), unknown.file);
  ASSERT_EQ(Rewrite(Path("unknown.abs").c_str(), 1), 1);
  EXPECT_EQ(ReadBytes(Path("unknown.abs")), unknown.file);
}

TEST_F(RewriteTest, KnownNamesRestoreUpperCaseSymbolsAndScopes) {
  OmfBuilder b;
  b.Scope(0, "M")
      .Symbols(1, {{"GET__C3FOOFI", 0x20, 0x100}, {"_I", 0x20, 0x102}})
      .Scope(2, "_GET__C3FOOFI")
      .Scope(2, "_XI")
      .Scope(2, "_2INIT_MODULE_M_1CPP");
  WriteBytes(Path("k.abs"), b.file);
  std::vector<std::string> names{"get__C3FooFi", "i", "_2init_module_m_1cpp"};
  ASSERT_EQ(Rewrite(Path("k.abs").c_str(), 1, names), 1);
  std::vector<OmfRecord> r = Records(ReadBytes(Path("k.abs")));
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(SymbolNames(r[1]), (std::vector<std::string>{"Foo::get(int) const", "_I"}));
  EXPECT_EQ(ScopeName(r[2]), "Foo::get(int) const");
  // "i" would occur in "_XI" after its first character, but is not the whole rest.
  EXPECT_EQ(ScopeName(r[3]), "_XI");
  EXPECT_EQ(ScopeName(r[4]), "_2INIT_MODULE_M_1CPP");  // not upper(known) as a whole: stays

  CAbsRewriter rewriter(Path("k.abs"), CAbsRewriter::Pass::Module);
  rewriter.AddKnownNames({"get__C3FooFi", "Get__C3FooFi", "_2init_module_m_1cpp", "i"});
  EXPECT_EQ(rewriter.RestoreScopeName("_2INIT_MODULE_M_1CPP"), "_2INIT_MODULE_M_1CPP");
  EXPECT_EQ(rewriter.RestoreScopeName("_MAIN"), "_MAIN");
  EXPECT_EQ(rewriter.RestoreScopeName("MAIN"), "MAIN");
  EXPECT_EQ(rewriter.RestoreScopeName("_GET__C3FOOFI"), "get__C3FooFi");  // the first spelling
  EXPECT_EQ(rewriter.RestoreScopeName("XI"), "i");
  EXPECT_EQ(rewriter.RestoreScopeName("XII"), "XII");
  EXPECT_EQ(rewriter.RestoreSymbolName("GET__c3fooFI"), "get__C3FooFi");
  EXPECT_EQ(rewriter.RestoreSymbolName("new_name"), "new_name");
  EXPECT_EQ(rewriter.RestoreSymbolName("NEW_NAME"), "new_name");  // read names join the known names
}

TEST_F(RewriteTest, TwoPathFormLeavesTheInputUntouched) {
  OmfBuilder b;
  b.Scope(0, "M").Scope(2, "start__5MotorFi").Scope(5, "start__5MotorFi");
  WriteBytes(Path("in.abs"), b.file);
  ASSERT_EQ(Rewrite(Path("in.abs").c_str(), Path("out.abs").c_str()), 1);
  EXPECT_EQ(ReadBytes(Path("in.abs")), b.file);
  std::vector<OmfRecord> r = Records(ReadBytes(Path("out.abs")));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(ScopeName(r[1]), "Motor::start(int)");
  EXPECT_EQ(FolderEntries(dir_), (std::vector<std::string>{"in.abs", "out.abs"}));
  // The output path naming the input itself is refused.
  EXPECT_EQ(Rewrite(Path("in.abs").c_str(), Path("in.abs").c_str()), 0);
  EXPECT_EQ(ReadBytes(Path("in.abs")), b.file);
}

TEST_F(RewriteTest, ReplacedFileKeepsItsMode) {
  OmfBuilder b;
  b.Scope(2, "f__Fi");
  WriteBytes(Path("mode.abs"), b.file);
  std::filesystem::permissions(Path("mode.abs"), std::filesystem::perms(0640));
  ASSERT_EQ(Rewrite(Path("mode.abs").c_str(), 0), 1);
  EXPECT_EQ(std::filesystem::status(Path("mode.abs")).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(ScopeName(Records(ReadBytes(Path("mode.abs")))[0]), "f(int)");
}
