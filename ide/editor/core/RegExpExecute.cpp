// Searching with a compiled program, the substitution template,
// and the CRegExp object that callers hold.
//
// A subject is a pointer and a length (m_subject, m_end): NUL bytes in it
// are ordinary characters, never in a set's members, and "$" is its end.
// Execute skips hopeless starts (the literals in order, the lead literal, the
// anchoring with the literal after it, the start character, the first set), then tries positions up to and including the end. MatchNode walks the node chain in a loop; every choice
// it makes goes on a heap stack (m_stack) instead of the C++ stack, so a
// long line cannot overflow it. A chain of OP_BRANCH nodes enters the first
// alternative and leaves the rest on the stack; OP_STAR and OP_PLUS take
// the longest run of their single-character operand and leave the shorter
// runs, tried only where the following literal's first character stands.
// A group start or end sets its slot at once and stacks the old value, so
// failing back past it restores the slot. A failure pops to the latest
// choice. Execute bounds the steps and the stack entries by the subject's
// length; reaching either ends the search with REGEXP_TOO_COMPLEX.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "ide/editor/core/AsciiChar.h"
#include "ide/editor/core/RegExp.h"

namespace {

bool EqualsFolded(const char* text, const char* lower, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (AsciiLower(text[i]) != lower[i]) return false;
  return true;
}

// The first place of a literal in [from, end), or null; a folded literal is
// held in lower case and compared without case. The places are filtered by
// two of the literal's bytes at once (its least common two in source text,
// at indexes rare and second), sixteen places at a time, and only the places
// holding both are compared whole; so a literal whose rarest byte is still
// common (the n of "int") costs no call per occurrence of that byte.
bool LiteralAt(const char* at, const char* literal, size_t length, bool folded) {
  if (folded) return EqualsFolded(at, literal, length);
  for (size_t i = 0; i < length; ++i)
    if (at[i] != literal[i]) return false;
  return true;
}

#if defined(__x86_64__)
// The filter of FindLiteral over 32 places at a time, on a processor with
// AVX2: from s while s + 31 <= last; s is left at the first place not
// looked at. Returns the literal's place, or null.
__attribute__((target("avx2"))) const char* FindLiteralWide(const char*& s, const char* last, const char* literal,
                                                            size_t length, size_t rare, size_t second, bool folded) {
  const char a = literal[rare], b = literal[second];
  const __m256i wantA = _mm256_set1_epi8(a), wantUpperA = _mm256_set1_epi8(folded ? AsciiUpper(a) : a);
  const __m256i wantB = _mm256_set1_epi8(b), wantUpperB = _mm256_set1_epi8(folded ? AsciiUpper(b) : b);
  for (; s + 31 <= last; s += 32) {
    const __m256i atA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + rare));
    const __m256i atB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + second));
    const __m256i hasA = _mm256_or_si256(_mm256_cmpeq_epi8(atA, wantA), _mm256_cmpeq_epi8(atA, wantUpperA));
    const __m256i hasB = _mm256_or_si256(_mm256_cmpeq_epi8(atB, wantB), _mm256_cmpeq_epi8(atB, wantUpperB));
    for (unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(hasA, hasB))); mask != 0;
         mask &= mask - 1) {
      const char* at = s + __builtin_ctz(mask);
      if (LiteralAt(at, literal, length, folded)) return at;
    }
  }
  return nullptr;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

const char* FindLiteral(const char* from, const char* end, const char* literal, size_t length, size_t rare,
                        size_t second, bool folded) {
  if (length > static_cast<size_t>(end - from)) return nullptr;
  if (length == 1 && !folded) return static_cast<const char*>(std::memchr(from, literal[0], static_cast<size_t>(end - from)));
  const char* const last = end - length;  // the last place the literal can start
  auto equals = [&](const char* at) { return LiteralAt(at, literal, length, folded); };
  const char a = literal[rare], b = literal[second];
  const char upperA = folded ? AsciiUpper(a) : a, upperB = folded ? AsciiUpper(b) : b;
  const char* s = from;
#if defined(__x86_64__)
  if (last - s >= 64 && HasAvx2()) {
    if (const char* at = FindLiteralWide(s, last, literal, length, rare, second, folded)) return at;
  }
#endif
#if defined(__SSE2__)
  const __m128i wantA = _mm_set1_epi8(a), wantUpperA = _mm_set1_epi8(upperA);
  const __m128i wantB = _mm_set1_epi8(b), wantUpperB = _mm_set1_epi8(upperB);
  // Places s to s + 15; their bytes at rare and second lie before end.
  for (; s + 15 <= last; s += 16) {
    const __m128i atA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + rare));
    const __m128i atB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + second));
    const __m128i hasA = _mm_or_si128(_mm_cmpeq_epi8(atA, wantA), _mm_cmpeq_epi8(atA, wantUpperA));
    const __m128i hasB = _mm_or_si128(_mm_cmpeq_epi8(atB, wantB), _mm_cmpeq_epi8(atB, wantUpperB));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(hasA, hasB))); mask != 0;
         mask &= mask - 1) {
      const char* at = s + __builtin_ctz(mask);
      if (equals(at)) return at;
    }
  }
#endif
  for (; s <= last; ++s)
    if ((s[rare] == a || s[rare] == upperA) && (s[second] == b || s[second] == upperB) && equals(s)) return s;
  return nullptr;
}

}  // namespace

bool CRegExpProgram::Execute(const char* subject) { return Execute(subject, 0); }

bool CRegExpProgram::Execute(const char* subject, size_t from) {
  return subject == nullptr ? Execute(subject, 0, 0) : Execute(subject, std::strlen(subject), from);
}

bool CRegExpProgram::Execute(const char* subject, size_t length, size_t from) {
  return ExecuteKnowing(subject, length, from, nullptr);
}

bool CRegExpProgram::ExecuteKnowing(const char* subject, size_t length, size_t from, const char* scanned) {
  m_subMatches = -1;
  if (subject == nullptr) {
    SetError(REGEXP_NULL_SUBJECT);
    return false;
  }
  if (from > length) return false;
  const char* const end = subject + length;
  if (!m_program || m_size < 1 || m_program[0] != kRegExpMagic) {
    SetError(REGEXP_CORRUPTED);
    return false;
  }
  // An anchored search tries one start, which costs less than looking for
  // the literals first.
  // The literals in order, each at its first place after the one before:
  // no match can hold its literals at earlier places.
  const char* leadFirst = nullptr;
  if (!m_anchored) {
    const char* at = subject + from;
    for (size_t k = 0; k < m_sequence.size(); ++k) {
      const SLiteral& literal = m_sequence[k];
      // The scanned literal's first place in the line is its first from
      // any place before it.
      if (scanned != nullptr && static_cast<int>(k) == m_blockIndex && at <= scanned)
        at = scanned;
      else
        at = FindLiteral(at, end, literal.text.data(), literal.text.size(), literal.rare, literal.second, literal.folded);
      if (at == nullptr) return false;
      if (static_cast<int>(k) == m_leadIndex) leadFirst = at;
      at += literal.text.size();
    }
    // A pattern of one literal: its first place is the match.
    if (m_wholeLiteral) {
      m_subject = subject;
      m_end = end;
      for (int i = 0; i < kRegExpSlots; ++i) m_startp[i] = m_endp[i] = nullptr;
      m_startp[0] = at - m_sequence[0].text.size();
      m_endp[0] = at;
      m_subMatches = 0;
      return true;
    }
  }
  m_stepBound = kRegExpStepBase + kRegExpStepsPerByte * length;
  if (m_stepLimit != 0 && m_stepLimit < m_stepBound) m_stepBound = m_stepLimit;
  m_stackBound = kRegExpStackBase + kRegExpStackPerByte * length;
  m_subject = subject;
  m_end = end;
  m_steps = 0;
  m_aborted = false;
  bool found = false;
  const char* begin = subject + from;
  // The first start from s that can begin a match holding the next place
  // of the lead literal, or null when the literal does not come again.
  const SLiteral* lead = m_leadIndex >= 0 ? &m_sequence[static_cast<size_t>(m_leadIndex)] : nullptr;
  const size_t leadReach = static_cast<size_t>(m_leadReach);
  // The first place of the lead at or after the last s asked about (at
  // first, the earliest place a match can hold it).
  const char* leadAt = leadFirst;
  auto startFrom = [&](const char* s) -> const char* {
    if (lead == nullptr) return s;
    if (leadAt == nullptr || leadAt < s) {
      leadAt = FindLiteral(s, end, lead->text.data(), lead->text.size(), lead->rare, lead->second, lead->folded);
      if (leadAt == nullptr) return nullptr;
    }
    return static_cast<size_t>(leadAt - s) > leadReach ? leadAt - leadReach : s;
  };
  // The first two bytes at s can begin a match (always, without the pairs).
  auto PairFits = [&](const char* s) {
    return m_firstPairs.empty() ||
           (s + 1 < end && HasFirstPair(static_cast<unsigned char>(s[0]), static_cast<unsigned char>(s[1])));
  };
  if (m_anchored) {
    bool prefixThere = true;
    if (m_anchorPrefix) {
      const SLiteral& prefix = m_sequence[0];
      const size_t prefixLength = prefix.text.size();
      prefixThere = prefixLength <= length && (prefix.folded ? EqualsFolded(subject, prefix.text.data(), prefixLength)
                                                             : std::memcmp(subject, prefix.text.data(), prefixLength) == 0);
    }
    found = from == 0 && prefixThere && TryAt(subject);
  } else if (m_startChar != '\0') {
    for (const char* s = begin; !m_aborted && (s = startFrom(s)) != nullptr &&
                                (s = static_cast<const char*>(std::memchr(s, m_startChar, static_cast<size_t>(end - s)))) != nullptr;
         ++s)
      if (PairFits(s) && TryAt(s)) {
        found = true;
        break;
      }
  } else if (m_hasFirstSet) {
    // No match can start elsewhere, nor at the end.
    for (const char* s = begin; !m_aborted && s < end && (s = startFrom(s)) != nullptr &&
                                (s = NextInFirstSet(s, end)) != nullptr;
         ++s)
      if (PairFits(s) && TryAt(s)) {
        found = true;
        break;
      }
  } else {
    for (const char* s = begin; !m_aborted && s <= end && (s = startFrom(s)) != nullptr; ++s)
      if (TryAt(s)) {
        found = true;
        break;
      }
  }
  // A long line's stack is not kept for the next search.
  if (m_stack.capacity() > 65536) std::vector<SFrame>().swap(m_stack);
  if (!found) return false;
  int n = 0;
  while (n < kRegExpSlots && m_startp[n] != nullptr) ++n;
  m_subMatches = n - 1;
  return true;
}

long CRegExpProgram::ExecuteLines(const char* block, size_t length, size_t from, bool dropCR, size_t& contentEnd) {
  m_subMatches = -1;
  if (block == nullptr) {
    SetError(REGEXP_NULL_SUBJECT);
    return -1;
  }
  if (!m_program || m_size < 1 || m_program[0] != kRegExpMagic) {
    SetError(REGEXP_CORRUPTED);
    return -1;
  }
  const char* const end = block + length;
  // Every match holds each literal of the sequence, so a line without the
  // one scanned for cannot match; an anchored match begins its line with
  // the literal after "^".
  const SLiteral* scan = nullptr;
  if (!m_anchored && m_blockIndex >= 0) scan = &m_sequence[static_cast<size_t>(m_blockIndex)];
  else if (m_anchored && m_anchorPrefix) scan = &m_sequence[0];
  for (const char* line = block + std::min(from, length); line < end;) {
    // The scanned literal's first place in this line (unanchored only).
    const char* scanned = nullptr;
    if (scan != nullptr) {
      const char* hit = FindLiteral(line, end, scan->text.data(), scan->text.size(), scan->rare, scan->second, scan->folded);
      // Places without the neighbours a match gives the literal are passed over.
      while (hit != nullptr && !NeighboursFit(*scan, hit, line, end))
        hit = FindLiteral(hit + 1, end, scan->text.data(), scan->text.size(), scan->rare, scan->second, scan->folded);
      if (hit == nullptr) return -1;
      if (!m_anchored) scanned = hit;
      const void* before = memrchr(line, '\n', static_cast<size_t>(hit - line));
      if (before != nullptr) line = static_cast<const char*>(before) + 1;
      if (m_anchored && hit != line) {
        const void* next = std::memchr(hit, '\n', static_cast<size_t>(end - hit));
        if (next == nullptr) return -1;
        line = static_cast<const char*>(next) + 1;
        continue;
      }
    }
    const char* nl = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    const char* lineEnd = nl != nullptr ? nl : end;
    if (dropCR && lineEnd > line && lineEnd[-1] == '\r') --lineEnd;
    // A literal that runs past the line's content (into a dropped CR) is
    // not in the line.
    if (scanned != nullptr && scanned + scan->text.size() > lineEnd) scanned = nullptr;
    if (ExecuteKnowing(line, static_cast<size_t>(lineEnd - line), 0, scanned)) {
      contentEnd = static_cast<size_t>(lineEnd - block);
      return static_cast<long>(line - block);
    }
    if (nl == nullptr) break;
    line = nl + 1;
  }
  return -1;
}

bool CRegExpProgram::NeighboursFit(const SLiteral& literal, const char* at, const char* lineStart, const char* end) {
  auto fits = [this](int node, unsigned char c) {
    return m_program[node] == OP_EXACT ? m_program[node + 3] == c : SetOf(node)[c];
  };
  if (literal.beforeNode >= 0 && (at <= lineStart || !fits(literal.beforeNode, static_cast<unsigned char>(at[-1]))))
    return false;
  const char* after = at + literal.text.size();
  return literal.afterNode < 0 || (after < end && fits(literal.afterNode, static_cast<unsigned char>(*after)));
}

// The first place in [s, end) holding a member of the first set, or null.
const char* CRegExpProgram::NextInFirstSet(const char* s, const char* end) const {
#if defined(__SSE2__)
  if (m_firstByteCount > 0) {
    __m128i wanted[kFirstBytes];
    for (int k = 0; k < m_firstByteCount; ++k) wanted[k] = _mm_set1_epi8(m_firstBytes[k]);
    for (; end - s >= 16; s += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      __m128i hits = _mm_cmpeq_epi8(bytes, wanted[0]);
      for (int k = 1; k < m_firstByteCount; ++k) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, wanted[k]));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      if (mask != 0) return s + __builtin_ctz(mask);
    }
  } else if (m_firstRangeLength > 0 && m_firstRangeLength < 256) {
    // x - low, unsigned, is at most length - 1 inside the range.
    const __m128i low = _mm_set1_epi8(m_firstRangeLow);
    const __m128i top = _mm_set1_epi8(static_cast<char>(m_firstRangeLength - 1));
    for (; end - s >= 16; s += 16) {
      const __m128i offset = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), low);
      const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(offset, top), offset);
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(inside));
      if (mask != 0) return s + __builtin_ctz(mask);
    }
  }
#endif
  for (; s < end; ++s)
    if (m_firstSet[static_cast<unsigned char>(*s)]) return s;
  return nullptr;
}

bool CRegExpProgram::TryAt(const char* at) {
  for (int i = 0; i < kRegExpSlots; ++i) m_startp[i] = m_endp[i] = nullptr;
  m_input = at;
  if (!MatchNode(1)) {
    // Every slot change stacks its undo first, so a failure that emptied
    // the stack has put back every slot; one ended early (a bound, a
    // corrupted program) may not have.
    if (!m_stack.empty())
      for (int i = 0; i < kRegExpSlots; ++i) m_startp[i] = m_endp[i] = nullptr;
    return false;
  }
  m_startp[0] = at;
  m_endp[0] = m_input;
  return true;
}

// Runs the program from node at m_input until OP_END (true), or until a
// failure finds no choice left on the stack or a bound is reached (false).
bool CRegExpProgram::MatchNode(int node) {
  m_stack.clear();
  int scan = node;
  for (;;) {
    if (scan <= 0 || scan + 2 >= m_size) {
      SetError(REGEXP_CORRUPTED_POINTERS);
      return false;
    }
    if (!Step(1)) return false;
    int next = Next(scan);
    const uint8_t op = m_program[scan];
    const char* operand = reinterpret_cast<const char*>(&m_program[scan + 3]);
    bool ok = true;
    switch (op) {
      case OP_LINE_START:
        ok = m_input == m_subject;
        break;
      case OP_LINE_END:
        ok = m_input == m_end;
        break;
      case OP_WORD_START:
        ok = m_input < m_end && AsciiIsWordChar(*m_input) && !(m_input > m_subject && AsciiIsWordChar(m_input[-1]));
        break;
      case OP_WORD_END:
        ok = !(m_input < m_end && AsciiIsWordChar(*m_input)) && m_input > m_subject && AsciiIsWordChar(m_input[-1]);
        break;
      case OP_ANY:
        ok = m_input < m_end;
        if (ok) ++m_input;
        break;
      case OP_EXACT: {
        // Compared byte by byte up to the operand's NUL: most operands are
        // a few bytes, and most compares fail at the first.
        size_t len = 0;
        const size_t room = static_cast<size_t>(m_end - m_input);
        while (operand[len] != 0 && len < room && operand[len] == m_input[len]) ++len;
        ok = operand[len] == 0;
        if (ok) m_input += len;
        break;
      }
      case OP_ANY_OF:
      case OP_ANY_BUT:
        ok = m_input < m_end && SetOf(scan)[static_cast<unsigned char>(*m_input)];
        if (ok) ++m_input;
        break;
      case OP_NOTHING:
      case OP_BACK:
        break;
      case OP_BRANCH:
        // A chain of alternatives: the first is entered, the next one waits.
        if (next >= 0 && m_program[next] == OP_BRANCH && !Push(FRAME_ALTERNATIVE, next, m_input, 0)) return false;
        next = scan + 3;
        break;
      case OP_STAR:
      case OP_PLUS: {
        const int minimum = op == OP_STAR ? 0 : 1;
        const int most = CountRepeats(scan + 3);
        if (!Step(static_cast<uint64_t>(most))) return false;
        const int n = LongestRepeat(next, m_input, most, minimum);
        ok = n >= minimum;
        if (n > minimum && !Push(FRAME_REPEAT, scan, m_input, n)) return false;
        if (ok) m_input += n;
        break;
      }
      case OP_END:
        return true;
      default:
        if (op > OP_OPEN && op < OP_OPEN + 10) {
          const int no = op - OP_OPEN;
          if (!Push(FRAME_RESTORE_START, no, m_startp[no], 0)) return false;
          m_startp[no] = m_input;
        } else if (op > OP_CLOSE && op < OP_CLOSE + 10) {
          const int no = op - OP_CLOSE;
          if (!Push(FRAME_RESTORE_END, no, m_endp[no], 0)) return false;
          m_endp[no] = m_input;
        } else {
          SetError(REGEXP_CORRUPTION);
          return false;
        }
        break;
    }
    if (ok) scan = next;
    else if (!Backtrack(scan)) return false;
  }
}

// Pops the stack down to the latest choice left, undoing slot changes on
// the way, and sets scan and m_input to resume there; false when none is
// left or the stack bound is reached.
bool CRegExpProgram::Backtrack(int& scan) {
  while (!m_stack.empty()) {
    SFrame& frame = m_stack.back();
    switch (frame.kind) {
      case FRAME_RESTORE_START:
        m_startp[frame.node] = frame.at;
        break;
      case FRAME_RESTORE_END:
        m_endp[frame.node] = frame.at;
        break;
      case FRAME_ALTERNATIVE: {
        const int alternative = frame.node;
        m_input = frame.at;
        m_stack.pop_back();
        const int after = Next(alternative);
        if (after >= 0 && m_program[after] == OP_BRANCH && !Push(FRAME_ALTERNATIVE, after, m_input, 0))
          return false;
        scan = alternative + 3;
        return true;
      }
      case FRAME_REPEAT: {
        const int minimum = m_program[frame.node] == OP_STAR ? 0 : 1;
        const int next = Next(frame.node);
        const int n = LongestRepeat(next, frame.at, frame.count - 1, minimum);
        if (n < minimum) break;
        m_input = frame.at + n;
        scan = next;
        if (n == minimum) m_stack.pop_back();
        else frame.count = n;
        return true;
      }
    }
    m_stack.pop_back();
  }
  return false;
}

bool CRegExpProgram::Push(EFrameKind kind, int node, const char* at, int count) {
  if (m_stack.size() >= m_stackBound) {
    m_aborted = true;
    SetError(REGEXP_TOO_COMPLEX);
    return false;
  }
  m_stack.push_back(SFrame{at, count, static_cast<uint16_t>(node), kind});
  return true;
}

bool CRegExpProgram::Step(uint64_t steps) {
  m_steps += steps;
  if (m_steps <= m_stepBound) return true;
  m_aborted = true;
  SetError(REGEXP_TOO_COMPLEX);
  return false;
}

// The longest run of at most `most` repetitions from `from`, and at least
// `minimum`, after which the following literal's first character stands
// (any run when the next node is not a literal); minimum - 1 when none. The
// runs a repetition tries only get shorter, so this costs no more than the
// characters its count examined.
int CRegExpProgram::LongestRepeat(int next, const char* from, int most, int minimum) {
  const char lookahead = next >= 0 && m_program[next] == OP_EXACT ? static_cast<char>(m_program[next + 3]) : '\0';
  int n = most;
  // from + most may be the subject's end, where no character stands.
  if (lookahead != '\0')
    while (n >= minimum && (from + n >= m_end || from[n] != lookahead)) --n;
  return n < minimum ? minimum - 1 : n;
}

int CRegExpProgram::CountRepeats(int node) {
  const char* operand = reinterpret_cast<const char*>(&m_program[node + 3]);
  const size_t left = static_cast<size_t>(m_end - m_input);
  size_t n = 0;
  switch (m_program[node]) {
    case OP_ANY:
      return static_cast<int>(left);
    case OP_EXACT:
      while (n < left && m_input[n] == *operand) ++n;
      return static_cast<int>(n);
    case OP_ANY_OF:
    case OP_ANY_BUT: {
      const bool* members = SetOf(node);
      while (n < left && members[static_cast<unsigned char>(m_input[n])]) ++n;
      return static_cast<int>(n);
    }
    default:
      SetError(REGEXP_BAD_REPEAT);
      return 0;
  }
}

// The characters an OP_ANY_OF or OP_ANY_BUT node accepts, as a table by
// unsigned byte; NUL is never an operand character, so OP_ANY_BUT accepts
// it. A table is built the first time its node runs.
const bool* CRegExpProgram::SetOf(int node) {
  if (m_setIndex.empty()) m_setIndex.assign(static_cast<size_t>(m_size), -1);
  int& index = m_setIndex[static_cast<size_t>(node)];
  if (index < 0) {
    const bool anyBut = m_program[node] == OP_ANY_BUT;
    std::array<bool, 256> members;
    members.fill(anyBut);
    for (const uint8_t* p = &m_program[node + 3]; *p != 0; ++p) members[*p] = !anyBut;
    index = static_cast<int>(m_sets.size());
    m_sets.push_back(members);
  }
  return m_sets[static_cast<size_t>(index)].data();
}

std::string CRegExpProgram::Substitute(const char* templ) {
  if (templ == nullptr) {
    SetError(REGEXP_NULL_TEMPLATE);
    return {};
  }
  if (!m_program || m_size < 1 || m_program[0] != kRegExpMagic) {
    SetError(REGEXP_DAMAGED_FOR_SUB);
    return {};
  }
  // Two rounds over the template: the first measures, the second builds.
  std::string out;
  for (int round = 0; round < 2; ++round) {
    size_t length = 0;
    for (const char* src = templ; *src != '\0';) {
      char c = *src++;
      int no = -1;
      if (c == '&') no = 0;
      else if (c == '\\' && *src >= '0' && *src <= '9') no = *src++ - '0';
      if (no < 0) {
        if (c == '\\' && (*src == '\\' || *src == '&')) c = *src++;
        if (round == 1) out += c;
        ++length;
      } else if (m_startp[no] != nullptr && m_endp[no] != nullptr && m_endp[no] > m_startp[no]) {
        const size_t len = static_cast<size_t>(m_endp[no] - m_startp[no]);
        if (round == 1) out.append(m_startp[no], len);
        length += len;
      }
    }
    if (round == 0) out.reserve(length);
  }
  return out;
}

CRegExp::CRegExp(const char* pattern, bool ignoreCase) : m_program(std::make_unique<CRegExpProgram>()) {
  if (ignoreCase && pattern != nullptr) {
    std::string folded = CRegExpProgram::FoldCase(pattern);
    m_program->Compile(folded.c_str());
  } else {
    m_program->Compile(pattern);
  }
}

void CRegExp::SetError(int code) const {
  m_errorCode = code;
  m_errorText = RegExpErrorText(code);
}

const std::string& CRegExp::ErrorText() const {
  if (!m_errorText.empty() || !m_program) return m_errorText;
  return m_program->ErrorText();
}

int CRegExp::ErrorCode() const {
  if (m_errorCode != 0 || !m_program) return m_errorCode;
  return m_program->ErrorCode();
}

bool CRegExp::Match(const char* text) { return Match(text, 0); }

bool CRegExp::Match(const char* text, size_t from) {
  return text == nullptr ? Match(text, 0, 0) : Match(text, std::strlen(text), from);
}

bool CRegExp::Match(const char* text, size_t length, size_t from) {
  m_errorCode = 0;
  m_errorText.clear();
  if (!m_program) {
    SetError(REGEXP_NULL_REGEXP);
    return false;
  }
  m_program->ClearError();
  m_subject = text;
  return m_program->Execute(text, length, from);
}

long CRegExp::MatchLine(const char* block, size_t length, size_t from, size_t& contentEnd, bool dropCR) {
  m_errorCode = 0;
  m_errorText.clear();
  m_subject = nullptr;
  if (!m_program) {
    SetError(REGEXP_NULL_REGEXP);
    return -1;
  }
  m_program->ClearError();
  const long line = m_program->ExecuteLines(block, length, from, dropCR, contentEnd);
  if (line >= 0) m_subject = block + line;
  return line;
}

int CRegExp::MatchStart(int i) const {
  if (!m_program) {
    SetError(REGEXP_NULL_REGEXP);
    return -1;
  }
  const char* s = m_program->StartSlot(i);
  if (s == nullptr || m_subject == nullptr) return -1;
  return static_cast<int>(s - m_subject);
}

int CRegExp::MatchLength(int i) const {
  if (!m_program) {
    SetError(REGEXP_NULL_REGEXP);
    return -1;
  }
  const char* s = m_program->StartSlot(i);
  const char* e = m_program->EndSlot(i);
  if (s == nullptr || e == nullptr) return -1;
  return static_cast<int>(e - s);
}

std::string CRegExp::MatchText(int i) const {
  if (!m_program) {
    SetError(REGEXP_NULL_REGEXP);
    return {};
  }
  const char* s = m_program->StartSlot(i);
  const char* e = m_program->EndSlot(i);
  if (s == nullptr || e == nullptr || e <= s) return {};
  return std::string(s, static_cast<size_t>(e - s));
}

std::string CRegExp::Substitute(const char* templ) {
  if (!m_program) {
    SetError(REGEXP_NULL_REGEXP);
    return {};
  }
  return m_program->Substitute(templ);
}
