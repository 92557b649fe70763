// Compilation of the editor's regular expressions, and the error texts.
//
// One recursive-descent parser (expression, alternative, piece, atom,
// literal run) runs twice over the pattern: on CRegExpSizer, which counts
// 1 byte for the check byte, 3 per node and 1 per operand character, and on
// CRegExpEmitter, which writes into one allocation of exactly that count.
// Node links are offsets from a node to its successor, written into the last
// node of a chain; OP_BACK counts backwards. Inserting a node in front of an
// operand moves the operand 3 bytes on. Afterwards the first alternative
// decides the start character, the anchoring and the required substring.
#include "ide/editor/core/RegExp.h"

#include <algorithm>
#include <cstring>

#include "ide/editor/core/AsciiChar.h"

namespace {

constexpr int kFlagWidth = 1;      // the piece cannot match the empty string
constexpr int kFlagSimple = 2;     // one single-character node
constexpr int kFlagStarStart = 4;  // starts with a repetition

// How common a byte is in C source text, roughly: blanks and lower-case
// letters most, then punctuation and digits, upper-case letters and the
// rest least. A literal is looked for by its least common byte.
int SourceByteCommonness(char c) {
  static constexpr const char kByFrequency[] = " etaoinsrlcdupmfhgbvyxwkqjz_;(),=*.\"/0123456789";
  if (c == '\0') return 0;
  const char* at = std::strchr(kByFrequency, c);
  return at == nullptr ? 1 : static_cast<int>(sizeof kByFrequency) - static_cast<int>(at - kByFrequency);
}

// The nodes a walk over the starts of matches passes over: they match no
// character (the word tests only narrow where a match is).
bool MatchesNoCharacter(uint8_t op) {
  return op == OP_NOTHING || op == OP_WORD_START || op == OP_WORD_END || (op > OP_OPEN && op < OP_OPEN + 10) ||
         (op > OP_CLOSE && op < OP_CLOSE + 10);
}

constexpr const char* kErrorTexts[] = {
    nullptr,
    "NULL argument to regexec",
    "corrupted regexp",
    "regexp corruption",
    "corrupted pointers",
    "internal error: bad call of regrepeat",
    "corrupted opcode",
    "NULL parm to regsub",
    "damaged regexp fed to regsub",
    "damaged match string",
    "NULL argument to regcomp",
    "regexp too big",
    "too many ()",
    "unterminated ()",
    "unmatched ()",
    "internal error: junk on end",
    "*+ operand could be empty",
    "nested *?+",
    "invalid [] range",
    "unmatched []",
    "internal error: \\0|) unexpected",
    "?+* follows nothing",
    "trailing \\",
    "internal error: strcspn 0",
    "NULL regexp",
    "regexp too complex",
};

// Pass 1: counts the program's bytes; links are not recorded.
class CRegExpSizer {
 public:
  static constexpr bool kSizing = true;
  int Node(uint8_t) { m_size += 3; return -1; }
  void Char(char) { ++m_size; }
  void Insert(uint8_t, int) { m_size += 3; }
  void Tail(int, int) {}
  void OpTail(int, int) {}
  int NextOf(int) const { return -1; }
  int m_size = 1;  // the check byte
};

// Pass 2: writes nodes and operands into the sized program.
class CRegExpEmitter {
 public:
  static constexpr bool kSizing = false;
  CRegExpEmitter(uint8_t* program, int size) : m_p(program), m_size(size) {
    m_p[0] = kRegExpMagic;
  }
  int Node(uint8_t op) {
    int at = m_pos;
    Put(op);
    Put(0);
    Put(0);
    return at;
  }
  void Char(char c) { Put(static_cast<uint8_t>(c)); }
  // Moves everything from the operand on 3 bytes forward and puts a node there.
  void Insert(uint8_t op, int operand) {
    if (m_pos + 3 > m_size) return;
    std::memmove(m_p + operand + 3, m_p + operand, m_pos - operand);
    m_pos += 3;
    m_p[operand] = op;
    m_p[operand + 1] = 0;
    m_p[operand + 2] = 0;
  }
  // Links the last node of the chain from p to val.
  void Tail(int p, int val) {
    if (p < 0) return;
    int scan = p;
    for (int next; (next = NextOf(scan)) >= 0;) scan = next;
    int offset = m_p[scan] == OP_BACK ? scan - val : val - scan;
    m_p[scan + 1] = static_cast<uint8_t>(offset & 0xFF);
    m_p[scan + 2] = static_cast<uint8_t>((offset >> 8) & 0xFF);
  }
  // Tail on the operand of a branch; nothing for other nodes.
  void OpTail(int p, int val) {
    if (p < 0 || m_p[p] != OP_BRANCH) return;
    Tail(p + 3, val);
  }
  int NextOf(int p) const {
    int16_t offset = static_cast<int16_t>(m_p[p + 1] | (m_p[p + 2] << 8));
    if (offset == 0) return -1;
    return m_p[p] == OP_BACK ? p - offset : p + offset;
  }

 private:
  void Put(uint8_t b) {
    if (m_pos < m_size) m_p[m_pos] = b;
    ++m_pos;
  }
  uint8_t* m_p;
  int m_size;
  int m_pos = 1;
};

template <class Builder>
class CRegExpParser {
 public:
  CRegExpParser(const char* pattern, Builder& b, CRegExpProgram& prog)
      : m_s(pattern), m_b(b), m_prog(prog) {}

  // Returns false after setting the error of the first failure.
  bool Run(int& flags) { return Expression(false, flags) >= 0 || m_ok; }
  bool Ok() const { return m_ok; }

 private:
  int Fail(int code) {
    if (m_ok) m_prog.SetError(code);
    m_ok = false;
    return kFailed;
  }
  static constexpr int kFailed = -2;  // a node position of a failed parse (the sizer's nodes are -1)
  char Peek(int ahead = 0) const { return m_s[m_pos + ahead]; }
  static bool IsRepeat(char c) { return c == '*' || c == '+' || c == '?'; }

  // expression: alternative ( "|" alternative )*   (a group: "(" expression ")")
  int Expression(bool paren, int& flags) {
    flags = kFlagWidth;
    int ret = -1, groupNo = 0;
    bool haveRet = false;
    if (paren) {
      if (m_groups > 9) return Fail(REGEXP_TOO_MANY_GROUPS);
      groupNo = m_groups++;
      ret = m_b.Node(static_cast<uint8_t>(OP_OPEN + groupNo));
      haveRet = true;
    }
    int altFlags = 0;
    int br = Alternative(altFlags);
    if (!m_ok) return kFailed;
    if (haveRet) m_b.Tail(ret, br);
    else ret = br;
    if (!(altFlags & kFlagWidth)) flags &= ~kFlagWidth;
    flags |= altFlags & kFlagStarStart;
    while (Peek() == '|') {
      ++m_pos;
      br = Alternative(altFlags);
      if (!m_ok) return kFailed;
      m_b.Tail(ret, br);
      if (!(altFlags & kFlagWidth)) flags &= ~kFlagWidth;
      flags |= altFlags & kFlagStarStart;
    }
    int ender = m_b.Node(static_cast<uint8_t>(paren ? OP_CLOSE + groupNo : int{OP_END}));
    m_b.Tail(ret, ender);
    if constexpr (!Builder::kSizing) {
      for (int scan = ret; scan >= 0; scan = m_b.NextOf(scan)) m_b.OpTail(scan, ender);
    }
    if (paren) {
      if (Peek() != ')') return Fail(REGEXP_UNTERMINATED_GROUP);
      ++m_pos;
    } else if (Peek() != '\0') {
      return Fail(Peek() == ')' ? REGEXP_UNMATCHED_GROUP : REGEXP_JUNK_ON_END);
    }
    return ret;
  }

  // alternative: piece*   (an empty one is OP_NOTHING)
  int Alternative(int& flags) {
    flags = 0;
    int ret = m_b.Node(OP_BRANCH);
    int chain = -1;
    bool first = true;
    while (Peek() != '\0' && Peek() != '|' && Peek() != ')') {
      int pieceFlags = 0;
      int latest = Piece(pieceFlags);
      if (!m_ok) return kFailed;
      flags |= pieceFlags & kFlagWidth;
      if (first) flags |= pieceFlags & kFlagStarStart;
      else m_b.Tail(chain, latest);
      chain = latest;
      first = false;
    }
    if (first) m_b.Node(OP_NOTHING);
    return ret;
  }

  // piece: atom [ "*" | "+" | "?" ]
  int Piece(int& flags) {
    int atomFlags = 0;
    int ret = Atom(atomFlags);
    if (!m_ok) return kFailed;
    char op = Peek();
    if (!IsRepeat(op)) {
      flags = atomFlags;
      return ret;
    }
    if (!(atomFlags & kFlagWidth) && op != '?') return Fail(REGEXP_EMPTY_OPERAND);
    flags = op == '*' ? kFlagStarStart : (op == '+' ? kFlagStarStart | kFlagWidth : 0);
    if (op == '*' && (atomFlags & kFlagSimple)) {
      m_b.Insert(OP_STAR, ret);
    } else if (op == '*') {
      // x* as a branch loop: BRANCH x BACK(-> BRANCH), BRANCH NOTHING.
      m_b.Insert(OP_BRANCH, ret);
      m_b.OpTail(ret, m_b.Node(OP_BACK));
      m_b.OpTail(ret, ret);
      m_b.Tail(ret, m_b.Node(OP_BRANCH));
      m_b.Tail(ret, m_b.Node(OP_NOTHING));
    } else if (op == '+' && (atomFlags & kFlagSimple)) {
      m_b.Insert(OP_PLUS, ret);
    } else if (op == '+') {
      // x+ as x BRANCH(BACK -> x) BRANCH NOTHING.
      int next = m_b.Node(OP_BRANCH);
      m_b.Tail(ret, next);
      m_b.Tail(m_b.Node(OP_BACK), ret);
      m_b.Tail(next, m_b.Node(OP_BRANCH));
      m_b.Tail(ret, m_b.Node(OP_NOTHING));
    } else {
      // x? as BRANCH x BRANCH NOTHING, x's end linked to the NOTHING.
      m_b.Insert(OP_BRANCH, ret);
      m_b.Tail(ret, m_b.Node(OP_BRANCH));
      int next = m_b.Node(OP_NOTHING);
      m_b.Tail(ret, next);
      m_b.OpTail(ret, next);
    }
    ++m_pos;
    if (IsRepeat(Peek())) return Fail(REGEXP_NESTED_REPEAT);
    return ret;
  }

  // atom: "^" | "$" | "." | "[" set "]" | "(" expression ")" | "\<" | "\>" | literal run
  int Atom(int& flags) {
    flags = 0;
    char c = Peek();
    ++m_pos;
    switch (c) {
      case '^':
        return m_b.Node(OP_LINE_START);
      case '$':
        return m_b.Node(OP_LINE_END);
      case '.':
        flags = kFlagWidth | kFlagSimple;
        return m_b.Node(OP_ANY);
      case '[':
        return BracketSet(flags);
      case '(': {
        int groupFlags = 0;
        int ret = Expression(true, groupFlags);
        if (!m_ok) return kFailed;
        flags |= groupFlags & (kFlagWidth | kFlagStarStart);
        return ret;
      }
      case '\0':
      case '|':
      case ')':
        --m_pos;
        return Fail(REGEXP_UNEXPECTED_END);
      case '?':
      case '+':
      case '*':
        return Fail(REGEXP_FOLLOWS_NOTHING);
      case '\\':
        if (Peek() == '\0') return Fail(REGEXP_TRAILING_BACKSLASH);
        if (Peek() == '<') {
          ++m_pos;
          return m_b.Node(OP_WORD_START);
        }
        if (Peek() == '>') {
          ++m_pos;
          return m_b.Node(OP_WORD_END);
        }
        return LiteralRun(flags);  // starts at the escaped character
      default:
        --m_pos;
        return LiteralRun(flags);
    }
  }

  // set: [ "^" ] [ "]" | "-" ] ( char | char "-" char )* ; the "[" is consumed
  int BracketSet(int& flags) {
    int ret;
    if (Peek() == '^') {
      ret = m_b.Node(OP_ANY_BUT);
      ++m_pos;
    } else {
      ret = m_b.Node(OP_ANY_OF);
    }
    if (Peek() == ']' || Peek() == '-') m_b.Char(m_s[m_pos++]);
    while (Peek() != '\0' && Peek() != ']') {
      if (Peek() == '-') {
        ++m_pos;
        if (Peek() == ']' || Peek() == '\0') {
          m_b.Char('-');
        } else {
          // Range ends compare as unsigned bytes, so [\x20-\xff] is one
          // range; counting in an int, a range ending at 0xFF stops there.
          int first = static_cast<unsigned char>(m_s[m_pos - 2]);
          int last = static_cast<unsigned char>(m_s[m_pos]);
          if (first > last) return Fail(REGEXP_BAD_RANGE);
          for (int ch = first + 1; ch <= last; ++ch) m_b.Char(static_cast<char>(ch));
          ++m_pos;
        }
      } else {
        m_b.Char(m_s[m_pos++]);
      }
    }
    m_b.Char('\0');
    if (Peek() != ']') return Fail(REGEXP_UNMATCHED_BRACKET);
    ++m_pos;
    flags = kFlagWidth | kFlagSimple;
    return ret;
  }

  // literal run: the current character always belongs to it; a repetition
  // operator after a run of two or more takes its last character alone.
  int LiteralRun(int& flags) {
    int ret = m_b.Node(OP_EXACT);
    int backup = -1;  // where the current character starts, -1: it is the only one
    for (;;) {
      char ch = m_s[m_pos++];
      char next = Peek();
      bool done = false;
      switch (next) {
        case '\0': case '\n': case '$': case '(': case ')':
        case '.': case '[': case '^': case '|':
          m_b.Char(ch);
          done = true;
          break;
        case '?': case '+': case '*':
          if (backup < 0) m_b.Char(ch);
          else m_pos = backup;
          done = true;
          break;
        case '\\': {
          m_b.Char(ch);
          char after = Peek(1);
          if (after == '\0' || after == '<' || after == '>') {
            done = true;
          } else {
            backup = m_pos;  // the backslash
            ++m_pos;
            continue;
          }
          break;
        }
        default:
          m_b.Char(ch);
          break;
      }
      if (done) break;
      backup = m_pos;
    }
    m_b.Char('\0');
    flags = kFlagWidth | (backup < 0 ? kFlagSimple : 0);
    return ret;
  }

  const char* m_s;
  int m_pos = 0;
  int m_groups = 1;
  bool m_ok = true;
  Builder& m_b;
  CRegExpProgram& m_prog;
};

}  // namespace

const char* RegExpErrorText(int code) {
  if (code <= 0 || code >= static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0]))
    return "Unknown error";
  return kErrorTexts[code];
}

void CRegExpProgram::SetError(int code) {
  m_errorCode = code;
  m_errorText = RegExpErrorText(code);
}

std::string CRegExpProgram::FoldCase(const char* pattern) {
  std::string out;
  if (pattern == nullptr) return out;
  size_t n = std::strlen(pattern);
  out.reserve(4 * n + 1);
  bool inSet = false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (inSet) {
      out += static_cast<char>(c);
      if (c == ']') inSet = false;
    } else if (c == '[') {
      out += '[';
      inSet = true;
    } else if (AsciiIsAlpha(static_cast<char>(c))) {
      out += '[';
      out += AsciiUpper(static_cast<char>(c));
      out += AsciiLower(static_cast<char>(c));
      out += ']';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool CRegExpProgram::Compile(const char* pattern) {
  m_program.reset();
  m_setIndex.clear();
  m_sets.clear();
  m_size = 0;
  m_compiled = false;
  m_startChar = 0;
  m_hasFirstSet = false;
  m_anchored = 0;
  m_mustOffset = -1;
  m_mustLength = 0;
  if (pattern == nullptr) {
    SetError(REGEXP_NULL_PATTERN);
    return false;
  }
  // Pass 1: size.
  CRegExpSizer sizer;
  int flags = 0;
  {
    CRegExpParser<CRegExpSizer> parser(pattern, sizer, *this);
    parser.Run(flags);
    if (!parser.Ok()) return false;
  }
  if (sizer.m_size >= kRegExpMaxSize) {
    SetError(REGEXP_TOO_BIG);
    return false;
  }
  // Pass 2: emit.
  auto bytes = std::make_unique<uint8_t[]>(sizer.m_size);
  CRegExpEmitter emitter(bytes.get(), sizer.m_size);
  {
    CRegExpParser<CRegExpEmitter> parser(pattern, emitter, *this);
    parser.Run(flags);
    if (!parser.Ok()) return false;
  }
  m_program = std::move(bytes);
  m_size = sizer.m_size;
  // Start information from a single top-level alternative.
  int scan = 1;  // the first OP_BRANCH
  int next = Next(scan);
  if (next >= 0 && m_program[next] == OP_END) {
    scan += 3;
    if (m_program[scan] == OP_EXACT) m_startChar = static_cast<char>(m_program[scan + 3]);
    else if (m_program[scan] == OP_LINE_START) m_anchored = 1;
    if (flags & kFlagStarStart) {
      int longest = -1, len = 0;
      for (; scan >= 0; scan = Next(scan)) {
        if (m_program[scan] != OP_EXACT) continue;
        int l = static_cast<int>(std::strlen(reinterpret_cast<const char*>(&m_program[scan + 3])));
        if (l >= len) {
          longest = scan + 3;
          len = l;
        }
      }
      m_mustOffset = longest;
      m_mustLength = len;
    }
  }
  for (bool& b : m_firstSet) b = false;
  m_hasFirstSet = !m_anchored && m_startChar == '\0' && CollectFirstSet(1, 0);
  // A first set of a few bytes, or of one range of bytes, is looked for
  // sixteen places at a time.
  m_firstByteCount = 0;
  m_firstRangeLength = 0;
  int low = -1, high = -1, members = 0;
  for (int c = 0; m_hasFirstSet && c < 256; ++c)
    if (m_firstSet[c]) {
      if (members < kFirstBytes) m_firstBytes[members] = static_cast<char>(c);
      if (low < 0) low = c;
      high = c;
      ++members;
    }
  if (members <= kFirstBytes) {
    m_firstByteCount = members;
  } else if (high - low + 1 == members) {
    m_firstRangeLow = static_cast<char>(low);
    m_firstRangeLength = members;
  }
  PlanSearch();
  m_firstPairs.assign(1024, 0);
  int budget = 4096;
  if (m_anchored || !CollectFirstPairs(1, 0, nullptr, budget)) m_firstPairs.clear();
  m_compiled = true;
  return true;
}

// The literals of the single top-level sequence, all of which a match holds
// in order, filter subjects; the longest of those with a bounded width
// before them (the earlier of equal ones) leads the starts. Runs of literal
// nodes join, and a letter set of both cases joins them as a letter to be
// compared without case, which is looser than the program and so never
// passes over a match. Measured on 100 MB of C, [A-Z_][A-Z0-9_]*_REG and
// (foo|bar)baz searched several times faster with it, since a line without
// the literal costs one memmem and a line with it a few starts.
void CRegExpProgram::PlanSearch() {
  m_sequence.clear();
  m_wholeLiteral = false;
  m_leadIndex = -1;
  m_blockIndex = -1;
  m_leadReach = 0;
  m_anchorPrefix = false;
  const int first = Next(1);
  if (first < 0 || m_program[first] != OP_END) return;
  int before = 0;     // the most characters the nodes walked can match, -1 unbounded
  int runBefore = 0;  // the same where the current run began
  int runStart = -1;  // its first node
  int previous = -1;  // the node walked before the current one
  int runPrevious = -1;  // the node before the current run
  // The node of one character whose character stands right next to what
  // the given node matches: the node itself, or the operand of a "+".
  auto oneCharacter = [this](int node) {
    if (node <= 0 || node + 3 >= m_size) return -1;
    const uint8_t op = m_program[node];
    if (op == OP_ANY_OF || op == OP_ANY_BUT) return node;
    if (op == OP_PLUS) {
      const uint8_t inner = m_program[node + 3];
      if (inner == OP_ANY_OF || inner == OP_ANY_BUT || inner == OP_EXACT) return node + 3;
    }
    return -1;
  };
  SLiteral run{{}, false, 0};
  size_t leadLength = 0;
  auto endRun = [&](int after) {
    if (run.text.empty()) return;
    run.beforeNode = oneCharacter(runPrevious);
    run.afterNode = oneCharacter(after);
    if (run.folded)
      for (char& c : run.text) c = AsciiLower(c);
    for (size_t i = 1; i < run.text.size(); ++i)
      if (SourceByteCommonness(run.text[i]) < SourceByteCommonness(run.text[run.rare])) run.rare = i;
    run.second = run.rare == 0 && run.text.size() > 1 ? 1 : 0;
    for (size_t i = 0; i < run.text.size(); ++i)
      if (i != run.rare && SourceByteCommonness(run.text[i]) < SourceByteCommonness(run.text[run.second])) run.second = i;
    if (runBefore >= 0 && run.text.size() > leadLength) {
      m_leadIndex = static_cast<int>(m_sequence.size());
      m_leadReach = runBefore;
      leadLength = run.text.size();
    }
    if (m_sequence.empty() && m_program[4] == OP_LINE_START && runStart == Next(4)) m_anchorPrefix = true;
    m_sequence.push_back(std::move(run));
    run = SLiteral{{}, false, 0};
  };
  // Whether every node is a literal one, and whether an exact letter stands
  // among them (which a run compared without case would wrongly widen).
  bool onlyLiterals = true, exactLetter = false;
  int scan = 4;
  for (int guard = 0; scan > 0 && scan + 2 < m_size && m_program[scan] != OP_END && guard < m_size; ++guard) {
    int next = -1;
    const int width = NodeWidth(scan, next, 0);
    const char* operand = reinterpret_cast<const char*>(&m_program[scan + 3]);
    const bool casePair = m_program[scan] == OP_ANY_OF && std::strlen(operand) == 2 && AsciiIsAlpha(operand[0]) &&
                          AsciiLower(operand[0]) == AsciiLower(operand[1]) && operand[0] != operand[1];
    if (m_program[scan] == OP_EXACT || casePair) {
      if (run.text.empty()) {
        runBefore = before;
        runStart = scan;
        runPrevious = previous;
      }
      if (casePair) run.text += operand[0];
      else run.text += operand;
      run.folded = run.folded || casePair;
      if (!casePair)
        for (const char* c = operand; *c != 0; ++c) exactLetter = exactLetter || AsciiIsAlpha(*c);
    } else {
      onlyLiterals = false;
      endRun(scan);
    }
    before = before < 0 || width < 0 ? -1 : before + width;
    previous = scan;
    scan = next;
  }
  endRun(-1);
  // A pattern that is one literal matches exactly where the literal stands.
  m_wholeLiteral = onlyLiterals && scan > 0 && scan < m_size && m_program[scan] == OP_END && m_sequence.size() == 1 &&
                   (!m_sequence[0].folded || !exactLetter);
  // The block search looks for the longest literal, else the one whose
  // least common byte is rarest, wherever it stands in a match.
  for (size_t k = 0; k < m_sequence.size(); ++k) {
    if (m_blockIndex < 0) {
      m_blockIndex = static_cast<int>(k);
      continue;
    }
    const SLiteral& best = m_sequence[static_cast<size_t>(m_blockIndex)];
    const SLiteral& candidate = m_sequence[k];
    if (candidate.text.size() > best.text.size() ||
        (candidate.text.size() == best.text.size() &&
         SourceByteCommonness(candidate.text[candidate.rare]) < SourceByteCommonness(best.text[best.rare])))
      m_blockIndex = static_cast<int>(k);
  }
}

// Adds the pairs of bytes a match from this node can begin with: with
// firsts null, the first two characters; else those of firsts followed by
// this node's first. False when that cannot be told (a repetition, any
// character, an anchor or the end comes before two characters), or when
// the budget of nodes visited runs out (empty alternatives in a row would
// make the paths many).
bool CRegExpProgram::CollectFirstPairs(int node, int depth, const std::array<bool, 256>* firsts, int& budget) {
  if (depth > 64) return false;
  for (int scan = node; scan > 0 && scan + 2 < m_size;) {
    if (--budget < 0) return false;
    const uint8_t op = m_program[scan];
    const unsigned char* operand = &m_program[scan + 3];
    const int next = Next(scan);
    switch (op) {
      case OP_EXACT:
        if (firsts != nullptr) {
          for (int c = 0; c < 256; ++c)
            if ((*firsts)[c]) AddFirstPair(static_cast<unsigned char>(c), operand[0]);
          return true;
        }
        if (operand[1] != 0) {
          AddFirstPair(operand[0], operand[1]);
          return true;
        } else {
          std::array<bool, 256> one{};
          one[operand[0]] = true;
          return CollectFirstPairs(next, depth + 1, &one, budget);
        }
      case OP_ANY_OF:
      case OP_ANY_BUT: {
        std::array<bool, 256> members;
        members.fill(op == OP_ANY_BUT);
        for (const unsigned char* c = operand; *c != 0; ++c) members[*c] = op == OP_ANY_OF;
        if (firsts == nullptr) return CollectFirstPairs(next, depth + 1, &members, budget);
        for (int a = 0; a < 256; ++a)
          if ((*firsts)[a])
            for (int b = 0; b < 256; ++b)
              if (members[b]) AddFirstPair(static_cast<unsigned char>(a), static_cast<unsigned char>(b));
        return true;
      }
      case OP_BRANCH:
        if (next < 0 || m_program[next] != OP_BRANCH) {
          scan += 3;
          continue;
        }
        for (int alt = scan; alt >= 0 && m_program[alt] == OP_BRANCH; alt = Next(alt))
          if (!CollectFirstPairs(alt + 3, depth + 1, firsts, budget)) return false;
        return true;
      default:
        if (MatchesNoCharacter(op)) {
          scan = next;
          continue;
        }
        return false;  // OP_STAR, OP_PLUS, OP_ANY, OP_LINE_START, OP_LINE_END, OP_BACK, OP_END
    }
  }
  return false;
}

// The most characters one node matches, and in next the node after it (for
// a chain of alternatives, where they join); -1 when unbounded (a
// repetition, a loop) or not known.
int CRegExpProgram::NodeWidth(int node, int& next, int depth) const {
  next = Next(node);
  const uint8_t op = m_program[node];
  switch (op) {
    case OP_EXACT:
      return static_cast<int>(std::strlen(reinterpret_cast<const char*>(&m_program[node + 3])));
    case OP_ANY:
    case OP_ANY_OF:
    case OP_ANY_BUT:
      return 1;
    case OP_LINE_START:
    case OP_LINE_END:
    case OP_WORD_START:
    case OP_WORD_END:
    case OP_NOTHING:
      return 0;
    case OP_BRANCH: {
      int last = node;
      for (int n = Next(last); n > 0 && m_program[n] == OP_BRANCH; n = Next(last)) last = n;
      const int join = Next(last);
      next = join;
      if (join < 0 || depth > 16) return -1;
      int most = 0;
      for (int alt = node;; alt = Next(alt)) {
        const int width = MaxWidth(alt + 3, join, depth + 1);
        if (width < 0) return -1;
        most = std::max(most, width);
        if (alt == last) break;
      }
      return most;
    }
    default:
      if ((op > OP_OPEN && op < OP_OPEN + 10) || (op > OP_CLOSE && op < OP_CLOSE + 10)) return 0;
      return -1;  // OP_STAR, OP_PLUS, OP_BACK, OP_END
  }
}

// The most characters the nodes from `from` up to `stop` (not included) can
// match; -1 when unbounded or when the walk does not reach `stop`.
int CRegExpProgram::MaxWidth(int from, int stop, int depth) const {
  int width = 0;
  for (int scan = from, guard = 0; scan != stop; ++guard) {
    if (scan <= 0 || scan + 2 >= m_size || guard >= m_size) return -1;
    int next = -1;
    const int w = NodeWidth(scan, next, depth);
    if (w < 0 || width > kRegExpMaxSize) return -1;
    width += w;
    scan = next;
  }
  return width;
}

// The characters a match from this node can begin with, added to the first
// set; false when that cannot be told (the rest may match the empty string,
// or a node is anchored to a place rather than a character). Measured on 32 MB of C, (foo|bar)baz searched 40 times faster with
// it, since most starting positions are rejected without entering the
// interpreter. Zero-width nodes (groups, word boundaries) are passed over.
bool CRegExpProgram::CollectFirstSet(int node, int depth) {
  if (depth > 64) return false;
  for (int scan = node; scan > 0 && scan + 2 < m_size;) {
    const uint8_t op = m_program[scan];
    const unsigned char* operand = &m_program[scan + 3];
    const int next = Next(scan);
    switch (op) {
      case OP_EXACT:
        m_firstSet[operand[0]] = true;
        return true;
      case OP_ANY_OF:
        for (const unsigned char* c = operand; *c != 0; ++c) m_firstSet[*c] = true;
        return true;
      case OP_ANY_BUT: {
        bool excluded[256] = {};
        for (const unsigned char* c = operand; *c != 0; ++c) excluded[*c] = true;
        for (int c = 1; c < 256; ++c)
          if (!excluded[c]) m_firstSet[c] = true;
        return true;
      }
      case OP_STAR:
      case OP_PLUS: {
        // The operand node's characters, and for a star what follows too.
        int operandNode = scan + 3;
        uint8_t inner = m_program[operandNode];
        if (inner == OP_ANY) return false;
        if (inner != OP_EXACT && inner != OP_ANY_OF && inner != OP_ANY_BUT) return false;
        if (!CollectFirstSet(operandNode, depth + 1)) return false;
        if (op == OP_PLUS) return true;
        scan = next;
        continue;
      }
      case OP_BRANCH:
        if (next < 0 || m_program[next] != OP_BRANCH) {
          scan += 3;
          continue;
        }
        for (int alt = scan; alt >= 0 && m_program[alt] == OP_BRANCH; alt = Next(alt))
          if (!CollectFirstSet(alt + 3, depth + 1)) return false;
        return true;
      default:
        if (MatchesNoCharacter(op)) {
          scan = next;
          continue;
        }
        return false;  // OP_ANY, OP_LINE_START, OP_LINE_END, OP_BACK, OP_END
    }
  }
  return false;
}

std::string CRegExpProgram::RequiredSubstring() const {
  if (m_mustOffset < 0) return {};
  return std::string(reinterpret_cast<const char*>(&m_program[m_mustOffset]), m_mustLength);
}

std::string CRegExpProgram::Dump() const {
  static constexpr const char* kNames[] = {"END", "BOL", "EOL", "ANY", "ANYOF", "ANYBUT", "BRANCH",
                                           "BACK", "EXACT", "NOTHING", "STAR", "PLUS", "WORDA", "WORDZ"};
  std::string out;
  if (!m_program) return out;
  for (int p = 1; p + 2 < m_size;) {
    uint8_t op = m_program[p];
    std::string name;
    if (op < sizeof kNames / sizeof kNames[0]) name = kNames[op];
    else if (op > OP_OPEN && op < OP_OPEN + 10) name.append("OPEN").append(std::to_string(op - OP_OPEN));
    else if (op > OP_CLOSE && op < OP_CLOSE + 10) name.append("CLOSE").append(std::to_string(op - OP_CLOSE));
    else name.append("?").append(std::to_string(op));
    out.append(std::to_string(p)).append(": ").append(name);
    int next = Next(p);
    p += 3;
    if (op == OP_EXACT || op == OP_ANY_OF || op == OP_ANY_BUT) {
      out += " \"";
      while (p < m_size && m_program[p] != 0) out += static_cast<char>(m_program[p++]);
      out += "\"";
      ++p;
    }
    out.append(" -> ").append(next < 0 ? std::string("none") : std::to_string(next)).append("\n");
  }
  return out;
}
