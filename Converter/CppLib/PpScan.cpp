// The scanner: `pp_rescan` copies the top input level into an output buffer,
// handing directive lines to the directive code, removing comments, keeping
// constants whole and replacing macro calls by their expansions.
//
// An expansion is pushed as a new input level with its macro disabled and is
// scanned by the same loop, so rescanning and "no re-expansion inside its
// own expansion" fall out of the input stack. A rescan started for a level
// returns when that level ends; macro levels above it are popped in the loop
// (and may be crossed when a call's '(' or arguments lie beyond them).
// Included files and temporary expansions are scanned by recursive calls.
//
// Buffers that are parsed again (pre-expanded macro arguments) carry marks:
// "\n-" after a name that must never be expanded again, and "\n " between
// tokens that must not join. Final output never holds a mark.
//
// When an expansion ends and its last character would join with the next
// input character into one token (two identifier characters, or two
// operator characters), a blank is put between them: the output must lex
// to the same tokens as the replacement did.
#include <array>
#include <cstring>

#include "Converter/CppLib/PpState.h"

namespace pp {

// ---- input stack ----

// Levels are cleared field by field rather than replaced by a fresh record:
// the strings keep their room for the next level at that depth (building
// and destroying whole records took a fifth of the time of macro-heavy
// input). Room beyond 64 KB is given back at once.
// Inlined into both callers (macro-heavy input, 400 KB, callgrind: push and
// pop took 31.9 M instructions with it outlined, 30.6 M inlined).
__attribute__((always_inline)) static inline void clearLevel(InputLevel& lv) {
  auto release = [](std::string& s) {
    if (s.capacity() > (64u << 10))
      std::string().swap(s);
    else
      s.clear();
  };
  lv.kind = LevelKind::Temp;
  lv.hasFname = false;
  release(lv.fname);
  release(lv.nominal);
  lv.inc = nullptr;
  lv.dir = nullptr;
  lv.lineno = 0;
  release(lv.text);
  lv.mapping.reset();
  if (lv.readCap > (64u << 10)) {
    lv.readBuf.reset();
    lv.readCap = 0;
  }
  lv.buf = lv.limit = lv.p = nullptr;
  lv.macro = nullptr;
  lv.ifStackAtEntry = nullptr;
  lv.systemHeader = 0;
  lv.sawToken = false;
  lv.noGuard = false;
  lv.appendedNewline = false;
  lv.pendingLines = 0;
}

InputLevel* pushLevel(LevelKind kind) {
  if (S->top + 1 >= kMaxLevels) pp_internal_error("pp", __LINE__);
  if (S->top + 1 >= static_cast<int>(S->levels.size())) S->levels.emplace_back();
  InputLevel& lv = S->levels[++S->top];
  clearLevel(lv);
  lv.kind = kind;
  lv.ifStackAtEntry = S->ifStack;
  return &lv;
}

void popLevel() {
  InputLevel& lv = S->levels[S->top];
  if (lv.macro && lv.macro->kind == NodeKind::DisabledMacro) lv.macro->kind = NodeKind::Macro;
  clearLevel(lv);
  S->top--;
}

InputLevel* innermostFileLevel() {
  for (int i = S->top; i >= 0; i--)
    if (S->levels[i].hasFname) return &S->levels[i];
  return nullptr;
}

namespace {

inline bool isId(char c) { return idChar[static_cast<unsigned char>(c)]; }
inline bool isHs(char c) { return horSpace[static_cast<unsigned char>(c)]; }
inline bool isOperatorChar(char c) { return c && std::strchr("!%&*+-./:<=>^|#", c); }

inline bool atLevelEnd(const InputLevel* ip, const char* p) { return *p == '\0' && p >= ip->limit; }

LineNumber currentFileLine() {
  InputLevel* f = innermostFileLevel();
  return f ? f->lineno : 0;
}

void putMarkOrBlank(OutputBuffer& op, bool marks) {
  if (marks) {
    op.put('\n');
    op.put(' ');
  } else {
    op.put(' ');
  }
}

// Ends a macro level and keeps its last token from joining the next one.
void endMacroLevel(OutputBuffer& op, bool marks) {
  popLevel();
  if (S->opt.traditional || op.len == 0) return;
  InputLevel* ip = topLevel();
  char next = *ip->p;
  if (atLevelEnd(ip, ip->p)) return;
  char last = op.last();
  if ((isId(last) && (isId(next) || next == '.' || next == '"' || next == '\'')) ||
      (isOperatorChar(last) && isOperatorChar(next)))
    putMarkOrBlank(op, marks);
}

// Skips a /* comment starting after its "/*"; returns the position after
// "*/" or the level's end. Counts newlines into *newlines.
const char* skipBlockComment(const char* p, const InputLevel* ip, int* newlines, bool* closed) {
  *closed = false;
  const bool warnNested = S->opt.warnComments;
  // Characters that end a run of plain comment text, with and without the
  // warning about "/*" inside a comment (include-heavy input under callgrind:
  // 8.9 M instructions in this function with four tests per character, 6.3 M).
  static const auto stops = [] {
    std::array<std::array<bool, 256>, 2> t{};
    for (int w = 0; w < 2; w++) t[w]['*'] = t[w]['\n'] = t[w]['\0'] = true;
    t[1]['/'] = true;
    return t;
  }();
  const std::array<bool, 256>& stop = stops[warnNested ? 1 : 0];
  for (;;) {
    // Plain comment text is passed over a run at a time.
    while (!stop[static_cast<unsigned char>(*p)]) p++;
    char c = *p;
    if (atLevelEnd(ip, p)) return p;
    if (c == '\n') {
      ++*newlines;
      p++;
      continue;
    }
    if (c == '*') {
      const char* q = p + 1;
      int spl = 0;
      while (q[0] == '\\' && q[1] == '\n') {
        q += 2;
        spl++;
      }
      if (*q == '/') {
        *newlines += spl;
        *closed = true;
        return q + 1;
      }
    }
    if (c == '/' && p[1] == '*' && S->opt.warnComments) pp_warning("`/*' within comment");
    p++;
  }
}

// Looks for the '(' of a call after a function-like macro's name, crossing
// the ends of macro levels above `base`. On success the top level reads
// after the '('; otherwise the top level is put back where the search began
// in it.
bool findOpenParen(int base, int* newlinesOut) {
  InputLevel* ip = topLevel();
  const char* p = ip->p;
  const char* save = p;
  LineNumber saveLine = ip->lineno;
  int newlines = 0;
  for (;;) {
    char c = *p;
    if (atLevelEnd(ip, p)) {
      if (S->top > base && ip->kind == LevelKind::Macro) {
        ip->p = p;
        popLevel();
        ip = topLevel();
        p = save = ip->p;
        saveLine = ip->lineno;
        continue;
      }
      break;
    }
    if (isHs(c)) {
      p++;
    } else if (c == '\n') {
      if (ip->isFile()) {
        newlines++;
        ip->lineno++;
        p++;
      } else {
        p += (p[1] == '-' || p[1] == ' ') ? 2 : 1;
      }
    } else if (c == '\\' && p[1] == '\n') {
      p += 2;
      if (ip->isFile()) ip->lineno++;
    } else if (c == '/' && p[1] == '*') {
      int nl = 0;
      bool closed;
      p = skipBlockComment(p + 2, ip, &nl, &closed);
      if (ip->isFile()) {
        ip->lineno += nl;
        newlines += nl;
      }
    } else if (c == '/' && p[1] == '/' && S->opt.cplusplusComments) {
      while (!atLevelEnd(ip, p) && *p != '\n') p++;
    } else {
      break;
    }
  }
  if (*p == '(' && !atLevelEnd(ip, p)) {
    ip->p = p + 1;
    *newlinesOut = newlines;
    return true;
  }
  ip->p = save;
  ip->lineno = saveLine;
  *newlinesOut = 0;
  return false;
}

// Copies a constant into an argument text; p is at the quote.
const char* copyArgConstant(const char* p, InputLevel* ip, std::string& out) {
  char quote = *p;
  out += *p++;
  for (;;) {
    if (atLevelEnd(ip, p)) return p;
    char c = *p;
    if (c == '\\' && p[1] == '\n') {
      p += 2;
      if (ip->isFile()) ip->lineno++;
      continue;
    }
    if (c == '\\') {
      out += c;
      p++;
      if (!atLevelEnd(ip, p)) out += *p++;
      continue;
    }
    if (c == '\n') {
      if (quote == '\'' || S->opt.traditional) return p;  // the line end closes it
      if (ip->isFile()) ip->lineno++;
      out += c;
      p++;
      continue;
    }
    out += c;
    p++;
    if (c == quote) return p;
  }
}

// Collects the arguments of a call, starting after the '('.
// Returns false when the input ends first.
bool pp_macro_arg(const MacroDefinition& d, int base, std::vector<std::string>& args) {
  // Characters that need a look of their own; runs of others are appended at once.
  static const auto argSpecial = [] {
    std::array<bool, 256> t{};
    for (unsigned char ch : std::string_view("\0\"'/\\\n(),", 9)) t[ch] = true;
    return t;
  }();
  InputLevel* ip = topLevel();
  const char* p = ip->p;
  std::string cur;
  int depth = 0;
  for (;;) {
    if (atLevelEnd(ip, p)) {
      if (S->top > base && ip->kind == LevelKind::Macro) {
        ip->p = p;
        popLevel();
        ip = topLevel();
        p = ip->p;
        continue;
      }
      ip->p = p;
      return false;
    }
    char c = *p;
    if (!argSpecial[static_cast<unsigned char>(c)]) {
      const char* start = p;
      while (!argSpecial[static_cast<unsigned char>(*p)]) p++;
      cur.append(start, p - start);
      continue;
    }
    bool restArg = d.rest && static_cast<int>(args.size()) >= d.nargs - 1;
    switch (c) {
      case '"':
      case '\'':
        p = copyArgConstant(p, ip, cur);
        continue;
      case '/':
        if (p[1] == '*') {
          int nl = 0;
          bool closed;
          p = skipBlockComment(p + 2, ip, &nl, &closed);
          if (ip->isFile()) ip->lineno += nl;
          cur += ' ';
          continue;
        }
        if (p[1] == '/' && S->opt.cplusplusComments) {
          while (!atLevelEnd(ip, p) && *p != '\n') p++;
          cur += ' ';
          continue;
        }
        break;
      case '\\':
        if (p[1] == '\n') {
          p += 2;
          if (ip->isFile()) ip->lineno++;
          continue;
        }
        break;
      case '\n':
        if (ip->isFile()) {
          ip->lineno++;
          cur += ' ';
          p++;
          const char* q = p;
          while (isHs(*q)) q++;
          if (*q == '#')
            pp_warning("preprocessing directive not recognized within macro arg");
          continue;
        }
        // a mark of an expanded text: keep it with the argument
        cur += c;
        p++;
        if (!atLevelEnd(ip, p)) cur += *p++;
        continue;
      case '(':
        depth++;
        break;
      case ')':
        if (depth == 0) {
          args.push_back(std::move(cur));
          ip->p = p + 1;
          return true;
        }
        depth--;
        break;
      case ',':
        if (depth == 0 && !restArg) {
          args.push_back(std::move(cur));
          cur.clear();
          p++;
          continue;
        }
        break;
      default:
        break;
    }
    cur += c;
    p++;
  }
}

bool isBlankText(const std::string& s) {
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '\n' && i + 1 < s.size()) {
      i++;
      continue;
    }
    if (!anySpace[static_cast<unsigned char>(s[i])]) return false;
  }
  return true;
}

// The # operator: the argument as a string literal.
std::string stringifyArg(const std::string& raw) {
  std::string out = "\"";
  bool inConst = false;
  char quote = 0;
  bool pendingSpace = false;
  size_t n = raw.size();
  for (size_t i = 0; i < n; i++) {
    char c = raw[i];
    if (c == '\n' && i + 1 < n && raw[i + 1] == '-') {
      i++;
      continue;
    }
    if (c == '\n' && i + 1 < n && raw[i + 1] == ' ') {
      i++;  // a token separator only: the spelling has no blank there
      continue;
    }
    if (!inConst) {
      if (anySpace[static_cast<unsigned char>(c)]) {
        pendingSpace = true;
        continue;
      }
      if (pendingSpace && out.size() > 1) out += ' ';
      pendingSpace = false;
      if (c == '"' || c == '\'') {
        inConst = true;
        quote = c;
      }
      if (c == '"')
        out += "\\\"";
      else
        out += c;
      continue;
    }
    if (c == '\\') {
      out += "\\\\";
      if (i + 1 < n) {
        char e = raw[++i];
        if (e == '"')
          out += "\\\"";
        else if (e == '\\')
          out += "\\\\";
        else
          out += e;
      }
      continue;
    }
    if (c == quote) inConst = false;
    if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  out += '"';
  return out;
}

// A pre-expanded argument as it goes into the body: white space at either
// end becomes a token separator mark, so that the expansion's tokens stay
// apart while a later # of the result sees no blank there.
void appendExpandedArg(std::string& xbuf, const std::string& text) {
  size_t b = 0, e = text.size();
  auto spaceAt = [&](size_t i) { return anySpace[static_cast<unsigned char>(text[i])] != 0; };
  while (b < e && spaceAt(b)) b++;
  while (e > b && spaceAt(e - 1)) e--;  // a trailing no-expansion mark ends in '-'
  if (b == 0 && e == text.size()) {
    xbuf += text;
    return;
  }
  if (b > 0) xbuf += "\n ";
  xbuf.append(text, b, e - b);
  if (e < text.size() && e > b) xbuf += "\n ";
}

// An argument next to ##: raw, without white space on the pasting side.
std::string pasteArg(const std::string& raw, bool trimFront, bool trimBack) {
  size_t b = 0, e = raw.size();
  auto spaceAt = [&](size_t i) { return anySpace[static_cast<unsigned char>(raw[i])]; };
  if (trimFront)
    while (b < e && spaceAt(b)) b++;
  if (trimBack)
    for (;;) {
      if (e > b && spaceAt(e - 1)) {
        e--;
      } else if (e >= b + 2 && raw[e - 2] == '\n' && (raw[e - 1] == '-' || raw[e - 1] == ' ')) {
        e -= 2;
      } else {
        break;
      }
    }
  std::string out = raw.substr(b, e - b);
  if (trimFront) {
    // The pasted token is a new token: a no-expansion mark behind the
    // argument's first name no longer applies.
    size_t id = 0;
    while (id < out.size() && idChar[static_cast<unsigned char>(out[id])]) id++;
    if (id > 0 && out.compare(id, 2, "\n-") == 0) out.erase(id, 2);
  }
  return out;
}

void checkArgCount(const MacroNode* node, const MacroDefinition& d, size_t given) {
  const char* name = node->name.c_str();
  if (d.nargs == 0) {
    if (given > 0) pp_error("arguments given to macro `%s'", name);
    return;
  }
  int n = static_cast<int>(given);
  if (n < d.nargs) {
    if (d.rest && n == d.nargs - 1) return;
    if (S->opt.traditional && d.nargs == 1 && n == 0) return;
    if (n == 0)
      pp_error("macro `%s' used without args", name);
    else if (n == 1)
      pp_error("macro `%s' used with just one arg", name);
    else
      pp_error("macro `%s' used with only %d args", name, n);
  } else if (n > d.nargs && !d.rest) {
    pp_error("macro `%s' used with too many (%d) args", name, n);
  }
}

// Expands a macro whose name was just read. For a call
// the top level reads after the '('.
void pp_macroexpand(MacroNode* node, OutputBuffer& op, bool marks, int base, int newlinesBefore) {
  MacroDefinition& d = *node->defn;
  std::vector<std::string> args;
  if (d.nargs >= 0) {
    LineNumber startLine = currentFileLine();
    if (!pp_macro_arg(d, base, args)) {
      pp_error_with_line(startLine, "unterminated macro call");
      return;
    }
    // "()" counts as no arguments, except in C9x mode for a one-parameter
    // macro: there it is one empty argument (glibc's __STRING (prefix) with
    // an empty prefix relies on it).
    const bool oneEmptyArg = S->opt.c9x && d.nargs == 1;
    size_t given = (args.size() == 1 && isBlankText(args[0]) && !oneEmptyArg) ? 0 : args.size();
    checkArgCount(node, d, given);
  }
  for (int i = 0; i < newlinesBefore; i++) {
    op.put('\n');
    op.lineno++;
  }
  std::string xbuf;
  xbuf.reserve(d.body.size() + 16);
  std::vector<std::string> expanded(args.size());
  std::vector<bool> haveExpanded(args.size(), false);
  static const std::string empty;
  size_t pos = 0;
  for (const MacroRef& r : d.refs) {
    xbuf.append(d.body, pos, r.nchars - pos);
    pos = r.nchars;
    const std::string& raw = r.argno < static_cast<int>(args.size()) ? args[r.argno] : empty;
    if (r.stringify) {
      xbuf += stringifyArg(raw);
    } else if (r.pasteBefore || r.pasteAfter) {
      xbuf += pasteArg(raw, r.pasteBefore != 0, r.pasteAfter != 0);
    } else if (S->opt.traditional || r.argno >= static_cast<int>(args.size())) {
      xbuf += raw;
    } else {
      if (!haveExpanded[r.argno]) {
        expanded[r.argno] = pp_expand_to_temp(raw.data(), raw.size(), true);
        haveExpanded[r.argno] = true;
      }
      appendExpandedArg(xbuf, expanded[r.argno]);
    }
  }
  xbuf.append(d.body, pos, std::string::npos);

  if (!S->opt.traditional && op.len && std::strchr("!%&*+-./:<=>^|", op.last()))
    putMarkOrBlank(op, marks);

  if (S->top + 1 >= kMaxLevels) {
    pp_error("macro or `#include' recursion too deep");
    exitRun(33);
  }
  InputLevel* lv = pushLevel(LevelKind::Macro);
  lv->text = std::move(xbuf);
  lv->buf = lv->p = lv->text.data();
  lv->limit = lv->buf + lv->text.size();
  lv->macro = node;
  node->kind = NodeKind::DisabledMacro;
}

// The "defined" operator inside an #if condition.
void expandDefined(InputLevel* ip, OutputBuffer& op) {
  const char* p = ip->p;
  auto skipBlank = [&]() {
    for (;;) {
      if (isHs(*p) && !atLevelEnd(ip, p)) {
        p++;
      } else if (*p == '\n' && !atLevelEnd(ip, p) && (p[1] == ' ' || p[1] == '-')) {
        p += 2;
      } else {
        break;
      }
    }
  };
  skipBlank();
  bool paren = false;
  if (*p == '(') {
    paren = true;
    p++;
    skipBlank();
  }
  const char* name = p;
  while (isId(*p)) p++;
  int len = static_cast<int>(p - name);
  bool ok = len > 0 && idStart[static_cast<unsigned char>(*name)] &&
            !(len == 1 && *name == 'L' && (*p == '"' || *p == '\''));
  if (ok) {
    if (p[0] == '\n' && p[1] == '-') p += 2;
    skipBlank();
    if (paren) {
      if (*p == ')')
        p++;
      else
        ok = false;
    }
  }
  ip->p = p;
  if (!ok) {
    pp_error("`defined' without an identifier");
    op.write(" 0 ");
    return;
  }
  MacroNode* node = pp_lookup(name, len, -1);
  if (S->pcpFile) pp_pcp_note(node, std::string_view(name, len));
  op.write(node ? " 1 " : " 0 ");
}

// Copies a constant in file or expansion text; p is after the quote.
const char* copyConstant(InputLevel* ip, const char* p, char quote, OutputBuffer& op) {
  op.put(quote);
  bool ranPast = false;
  LineNumber pastLine = 0;
  for (;;) {
    char c = *p;
    if (atLevelEnd(ip, p)) {
      pp_error("unterminated string or character constant");
      if (ranPast) pp_error_with_line(pastLine, "possible real start of unterminated constant");
      return p;
    }
    p++;
    if (c == '\\') {
      if (*p == '\n') {
        p++;
        if (ip->isFile()) ip->lineno++;
        continue;
      }
      op.put(c);
      if (!atLevelEnd(ip, p)) op.put(*p++);
      continue;
    }
    if (c == '\n') {
      if (S->opt.traditional) return p - 1;
      if (quote == '\'') {
        pp_error("unterminated character constant");
        return p - 1;
      }
      if (!ranPast) {
        if (S->opt.pedantic) pp_pedwarn("string constant runs past end of line");
        ranPast = true;
        pastLine = ip->lineno;
      }
      op.put('\n');
      if (ip->isFile()) {
        ip->lineno++;
        op.lineno++;
      }
      continue;
    }
    op.put(c);
    if (c == quote) return p;
  }
}

// Returns the end of the preprocessing number whose first character is
// just before p.
const char* numberEnd(const char* p, const Options& o) {
  for (;;) {
    char x = *p;
    if (!isId(x) && x != '.') return p;
    p++;
    if ((x == 'e' || x == 'E' || ((x == 'p' || x == 'P') && !o.c89)) && (*p == '+' || *p == '-')) {
      p++;
      if (o.traditional) return p;
    }
  }
}

// Whether the name from `name` to `end` is in the macro table. Most names
// fail the test of first character and length and cost neither a hash nor a
// look-up; of the others, most fall in an empty bucket and cost no call.
// (10 MB plain file, best of 40 runs on a loaded machine: 46.9 ms with a
// look-up per name, 45.3 ms with the bucket test. 1 MB plain file under
// callgrind: 18.7 M instructions with a hash per name, 17.0 M with the shape
// test first.)
inline bool isMacro(const char* name, const char* end) {
  size_t len = static_cast<size_t>(end - name);
  if (!((S->macroShapes[static_cast<unsigned char>(*name)] >> (len & 63)) & 1)) return false;
  uint32_t h = 0;
  for (const char* c = name; c < end; c++) h = 4 * h + static_cast<unsigned char>(*c);
  int bucket = static_cast<int>((h & 0x7fffffff) % kMacroBuckets);
  return S->macroTable[bucket] && pp_lookup(name, static_cast<int>(len), bucket);
}

void lintPragma(const char* text, const char* end, InputLevel* ip, OutputBuffer& op) {
  const char* p = text;
  while (p < end && isHs(*p)) p++;
  static const char* const kWords[] = {"NOTREACHED", "ARGSUSED", "LINTLIBRARY", "VARARGS"};
  for (const char* w : kWords) {
    size_t n = std::strlen(w);
    if (static_cast<size_t>(end - p) >= n && std::memcmp(p, w, n) == 0) {
      std::string line = "#pragma lint ";
      line += w;
      if (std::strcmp(w, "VARARGS") == 0) {
        const char* q = p + n;
        const char* digits = q;
        while (q < end && *q >= '0' && *q <= '9') q++;
        if (q > digits) {
          line += ' ';
          line.append(digits, q);
        }
      }
      ensureLineStart(op);
      op.write(line);
      op.put('\n');
      pp_output_line_marker(ip, op, false, 0);
      return;
    }
  }
}

}  // namespace

void pp_rescan(OutputBuffer& op, bool marks) {
  const int base = S->top;
  InputLevel* ip = &S->levels[base];
  if (ip->isFile() && S->suppressOutput) {
    pp_directives_only(ip, op);
    return;
  }
  const char* p = ip->p;
  bool lineStart = ip->isFile() && (p == ip->buf || p[-1] == '\n');
  const Options& o = S->opt;

  for (;;) {
    unsigned char c = static_cast<unsigned char>(*p++);
    if (runClass[c] != kRunStop) {
      // A run of text that passes unchanged (ordinary characters, names
      // that are no macro, numbers, line ends of a file in step with the
      // output) is copied with one write. 10 MB plain file, best of 30 runs of
      // ecpp: 46.0 ms when names and numbers were written one by one, 35.7 ms.
      const char* start = p - 1;
      const char* q = start;
      unsigned tokens = 0;  // not 0 once anything but blanks and line ends was passed
      int lines = 0;
      const bool newlinesPass = ip->isFile() && op.lineno == ip->lineno;
      const bool inFile = ip->isFile();
      const bool lookUp = !S->pcpFile || S->inIfCondition;
      // One class look-up per character (1 MB plain file under callgrind:
      // 20.8 M instructions with separate tests, 18.8 M). The line-start and
      // token flags are worked out once the run ends, not per character
      // (17.0 M instructions with the flags set per character, 15.6 M).
      for (;;) {
        unsigned char k = runClass[static_cast<unsigned char>(*q)];
        if (k <= kRunToken) {
          tokens |= k;
          q++;
        } else if (k == kRunName) {
          const char* r = q + 1;
          while (isId(*r)) r++;
          if ((r[0] == '\\' && r[1] == '\n') || (!inFile && r[0] == '\n' && r[1] == '-') ||
              (o.pedantic && std::memchr(q, '$', r - q)) ||
              (lookUp && isMacro(q, r)))
            break;
          tokens = 1;
          q = r;
        } else if (k == kRunDigit || (k == kRunDot && q[1] >= '0' && q[1] <= '9')) {
          q = numberEnd(q + 1, o);
          tokens = 1;
        } else if (k == kRunDot) {
          tokens = 1;
          q++;
        } else if (k == kRunNewline && newlinesPass) {
          lines++;
          q++;
        } else {
          break;
        }
      }
      if (q > start) {
        if (tokens) ip->sawToken = true;
        // A line starts after the run when the last thing in it that is no
        // blank is a line end; a run of blanks alone changes nothing.
        if (tokens || lines) {
          const char* b = q;
          while (runClass[static_cast<unsigned char>(b[-1])] == kRunBlank) b--;
          lineStart = b[-1] == '\n';
        }
        op.lineno += lines;
        ip->lineno += lines;
        op.write(start, q - start);
        p = q;
        continue;
      }
    }
    switch (c) {
      case '\0':
        if (p - 1 < ip->limit) {
          op.put('\0');
          lineStart = false;
          continue;
        }
        --p;
        ip->p = p;
        if (S->top == base) return;
        endMacroLevel(op, marks);
        ip = topLevel();
        p = ip->p;
        continue;

      case '\n':
        if (!ip->isFile()) {
          if (*p == '-' || *p == ' ') {
            if (marks) {
              op.put('\n');
              op.put(*p);
            } else if (*p == ' ') {
              op.put(' ');
            }
            p++;
          } else {
            op.put(' ');
          }
          continue;
        }
        op.put('\n');
        op.lineno++;
        ip->lineno++;
        lineStart = true;
        if (op.lineno != ip->lineno) {
          ip->p = p;
          pp_output_line_marker(ip, op, true, 0);
          p = ip->p;
        }
        continue;

      case '\\':
        if (*p == '\n') {
          p++;
          if (ip->isFile()) ip->lineno++;
          continue;
        }
        break;

      case '%':
        if (*p != ':' || o.traditional) break;
        [[fallthrough]];
      case '#':
        if (lineStart && ip->isFile()) {
          while (op.len && isHs(op.buf[op.len - 1])) op.len--;
          ip->p = p - 1;
          pp_handle_directive(ip, op);
          ip = topLevel();
          p = ip->p;
          lineStart = p > ip->buf && p[-1] == '\n';
          continue;
        }
        lineStart = false;
        if (S->inIfCondition && c == '#') {
          // An assertion test: '#' and the name pass unexpanded.
          op.put('#');
          while (isHs(*p)) op.put(*p++);
          while (isId(*p)) op.put(*p++);
          continue;
        }
        op.put(static_cast<char>(c));
        if (c == '%') op.put(*p++);
        continue;

      case '"':
      case '\'':
        lineStart = false;
        ip->sawToken = true;
        p = copyConstant(ip, p, static_cast<char>(c), op);
        continue;

      case '/': {
        const char* q = p;
        int spl = 0;
        while (q[0] == '\\' && q[1] == '\n') {
          q += 2;
          spl++;
        }
        if (*q == '*') {
          LineNumber startLine = ip->lineno;
          const char* text = q + 1;
          int nl = 0;
          bool closed;
          const char* end = skipBlockComment(text, ip, &nl, &closed);
          if (o.lint && ip->isFile()) lintPragma(text, end, ip, op);
          if (o.putOutComments) {
            op.write(p - 1, end - (p - 1));
          } else if (!o.traditional) {
            op.put(' ');
          }
          if (ip->isFile()) {
            ip->lineno += nl + spl;
            if (!o.putOutComments) {
              for (int i = 0; i < nl; i++) op.put('\n');
            }
            op.lineno += nl;
          }
          if (!closed) pp_error_with_line(startLine, "unterminated comment");
          p = end;
          continue;
        }
        if (*q == '/' && o.cplusplusComments) {
          const char* start = p - 1;
          const char* r = q + 1;
          int lines = spl;
          for (;;) {
            if (atLevelEnd(ip, r) || *r == '\n') break;
            if (r[0] == '\\' && r[1] == '\n') {
              if (o.warnComments) pp_warning("multiline `//' comment");
              lines++;
              r += 2;
              continue;
            }
            r++;
          }
          if (o.putOutComments)
            op.write(start, r - start);
          else
            op.put(' ');
          if (ip->isFile()) ip->lineno += lines;
          p = r;
          continue;
        }
        break;
      }

      default:
        break;
    }

    if (!idStart[c]) {
      // Ordinary character.
      if (!isHs(static_cast<char>(c))) {
        lineStart = false;
        ip->sawToken = true;
      }
      op.put(static_cast<char>(c));
      continue;
    }

    // ---- identifier ----
    lineStart = false;
    ip->sawToken = true;
    const char* start = p - 1;
    uint32_t h = c;
    while (isId(*p)) h = 4 * h + static_cast<unsigned char>(*p++);
    std::string joined;  // an identifier split by backslash-newlines
    const char* name = start;
    size_t len = p - start;
    if (p[0] == '\\' && p[1] == '\n' && isId(p[2])) {
      joined.assign(start, len);
      while (p[0] == '\\' && p[1] == '\n') {
        p += 2;
        if (ip->isFile()) ip->lineno++;
        while (isId(*p)) {
          h = 4 * h + static_cast<unsigned char>(*p);
          joined += *p++;
        }
      }
      name = joined.data();
      len = joined.size();
    }
    if (o.pedantic && std::memchr(name, '$', len)) pp_pedwarn("`$' in identifier");
    if (!ip->isFile() && p[0] == '\n' && p[1] == '-') {
      op.write(name, len);
      if (marks) op.write("\n-", 2);
      p += 2;
      continue;
    }
    if (S->pcpFile && !S->inIfCondition) {
      op.write(name, len);
      continue;
    }
    MacroNode* node =
        pp_lookup(name, static_cast<int>(len), static_cast<int>((h & 0x7fffffff) % kMacroBuckets));
    if (!node) {
      op.write(name, len);
      continue;
    }
    switch (node->kind) {
      case NodeKind::DisabledMacro:
        op.write(name, len);
        if (marks) op.write("\n-", 2);
        continue;
      case NodeKind::Defined:
        ip->p = p;
        expandDefined(ip, op);
        p = ip->p;
        continue;
      case NodeKind::Macro:
        break;
      default:
        ip->p = p;
        pp_special_symbol(node, op);
        continue;
    }
    if (S->top + 1 >= kMaxLevels) {
      pp_error("macro or `#include' recursion too deep");
      exitRun(33);
    }
    if (S->inIfCondition && S->pcpFile && node->defn->predefined) pp_pcp_note(node, node->name);
    ip->p = p;
    int newlines = 0;
    if (node->defn->nargs >= 0) {
      // The search for '(' may end the level that holds the name.
      if (joined.empty()) joined.assign(name, len);
      if (!findOpenParen(base, &newlines)) {
        op.write(joined);
        ip = topLevel();
        p = ip->p;
        continue;
      }
    }
    pp_macroexpand(node, op, marks, base, newlines);
    ip = topLevel();
    p = ip->p;
  }
}

// Each of the depth checks below ends the run, as the include check does:
// a header that includes itself more than once, with a directive at each
// level that expands macros, would otherwise meet the limit at every leaf of
// a tree hundreds of levels deep.
std::string pp_expand_to_temp(const char* buf, size_t len, bool outputMarks) {
  if (S->top + 1 >= kMaxLevels) {
    pp_error("macro or `#include' recursion too deep");
    exitRun(33);
  }
  InputLevel* lv = pushLevel(LevelKind::Temp);
  lv->text.assign(buf, len);
  lv->buf = lv->p = lv->text.data();
  lv->limit = lv->buf + lv->text.size();
  const int level = S->top;
  OutputBuffer obuf(2 * len + 100);
  pp_rescan(obuf, outputMarks);
  if (S->top != level || lv->p != lv->limit) pp_internal_error("pp", __LINE__);
  popLevel();
  return std::string(obuf.buf, obuf.len);
}

}  // namespace pp
