// Name classification in the token buffer: identifiers are looked up in
// the declaration contexts and re-coded as type names (355), enumeration
// names (356), template names (357), constructor names (358) or other names
// (373); a qualified name gets a marker in front that tells the parser what
// kind of name follows (364 to 367); class keys, linkage specifications,
// "operator new" and template argument lists get codes of their own. Each
// token is classified once until reopen clears its flag.
#include "Converter/frontend/DeclContext.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/TokenBuffer.h"
#include "Converter/frontend/TokenCodes.h"

namespace {

// The simple name a token carries, or null. Only a simple name (of any of
// its derived kinds) answers itself as its simple name; asking that is one
// virtual call where a dynamic_cast cost a type-name comparison per token.
CpppAst_SimpleName* simpleNameOf(const CpppParseValue& value) {
  CpppAst* node = value.node;
  return node && node->getSimpleName() == node ? static_cast<CpppAst_SimpleName*>(node) : nullptr;
}

// Whether the binding chain holds the class whose body is `body` by its
// own name (a typedef of the class only names it).
bool namesClassItself(CpppDeclBinding* binding, CpppDeclContext* body) {
  for (; binding; binding = binding->next)
    if (binding->kind == 2 && binding->classContext == body) return true;
  return false;
}

}  // namespace

int32_t CpppTokenBuffer::classifyToken(int32_t offset) {
  if (read_ + offset < 0) return -1;
  CpppToken* token = record(offset);
  if (!token) return -1;
  if (token->classified) return token->code;
  switch (token->code) {
    case CpppTok::Enum:
      classifyEnumHead(offset);
      break;
    case CpppTok::Extern:
      classifyExtern(offset);
      break;
    case CpppTok::Operator:
      classifyOperatorNew(offset);
      break;
    case CpppTok::Scope:
    case CpppTok::Identifier:
      classifyName(offset);
      if (peek(offset) == CpppTok::TemplateName) classifyTemplateArgs(offset);
      break;
    case CpppTok::Template:
    case CpppTok::TemplateName:
      classifyTemplateArgs(offset);
      break;
    case CpppTok::Class:
    case CpppTok::Struct:
    case CpppTok::Union:
      classifyClassHead(offset);
      break;
    default:
      break;
  }
  // The record may have moved (a marker inserted before it); the token now at
  // the offset is the one the caller asked about.
  if (CpppToken* now = record(offset)) {
    now->classified = true;
    return now->code;
  }
  return -1;
}

int32_t CpppTokenBuffer::classifyName(int32_t offset) {
  CpppDeclContext* context = CpppDecl::currentDeclContext();
  int32_t start = offset;
  if (peek(offset) == CpppTok::Scope) {
    if (peek(offset + 1) != CpppTok::Identifier) return peek(offset);
    context = CpppDecl::fileScopeContext();
    start = offset + 1;
  }
  int32_t at = start;
  int qualifications = 0;
  int32_t lastCode = 0;
  CpppIdentEntry* lastIdent = nullptr;
  CpppIdentEntry* qualifierIdent = nullptr;
  bool endedInScope = false;
  bool namesItsClass = false;       // the last name is the class its qualifier names
  bool lastIsTypedef = false;       // the last name is a typedef of a class, not its name
  bool qualifierIsTypedef = false;  // so is the name before it
  while (peek(at) == CpppTok::Identifier) {
    CpppParseValue value;
    peek(at, &value);
    CpppAst_SimpleName* name = simpleNameOf(value);
    CpppIdentEntry* ident = name ? name->identifier.entry() : nullptr;
    bool scopeFollows = peek(at + 1) == CpppTok::Scope;
    CpppDeclBinding* binding = nullptr;
    if (name) name->declScope = context;
    // A later part of a qualified name (Self::Part in a member of Self)
    // sees the class's later names where an unqualified one would.
    bool fromBody = qualifications > 0 && context && context->laterNames && CpppDecl::seesLaterNamesOf(context);
    if (context && ident) binding = context->lookup(ident, scopeFollows, true, fromBody);
    // A later part names a member of the class before it, not a name the
    // lookup found outside the class (A::B with B only at file scope).
    // The class's own name there names its constructor, also after a
    // typedef of the class (Alias::Outer); the typedef's name does not
    // (Alias::Alias).
    if (binding && qualifications > 0 && context->kind == 5 && !context->holdsMember(binding)) {
      namesItsClass = !scopeFollows && namesClassItself(binding, context);
      binding = nullptr;
    }
    int32_t code = CpppTok::OtherName;
    bool ends = true;
    if (binding) {
      switch (binding->kind) {
        case 1:
          code = CpppTok::TypeName;
          ends = !binding->classContext;  // a typedef of a class qualifies as the class does
          break;
        case 2: code = CpppTok::TypeName; ends = false; break;
        case 3: code = CpppTok::EnumName; break;
        case 5:
          code = (peek(at + 1) == '<' || binding->classContext != CpppDecl::currentDeclContext()) ? CpppTok::TemplateName
                                                                                              : CpppTok::TypeName;
          ends = false;
          break;
        default: break;
      }
    }
    retag(at, code);
    qualifierIdent = lastIdent;
    qualifierIsTypedef = lastIsTypedef;
    lastIdent = ident;
    lastIsTypedef = binding && binding->kind == 1 && binding->classContext &&
                    !namesClassItself(binding, binding->classContext);
    lastCode = code;
    int32_t after = at + 1;
    if (code == CpppTok::TemplateName) {
      int32_t close = classifyTemplateArgs(at);
      if (close < 0) break;
      after = close + 1;
      scopeFollows = peek(after) == CpppTok::Scope;
    }
    if (ends || !scopeFollows) break;
    // The name goes on after "::".
    context = binding ? binding->classContext : nullptr;
    retag(after, CpppTok::ClassScope);
    ++qualifications;
    at = after + 1;
    if (peek(at) != CpppTok::Identifier) {
      endedInScope = true;
      break;
    }
  }
  if (qualifications == 0) return peek(offset);
  int32_t last = endedInScope ? at - 1 : at;  // the last name, or the "::" it ended in
  if (!endedInScope && lastIdent && ((lastIdent == qualifierIdent && !qualifierIsTypedef) || namesItsClass)) {
    retag(at, CpppTok::ConstructorName);
    lastCode = CpppTok::ConstructorName;
  }
  int32_t marker = 0;
  if (endedInScope) {
    // The last class name is followed by "::" and something that is no name.
    int32_t nextCode = peek(at);
    if (lastCode == CpppTok::TypeName || lastCode == CpppTok::TemplateName) {
      if (nextCode == '*') {
        marker = CpppTok::MemberPointerMarker;
      } else if (nextCode == CpppTok::Operator) {
        marker = CpppTok::QualMemberMarker;
      } else if (nextCode == '~') {
        int32_t tilded = classify(at + 1);
        if ((lastCode == CpppTok::TemplateName && tilded == CpppTok::TemplateName) ||
            (lastCode == CpppTok::TypeName && tilded == CpppTok::OtherName && qualifications >= 2))
          retag(at + 1, CpppTok::TypeName);
        marker = CpppTok::QualMemberMarker;
      }
    }
  } else {
    (void)last;
    if (lastCode == CpppTok::TypeName || lastCode == CpppTok::TemplateName)
      marker = CpppTok::QualTypeMarker;
    else if (lastCode == CpppTok::ConstructorName || lastCode == CpppTok::OtherName)
      marker = CpppTok::QualMemberMarker;
    else if (lastCode == CpppTok::EnumName)
      marker = CpppTok::QualEnumMarker;
  }
  if (marker) insert(start, marker);
  return peek(offset);
}

// Nested lists recurse through classify; a nesting deeper than
// kTemplateDepthLimit is left unclassified (the parser then reports it).
int32_t CpppTokenBuffer::classifyTemplateArgs(int32_t offset) {
  if (peek(offset + 1) != '<' || templateDepth_ >= kTemplateDepthLimit) return -1;
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(templateDepth_);
  int nested = 0;
  int parens = 0;
  for (int32_t at = offset + 2;; ++at) {
    int32_t code = classify(at);
    if (code == ';' || code == '{' || code == '}' || code <= 0) return -1;
    if ((code == CpppTok::Template || code == CpppTok::TemplateName) && peek(at + 1) == '<') {
      ++nested;
      ++at;
    } else if (code == '(') {
      ++parens;
    } else if (code == ')') {
      if (parens > 0) --parens;
    } else if (code == '>' && parens == 0) {
      retag(at, CpppTok::TemplateClose);
      if (nested == 0) return at;
      --nested;
    } else if (code == CpppTok::TemplateClose) {
      if (nested == 0) return at;
      --nested;
    }
  }
}

void CpppTokenBuffer::classifyExtern(int32_t offset) {
  CpppParseValue literal;
  if (peek(offset + 1, &literal) == CpppTok::String) replace(offset, CpppTok::ExternLinkage, literal);
}

void CpppTokenBuffer::classifyOperatorNew(int32_t offset) {
  if (peek(offset + 1) == CpppTok::New) retag(offset + 1, CpppTok::OperatorNew);
}

void CpppTokenBuffer::classifyClassHead(int32_t offset) {
  int32_t key = peek(offset);
  retag(offset, key == CpppTok::Class ? CpppTok::ClassKey : key == CpppTok::Struct ? CpppTok::StructKey : CpppTok::UnionKey);
  int32_t nameCode = classify(offset + 1);
  int32_t after = offset + 1;
  if (nameCode == CpppTok::Scope || nameCode == CpppTok::QualTypeMarker) {
    after = skipQualifiedName(offset);
  } else if (nameCode == CpppTok::TypeName || nameCode == CpppTok::OtherName) {
    after = offset + 2;
  } else if (nameCode == CpppTok::TemplateName) {
    int32_t close = classifyTemplateArgs(offset + 1);
    if (close < 0) return;
    after = close + 1;
  }
  int32_t follow = peek(after);
  if (follow == ':' || follow == '{') insert(offset, CpppTok::ClassDefMarker);
}

void CpppTokenBuffer::classifyEnumHead(int32_t offset) {
  if (peek(offset + 1) != CpppTok::Identifier || peek(offset + 2) != '{') return;
  CpppParseValue value;
  peek(offset + 1, &value);
  CpppDecl::lookupName(value.node, false, true);
  retag(offset + 1, CpppTok::OtherName);
  CpppToken* token = record(offset + 1);
  if (token) token->classified = true;
}

int32_t CpppTokenBuffer::skipQualifiedName(int32_t offset) {
  int32_t at = offset + 1;
  if (peek(at) == CpppTok::Scope) ++at;
  ++at;  // the marker
  ++at;  // the first name
  while (peek(at) == CpppTok::ClassScope) at += 2;
  return at;
}
