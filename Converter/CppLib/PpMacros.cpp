// The macro table (1403 buckets, hash h = 4h + byte), the parsing and
// storing of #define and -D definitions, redefinition checks, #undef and -U,
// the built-in macros and their values, and the -dM and -pcp listings.
//
// A definition keeps its body with every parameter reference cut out; a
// `MacroRef` records where each reference stood (the number of body
// characters before it), which parameter it names and the written form of
// the # and ## operators around it, so that listings reproduce the source.
// Pastes between two literal tokens are done here, once, by deleting the
// operator and its surrounding blanks from the body.
#include <cerrno>
#include <cstring>
#include <ctime>

#include "Converter/CppLib/PpState.h"

namespace pp {

// Unsigned arithmetic lets long names wrap without harm; each byte is shifted left by two bits for
// every byte after it, so only the last 16 bytes affect the result. The mask drops the top bit
// before the remainder is taken. With 1403 buckets, "ab" gives 4 * 97 + 98 = 486, which is also
// its bucket.
int pp_hash(const char* name, int len, int tableSize) {
  uint32_t h = 0;
  for (int i = 0; i < len; i++) h = 4 * h + static_cast<unsigned char>(name[i]);
  return static_cast<int>((h & 0x7fffffff) % static_cast<uint32_t>(tableSize));
}

// Takes no limit: the scan ends at the first byte that is not an identifier character, and the NUL
// byte is such a byte. Text must therefore be terminated, and callers working within a limit cut
// the result down themselves.
static int identLength(const char* p) {
  int n = 0;
  while (idChar[static_cast<unsigned char>(p[n])]) n++;
  return n;
}

// Puts a new node at the head of its bucket without looking for an older one of the same name,
// which it would hide from pp_lookup; defineFrom looks the name up first for that reason. A
// negative `len` or `hash` means it is worked out here. A caller that passes a hash must have
// computed it with kMacroBuckets.
MacroNode* pp_install(const char* name, int len, NodeKind kind, MacroDefinition* defn,
                      std::string value, int hash) {
  if (len < 0) len = identLength(name);
  if (hash < 0) hash = pp_hash(name, len, kMacroBuckets);
  // Records that a name with this first byte and this length modulo 64 has been installed: "FOO"
  // sets bit 3 in the entry for 'F', and so would a name of 67 bytes. pp_delete_macro leaves the
  // bit set, so a set bit means only that such a name may exist.
  if (len > 0) S->macroShapes[static_cast<unsigned char>(name[0])] |= uint64_t{1} << (len & 63);
  MacroNode& node = S->macroArena.emplace_back();
  node.kind = kind;
  node.defn = defn;
  node.value = std::move(value);
  // The chains and callers hold plain pointers to nodes, so a node must keep its address while the
  // arena grows.
  node.name.assign(name, len);
  node.bucket = &S->macroTable[hash];
  node.next = *node.bucket;
  if (node.next) node.next->prev = &node;
  *node.bucket = &node;
  return &node;
}

// Returns the newest node with this name, or null. The node can be of any kind, built-ins
// included, so a caller must check `kind` before it touches `defn`.
MacroNode* pp_lookup(const char* name, int len, int hash) {
  if (len < 0) len = identLength(name);
  if (hash < 0) hash = pp_hash(name, len, kMacroBuckets);
  for (MacroNode* n = S->macroTable[hash]; n; n = n->next)
    if (static_cast<int>(n->name.size()) == len && std::memcmp(n->name.data(), name, len) == 0)
      return n;
  return nullptr;
}

// A null `prev` marks the head of a chain, and then the bucket itself must be moved on to the next
// node. Call this only for a node that is still chained: once both links are null, a second call
// would take the node for a lone head and empty its bucket.
void pp_delete_macro(MacroNode* node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    *node->bucket = node->next;
  if (node->next) node->next->prev = node->prev;
  node->next = node->prev = nullptr;
  // The node's memory stays in the arena until the reset; a level that is
  // still expanding it only re-enables a node that is no longer chained.
}

// Reports a bad name but still returns its length, so the caller decides whether to go on. For
// `3x` the error is given and 2 is returned; 0 means that there is no name at all.
int pp_check_macro_name(const char* p, bool assertion) {
  int len = identLength(p);
  const char* what = assertion ? "assertion" : "macro";
  // An L directly before a quote is the prefix of a wide constant, not a name.
  if (len == 0 || (len == 1 && p[0] == 'L' && (p[1] == '"' || p[1] == '\''))) {
    pp_error("invalid %s name", what);
  } else if (!idStart[static_cast<unsigned char>(p[0])] ||
             (len == 7 && std::memcmp(p, "defined", 7) == 0)) {
    pp_error("invalid %s name `%.*s'", what, len, p);
  }
  return len;
}

// ---- parsing a definition ----

namespace {

// Finds the innermost level that carries a file name, passing over those without one. For -D that
// is the level made by pushOptionLevel, so messages about such a definition name the option's
// pseudo-file.
const InputLevel* definitionLevel() {
  for (int i = S->top; i >= 0; i--)
    if (S->levels[i].hasFname) return &S->levels[i];
  return nullptr;
}

bool isSpaceByte(char c) { return anySpace[static_cast<unsigned char>(c)]; }

// Copies a string or character constant starting at p (the quote) into out
// and returns the position after it.
const char* copyConstant(const char* p, const char* limit, std::string& out) {
  char quote = *p;
  out += *p++;
  while (p < limit) {
    char c = *p++;
    out += c;
    // The byte after a backslash is copied with it, so an escaped quote does not end the constant.
    // A constant without a closing quote runs to the limit.
    if (c == '\\' && p < limit) {
      out += *p++;
    } else if (c == quote) {
      break;
    }
  }
  return p;
}

// Returns the position of the parameter, or -1. Macros without parameters have an empty list and
// thus no match.
int findParam(const MacroDefinition& d, const char* p, int len) {
  for (size_t i = 0; i < d.params.size(); i++)
    if (static_cast<int>(d.params[i].size()) == len && std::memcmp(d.params[i].data(), p, len) == 0)
      return static_cast<int>(i);
  return -1;
}

// Collects the body. Returns false after an error.
bool pp_collect_expansion(const char* p, const char* limit, MacroDefinition& d) {
  while (p < limit && isSpaceByte(*p)) p++;
  while (limit > p && isSpaceByte(limit[-1])) limit--;
  const bool traditional = S->opt.traditional;
  const bool hasParams = d.nargs >= 0;
  std::string& body = d.body;
  // The written form of an operator is kept as a code: 0 for none, 1 for ##, 2 for ## with a
  // blank, 3 and 4 for the same two cases of the digraph. The codes for # follow the same scheme,
  // and pp_dump_macro uses them as table indexes, so both places must change together.
  uint8_t pendingPasteBefore = 0;
  size_t pasteAt = 0;  // body length right after the last ##

  // Records a reference at the current end of the body. The waiting ## belongs to it only if no
  // literal text has been added since: in `a ## b x` the body has grown by `b` when x is reached,
  // so x gets 0. The waiting code is cleared either way, so that one operator is not given to two
  // references.
  auto addRef = [&](int argno, uint8_t stringify) {
    MacroRef r;
    r.nchars = static_cast<int>(body.size());
    r.argno = argno;
    r.stringify = stringify;
    r.pasteBefore = body.size() == pasteAt ? pendingPasteBefore : 0;
    r.rest = d.rest && argno == d.nargs - 1;
    pendingPasteBefore = 0;
    d.refs.push_back(r);
  };

  while (p < limit) {
    char c = *p;
    // ## and its digraph %:%:
    bool paste = (c == '#' && p + 1 < limit && p[1] == '#') ||
                 (!traditional && c == '%' && p + 3 < limit && p[1] == ':' && p[2] == '%' &&
                  p[3] == ':');
    if (paste && !traditional) {
      bool digraph = c == '%';
      // Blanks before ## go, but never text in front of the last
      // reference: its offset must stay inside the body.
      size_t floor = d.refs.empty() ? 0 : static_cast<size_t>(d.refs.back().nchars);
      size_t trimmed = body.size();
      while (trimmed > floor && isSpaceByte(body[trimmed - 1])) trimmed--;
      bool spaceBefore = trimmed < body.size();
      // Whether the left operand is a parameter. For `x ## y` with both as parameters, x is stored
      // at offset 0, the blank after it is trimmed, and 0 == 0 holds: x gets pasteAfter 2, and y,
      // also at offset 0, gets pasteBefore 2. For `a ## b` with literals the body simply goes from
      // "a " to "a" to "ab".
      bool refJustBefore = !d.refs.empty() && d.refs.back().nchars == static_cast<int>(trimmed);
      if (trimmed == 0 && d.refs.empty()) {
        pp_error("`##' at start of macro definition");
        return false;
      }
      body.resize(trimmed);
      p += digraph ? 4 : 2;
      bool spaceAfter = p < limit && isSpaceByte(*p);
      while (p < limit && isSpaceByte(*p)) p++;
      // Trailing blanks were cut off on entry and those after the operator have just been skipped,
      // so reaching the limit means that there is no right operand.
      if (p >= limit) {
        pp_error("`##' at end of macro definition");
        return false;
      }
      if (refJustBefore)
        d.refs.back().pasteAfter = digraph ? (spaceBefore ? 4 : 3) : (spaceBefore ? 2 : 1);
      pendingPasteBefore = digraph ? (spaceAfter ? 4 : 3) : (spaceAfter ? 2 : 1);
      pasteAt = body.size();
      continue;
    }
    // # and %: stringify in a macro with parameters
    bool hash = c == '#' || (!traditional && c == '%' && p + 1 < limit && p[1] == ':' &&
                             (body.empty() || body.back() != '<'));
    // In a macro without parameters # is ordinary text. The `<` test above is there because `<%`
    // is itself a digraph, so in `<%:` the percent sign belongs to the token before it.
    if (hasParams && hash && !traditional) {
      bool digraph = c == '%';
      const char* q = p + (digraph ? 2 : 1);
      bool spaced = q < limit && isSpaceByte(*q);
      while (q < limit && isSpaceByte(*q)) q++;
      int len = q < limit && idStart[static_cast<unsigned char>(*q)] ? identLength(q) : 0;
      // identLength does not know the limit, so a name that runs past it is cut here.
      if (q + len > limit) len = static_cast<int>(limit - q);
      if (len == 0) {
        pp_error("`#' operator is not followed by a macro argument name");
        return false;
      }
      int argno = findParam(d, q, len);
      if (argno < 0) {
        pp_error("`#' operator should be followed by a macro argument name");
        return false;
      }
      addRef(argno, digraph ? (spaced ? 4 : 3) : (spaced ? 2 : 1));
      p = q + len;
      continue;
    }
    if (c == '"' || c == '\'') {
      const char* start = p;
      std::string text;
      p = copyConstant(p, limit, text);
      // Parameter names inside constants: warnings, and references only in
      // traditional mode.
      if (hasParams) {
        // Looks for parameter names between the quotes. In traditional mode the text is stored in
        // pieces around each one: with parameter x, the constant `"x"` as a whole body leaves `""`
        // and a reference at offset 1, so the argument lands between the quotes.
        const char* q = start + 1;
        const char* end = p;
        std::string rebuilt;
        bool changed = false;
        const char* lastCopied = start;
        while (q < end) {
          // A name counts only where an identifier can begin, so the x in `max` or `1x` is not
          // taken for the parameter x.
          if (idStart[static_cast<unsigned char>(*q)] &&
              (q == start + 1 || !idChar[static_cast<unsigned char>(q[-1])])) {
            int len = identLength(q);
            if (q + len > end) len = static_cast<int>(end - q);
            int argno = findParam(d, q, len);
            if (argno >= 0) {
              if (S->opt.warnStringify) {
                if (traditional)
                  pp_warning("macro argument `%.*s' is stringified.", len, q);
                else
                  pp_warning("macro arg `%.*s' would be stringified with -traditional.", len, q);
              }
              if (traditional) {
                body.append(lastCopied, q);
                addRef(argno, 0);
                lastCopied = q + len;
                changed = true;
              }
            }
            q += len;
          } else {
            q++;
          }
        }
        // The pieces up to the last reference are already in the body; only the tail is left to
        // add. Falling through to the append of `text` would store the constant twice.
        if (changed) {
          body.append(lastCopied, end);
          rebuilt.clear();
          continue;
        }
      }
      body += text;
      continue;
    }
    if (c == '/' && p + 1 < limit && p[1] == '*') {
      // Comments remain only in traditional mode: they vanish.
      const char* end = p + 2;
      while (end + 1 < limit && !(end[0] == '*' && end[1] == '/')) end++;
      p = end + 1 < limit ? end + 2 : limit;
      continue;
    }
    // A number is taken whole, letters and exponent sign included, so that no part of it is
    // matched as a parameter: in `1x` or `1e+x` the x stays literal text. The sign after p or P
    // belongs to the number except under c89.
    if (c >= '0' && c <= '9') {
      while (p < limit) {
        char x = *p;
        if (idChar[static_cast<unsigned char>(x)] || x == '.') {
          body += x;
          p++;
          if ((x == 'e' || x == 'E' || ((x == 'p' || x == 'P') && !S->opt.c89)) && p < limit &&
              (*p == '+' || *p == '-')) {
            body += *p++;
          }
        } else {
          break;
        }
      }
      continue;
    }
    if (idStart[static_cast<unsigned char>(c)]) {
      int len = identLength(p);
      if (p + len > limit) len = static_cast<int>(limit - p);
      // The order of cases matters here: constants, comments and numbers have been consumed above,
      // so a name seen at this point is a token of its own and may be a reference.
      int argno = hasParams ? findParam(d, p, len) : -1;
      if (argno >= 0) {
        addRef(argno, 0);
      } else {
        body.append(p, len);
      }
      p += len;
      continue;
    }
    if (idChar[static_cast<unsigned char>(c)]) {  // digits handled above; '$' without -$
      body += c;
      p++;
      continue;
    }
    body += c;
    p++;
  }
  return true;
}

// Parses a definition from the text after
// "#define". Returns null after an error.
MacroDefinition* pp_create_definition(const char* p, const char* limit, bool predefined,
                                  std::string& name) {
  while (p < limit && horSpace[static_cast<unsigned char>(*p)]) p++;
  // A bad name does not stop the definition as long as it has some length; only an empty name ends
  // it here. The error has been reported by then.
  int nameLen = pp_check_macro_name(p, false);
  if (p + nameLen > limit) nameLen = static_cast<int>(limit - p);
  if (nameLen == 0) return nullptr;
  name.assign(p, nameLen);
  p += nameLen;
  MacroDefinition d;
  // The parenthesis must touch the name. `F(x)` has a parameter list, while `F (x)` is a macro
  // without parameters whose body is "(x)".
  if (p < limit && *p == '(') {
    p++;
    // A count of 0 or more marks a macro that takes a parameter list, so `F()` with 0 differs from
    // a plain `F`.
    d.nargs = 0;
    for (;;) {
      while (p < limit && horSpace[static_cast<unsigned char>(*p)]) p++;
      if (p >= limit) {
        pp_error("unterminated parameter list in `#define'");
        return nullptr;
      }
      // Accepted only before the first parameter. In `(a,)` the count is already 1, so the closing
      // parenthesis is read as a parameter, yields an empty name and ends in an error.
      if (*p == ')' && d.nargs == 0) {
        p++;
        break;
      }
      const char* start = p;
      bool rest = false;
      std::string param;
      // The unnamed form gets the name __VA_ARGS__, so the body search finds it like any other
      // parameter. The named form, `args...`, is handled in the other branch under its own name.
      if (S->opt.c9x && limit - p >= 3 && std::memcmp(p, "...", 3) == 0) {
        param = "__VA_ARGS__";
        rest = true;
        p += 3;
      } else {
        if (!idStart[static_cast<unsigned char>(*p)])
          pp_pedwarn("invalid character in macro parameter name");
        while (p < limit && idChar[static_cast<unsigned char>(*p)]) p++;
        param.assign(start, p);
        if (param.empty()) {
          pp_error("badly punctuated parameter list in `#define'");
          return nullptr;
        }
        if (limit - p >= 3 && std::memcmp(p, "...", 3) == 0) {
          rest = true;
          p += 3;
          if (S->opt.pedantic && !inSystemHeader())
            pp_pedwarn("ANSI C does not allow macro with variable arguments");
        }
      }
      if (param.empty()) {
        pp_error("badly punctuated parameter list in `#define'");
        return nullptr;
      }
      if (d.rest) pp_pedwarn("another parameter follows `%s'", "...");
      // `rest` is set when the name was made from "...", so only a __VA_ARGS__ written out as an
      // ordinary parameter is refused.
      if (!rest && param == "__VA_ARGS__") {
        pp_error("reserved name `%s' used as argument name in `#define'", param.c_str());
        return nullptr;
      }
      // findParam returns the first match, so a second parameter of the same name could not be
      // reached from the body.
      for (const std::string& old : d.params)
        if (old == param) {
          pp_error("duplicate argument name `%.*s' in `#define'", static_cast<int>(param.size()),
                   param.data());
          return nullptr;
        }
      if (!d.argnames.empty()) d.argnames += ", ";
      d.argnames += param;
      d.params.push_back(param);
      d.nargs++;
      if (rest) d.rest = true;
      while (p < limit && horSpace[static_cast<unsigned char>(*p)]) p++;
      if (p >= limit) {
        pp_error("unterminated parameter list in `#define'");
        return nullptr;
      }
      if (*p == ',') {
        p++;
        continue;
      }
      if (*p == ')') {
        p++;
        break;
      }
      pp_error("badly punctuated parameter list in `#define'");
      return nullptr;
    }
  } else if (p < limit && !horSpace[static_cast<unsigned char>(*p)]) {
    // strchr also finds the terminating NUL of the list, hence the extra test of `*p`. Both
    // branches only warn: `#define F+1` still defines F with the body "+1".
    if (std::strchr("!\"#%&')*+,-./:;<=>?[\\]^{|}~", *p) && *p)
      pp_warning("missing white space after `#define %.*s'", nameLen, name.c_str());
    else
      pp_pedwarn("missing white space after `#define %.*s'", nameLen, name.c_str());
  }
  if (!pp_collect_expansion(p, limit, d)) return nullptr;
  // This place is what defineFrom reports as the previous definition if the macro is later
  // redefined.
  if (const InputLevel* lv = definitionLevel()) {
    d.file = lv->nominal;
    d.line = lv->lineno;
  }
  d.predefined = predefined;
  // Nodes point at the stored definition, so it must keep its address while more are added. A
  // definition that is replaced later stays in the arena.
  MacroDefinition* stored = &S->defnArena.emplace_back(std::move(d));
  return stored;
}

// The comparable form of a definition: literal text with each run of white
// space as one blank, and a code for each reference.
std::string canonicalBody(const MacroDefinition& d) {
  // References are written by parameter number, so names do not matter: `F(a) a  +1` and `F(b) b
  // +1` both become the mark for argument 0 followed by " +1". The operator codes are included, so
  // `x##y` and `x ## y` compare as different.
  std::string raw;
  size_t pos = 0;
  for (const MacroRef& r : d.refs) {
    raw.append(d.body, pos, r.nchars - pos);
    pos = r.nchars;
    raw += '\x01';
    raw += std::to_string(r.argno);
    raw += static_cast<char>('a' + r.stringify);
    raw += static_cast<char>('a' + r.pasteBefore);
    raw += static_cast<char>('a' + r.pasteAfter);
    raw += '\x01';
  }
  raw.append(d.body, pos, std::string::npos);
  std::string out;
  bool space = false;
  for (char c : raw) {
    if (isSpaceByte(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

bool sameDefinition(const MacroDefinition& a, const MacroDefinition& b) {
  if (a.nargs != b.nargs || a.rest != b.rest) return false;
  // Under pedantic the parameter names must match too; otherwise their number and positions are
  // enough.
  if (S->opt.pedantic && a.argnames != b.argnames) return false;
  return canonicalBody(a) == canonicalBody(b);
}

// Shared path of #define and -D. A null `op` means the command line: the definition is marked as
// predefined and nothing is echoed from here. Parsing comes before the lookup, so a faulty
// definition leaves an existing macro as it was.
void defineFrom(const char* buf, const char* limit, OutputBuffer* op, const DirectiveEntry* kt) {
  bool fromFile = op != nullptr;
  if (S->pcpFile && fromFile && kt) pp_pass_through(*op, *kt, buf, limit);
  std::string name;
  MacroDefinition* d = pp_create_definition(buf, limit, !fromFile, name);
  if (!d) return;
  int len = static_cast<int>(name.size());
  int hash = pp_hash(name.data(), len, kMacroBuckets);
  MacroNode* old = pp_lookup(name.data(), len, hash);
  if (!old) {
    if (S->opt.debugOutput && fromFile && kt) pp_pass_through(*op, *kt, buf, limit);
    pp_install(name.data(), len, NodeKind::Macro, d, {}, hash);
    return;
  }
  // A built-in has no stored definition to compare, so it counts as different; the kind test must
  // come first because `defn` is null there.
  bool same = old->kind == NodeKind::Macro && sameDefinition(*old->defn, *d);
  // While the options are being read, -D may replace a constant built-in such as __STDC__ without
  // a message. Once `doneInitializing` is set, the same change is reported as a redefinition.
  bool optionOverConst = old->kind == NodeKind::Const && !S->doneInitializing;
  if (!same && !optionOverConst) {
    if (S->opt.debugOutput && fromFile && kt) pp_pass_through(*op, *kt, buf, limit);
    pp_pedwarn("`%.*s' redefined", len, name.data());
    if (old->kind == NodeKind::Macro)
      pp_pedwarn_with_file_and_line(old->defn->file.data(), old->defn->file.size(),
                                    old->defn->line,
                                    "this is the location of the previous definition");
  }
  // The existing node is changed in place, which keeps its chain links and the pointers held to
  // it. This also happens when both definitions are equal, so the recorded place moves to the
  // newer one.
  old->kind = NodeKind::Macro;
  old->defn = d;
}

InputLevel* pushOptionLevel(const char* name) {
  InputLevel* lv = pushLevel(LevelKind::Temp);
  lv->hasFname = true;
  lv->fname = name;
  lv->nominal = name;
  lv->lineno = 1;
  lv->text.assign(1, '\0');
  lv->buf = lv->p = lv->text.data();
  lv->limit = lv->buf;
  return lv;
}

}  // namespace

void pp_do_define(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& kt) {
  defineFrom(buf, limit, &op, &kt);
}

void pp_do_define_option(const char* buf, const char* limit) {
  defineFrom(buf, limit, nullptr, nullptr);
}

// Rewrites the option as the text that would follow #define: `FOO` becomes "FOO 1" and `F(x)=x+1`
// becomes "F(x) x+1". The part before the = is checked first, so a malformed option defines
// nothing.
void pp_define_option(const char* text) {
  InputLevel* lv = pushOptionLevel("*Initialization*");
  const char* p = text;
  int len = identLength(p);
  const char* q = p + len;
  bool ok = len > 0;
  if (ok && *q == '(') {
    q++;
    while (*q && (idChar[static_cast<unsigned char>(*q)] || *q == ',' ||
                  horSpace[static_cast<unsigned char>(*q)]))
      q++;
    if (*q == ')')
      q++;
    else
      ok = false;
  }
  if (ok && *q != '\0' && *q != '=') ok = false;
  if (!ok) {
    pp_error("malformed option `-D %s'", text);
    popLevel();
    return;
  }
  std::string line(text, q);
  if (*q == '\0') {
    line += " 1";
  } else {
    line += ' ';
    const char* r = q + 1;
    while (*r) {
      // Joined lines are spliced only outside constants; the branch below copies a quoted part as
      // it stands, escapes included.
      if (r[0] == '\\' && r[1] == '\n') {
        r += 2;
        continue;
      }
      if (*r == '"' || *r == '\'') {
        char quote = *r;
        line += *r++;
        while (*r && *r != quote) {
          if (*r == '\\' && r[1]) line += *r++;
          line += *r++;
        }
        if (*r) line += *r++;
        continue;
      }
      line += *r++;
    }
  }
  if (S->opt.debugOutput && S->outbuf) {
    static const DirectiveEntry defineEntry = {6, "define", pp_do_define, DirKind::Define};
    // The leading blank is needed because pp_pass_through writes the text straight after the
    // directive's name.
    std::string shown = cat({" ", line});
    pp_output_line_marker(lv, *S->outbuf, false, 0);
    pp_pass_through(*S->outbuf, defineEntry, shown.data(), shown.data() + shown.size());
  }
  pp_do_define_option(line.data(), line.data() + line.size());
  popLevel();
}

void pp_undef_option(const char* text) {
  InputLevel* lv = pushOptionLevel("*undef*");
  static const DirectiveEntry undefEntry = {5, "undef", pp_do_undef, DirKind::Undef};
  if (S->opt.debugOutput && S->outbuf) {
    std::string shown = std::string(" ") + text;
    pp_output_line_marker(lv, *S->outbuf, false, 0);
    pp_pass_through(*S->outbuf, undefEntry, shown.data(), shown.data() + shown.size());
  }
  // pp_do_undef needs an output buffer, but the echo has already been written above, so whatever
  // it puts in this one is dropped.
  OutputBuffer scratch(16);
  pp_do_undef(text, text + std::strlen(text), scratch, undefEntry);
  popLevel();
}

// ---- built-ins ----

namespace {

struct Builtin {
  const char* name;
  NodeKind kind;
};
// These are installed without a value; pp_special_symbol works out their text at each use.
constexpr Builtin kSpecials[] = {
    {"__LINE__", NodeKind::Line},
    {"__DATE__", NodeKind::Date},
    {"__FILE__", NodeKind::File},
    {"__BASE_FILE__", NodeKind::BaseFile},
    {"__INCLUDE_LEVEL__", NodeKind::IncludeLevel},
    {"__VERSION__", NodeKind::Version},
    {"__SIZE_TYPE__", NodeKind::SizeType},
    {"__PTRDIFF_TYPE__", NodeKind::PtrdiffType},
    {"__WCHAR_TYPE__", NodeKind::WcharType},
    {"__USER_LABEL_PREFIX__", NodeKind::UserLabelPrefix},
    {"__REGISTER_PREFIX__", NodeKind::RegisterPrefix},
    {"__IMMEDIATE_PREFIX__", NodeKind::ImmediatePrefix},
    {"__TIME__", NodeKind::Time},
};

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Null means the system clock. This lives outside the run state, so replacing that state does not
// undo a clock that was set.
time_t (*g_clock)() = nullptr;

// The time is read once per run state, so __DATE__ and __TIME__ come from the same moment and do
// not change during a long run.
const struct tm& timestamp() {
  if (!S->haveTimestamp) {
    time_t now = g_clock ? g_clock() : time(nullptr);
    localtime_r(&now, &S->timestamp);
    S->haveTimestamp = true;
  }
  return S->timestamp;
}

std::string dateText() {
  const struct tm& t = timestamp();
  char buf[64];
  // The day is padded with a blank to two places, as in "Jan  5 2024".
  snprintf(buf, sizeof buf, "%s %2d %4d", kMonths[t.tm_mon % 12], t.tm_mday, t.tm_year + 1900);
  return buf;
}

std::string timeText() {
  const struct tm& t = timestamp();
  char buf[64];
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

// `line` must begin with a blank, since it follows "#define" directly. The marker refers to level
// 0, so the main level must have been pushed.
void listBuiltin(OutputBuffer& op, const std::string& line) {
  pp_output_line_marker(&S->levels[0], op, false, 0);
  ensureLineStart(op);
  op.write("#define");
  op.write(line);
  op.put('\n');
  op.lineno++;
}

}  // namespace

void pp_set_clock_impl(time_t (*clock)()) { g_clock = clock; }

// Runs after the output buffer, main level, base file name and wide-character type are set,
// because the listing reads them, and before -U and -D, so that those options can change what is
// installed here.
void pp_init_builtins() {
  for (const Builtin& b : kSpecials) pp_install(b.name, -1, b.kind, nullptr, {}, -1);
  if (!S->opt.traditional) {
    pp_install("__STDC__", -1, NodeKind::Const, nullptr, "1", -1);
    pp_install("__STDC_VERSION__", -1, NodeKind::Const, nullptr, "199409L", -1);
  }
  pp_install("__HAVE_BUILTIN_SETJMP__", -1, NodeKind::Const, nullptr, "1", -1);
  if (S->opt.debugOutput) {
    OutputBuffer& op = *S->outbuf;
    std::string quoted;
    listBuiltin(op, cat({" __BASE_FILE__ \"", S->baseFile, "\""}));
    listBuiltin(op, cat({" __VERSION__ \"", kVersion, "\""}));
    listBuiltin(op, " __SIZE_TYPE__ long unsigned int");
    listBuiltin(op, " __PTRDIFF_TYPE__ long int");
    listBuiltin(op, cat({" __WCHAR_TYPE__ ", S->wcharType}));
    listBuiltin(op, cat({" __DATE__ \"", dateText(), "\""}));
    listBuiltin(op, cat({" __TIME__ \"", timeText(), "\""}));
    if (!S->opt.traditional) listBuiltin(op, " __STDC__ 1");
    if (S->opt.objc) listBuiltin(op, " __OBJC__ 1");
  }
}

void pp_special_symbol(MacroNode* node, OutputBuffer& op) {
  const InputLevel* file = nullptr;
  // Levels that are not files are skipped, so __LINE__ met inside an expansion gives the line of
  // the file around it.
  for (int i = S->top; i >= 0; i--)
    if (S->levels[i].isFile()) {
      file = &S->levels[i];
      break;
    }
  if (!file && node->kind != NodeKind::Const) {
    pp_error("pp error: not in any file?!");
    return;
  }
  std::string text;
  switch (node->kind) {
    case NodeKind::Line:
      text = std::to_string(file->lineno);
      break;
    case NodeKind::File:
      if (file->nominal.empty())
        text = "\"\"";
      else
        pp_quote_string(text, file->nominal);
      break;
    case NodeKind::BaseFile:
      pp_quote_string(text, S->baseFile);
      break;
    case NodeKind::IncludeLevel: {
      int files = 0;
      for (int i = 0; i <= S->top; i++)
        if (S->levels[i].isFile()) files++;
      // The main file is level 0: with two nested includes open, three file levels are counted and
      // the result is 2.
      text = std::to_string(files - 1);
      break;
    }
    case NodeKind::Date:
      text = cat({"\"", dateText(), "\""});
      break;
    case NodeKind::Time:
      text = cat({"\"", timeText(), "\""});
      break;
    case NodeKind::Version:
      text = cat({"\"", kVersion, "\""});
      break;
    case NodeKind::SizeType:
      text = "long unsigned int";
      break;
    case NodeKind::PtrdiffType:
      text = "long int";
      break;
    case NodeKind::WcharType:
      text = S->wcharType;
      break;
    case NodeKind::UserLabelPrefix:
      text = S->opt.userLabelPrefix;
      break;
    case NodeKind::RegisterPrefix:
    case NodeKind::ImmediatePrefix:
      break;
    case NodeKind::Const:
      text = node->value;
      break;
    default:
      pp_error("pp error: invalid special hash type");
      pp_internal_error("pp", __LINE__);
  }
  // Inside a condition the result depends on this value, so it goes into the -pcp record.
  // Constants are written there as #define lines; the other kinds handled here make pp_pcp_note
  // report an error.
  if (S->inIfCondition && S->pcpFile) pp_pcp_note(node, node->name);
  op.write(text);
}

// ---- listings ----

void pp_dump_macro(std::string& out, const MacroNode* node) {
  const MacroDefinition& d = *node->defn;
  out += "#define ";
  out += node->name;
  if (d.nargs >= 0) {
    out += '(';
    out += d.argnames;
    out += ')';
  }
  out += ' ';
  static const char* const kStringify[] = {"", "#", "# ", "%:", "%: "};
  static const char* const kPasteBefore[] = {"", "##", "## ", "%:%:", "%:%: "};
  static const char* const kPasteAfter[] = {"", "##", " ##", "%:%:", " %:%:"};
  size_t pos = 0;
  bool pasteAfterJustWritten = false;
  for (const MacroRef& r : d.refs) {
    bool literalBefore = static_cast<size_t>(r.nchars) > pos;
    out.append(d.body, pos, r.nchars - pos);
    pos = r.nchars;
    if (!S->opt.traditional) {
      out += kStringify[r.stringify];
      if (r.pasteBefore) {
        // A ## between two parameters is stored twice, as pasteAfter of the left and pasteBefore
        // of the right. For `x ## y` the left one has already written "x ##", so only the blank is
        // added here; printing the operator again would change the macro.
        if (pasteAfterJustWritten && !literalBefore) {
          if (r.pasteBefore == 2 || r.pasteBefore == 4) out += ' ';
        } else {
          out += kPasteBefore[r.pasteBefore];
        }
      }
    }
    out += d.params[r.argno];
    pasteAfterJustWritten = false;
    if (!S->opt.traditional && r.pasteAfter) {
      out += kPasteAfter[r.pasteAfter];
      pasteAfterJustWritten = true;
    }
  }
  out.append(d.body, pos, std::string::npos);
  out += '\n';
}

// Goes through the buckets in order, newest node first within each, so the listing does not follow
// the order of definition. Built-ins are left out because they have no definition to print.
void pp_dump_all_macros() {
  std::string out;
  for (MacroNode* bucket : S->macroTable)
    for (MacroNode* n = bucket; n; n = n->next)
      if (n->kind == NodeKind::Macro) pp_dump_macro(out, n);
  writeToFd(1, out.data(), out.size(), "stdout");
}

// A null `node` means that the name was not defined when it was tested, which is recorded as
// #undef.
void pp_pcp_note(MacroNode* node, std::string_view name) {
  if (!S->pcpFile) return;
  std::string line;
  if (!node) {
    line = cat({"#undef ", name, "\n"});
  } else if (node->kind == NodeKind::Macro) {
    // Only a macro from the command line is written with its body; one defined by a directive is
    // noted as #undef, just like an undefined name.
    if (node->defn->predefined)
      pp_dump_macro(line, node);
    else
      line = cat({"#undef ", name, "\n"});
  } else if (node->kind == NodeKind::Const) {
    line = cat({"#define ", node->name, " ", node->value, "\n"});
  } else {
    pp_error("Predefined macro `%s' used inside `#if' during precompilation", node->name.c_str());
    return;
  }
  fputs(line.c_str(), S->pcpFile);
}

void pp_pass_through(OutputBuffer& op, const DirectiveEntry& kt, const char* buf,
                     const char* limit) {
  if (S->suppressOutput) return;
  // A directive must start its own line, so an unfinished one is closed first. Each newline
  // written here is matched in `lineno` to keep the buffer's line count in step with its text.
  if (op.len && op.buf[op.len - 1] != '\n') {
    op.put('\n');
    op.lineno++;
  }
  op.put('#');
  op.write(kt.name, kt.length);
  op.write(buf, limit - buf);
  op.put('\n');
  op.lineno++;
}

}  // namespace pp

void pp_set_clock(time_t (*clock)()) { pp::pp_set_clock_impl(clock); }
