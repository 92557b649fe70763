// Directive lines: recognition, the directive table, the handlers of the
// conditional, #line, #undef, #error, #warning, #ident, #pragma and assertion
// directives, the skipping of false groups and include-guard detection.
//
// A directive line is consumed whole, its newline included, before its
// handler runs; the lines it covered are counted into the level only after
// the handler (`pendingLines`), so that messages and the include context
// name the directive's own line. The output is then brought back in step
// with the input by a conditional line marker (blank lines for short gaps).
// A skipped group stops in front of the directive line that ends it, which
// the scanner then handles as usual.
#include <cctype>
#include <cstring>

#include "Converter/CppLib/PpState.h"

namespace pp {

namespace {

// The cast keeps a byte above 127 from becoming a negative index into the 256-way table on
// platforms where char is signed.
inline bool isHs(char c) { return horSpace[static_cast<unsigned char>(c)]; }
inline bool isId(char c) { return idChar[static_cast<unsigned char>(c)]; }

// Declared ahead because the table below stores their addresses before the bodies appear.
void pp_do_if(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_ifdef(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_endif(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_else(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_elif(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_line(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_error(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_warning(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_pragma(const char*, const char*, OutputBuffer&, const DirectiveEntry&);
void pp_do_ident(const char*, const char*, OutputBuffer&, const DirectiveEntry&);

// The first number must equal the length of the spelled name, since findDirective compares it
// before the text. Directives that share a handler differ by kind alone: pp_do_ifdef tells `ifdef`
// from `ifndef` that way.
const DirectiveEntry kDirectives[] = {
    {6, "define", pp_do_define, DirKind::Define},
    {2, "if", pp_do_if, DirKind::If},
    {5, "ifdef", pp_do_ifdef, DirKind::Ifdef},
    {6, "ifndef", pp_do_ifdef, DirKind::Ifndef},
    {5, "endif", pp_do_endif, DirKind::Endif},
    {4, "else", pp_do_else, DirKind::Else},
    {4, "elif", pp_do_elif, DirKind::Elif},
    {4, "line", pp_do_line, DirKind::Line},
    {7, "include", pp_do_include, DirKind::Include},
    {12, "include_next", pp_do_include, DirKind::IncludeNext},
    {6, "import", pp_do_include, DirKind::Import},
    {5, "undef", pp_do_undef, DirKind::Undef},
    {5, "error", pp_do_error, DirKind::Error},
    {7, "warning", pp_do_warning, DirKind::Warning},
    {6, "pragma", pp_do_pragma, DirKind::Pragma},
    {5, "ident", pp_do_ident, DirKind::Ident},
    {6, "assert", pp_do_assert, DirKind::Assert},
    {8, "unassert", pp_do_unassert, DirKind::Unassert},
};
// The short form "# 12 "file"" is a #line directive whose name is empty.
const DirectiveEntry kShortLine = {0, "", pp_do_line, DirKind::Line};

// Callers use this to decide whether `<` opens a quoted run. Only on include lines is `<sys//x.h>`
// a name, so that the `//` in it starts no comment.
bool isIncludeKind(DirKind k) {
  return k == DirKind::Include || k == DirKind::IncludeNext || k == DirKind::Import;
}

// Gives the spelling for the "unterminated conditional" message. The return after the switch
// covers a value outside the enumerators.
const char* dirName(IfKind k) {
  switch (k) {
    case IfKind::If: return "if";
    case IfKind::Ifdef: return "ifdef";
    case IfKind::Ifndef: return "ifndef";
    case IfKind::Else: return "else";
    case IfKind::Elif: return "elif";
  }
  return "if";
}

// Skips blanks, comments and backslash-newlines within one logical line;
// counts the newlines crossed (inside comments and splices).
const char* skipLineSpace(const char* p, const char* limit, int* lines, bool pedanticChecks) {
  // The two-character tests may look at the byte at `limit`, so that byte must be readable. An
  // unclosed comment ends at `limit` without a message. The count goes to the caller, which
  // decides when it is added to the level.
  for (;;) {
    if (p >= limit) return p;
    char c = *p;
    if (isHs(c)) {
      // Only the first pass over a directive line asks for these checks; the skipping loops pass
      // false and stay quiet.
      if (pedanticChecks && S->opt.pedantic) {
        if (c == '\v') pp_pedwarn("vertical tab in preprocessing directive");
        if (c == '\f') pp_pedwarn("formfeed in preprocessing directive");
        if (c == '\r') pp_pedwarn("carriage return in preprocessing directive");
      }
      p++;
    } else if (c == '\\' && p[1] == '\n') {
      p += 2;
      ++*lines;
    } else if (c == '/' && p[1] == '*') {
      p += 2;
      while (p < limit && !(p[0] == '*' && p[1] == '/')) {
        if (*p == '\n') ++*lines;
        p++;
      }
      if (p < limit) p += 2;
    } else {
      return p;
    }
  }
}

// Moves past the end of the logical line at p (after its newline). Constants
// end at the line end; comments may span lines. Counts the lines crossed.
const char* skipRestOfLine(const char* p, const char* limit, int* lines, bool angle) {
  // The final newline is counted as well, so the result can be added straight to the level's line.
  // When the text ends without a newline, `limit` is returned and that last line adds nothing.
  while (p < limit) {
    char c = *p;
    if (c == '\n') {
      ++*lines;
      return p + 1;
    }
    if (c == '\\' && p[1] == '\n') {
      p += 2;
      ++*lines;
      continue;
    }
    if (c == '"' || c == '\'' || (angle && c == '<')) {
      char close = c == '<' ? '>' : c;
      p++;
      // An unclosed quote stops in front of the newline, which the outer loop then counts. An
      // apostrophe in skipped prose such as "don't" therefore costs at most the rest of its own
      // line.
      while (p < limit && *p != close && *p != '\n') {
        // A spliced newline inside a constant is counted here, then the next two statements step
        // over the backslash and the newline.
        if (*p == '\\' && p[1] == '\n') ++*lines;
        if (*p == '\\' && p + 1 < limit) p++;
        p++;
      }
      if (p < limit && *p == close) p++;
      continue;
    }
    if (c == '/' && p[1] == '*') {
      p += 2;
      while (p < limit && !(p[0] == '*' && p[1] == '/')) {
        if (*p == '\n') ++*lines;
        if (*p == '/' && p[1] == '*' && S->opt.warnComments) pp_warning("`/*' within comment");
        p++;
      }
      if (p < limit) p += 2;
      continue;
    }
    if (c == '/' && p[1] == '/' && S->opt.cplusplusComments) {
      // A backslash-newline carries a `//` comment on to the next line. The newline that does end
      // it is left for the top of the outer loop.
      while (p < limit && *p != '\n') {
        if (*p == '\\' && p[1] == '\n') {
          ++*lines;
          p++;
        }
        p++;
      }
      continue;
    }
    p++;
  }
  return p;
}

// Takes an entry that popIfEntry gave back before growing the arena. A reused entry is reset, or
// it would bring along an old success count or guard name. The stack links entries by address, so
// the arena must not move its elements when it grows.
IfStackEntry* newIfEntry() {
  IfStackEntry* e;
  if (!S->ifFree.empty()) {
    e = S->ifFree.back();
    S->ifFree.pop_back();
    *e = IfStackEntry{};
  } else {
    e = &S->ifArena.emplace_back();
  }
  return e;
}

// Needs a non-empty stack. Callers compare the top with the level's `ifStackAtEntry` first, which
// also keeps an included file from closing a conditional of the file that includes it.
void popIfEntry() {
  IfStackEntry* e = S->ifStack;
  S->ifStack = e->next;
  S->ifFree.push_back(e);
}

// Name and line are stored as they stand at the opening, because a later #line may change the
// level's name before an error refers back to this conditional.
void pushIf(InputLevel* ip, IfKind kind, LineNumber line) {
  IfStackEntry* e = newIfEntry();
  e->next = S->ifStack;
  const InputLevel* f = innermostFileLevel();
  e->file = f ? f->nominal : std::string();
  e->lineno = line;
  e->kind = kind;
  (void)ip;
  S->ifStack = e;
}

// Enters a conditional.
void pp_conditional_skip(InputLevel* ip, bool taken, const std::string* guard, OutputBuffer& op) {
  // The kind is If for #ifdef and #ifndef too. continueConditional accepts only If and Elif as
  // open kinds, so pushing Ifdef here would make every following #else an error.
  pushIf(ip, IfKind::If, ip->lineno);
  // Only pp_do_ifdef passes a guard candidate. It stays with the entry until #endif confirms it or
  // an #else or #elif clears it.
  if (guard) {
    S->ifStack->controlMacro = *guard;
    S->ifStack->hasControlMacro = true;
  }
  if (taken)
    S->ifStack->ifSucceeded++;
  else
    pp_skip_if_group(ip, false, op);
}

// Adds a second line to an error just reported. It goes through diagWrite, so it neither raises
// the error count nor appends a record. The file is named only when it differs from the current
// one.
void matchesLine(const IfStackEntry* e, const InputLevel* ip) {
  std::string text = cat({" (matches line ", std::to_string(e->lineno)});
  if (e->file != ip->nominal) text += cat({", file ", e->file});
  text += ")\n";
  diagWrite(text);
}

bool hasTextAfter(const char* buf, const char* limit) {
  while (buf < limit && anySpace[static_cast<unsigned char>(*buf)]) buf++;
  return buf < limit;
}

// Any nonzero value takes the group, negative ones included.
void pp_do_if(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry&) {
  InputLevel* ip = topLevel();
  int32_t value = pp_eval_if_expression(buf, static_cast<int>(limit - buf));
  pp_conditional_skip(ip, value != 0, nullptr, op);
}

// The handler trims both ends, then reads the longest identifier. `#ifdef FOO bar` draws a
// pedantic message and still tests FOO. Without a usable name `defined` stays false, so #ifdef
// skips its group and #ifndef takes it.
void pp_do_ifdef(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& kt) {
  InputLevel* ip = topLevel();
  while (buf < limit && anySpace[static_cast<unsigned char>(*buf)]) buf++;
  while (limit > buf && anySpace[static_cast<unsigned char>(limit[-1])]) limit--;
  bool isIfndef = kt.kind == DirKind::Ifndef;
  bool defined = false;
  std::string name;
  if (buf == limit || !isId(*buf)) {
    if (!S->opt.traditional) {
      if (buf == limit)
        pp_pedwarn("`#%s' with no argument", kt.name);
      else
        pp_pedwarn("`#%s' argument starts with punctuation", kt.name);
    }
  } else {
    const char* p = buf;
    while (p < limit && isId(*p)) p++;
    name.assign(buf, p);
    if (!S->opt.traditional) {
      if (*buf >= '0' && *buf <= '9')
        pp_pedwarn("`#%s' argument starts with a digit", kt.name);
      else if (p != limit)
        pp_pedwarn("garbage at end of `#%s' argument", kt.name);
    }
    MacroNode* node = pp_lookup(name.data(), static_cast<int>(name.size()), -1);
    defined = node != nullptr;
    // The lookup is noted even when it found nothing, in which case the node passed is null and
    // only the name tells what was asked.
    if (S->pcpFile) pp_pcp_note(node, name);
  }
  bool taken = isIfndef ? !defined : defined;
  // An #ifndef can guard the file only if nothing came before it. `sawToken` does not yet include
  // this line, because pp_handle_directive sets it after the handler returns.
  bool guard = isIfndef && !ip->sawToken && !name.empty();
  pp_conditional_skip(ip, taken, guard ? &name : nullptr, op);
}

// The entry that an #else or #elif continues, or null (reported) when no
// conditional of this file is open.
IfStackEntry* continueConditional(InputLevel* ip, const char* name) {
  // The stack top at entry to the file is the boundary: equal pointers mean that this file has
  // nothing open, whatever its includer has.
  if (S->ifStack == ip->ifStackAtEntry) {
    pp_error("`#%s' not within a conditional", name);
    return nullptr;
  }
  IfStackEntry* e = S->ifStack;
  e->hasControlMacro = false;  // a later group makes the file no guarded header
  // A group after #else is reported, but the entry is still returned so that nesting stays right.
  // By then `ifSucceeded` is set, whichever group was taken, so the surplus group is skipped.
  if (e->kind != IfKind::If && e->kind != IfKind::Elif) {
    pp_error("`#%s' after `#else'", name);
    matchesLine(e, ip);
  }
  return e;
}

void pp_do_elif(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry&) {
  InputLevel* ip = topLevel();
  IfStackEntry* e = continueConditional(ip, "elif");
  if (!e) return;
  e->kind = IfKind::Elif;
  // Once a group was taken the expression is not evaluated at all. With `#if 1` followed by `#elif
  // 1/0`, the second line is skipped over and its division never looked at.
  if (e->ifSucceeded) {
    pp_skip_if_group(ip, true, op);
    return;
  }
  int32_t value = pp_eval_if_expression(buf, static_cast<int>(limit - buf));
  if (value)
    e->ifSucceeded++;
  else
    pp_skip_if_group(ip, false, op);
}

// Exactly one group of a conditional is kept: this one if no earlier group succeeded. Raising the
// count here makes a stray later #else or #elif skip its group.
void pp_do_else(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry&) {
  InputLevel* ip = topLevel();
  if (S->opt.pedantic && hasTextAfter(buf, limit))
    pp_pedwarn("text following `#else' violates ANSI standard");
  IfStackEntry* e = continueConditional(ip, "else");
  if (!e) return;
  e->kind = IfKind::Else;
  if (e->ifSucceeded)
    pp_skip_if_group(ip, true, op);
  else
    e->ifSucceeded++;
}

// Closes the innermost conditional and, on the way, decides whether the file is a guarded header.
void pp_do_endif(const char* buf, const char* limit, OutputBuffer&, const DirectiveEntry&) {
  InputLevel* ip = topLevel();
  if (S->opt.pedantic && hasTextAfter(buf, limit))
    pp_pedwarn("text following `#endif' violates ANSI standard");
  if (S->ifStack == ip->ifStackAtEntry) {
    pp_error("unbalanced `#endif'");
    return;
  }
  IfStackEntry* e = S->ifStack;
  // The input already stands after the #endif line, so the test covers the true remainder of the
  // file. A trailing comment keeps the guard, while `int x;` or another directive loses it. The
  // name must be copied before the entry is popped.
  if (e->hasControlMacro && ip->inc && !ip->noGuard && restIsOnlyWhitespace(ip->p, ip->limit)) {
    ip->inc->hasGuard = true;
    ip->inc->guard = e->controlMacro;
  }
  popIfEntry();
}

// #line and its short form.
// Both forms read the name as a string literal.
void pp_do_line(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& /*entry*/) {
  // The operand is macro-expanded first, then read whole. Name, flag and line number are applied
  // to the level only after the entire text proved well formed, so a malformed line leaves the
  // level as it was.
  InputLevel* ip = topLevel();
  std::string text = pp_expand_to_temp(buf, limit - buf, false);
  // The zero byte stops each scan below, so none of them needs a limit.
  text += '\0';
  const char* p = text.data();
  while (isHs(*p)) p++;
  if (!(*p >= '0' && *p <= '9')) {
    pp_error("invalid format `#line' directive");
    return;
  }
  LineNumber number = 0;
  bool tooLarge = false;
  while (*p >= '0' && *p <= '9') {
    // Digits are added only while the value is within range. After the first step past it the
    // number stays put, so a very long digit string cannot overflow, and `tooLarge` remembers the
    // excess.
    if (number <= kMaxLineDirective) number = number * 10 + (*p - '0');
    tooLarge = tooLarge || number > kMaxLineDirective;
    p++;
  }
  // Digits must end at a blank or at the end of the text: `12abc` is refused here.
  if (*p && !isHs(*p)) {
    pp_error("invalid format `#line' directive");
    return;
  }
  if (tooLarge) {
    pp_error("line number out of range in `#line' directive");
    return;
  }
  if (S->opt.pedantic && number < 1) pp_pedwarn("line number out of range in `#line' directive");
  while (isHs(*p)) p++;
  int fileChange = 0;
  int systemHeader = ip->systemHeader;
  bool newName = false;
  std::string name;
  if (*p == '"') {
    p++;
    newName = true;
    for (;;) {
      // The terminator came before the closing quote.
      if (*p == '\0') {
        pp_error("invalid format `#line' directive");
        return;
      }
      if (*p == '"') {
        p++;
        break;
      }
      // The name is a string literal: its escapes are decoded, so that
      // markers and __FILE__, which quote it again, show it as written.
      if (*p == '\\') {
        p++;
        // The call moves `p` past the escape itself. A negative result adds no character to the
        // name.
        int c = pp_parse_escape(&p, 0xFF);
        if (c >= 0) name += static_cast<char>(c);
        continue;
      }
      name += *p++;
    }
    while (isHs(*p)) p++;
    if (*p) {
      if (S->opt.pedantic) pp_pedwarn("garbage at end of `#line' directive");
      // Without flags the level keeps its system header state; with flags it starts from 0. The
      // order is fixed: 1 or 2, then 3, then 4, which counts only after 3. For `# 1 "a.h" 1 3 4`
      // this gives a file change of 1 and a system header value of 2.
      systemHeader = 0;
      if (*p == '1' || *p == '2') {
        fileChange = *p - '0';
        p++;
        while (isHs(*p)) p++;
      }
      if (*p == '3') {
        systemHeader = 1;
        p++;
        while (isHs(*p)) p++;
        if (*p == '4') {
          systemHeader = 2;
          p++;
          while (isHs(*p)) p++;
        }
      }
      if (*p) {
        pp_error("invalid format `#line' directive");
        return;
      }
    }
  } else if (*p) {
    pp_error("invalid format `#line' directive");
    return;
  }
  if (newName) {
    // Equal names share one copy in the #line name table.
    auto& bucket =
        S->lineNames[pp_hash(name.data(), static_cast<int>(name.size()), kLineNameBuckets)];
    bool found = false;
    for (const std::string& n : bucket)
      if (n == name) found = true;
    if (!found) bucket.push_back(name);
    ip->nominal = name;
    ip->systemHeader = static_cast<uint8_t>(systemHeader);
  }
  ip->lineno = number;
  pp_output_line_marker(ip, op, false, fileChange);
  ip->lineno = number - ip->pendingLines;
}

// The message takes the rest of the line unexpanded. It raises the error count, and reading goes
// on after it.
void pp_do_error(const char* buf, const char* limit, OutputBuffer&, const DirectiveEntry&) {
  while (buf < limit && isHs(*buf)) buf++;
  pp_error("#error %.*s", static_cast<int>(limit - buf), buf);
}

// Being a pedwarn, the message becomes an error under `pedanticErrors` and otherwise disappears
// under `inhibitWarnings`. In pedantic mode the line can give two messages.
void pp_do_warning(const char* buf, const char* limit, OutputBuffer&, const DirectiveEntry&) {
  while (buf < limit && isHs(*buf)) buf++;
  if (S->opt.pedantic && !inSystemHeader()) pp_pedwarn("ANSI C does not allow `#warning'");
  pp_pedwarn("#warning %.*s", static_cast<int>(limit - buf), buf);
}

// The operand is expanded even when output is suppressed, so messages from the expansion still
// appear.
void pp_do_ident(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry&) {
  if (S->opt.pedantic && !inSystemHeader()) pp_pedwarn("ANSI C does not allow `#ident'");
  std::string text = pp_expand_to_temp(buf, limit - buf, false);
  size_t b = 0;
  while (b < text.size() && isHs(text[b])) b++;
  if (S->suppressOutput) return;
  // The directive has to start a line of its own. The added newline is counted in `op.lineno`, or
  // the next marker decision would compare wrong numbers.
  if (op.len && op.buf[op.len - 1] != '\n') {
    op.put('\n');
    op.lineno++;
  }
  op.write("#ident ");
  op.write(text.data() + b, text.size() - b);
  op.put('\n');
  op.lineno++;
}

void pp_do_pragma(const char* buf, const char* limit, OutputBuffer&, const DirectiveEntry&) {
  while (buf < limit && isHs(*buf)) buf++;
  size_t n = limit - buf;
  {
    const char* end = limit;
    while (end > buf && (isHs(end[-1]) || end[-1] == '\r')) end--;
    if (end - buf == 1 && (*buf == 'C' || *buf == 'c')) S->cBlockOpened = true;
  }
  if (n >= 4 && std::memcmp(buf, "once", 4) == 0 && (n == 4 || !isId(buf[4]))) {
    if (!inSystemHeader()) pp_warning("`#pragma once' is obsolete");
    // The mark belongs to the file, not to a macro or temporary level that may lie above it.
    InputLevel* f = innermostFileLevel();
    if (f && f->inc) {
      f->inc->hasGuard = true;
      f->inc->guard.clear();
    }
    return;
  }
  if (n >= 14 && std::memcmp(buf, "implementation", 14) == 0 && isHs(buf[14])) {
    const char* p = buf + 14;
    while (p < limit && isHs(*p)) p++;
    if (p < limit && *p == '"') {
      const char* start = ++p;
      while (p < limit && *p != '"') p++;
      std::string_view wanted(start, p - start);
      for (IncludeFile* bucket : S->includeTable)
        for (IncludeFile* f = bucket; f; f = f->next)
          if (pp_base_name(f->name) == wanted)
            pp_warning("`#pragma implementation' for \"%.*s\" appears after its #include",
                       static_cast<int>(wanted.size()), wanted.data());
    }
  }
}

// ---- assertions ----

// Reads a parenthesised token list; p is at '('. Returns false after an error.
bool readAnswer(const char*& p, const char* limit, TokenList& out) {
  // Splits the list into tokens and drops the outer parentheses and the blanks, so `(a b)` and `(
  // a  b )` compare equal. Inner parentheses are tokens: `(cpu(x) y)` gives cpu, (, x, ) and y,
  // with depth going 1, 2, 1 before the last `)` ends the list.
  p++;  // '('
  int depth = 1;
  for (;;) {
    while (p < limit && isHs(*p)) p++;
    if (p >= limit || *p == '\n') {
      pp_error("unterminated token sequence in `#assert' or `#unassert'");
      return false;
    }
    const char* start = p;
    if (*p == ')' && depth == 1) {
      p++;
      return true;
    }
    // A quoted constant is one token with its quotes, so blanks and parentheses inside it neither
    // split it nor change the depth.
    if (*p == '"' || *p == '\'') {
      char q = *p++;
      while (p < limit && *p != q) {
        if (*p == '\\' && p + 1 < limit) p++;
        p++;
      }
      if (p < limit) p++;
    } else if (*p == '(' || *p == ')') {
      depth += *p == '(' ? 1 : -1;
      p++;
    } else {
      // Everything up to a space, parenthesis or quote is one token: `a+b` is not split.
      while (p < limit && !anySpace[static_cast<unsigned char>(*p)] && *p != '(' && *p != ')' &&
             *p != '"' && *p != '\'')
        p++;
    }
    out.emplace_back(start, p);
  }
}

// The checked name of #assert and #unassert; p moves past it and the blanks
// after it.
std::string readAssertionName(const char*& p, const char* limit) {
  while (p < limit && isHs(*p)) p++;
  int len = pp_check_macro_name(p, true);
  // The name check is not told where the text ends, so its length is cut back to `limit`.
  if (p + len > limit) len = static_cast<int>(limit - p);
  std::string name(p, len);
  p += len;
  while (p < limit && isHs(*p)) p++;
  return name;
}

// Hash function and bucket count must be the same as in pp_do_assert, or nodes stored there would
// not be found here.
AssertionNode* findAssertion(std::string_view name) {
  int h = pp_hash(name.data(), static_cast<int>(name.size()), kAssertBuckets);
  for (AssertionNode* a = S->assertTable[h]; a; a = a->next)
    if (a->name == name) return a;
  return nullptr;
}

// Unlinks the node only; its storage stays in the arena. A node without `prev` is the head of its
// chain, which is why it keeps the address of its bucket. A later #assert of the same name starts
// a new node.
void deleteAssertion(AssertionNode* a) {
  if (a->prev)
    a->prev->next = a->next;
  else
    *a->bucket = a->next;
  if (a->next) a->next->prev = a->prev;
}

}  // namespace

// The name need not be terminated. Equal lengths are required before the bytes are compared, so
// `if` does not match the start of `ifdef`.
const DirectiveEntry* findDirective(const char* name, int len) {
  for (const DirectiveEntry& d : kDirectives)
    if (d.length == len && std::memcmp(d.name, name, len) == 0) return &d;
  return nullptr;
}

// Decides whether an #endif is the last thing in a file. Splices and comments count as blank, an
// unclosed comment too, and `//` only when C++ comments are on. A further directive is text and
// gives false.
bool restIsOnlyWhitespace(const char* p, const char* limit) {
  while (p < limit) {
    if (anySpace[static_cast<unsigned char>(*p)]) {
      p++;
    } else if (p[0] == '\\' && p[1] == '\n') {
      p += 2;
    } else if (p[0] == '/' && p[1] == '*') {
      p += 2;
      while (p < limit && !(p[0] == '*' && p[1] == '/')) p++;
      if (p >= limit) return true;
      p += 2;
    } else if (p[0] == '/' && p[1] == '/' && S->opt.cplusplusComments) {
      while (p < limit && *p != '\n') p++;
    } else {
      return false;
    }
  }
  return true;
}

void pp_do_undef(const char* buf, const char* limit, OutputBuffer&, const DirectiveEntry&) {
  while (buf < limit && isHs(*buf)) buf++;
  int len = pp_check_macro_name(buf, false);
  if (buf + len > limit) len = static_cast<int>(limit - buf);
  if (len == 0) return;
  // Repeats until the lookup finds nothing, so the name has no definition left afterwards. It ends
  // only because pp_delete_macro removes the node just found. An undefined name passes silently.
  while (MacroNode* node = pp_lookup(buf, len, -1)) {
    // Nodes of other kinds than ordinary macros draw a warning, but they are deleted all the same.
    if (node->kind != NodeKind::Macro && node->kind != NodeKind::DisabledMacro)
      pp_warning("undefining `%s'", node->name.c_str());
    pp_delete_macro(node);
  }
  if (S->opt.pedantic && hasTextAfter(buf + len, limit))
    pp_pedwarn("garbage after `#undef' directive");
}

void pp_do_assert(const char* buf, const char* limit, OutputBuffer&, const DirectiveEntry&) {
  // Assertions made while initializing, such as those from options, are exempt from the pedantic
  // message.
  if (S->opt.pedantic && S->doneInitializing && !inSystemHeader())
    pp_pedwarn("ANSI C does not allow `#assert'");
  const char* p = buf;
  std::string name = readAssertionName(p, limit);
  // #assert needs a list, unlike #unassert, where a bare name is enough.
  if (p >= limit || *p != '(') {
    pp_error("missing token-sequence in `#assert'");
    return;
  }
  TokenList answer;
  if (!readAnswer(p, limit, answer)) return;
  if (answer.empty()) {
    pp_error("empty token-sequence in `#assert'");
    return;
  }
  AssertionNode* a = findAssertion(name);
  if (!a) {
    if (name == "defined") pp_error("`defined' redefined as assertion");
    // New nodes go to the head of their chain. The old head must get its back link before the
    // bucket is changed, since deleteAssertion relies on both links.
    a = &S->assertArena.emplace_back();
    a->name = name;
    int h = pp_hash(name.data(), static_cast<int>(name.size()), kAssertBuckets);
    a->bucket = &S->assertTable[h];
    a->next = *a->bucket;
    if (a->next) a->next->prev = a;
    *a->bucket = a;
  }
  // The newest answer comes first and duplicates are not filtered. Asserting `cpu(x)` twice stores
  // two equal lists.
  a->answers.insert(a->answers.begin(), std::move(answer));
}

// With a list, only the equal answers go; with a bare name, the whole assertion goes.
void pp_do_unassert(const char* buf, const char* limit, OutputBuffer&, const DirectiveEntry&) {
  if (S->opt.pedantic && !inSystemHeader()) pp_pedwarn("ANSI C does not allow `#unassert'");
  const char* p = buf;
  std::string name = readAssertionName(p, limit);
  AssertionNode* a = findAssertion(name);
  if (p < limit && *p == '(') {
    TokenList answer;
    if (!readAnswer(p, limit, answer)) return;
    if (answer.empty()) {
      pp_error("empty token list in `#unassert'");
      return;
    }
    // Tested after the list was read, so a malformed list is reported even for a name never
    // asserted.
    if (!a) return;
    // Erases every equal copy, which undoes repeated assertions in one step. When the last answer
    // goes the node goes too, so a bare test of the name gives 0.
    std::erase(a->answers, answer);
    if (a->answers.empty()) deleteAssertion(a);
    return;
  }
  if (a) deleteAssertion(a);
}

// An assertion test in #if: p is after '#'. Returns 0 or 1 and advances p,
// or -1 when no name follows.
int pp_test_assertion(const char** pp, const char* limit) {
  // Works on a copy of the position, so the caller's pointer is unchanged when -1 is returned.
  const char* p = *pp;
  while (p < limit && isHs(*p)) p++;
  if (p >= limit || !idStart[static_cast<unsigned char>(*p)]) return -1;
  const char* start = p;
  while (p < limit && isId(*p)) p++;
  std::string name(start, p);
  if (S->opt.pedantic && !inSystemHeader()) pp_pedwarn("ANSI C does not allow testing assertions");
  // Looks ahead with a second pointer: blanks after the name are consumed only if a list follows
  // them.
  const char* q = p;
  while (q < limit && isHs(*q)) q++;
  AssertionNode* a = findAssertion(name);
  int result;
  if (q < limit && *q == '(') {
    TokenList answer;
    // After a broken list the rest of the expression is given up by moving to `limit`; the error
    // was already reported.
    if (!readAnswer(q, limit, answer)) {
      *pp = limit;
      return 0;
    }
    p = q;
    result = 0;
    if (a)
      for (const TokenList& t : a->answers)
        if (t == answer) result = 1;
  } else {
    // A bare name asks whether it has any answer at all.
    result = a && !a->answers.empty() ? 1 : 0;
  }
  *pp = p;
  return result;
}

// Handles an assertion given as an option by running it through pp_do_assert, after joining
// spliced lines and checking that the text starts with a name followed by nothing or by `(`.
void pp_assert_option(const char* text) {
  std::string t;
  for (const char* p = text; *p; p++) {
    // Drops both characters: this step passes the backslash and the loop's own step passes the
    // newline.
    if (p[0] == '\\' && p[1] == '\n') {
      p++;
      continue;
    }
    t += *p;
  }
  const char* p = t.c_str();
  while (isId(*p)) p++;
  const char* q = p;
  while (isHs(*q)) q++;
  if (p == t.c_str() || (*q != '\0' && *q != '(')) {
    pp_error("malformed option `%s %s'", "-A", text);
    return;
  }
  // Messages take their position from the innermost level that has a file name. This temporary
  // level supplies one, so an error reads `*Initialization*:1:`. It must be popped again before
  // returning.
  InputLevel* lv = pushLevel(LevelKind::Temp);
  lv->hasFname = true;
  lv->nominal = lv->fname = "*Initialization*";
  lv->lineno = 1;
  // One zero byte gives the empty text a valid address with a readable byte at its limit.
  lv->text.assign(1, '\0');
  lv->buf = lv->p = lv->limit = lv->text.data();
  OutputBuffer scratch(16);
  static const DirectiveEntry assertEntry = {6, "assert", pp_do_assert, DirKind::Assert};
  pp_do_assert(t.data(), t.data() + t.size(), scratch, assertEntry);
  popLevel();
}

// ---- recognising a directive ----

namespace {

// A line made of "#pragma" and END_C in any case, with blanks around.
bool isPragmaEndC(const char* p, const char* end) {
  // A carriage return counts as a blank here, so lines ending in CR LF are recognised.
  auto blanks = [&] {
    while (p < end && (isHs(*p) || *p == '\r')) p++;
  };
  auto word = [&](const char* w) {
    for (; *w; ++w, ++p)
      if (p >= end || std::toupper(static_cast<unsigned char>(*p)) != *w) return false;
    return true;
  };
  blanks();
  if (p >= end || *p++ != '#') return false;
  blanks();
  if (!word("PRAGMA") || p >= end || !isHs(*p)) return false;
  blanks();
  if (!word("END_C")) return false;
  blanks();
  return p == end;
}

// The lines of a "#pragma C" block are C for the back end: they pass
// unchanged, no directive obeyed and no macro expanded, up to the
// "#pragma END_C" line, which is then read as the pragma it is. Without
// that line the block runs to the end of the file.
void copyCBlock(InputLevel* ip, OutputBuffer& op) {
  const char* p = ip->p;
  const char* limit = ip->limit;
  while (p < limit) {
    const char* end = static_cast<const char*>(std::memchr(p, '\n', limit - p));
    if (!end) end = limit;
    if (isPragmaEndC(p, end)) break;
    // Suppressed text still advances the input line below, which keeps later messages on the right
    // line.
    if (!S->suppressOutput) {
      op.write(p, end - p);
      op.put('\n');
      op.lineno++;
    }
    ip->lineno++;
    // A last line without a newline leaves `p` at `limit` and ends the loop; its copy in the
    // output did get one.
    p = end < limit ? end + 1 : end;
  }
  ip->p = p;
}

}  // namespace

// Expects `ip->p` at `#` or `%:`. True means the line was consumed as a directive. False means it
// was copied as text and `ip->p` stands at its newline, still uncounted, for the caller to go on
// from.
bool pp_handle_directive(InputLevel* ip, OutputBuffer& op) {
  const char* const lineBegin = ip->p;
  const char* limit = ip->limit;
  const char* p = lineBegin + (*lineBegin == '%' ? 2 : 1);
  int lines = 0;
  p = skipLineSpace(p, limit, &lines, true);

  const DirectiveEntry* kt = nullptr;
  const char* nameStart = p;
  if (idStart[static_cast<unsigned char>(*p)]) {
    while (isId(*p)) p++;
    kt = findDirective(nameStart, static_cast<int>(p - nameStart));
    // #import is a directive only for Objective-C input or when `__NeXT__` is defined; otherwise
    // the line is treated like an unknown name.
    if (kt && kt->kind == DirKind::Import && !S->opt.objc && !pp_lookup("__NeXT__", 8, -1))
      kt = nullptr;
    if (!kt) {
      // Not a directive: the line passes unchanged.
      const char* end = lineBegin;
      while (end < limit && *end != '\n') {
        // Spliced lines are copied raw, but their newlines are passed here and so must be counted
        // here.
        if (end[0] == '\\' && end[1] == '\n') {
          end += 2;
          ip->lineno++;
          continue;
        }
        end++;
      }
      op.write(lineBegin, end - lineBegin);
      ip->sawToken = true;
      ip->p = end;
      return false;
    }
  } else if (*p == '\n' || p >= limit) {
    // The null directive.
    ip->p = p < limit ? p + 1 : p;
    ip->lineno += lines + (p < limit ? 1 : 0);
    pp_output_line_marker(ip, op, true, 0);
    return true;
  } else if (*p >= '0' && *p <= '9') {
    // `# 12 "f"` is the short #line form, while `#12abc` is no directive and goes out as text.
    const char* q = p;
    while (*q >= '0' && *q <= '9') q++;
    if (isId(*q)) {
      if (!S->opt.lang_asm) pp_error("invalid preprocessing directive name");
      kt = nullptr;
    } else {
      if (S->opt.pedantic) pp_pedwarn("`#' followed by integer");
      kt = &kShortLine;
      // The short form has no name to skip, so collecting starts at the number itself.
      nameStart = p;
    }
    if (!kt) {
      const char* end = lineBegin;
      while (end < limit && *end != '\n') end++;
      op.write(lineBegin, end - lineBegin);
      ip->p = end;
      return false;
    }
  } else {
    const char* q = p;
    bool onlyHashes = true;
    for (const char* r = lineBegin; r < limit && *r != '\n'; r++)
      if (*r != '#' && !isHs(*r)) onlyHashes = false;
    // A line of nothing but hashes gets a warning in pedantic mode instead of the error given for
    // other punctuation.
    if (onlyHashes) {
      if (S->opt.pedantic && !S->opt.lang_asm) pp_warning("invalid preprocessing directive");
    } else if (!S->opt.lang_asm) {
      pp_error("invalid preprocessing directive name");
    }
    (void)q;
    const char* end = lineBegin;
    while (end < limit && *end != '\n') end++;
    op.write(lineBegin, end - lineBegin);
    ip->sawToken = true;
    ip->p = end;
    return false;
  }

  // Collect the rest of the logical line.
  const bool include = isIncludeKind(kt->kind);
  // Traditional macro bodies keep their comments for pp_do_define to see. Elsewhere a comment
  // becomes one blank, or nothing at all in traditional mode.
  const bool keepComments = S->opt.traditional && kt->kind == DirKind::Define;
  std::string line;
  // Builds the text the handler sees. For `#define A 1 \` continued by ` + 2` it is ` A 1  + 2`,
  // with `lines` at 1 and, after the final newline, `pendingLines` at 2.
  const char* q = kt == &kShortLine ? nameStart : p;
  while (q < limit && *q != '\n') {
    char c = *q;
    if (c == '\\' && q[1] == '\n') {
      q += 2;
      lines++;
      continue;
    }
    // Constants are copied whole, so comment marks inside them stay text. An unclosed one ends at
    // the newline.
    if (c == '"' || c == '\'' || (include && c == '<')) {
      char close = c == '<' ? '>' : c;
      line += *q++;
      while (q < limit && *q != close && *q != '\n') {
        if (q[0] == '\\' && q[1] == '\n') {
          q += 2;
          lines++;
          continue;
        }
        // A backslash takes the next character along, so `\"` does not close a string. Between `<`
        // and `>` it is an ordinary character.
        if (*q == '\\' && close != '>' && q + 1 < limit && q[1] != '\n') line += *q++;
        line += *q++;
      }
      if (q < limit && *q == close) line += *q++;
      continue;
    }
    if (c == '/' && q[1] == '*') {
      const char* start = q;
      q += 2;
      while (q < limit && !(q[0] == '*' && q[1] == '/')) {
        if (*q == '\n') lines++;
        q++;
      }
      if (q < limit) q += 2;
      if (keepComments)
        line.append(start, q);
      else if (!S->opt.traditional)
        line += ' ';
      continue;
    }
    if (c == '/' && q[1] == '/' && S->opt.cplusplusComments) {
      while (q < limit && *q != '\n') {
        if (q[0] == '\\' && q[1] == '\n') {
          lines++;
          q++;
        }
        q++;
      }
      line += ' ';
      continue;
    }
    line += c;
    q++;
  }
  const char* rawEnd = q;
  bool newline = q < limit;
  // Handlers depend on this position: pp_skip_if_group starts reading here, and pp_do_endif
  // examines what follows it.
  ip->p = newline ? q + 1 : q;
  ip->pendingLines = lines + (newline ? 1 : 0);

  // Which directive lines are copied into the output.
  const Options& o = S->opt;
  bool copy = false;
  bool nameOnly = false;
  switch (kt->kind) {
    case DirKind::Pragma:
      copy = true;
      break;
    // Level 3 copies the definition, level 2 only the macro's name.
    case DirKind::Define:
      copy = o.dumpMacros == 3 || o.dumpMacros == 2;
      nameOnly = o.dumpMacros == 2;
      break;
    case DirKind::Undef:
      copy = (o.dumpMacros == 3 && o.putOutComments) || o.debugOutput || S->pcpFile;
      break;
    case DirKind::Include:
    case DirKind::IncludeNext:
    case DirKind::Import:
      copy = o.dumpIncludes;
      break;
    default:
      break;
  }
  // An include line has to go out before its handler runs, since the handler may bring in the
  // file's text. With comments kept, the raw line is written, as the collected one has lost them.
  bool copyBefore = copy && (o.putOutComments || include);
  if (copyBefore && !S->suppressOutput) {
    if (o.putOutComments) {
      ensureLineStart(op);
      op.write(lineBegin, rawEnd - lineBegin);
      op.put('\n');
      op.lineno++;
    } else {
      pp_pass_through(op, *kt, line.data(), line.data() + line.size());
    }
  }

  // The handler may push levels, so the level is remembered by index and looked up again instead
  // of trusting the old pointer.
  const int level = S->top;
  kt->handler(line.data(), line.data() + line.size(), op, *kt);
  ip = &S->levels[level];
  // Set only now, so that an #ifndef handler can still see whether it is the first thing in the
  // file.
  ip->sawToken = true;

  if (copy && !copyBefore) {
    if (nameOnly) {
      // Cuts the line down to a blank and the name: ` MAX(a,b) a` becomes ` MAX`.
      const char* n = line.data();
      const char* e = n + line.size();
      while (n < e && isHs(*n)) n++;
      const char* ne = n;
      while (ne < e && isId(*ne)) ne++;
      std::string shortLine = cat({" ", std::string_view(n, ne - n)});
      pp_pass_through(op, *kt, shortLine.data(), shortLine.data() + shortLine.size());
    } else {
      pp_pass_through(op, *kt, line.data(), line.data() + line.size());
    }
  }
  // Adds nothing if a skipped group already took the pending lines over, because pp_skip_if_group
  // sets them to zero.
  ip->lineno += ip->pendingLines;
  ip->pendingLines = 0;
  pp_output_line_marker(ip, op, true, 0);
  // Comes after the marker, so the copied lines start in step with the input. The flag is cleared
  // for non-file levels too, or it would act on a later directive.
  if (S->cBlockOpened) {
    S->cBlockOpened = false;
    if (ip->isFile()) copyCBlock(ip, op);
  }
  return true;
}

// ---- skipping ----

void pp_skip_if_group(InputLevel* ip, bool /*anyGroupTaken*/, OutputBuffer& op) {
  // The directive's own lines are counted before more are read. Zeroing them keeps
  // pp_handle_directive from adding them a second time.
  ip->lineno += ip->pendingLines;
  ip->pendingLines = 0;
  const Options& o = S->opt;
  if (o.ifOutput && !S->suppressOutput) {
    ensureLineStart(op);
    op.write("#failed\n");
    pp_output_line_marker(ip, op, false, 0);
  }
  // Marks the conditional being skipped. Nested ones are pushed above it, so an #else, #elif or
  // #endif belongs to this group exactly when this entry is on top again.
  IfStackEntry* const skipped = S->ifStack;
  const char* p = ip->p;
  const char* const limit = ip->limit;
  const char* const skipStart = p;
  LineNumber startLine = ip->lineno;
  while (p < limit) {
    const char* lineStart = p;
    int lines = 0;
    const char* q = skipLineSpace(p, limit, &lines, false);
    if (q < limit && (*q == '#' || (*q == '%' && q[1] == ':' && !o.traditional))) {
      const char* r = skipLineSpace(q + (*q == '#' ? 1 : 2), limit, &lines, false);
      const char* name = r;
      while (r < limit && isId(*r)) r++;
      const DirectiveEntry* kt =
          idStart[static_cast<unsigned char>(*name)] ? findDirective(name, static_cast<int>(r - name))
                                                     : nullptr;
      if (o.pedantic && !o.lang_asm && !kt) {
        if (name < r && *name >= '0' && *name <= '9') {
          const char* d = name;
          while (d < r && *d >= '0' && *d <= '9') d++;
          if (d < r)
            pp_pedwarn("invalid preprocessing directive name");
          else
            pp_pedwarn("`#' followed by integer");
        } else if (name < r) {
          pp_pedwarn("invalid preprocessing directive name");
        } else if (*name != '\n' && name < limit) {
          pp_pedwarn("invalid preprocessing directive");
        }
      }
      if (kt) {
        switch (kt->kind) {
          // Conditions in skipped text are not evaluated; the entry only tracks nesting. The level
          // still stands at the start of this line, hence the added `lines`.
          case DirKind::If:
          case DirKind::Ifdef:
          case DirKind::Ifndef:
            pushIf(ip, kt->kind == DirKind::If ? IfKind::If
                       : kt->kind == DirKind::Ifdef ? IfKind::Ifdef
                                                    : IfKind::Ifndef,
                   ip->lineno + lines);
            break;
          case DirKind::Else:
          case DirKind::Elif:
          case DirKind::Endif:
            // For `#if 0`, `#if 1`, `#endif`, `#else`, the nested #endif pops its own entry, and
            // the #else then finds `skipped` on top and stops the loop.
            if (S->ifStack == skipped) {
              // Ends the skip: the scanner handles this line.
              ip->lineno += lines;
              ip->p = lineStart;
              goto done;
            }
            if (S->ifStack == ip->ifStackAtEntry) {
              pp_error("`#%s' not within a conditional", kt->name);
              break;
            }
            if (o.pedantic && kt->kind != DirKind::Elif) {
              const char* t = r;
              // The count is thrown away because skipRestOfLine starts again from `r` and counts
              // the same newlines.
              int dummy = 0;
              t = skipLineSpace(t, limit, &dummy, false);
              if (t < limit && *t != '\n')
                pp_pedwarn("text following `#else' or `#endif' violates ANSI standard");
            }
            if (kt->kind == DirKind::Endif) {
              popIfEntry();
            } else {
              if (S->ifStack->kind == IfKind::Else)
                pp_error("`#else' or `#elif' after `#else'");
              // The kind is updated in skipped text as well, so that a second #else of a nested
              // conditional is noticed.
              S->ifStack->kind = kt->kind == DirKind::Else ? IfKind::Else : IfKind::Elif;
            }
            break;
          default:
            break;
        }
      }
      p = skipRestOfLine(r, limit, &lines, kt && isIncludeKind(kt->kind));
    } else {
      p = skipRestOfLine(q, limit, &lines, false);
    }
    ip->lineno += lines;
  }
  // Reached only when the text ran out. The entry stays open, and pp_end_file_conditionals reports
  // it.
  ip->p = p;
done:
  if (o.ifOutput && !S->suppressOutput) {
    op.write(skipStart, ip->p - skipStart);
    // The skipped text was written raw, so the output advances by as many lines as the input did.
    op.lineno += ip->lineno - startLine;
    ensureLineStart(op);
    op.write("#endfailed\n");
  }
}

void pp_directives_only(InputLevel* ip, OutputBuffer&) {
  // Nothing of a suppressed text reaches the output, not even the lines of
  // unknown directives or the line markers of included files.
  OutputBuffer scratch(64);
  OutputBuffer& op = scratch;
  for (;;) {
    // Emptied on each round, so discarded output does not pile up over a long file.
    scratch.len = 0;
    const char* p = ip->p;
    const char* limit = ip->limit;
    if (p >= limit) return;
    int lines = 0;
    const char* q = skipLineSpace(p, limit, &lines, false);
    if (q < limit && (*q == '#' || (*q == '%' && q[1] == ':' && !S->opt.traditional))) {
      // pp_handle_directive expects to start at the hash, so the blanks and comments before it are
      // passed and counted here.
      ip->lineno += lines;
      ip->p = q;
      if (!pp_handle_directive(ip, op)) {
        // Not a directive after all: drop the rest of the line.
        int more = 0;
        ip->p = skipRestOfLine(ip->p, limit, &more, false);
        ip->lineno += more;
      }
      continue;
    }
    // Text that is dropped still counts as a token, so an #ifndef after it is not taken for the
    // file's guard.
    ip->sawToken = ip->sawToken || (q < limit && *q != '\n');
    ip->p = skipRestOfLine(q, limit, &lines, false);
    ip->lineno += lines;
  }
}

// Run at the end of a file to bring the conditional stack back to its state at entry. Only the
// innermost open conditional is reported, at the line where it was opened; the others are dropped
// without a message.
void pp_end_file_conditionals(InputLevel* ip) {
  if (S->ifStack == ip->ifStackAtEntry) return;
  IfStackEntry* e = S->ifStack;
  pp_error_with_line(e->lineno, "unterminated `#%s' conditional", dirName(e->kind));
  while (S->ifStack != ip->ifStackAtEntry) popIfEntry();
}

}  // namespace pp
