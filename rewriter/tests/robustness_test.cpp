// Bad input: every fixture cut at every offset and, with a fixed seed,
// with bytes flipped, rewritten by the replacing forms: the result is 0 or
// 1, never a crash, and the input is intact whenever the result is 0.
#include <random>

#include "rewriter/Unfurl.h"
#include "rewriter/tests/RewriteFixture.h"

namespace {

// Three files read from the source tree plus one built in memory, returned as raw bytes; both
// tests damage copies of these.
std::vector<std::vector<uint8_t>> Fixtures() {
  std::vector<std::vector<uint8_t>> fixtures;
  for (const char* path : {"/../debug/loader/tests/fixtures/onefile/counter.omf",
                           "/../debug/loader/tests/fixtures/twomodule/main.omf", "/tests/fixtures/mangled.omf"})
    fixtures.push_back(ReadBytes(UNFURL_SOURCE_DIR + std::string(path)));
  OmfBuilder b;
  OmfPayload list;
  list.Byte(1).Bytes({0, 0, 0, 0, 0}).Name("x.c").Byte(2).Bytes({0, 0, 0, 0, 0}).Name(".\\m.cpp");
  list.Byte(255).Name("C51 V7 m.c");
  OmfPayload types;
  types.Byte(0x20).Word(1).Word(0).TypeIndex(0x1F).Name("_1smn__3Foo").Byte(0x24).TypeIndex(2).Name("_3Foo");
  b.ModuleHeader("M")
      .Record(0x70, list)
      .Scope(0, "M")
      .SourceName("m.c")
      .Record(0x20, types)
      .Symbols(1, {{"get__C3FooFi", 0x20, 0x100}}, true)
      .Symbols(0, {{"_0x", 0x20, 0x102}})
      .Scope(2, "_GET__C3FOOFI")
      .Lines({{0, 0x10, 1}, {0, 0x12, 2}})
      .Scope(5, "_GET__C3FOOFI")
      .ModuleEnd("M");
  fixtures.push_back(b.file);
  return fixtures;
}

}  // namespace

class RewriteRobustness : public RewriteTest {
 protected:
  // One rewrite of `bytes` by the form `form`; checks the result contract.
  void Check(const std::vector<uint8_t>& bytes, int form, const std::string& what) {
    // Written afresh on each call, since a rewrite that gives 1 may have changed the file of the
    // call before.
    std::string path = Path("in.abs");
    WriteBytes(path, bytes);
    WriteText(Path("x.cli"), FixLineFile(".\\m.c", {1, 2, 3}));
    std::list<CFixLine> tables;
    int32_t table[] = {4, 4, 5};
    tables.emplace_back(".\\m.c", 3, table);
    std::vector<std::string> names{"get__C3FooFi"};
    // Form 0 is the plain call, 1 passes the fix-line table, and other values pass the names with
    // flag 1.
    int result = form == 0 ? Rewrite(path.c_str()) : form == 1 ? Rewrite(path.c_str(), &tables)
                                                               : Rewrite(path.c_str(), 1, names);
    ASSERT_TRUE(result == 0 || result == 1) << what;
    if (result == 0) {
      ASSERT_EQ(ReadBytes(path), bytes) << what;
    }
  }
};

TEST_F(RewriteRobustness, EveryCutOfEveryFixture) {
  std::vector<std::vector<uint8_t>> fixtures = Fixtures();
  for (std::size_t f = 0; f < fixtures.size(); ++f) {
    // An empty fixture would run the cut loop zero times and pass without testing anything.
    ASSERT_FALSE(fixtures[f].empty()) << f;
    for (std::size_t cut = 0; cut < fixtures[f].size(); ++cut) {
      std::vector<uint8_t> part(fixtures[f].begin(), fixtures[f].begin() + cut);
      // Each cut goes through one form, chosen by its offset: cut 0, the empty file, takes the
      // plain form, cut 1 the table, cut 2 the names, cut 3 the plain form again.
      Check(part, static_cast<int>(cut % 3), "fixture " + std::to_string(f) + " cut " + std::to_string(cut));
    }
  }
}

TEST_F(RewriteRobustness, FlippedBytes) {
  std::mt19937 random(0x70);
  for (const std::vector<uint8_t>& fixture : Fixtures()) {
    // The modulo by the size below needs at least one byte.
    ASSERT_FALSE(fixture.empty());
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> bytes = fixture;
      int flips = 1 + static_cast<int>(random() % 4);
      // The mask is 1 to 255, never 0, so a single flip always alters its byte: a draw of 255
      // gives 1 + 0 = 1. Two flips may still land on one byte and cancel out.
      for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      Check(bytes, round % 3, "round " + std::to_string(round));
    }
  }
}
