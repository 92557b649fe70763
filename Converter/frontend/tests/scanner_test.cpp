// The scanner: token codes by start mode, literal values, line markers and
// positions, and the token-length limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Converter/frontend/GrammarActions.h"
#include "Converter/frontend/Scanner.h"
#include "Converter/frontend/TokenCodes.h"
#include "Converter/frontend/tests/ParseFixture.h"

namespace {

// The tests feed short texts to the scanner and compare the token codes, literal values and
// positions that come out. Table rows run through scannedCodes twice, once from memory and once
// from a descriptor that yields a byte per read, so both input paths must give the same codes. The
// other tests open a text, pull tokens one at a time and look at the value or at the current file
// and line in between. The scanner is shared state: a test has to open an input first, and opening
// another replaces it. Tests on ParserTest run a whole parse instead, to see how scanner errors
// become messages.
struct ScanCase {
  const char* name;
  const char* source;
  const char* codes;  // every code up to and including end of input
};

const ScanCase kScans[] = {
    {"AtKeyword", "_at_", "273 0"},
    {"TaskKeyword", "_task_", "313 0"},
    {"ZeroAlone", "0", "376 0"},
    {"DoubleZeroIsInteger", "00", "374 0"},
    {"ZeroWithSuffix", "0L", "374 0"},
    {"HexZeroIsInteger", "0x0", "374 0"},
    {"PointFiveIsFloat", ".5", "377 0"},
    {"FloatForms", "5. 1e3 1.5e-3f 0.5L .5e2F 1.E2", "377 377 377 377 377 377 0"},
    {"DotBeforeANameStaysAToken", "a.b a.*b ...", "384 46 384 384 345 384 354 0"},
    {"ExponentWithoutDigitsEndsTheNumber", "1e+", "374 384 43 0"},
    {"OnePointIsFloat", "1.", "377 0"},
    {"ExponentIsFloat", "1e5f", "377 0"},
    {"SuffixesEitherOrder", "10ul 10LU", "374 374 0"},
    {"Booleans", "true false", "375 375 0"},
    {"CharacterAndWide", "'a' L'b' ''", "381 381 381 0"},
    {"StringWithEscapes", "\"a\\\"b\"", "378 0"},
    {"WideString", "L\"ab\"", "378 0"},
    {"LoneQuoteIsACharacterToken", "\" x", "34 384 0"},
    {"Operators", "<<= >>= ->* ... :: -> .* ++ -- && ||", "332 333 346 354 353 352 345 347 348 338 337 0"},
    {"AssignmentsAndComparisons", "*= /= %= += -= &= ^= |= == != <= >= << >>",
     "327 328 329 330 331 334 335 336 339 340 341 342 343 344 0"},
    {"OperatorsWithoutBlanks", "a<<=b>>c->*d->e--f", "384 332 384 344 384 346 384 352 384 348 384 0"},
    {"LongestOperatorFirst", "<<<= >>>= ---> ....", "343 341 344 342 348 352 354 46 0"},
    {"OperatorPrefixesAtTheEnd", "a ..", "384 46 46 0"},
    {"OperatorCutByTheEnd", "<<", "343 0"},
    {"SingleCharactersThatBeginOperators", "< > - . + & | * / % ^ = ! : ~ ?", "60 62 45 46 43 38 124 42 47 37 94 61 33 58 126 63 0"},
    {"OtherAsciiCharacters", "@ ` \\", "64 96 92 0"},
    {"HighBytesAreDropped", "a \xA0 b", "384 384 0"},
    {"NameCharacters", "$a_9 _x9$ Zz09", "384 384 384 0"},
    {"HighByteEndsAName", "ab\xE9" "cd \xC3\xA9x", "384 384 384 0"},
    {"DigitsBeforeLettersSplit", "9ab 0z", "374 384 376 384 0"},
    {"HexDigitsOfBothCases", "0xaF 0XfA9 0xG 0xg", "374 374 376 384 376 384 0"},
    {"NearBooleansAreNames", "truex tru False fals", "384 384 384 384 0"},
    {"CommentsAreSkipped", "a /* x \n y */ b // c\n d", "384 384 384 0"},
    {"DefineLineIsSkipped", "#define X 1 \\\n 2\nx", "384 0"},
    {"PragmaSmallLowerCase", "#pragma small\n", "393 425 394 0"},
    {"PragmaArguments", "#pragma OT(6, speed)\n", "393 413 40 374 44 391 41 394 0"},
    {"PragmaRomArgument", "#pragma ROM(Compact)\n", "393 422 40 390 41 394 0"},
    {"PragmaUnknownWithRest", "#pragma asm stuff\n", "393 392 389 394 0"},
    {"PragmaUnknownAlone", "#pragma foo\n", "393 392 394 0"},
    {"PragmaCBlock", "#pragma C\nint x;\n\n#pragma END_C\nx", "395 389 389 396 384 0"},
    {"PragmaEndCOutsideABlock", "#pragma end_c\n", "396 0"},
    {"AsmOneLine", "asm mov a,#1\nx", "257 380 384 0"},
    {"AsmBlock", "asm {\n  mov a,#1\n  \n  nop }\nx", "257 123 379 379 125 384 0"},
    {"AsmAloneOnItsLine", "asm\nx", "257 10 384 0"},
    {"CarriageReturnIsAToken", "a\r\n", "384 13 0"},
};

// Both TEST_P bodies on this fixture run for every row of kScans, so a new row is checked from
// memory and from the byte stream without further code.
class ScannerCodes : public FrontendTest, public ::testing::WithParamInterface<ScanCase> {};

// Every code of the open input up to and including its end.
std::string scannedCodes() {
  std::string codes;
  // The bound turns a scanner that never reports its end into a failed comparison instead of a
  // hang. It also limits a row to 64 codes, the final 0 included.
  for (int i = 0; i < 64; ++i) {
    int code = CpppScanner::CPPP_real_yylex();
    // Only the code matters here, so the value of each token is dropped before the next one is
    // scanned.
    CpppScanner::clearValue();
    codes += (codes.empty() ? "" : " ") + std::to_string(code);
    // Zero is the end of input and a negative code an abandoned scan. Either one is already in the
    // string, so an unexpected -2 shows up in the comparison.
    if (code <= 0) break;
  }
  return codes;
}

// A descriptor from which every read returns one byte of text: each byte
// is its own packet, so the scanner must ask for more inside every token,
// comment, marker and pragma line.
class BytewiseStream {
 public:
  // The whole text is written before anyone reads, so it must be short enough for the socket's
  // buffer; a write to a full one would block for good. When socketpair fails, fd_ stays -1 for
  // the caller to check.
  explicit BytewiseStream(const std::string& text) {
    int ends[2];
    // SOCK_SEQPACKET keeps packet borders: a read returns at most one packet, however large the
    // reader's buffer. A pipe or a SOCK_STREAM pair could hand over many bytes at once. Closing
    // the writing end afterwards lets the reader see the end of input after the last byte.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) return;
    for (char c : text) EXPECT_EQ(::write(ends[1], &c, 1), 1);
    ::close(ends[1]);
    fd_ = ends[0];
  }
  // The object owns the reading end, so it has to outlive the scan that uses it.
  ~BytewiseStream() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

TEST_P(ScannerCodes, Scans) {
  CpppScanner::openText(GetParam().source, "scan.c");
  EXPECT_EQ(scannedCodes(), GetParam().codes) << GetParam().source;
}

TEST_P(ScannerCodes, ScansTheSameFromAStreamReadAByteAtATime) {
  BytewiseStream stream(GetParam().source);
  ASSERT_GE(stream.fd(), 0);
  // With a descriptor given, the name serves only for positions; no file scan.c is needed.
  ASSERT_TRUE(CpppScanner::openScannerInput("scan.c", stream.fd()));
  EXPECT_EQ(scannedCodes(), GetParam().codes) << GetParam().source;
}

// The row's name becomes the end of the test's name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Modes, ScannerCodes, ::testing::ValuesIn(kScans),
                         [](const auto& info) { return std::string(info.param.name); });

class ScannerTest : public FrontendTest {
 protected:
  // Opens the text afresh, scans its first token only and hands out the node of its value.
  // Whatever follows stays unread, so a caller can go on scanning the same text. The result may be
  // null, which callers check after their cast.
  CpppAst* scanOne(const std::string& text, int expectedCode) {
    CpppScanner::openText(text, "scan.c");
    EXPECT_EQ(CpppScanner::CPPP_real_yylex(), expectedCode) << text;
    return CpppScanner::takeValue().node;
  }
  // "0" alone has a token code of its own, while "00" and "0x0" are ordinary integers. The
  // fallback -12345 equals no expected value, so a missing node fails the comparison instead of
  // being dereferenced.
  int32_t integerValue(const std::string& text) {
    auto* node = dynamic_cast<CpppAst_Integer*>(scanOne(text, text == "0" ? CpppTok::Zero : CpppTok::Integer));
    return node ? node->value : -12345;
  }
  int32_t characterValue(const std::string& text) {
    auto* node = dynamic_cast<CpppAst_Character*>(scanOne(text, CpppTok::Character));
    return node ? node->value : -12345;
  }
};

TEST_F(ScannerTest, AnUnderscoreNameGetsOneMoreUnderscoreAndKeepsItsOutputName) {
  auto* name = dynamic_cast<CpppAst_SimpleName*>(scanOne("_x", CpppTok::Identifier));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->identifier.text(), "__x");
  EXPECT_STREQ(name->identifier.outputText(), "_x");
}

// Values are kept as the low 32 bits in a signed integer: 2147483648 is 2^31 and reads back as
// INT32_MIN, and 037777777777 is 2^32 - 1 and reads back as -1. Leading zeros do not count towards
// the width.
TEST_F(ScannerTest, IntegerValues) {
  struct {
    const char* text;
    int32_t value;
  } cases[] = {{"0", 0}, {"00", 0}, {"017", 15}, {"0x1F", 31}, {"2147483648", INT32_MIN},
               {"0x80000000", INT32_MIN}, {"0xFFFFFFFF", -1}, {"037777777777", -1},
               {"0x00000000FFFFFFFF", -1}, {"10UL", 10}};
  for (const auto& c : cases) EXPECT_EQ(integerValue(c.text), c.value) << c.text;
}

// Outside a parse the bad literal still arrives as an integer token, and the error is only
// recorded on its node.
TEST_F(ScannerTest, AnIllegalOctalDigitMarksTheLiteral) {
  testing::internal::CaptureStdout();
  auto* node = scanOne("09", CpppTok::Integer);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->semError);
}

// In a parse the message is an error through the parse's sink, at the
// literal, without a catalogue number; nothing goes to the terminal.
TEST_F(ParserTest, AnIllegalOctalDigitIsAnErrorOfTheParse) {
  testing::internal::CaptureStdout();
  ParseOutcome outcome = parseSource("# 1 \"oct.c\"\nint a = 1;\nint x = 09;\n", "main.c");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(outcome.messages, "oct.c:2: error : Illegal octal digit\n");
  ASSERT_EQ(cpppState().messages.size(), 1u);
  EXPECT_EQ(cpppState().messages[0].number, 0);
  EXPECT_EQ(cpppState().messages[0].kind, 1);
  EXPECT_TRUE(cpppState().translationError);
}

// A literal the 32-bit unsigned long cannot hold is an error on its line:
// its low bits would pass for another number. Past 64 bits the spelling
// must not wrap back into range either.
TEST_F(ParserTest, AnIntegerBeyond32BitsIsAnErrorOfTheParse) {
  // The first four are 2^32, 2^32 + 1, 2^32 in octal and 2^32 with a suffix. 0x10000000000000001
  // is 2^64 + 1, which would wrap to 1 in 64-bit arithmetic and look like a valid number.
  const char* spellings[] = {"4294967296", "0x100000001", "040000000000", "4294967296UL",
                             "0x10000000000000001", "99999999999999999999999"};
  for (const char* spelling : spellings) {
    // The flag outlives a parse, so without this reset the first spelling's error would satisfy
    // the check for all the later ones.
    cpppState().translationError = false;
    ParseOutcome outcome = parseSource(std::string("# 1 \"wide.c\"\nint a = 1;\nlong x = ") + spelling + ";\n");
    EXPECT_EQ(outcome.messages, std::string("wide.c:2: error : integer constant `") + spelling +
                                    "' is too large: it does not fit in unsigned long (32 bits)\n");
    EXPECT_TRUE(cpppState().translationError) << spelling;
  }
  // The widest values that fit, leading zeros included, pass silently.
  for (const char* spelling : {"4294967295", "0xFFFFFFFF", "0x00000000FFFFFFFF", "037777777777"}) {
    // The loop above leaves the flag set, so it must be cleared for the check below to mean
    // anything.
    cpppState().translationError = false;
    ParseOutcome outcome = parseSource(std::string("long x = ") + spelling + ";\n");
    EXPECT_EQ(outcome.messages, "") << spelling;
    EXPECT_FALSE(cpppState().translationError) << spelling;
  }
}

TEST_F(ScannerTest, CharacterValues) {
  // Each further character shifts the value by eight bits: 0x61 for "a", then 0x62 for "b".
  EXPECT_EQ(characterValue("'ab'"), 0x6162);
  EXPECT_EQ(characterValue("'\\x41'"), 65);
  EXPECT_EQ(characterValue("'\\101'"), 65);
  // 8 is no octal digit, so the escape stands for the character itself.
  EXPECT_EQ(characterValue("'\\8'"), '8');
  EXPECT_EQ(characterValue("'\\n'"), 10);
  // Here the C++ compiler resolves the escape and the scanner sees the raw byte 0xE9. Characters
  // are signed, so 233 becomes 233 - 256 = -23.
  EXPECT_EQ(characterValue("'\xE9'"), -23);
}

TEST_F(ScannerTest, StringsAreDecodedAndContinuationsCounted) {
  auto* node = dynamic_cast<CpppAst_String*>(scanOne("\"a\\tb\\\nc\"", CpppTok::String));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->text, "a\tbc");
  // Lines of an opened text count from 0 until a marker sets them, so the one continuation gives
  // 1. This has to be read before the next scanOne, which opens a new text.
  EXPECT_EQ(CpppScanner::currentLine(), 1);
  auto* wide = dynamic_cast<CpppAst_String*>(scanOne("L\"ab\"", CpppTok::String));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->wide, 1);
}

TEST_F(ScannerTest, FloatValues) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"2.5e1", 25.0}, {".5", 0.5},   {"5.", 5.0},      {"1e3", 1000.0},
               {"1.5e-3f", 0.0015}, {"0.5L", 0.5}, {".25E+2", 25.0}, {"7.e-1", 0.7}};
  for (const auto& c : cases) {
    auto* node = dynamic_cast<CpppAst_Float*>(scanOne(c.text, CpppTok::FloatLit));
    ASSERT_NE(node, nullptr) << c.text;
    EXPECT_DOUBLE_EQ(node->value, c.value) << c.text;
    // Reading on in the same text must meet the end at once; a spelling split in two, such as "7."
    // and a name, would leave a token here.
    EXPECT_EQ(CpppScanner::CPPP_real_yylex(), 0) << c.text << " is one token";
  }
}

TEST_F(ScannerTest, LineMarkersChangeFileAndLineOfLaterPositions) {
  CpppScanner::openText("a\n# 7 \"other.c\" 1\nb\n#line 20 \"C:\\\\dir\\\\x.c\"\nc", "main.c");
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  EXPECT_STREQ(CpppScanner::currentFile(), "main.c");
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  EXPECT_STREQ(CpppScanner::currentFile(), "other.c");
  EXPECT_EQ(CpppScanner::currentLine(), 7);
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  EXPECT_STREQ(CpppScanner::currentFile(), "C:\\dir\\x.c");
  EXPECT_EQ(CpppScanner::currentLine(), 20);
}

TEST_F(ScannerTest, ALongFileNameInAMarkerIsCut) {
  std::string name(1500, 'n');
  CpppScanner::openText("# 3 \"" + name + "\"\nx", "main.c");
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  // This holds only while the limit is no more than the 1500 characters of the name.
  EXPECT_EQ(std::string(CpppScanner::currentFile()).size(), CpppScanner::kFileNameLimit);
}

TEST_F(ScannerTest, ATokenOverTheLimitAbandonsWithAMessage) {
  // The first name is exactly as long as allowed and the second one character longer, which pins
  // the limit from both sides.
  CpppScanner::openText(std::string(2047, 'x') + " " + std::string(2048, 'y'), "long.c");
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), -2);
  EXPECT_EQ(CpppScanner::errorText(), "Token buffer overflow: a token is at most 2047 characters long");
  // The failure is lasting: asking again must not resume in the middle of the long token.
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), -2);
}

TEST_F(ScannerTest, EndOfInputRepeats) {
  CpppScanner::openText("x", "end.c");
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), 0);
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), 0);
}

TEST_F(ScannerTest, AnUnreadableFileIsRefused) {
  // With -1 there is no descriptor to read, so the name itself has to be opened.
  EXPECT_FALSE(CpppScanner::openScannerInput("/nonexistent/dir/x.c", -1));
}

// The byte-wise table runs compare codes only; this test checks that names and numbers in markers
// also survive being split between reads.
TEST_F(ScannerTest, LineMarkersReadAByteAtATimeChangeFileAndLine) {
  BytewiseStream stream("a\n# 7 \"other.c\" 1\nb\n#line 20 \"x.c\"\nc");
  ASSERT_TRUE(CpppScanner::openScannerInput("main.c", stream.fd()));
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  EXPECT_STREQ(CpppScanner::currentFile(), "other.c");
  EXPECT_EQ(CpppScanner::currentLine(), 7);
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
  EXPECT_STREQ(CpppScanner::currentFile(), "x.c");
  EXPECT_EQ(CpppScanner::currentLine(), 20);
}

// A pipe is scanned as it fills: the first token comes while the writer
// still holds the pipe open (reading it whole first would wait for the end).
TEST_F(ScannerTest, APipeIsScannedBeforeItsWriterEnds) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "int a;\n", 7), 7);
  std::atomic<bool> closed{false};
  // The writer keeps its end open for at most 100 waits of 50 ms, about five seconds, or until the
  // test sets the flag.
  std::thread writer([&] {
    // Bounded, so a scanner that waits for the end fails instead of hanging.
    for (int i = 0; i < 100 && !closed.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The flag is set before the close, so a scanner that had to wait for the end of the pipe
    // cannot return its token while the flag still reads false.
    closed = true;
    ::close(ends[1]);
  });
  ASSERT_TRUE(CpppScanner::openScannerInput("pipe.c", ends[0]));
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Int);
  EXPECT_FALSE(closed.load()) << "the scanner waited for the end of the pipe";
  // Releases the writer early, within one 50 ms wait. The join must come before the locals it
  // captured go out of scope.
  closed = true;
  writer.join();
  ::close(ends[0]);
}

TEST_F(ScannerTest, AReadErrorEndsTheInputWithAFault) {
  // A directory can be opened for reading, but read on it fails, which gives a read error without
  // special hardware. Opening therefore succeeds and the fault appears only at the first token.
  int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_TRUE(CpppScanner::openScannerInput("folder.c", folder));
  // The code is -2 and not 0, so a failed read cannot pass for a complete input.
  EXPECT_EQ(CpppScanner::CPPP_real_yylex(), -2);
  EXPECT_NE(CpppScanner::errorText().find("Cannot read the preprocessed input"), std::string::npos)
      << CpppScanner::errorText();
  ::close(folder);
}


// Lines after a marker that names the largest 32-bit line go on counting:
// positions and messages carry the true number.
TEST_F(ParserTest, LinesAfterTheLargestMarkerLineCountOn) {
  ParseOutcome outcome = parseSource("# 2147483647 \"f.c\"\nint a;\nint b;\nint c = );\n", "main.c");
  ASSERT_GE(outcome.codes.size(), 3u);
  EXPECT_EQ(outcome.messages, "f.c:2147483649: error : Syntax error near token `)'\n");
  ASSERT_EQ(cpppState().messages.size(), 1u);
  EXPECT_EQ(cpppState().messages[0].line, int64_t{2147483649});
}

TEST_F(ScannerTest, PositionsAfterTheLargestMarkerLineCountOn) {
  CpppScanner::openText("# 2147483647 \"f.c\"\na\nb\n\nc", "main.c");
  // The blank line between b and c counts too, so 2147483649 is skipped.
  const int64_t expected[] = {2147483647, 2147483648, 2147483650};
  for (int64_t line : expected) {
    CpppParseValue value;
    ASSERT_EQ(CpppScanner::CPPP_real_yylex(), CpppTok::Identifier);
    value = CpppScanner::takeValue();
    ASSERT_NE(value.node, nullptr);
    EXPECT_EQ(value.node->beginPosition().line(), line);
    EXPECT_STREQ(value.node->beginPosition().file(), "f.c");
  }
}

// The listing hears of every marker that moves the source position: the
// position before, the one after, and the flag after the name.
struct NotedLine {
  std::string from, to;
  int32_t flag;
  bool operator==(const NotedLine& other) const {
    return from == other.from && to == other.to && flag == other.flag;
  }
};
// At namespace scope because the hook below is a lambda without captures. It keeps its entries
// between runs, so the test clears it first.
std::vector<NotedLine> notedLines;

std::string positionText(const CpppPosition& position) {
  std::ostringstream text;
  position.print(text);
  return text.str();
}

TEST_F(ScannerTest, LineMarkersThatMoveThePositionAreToldToTheListing) {
  notedLines.clear();
  cpppNestingHooks.noteSourceLine = [](const CpppPosition& from, const CpppPosition& to, int32_t flag) {
    notedLines.push_back({positionText(from), positionText(to), flag});
  };
  CpppScanner::openText(
      "a\n# 1 \"inc.h\" 1\nb\n# 3 \"main.c\" 2\nc\n# 4 \"main.c\"\nd\n#line 9\ne\n", "main.c");
  while (CpppScanner::CPPP_real_yylex() > 0) CpppScanner::clearValue();
  // The hooks are global, so this one is removed before other tests scan markers.
  cpppNestingHooks.noteSourceLine = nullptr;
  // "# 4" right after line 3 names the line it stands on: no move. A
  // marker without a name changes only the line, which the listing follows
  // through the next named marker.
  std::vector<NotedLine> expected = {{"main.c:1:", "inc.h:1:", 1}, {"inc.h:2:", "main.c:3:", 2}};
  EXPECT_EQ(notedLines, expected);
}

}  // namespace
