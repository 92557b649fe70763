// The scan of a class body for the types it declares (see the header).
//
// Each brace group is a frame: a class body, or another group (a function
// body, an enumeration's list, a block). In a class body, at its own level
// and outside parentheses, the scan follows each member declaration far
// enough to see:
//   - a class key or "enum" with one plain name followed by "{", ":" (a
//     base list before "{") or ";": the name is a class or an enumeration of
//     this class, unless the declaration is a friend's;
//   - "typedef": after the type specifier (a built-in type word, a class
//     head, or one name, qualified or not) each declarator's name, the first
//     name in it that is not followed by "::";
//   - any other member declaration: the name after its type specifier (a
//     built-in type word, a class head, or one name, qualified or not), at
//     the declaration's own level, for each declarator up to a ":" (a
//     bit-field width, a constructor's initializers). Such a name hides an
//     outer type of that name in the members' bodies (int u8() const; below
//     a body that says u8 hi = 3;). A constructor's or destructor's name is
//     read as the type and so never declared.
// A class key anywhere (also in a function body) with "{" after its head
// opens a class frame of its own, so local classes get their names too.
#include "Converter/frontend/MemberTypeScan.h"

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/DeclContext.h"
#include "Converter/frontend/TokenBuffer.h"
#include "Converter/frontend/TokenCodes.h"

namespace {

using namespace CpppTok;

bool isName(int32_t code) {
  return code == Identifier || code == OtherName || (code >= TypeName && code <= ConstructorName);
}
bool isScope(int32_t code) { return code == Scope || code == ClassScope; }
// Markers the classification and the lookahead insert before tokens.
bool isMarker(int32_t code) { return code >= QualEnumMarker && code <= FunctionDefMarker; }
bool isClassKey(int32_t code) {
  return code == Class || code == Struct || code == Union || code == ClassKey || code == StructKey ||
         code == UnionKey;
}
bool isOpenParen(int32_t code) {
  return code == '(' || code == '[' || code == DeclaratorParen || code == InitializerParen;
}

CpppIdentEntry* identOf(const CpppToken* token) {
  CpppAst* node = token ? token->value.node : nullptr;
  return node ? node->getIdentifier().entry() : nullptr;
}

}  // namespace

// Where a typedef declaration stands.
enum class TypedefPart : uint8_t {
  None,        // no typedef
  Specifiers,  // before the first declarator
  Declarator,  // in a declarator, its name not met yet
  AfterName,   // the rest of a declarator
};

struct CpppMemberTypeScan::Frame {
  bool isClass = false;
  uint32_t openAt = 0;     // the input offset of its "{"
  int32_t parens = 0;      // "(" and "[" open at its level
  bool friendSeen = false;
  TypedefPart part = TypedefPart::None;
  bool typeSeen = false;   // a type specifier of the typedef seen
  bool afterScope = false; // the last token was "::"
  bool memberTypeSeen = false;  // a member declaration's type specifier seen
  bool memberNamed = false;     // its current declarator's name taken
  bool memberDone = false;      // past a ":" of the declaration: no more names
  std::vector<Declared> names;

  void endDeclaration() {
    friendSeen = false;
    part = TypedefPart::None;
    typeSeen = false;
    afterScope = false;
    memberTypeSeen = false;
    memberNamed = false;
    memberDone = false;
  }
  // One token of a member declaration other than a typedef or a friend's,
  // at the class's own level: the name after the type specifier is a member.
  void memberToken(int32_t code, const CpppToken* token, const CpppToken* next) {
    bool qualifying = afterScope;
    afterScope = isScope(code);
    if (memberDone) return;
    if (code == ':') {
      memberDone = true;
    } else if (code == ',') {
      memberNamed = false;
    } else if (isSimpleTypeKeyword(code)) {
      memberTypeSeen = true;
    } else if (isName(code)) {
      if (qualifying || !memberTypeSeen) {
        memberTypeSeen = true;  // the type's name, or a part of it
      } else if (!memberNamed && !(next && isScope(next->code))) {
        if (CpppIdentEntry* ident = identOf(token)) names.emplace_back(ident, 4);
        memberNamed = true;
      }
    }
  }
};

void CpppMemberTypeScan::reset() {
  inner_.clear();
  scanned_ = false;
  coveredTo_ = 0;
}

void CpppMemberTypeScan::bodyStarts() {
  // The body's tokens start after the "{" the parser took: that must be
  // the last token delivered.
  if (buffer_.lastCode() != '{') return;
  CpppDeclContext* context = CpppDecl::currentDeclContext();
  if (!context) return;
  uint32_t openAt = buffer_.lastTextAt();
  std::vector<Declared> names;
  if (scanned_ && openAt < coveredTo_) {
    auto found = inner_.find(openAt);
    if (found == inner_.end()) return;
    names = std::move(found->second);
    inner_.erase(found);
  } else {
    names = scanBody(openAt);
  }
  for (const Declared& name : names) context->declareLater(name.first, name.second);
}

std::vector<CpppMemberTypeScan::Declared> CpppMemberTypeScan::scanBody(uint32_t openAt) {
  std::vector<Frame> frames(1);
  frames.back().isClass = true;
  frames.back().openAt = openAt;
  scanned_ = true;
  coveredTo_ = UINT32_MAX;  // until the closing brace is found
  for (int32_t offset = 0;; ++offset) {
    const CpppToken* token = buffer_.tokenAt(offset);
    if (!token || token->code <= 0) break;  // the end of the input, or a fault
    int32_t code = token->code;
    if (isMarker(code)) continue;
    Frame& frame = frames.back();
    if (code == '{') {
      frame.afterScope = false;
      Frame group;
      group.openAt = token->textAt;
      frames.push_back(group);
      continue;
    }
    if (code == '}') {
      Frame done = std::move(frames.back());
      frames.pop_back();
      if (frames.empty()) {
        coveredTo_ = token->textAt;
        return std::move(done.names);
      }
      if (done.isClass && !done.names.empty()) inner_[done.openAt] = std::move(done.names);
      // A function body ends its member declaration.
      if (!done.isClass && frames.back().isClass && frames.back().parens == 0) frames.back().endDeclaration();
      continue;
    }
    if (frame.parens == 0 && (isClassKey(code) || code == Enum)) {
      offset = classHead(offset, frames);
      continue;
    }
    if (isOpenParen(code)) {
      ++frame.parens;
    } else if ((code == ')' || code == ']') && frame.parens > 0) {
      --frame.parens;
    }
    if (!frame.isClass) continue;
    if (frame.parens == 0) {
      if (code == ';') {
        frame.endDeclaration();
        continue;
      }
      if (code == Friend) frame.friendSeen = true;
      if (code == Typedef) {
        frame.endDeclaration();
        frame.part = TypedefPart::Specifiers;
        continue;
      }
    }
    if (frame.part == TypedefPart::None) {
      if (frame.parens == 0 && !frame.friendSeen) frame.memberToken(code, token, buffer_.tokenAt(offset + 1));
      continue;
    }

    bool scope = isScope(code);
    bool qualifying = frame.afterScope;
    frame.afterScope = scope;
    if (frame.part == TypedefPart::Specifiers) {
      if (isSimpleTypeKeyword(code)) {
        frame.typeSeen = true;
      } else if (isName(code) && (qualifying || !frame.typeSeen)) {
        frame.typeSeen = true;  // the type's name, or a part of it
      } else if (isName(code) || isOpenParen(code) || code == '*' || code == '&') {
        frame.part = TypedefPart::Declarator;
      }
    }
    if (frame.part == TypedefPart::Declarator) {
      if (isName(code) && !qualifying) {
        const CpppToken* next = buffer_.tokenAt(offset + 1);
        if (!next || !isScope(next->code)) {
          if (CpppIdentEntry* ident = identOf(token)) frame.names.emplace_back(ident, 1);
          frame.part = TypedefPart::AfterName;
        }
      }
    } else if (frame.part == TypedefPart::AfterName && code == ',' && frame.parens == 0) {
      frame.part = TypedefPart::Declarator;
    }
  }
  // The input ended inside the body: what was found stands.
  return std::move(frames.front().names);
}

int32_t CpppMemberTypeScan::classHead(int32_t offset, std::vector<Frame>& frames) {
  const CpppToken* key = buffer_.tokenAt(offset);
  const bool isEnum = key->code == Enum;
  int32_t at = offset + 1;
  auto codeAt = [this](int32_t k) {
    const CpppToken* token = buffer_.tokenAt(k);
    return token ? token->code : 0;
  };
  while (isMarker(codeAt(at))) ++at;
  int32_t parts = 0;
  CpppIdentEntry* name = nullptr;
  if (isScope(codeAt(at))) {
    ++at;
    ++parts;
  }
  while (isName(codeAt(at))) {
    name = identOf(buffer_.tokenAt(at));
    ++parts;
    ++at;
    if (!isScope(codeAt(at))) break;
    ++at;
    while (isMarker(codeAt(at))) ++at;
  }
  int32_t next = codeAt(at);
  int32_t open = next == '{' ? at : -1;
  if (next == ':' && !isEnum) {
    // A base list: names, "::", ",", access words and "virtual" up to "{".
    int32_t k = at + 1;
    for (int32_t code = codeAt(k); code > 0 && code != '{' && code != ';' && code != '}' && code != '(';
         code = codeAt(++k)) {
    }
    if (codeAt(k) == '{') open = k;
  }
  Frame& frame = frames.back();
  if (frame.isClass && frame.part == TypedefPart::Specifiers) frame.typeSeen = true;
  if (frame.isClass) frame.memberTypeSeen = true;
  bool declares = open >= 0 || (next == ';' && !isEnum);
  if (frame.isClass && frame.parens == 0 && !frame.friendSeen && parts == 1 && name && declares)
    frame.names.emplace_back(name, isEnum ? 3 : 2);
  frame.afterScope = false;
  if (open < 0) return at - 1;  // the scan goes on with the token after the head
  Frame body;
  body.isClass = !isEnum;
  body.openAt = buffer_.tokenAt(open)->textAt;
  frames.push_back(body);
  return open;
}
