// Type codes back to C++ types. Parsing reads the letters of the shared
// table in CodeLetters.h; printing builds the declarator from the outside
// in, as c++filt spells it: "int (*)(long)", "int (X::*)(long) const",
// "int (*) [10]", "char const* const*", "int* X::*".
#include "libs/demangle/TypeReader.h"

#include <cctype>
#include <cstdint>

#include "common/mangling/CodeLetters.h"

namespace demangler {

using namespace mangling;

bool TypeReader::Take(char c) {
  if (Peek() != c || AtEnd()) return false;
  ++at_;
  return true;
}

bool TypeReader::Number(uint64_t& value, uint64_t limit) {
  if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
  value = 0;
  while (std::isdigit(static_cast<unsigned char>(Peek()))) {
    value = value * 10 + static_cast<uint64_t>(code_[at_++] - '0');
    if (value > limit) return false;
  }
  return true;
}

int TypeReader::Add(TypeNode node) {
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size() - 1);
}

bool TypeReader::ClassPath(std::string& text) {
  uint64_t count = 1;
  if (Take(kQualifiedPath)) {
    if (Take(kSeparator)) {
      if (!Number(count, 0xFFFF) || !Take(kSeparator) || count <= 9) return false;
    } else {
      if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
      count = static_cast<uint64_t>(code_[at_++] - '0');
    }
    if (count == 0) return false;
  }
  text.clear();
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t length = 0;
    if (!Number(length, code_.size() - at_) || length == 0 || length > code_.size() - at_) return false;
    if (i != 0) text += "::";
    text += code_.substr(at_, length);
    at_ += length;
  }
  return true;
}

int TypeReader::Type() { return TypeAt(0); }

int TypeReader::TypeAt(int depth) {
  if (depth > kMaxDepth || AtEnd()) return -1;
  char c = Peek();
  TypeNode node;
  if (c == kPointer && code_.substr(at_, 2) == kMemberFunctionPointer) {
    at_ += 2;
    if (!ClassPath(node.text) || Peek() != kFunction) return -1;
    node.kind = TypeNode::Kind::MemberFunctionPointer;
    node.child = FunctionAt(depth + 1, &node.text);
    return node.child < 0 ? -1 : Add(std::move(node));
  }
  if (c == kPointer && code_.substr(at_, 2) == kDataMemberPointer) {
    at_ += 2;
    if (!ClassPath(node.text) || !Take(kSeparator)) return -1;
    node.kind = TypeNode::Kind::DataMemberPointer;
  } else if (c == kPointer || c == kReference) {
    ++at_;
    node.kind = c == kPointer ? TypeNode::Kind::Pointer : TypeNode::Kind::Reference;
  } else if (c == kArray) {
    ++at_;
    uint64_t dimension = 0;
    if (!Number(dimension, UINT32_MAX) || !Take(kSeparator)) return -1;
    node.kind = TypeNode::Kind::Array;
    node.text = std::to_string(dimension);
  } else if (c == kFunction) {
    return FunctionAt(depth, nullptr);
  } else if (c == kQualifiedPath || std::isdigit(static_cast<unsigned char>(c))) {
    if (!ClassPath(node.text)) return -1;
    return Add(std::move(node));
  } else {
    if (Take(kConst)) node.qualifiers += " const";
    if (Take(kVolatile)) node.qualifiers += " volatile";
    for (const SpaceLetter& space : kSpaceLetters)
      if (space.letter != 0 && Take(space.letter)) {
        node.qualifiers += " ";
        node.qualifiers += space.keyword;
        break;
      }
    if (!node.qualifiers.empty()) {
      node.kind = TypeNode::Kind::Qualified;
    } else {
      for (const PrimitiveLetter& primitive : kPrimitiveLetters) {
        if (primitive.code.empty() || code_.substr(at_, primitive.code.size()) != primitive.code) continue;
        // void and the ellipsis stand only where a parameter list allows them
        if (primitive.type == Primitive::Ellipsis) return -1;
        at_ += primitive.code.size();
        node.text = primitive.text;
        return Add(std::move(node));
      }
      return -1;
    }
  }
  node.child = TypeAt(depth + 1);
  return node.child < 0 ? -1 : Add(std::move(node));
}

// F params _ result; inside a pointer to a member function of `memberOf`
// the first parameter is `this`, whose qualifiers become the function's.
int TypeReader::FunctionAt(int depth, const std::string* memberOf) {
  if (depth > kMaxDepth || !Take(kFunction)) return -1;
  TypeNode node;
  node.kind = TypeNode::Kind::Function;
  if (!Parameters(node.parameters, false) || !Take(kSeparator)) return -1;
  if (memberOf != nullptr && !node.parameters.empty()) {
    const TypeNode& self = nodes_[node.parameters[0]];
    if (self.kind != TypeNode::Kind::Pointer) return -1;
    const TypeNode* target = &nodes_[self.child];
    if (target->kind == TypeNode::Kind::Qualified) {
      node.qualifiers = target->qualifiers;
      if (node.qualifiers != " const" && node.qualifiers != " volatile" && node.qualifiers != " const volatile")
        return -1;
      target = &nodes_[target->child];
    }
    if (target->kind != TypeNode::Kind::Base || target->text != *memberOf) return -1;
    node.parameters.erase(node.parameters.begin());
    if (node.parameters.empty()) return -1;  // a member without parameters is written "v"
  }
  node.child = TypeAt(depth + 1);
  return node.child < 0 ? -1 : Add(std::move(node));
}

bool TypeReader::Parameters(std::vector<int>& parameters, bool toEnd) {
  parameters.clear();
  auto atStop = [&] { return toEnd ? AtEnd() : (AtEnd() || Peek() == kSeparator); };
  if (Peek() == 'v') {
    ++at_;
    return atStop();
  }
  while (!atStop()) {
    if (Peek() == 'e') {
      ++at_;
      if (parameters.empty() || !atStop()) return false;  // "..." ends a list of at least one
      TypeNode node;
      node.text = "...";
      parameters.push_back(Add(std::move(node)));
      return true;
    }
    if (Peek() == 'v') return false;  // void only as the whole list
    int parameter = TypeAt(1);
    if (parameter < 0) return false;
    parameters.push_back(parameter);
  }
  return !parameters.empty();
}

bool TypeReader::Print(int node, std::string& text) {
  text.clear();
  return Declarator(node, "", "", false, text, 0);
}

bool TypeReader::PrintParameters(const std::vector<int>& parameters, std::string& text) {
  text.clear();
  std::string one;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (!Print(parameters[i], one)) return false;
    if (i != 0) text += ", ";
    text += one;
  }
  return true;
}

namespace {

// What follows a base type name: none before '*' and '&', a blank otherwise.
std::string joinBase(const std::string& base, const std::string& inner) {
  if (inner.empty()) return base;
  if (inner[0] == '*' || inner[0] == '&') return base + inner;
  return base + " " + inner;
}

// Whether a blank goes between a '*' (and its qualifiers) and the inner
// declarator: before a name, before the group of an array or a member
// pointer, and between a qualifier word and a parenthesis.
bool Spaced(const std::string& inner, const std::string& pending, bool loose) {
  if (inner.empty()) return false;
  char first = inner[0];
  return loose || std::isalnum(static_cast<unsigned char>(first)) || first == '_' || (!pending.empty() && first == '(');
}

}  // namespace

// `inner` is the declarator built so far from the outside; `pending` the
// qualifiers that apply to this node (they follow its '*', or its name).
// `loose`: the inner declarator begins with the group of an array or a
// member pointer, which c++filt sets off from a '*' by a blank ("* (*) [10]",
// "* (X::*)(long)"); the group of a plain pointer is not ("*(*)(int)").
bool TypeReader::Declarator(int index, std::string inner, std::string pending, bool loose, std::string& text,
                            int depth) {
  if (depth > kMaxDepth) return false;
  const TypeNode& node = nodes_[index];
  auto needsParens = [&](int child) {
    TypeNode::Kind kind = nodes_[child].kind;
    while (kind == TypeNode::Kind::Qualified) kind = nodes_[nodes_[child].child].kind, child = nodes_[child].child;
    return kind == TypeNode::Kind::Function || kind == TypeNode::Kind::Array;
  };
  switch (node.kind) {
    case TypeNode::Kind::Base:
      text = joinBase(node.text + pending, inner);
      return true;
    case TypeNode::Kind::Qualified:
      return Declarator(node.child, std::move(inner), node.qualifiers + pending, loose, text, depth + 1);
    case TypeNode::Kind::Pointer:
    case TypeNode::Kind::Reference:
    case TypeNode::Kind::DataMemberPointer: {
      std::string symbol = node.kind == TypeNode::Kind::Pointer     ? "*"
                           : node.kind == TypeNode::Kind::Reference ? "&"
                                                                    : node.text + "::*";
      symbol += pending;
      if (Spaced(inner, pending, loose)) symbol += " ";
      symbol += inner;
      if (needsParens(node.child)) symbol = "(" + symbol + ")";
      return Declarator(node.child, std::move(symbol), "", false, text, depth + 1);
    }
    case TypeNode::Kind::MemberFunctionPointer: {
      std::string symbol = "(" + node.text + "::*" + pending;
      if (Spaced(inner, pending, loose)) symbol += " ";
      symbol += inner + ")";
      return Declarator(node.child, std::move(symbol), "", true, text, depth + 1);
    }
    case TypeNode::Kind::Array: {
      if (!pending.empty()) return false;
      std::string dimension = "[" + node.text + "]";
      if (inner.empty()) inner = dimension;
      else if (inner.back() == ']') inner += dimension;
      else inner += " " + dimension;
      return Declarator(node.child, std::move(inner), "", true, text, depth + 1);
    }
    case TypeNode::Kind::Function: {
      if (!pending.empty()) return false;
      std::string parameters;
      for (std::size_t i = 0; i < node.parameters.size(); ++i) {
        std::string one;
        if (!Declarator(node.parameters[i], "", "", false, one, depth + 1)) return false;
        if (i != 0) parameters += ", ";
        parameters += one;
      }
      return Declarator(node.child, inner + "(" + parameters + ")" + node.qualifiers, "", loose, text, depth + 1);
    }
  }
  return false;
}

}  // namespace demangler
