// The encodings of mangled names and of the C identifiers made from them.
// Pure functions of texts; the process-wide state of the compiler (the name
// map, the local-static counter, the hash-prefix setting) lives with the
// compiler and comes in here as arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/mangling/ClassPath.h"

namespace mangling {

// The 31-hash: h = h * 31 + c over the characters as signed 8-bit values,
// 32-bit wrap-around, read unsigned.
uint32_t hash31(std::string_view text);
// A number in base 9 without leading zeros ("0" for 0).
std::string base9(uint32_t value);
// The hash digits of the prefix: the 31-hash modulo 80 in base 9.
std::string hashDigits(std::string_view mangled);

std::string lengthPrefixedName(std::string_view name);
std::string qualifiedName(const std::vector<std::string>& names);
std::string qualifiedName(const ClassPath& path);
std::string memberFunctionName(std::string_view qualifier, std::string_view name, std::string_view parameterCode,
                               bool isConst, bool isVolatile, bool isInterrupt);
std::string staticMemberFunctionName(std::string_view qualifier, std::string_view name,
                                     std::string_view parameterCode, bool isConst, bool isVolatile,
                                     bool isInterrupt);
std::string freeFunctionName(std::string_view name, std::string_view parameterCode, bool isInterrupt);
std::string conversionBaseName(std::string_view resultTypeCode);
std::string operatorCode(std::string_view operatorName);
std::string staticDataMemberName(std::string_view classPath, std::string_view name);
// `counter` is the value of the compiler's local-static counter for this use.
std::string localStaticName(std::string_view name, uint32_t counter);
std::string globalObjectName(std::string_view name);
std::string parameterName(std::string_view name, std::string_view keyText);
std::string joinNames(std::string_view first, std::string_view second);
bool isTemporaryName(std::string_view name);

// Kinds of makeCName.
enum CNameKind : int {
  kUnionTag = 0,
  kClassTag = 1,
  kUnionTagC = 2,
  kClassTagC = 3,
  kEnumTag = 4,
  kEnumTagPlain = 5,
  kEnumerator = 6,
  kStaticDataMemberKind = 7,
  kLocalStaticKind = 8,
  kFileScopeObject = 9,
  kObjectC = 10,
  kFreeOperator = 11,
  kFunctionKind = 12,
  kFunctionC = 13,
  kConstructorKind = 14,
  kDestructorKind = 15,
  kConversionKind = 16,
  kOperatorKind = 17,
  kMemberFunctionKind = 18,
  kGeneratedAssignment = 19,
  kProgramInitialiserKind = 20,
  kProgramCleanerKind = 21,
  kModuleInitialiserKind = 22,
  kModuleCleanerKind = 23,
  kLibraryInitialiserKind = 24,
  kLibraryCleanerKind = 25,
};

std::string makeCName(std::string_view mangled, int kind, bool hashPrefix);
std::string escapeIdentifier(std::string_view text);
// The inverse of escapeIdentifier; false when the text is no escape's output.
bool unescapeIdentifier(std::string_view escaped, std::string& text);

bool isOperatorName(std::string_view name);
bool isOverloadableOperator(std::string_view name);
bool isOperatorNew(std::string_view name);
bool isOperatorDelete(std::string_view name);
bool isUnaryOnlyOperator(std::string_view name);
bool isUnaryOrBinaryOperator(std::string_view name);
bool needsXmlOperatorForm(std::string_view name);
std::string xmlOperatorForm(std::string_view name);

}  // namespace mangling
