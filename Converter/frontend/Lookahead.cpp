// The declaration recogniser. Each function reads classified tokens through
// peek (which caches the last answer, as the recognisers ask for the same
// token repeatedly) and returns the offset after what it recognised, or -1.
// Nothing is reported: a failed recognition leaves the decision to the
// parser.
#include "Converter/frontend/Lookahead.h"

#include <algorithm>

#include "Converter/frontend/DeclContext.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/TokenBuffer.h"
#include "Converter/frontend/TokenCodes.h"

using namespace CpppTok;

namespace {

bool isPlainSpecifier(int32_t c) {
  switch (c) {
    case Auto: case Const: case Extern: case Alien: case Friend: case Register: case Static:
    case Typedef: case Virtual: case Volatile:
      return true;
    default:
      return c >= Bdata && c <= Inline;
  }
}

bool isMemorySpace(int32_t c) { return c >= Bdata && c <= Xdata; }

bool isClassKey(int32_t c) { return c == ClassKey || c == Enum || c == StructKey || c == UnionKey; }

bool isTypeNameStart(int32_t c) {
  return c == TypeName || c == EnumName || c == TemplateName || c == QualEnumMarker || c == QualTypeMarker;
}

}  // namespace

// ---------------------------------------------------------------- edit log

// The first edit that may belong to level L or above.
static std::size_t tailStart(const std::vector<std::size_t>& starts, int level) {
  return level > 0 && static_cast<std::size_t>(level) < starts.size() ? starts[static_cast<std::size_t>(level)] : 0;
}

void CpppLookahead::accept(int level) {
  for (std::size_t i = tailStart(levelStart_, level); i < edits_.size(); ++i)
    if (edits_[i].level >= level) edits_[i].level = level - 1;
  level_ = level - 1;
}

void CpppLookahead::reject(int level) {
  for (std::size_t i = tailStart(levelStart_, level); i < edits_.size(); ++i)
    if (edits_[i].level >= level) edits_[i].level = -1;
  level_ = level - 1;
}

void CpppLookahead::commit() {
  CpppScratch<CpppTokenEdit, CpppLookahead> acceptedList;
  std::vector<CpppTokenEdit>& accepted = *acceptedList;
  for (CpppLookaheadEdit& edit : edits_) {
    if (edit.level != 0) continue;
    accepted.push_back({edit.offset, edit.code, edit.insert});
    edit.level = -2;
  }
  buffer_.applyEdits(accepted);
  cachedOffset_ = -1;
}

// ---------------------------------------------------------------- tokens

int32_t CpppLookahead::peek(int32_t offset) {
  if (offset < 0) return -1;
  if (offset == cachedOffset_ && buffer_.editCount() == cachedEdits_) return cachedCode_;
  cachedCode_ = buffer_.classify(offset);
  cachedOffset_ = offset;
  cachedEdits_ = buffer_.editCount();
  return cachedCode_;
}

CpppParseValue CpppLookahead::peekValue(int32_t offset) {
  CpppParseValue value;
  peek(offset);
  buffer_.peek(offset, &value);
  return value;
}

// ---------------------------------------------------------------- specifiers

int32_t CpppLookahead::declSpecifiers(int32_t at, int32_t& lastName) {
  bool typeSeen = false;
  lastName = -1;
  for (;;) {
    int32_t c = peek(at);
    if (isPlainSpecifier(c)) {
      lastName = -1;
      ++at;
    } else if (c == ClassDefMarker) {
      ++at;
    } else if (isSimpleTypeKeyword(c)) {
      typeSeen = true;
      lastName = -1;
      ++at;
    } else if (isClassKey(c)) {
      lastName = -1;
      at = classSpecifier(at + 1);
      if (at < 0) return -1;
      typeSeen = true;
    } else if (c == Explicit) {
      if (typeSeen) return at;
      lastName = at++;
    } else if (c == Scope) {
      if (typeSeen) {
        lastName = -1;
        return at;
      }
      if (!isTypeNameStart(peek(at + 1))) return at;
      lastName = at++;
    } else if (c == EnumName) {
      if (typeSeen) {
        lastName = -1;
        return at;
      }
      lastName = at++;
      typeSeen = true;
    } else if (c == TypeName || c == TemplateName || c == QualTypeMarker) {
      if (typeSeen) return at;
      lastName = at;
      at = skipTypeName(at);
      if (at < 0) return -1;
      typeSeen = true;
    } else if (c == QualEnumMarker) {
      if (typeSeen) {
        lastName = -1;
        return at;
      }
      lastName = at;
      at = passToEnumName(at);
      if (at < 0) return -1;
      typeSeen = true;
    } else {
      return at;
    }
  }
}

int32_t CpppLookahead::typeSpecifiers(int32_t at) {
  bool typeSeen = false;
  for (;;) {
    int32_t c = peek(at);
    if (isClassKey(c)) {
      at = classSpecifier(at + 1);
      if (at < 0) return -1;
      typeSeen = true;
    } else if (c == Scope && isTypeNameStart(peek(at + 1)) && !typeSeen) {
      ++at;
    } else if ((c == TypeName || c == TemplateName || c == QualTypeMarker) && !typeSeen) {
      at = skipTypeName(at);
      if (at < 0) return -1;
      typeSeen = true;
    } else if (c == EnumName && !typeSeen) {
      ++at;
      typeSeen = true;
    } else if (c == QualEnumMarker && !typeSeen) {
      at = passToEnumName(at);
      if (at < 0) return -1;
      typeSeen = true;
    } else if (isSimpleTypeKeyword(c)) {
      ++at;
      typeSeen = true;
    } else if (c == Const || c == Volatile || c == ClassDefMarker || (c >= Bdata && c <= Xdata)) {
      ++at;
    } else {
      return typeSeen ? at : -1;
    }
  }
}

// A qualified enumeration name after its 364 marker: the offset after the
// enumeration name, or -1.
int32_t CpppLookahead::passToEnumName(int32_t at) {
  while (peek(at) != EnumName) {
    if (peek(at) <= 0) return -1;
    ++at;
  }
  return at + 1;
}

int32_t CpppLookahead::skipTypeName(int32_t at) {
  int32_t c = peek(at);
  if (c == TypeName) return at + 1;
  if (c == TemplateName) {
    int nested = 0;
    for (int32_t k = at + 1;; ++k) {
      int32_t t = peek(k);
      if (t == ';' || t == '}' || t <= 0) return -1;
      if (t == TemplateName && peek(k + 1) == '<') ++nested;
      if (t == TemplateClose) {
        if (nested <= 1) return k + 1;
        --nested;
      }
      if (k == at + 1 && t == '<') nested = 1;
    }
  }
  if (c == QualTypeMarker) {
    if (!enter()) return -1;
    int32_t k = skipTypeName(at + 1);
    while (k >= 0 && peek(k) == ClassScope) k = skipTypeName(k + 1);
    leave();
    return k;
  }
  return -1;
}

namespace {

// The first token of a base specifier.
bool startsBase(int32_t code) {
  return code == Public || code == Protected || code == Private || code == Virtual || code == TypeName ||
         code == TemplateName || code == QualTypeMarker || code == Scope || code == OtherName;
}

}  // namespace

int32_t CpppLookahead::classSpecifier(int32_t at) {
  int32_t c = peek(at);
  if (c != '{') {
    if (c == EnumName || c == OtherName)
      ++at;
    else if ((at = skipTypeName(at)) < 0)
      return -1;
    // A base list (not a bit field's width): the definition's body follows
    // it. In a class body a named class with a base would otherwise read
    // as an unnamed bit field.
    if (peek(at) == ':' && startsBase(peek(at + 1))) {
      int32_t k = at + 2;
      for (int32_t t = peek(k); t > 0 && t != '{' && t != ';' && t != '}'; t = peek(++k)) {
      }
      if (peek(k) == '{') at = k;
    }
    if (peek(at) != '{') return at;
  }
  // The body is passed over by its braces, read as scanned: classifying
  // its names here, in the scope around the class, is work the body's own
  // declarations do again in the class's scope once the "{" is delivered
  // (which clears these classifications), and a class nested n deep was
  // classified n times.
  int depth = 0;
  for (;; ++at) {
    int32_t t = buffer_.peek(at);
    if (t <= 0) return -1;
    if (t == '{') ++depth;
    if (t == '}' && --depth == 0) return at + 1;
  }
}

// ---------------------------------------------------------------- declarators

int32_t CpppLookahead::declarator(int32_t at) {
  if (!enter()) {
    leave();
    return -1;
  }
  at = skipPtrOperators(at);
  CpppDeclContext* memberScope = nullptr;
  if (at >= 0) {
    if (peek(at) == '(') {
      at = declarator(at + 1);
      at = (at >= 0 && peek(at) == ')') ? at + 1 : -1;
    } else {
      int32_t id = at;
      at = declaratorId(at);
      memberScope = qualifiedMemberScope(id, at);
    }
  }
  if (at >= 0) {
    // The parameters of a member named K::f are read in K's scope, where
    // K's nested types are type names, as the parser reads them.
    CpppDeclContext* outer = memberScope ? CpppDecl::replaceCurrentDeclContext(memberScope) : nullptr;
    at = declaratorSuffixes(at);
    if (memberScope) CpppDecl::replaceCurrentDeclContext(outer);
  }
  leave();
  return at;
}

// The class scope of a qualified declarator id from `id` to `end` (the
// context its last name was looked up in), or null for a plain one.
CpppDeclContext* CpppLookahead::qualifiedMemberScope(int32_t id, int32_t end) {
  if (end <= id + 1 || peek(id) != QualMemberMarker) return nullptr;
  CpppAst* node = peekValue(end - 1).node;
  auto* name = node ? dynamic_cast<CpppAst_SimpleName*>(node->getSimpleName()) : nullptr;
  if (!name) return nullptr;
  auto* context = static_cast<CpppDeclContext*>(name->declScope);
  return context && context->kind == 5 && context != CpppDecl::currentDeclContext() ? context : nullptr;
}

// Memory spaces pass too: after "*" one says where the pointer lives, and
// right after "(" one is the space of the pointee (void (code *)(void)).
int32_t CpppLookahead::skipPtrOperators(int32_t at) {
  for (;;) {
    int32_t c = peek(at);
    if (c == '*' || c == '&' || c == Const || c == Volatile || isMemorySpace(c)) {
      ++at;
    } else if (c == MemberPointerMarker) {
      while (peek(at) != '*') {
        if (peek(at) <= 0) return -1;
        ++at;
      }
      ++at;
    } else {
      return at;
    }
  }
}

int32_t CpppLookahead::declaratorId(int32_t at) {
  int32_t c = peek(at);
  if (c == QualMemberMarker) {
    for (++at;; ++at) {
      c = peek(at);
      if (c == '~' || c == Operator || c == ConstructorName) break;
      if (c == OtherName) return at + 1;
      if (c == ';' || c == '}' || c <= 0) return -1;
    }
  }
  if (c == '~') return skipTypeName(at + 1);
  if (c == Operator) {
    int32_t end = conversionType(at + 1);
    return end >= 0 ? end : operatorSymbol(at + 1);
  }
  if (c == ConstructorName || c == OtherName) return at + 1;
  if (c == QualEnumMarker) {
    return passToEnumName(at);
  }
  at = skipTypeName(at);
  if (at >= 0 && peek(at) == ClassScope) {
    if (!enter()) {
      leave();
      return -1;
    }
    at = declaratorId(at + 1);
    leave();
  }
  return at;
}

int32_t CpppLookahead::operatorSymbol(int32_t at) {
  int32_t c = peek(at);
  if ((c == '(' && peek(at + 1) == ')') || (c == '[' && peek(at + 1) == ']')) return at + 2;
  switch (c) {
    case '!': case '%': case '&': case '*': case '+': case ',': case '-': case '/': case '<':
    case '=': case '>': case '^': case '|': case '~': case Delete: case New: case Arrow:
      return at + 1;
    default:
      return c >= OperatorNew && c <= MinusMinus ? at + 1 : -1;
  }
}

int32_t CpppLookahead::conversionType(int32_t at) {
  int32_t start = at;
  for (;;) {
    int32_t c = peek(at);
    if (isClassKey(c)) {
      int32_t end = classSpecifier(at + 1);
      if (end < 0) break;
      at = end;
    } else if (c == Scope && (peek(at + 1) == QualTypeMarker || peek(at + 1) == QualEnumMarker)) {
      ++at;
    } else if (isSimpleTypeKeyword(c) || c == Const || c == Volatile || c == EnumName) {
      ++at;
    } else if (c == QualEnumMarker) {
      at = passToEnumName(at);
      if (at < 0) return -1;
    } else if (c == QualTypeMarker || c == TypeName || c == TemplateName) {
      int32_t end = skipTypeName(at);
      if (end < 0) break;
      at = end;
    } else {
      break;
    }
  }
  if (at == start) return -1;
  return skipPtrOperators(at);
}

int32_t CpppLookahead::declaratorSuffixes(int32_t at) {
  for (;;) {
    int32_t c = peek(at);
    if (c == '[') {
      int depth = 0;
      for (;; ++at) {
        int32_t t = peek(at);
        if (t <= 0) return -1;
        if (t == '[') ++depth;
        if (t == ']' && --depth == 0) break;
      }
      ++at;
    } else if (c == '(') {
      int32_t close = paramList(at + 1);
      if (close >= 0 && peek(close) == 0) return close;  // cut short by the end of input
      if (close < 0 || peek(close) != ')') return at;
      at = close + 1;
      bool attributeSeen = false;
      for (;;) {
        int32_t t = peek(at);
        if (t == Const || t == Volatile || t == Small || t == Compact || t == Large || t == Reentrant) {
          ++at;
        } else if (t == Throw && peek(at + 1) == '(') {
          int depth = 0;
          for (++at;; ++at) {
            int32_t u = peek(at);
            if (u <= 0) return -1;
            if (u == '(') ++depth;
            if (u == ')' && --depth == 0) break;
          }
          ++at;
        } else if ((t == Task || t == Using || t == Interrupt) && !attributeSeen) {
          attributeSeen = true;
          at = t == Task ? taskSpec(at) : t == Using ? usingSpec(at) : interruptSpec(at);
          if (at < 0) return -1;
        } else {
          break;
        }
      }
    } else {
      return at;
    }
  }
}

int32_t CpppLookahead::paramList(int32_t at) {
  // A list that failed here fails again: T(T(T(x))) asks each inner list
  // from both the declarator and the abstract declarator, which without
  // this memo costs 2^depth.
  if (buffer_.editCount() != failedListsEdits_) {
    failedLists_.clear();
    failedListsEdits_ = buffer_.editCount();
  }
  if (auto known = failedLists_.find(at); known != failedLists_.end() && depth_ >= known->second) return -1;
  if (!enter()) {
    leave();
    return -1;
  }
  const int32_t start = at;
  const int depthHitsBefore = depthHits_;
  // A list that fails leaves no edits, so its memo stands for it exactly.
  int level = newLevel();
  int32_t result = -1;
  if (peek(at) == ')') {
    result = at;
  } else {
    for (;;) {
      if (peek(at) == Ellipsis) {
        result = at + 1;
        break;
      }
      if (peek(at) == 0) {  // the end of input after "(" or ","
        result = at;
        break;
      }
      at = paramDecl(at);
      if (at < 0) break;
      int32_t c = peek(at);
      if (c == ')' || c == 0) {
        result = at;
        break;
      }
      if (c == Ellipsis) {
        result = at + 1;
        break;
      }
      if (c != ',') break;
      ++at;
    }
  }
  if (result >= 0) {
    accept(level);
  } else {
    reject(level);
    if (buffer_.editCount() == failedListsEdits_) {
      int from = depthHits_ == depthHitsBefore ? 0 : depth_;
      auto [known, fresh] = failedLists_.try_emplace(start, from);
      if (!fresh) known->second = std::min(known->second, from);
    }
  }
  leave();
  return result;
}

int32_t CpppLookahead::paramDecl(int32_t at) {
  int32_t lastName = -1;
  int32_t end = declSpecifiers(at, lastName);
  if (end < 0 || end == at) return -1;
  int level = newLevel();
  int inner = newLevel();
  int32_t after = declarator(end);
  if (after >= 0) {
    accept(inner);
    recordInsert(end, DeclaratorMarker);
    end = after;
  } else {
    reject(inner);
    inner = newLevel();
    after = abstractDeclarator(end);
    if (after > end) {
      accept(inner);
      recordInsert(end, AbstractDeclMarker);
      end = after;
    } else {
      reject(inner);
    }
  }
  if (peek(end) == '=') {
    int32_t stop = initializer(end);
    if (stop < 0) {
      reject(level);
      return -1;
    }
    end = stop;
  }
  accept(level);
  return end;
}

int32_t CpppLookahead::abstractDeclarator(int32_t at) {
  if (!enter()) {
    leave();
    return -1;
  }
  at = skipPtrOperators(at);
  if (at >= 0 && peek(at) == '(') {
    int32_t next = peek(at + 1);
    if (next == '(' || next == '&' || next == '*' || next == '[' || next == MemberPointerMarker ||
        isMemorySpace(next)) {
      int32_t open = at;
      at = abstractDeclarator(at + 1);
      if (at >= 0 && peek(at) == ')') {
        recordRetag(open, DeclaratorParen);
        ++at;
      } else {
        at = -1;
      }
    }
  }
  if (at >= 0) at = declaratorSuffixes(at);
  leave();
  return at;
}

int32_t CpppLookahead::typeId(int32_t at) {
  int32_t end = typeSpecifiers(at);
  if (end < 0 || peek(end) == ';') return -1;
  int level = newLevel();
  int32_t after = abstractDeclarator(end);
  if (after <= end) {
    reject(level);
    return -1;
  }
  recordInsert(end, AbstractDeclMarker);
  accept(level);
  return after;
}

int32_t CpppLookahead::typeInParens(int32_t at) {
  int32_t lastName = -1;
  int32_t end = declSpecifiers(at, lastName);
  return end >= 0 && peek(end) == ')' ? end : -1;
}

// ---------------------------------------------------------------- initializers and attributes

int32_t CpppLookahead::initializer(int32_t at) {
  int32_t c = peek(at);
  if (c != '=' && c != '(') return -1;
  bool parenthesised = c == '(';
  int32_t stop = skipInitializer(at + 1, parenthesised);
  if (stop < 0) return -1;
  if (!parenthesised) return stop;
  // A ";" before the ")" (int x(1;) still makes a declaration, so that the
  // parser reports the ";" where the initializer broke off.
  if (peek(stop) == ';') {
    recordRetag(at, InitializerParen);
    return stop;
  }
  if (peek(stop) != ')') return -1;
  recordRetag(at, InitializerParen);
  return stop + 1;
}

int32_t CpppLookahead::skipInitializer(int32_t at, bool parenthesised) {
  int depth = 0;
  int32_t previous = 0;
  for (;; ++at) {
    int32_t c = peek(at);
    if (c <= 0) return at;
    // A specifier or a type right after an operand continues no
    // expression: the declaration's ';' was left out before another
    // declaration (int count = 0 int next() { ... }), which starts there.
    // (Not after ")": new (place) T names its type there.)
    const bool operandEnd = previous == OtherName || previous == ']' ||
                            (previous >= Integer && previous <= String) || previous == Character;
    if (depth == 0 && !parenthesised && operandEnd &&
        (isSimpleTypeKeyword(c) || isPlainSpecifier(c) || isClassKey(c) || c == TypeName))
      return at;
    // "operator ," names a function: its comma separates nothing.
    const bool operatorName = previous == Operator;
    previous = c;
    if (c == '(' || c == '{') {
      ++depth;
    } else if (c == ')' || c == '}') {
      if (depth == 0) return at;
      --depth;
    } else if (c == ';') {
      // No initializer holds a ";": one inside brackets ends it unclosed
      // (int x = (1;), and the parser then reports that ";".
      return at;
    } else if (c == ',' && depth == 0 && !parenthesised && !operatorName) {
      return at;
    }
  }
}

int32_t CpppLookahead::skipSpecArgs(int32_t at) {
  int depth = 0;
  for (;; ++at) {
    int32_t c = peek(at);
    if (c <= 0) return at;
    if (c == '(') ++depth;
    if (c == ')') {
      if (depth == 0) return at;
      --depth;
    }
    if (c == ';' || c == '{') return depth == 0 ? at : -1;
  }
}

int32_t CpppLookahead::specAfter(int32_t at, int32_t keyword) {
  return peek(at) == keyword ? skipSpecArgs(at + 1) : -1;
}

int32_t CpppLookahead::atSpec(int32_t at) { return specAfter(at, At); }
int32_t CpppLookahead::taskSpec(int32_t at) { return specAfter(at, Task); }
int32_t CpppLookahead::usingSpec(int32_t at) { return specAfter(at, Using); }
int32_t CpppLookahead::interruptSpec(int32_t at) { return specAfter(at, Interrupt); }

int32_t CpppLookahead::bitField(int32_t at) {
  if (peek(at) == OtherName) ++at;
  if (peek(at) != ':') return -1;
  return skipInitializer(at + 1, false);
}

int32_t CpppLookahead::ctorInitializer(int32_t at) {
  int depth = 0;
  for (;; ++at) {
    int32_t c = peek(at);
    if (c <= 0 || c == ';' || c == '}') return -1;
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return -1;
    if (c == '{' && depth == 0) return at;
  }
}

// ---------------------------------------------------------------- declarations

// Declarators separated by ","; the offset of the stop token (":", ";" or
// "{"), or -1.
int32_t CpppLookahead::declaratorList(int32_t at, bool bitFieldsAllowed) {
  for (;;) {
    int32_t end = bitFieldsAllowed ? bitField(at) : -1;
    if (end < 0) end = declarator(at);
    if (end < 0) return -1;
    int32_t c = peek(end);
    if (c == '=' || c == '(') {
      end = initializer(end);
      if (end < 0) return -1;
    } else if (c == At) {
      end = atSpec(end);
      if (end < 0) return -1;
    }
    c = peek(end);
    if (c == ',') {
      at = end + 1;
      continue;
    }
    // The end of input stops a declaration cut short there, so that the
    // parser reports the end of the file rather than its first declarator.
    if (c == ':' || c == ';' || c == '{' || c == 0) return end;
    // A declarator or an initializer followed by another declaration's
    // words (see skipInitializer): the declaration ends there, its ';'
    // left out.
    if (isSimpleTypeKeyword(c) || isPlainSpecifier(c) || isClassKey(c) || c == TypeName) return end;
    return -1;
  }
}

int32_t CpppLookahead::scanDeclaration(int32_t a, bool ctorInitAllowed, bool specifiersRequired,
                                       bool bitFieldsAllowed) {
  int32_t lastName = -1;
  int32_t at = declSpecifiers(a, lastName);
  if (at < 0) return -1;
  CpppDeclContext* current = CpppDecl::currentDeclContext();
  if (current && current->kind == 5) {
    // The class's own name followed by "(", alone or after "explicit" and
    // "inline" (in any order), declares a constructor.
    int32_t first = a;
    while (peek(first) == Explicit || peek(first) == Inline) ++first;
    int32_t name = at == first + 1 && peek(first + 1) == '(' ? first : -1;
    int32_t nameCode = name >= 0 ? peek(name) : 0;
    if (nameCode == TypeName || nameCode == TemplateName) {
      CpppDeclBinding* binding = CpppDecl::lookupName(peekValue(name).node, true, true);
      if (binding && binding->classContext == current) {
        int level = newLevel();
        int32_t close = paramList(name + 2);
        reject(level);
        if (close >= 0 && peek(close) == ')') {
          recordRetag(name, ConstructorName);
          at = name;
          lastName = -1;
        }
      }
    }
  }
  if (specifiersRequired && at == a) return -1;
  for (;;) {
    if (peek(at) == ';') return at;
    int level = newLevel();
    recordInsert(at, DeclaratorMarker);
    int32_t stop = declaratorList(at, bitFieldsAllowed);
    if (stop >= 0 && ctorInitAllowed && peek(stop) == ':') {
      int32_t body = ctorInitializer(stop + 1);
      if (body >= 0) {
        accept(level);
        return body;
      }
      stop = -1;
    }
    if (stop >= 0) {
      accept(level);
      return stop;
    }
    reject(level);
    if (lastName < 0) return -1;
    // The last name read as a type may be the declarator's own name
    // (int T = 1 with T a type), but only where specifiers remain before
    // it or none are needed: in a block, F(3) with F a class is the
    // construction of a temporary, not a declaration of F.
    if (specifiersRequired && lastName == a) return -1;
    at = lastName;
    lastName = -1;
  }
}
