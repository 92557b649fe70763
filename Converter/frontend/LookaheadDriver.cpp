// The lookahead driver: one observe call per delivered token, a switch on
// its code. Each lookahead gets its own recogniser, committed only when it
// recognised what the place calls for.
#include "Converter/frontend/LookaheadDriver.h"

#include "Converter/frontend/Lookahead.h"
#include "Converter/frontend/TokenBuffer.h"
#include "Converter/frontend/TokenCodes.h"

using namespace CpppTok;

void CpppLookaheadDriver::reset() {
  construct_ = FileScope;
  saved_.clear();
  nextConstruct_ = Block;
  parenDepth_ = 0;
  conditionOpen_ = false;
  lastCode_ = 0;
}

int32_t CpppLookaheadDriver::peek(int32_t offset) { return buffer_.classify(offset); }

void CpppLookaheadDriver::pushConstruct(int32_t next) {
  saved_.push_back(construct_);
  construct_ = next;
  nextConstruct_ = Block;
}

void CpppLookaheadDriver::observe(int32_t a, int32_t code) {
  int32_t b = a + 1, c = a + 2;
  int32_t previous = lastCode_;
  lastCode_ = code;
  switch (code) {
    case '(':
      if (parenDepth_++ == 0)
        conditionOpen_ = previous == If || previous == While || previous == For || previous == Switch;
      // After a name that is not a type the "(" opens an argument list (or a
      // declarator's parameters, which the declaration's own scan marked):
      // no type-id can stand there, so "take(Pair())" passes a temporary.
      if (previous != OtherName) startParenthesis(b, previous);
      break;
    case ')':
      if (parenDepth_ > 0) --parenDepth_;
      // Only the ")" of a condition or a for header can be followed by a
      // statement; after any other ")" (a placement list, a cast, a call)
      // the expression goes on, and "new (raw) Pair(2, 3)" must not be
      // taken for a declaration of Pair.
      if (parenDepth_ == 0) {
        if (construct_ == Block && conditionOpen_) buffer_.setRestart();
        conditionOpen_ = false;
      }
      break;
    case ';':
      buffer_.setRestart();
      nextConstruct_ = Block;
      break;
    case '{':
      pushConstruct(nextConstruct_);
      buffer_.setRestart();
      break;
    case '}': {
      int32_t left = construct_;
      if (!saved_.empty()) {
        construct_ = saved_.back();
        saved_.pop_back();
      } else {
        construct_ = FileScope;
      }
      nextConstruct_ = Block;
      if (left != ClassBody) buffer_.setRestart();
      break;
    }
    case Case: {
      int32_t k = findCaseColon(a);
      if (k > 0) startDeclaration(k + 1);
      break;
    }
    case Catch:
      if (peek(b) == '(') startHandler(c);
      break;
    case Default:
    case Private:
    case Protected:
    case Public:
      if (peek(b) == ':') startDeclaration(c);
      break;
    case Enum:
      if ((peek(b) == OtherName && peek(c) == '{') || peek(b) == '{') nextConstruct_ = EnumBody;
      break;
    case For:
      if (peek(b) == '(') startDeclaration(c);
      break;
    case New:
      checkNewParens(b);
      break;
    case Template:
      if (peek(b) == '<') {
        pushConstruct(TemplateParams);
        startTemplateParams(c);
      }
      break;
    case TemplateName:
      if (peek(b) == '<') {
        pushConstruct(TemplateArgs);
        startTemplateArgs(c);
      }
      break;
    case ExternLinkage:
      if (peek(c) == '{')
        nextConstruct_ = LinkageBlock;
      else
        startDeclaration(c);
      break;
    case TemplateClose:
      if (construct_ == TemplateParams || construct_ == TemplateArgs) {
        startDeclaration(b);
        construct_ = saved_.empty() ? FileScope : saved_.back();
        if (!saved_.empty()) saved_.pop_back();
        nextConstruct_ = Block;
      }
      break;
    case ClassDefMarker:
      nextConstruct_ = ClassBody;
      break;
    case AsmLine:
    case Else:
    case PragmaStart:
    case PragmaEnd:
    case PragmaCStart:
    case PragmaCEnd:
      buffer_.setRestart();
      break;
    default:
      break;
  }
}

void CpppLookaheadDriver::startDeclaration(int32_t a) {
  if (construct_ == EnumBody) return;
  CpppLookahead lookahead(buffer_);
  int32_t stop = -1;
  switch (construct_) {
    case Block:
      while (lookahead.peek(a) == OtherName && lookahead.peek(a + 1) == ':') a += 2;
      stop = lookahead.scanDeclaration(a, false, true, false);
      break;
    case ClassBody:
      stop = lookahead.scanDeclaration(a, true, false, true);
      break;
    default:
      stop = lookahead.scanDeclaration(a, true, false, false);
      break;
  }
  if (stop < 0) {
    markBrokenDeclarator(lookahead, a);
    return;
  }
  int32_t code = lookahead.peek(stop);
  if (code == ';' || code == 0 || (code == '{' && construct_ != Block)) {
    lookahead.commit();
    if (code == '{') buffer_.insert(a, FunctionDefMarker);
  } else {
    const uint64_t before = buffer_.markersInserted();
    markBrokenDeclarator(lookahead, a);
    if (construct_ != Block && stop > a) markDefinitionAt(stop + static_cast<int32_t>(buffer_.markersInserted() - before));
  }
}

// A declaration broken off where a function definition starts (its ';'
// left out: int count = 0 int next() { ... }): the definition gets its
// marker all the same, so that the parser's recovery reads it whole
// instead of taking its body's statements for declarations.
void CpppLookaheadDriver::markDefinitionAt(int32_t a) {
  CpppLookahead lookahead(buffer_);
  int32_t stop = lookahead.scanDeclaration(a, true, true, construct_ == ClassBody);
  if (stop < 0 || lookahead.peek(stop) != '{') return;
  lookahead.commit();
  buffer_.insert(a, FunctionDefMarker);
}

// Outside a block a declaration is the only thing that can start with
// declaration specifiers. When what follows them is no declarator the
// recogniser failed, and without a declarator marker the parser would
// report the first token after the specifiers; with it, the parser reports
// the token inside the declarator where it broke (char * xdata ;).
void CpppLookaheadDriver::markBrokenDeclarator(CpppLookahead& lookahead, int32_t a) {
  if (construct_ == Block) return;
  int32_t end = lookahead.specifiersEnd(a);
  if (end <= a) return;
  switch (lookahead.peek(end)) {
    case '*': case '&': case '(': case '~': case OtherName: case Operator: case MemberPointerMarker:
    case QualMemberMarker:
      buffer_.insert(end, DeclaratorMarker);
      break;
    default:
      break;
  }
}

void CpppLookaheadDriver::startHandler(int32_t a) {
  CpppLookahead lookahead(buffer_);
  int32_t end = lookahead.paramDecl(a);
  if (end >= 0 && lookahead.peek(end) == ')') lookahead.commit();
}

void CpppLookaheadDriver::startTemplateParams(int32_t a) {
  for (;;) {
    CpppLookahead lookahead(buffer_);
    int32_t end = lookahead.paramDecl(a);
    if (end < 0) return;
    int32_t code = lookahead.peek(end);
    if (code != ')' && code != ',' && code != '>' && code != TemplateClose) return;
    uint64_t before = buffer_.markersInserted();
    lookahead.commit();
    if (code != ',') return;
    a = end + static_cast<int32_t>(buffer_.markersInserted() - before) + 1;
  }
}

// A type-id ending in "()" could also be a temporary: it is a cast only
// when an operand follows it, so before ")", ",", ";" and the like
// "(Pair())" is a parenthesised temporary. After sizeof and new the
// parentheses hold a type-id whatever follows. (The token after the ")" is
// looked at only in that case: scanning it makes its literal node early.)
void CpppLookaheadDriver::startParenthesis(int32_t a, int32_t previous) {
  CpppLookahead lookahead(buffer_);
  int32_t end = lookahead.typeId(a);
  if (end < 0 || lookahead.peek(end) != ')') return;
  bool endsInEmptyParameters = end >= 2 && lookahead.peek(end - 1) == ')' && lookahead.peek(end - 2) == '(';
  if (endsInEmptyParameters && previous != Sizeof && previous != New) {
    switch (lookahead.peek(end + 1)) {
      case ')': case ',': case ';': case ']': case '}': case '?': case ':':
        return;
      default:
        break;
    }
  }
  lookahead.commit();
}

void CpppLookaheadDriver::startTemplateArgs(int32_t a) {
  CpppLookahead lookahead(buffer_);
  for (;;) {
    int level = lookahead.newLevel();
    int32_t end = lookahead.typeId(a);
    int32_t code = end >= 0 ? lookahead.peek(end) : -1;
    if (code == ',' || code == '>' || code == TemplateClose) {
      lookahead.accept(level);
    } else {
      lookahead.reject(level);
      int nested = 0, parens = 0;
      for (end = a;; ++end) {
        code = lookahead.peek(end);
        if (code <= 0 || code == ';' || code == '{' || code == '}') return;
        if (code == TemplateName && lookahead.peek(end + 1) == '<') ++nested;
        if (code == '(') ++parens;
        if (code == ')' && --parens < 0) return;
        if (nested == 0 && parens == 0 && (code == ',' || code == '>' || code == TemplateClose)) break;
        if ((code == '>' || code == TemplateClose) && nested > 0 && parens == 0) --nested;
      }
    }
    if (code == ',') {
      a = end + 1;
      continue;
    }
    lookahead.commit();
    return;
  }
}

// A "(" after "new" opens a placement list unless a type follows in it:
// declaration specifiers ending at ")", or a type-id with an abstract
// declarator ending at ")" (new (int *) allocates a pointer; its marker is
// committed when the "(" itself is delivered).
void CpppLookaheadDriver::checkNewParens(int32_t a) {
  if (peek(a) != '(') return;
  CpppLookahead lookahead(buffer_);
  if (lookahead.typeInParens(a + 1) >= 0) return;
  int32_t end = lookahead.typeId(a + 1);
  if (end >= 0 && lookahead.peek(end) == ')') return;
  buffer_.insert(a, NewParenMarker);
}

int32_t CpppLookaheadDriver::findCaseColon(int32_t a) {
  int depth = 0, pending = 0;
  for (int32_t k = a + 1;; ++k) {
    int32_t code = peek(k);
    if (code <= 0 || code == ';' || code == '{') return -1;
    if (code == '(') ++depth;
    if (code == ')' && --depth < 0) return -1;
    if (depth == 0 && code == '?') ++pending;
    if (depth == 0 && code == ':') {
      if (pending == 0) return k;
      --pending;
    }
  }
}
