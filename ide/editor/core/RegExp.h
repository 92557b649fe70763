// The editor's regular expressions: CRegExp compiles a pattern
// into a byte-coded program (CRegExpProgram) and runs a backtracking
// interpreter over a single-line subject of a given length, in which a NUL
// byte is an ordinary character (the NUL-terminated forms measure it). The interpreter
// keeps its choice points on a heap stack, and a search that needs more
// steps or stack entries than its bounds ends with error 25.
//
// The program is built in two passes of one recursive-descent parser, first
// over a sizer that only counts bytes, then over an emitter that writes them
// into one allocation of exactly that size. A node is an opcode byte, a
// 16-bit little-endian signed offset to the next node (backwards for
// OP_BACK) and its operand. Errors never throw: each sets a numbered code
// whose fixed English text is kept in the object's or the program's error
// text, and the operation returns false, -1 or an empty string.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Opcodes of the program (one byte each).
enum ERegExpOp : uint8_t {
  OP_END = 0,          // end of the program: success
  OP_LINE_START = 1,   // only at the start of the subject
  OP_LINE_END = 2,     // only at the terminating NUL
  OP_ANY = 3,          // any one character
  OP_ANY_OF = 4,       // one character of the operand string
  OP_ANY_BUT = 5,      // one character not in the operand string
  OP_BRANCH = 6,       // one alternative: its operand, then what follows the chain
  OP_BACK = 7,         // nothing; its next link points backwards
  OP_EXACT = 8,        // the operand string
  OP_NOTHING = 9,      // the empty string
  OP_STAR = 10,        // its single-character operand node 0 or more times
  OP_PLUS = 11,        // its single-character operand node 1 or more times
  OP_WORD_START = 12,  // empty, at the start of a word
  OP_WORD_END = 13,    // empty, after the end of a word
  OP_OPEN = 20,        // OP_OPEN + n (21..29): start of group n
  OP_CLOSE = 30,       // OP_CLOSE + n (31..39): end of group n
};

// Error codes; RegExpErrorText gives their texts.
enum ERegExpError : int {
  REGEXP_OK = 0,
  REGEXP_NULL_SUBJECT = 1,        // "NULL argument to regexec"
  REGEXP_CORRUPTED = 2,           // "corrupted regexp"
  REGEXP_CORRUPTION = 3,          // "regexp corruption"
  REGEXP_CORRUPTED_POINTERS = 4,  // "corrupted pointers"
  REGEXP_BAD_REPEAT = 5,          // "internal error: bad call of regrepeat"
  REGEXP_CORRUPTED_OPCODE = 6,    // "corrupted opcode" (not raised)
  REGEXP_NULL_TEMPLATE = 7,       // "NULL parm to regsub"
  REGEXP_DAMAGED_FOR_SUB = 8,     // "damaged regexp fed to regsub"
  REGEXP_DAMAGED_MATCH = 9,       // "damaged match string" (not raised: a match may hold NUL bytes)
  REGEXP_NULL_PATTERN = 10,       // "NULL argument to regcomp"
  REGEXP_TOO_BIG = 11,            // "regexp too big"
  REGEXP_TOO_MANY_GROUPS = 12,    // "too many ()"
  REGEXP_UNTERMINATED_GROUP = 13, // "unterminated ()"
  REGEXP_UNMATCHED_GROUP = 14,    // "unmatched ()"
  REGEXP_JUNK_ON_END = 15,        // "internal error: junk on end"
  REGEXP_EMPTY_OPERAND = 16,      // "*+ operand could be empty"
  REGEXP_NESTED_REPEAT = 17,      // "nested *?+"
  REGEXP_BAD_RANGE = 18,          // "invalid [] range"
  REGEXP_UNMATCHED_BRACKET = 19,  // "unmatched []"
  REGEXP_UNEXPECTED_END = 20,     // "internal error: \0|) unexpected"
  REGEXP_FOLLOWS_NOTHING = 21,    // "?+* follows nothing"
  REGEXP_TRAILING_BACKSLASH = 22, // "trailing \\"
  REGEXP_STRCSPN = 23,            // "internal error: strcspn 0" (not raised)
  REGEXP_NULL_REGEXP = 24,        // "NULL regexp"
  REGEXP_TOO_COMPLEX = 25,        // "regexp too complex": a search bound was reached
};

// The fixed text of an error code; "Unknown error" for a code without one.
const char* RegExpErrorText(int code);

constexpr int kRegExpSlots = 10;         // sub-match 0 (whole match) to 9
constexpr uint8_t kRegExpMagic = 0x9C;   // check byte at program offset 0
constexpr int kRegExpMaxSize = 32767;    // a program this big or bigger is refused
// The bounds of one search (Execute), over all its starting positions:
// interpreter steps (a node tried, or a character a repetition examined)
// and entries of the backtracking stack (16 bytes each), each a base plus
// an amount per subject byte.
constexpr uint64_t kRegExpStepBase = 10000000;
constexpr uint64_t kRegExpStepsPerByte = 100;
constexpr uint64_t kRegExpStackBase = 1000000;
constexpr uint64_t kRegExpStackPerByte = 4;

class CRegExpProgram {
 public:
  CRegExpProgram() = default;
  CRegExpProgram(const CRegExpProgram&) = delete;
  CRegExpProgram& operator=(const CRegExpProgram&) = delete;

  // Compiles a NUL-terminated pattern (null: error 10). On failure the
  // program has no bytes.
  bool Compile(const char* pattern);
  // Rewrites a pattern for case-insensitive matching: a letter outside a
  // bracket set becomes "[Xx]"; a set from "[" to the next "]" is copied.
  static std::string FoldCase(const char* pattern);
  // Searches the NUL-terminated subject; fills the slots on success.
  bool Execute(const char* subject);
  // The same, trying starts from subject + from only (at most the length);
  // "^" and the word tests still see the whole subject.
  bool Execute(const char* subject, size_t from);
  // Searches the length bytes at subject, which need no terminator and may
  // hold NUL bytes; "$" matches at subject + length only. Starts are tried
  // from subject + from (false when from > length).
  bool Execute(const char* subject, size_t length, size_t from);
  // Searches the lines of the length bytes at block: each line ends at a
  // line feed, the last at the block's end (a line feed at the very end
  // starts no further line), and with dropCR a CR before a line feed is
  // not part of its line. From offset from, taken as a line's start, returns
  // the offset of the first line that holds a match and sets contentEnd to
  // the end of its content; the slots are as Execute over that line alone
  // gives them. -1 when no further line matches. The block is scanned for
  // the literal every match holds (after "^" for an anchored pattern) and
  // only the lines holding it are tried, so lines without it cost no call.
  // A line that reaches a bound counts as not matching; error 25 stays set.
  long ExecuteLines(const char* block, size_t length, size_t from, bool dropCR, size_t& contentEnd);
  // The replacement text built from a template and the last match.
  std::string Substitute(const char* templ);

  // Results.
  const char* StartSlot(int i) const { return m_startp[Clamp(i)]; }
  const char* EndSlot(int i) const { return m_endp[Clamp(i)]; }
  int SubMatchCount() const { return m_subMatches; }

  // Program and start information (for tests and regex-probe).
  bool IsCompiled() const { return m_compiled; }
  int ProgramSize() const { return m_size; }
  const uint8_t* ProgramBytes() const { return m_program.get(); }
  char StartCharacter() const { return m_startChar; }
  bool IsAnchored() const { return m_anchored != 0; }
  std::string RequiredSubstring() const;
  // True when every match starts with one of a known set of characters;
  // the search then skips other starting positions.
  bool HasFirstSet() const { return m_hasFirstSet; }
  bool InFirstSet(char c) const { return m_firstSet[static_cast<unsigned char>(c)]; }
  // The program as text, one node a line ("3: EXACT(8) "ab" -> 9").
  std::string Dump() const;

  // Errors.
  void SetError(int code);
  void ClearError() { m_errorCode = 0; m_errorText.clear(); }
  int ErrorCode() const { return m_errorCode; }
  const std::string& ErrorText() const { return m_errorText; }

  // A tighter bound on interpreter steps per Execute than the one from the
  // subject's length (0, the default: that one alone); when it is used up
  // the search ends with error 25. The fuzz target sets it to keep each
  // input fast.
  void SetStepLimit(uint64_t steps) { m_stepLimit = steps; }

 private:
  static int Clamp(int i) { return i < 0 ? 0 : (i > 9 ? 9 : i); }
  // One entry of the backtracking stack.
  enum EFrameKind : uint8_t {
    FRAME_ALTERNATIVE,    // node: the next OP_BRANCH of a chain, to try from at
    FRAME_REPEAT,         // node: an OP_STAR or OP_PLUS begun at at; count: the run last tried
    FRAME_RESTORE_START,  // node: a group whose start slot held at before
    FRAME_RESTORE_END,    // node: a group whose end slot held at before
  };
  struct SFrame {
    const char* at;
    int32_t count;
    uint16_t node;
    EFrameKind kind;
  };

  // Execute over one line in which the block scan already found the first
  // place of the literal it scans for (scanned, or null: not known).
  bool ExecuteKnowing(const char* subject, size_t length, size_t from, const char* scanned);
  bool TryAt(const char* at);
  bool MatchNode(int node);
  bool Backtrack(int& scan);
  bool Push(EFrameKind kind, int node, const char* at, int count);
  bool Step(uint64_t steps);
  int LongestRepeat(int next, const char* from, int most, int minimum);
  int CountRepeats(int node);
  const bool* SetOf(int node);
  // The node after node, or -1 (in the header: the interpreter's inner loop calls it).
  int Next(int node) const {
    if (node < 0 || node + 2 >= m_size) return -1;
    const int16_t offset = static_cast<int16_t>(m_program[node + 1] | (m_program[node + 2] << 8));
    if (offset == 0) return -1;
    const int next = m_program[node] == OP_BACK ? node - offset : node + offset;
    return next > 0 && next < m_size ? next : -1;
  }
  bool CollectFirstSet(int node, int depth);
  void PlanSearch();
  bool CollectFirstPairs(int node, int depth, const std::array<bool, 256>* firsts, int& budget);
  void AddFirstPair(unsigned char first, unsigned char second) {
    const unsigned pair = static_cast<unsigned>(first) << 8 | second;
    m_firstPairs[pair >> 6] |= uint64_t{1} << (pair & 63);
  }
  bool HasFirstPair(unsigned char first, unsigned char second) const {
    const unsigned pair = static_cast<unsigned>(first) << 8 | second;
    return (m_firstPairs[pair >> 6] >> (pair & 63)) & 1;
  }
  int NodeWidth(int node, int& next, int depth) const;
  int MaxWidth(int from, int stop, int depth) const;

  // Errors.
  std::string m_errorText;
  int m_errorCode = 0;
  // Program.
  int m_size = 0;
  std::unique_ptr<uint8_t[]> m_program;
  bool m_compiled = false;
  // Start information.
  char m_startChar = 0;
  char m_anchored = 0;
  int m_mustOffset = -1;  // operand offset of the required substring, -1 none
  int m_mustLength = 0;
  bool m_hasFirstSet = false;
  bool m_firstSet[256] = {};
  // The members of a first set of at most kFirstBytes bytes; count 0: more.
  static constexpr int kFirstBytes = 4;
  char m_firstBytes[kFirstBytes] = {};
  int m_firstByteCount = 0;
  char m_firstRangeLow = 0;    // the set is the bytes from this one on...
  int m_firstRangeLength = 0;  // ...as many as this (0: not one range)
  const char* NextInFirstSet(const char* s, const char* end) const;
  // The search plan, from the single top-level sequence (every match holds
  // each of its literals, in order, apart): subjects without them in that
  // order are passed over, starts skip to at most m_leadReach characters
  // before the next place of the lead literal, and an anchored search
  // first compares the literal right after "^". A literal is a run of
  // literal nodes and of sets that are one letter in both cases (what
  // ignoring case makes of a letter); with such a set the whole run is
  // compared without case, held in lower case.
  struct SLiteral {
    std::string text;
    bool folded;
    size_t rare = 0;  // the index of its byte least common in source text, looked for first
    size_t second = 0;  // the index of the next least common (rare itself in a one-byte literal)
    // A one-character node whose character every match has right before
    // (after) the literal, or -1: a place of the literal without such
    // neighbours holds no match.
    int beforeNode = -1, afterNode = -1;
  };
  // Whether the bytes around a place of the literal can be its neighbours
  // in a match (the subject runs from lineStart to end).
  bool NeighboursFit(const SLiteral& literal, const char* at, const char* lineStart, const char* end);
  std::vector<SLiteral> m_sequence;
  int m_leadIndex = -1;   // the lead literal's index in m_sequence
  int m_blockIndex = -1;  // the literal ExecuteLines scans a block for
  bool m_wholeLiteral = false;  // the pattern is m_sequence[0] and nothing else
  int m_leadReach = 0;    // the most characters a match spans before it
  bool m_anchorPrefix = false;  // m_sequence[0] starts right after "^"
  // The pairs of bytes a match can begin with (bit first * 256 + second),
  // when every match begins with two characters of known sets; else empty.
  std::vector<uint64_t> m_firstPairs;
  // Match state.
  const char* m_startp[kRegExpSlots] = {};
  const char* m_endp[kRegExpSlots] = {};
  int m_subMatches = -1;
  const char* m_subject = nullptr;  // start of the subject being searched
  const char* m_end = nullptr;      // one past its last byte
  const char* m_input = nullptr;    // the interpreter's input position
  std::vector<SFrame> m_stack;  // the interpreter's choice points and slot undos
  // The member tables of OP_ANY_OF and OP_ANY_BUT nodes, built on first
  // use: m_setIndex[node] is the node's table in m_sets, or -1.
  std::vector<int> m_setIndex;
  std::vector<std::array<bool, 256>> m_sets;
  uint64_t m_stepLimit = 0;      // SetStepLimit's bound, 0 none
  uint64_t m_stepBound = 0;      // the bounds of the current Execute
  uint64_t m_stackBound = 0;
  uint64_t m_steps = 0;
  bool m_aborted = false;  // a bound was reached during this Execute
};

class CRegExp {
 public:
  CRegExp(const char* pattern, bool ignoreCase);
  ~CRegExp() = default;
  CRegExp(const CRegExp&) = delete;
  CRegExp& operator=(const CRegExp&) = delete;

  bool Match(const char* text);
  // The leftmost match that starts at `from` or later; offsets stay from
  // the text's start.
  bool Match(const char* text, size_t from);
  // The same over the length bytes at text, NUL bytes included.
  bool Match(const char* text, size_t length, size_t from);
  // The first line of a block, from the line starting at from, that holds a
  // match (CRegExpProgram::ExecuteLines): its offset in the block, or -1,
  // with contentEnd the end of its content. MatchStart and the other results
  // then count from the start of that line.
  long MatchLine(const char* block, size_t length, size_t from, size_t& contentEnd, bool dropCR = false);
  int MatchStart(int i) const;
  int MatchLength(int i) const;
  std::string MatchText(int i) const;
  std::string Substitute(const char* templ);
  int SubMatchCount() const { return m_program ? m_program->SubMatchCount() : -1; }

  // The object's error text, else the program's.
  const std::string& ErrorText() const;
  int ErrorCode() const;
  CRegExpProgram* Program() { return m_program.get(); }

 private:
  void SetError(int code) const;

  const char* m_subject = nullptr;  // text of the last Match (not owned)
  mutable std::string m_errorText;
  mutable int m_errorCode = 0;
  std::unique_ptr<CRegExpProgram> m_program;
};
