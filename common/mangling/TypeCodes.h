// Type codes of mangled names over a small type description: the compiler
// maps its type classes onto these builders, the demangler's tests build the
// same descriptions to check the round trip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/mangling/CodeLetters.h"

namespace mangling {

struct TypeDesc {
  enum class Kind {
    Primitive,
    Pointer,                // parts[0]: the pointee
    Reference,              // parts[0]: the referenced type
    MemberFunctionPointer,  // classPath; parts[0]: a member function type
    DataMemberPointer,      // classPath; parts[0]: the member's type
    Qualified,              // isConst, isVolatile, space; parts[0]: the base type
    Array,                  // dimension (none: decays to a pointer); parts[0]: the element
    Class,                  // classPath: the mangled path name of a class, union or enumeration
    Function,               // parts[0]: the result; parts[1..]: the parameters
    MemberFunction,         // as Function, with `this` (classPath, isConst, isVolatile) first
    BitField,               // empty code
  };
  Kind kind = Kind::Primitive;
  Primitive primitive = Primitive::None;
  bool isConst = false;
  bool isVolatile = false;
  MemorySpace space = MemorySpace::None;
  std::optional<uint64_t> dimension;
  std::string classPath;
  std::vector<TypeDesc> parts;
};

TypeDesc primitiveType(Primitive type);
TypeDesc pointerTo(TypeDesc pointee);
TypeDesc referenceTo(TypeDesc referenced);
TypeDesc qualifiedType(TypeDesc base, bool isConst, bool isVolatile, MemorySpace space = MemorySpace::None);
TypeDesc arrayOf(TypeDesc element, std::optional<uint64_t> dimension);
TypeDesc classType(std::string classPath);
TypeDesc functionType(TypeDesc result, std::vector<TypeDesc> parameters);
// A non-static member function of the class `classPath`; the const and
// volatile flags are those of its `this`.
TypeDesc memberFunctionType(std::string classPath, bool isConst, bool isVolatile, TypeDesc result,
                            std::vector<TypeDesc> parameters);
TypeDesc memberPointer(std::string classPath, TypeDesc member);  // PM for a member function, PO otherwise
TypeDesc bitFieldType();

// The code of one type.
std::string typeCode(const TypeDesc& type);
// The parameter type code of a function: "v" without parameters, otherwise
// the codes of the parameters (a member function's `this` left out).
std::string parameterTypeCode(const TypeDesc& function);

}  // namespace mangling
