// What the declaration writers share: types rendered into a string, the
// 8051 attributes a function type carries, and the naming of declared
// objects through the name map.
#pragma once

#include <string>

class CpppAst;
class CpppObjectInfo;
class CpppOutput;
class CpppTypeInfo;

// The type's C text with the declarator, rendered on a temporary writer
// that takes the signature mode and the no-const flag of `like`.
std::string renderType(const CpppOutput& like, CpppTypeInfo* type, const std::string& declarator);

// The interrupt specifier a function type carries, or null.
CpppAst* functionInterruptSpec(CpppTypeInfo* type);
// The function type was declared reentrant.
bool functionTypeIsReentrant(CpppTypeInfo* type);

// Gives the object its C name once: the name map's entry for the mangled
// name, made with makeCName (mangled, kind) when there is none.
void nameObject(CpppObjectInfo* object, const std::string& mangled, int kind);
