// Severities and their effect on the error count, the status and the
// records: -w, -Werror, -pedantic-errors, and the record layout.
#include "Converter/CppLib/tests/PpTestUtil.h"

#include "Converter/ErrMsg.h"

using namespace pptest;

namespace {

TEST(Diagnostics, RecordLayoutIsFixed) {
  // 1296 is 260 bytes for a file name, 1024 for a text and 12 for the numbers; names are cut at
  // 259 characters and texts at 1023, which leaves room for the NUL.
  EXPECT_EQ(sizeof(ErrMsg), 1296u);
  EXPECT_EQ(offsetof(ErrMsgChain, next), 1296u);
  ErrMsgChain a{}, b{};
  a.kind = 1;
  std::strcpy(a.file, "f.c");
  a.next = &b;
  ErrMsgChain c{};
  // Plain assignment has to carry the link along with the message, so c ends up pointing at the
  // same b.
  c = a;
  EXPECT_EQ(c.kind, 1);
  EXPECT_STREQ(c.file, "f.c");
  EXPECT_EQ(c.next, &b);
}

TEST(Diagnostics, WarningsUnderWAndWerror) {
  Scratch sc;
  sc.write("x.c", "#warning w\n#error e\n");
  Result r = run(sc, {"-w", sc.path("x.c")});
  EXPECT_EQ(r.err, "x.c:2: #error e\n");
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].kind, 1);

  sc.write("y.c", "#warning w\n");
  r = run(sc, {"-Werror", sc.path("y.c")});
  EXPECT_EQ(r.status, 33);
  ASSERT_EQ(r.records.size(), 1u);
  // -Werror makes the status 33, but the record keeps kind 0, so kind alone does not tell whether
  // a run failed.
  EXPECT_EQ(r.records[0].kind, 0);
  EXPECT_EQ(r.records[0].text, "#warning w");
  // run() calls pp_reset() first, so -Werror from the run before must not linger here.
  r = run(sc, {sc.path("y.c")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "y.c:1: warning: #warning w\n");
}

TEST(Diagnostics, PedanticErrorsCountAndAreKindOne) {
  Scratch sc;
  sc.write("x.c", "#warning w\n");
  Result r = run(sc, {"-pedantic-errors", sc.path("x.c")});
  EXPECT_EQ(r.status, 33);
  // Both messages lose their "warning: " prefix, unlike under plain -pedantic.
  EXPECT_EQ(r.err, "x.c:1: ANSI C does not allow `#warning'\nx.c:1: #warning w\n");
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0].kind, 1);
  EXPECT_EQ(r.records[1].kind, 1);
}

TEST(Diagnostics, MissingNewlineAtEndOfFile) {
  Scratch sc;
  sc.write("x.c", "last line");
  Result r = run(sc, {"-pedantic", sc.path("x.c")});
  EXPECT_EQ(r.err, "x.c:1: warning: file does not end in newline\n");
  EXPECT_EQ(r.out, "# 1 \"x.c\"\nlast line\n");
}

}  // namespace
