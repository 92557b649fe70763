// The message catalogue (every text, formatted against the C library's own
// printf as oracle, the limits, the severities by range) and the
// diagnostics collector (line format, records, node marking, holding).
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "Converter/frontend/tests/FrontendFixture.h"

using Catalogue = FrontendTest;

namespace {

// The conversions of a text in order ("sii" for %s %i %i).
std::string conversions(const std::string& text) {
  // A conversion counts only when s, d or i directly follows the percent sign, so a form with a
  // width or precision would be passed over here, and the formatted texts would then be compared
  // on the wrong pattern.
  std::string pattern;
  // Writing the bound as i + 1 < size() keeps text[i + 1] in range and also copes with an empty
  // text, where size() - 1 would wrap around to a huge value.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd' || text[i + 1] == 'i')) pattern += text[i + 1];
  return pattern;
}

// The text printed by snprintf with correctly typed arguments.
bool oracle(const std::string& format, const std::string& pattern, std::string& out) {
  // With 512 bytes snprintf keeps at most 511 characters, the same limit that
  // FormattedTextIsCutAt511 expects of formatMessage, so an over-long text would be cut alike on
  // both sides.
  char buf[512];
  const char* f = format.c_str();
  // A text without conversions is printed through "%s" so that it is not itself read as a format.
  // The other branches pass exactly the argument types their pattern names, because a mismatch in
  // a variadic call is undefined behaviour.
  if (pattern.empty()) std::snprintf(buf, sizeof buf, "%s", f);
  else if (pattern == "s") std::snprintf(buf, sizeof buf, f, "alpha");
  else if (pattern == "ss") std::snprintf(buf, sizeof buf, f, "alpha", "beta");
  else if (pattern == "d") std::snprintf(buf, sizeof buf, f, 17);
  else if (pattern == "ds") std::snprintf(buf, sizeof buf, f, 17, "beta");
  else if (pattern == "sd") std::snprintf(buf, sizeof buf, f, "alpha", 18);
  else if (pattern == "sii") std::snprintf(buf, sizeof buf, f, "alpha", 18, 19);
  else if (pattern == "isi") std::snprintf(buf, sizeof buf, f, 17, "beta", 19);
  else if (pattern == "iis") std::snprintf(buf, sizeof buf, f, 17, 18, "gamma");
  else return false;
  // Reached only for a known pattern. With any other pattern the function has already returned
  // false and left the caller's string untouched.
  out = buf;
  return true;
}

// The arguments must stay the same, pattern by pattern, as those in oracle(), since the test
// compares the two results. A new pattern therefore needs a branch in both functions.
CpppMessage formatFor(int32_t number, const std::string& pattern) {
  if (pattern.empty()) return formatMessage(number);
  if (pattern == "s") return formatMessage(number, "alpha");
  if (pattern == "ss") return formatMessage(number, "alpha", "beta");
  if (pattern == "d") return formatMessage(number, 17);
  if (pattern == "ds") return formatMessage(number, 17, "beta");
  if (pattern == "sd") return formatMessage(number, "alpha", 18);
  if (pattern == "isi") return formatMessage(number, 17, "beta", 19);
  if (pattern == "iis") return formatMessage(number, 17, 18, "gamma");
  // The last case serves "sii" without checking for it. This holds because
  // EveryTextFormatsLikePrintf first asserts that oracle() knows the pattern, and "sii" is the
  // only one oracle() accepts that has no branch above.
  return formatMessage(number, "alpha", 18, 19);
}

}  // namespace

// The ranges hold 12, 100, 100, 27 and 2 integers, 241 together, so with distinct numbers there is
// no gap left in them. Adding or removing a text means changing both the total and the count of
// its range.
TEST_F(Catalogue, HoldsTwoHundredFortyOneTextsInFiveRanges) {
  const CpppMessageCatalogue& table = messageCatalogue();
  EXPECT_EQ(table.size(), 241u);
  int inRange[5] = {0, 0, 0, 0, 0};
  for (const auto& [number, text] : table) {
    // A number outside the ranges is reported by ADD_FAILURE, which does not end the test, so one
    // run names every stray number.
    if (number >= 100 && number <= 111) ++inRange[0];
    else if (number >= 200 && number <= 299) ++inRange[1];
    else if (number >= 300 && number <= 399) ++inRange[2];
    else if (number >= 400 && number <= 426) ++inRange[3];
    else if (number >= 500 && number <= 501) ++inRange[4];
    else ADD_FAILURE() << "number outside the ranges: " << number;
    EXPECT_FALSE(text.empty()) << number;
  }
  // The counts are copied into a vector because comparing the arrays themselves would compare
  // addresses. A failure then also prints all five counts together.
  EXPECT_EQ(std::vector<int>(inRange, inRange + 5), (std::vector<int>{12, 100, 100, 27, 2}));
}

TEST_F(Catalogue, EveryTextFormatsLikePrintf) {
  for (const auto& [number, text] : messageCatalogue()) {
    std::string pattern = conversions(text);
    std::string expected;
    // ASSERT rather than EXPECT: with an unknown pattern there is no expected text, and formatFor
    // would fall through to its "sii" arguments.
    ASSERT_TRUE(oracle(text, pattern, expected)) << number << " has an unexpected pattern " << pattern;
    CpppMessage m = formatFor(number, pattern);
    EXPECT_EQ(m.text, expected) << number;
    EXPECT_EQ(m.number, number);
  }
}

// The comparison is byte for byte, down to the leading blank of 290 and the trailing blank of 500.
// Any change of wording in the catalogue, even of one letter, has to be made here as well.
TEST_F(Catalogue, TextsAreKeptVerbatim) {
  struct Case {
    int32_t number;
    const char* text;
  } cases[] = {
      {100, "Pragma directive '%s' was discarded : must have parameter between %i and %i"},
      {102, "Pragma directive '%s'is unknown or not well-formed : Will be descarded"},
      {103, "Could't find a destructor for object of type: '%s'"},
      {107, "function '%s' should return a value. Value '0' will be returned"},
      {201, "Name `%s' is undefined"},
      {237, "Overloaded operator `%s' must have the first parameter of type'size_t'"},
      {238, "Allocation and dealocation functions cannot be declared static in global scope."},
      {262, "Cannot have an array of '%s'"},
      {264, "Cannot have a pointer to a '%s'"},
      {290, " no match for function `%s'"},
      {291, " no match for function expression"},
      {299, "'type cast' : conversion from  %s to %s exists, but is inaccessible"},
      {358, "A function definition with 'task' specfier must return void and must have an empty parameters list"},
      {359, "task ID must be a number from 0 to 255 for RTX51 Full or 0to 15 for RTX51 Tiny"},
      {406, "Name '%s' must be declared first in his enclosing scope"},
      {425, " Illegal octal digit"},
      {426, "Allocation and deallocation functions cannot be declared inline in global scope."},
      {500, "'#pragma C' directive is not ended with '#pragma END_C' "},
      {501, "'#pragma END_C' directive was not begun with '#pragma C'"},
  };
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare their
  // addresses.
  for (const Case& c : cases) EXPECT_STREQ(messageText(c.number), c.text) << c.number;
}

TEST_F(Catalogue, UnknownNumbers) {
  // Six of these lie directly beside a range: 99 and 112 around the first, 199 before the second,
  // 427 after the fourth, 499 and 502 around the last.
  for (int32_t n : {0, 99, 112, 199, 427, 499, 502, 999, -5}) {
    EXPECT_STREQ(messageText(n), "UNDEFINED ERROR") << n;
    // The surplus arguments must not show up in the text, while the unknown number is still kept
    // in the message.
    CpppMessage m = formatMessage(n, "ignored", 3);
    EXPECT_EQ(m.text, "UNDEFINED ERROR");
    EXPECT_EQ(m.number, n);
  }
}

// Message 201 has 20 characters around its name: 6 before it and 14 after. With 600 x's the full
// text would be 620 long and is cut to 511; with 400 y's it is 420 long and stays whole.
TEST_F(Catalogue, FormattedTextIsCutAt511) {
  std::string longName(600, 'x');
  CpppMessage m = formatMessage(201, longName);
  EXPECT_EQ(m.text.size(), 511u);
  EXPECT_EQ(m.text.substr(0, 6), "Name `");
  CpppMessage shortOne = formatMessage(201, std::string(400, 'y'));
  EXPECT_EQ(shortOne.text.size(), 400u + 20u);
}

TEST_F(Catalogue, MismatchedArgumentsStaySafe) {
  EXPECT_EQ(formatMessage(264).text, "Cannot have a pointer to a '%s'");        // missing: placeholder stays
  EXPECT_EQ(formatMessage(278, "x").text, "case value `x' already used");       // a text for %d
  EXPECT_EQ(formatMessage(201, 12).text, "Name `12' is undefined");             // an int for %s
  // The cast gives the argument the type of a C string, so this checks a null text and not the
  // handling of nullptr_t.
  EXPECT_EQ(formatMessage(201, static_cast<const char*>(nullptr)).text, "Name `(null)' is undefined");
  // The integer 0 has to print as a number; it must not be taken for a null or missing argument.
  EXPECT_EQ(formatMessage(100, "CODE", 0, 255).text,
            "Pragma directive 'CODE' was discarded : must have parameter between 0 and 255");
}

// Number 106 is the exception in the first range: it has severity 3 while its neighbours 105 and
// 107 have 2. A rule by range alone would miss it.
TEST_F(Catalogue, SeveritiesByRange) {
  struct Case {
    int32_t number, severity;
  } cases[] = {{100, 2}, {104, 2}, {105, 2}, {106, 3}, {107, 2}, {108, 2}, {109, 2}, {110, 2}, {111, 2}, {200, 3},
               {299, 3}, {300, 3}, {425, 3}, {500, 4}, {501, 4}};
  for (const Case& c : cases) EXPECT_EQ(messageSeverity(c.number), c.severity) << c.number;
}

// ---------------------------------------------------------------- diagnostics

class Diagnostics : public FrontendTest {
 protected:
  // The override replaces the base SetUp, so it has to call that one itself before it connects the
  // collector to the stream.
  void SetUp() override {
    FrontendTest::SetUp();
    sink.open(out);
  }
  // Emptying the stream makes each expectation see only what was printed since the last call. The
  // records in cpppState().messages are not affected and have to be cleared separately.
  std::string take() {
    std::string s = out.str();
    out.str("");
    return s;
  }
  // Declared before the sink, the stream is destroyed after it, so the collector never outlives
  // the stream it was opened on.
  std::ostringstream out;
  CpppDiagSink sink;
};

TEST_F(Diagnostics, CatalogueWarningAtAPosition) {
  sink.atPosition(CpppPosition("a.c", 3)).setSeverity(2);
  // reportMessage supplies the text and the number, which becomes T108 in the line; the severity
  // comes from the setSeverity call before it.
  reportMessage(sink, formatMessage(108, "p")) << endMessage;
  EXPECT_EQ(take(), "a.c:3: warning T108 : 'p': mspace on parameter ignored\n");
  sink.atPosition(CpppPosition("a.c", 4)).setSeverity(3) << "plain text " << 42 << ' ' << 2.5 << endMessage;
  EXPECT_EQ(take(), "a.c:4: error : plain text 42 2.5\n");  // no code text: no empty field before the colon
  ASSERT_EQ(cpppState().messages.size(), 2u);
  const MessageRecord& w = cpppState().messages[0];
  EXPECT_EQ(w.kind, 0);
  EXPECT_EQ(w.file, "a.c");
  EXPECT_EQ(w.line, 3);
  EXPECT_EQ(w.number, 108);
  EXPECT_EQ(w.text, "'p': mspace on parameter ignored");
  const MessageRecord& e = cpppState().messages[1];
  EXPECT_EQ(e.kind, 1);
  EXPECT_EQ(e.number, 0);  // the earlier number is not carried over
}

// A message of the translator's own, outside the catalogue, prints no
// number of 0.
TEST_F(Diagnostics, AMessageOutsideTheCatalogueHasNoCode) {
  sink.atPosition(CpppPosition("a.c", 5)).setSeverity(3);
  // Here the number 0 is handed over explicitly, unlike the plain text streamed in the test above,
  // and it must be left out of the line just the same.
  reportMessage(sink, CpppMessage{"type too deeply nested", 0}) << endMessage;
  EXPECT_EQ(take(), "a.c:5: error : type too deeply nested\n");
}

TEST_F(Diagnostics, SeverityWordsAndRecordKinds) {
  struct Case {
    int32_t severity;
    const char* word;
    int32_t kind;
  } cases[] = {{0, "error", 1}, {1, "note", 0}, {2, "warning", 0}, {3, "error", 1}, {4, "fatal", 1}, {7, "error", 2}};
  for (const Case& c : cases) {
    // Both the stream and the record list are emptied in each round; otherwise the size check
    // below would fail from the second case on.
    take();
    cpppState().messages.clear();
    sink.atPosition(CpppPosition("s.c", 1)).setSeverity(c.severity) << "m" << endMessage;
    EXPECT_EQ(take(), std::string("s.c:1: ") + c.word + " : m\n") << c.severity;
    ASSERT_EQ(cpppState().messages.size(), 1u);
    EXPECT_EQ(cpppState().messages[0].kind, c.kind) << c.severity;
  }
}

TEST_F(Diagnostics, MessageWithoutPositionUsesTheMostRecentOne) {
  CpppPosition here("cur.c", 17);
  sink.setSeverity(3) << "lost" << endMessage;
  EXPECT_EQ(take(), "cur.c:17: error : lost\n");
  EXPECT_FALSE(cpppState().translationError);  // no node: nothing marked
  ASSERT_EQ(cpppState().messages.size(), 1u);
  EXPECT_EQ(cpppState().messages[0].file, "");
  EXPECT_EQ(cpppState().messages[0].line, 0);
}

// In phase 1 an error sets the node's error flag, strips its sons and raises the global
// translationError. The next test shows the milder effect of phase 2.
TEST_F(Diagnostics, NodePositionAndMarkingBySyntaxPhase) {
  auto* node = new CpppAst_ExprList(new CpppAst_Integer(1), new CpppAst_Integer(2));
  node->setPosition(CpppPosition("n.c", 5));
  sink.setPhase(1);
  sink.atNode(node, 3);
  reportMessage(sink, formatMessage(240, "f")) << endMessage;
  EXPECT_EQ(take(), "n.c:5: error T240 : Illegal expression: `f' cannot be resolved\n");
  EXPECT_TRUE(node->error);
  EXPECT_EQ(node->sonCount(), 0);
  EXPECT_TRUE(cpppState().translationError);
  delete node;
}

// In phase 2 an error sets semError only, and the node keeps its son. A warning sets neither flag.
TEST_F(Diagnostics, SemanticPhaseSetsTheSemanticErrorFlag) {
  auto* node = new CpppAst_ExprList(new CpppAst_Integer(1));
  sink.setPhase(2);
  sink.atNode(node).setSeverity(3) << "bad" << endMessage;
  EXPECT_FALSE(node->error);
  EXPECT_TRUE(node->semError);
  EXPECT_EQ(node->sonCount(), 1);
  sink.setPhase(9);  // ignored: still the semantic phase
  auto* other = new CpppAst_ExprList(new CpppAst_Integer(1));
  sink.atNode(other).setSeverity(3) << "bad" << endMessage;
  EXPECT_TRUE(other->semError);
  auto* warned = new CpppAst_ExprList;
  sink.atNode(warned).setSeverity(2) << "careful" << endMessage;
  EXPECT_FALSE(warned->semError || warned->error);
  delete node;
  delete other;
  delete warned;
}

TEST_F(Diagnostics, HeldMessagesComeOutAsOne) {
  sink.setFatal(true);
  // While messages are held the collector reports 5, which is above the severity 3 of the messages
  // it is holding.
  EXPECT_EQ(sink.worstSeverity(), 5);
  sink.atPosition(CpppPosition("h.c", 2)).setSeverity(3) << "first" << endMessage;
  sink << "second" << endMessage;
  EXPECT_EQ(take(), "");
  EXPECT_TRUE(cpppState().messages.empty());
  sink.setFatal(false);
  sink.emit();
  // The held texts share one prefix, that of the first message, and are joined by a line break
  // into a single record.
  EXPECT_EQ(take(), "h.c:2: error : first\nsecond\n");
  ASSERT_EQ(cpppState().messages.size(), 1u);
  EXPECT_EQ(cpppState().messages[0].text, "first\nsecond");

  sink.setFatal(true);
  sink.setSeverity(3) << "dropped" << endMessage;
  // The held text is discarded here, so the emit below finds nothing to print.
  sink.reset();
  sink.setFatal(false);
  sink.emit();
  EXPECT_EQ(take(), "");
}

TEST_F(Diagnostics, WorstSeverity) {
  CpppDiagSink none;
  EXPECT_EQ(none.worstSeverity(), 0);
  none.setFatal(true).reset().emit();  // harmless without a collector
  EXPECT_EQ(sink.worstSeverity(), 0);
  sink.setSeverity(1) << "n" << endMessage;
  sink.setSeverity(2) << "w" << endMessage;
  EXPECT_EQ(sink.worstSeverity(), 2);
  // No severity is set for this message, and it counts as 3. The 2 of the message before is
  // therefore not carried over.
  sink << "unset" << endMessage;
  EXPECT_EQ(sink.worstSeverity(), 3);
  sink.setSeverity(1) << "n" << endMessage;
  EXPECT_EQ(sink.worstSeverity(), 3);  // only grows
}

TEST_F(Diagnostics, EmptyMessagesAreNotEmitted) {
  // Without text the severity 3 has no effect either: worstSeverity stays 0 below.
  sink.setSeverity(3).emit();  // no text at all
  sink << "" << endMessage;    // an empty text
  EXPECT_EQ(take(), "");
  EXPECT_TRUE(cpppState().messages.empty());
  EXPECT_EQ(sink.worstSeverity(), 0);
}

// 1100 characters are streamed and 1023 are kept: all 1000 a's and the first 23 b's. The second
// piece is thus cut in the middle, not dropped as a whole.
TEST_F(Diagnostics, TextBeyondTheLimitIsDropped) {
  sink.atPosition(CpppPosition("l.c", 1)).setSeverity(2) << std::string(1000, 'a') << std::string(100, 'b') << endMessage;
  ASSERT_EQ(cpppState().messages.size(), 1u);
  EXPECT_EQ(cpppState().messages[0].text, std::string(1000, 'a') + std::string(23, 'b'));
}

namespace {
struct RecordingListing : CpppListingHooks {
  void addMessage(const CpppPosition& position, const std::string& line) override {
    // The line number is stored in front of the text so that one comparison checks both the
    // position passed to the hook and the line.
    lines.push_back(std::to_string(position.line()) + "|" + line);
  }
  std::vector<std::string> lines;
};
}  // namespace

TEST_F(Diagnostics, MessagesWithAPositionGoToTheListing) {
  RecordingListing listing;
  cpppState().listing = &listing;
  sink.atPosition(CpppPosition("x.c", 9)).setSeverity(2) << "kept" << endMessage;
  sink.setSeverity(2) << "no position" << endMessage;
  // The state holds a plain pointer to a local object, so it must be cleared before the test
  // returns and the listing is destroyed.
  cpppState().listing = nullptr;
  // The line reaches the hook without its closing line break, and the message without a position
  // is not passed on at all.
  EXPECT_EQ(listing.lines, (std::vector<std::string>{"9|x.c:9: warning : kept"}));
}

TEST_F(Diagnostics, FatalPragmaMessage) {
  // The severity is taken from the catalogue, which gives 4 for number 500, and that prints as
  // "fatal".
  sink.atPosition(CpppPosition("p.c", 40)).setSeverity(messageSeverity(500));
  reportMessage(sink, formatMessage(500)) << endMessage;
  EXPECT_EQ(take(), "p.c:40: fatal T500 : '#pragma C' directive is not ended with '#pragma END_C' \n");
}

TEST_F(Diagnostics, AMessageAboutADeletedNodeMarksNothing) {
  auto* node = new CpppAst_ExprList;
  // The message is left open on purpose: endMessage follows only after the node has been deleted,
  // and the record is still made.
  sink.atNode(node).setSeverity(3) << "gone";
  delete node;
  sink << endMessage;  // the node is no longer registered: not touched
  EXPECT_FALSE(cpppState().translationError);
  EXPECT_EQ(cpppState().messages.size(), 1u);
}
