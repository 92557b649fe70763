// The declaration record: what the specifiers and the declarator of one
// declaration say about the declared name. The type makers read the pending
// reentrant specifier and the context from it; the object constructors take
// the declared name's type, storage, access, linkage and 8051 attributes.
#pragma once

#include <string>
#include <cstdint>

#include "Converter/frontend/Frontend.h"

class CpppObjectInfo;
class CpppScope;
class CpppSemContext;
class CpppTypeInfo;

using CpppTypeState = int32_t;       // 0 none, 1 a complete type, 2 a length or sign word, 3 a type keyword
using CpppDeclaratorShape = int32_t;  // 0 none, 1 a bare name, 2 a function, 3 another declarator

class CpppDeclInfo : public CpppTracked {
 public:
  CpppDeclInfo(CpppAst* declNode, CpppSemContext* context);
  ~CpppDeclInfo() override;

  // Settles the declared entity named by identifier: a qualified target,
  // the pending qualifiers, the storage class (DeclChecks.cpp).
  void finishDeclaration(const CpppIdent& identifier);
  // Whether an object information may be made; stage 1 for names that may
  // only name functions.
  bool checkDeclaration(int32_t stage);
  // The type of "this" for a member function of declScope's class; takes
  // the pending qualifiers.
  CpppTypeInfo* thisPointerType();
  // Applies the pending const, volatile and memory type to type and resets
  // them (every declarator level begins with this).
  void applyPendingQualifiers(CpppAst* position);
  // A record for an entity the translator makes: declared in scope, of the
  // type, with the storage class and access, C++ linkage.
  void describeGenerated(CpppScope* scope, CpppTypeInfo* entityType, CpppAst* storageClass, CpppAst* accessLevel);
  // Whether the declaration is only an extern declaration of an object
  // that an earlier one defined (int t[2]; extern int t[];): it makes no
  // second initialisation nor destruction of the object.
  bool redeclaresDefinition(CpppObjectInfo* object);
  // Reports a catalogue message at the declaration node.
  void report(const CpppMessage& message);
  void reportAt(CpppAst* node, const CpppMessage& message);
  // An error that no catalogue message fits: the text without a number,
  // at the node.
  void reportUnnumbered(CpppAst* node, const std::string& text);
  // The error of a declaration that names no type (C++ has no implicit
  // int), for the declared name.
  void reportImplicitInt(const std::string& name);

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

// The value of an 8051 number or address (an interrupt, register bank or
// task number, an sfr or sbit address, a bit position, an _at_ address):
// false when the expression has no value the translator knows (one only the
// C compiler could compute). A literal beyond 32 bits never gets this far:
// the scanner refuses it.
bool cpppFullConstValue(CpppAst* expression, int32_t& value);

namespace CpppDeclSpecifiers {
// Installs the type-specifier step as the base of semCollectDeclSpec.
void installHooks();
void removeHooks();
}  // namespace CpppDeclSpecifiers
