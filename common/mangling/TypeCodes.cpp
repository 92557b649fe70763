// Type codes: each composite letter followed by the codes of its parts. The
// walk keeps its pending texts and types on a stack of its own, so a deeply
// nested type needs no deep recursion.
#include "common/mangling/TypeCodes.h"

#include <deque>
#include <utility>
#include <variant>

namespace mangling {

// Builds descriptions of types as trees held by value and flattens them into code strings. Each
// builder moves its arguments into a new node, with the inner type or the function result in
// parts[0]. typeCode then walks the tree from the outside in, looking up the letters of primitives
// and memory spaces in the shared tables, and parameterTypeCode runs it once per parameter. Class
// paths are copied into the code as they stand, so they must be mangled beforehand.
TypeDesc primitiveType(Primitive type) {
  TypeDesc t;
  t.primitive = type;
  return t;
}

namespace {

// Guarantees the parts[0] that typeCode reads without a check for each composite kind. A node
// filled by hand must provide it too.
TypeDesc wrap(TypeDesc::Kind kind, TypeDesc inner) {
  TypeDesc t;
  t.kind = kind;
  t.parts.push_back(std::move(inner));
  return t;
}

std::string_view primitiveCode(Primitive type) {
  for (const PrimitiveLetter& entry : kPrimitiveLetters)
    if (entry.type == type) return entry.code;
  return {};
}

std::string spaceCode(MemorySpace space) {
  // The entry for no memory space has letter 0; the second test turns it into an empty string and
  // keeps a null character out of the code.
  for (const SpaceLetter& entry : kSpaceLetters)
    if (entry.space == space && entry.letter != 0) return std::string(1, entry.letter);
  return {};
}

// Gives `this` the qualifiers of the member function: a const member of "3Foo" yields the code
// "PC3Foo".
TypeDesc thisPointer(const TypeDesc& member) {
  return pointerTo(qualifiedType(classType(member.classPath), member.isConst, member.isVolatile));
}

}  // namespace

TypeDesc pointerTo(TypeDesc pointee) { return wrap(TypeDesc::Kind::Pointer, std::move(pointee)); }
TypeDesc referenceTo(TypeDesc referenced) { return wrap(TypeDesc::Kind::Reference, std::move(referenced)); }

TypeDesc qualifiedType(TypeDesc base, bool isConst, bool isVolatile, MemorySpace space) {
  // The node is made even when no flag and no space is set; it then adds no letter to the code.
  TypeDesc t = wrap(TypeDesc::Kind::Qualified, std::move(base));
  t.isConst = isConst;
  t.isVolatile = isVolatile;
  t.space = space;
  return t;
}

TypeDesc arrayOf(TypeDesc element, std::optional<uint64_t> dimension) {
  TypeDesc t = wrap(TypeDesc::Kind::Array, std::move(element));
  t.dimension = dimension;
  return t;
}

TypeDesc classType(std::string classPath) {
  TypeDesc t;
  t.kind = TypeDesc::Kind::Class;
  t.classPath = std::move(classPath);
  return t;
}

TypeDesc functionType(TypeDesc result, std::vector<TypeDesc> parameters) {
  TypeDesc t = wrap(TypeDesc::Kind::Function, std::move(result));
  for (TypeDesc& p : parameters) t.parts.push_back(std::move(p));
  return t;
}

TypeDesc memberFunctionType(std::string classPath, bool isConst, bool isVolatile, TypeDesc result,
                            std::vector<TypeDesc> parameters) {
  // Built as an ordinary function first, so result and parameters keep the same places in parts;
  // only the kind and the data for `this` are added.
  TypeDesc t = functionType(std::move(result), std::move(parameters));
  t.kind = TypeDesc::Kind::MemberFunction;
  t.classPath = std::move(classPath);
  t.isConst = isConst;
  t.isVolatile = isVolatile;
  return t;
}

// The class path is stored in the pointer node as well as in a member function type. A pointer to
// a const member of "3Foo" that takes int and returns void is coded "PM3FooFPC3Fooi_v".
TypeDesc memberPointer(std::string classPath, TypeDesc member) {
  bool function = member.kind == TypeDesc::Kind::MemberFunction;
  TypeDesc t = wrap(function ? TypeDesc::Kind::MemberFunctionPointer : TypeDesc::Kind::DataMemberPointer,
                    std::move(member));
  t.classPath = std::move(classPath);
  return t;
}

TypeDesc bitFieldType() {
  TypeDesc t;
  t.kind = TypeDesc::Kind::BitField;
  return t;
}

std::string typeCode(const TypeDesc& type) {
  // Work items: a text to append or a type to encode, taken from the back.
  using Item = std::variant<std::string, const TypeDesc*>;
  std::vector<Item> work{&type};
  // The work stack holds pointers to these elements. A deque leaves them in place when it grows at
  // the end, where a vector could move them and leave the pointers dangling.
  std::deque<TypeDesc> thisTypes;  // the implicit `this` pointers, kept in place for the walk
  std::string code;
  while (!work.empty()) {
    // Taken out before the pop, which destroys the stack's element. The type it points to lies
    // outside the stack, so later pushes do not disturb it.
    Item item = std::move(work.back());
    work.pop_back();
    if (std::string* text = std::get_if<std::string>(&item)) {
      code += *text;
      continue;
    }
    const TypeDesc& t = *std::get<const TypeDesc*>(item);
    switch (t.kind) {
      case TypeDesc::Kind::Primitive: code += primitiveCode(t.primitive); break;
      case TypeDesc::Kind::BitField: break;
      case TypeDesc::Kind::Class: code += t.classPath; break;
      case TypeDesc::Kind::Pointer:
        code += kPointer;
        work.push_back(&t.parts[0]);
        break;
      case TypeDesc::Kind::Reference:
        code += kReference;
        work.push_back(&t.parts[0]);
        break;
      case TypeDesc::Kind::Qualified:
        // The letters come in the order const, volatile, memory space, then the base type: a const
        // char in xdata is "CYc".
        if (t.isConst) code += kConst;
        if (t.isVolatile) code += kVolatile;
        code += spaceCode(t.space);
        work.push_back(&t.parts[0]);
        break;
      case TypeDesc::Kind::Array:
        if (!t.dimension) {
          code += kPointer;  // decays to a pointer to the element
        } else {
          // The separator ends the number, which matters when the element's code starts with a
          // digit: three elements of class "3Foo" give "A3_3Foo".
          code += kArray + std::to_string(*t.dimension) + kSeparator;
        }
        work.push_back(&t.parts[0]);
        break;
      case TypeDesc::Kind::MemberFunctionPointer:
        code += std::string(kMemberFunctionPointer) + t.classPath;
        work.push_back(&t.parts[0]);
        break;
      case TypeDesc::Kind::DataMemberPointer:
        code += std::string(kDataMemberPointer) + t.classPath + kSeparator;
        work.push_back(&t.parts[0]);
        break;
      case TypeDesc::Kind::Function:
      case TypeDesc::Kind::MemberFunction: {
        code += kFunction;
        // The stack hands items out in reverse, so the result goes in first, then the separator,
        // then the parameters from last to first, and `this` at the end. A function taking char
        // and long and returning int is written "Fcl_i".
        work.push_back(&t.parts[0]);
        work.push_back(std::string(1, kSeparator));
        if (t.parts.size() == 1) {
          // Goes straight into the code, ahead of the separator and result still waiting on the
          // stack: "Fv_i" for a function returning int.
          code += primitiveCode(Primitive::Void);
          break;
        }
        // At least two parts exist here, and stopping at 1 leaves out the result and keeps the
        // unsigned index from wrapping below 0.
        for (std::size_t i = t.parts.size() - 1; i >= 1; --i) work.push_back(&t.parts[i]);
        if (t.kind == TypeDesc::Kind::MemberFunction) {
          thisTypes.push_back(thisPointer(t));
          work.push_back(&thisTypes.back());
        }
        break;
      }
    }
  }
  return code;
}

std::string parameterTypeCode(const TypeDesc& function) {
  // Also covers a description with no parts at all, whose size minus one would not be usable.
  if (function.parts.size() <= 1) return std::string(primitiveCode(Primitive::Void));
  std::string code;
  // Starts after the result in parts[0]. `this` does not appear because only typeCode's function
  // case adds it. An int followed by an ellipsis gives "ie".
  for (std::size_t i = 1; i < function.parts.size(); ++i) code += typeCode(function.parts[i]);
  return code;
}

}  // namespace mangling
