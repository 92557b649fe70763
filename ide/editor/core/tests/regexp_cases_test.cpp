// The regular expressions by tables of cases: matches (start and
// length of sub-match 0), compile errors by code and text, sub-matches and
// their count, start information, case folding, substitution, and the
// failures of null arguments and long subjects.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ide/editor/core/EditorCore.h"
#include "ide/editor/core/tests/SingleByteLocale.h"

namespace {

struct MatchCase {
  const char* pattern;
  bool ignoreCase;
  const char* subject;
  int start;   // -1: no match
  int length;
};

constexpr MatchCase kMatchCases[] = {
    {"a*", false, "bbb", 0, 0},             // the empty match at position 0
    {"ab*c", false, "xxabbbc", 2, 5},
    {"ab*c", false, "xac", 1, 2},
    {"^ab", false, "xab", -1, 0},           // anchored
    {"^ab", false, "abx", 0, 2},
    {"abc+", false, "abccc", 0, 5},
    {"abc+", false, "ab", -1, 0},
    {"b$", false, "abab", 3, 1},
    {"$", false, "abc", 3, 0},              // the empty match at the NUL
    {"a.c", false, "xabcx", 1, 3},
    {"a.c", false, "ac", -1, 0},
    {"[Xx]a", false, "XA xA Xa", 6, 2},     // a letter pair beside an exact letter keeps that letter's case
    {"[Aa]_[Bb]", false, "x a_B", 2, 3},   // a pattern that is one literal in both cases
    {"abc", false, "ababcabc", 2, 3},      // one literal: its first place
    {"[abc]+", false, "xxbcay", 2, 3},
    {"[^abc]+", false, "abxyc", 2, 2},
    {"[a-c]x", false, "dxbx", 2, 2},
    {"[]a]", false, "x]", 1, 1},            // "]" first is a member
    {"[-a]", false, "x-", 1, 1},            // "-" first is a member
    {"[a-]", false, "x-", 1, 1},            // "-" before "]" is a member
    {"cat|dog", false, "hotdog", 3, 3},
    {"(cat|dog)s", false, "dogs", 0, 4},
    {"x(ab)*y", false, "xababy", 0, 6},
    {"x(ab)+y", false, "xy", -1, 0},
    {"x(ab)+y", false, "xaby", 0, 4},
    {"colou?r", false, "color", 0, 5},
    {"colou?r", false, "colour", 0, 6},
    {"(ab)?c", false, "abc", 0, 3},
    {"(ab)?c", false, "c", 0, 1},
    {"\\<in", false, "pin in", 4, 2},       // word start
    {"in\\>", false, "inside in", 7, 2},    // word end
    {"\\<word\\>", false, "words word", 6, 4},
    {"\\>", false, "  x", 3, 0},            // a word end needs a word character before it
    {" \\>", false, "a  b", -1, 0},
    {"a\\.b", false, "axb a.b", 4, 3},      // an escaped metacharacter
    {"\\(x\\)", false, "(x)", 0, 3},
    {"a\\*", false, "aa*", 1, 2},
    {"\\t", false, "at", 1, 1},             // an escaped letter is the letter
    {"{}", false, "a{}", 1, 2},             // braces are literals
    {"a|", false, "b", 0, 0},               // an empty alternative
    {"x*y", false, "xxxy", 0, 4},           // a required substring "y"
    {".*z", false, "abc", -1, 0},
    {".*b", false, "abcb", 0, 4},           // the longest run first
    {"a+b", false, "caaab", 1, 4},
    {"(a|ab)c", false, "abc", 0, 3},
    {"(a|b)*c", false, "abbac", 0, 5},
    {"ABC", true, "xabcx", 1, 3},
    {"[a-z]x", true, "ax", 0, 2},
    {"[a-z]x", true, "aX", 0, 2},
    {"[a-z]x", true, "Ax", -1, 0},          // the set keeps its case
    {"hello", true, "HeLLo", 0, 5},
    // The literals a match holds in order decide where starts are tried.
    {"(ab|c)xy", false, "cxy abxy", 0, 3},
    {"(ab|c)xy", false, "zzabxy", 2, 4},    // the start two before the lead "xy"
    {"(ab|c)xy", false, "xy cxy", 3, 3},    // a lead place too early for a match
    {"x.?yz", false, "x-yz", 0, 4},
    {"x.?yz", false, "xxyz", 0, 4},         // the longer of two starts, leftmost
    {"ab.*ab", false, "abab", 0, 4},
    {"aa.*aa", false, "aaa", -1, 0},        // the literals may not overlap
    {"aa.*aa", false, "aaaa", 0, 4},
    {"a.*b.*c", false, "cb ba abc", 4, 5},  // out of order first
    {"a.*b.*c", false, "acb", -1, 0},
    {"\\<int\\>", false, "print int", 6, 3},
    {"^#define", false, "#defin", -1, 0},   // shorter than the literal after "^"
    {"^#define", false, " #define", -1, 0},
    {"[A-Z]+_REG", false, "A_RE B_REG", 5, 5},
    {"abcdefghijklmnopqrstu+v", false, "abcdefghijklmnopqrstabcdefghijklmnopqrstuuv", 20, 23},
    // A literal is looked for by its least common byte ("Q", "Z").
    {"aQb", false, "Q aQc aQb", 6, 3},
    {"abZ", false, "Zab abZ", 4, 3},
    {"abZ", false, "Zab ab", -1, 0},
    {"Zab", false, "xZaZab", 3, 3},
    // Letters of both cases are looked for without case, matched exactly.
    {"VOLATILE", true, "a Volatile x", 2, 8},
    {"x_VOLATILE", true, "X_volatile", 0, 10},
    {"^#DEFINE", true, "#Define X", 0, 7},
    {"^#DEFINE", true, " #define", -1, 0},
    {"a[Bb]c", false, "ABC aBc", 4, 3},   // "a" and "c" keep their case
    {"a[Bb]c", false, "ABC", -1, 0},
    // Starts whose first two bytes cannot begin a match are passed over.
    {"(foo|bar)baz", false, "fo bazbarbaz", 6, 6},
    {"(ab|c)d", false, "abc", -1, 0},        // "c" at the end has no second byte
    {"(ab|c)d", false, "acd", 1, 2},
    {"\\<(ab|x)y", false, "axy xy", 4, 2},
    {"a[0-9]", false, "aa a5", 3, 2},
    {"[^a]b", false, "abcb", 2, 2},
    {"(|x)(|y)ab", false, "zyab", 1, 3},    // empty alternatives before the pair
};

TEST(RegExpCases, MatchTable) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " subject " + c.subject);
    CRegExp re(c.pattern, c.ignoreCase);
    bool found = re.Match(c.subject);
    ASSERT_EQ(found, c.start >= 0) << re.ErrorText();
    if (found) {
      EXPECT_EQ(re.MatchStart(0), c.start);
      EXPECT_EQ(re.MatchLength(0), c.length);
    } else {
      EXPECT_EQ(re.SubMatchCount(), -1);
    }
  }
}

// Subjects that carry their length and hold NUL bytes: the NUL is an
// ordinary character, "$" is the real end, and a search never reads past
// the length (the subject's buffer goes on with "zz" after it).
struct LengthCase {
  const char* pattern;
  std::string subject;
  int start;   // -1: no match
  int length;
};

TEST(RegExpCases, SubjectsCarryTheirLength) {
  using namespace std::string_literals;
  const LengthCase cases[] = {
      {"b", "a\0b"s, 2, 1},            // a match after a NUL
      {"b$", "a\0b"s, 2, 1},           // "$" at the real end
      {"a$", "a\0b"s, -1, 0},          // not at the NUL
      {"$", "a\0b"s, 3, 0},
      {"a.b", "a\0b"s, 0, 3},          // "." takes a NUL
      {"a[^x]b", "a\0b"s, 0, 3},       // so does a negated set
      {"a[xy]b", "a\0b"s, -1, 0},      // a set never holds one
      {"a[^x]*c", "a\0\0bc"s, 0, 5},
      {"a.*", "a\0b\0"s, 0, 4},        // a repetition runs to the end, not to the NUL
      {"b+", "\0bb"s, 1, 2},
      {"\\<b", "a\0b"s, 2, 1},       // a NUL is no word character
      {"a\\>", "a\0b"s, 0, 1},
      {"^b", "\0b"s, -1, 0},
      {"(x|b)c", "\0\0bc"s, 2, 2},
      {"abc", "ab"s, -1, 0},             // the "c" after the length is not read
      {"b*z", "ab"s, -1, 0},             // nor the "z"
      {"bz", "ab"s, -1, 0},              // a required substring stops at the length
      {"z", ""s, -1, 0},
      {"z*", ""s, 0, 0},
  };
  for (const LengthCase& c : cases) {
    std::string printable;
    for (char ch : c.subject) printable += ch == '\0' ? std::string("\\0") : std::string(1, ch);
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " subject " + printable);
    const std::string buffer = c.subject + "zz";
    CRegExp re(c.pattern, false);
    ASSERT_EQ(re.ErrorCode(), 0) << re.ErrorText();
    const bool found = re.Match(buffer.data(), c.subject.size(), 0);
    ASSERT_EQ(found, c.start >= 0) << re.ErrorText();
    if (!found) continue;
    EXPECT_EQ(re.MatchStart(0), c.start);
    EXPECT_EQ(re.MatchLength(0), c.length);
    EXPECT_EQ(re.MatchText(0), c.subject.substr(static_cast<size_t>(c.start), static_cast<size_t>(c.length)));
  }
}

TEST(RegExpCases, LengthCarryingStartsAndSubstitution) {
  using namespace std::string_literals;
  const std::string subject = "b\0ab\0b"s;
  CRegExp re("b", false);
  std::vector<int> starts;
  for (size_t from = 0; re.Match(subject.data(), subject.size(), from);
       from = static_cast<size_t>(re.MatchStart(0)) + 1)
    starts.push_back(re.MatchStart(0));
  EXPECT_EQ(starts, (std::vector<int>{0, 3, 5}));
  EXPECT_FALSE(re.Match(subject.data(), subject.size(), subject.size() + 1));
  EXPECT_EQ(re.ErrorCode(), 0);
  // A match holding a NUL is copied whole into a substitution.
  CRegExp group("(a.)c", false);
  const std::string text = "xa\0c"s;
  ASSERT_TRUE(group.Match(text.data(), text.size(), 0));
  EXPECT_EQ(group.Substitute("<\\1|&>"), "<a\0|a\0c>"s);
  // The NUL-terminated form stops at the first NUL.
  EXPECT_FALSE(re.Match("a\0b"));
}

// Letters, case and word characters are the C locale's whatever the
// process locale: under a Latin-1 locale <cctype> calls 0xC0 to 0xFE
// letters (0xE9 is e-acute, upper case 0xC9), and none of that may leak
// into case folding or the word tests.
TEST(RegExpCases, CharacterClassesIgnoreTheLocale) {
  const std::string locale = SetSingleByteLocale();
  RecordProperty("locale", locale);
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(locale + " byte " + std::to_string(byte));
    const char c = static_cast<char>(byte);
    const std::string one(1, c);
    // Folding leaves the byte as it is, so ignore case matches it exactly.
    EXPECT_EQ(CRegExpProgram::FoldCase(one.c_str()), one);
    CRegExp folded(one.c_str(), true);
    EXPECT_TRUE(folded.Match(one.c_str()));
    const std::string other(1, static_cast<char>(byte ^ 0x20));
    EXPECT_FALSE(folded.Match(other.c_str()));
    // Not a word character: "\<" does not start at it, "\>" ends a word before it.
    CRegExp wordStart("\\<.", false);
    EXPECT_FALSE(wordStart.Match(one.c_str()));
    CRegExp wordEnd("a\\>", false);
    EXPECT_TRUE(wordEnd.Match(("a" + one).c_str()));
    EXPECT_FALSE(IsSearchWordChar(c));
    EXPECT_EQ(FindStringInLine(("a" + one).c_str(), "a", true), 0);
  }
  std::setlocale(LC_ALL, "C");
}

struct ErrorCase {
  const char* pattern;
  int code;
  const char* text;
};

constexpr ErrorCase kErrorCases[] = {
    {"(a*)*", 16, "*+ operand could be empty"},
    {"(a?)+", 16, "*+ operand could be empty"},
    {"a**", 17, "nested *?+"},
    {"a?+", 17, "nested *?+"},
    {"*a", 21, "?+* follows nothing"},
    {"a|+", 21, "?+* follows nothing"},
    {"[z-a]", 18, "invalid [] range"},
    {"[abc", 19, "unmatched []"},
    {"[", 19, "unmatched []"},
    {"(ab", 13, "unterminated ()"},
    {"ab)", 14, "unmatched ()"},
    {"a\\", 22, "trailing \\"},
    {"\\", 22, "trailing \\"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", 12, "too many ()"},
};

TEST(RegExpCases, ErrorTable) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern);
    CRegExpProgram program;
    EXPECT_FALSE(program.Compile(c.pattern));
    EXPECT_EQ(program.ErrorCode(), c.code);
    EXPECT_EQ(program.ErrorText(), c.text);
    EXPECT_FALSE(program.IsCompiled());
    EXPECT_EQ(program.ProgramBytes(), nullptr);
    // The object of a failed compilation finds nothing.
    CRegExp re(c.pattern, false);
    EXPECT_FALSE(re.Match("anything (a) [abc a"));
    EXPECT_EQ(re.MatchStart(0), -1);
  }
}

TEST(RegExpCases, NineGroupsCompile) {
  CRegExp re("(a)(b)(c)(d)(e)(f)(g)(h)(i)", false);
  ASSERT_TRUE(re.Match("abcdefghi"));
  EXPECT_EQ(re.SubMatchCount(), 9);
  EXPECT_EQ(re.MatchText(9), "i");
  EXPECT_EQ(re.MatchStart(12), 8);  // indexes above 9 are 9
}

TEST(RegExpCases, ErrorTexts) {
  EXPECT_STREQ(RegExpErrorText(1), "NULL argument to regexec");
  EXPECT_STREQ(RegExpErrorText(20), "internal error: \\0|) unexpected");
  EXPECT_STREQ(RegExpErrorText(24), "NULL regexp");
  EXPECT_STREQ(RegExpErrorText(0), "Unknown error");
  EXPECT_STREQ(RegExpErrorText(25), "regexp too complex");
  EXPECT_STREQ(RegExpErrorText(26), "Unknown error");
  EXPECT_STREQ(RegExpErrorText(-3), "Unknown error");
}

TEST(RegExpCases, NullArguments) {
  CRegExpProgram program;
  EXPECT_FALSE(program.Compile(nullptr));
  EXPECT_EQ(program.ErrorCode(), 10);
  ASSERT_TRUE(program.Compile("a"));
  EXPECT_FALSE(program.Execute(nullptr));
  EXPECT_EQ(program.ErrorCode(), 1);
  EXPECT_EQ(program.Substitute(nullptr), "");
  EXPECT_EQ(program.ErrorCode(), 7);
  CRegExpProgram empty;
  EXPECT_FALSE(empty.Execute("a"));
  EXPECT_EQ(empty.ErrorCode(), 2);
  EXPECT_EQ(empty.Substitute("x"), "");
  EXPECT_EQ(empty.ErrorCode(), 8);
  CRegExp re(nullptr, true);
  EXPECT_FALSE(re.Match("a"));
}

struct SubMatchCase {
  const char* pattern;
  const char* subject;
  int count;  // sub-match count after the match
  int group;
  int start;  // of the group, -1 unset
  int length;
};

constexpr SubMatchCase kSubMatchCases[] = {
    {"(x)(y)?", "x", 1, 1, 0, 1},   // group 2 unset
    {"(x)(y)?", "xy", 2, 2, 1, 1},
    {"(a)*", "aaa", 1, 1, 2, 1},    // the last iteration
    {"(a+)b", "aab", 1, 1, 0, 2},
    {"(a|(b))c", "ac", 1, 1, 0, 1}, // group 2 unset
    {"(a|(b))c", "bc", 2, 2, 0, 1},
    {"()?(x)", "x", 2, 2, 0, 1},    // an empty group
    {"(q)?(x)", "x", 0, 2, 0, 1},   // group 1 unset: count 0 although 2 is set
};

TEST(RegExpCases, SubMatchTable) {
  for (const SubMatchCase& c : kSubMatchCases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " subject " + c.subject);
    CRegExp re(c.pattern, false);
    ASSERT_TRUE(re.Match(c.subject)) << re.ErrorText();
    EXPECT_EQ(re.SubMatchCount(), c.count);
    EXPECT_EQ(re.MatchStart(c.group), c.start);
    if (c.start >= 0) {
      EXPECT_EQ(re.MatchLength(c.group), c.length);
    }
  }
}

struct ByteSetCase {
  const char* pattern;
  const char* members;     // bytes the set matches
  const char* nonMembers;  // bytes it does not
};

// Range ends and members compare as unsigned bytes, so a range may cross
// from 0x7F to 0x80 and a range ending at 0x7F or 0xFF stops there.
TEST(RegExpCases, ByteSetTable) {
  const ByteSetCase cases[] = {
      {"[\x80-\xff]", "\x80\xc3\xff", "\x7f\x01a"},
      {"[\x01-\x7f]", "\x01a\x7f", "\x80\xc3\xff"},
      {"[\xf0-\xff]", "\xf0\xff", "\xef\x7f"},
      {"[ -\xff]", " a\x7f\x80\xc3\xff", "\x01\x1f"},
      {"[\x7f-\x80]", "\x7f\x80", "\x7e\x81"},
      {"[^\x80-\xff]", "a\x7f", "\x80\xc3\xff"},
  };
  for (const ByteSetCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    CRegExp re(c.pattern, false);
    EXPECT_EQ(re.ErrorCode(), 0) << re.ErrorText();
    for (const char* m = c.members; *m; ++m) {
      const char subject[] = {*m, '\0'};
      EXPECT_TRUE(re.Match(subject)) << static_cast<int>(static_cast<unsigned char>(*m));
    }
    for (const char* m = c.nonMembers; *m; ++m) {
      const char subject[] = {*m, '\0'};
      EXPECT_FALSE(re.Match(subject)) << static_cast<int>(static_cast<unsigned char>(*m));
    }
  }
}

TEST(RegExpCases, StartInformation) {
  CRegExpProgram program;
  ASSERT_TRUE(program.Compile("ab*c"));
  EXPECT_EQ(program.StartCharacter(), 'a');
  EXPECT_FALSE(program.IsAnchored());
  ASSERT_TRUE(program.Compile("^ab"));
  EXPECT_TRUE(program.IsAnchored());
  EXPECT_EQ(program.StartCharacter(), '\0');
  ASSERT_TRUE(program.Compile("a|b"));
  EXPECT_EQ(program.StartCharacter(), '\0');
  ASSERT_TRUE(program.Compile("x*abc.de"));
  EXPECT_EQ(program.RequiredSubstring(), "abc");
  ASSERT_TRUE(program.Compile("x*ab.cd"));
  EXPECT_EQ(program.RequiredSubstring(), "cd");  // a later one of equal length wins
  ASSERT_TRUE(program.Compile("abc"));
  EXPECT_EQ(program.RequiredSubstring(), "");   // no star start: none
}

struct FirstSetCase {
  const char* pattern;
  bool known;
  const char* members;  // characters in the set (when known)
  const char* others;   // characters not in it
};

// The first-character set only skips positions where no match can start.
TEST(RegExpCases, FirstSetTable) {
  const FirstSetCase cases[] = {
      {"(foo|bar)baz", true, "fb", "az"},
      {"\\<int\\>", true, "i", "n"},
      {"[0-9]+x", true, "0123456789", "x"},
      {"a*b", true, "ab", "c"},
      {"(ab)*c", true, "ac", "b"},
      {"x?y", true, "xy", "z"},
      {"[^a]q", true, "bq", "a"},
      {"a*", false, "", ""},      // may match the empty string
      {"a|", false, "", ""},
      {".x", false, "", ""},
      {"(a|b*)", false, "", ""},
      {"b$|c", true, "bc", "a"},
      {"$|c", false, "", ""},     // the empty match at the end
      {"^a|b", false, "", ""},
  };
  for (const FirstSetCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    CRegExpProgram program;
    ASSERT_TRUE(program.Compile(c.pattern));
    EXPECT_EQ(program.HasFirstSet(), c.known);
    for (const char* m = c.members; *m; ++m) EXPECT_TRUE(program.InFirstSet(*m)) << *m;
    for (const char* m = c.others; *m; ++m) EXPECT_FALSE(program.InFirstSet(*m)) << *m;
  }
  // The start character and the anchoring take precedence.
  CRegExpProgram program;
  ASSERT_TRUE(program.Compile("abc"));
  EXPECT_FALSE(program.HasFirstSet());
  CRegExp re("(foo|bar)baz", false);
  ASSERT_TRUE(re.Match("xfoobarbaz"));
  EXPECT_EQ(re.MatchStart(0), 4);
}

TEST(RegExpCases, ProgramLayout) {
  // abc+ is the run "ab" then c repeated: BRANCH, EXACT "ab", PLUS(EXACT "c"), END.
  CRegExpProgram program;
  ASSERT_TRUE(program.Compile("abc+"));
  const uint8_t* p = program.ProgramBytes();
  ASSERT_EQ(program.ProgramSize(), 1 + 3 + 3 + 3 + 3 + 2 + 3 + 3);
  EXPECT_EQ(p[0], 0x9C);
  EXPECT_EQ(p[1], OP_BRANCH);
  EXPECT_EQ(p[4], OP_EXACT);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 7)), "ab");
  EXPECT_EQ(p[10], OP_PLUS);
  EXPECT_EQ(p[13], OP_EXACT);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 16)), "c");
  EXPECT_EQ(p[18], OP_END);
  // Offsets are little-endian: BRANCH at 1 leads to END at 18.
  EXPECT_EQ(p[2] | (p[3] << 8), 17);
  EXPECT_EQ(p[5] | (p[6] << 8), 6);  // EXACT "ab" -> PLUS
}

TEST(RegExpCases, TooBig) {
  std::string pattern(32766, 'a');  // 1 + 3 + 3 + 32767 + 3 bytes
  CRegExpProgram program;
  EXPECT_FALSE(program.Compile(pattern.c_str()));
  EXPECT_EQ(program.ErrorCode(), 11);
  std::string fits(30000, 'a');
  EXPECT_TRUE(program.Compile(fits.c_str()));
}

TEST(RegExpCases, FoldCase) {
  EXPECT_EQ(CRegExpProgram::FoldCase("[a-z]x"), "[a-z][Xx]");
  EXPECT_EQ(CRegExpProgram::FoldCase("a1_"), "[Aa]1_");
  EXPECT_EQ(CRegExpProgram::FoldCase("[^Ab]c[D]"), "[^Ab][Cc][D]");
}

struct SubstituteCase {
  const char* pattern;
  const char* subject;
  const char* templ;
  const char* result;
};

constexpr SubstituteCase kSubstituteCases[] = {
    {"(a+)b", "aab", "\\1-&", "aa-aab"},
    {"(a+)b", "aab", "x\\", "x\\"},       // a lone backslash at the end is copied
    {"(a+)b", "aab", "\\&\\\\", "&\\"},   // escaped & and backslash
    {"(a+)b", "aab", "\\q", "\\q"},       // a backslash before another character stays
    {"(a+)b", "aab", "<\\0>", "<aab>"},
    {"(a+)b", "aab", "[\\2]", "[]"},       // an unset group gives nothing
    {"(x*)y", "y", "[\\1]", "[]"},         // an empty group gives nothing
};

TEST(RegExpCases, SubstituteTable) {
  for (const SubstituteCase& c : kSubstituteCases) {
    SCOPED_TRACE(std::string("template ") + c.templ);
    CRegExp re(c.pattern, false);
    ASSERT_TRUE(re.Match(c.subject));
    EXPECT_EQ(re.Substitute(c.templ), c.result);
  }
}

// Bad input gives results or error codes: a pattern of 40 000 characters,
// patterns of operators only, a template of 1 MB, a sub-match index of 99
// (read as 9 followed by a 9).
TEST(RegExpCases, BadInput) {
  CRegExpProgram program;
  EXPECT_FALSE(program.Compile(std::string(40000, 'a').c_str()));
  EXPECT_EQ(program.ErrorCode(), 11);
  for (const char* operators : {"*", "+?", "?*+", "|*"}) {
    SCOPED_TRACE(operators);
    EXPECT_FALSE(program.Compile(operators));
    EXPECT_EQ(program.ErrorCode(), 21);
  }
  CRegExp re("(a+)b", false);
  ASSERT_TRUE(re.Match("xaab"));
  std::string templ;
  for (int i = 0; i < (1 << 20) / 4; ++i) templ += "\\1&-";
  const std::string result = re.Substitute(templ.c_str());
  EXPECT_EQ(result.size(), static_cast<size_t>((1 << 20) / 4) * 6);
  EXPECT_EQ(result.substr(0, 12), "aaaab-aaaab-");
  EXPECT_EQ(re.Substitute("<\\99>"), "<9>");
  CRegExp nine("(a)(b)(c)(d)(e)(f)(g)(h)(i)", false);
  ASSERT_TRUE(nine.Match("abcdefghi"));
  EXPECT_EQ(nine.Substitute("\\99"), "i9");
}

TEST(RegExpCases, LongSubjectsMatch) {
  std::string subject(200000, 'a');
  CRegExp simple("a*$", false);
  ASSERT_TRUE(simple.Match(subject.c_str()));
  EXPECT_EQ(simple.MatchLength(0), 200000);
  // A repeated group backtracks through one stack entry per iteration and
  // group end; on a 1 MB line it still finds the whole match.
  std::string pairs;
  for (int i = 0; i < 500000; ++i) pairs += "ab";
  CRegExp group("(ab)*c", false);
  ASSERT_TRUE(group.Match((pairs + "c").c_str())) << group.ErrorText();
  EXPECT_EQ(group.MatchStart(0), 0);
  EXPECT_EQ(group.MatchLength(0), 1000001);
  EXPECT_EQ(group.MatchStart(1), 999998);
  EXPECT_EQ(group.MatchLength(1), 2);
  CRegExp anchored("^(ab)*$", false);
  EXPECT_TRUE(anchored.Match(pairs.c_str()));
  EXPECT_FALSE(anchored.Match((pairs + "a").c_str()));
  EXPECT_EQ(anchored.ErrorCode(), 0);
}

struct TooComplexCase {
  const char* pattern;
  std::string subject;
};

// Past the step bound or the stack bound a search ends with error 25, not
// with an answer; the same patterns on shorter subjects still match.
TEST(RegExpCases, TooComplexTable) {
  const TooComplexCase cases[] = {
      {"(a|aa)*bc", std::string(40, 'a') + "xbc"},            // exponential backtracking: steps
      {"^(((((((((a)))))))))*$", std::string(100000, 'a')},  // 19 entries a byte: stack
  };
  for (const TooComplexCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    CRegExp re(c.pattern, false);
    EXPECT_FALSE(re.Match(c.subject.c_str()));
    EXPECT_EQ(re.ErrorCode(), 25);
    EXPECT_EQ(re.ErrorText(), "regexp too complex");
    EXPECT_EQ(re.SubMatchCount(), -1);
    EXPECT_EQ(re.MatchStart(0), -1);
  }
  CRegExp exponential("(a|aa)*bc", false);
  EXPECT_TRUE(exponential.Match((std::string(10, 'a') + "bc").c_str()));
  EXPECT_EQ(exponential.MatchLength(0), 12);
  CRegExp nested("^(((((((((a)))))))))*$", false);
  EXPECT_TRUE(nested.Match(std::string(10000, 'a').c_str()));
  EXPECT_EQ(nested.ErrorCode(), 0);
}

TEST(RegExpCases, StepLimitEndsExponentialSearch) {
  CRegExp re("(a|a)*b", false);
  re.Program()->SetStepLimit(100000);
  // The required substring "b" is present, so the search really runs.
  std::string subject = std::string(60, 'a') + "cb";
  EXPECT_FALSE(re.Match(subject.c_str()));
  EXPECT_EQ(re.ErrorCode(), 25);
  CRegExp unlimited("(a|a)*b", false);
  EXPECT_TRUE(unlimited.Match("aacb"));
}

TEST(RegExpCases, MatchClearsErrors) {
  CRegExp re("a", false);
  EXPECT_FALSE(re.Match(nullptr));
  EXPECT_EQ(re.ErrorCode(), 1);
  EXPECT_TRUE(re.Match("a"));
  EXPECT_EQ(re.ErrorCode(), 0);
  EXPECT_EQ(re.ErrorText(), "");
}

}  // namespace
