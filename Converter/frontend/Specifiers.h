// The specifier singletons: declaration specifiers, 8051 memory spaces and
// models, storage classes, member access levels, derivation kinds, type
// modifiers and linkage names, each one node made once at load and compared
// by identity (two singletons may share a text: the KeyDeclSpec and the
// AccessSpec "virtual", the ProtectSpec and AccessSpec "public", ...). The
// empty expression and the empty function body follow them in load order.
//
// The ProtectSpec singletons are neither permanent nor shared: they are
// referred to by pointer and must never be handed to a node as an owned son.
#pragma once

#include <cstddef>

#include "Converter/frontend/NodeKinds.h"

class CpppAst_Specifier : public CpppAst {
 public:
  explicit CpppAst_Specifier(const char* t) : text(t) {}
  CpppAst_Specifier* asSpecifier() override { return this; }
  void printKind(std::ostream& out) override;
  const char* text;  // static; the specifier as written
};

class CpppAst_KeyDeclSpec : public CpppAst_Specifier {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  explicit CpppAst_KeyDeclSpec(const char* t = "") : CpppAst_Specifier(t) { initKind(); }
  // Folds the keyword into a declaration record (the semantic stage's).
  void semCollectDeclSpec(CpppDeclInfo& record) override;
  bool isClassOrFriendSpec() override;  // the "friend" specifier defines something
};

#define CPPP_SPECIFIER_FAMILY(Name, Base)                                 \
  class CpppAst_##Name : public Base {                                    \
    CPPP_NODE_KIND                                                        \
    explicit CpppAst_##Name(const char* t = "") : Base(t) { initKind(); } \
  };
// A family whose specifiers write C text of their own.
#define CPPP_WRITTEN_SPECIFIER_FAMILY(Name, Base)                         \
  class CpppAst_##Name : public Base {                                    \
    CPPP_NODE_KIND                                                        \
    CPPP_C_OUTPUT                                                         \
    explicit CpppAst_##Name(const char* t = "") : Base(t) { initKind(); } \
  };

CPPP_WRITTEN_SPECIFIER_FAMILY(MemoryTypeSpec, CpppAst_KeyDeclSpec)
CPPP_WRITTEN_SPECIFIER_FAMILY(MemoryModelSpec, CpppAst_KeyDeclSpec)
CPPP_WRITTEN_SPECIFIER_FAMILY(StorageSpec, CpppAst_KeyDeclSpec)
CPPP_WRITTEN_SPECIFIER_FAMILY(LinkageSpec, CpppAst_KeyDeclSpec)
// A member access level; standing in a member list it sets the access of
// the members after it.
class CpppAst_ProtectSpec : public CpppAst_Specifier {
  CPPP_NODE_KIND
  explicit CpppAst_ProtectSpec(const char* t = "") : CpppAst_Specifier(t) { initKind(); }
  void semPostAction(CpppSemContext& context) override;
};
CPPP_SPECIFIER_FAMILY(AccessSpec, CpppAst_Specifier)

#undef CPPP_SPECIFIER_FAMILY
#undef CPPP_WRITTEN_SPECIFIER_FAMILY

// "short", "long", "signed", "unsigned".
class CpppAst_PrimType : public CpppAst_Specifier {
  CPPP_NODE_KIND
  explicit CpppAst_PrimType(const char* t = "") : CpppAst_Specifier(t) { initKind(); }
  void semCollectDeclSpec(CpppDeclInfo& record) override;  // the semantic stage's
};

// The library-wide singleton handles (null before load, or when making one
// failed).
namespace CpppSpec {
extern CpppAst* specFriend;
extern CpppAst* specTypedef;
extern CpppAst* specInline;
extern CpppAst* specVirtual;
extern CpppAst* specExplicit;
extern CpppAst* specNotVirtual;
extern CpppAst* specConst;
extern CpppAst* specVolatile;
extern CpppAst* specPure;
extern CpppAst* specNotPure;
extern CpppAst* specUndefined;
extern CpppAst* specReentrant;
extern CpppAst* specLocalInline;
extern CpppAst* specNotInline;
extern CpppAst* specNotExplicit;
extern CpppAst* memBdata;
extern CpppAst* memCode;
extern CpppAst* memData;
extern CpppAst* memFar;
extern CpppAst* memIdata;
extern CpppAst* memNear;
extern CpppAst* memPdata;
extern CpppAst* memXdata;
extern CpppAst* memUndefined;
extern CpppAst* modelSmall;
extern CpppAst* modelLarge;
extern CpppAst* modelCompact;
extern CpppAst* modelUndefined;
extern CpppAst* storageUndefined;
extern CpppAst* storageAuto;
extern CpppAst* storageRegister;
extern CpppAst* storageStatic;
extern CpppAst* storageExtern;
extern CpppAst* storageExternAlien;
extern CpppAst* storageGlobal;
extern CpppAst* storageField;
extern CpppAst* storageArgument;
extern CpppAst* storageSFunction;
extern CpppAst* storageGFunction;
extern CpppAst* storageEFunction;
extern CpppAst* storageAFunction;
extern CpppAst* storageAnonMember;   // members of an anonymous union moved out
extern CpppAst* storageAnonHolder;   // the variable holding an anonymous union
extern CpppAst* storageTemporary;
extern CpppAst* specMemberFct;
extern CpppAst* specStaticMemberFct;
extern CpppAst* protectPrivate;
extern CpppAst* protectProtected;
extern CpppAst* protectPublic;
extern CpppAst* protectNone;
extern CpppAst* protectNoAccess;
extern CpppAst* accessVirtual;
extern CpppAst* accessNonVirtual;
extern CpppAst* accessPrivate;
extern CpppAst* accessProtected;
extern CpppAst* accessPublic;
extern CpppAst* accessImplicit;
extern CpppAst* primShort;
extern CpppAst* primLong;
extern CpppAst* primSigned;
extern CpppAst* primUnsigned;
extern CpppAst* linkageCxx;
extern CpppAst* linkageC;
extern CpppAst* emptyExpr;       // "EmptyExpr"
extern CpppAst* emptyFunction;   // "EmptyFunction"
// "Integer" 1: the element count of every call that is not over an array's
// elements (one node for all of them, never typed or changed).
extern CpppAst* singleElementCount;
}  // namespace CpppSpec

// One entry per specifier singleton in load order.
struct CpppSpecifierInfo {
  const char* family;  // its kind name
  const char* text;
  CpppAst** global;
};
extern const CpppSpecifierInfo cpppSpecifierTable[63];

// Makes the 63 singletons, then the empty expression and the empty function
// body; forgetSpecifiers() nulls the handles once the registry deleted them.
void makeSpecifiers();
void forgetSpecifiers();
