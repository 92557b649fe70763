// Searching with a compiled program, the substitution template,
// and the CRegExp object that callers hold.
//
// Execute skips hopeless starts (the required substring, the anchoring and
// the start character), then tries positions up to and including the
// terminating NUL. MatchNode walks the node chain, recursing for branches,
// groups and repetitions; OP_STAR and OP_PLUS count the longest run of their
// single-character operand and back off, testing the following literal's
// first character before recursing. Recursion deeper than kRegExpMaxDepth
// makes the attempt fail, so a long line never overflows the stack.
#include <cctype>
#include <cstring>

#include "ide/editor/core/RegExp.h"

namespace {

bool IsWordChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_';
}

}  // namespace

bool CRegExpProgram::Execute(const char* subject) {
  m_subMatches = -1;
  if (subject == nullptr) {
    SetError(REGEXP_NULL_SUBJECT);
    return false;
  }
  if (!m_program || m_size < 1 || m_program[0] != kRegExpMagic) {
    SetError(REGEXP_CORRUPTED);
    return false;
  }
  if (m_mustOffset >= 0) {
    const char* must = reinterpret_cast<const char*>(&m_program[m_mustOffset]);
    const char* s = subject;
    while ((s = std::strchr(s, must[0])) != nullptr) {
      if (std::strncmp(s, must, m_mustLength) == 0) break;
      ++s;
    }
    if (s == nullptr) return false;
  }
  m_subject = subject;
  m_steps = 0;
  m_aborted = false;
  bool found = false;
  if (m_anchored) {
    found = TryAt(subject);
  } else if (m_startChar != '\0') {
    for (const char* s = subject; !m_aborted && (s = std::strchr(s, m_startChar)) != nullptr; ++s)
      if (TryAt(s)) {
        found = true;
        break;
      }
  } else if (m_hasFirstSet) {
    // No match can start elsewhere, nor at the terminating NUL.
    for (const char* s = subject; !m_aborted && *s != '\0'; ++s)
      if (m_firstSet[static_cast<unsigned char>(*s)] && TryAt(s)) {
        found = true;
        break;
      }
  } else {
    const char* s = subject;
    do {
      if (TryAt(s)) {
        found = true;
        break;
      }
    } while (!m_aborted && *s++ != '\0');
  }
  if (!found) return false;
  int n = 0;
  while (n < kRegExpSlots && m_startp[n] != nullptr) ++n;
  m_subMatches = n - 1;
  return true;
}

bool CRegExpProgram::TryAt(const char* at) {
  for (int i = 0; i < kRegExpSlots; ++i) m_startp[i] = m_endp[i] = nullptr;
  m_input = at;
  if (!MatchNode(1, 0)) {
    for (int i = 0; i < kRegExpSlots; ++i) m_startp[i] = m_endp[i] = nullptr;
    return false;
  }
  m_startp[0] = at;
  m_endp[0] = m_input;
  return true;
}

bool CRegExpProgram::MatchNode(int node, int depth) {
  if (depth > kRegExpMaxDepth) return false;
  int scan = node;
  while (scan > 0 && scan + 2 < m_size) {
    if (m_stepLimit != 0 && ++m_steps > m_stepLimit) {
      m_aborted = true;
      return false;
    }
    int next = Next(scan);
    uint8_t op = m_program[scan];
    const char* operand = reinterpret_cast<const char*>(&m_program[scan + 3]);
    switch (op) {
      case OP_LINE_START:
        if (m_input != m_subject) return false;
        break;
      case OP_LINE_END:
        if (*m_input != '\0') return false;
        break;
      case OP_WORD_START:
        if (!IsWordChar(*m_input)) return false;
        if (m_input > m_subject && IsWordChar(m_input[-1])) return false;
        break;
      case OP_WORD_END:
        if (IsWordChar(*m_input)) return false;
        break;
      case OP_ANY:
        if (*m_input == '\0') return false;
        ++m_input;
        break;
      case OP_EXACT: {
        if (*operand != *m_input) return false;
        size_t len = std::strlen(operand);
        if (len > 1 && std::strncmp(operand, m_input, len) != 0) return false;
        m_input += len;
        break;
      }
      case OP_ANY_OF:
        if (*m_input == '\0' || std::strchr(operand, *m_input) == nullptr) return false;
        ++m_input;
        break;
      case OP_ANY_BUT:
        if (*m_input == '\0' || std::strchr(operand, *m_input) != nullptr) return false;
        ++m_input;
        break;
      case OP_NOTHING:
      case OP_BACK:
        break;
      case OP_BRANCH: {
        if (next < 0 || m_program[next] != OP_BRANCH) {
          next = scan + 3;  // no choice: enter the operand
          break;
        }
        do {
          const char* save = m_input;
          if (MatchNode(scan + 3, depth + 1)) return true;
          m_input = save;
          scan = Next(scan);
        } while (scan >= 0 && m_program[scan] == OP_BRANCH);
        return false;
      }
      case OP_STAR:
      case OP_PLUS: {
        char lookahead = '\0';
        if (next >= 0 && m_program[next] == OP_EXACT) lookahead = static_cast<char>(m_program[next + 3]);
        int minimum = op == OP_STAR ? 0 : 1;
        const char* save = m_input;
        int n = CountRepeats(scan + 3);
        for (; n >= minimum; --n) {
          m_input = save + n;
          if (lookahead == '\0' || *m_input == lookahead)
            if (MatchNode(next, depth + 1)) return true;
          if (m_aborted) return false;
        }
        return false;
      }
      case OP_END:
        return true;
      default:
        if (op > OP_OPEN && op < OP_OPEN + 10) {
          int no = op - OP_OPEN;
          const char* save = m_input;
          if (!MatchNode(next, depth + 1)) return false;
          if (m_startp[no] == nullptr) m_startp[no] = save;
          return true;
        }
        if (op > OP_CLOSE && op < OP_CLOSE + 10) {
          int no = op - OP_CLOSE;
          const char* save = m_input;
          if (!MatchNode(next, depth + 1)) return false;
          if (m_endp[no] == nullptr) m_endp[no] = save;
          return true;
        }
        SetError(REGEXP_CORRUPTION);
        return false;
    }
    scan = next;
  }
  SetError(REGEXP_CORRUPTED_POINTERS);
  return false;
}

int CRegExpProgram::CountRepeats(int node) {
  const char* operand = reinterpret_cast<const char*>(&m_program[node + 3]);
  switch (m_program[node]) {
    case OP_ANY:
      return static_cast<int>(std::strlen(m_input));
    case OP_EXACT: {
      int n = 0;
      while (m_input[n] != '\0' && m_input[n] == *operand) ++n;
      return n;
    }
    case OP_ANY_OF:
      return static_cast<int>(std::strspn(m_input, operand));
    case OP_ANY_BUT:
      return static_cast<int>(std::strcspn(m_input, operand));
    default:
      SetError(REGEXP_BAD_REPEAT);
      return 0;
  }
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
        size_t len = static_cast<size_t>(m_endp[no] - m_startp[no]);
        if (std::memchr(m_startp[no], '\0', len) != nullptr) {
          SetError(REGEXP_DAMAGED_MATCH);
          return {};
        }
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

bool CRegExp::Match(const char* text) {
  m_errorCode = 0;
  m_errorText.clear();
  if (!m_program) {
    SetError(REGEXP_NULL_REGEXP);
    return false;
  }
  m_program->ClearError();
  m_subject = text;
  return m_program->Execute(text);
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
