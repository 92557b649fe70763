// What the initialisation of single objects and of brace lists share: the
// storage and scope tests that decide where the statements of an
// initialisation go.
#pragma once

#include <string_view>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/TypeInfo.h"

namespace CpppInitialisation {

inline bool isKind(CpppAst* node, std::string_view kind) { return std::string_view(node->kindName) == kind; }

inline bool isCharacterType(CpppTypeInfo* type) {
  type = type->stripRefAndQual();
  return type == CpppTypes::charType || type == CpppTypes::signedCharType || type == CpppTypes::unsignedCharType;
}

// A fixed array whose bound the C compiler knows but this stage does not.
inline bool hasUnknownBound(CpppTypeInfo* type) { return type->isFixedArray() && type->elementCount() < 0; }

inline int32_t scopeKind(CpppObjectInfo* object) { return object->scope ? object->scope->kind : 0; }

// Objects of the file: declared in the file scope, or static data members
// defined with storage "global".
inline bool isFileObject(CpppObjectInfo* object) {
  int32_t kind = scopeKind(object);
  return kind == kScopeFile || (kind == kScopeClass && object->storageClass() == CpppSpec::storageGlobal);
}

inline bool isLocalStaticObject(CpppObjectInfo* object) {
  int32_t kind = scopeKind(object);
  return (kind == kScopeBlock || kind == kScopeFunction) && object->storageClass() == CpppSpec::storageStatic;
}

inline const char* nameText(CpppObjectInfo* object) { return object->identifier.text(); }

}  // namespace CpppInitialisation
