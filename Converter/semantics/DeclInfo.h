// The declaration record: what the specifiers and the declarator of one
// declaration say about the declared name. The type makers read the pending
// reentrant specifier and the context from it; the object constructors take
// the declared name's type, storage, access, linkage and 8051 attributes.
#pragma once

#include <cstdint>

#include "Converter/frontend/Frontend.h"

class CpppScope;
class CpppSemContext;
class CpppTypeInfo;

using CpppTypeState = int32_t;       // 0 none, 1 a complete type, 2 a length or sign word, 3 a type keyword
using CpppDeclaratorShape = int32_t;

class CpppDeclInfo : public CpppTracked {
 public:
  CpppDeclInfo(CpppAst* declNode, CpppSemContext* context);
  ~CpppDeclInfo() override;

  CpppAst* declNode;
  CpppSemContext* context;
  CpppTypeState typeState = 0;
  CpppTypeInfo* type;
  CpppAst* storage;
  CpppAst* memoryType;
  CpppAst* memoryModel;
  CpppAst* reentrantSpec;
  CpppAst* taskSpec;
  CpppAst* registerBankSpec;
  CpppAst* interruptSpec;
  CpppTypeInfo* friendOfClass = nullptr;
  uint8_t ordinaryDeclaration = 1;
  CpppScope* declScope;
  CpppScope* contextScope;
  CpppScope* enclosingScope;
  CpppAst* initializer;
  CpppAst* addressExpr;
  CpppAst* defaultArguments;
  CpppAst* access;
  CpppAst* linkage;
  CpppAst* functionDeclarator = nullptr;
  int32_t enumCounter = 0;
  // The counter holds a value unless an enumerator before had one this
  // stage cannot fold; that enumerator's expression then stands for it.
  uint8_t enumValueKnown = 1;
  CpppAst* enumUnknownValue = nullptr;
  CpppDeclaratorShape declaratorShape = 0;
  uint8_t signedSeen = 0, unsignedSeen = 0, longSeen = 0, shortSeen = 0;
  uint8_t inlineSeen = 0, localInlineSeen = 0, virtualSeen = 0, explicitSeen = 0, friendSeen = 0, typedefSeen = 0;
  uint8_t constPending = 0, volatilePending = 0;
  uint8_t pureSeen = 0;
  uint8_t hasBody = 0;
  uint8_t enumeratorDecl = 0;
  uint8_t skipObject = 0;
  uint8_t qualifiedOutside = 0;
  uint8_t inInitDeclarator = 0;
};
