// The specifier singletons in load order, and the two placeholder nodes.
#include "Converter/frontend/Specifiers.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Converter/frontend/Library.h"
#include "Converter/frontend/Nodes.h"

namespace CpppSpec {
// These pointers are the shared nodes for specifier words, one global per word, so code can tell
// specifiers apart by comparing pointers. They start out null. makeSpecifiers walks
// cpppSpecifierTable, has makeSpecifier build a node for each row and stores it through the row's
// pointer, then makes the three nodes that have no row. forgetSpecifiers sets the same globals
// back to null, so the globals are usable only between those two calls.
CpppAst *specFriend, *specTypedef, *specInline, *specVirtual, *specExplicit, *specNotVirtual,
    *specConst, *specVolatile, *specPure, *specNotPure, *specUndefined, *specReentrant,
    *specLocalInline, *specNotInline, *specNotExplicit;
CpppAst *memBdata, *memCode, *memData, *memFar, *memIdata, *memNear, *memPdata, *memXdata,
    *memUndefined;
CpppAst *modelSmall, *modelLarge, *modelCompact, *modelUndefined;
CpppAst *storageUndefined, *storageAuto, *storageRegister, *storageStatic, *storageExtern,
    *storageExternAlien, *storageGlobal, *storageField, *storageArgument, *storageSFunction,
    *storageGFunction, *storageEFunction, *storageAFunction, *storageAnonMember,
    *storageAnonHolder, *storageTemporary;
// Both are KeyDeclSpec nodes like the first group, but their rows come after the storage rows, so
// they are built 45th and 46th.
CpppAst *specMemberFct, *specStaticMemberFct;
CpppAst *protectPrivate, *protectProtected, *protectPublic, *protectNone, *protectNoAccess;
// Some texts recur across families: accessPrivate and protectPrivate both read "private",
// accessVirtual and specVirtual both "virtual". They are separate nodes, so the text alone does
// not identify a specifier.
CpppAst *accessVirtual, *accessNonVirtual, *accessPrivate, *accessProtected, *accessPublic,
    *accessImplicit;
CpppAst *primShort, *primLong, *primSigned, *primUnsigned;
CpppAst *linkageCxx, *linkageC;
// These have no table row. Another global of this kind needs its own line in both makeSpecifiers
// and forgetSpecifiers.
CpppAst *emptyExpr, *emptyFunction, *singleElementCount;
}  // namespace CpppSpec

using namespace CpppSpec;

// Row order is construction order, and nodes draw serial numbers as they are made, so moving or
// inserting a row shifts the numbers of later nodes. The bound must match the row count: an extra
// row does not compile, while a missing one leaves an empty entry whose null family would reach
// strcmp.
const CpppSpecifierInfo cpppSpecifierTable[63] = {
    {"KeyDeclSpec", "friend", &specFriend},
    {"KeyDeclSpec", "typedef", &specTypedef},
    {"KeyDeclSpec", "inline", &specInline},
    {"KeyDeclSpec", "virtual", &specVirtual},
    {"KeyDeclSpec", "explicit", &specExplicit},
    {"KeyDeclSpec", "not_virtual", &specNotVirtual},
    {"KeyDeclSpec", "const", &specConst},
    {"KeyDeclSpec", "volatile", &specVolatile},
    {"KeyDeclSpec", "pure", &specPure},
    {"KeyDeclSpec", "not_pure", &specNotPure},
    {"KeyDeclSpec", "undefined specifier", &specUndefined},
    {"KeyDeclSpec", "reentrant", &specReentrant},
    {"KeyDeclSpec", "local_inline", &specLocalInline},
    {"KeyDeclSpec", "not_inline", &specNotInline},
    {"KeyDeclSpec", "not_explicit", &specNotExplicit},
    {"MemoryTypeSpec", "bdata", &memBdata},
    {"MemoryTypeSpec", "code", &memCode},
    {"MemoryTypeSpec", "data", &memData},
    {"MemoryTypeSpec", "far", &memFar},
    {"MemoryTypeSpec", "idata", &memIdata},
    {"MemoryTypeSpec", "near", &memNear},
    {"MemoryTypeSpec", "pdata", &memPdata},
    {"MemoryTypeSpec", "xdata", &memXdata},
    {"MemoryTypeSpec", "undefined memory type", &memUndefined},
    {"MemoryModelSpec", "small", &modelSmall},
    {"MemoryModelSpec", "large", &modelLarge},
    {"MemoryModelSpec", "compact", &modelCompact},
    {"MemoryModelSpec", "undefined memory model", &modelUndefined},
    {"StorageSpec", "undefined storage specifier", &storageUndefined},
    {"StorageSpec", "auto", &storageAuto},
    {"StorageSpec", "register", &storageRegister},
    {"StorageSpec", "static", &storageStatic},
    {"StorageSpec", "extern", &storageExtern},
    {"StorageSpec", "externalien", &storageExternAlien},
    {"StorageSpec", "global", &storageGlobal},
    {"StorageSpec", "field", &storageField},
    {"StorageSpec", "argument", &storageArgument},
    {"StorageSpec", "sfunction", &storageSFunction},
    {"StorageSpec", "gfunction", &storageGFunction},
    {"StorageSpec", "efunction", &storageEFunction},
    {"StorageSpec", "afunction", &storageAFunction},
    {"StorageSpec", "", &storageAnonMember},
    {"StorageSpec", "", &storageAnonHolder},
    {"StorageSpec", "temporary", &storageTemporary},
    {"KeyDeclSpec", "memberfct", &specMemberFct},
    {"KeyDeclSpec", "staticmemberfct", &specStaticMemberFct},
    {"ProtectSpec", "private", &protectPrivate},
    {"ProtectSpec", "protected", &protectProtected},
    {"ProtectSpec", "public", &protectPublic},
    {"ProtectSpec", "none", &protectNone},
    {"ProtectSpec", "no_access", &protectNoAccess},
    {"AccessSpec", "virtual", &accessVirtual},
    {"AccessSpec", "nonvirtual", &accessNonVirtual},
    {"AccessSpec", "private", &accessPrivate},
    {"AccessSpec", "protected", &accessProtected},
    {"AccessSpec", "public", &accessPublic},
    {"AccessSpec", "implicit", &accessImplicit},
    {"PrimType", "short", &primShort},
    {"PrimType", "long", &primLong},
    {"PrimType", "signed", &primSigned},
    {"PrimType", "unsigned", &primUnsigned},
    {"LinkageSpec", "C++", &linkageCxx},
    {"LinkageSpec", "C", &linkageC},
};

namespace {

// Picks the node class by comparing the family's characters. Null means either an unknown family
// or a failed allocation, and the caller cannot tell which. A new family needs a branch here as
// well as its rows.
CpppAst* makeSpecifier(const char* family, const char* text) {
  auto is = [family](const char* name) { return std::strcmp(family, name) == 0; };
  if (is("KeyDeclSpec")) return new (std::nothrow) CpppAst_KeyDeclSpec(text);
  if (is("MemoryTypeSpec")) return new (std::nothrow) CpppAst_MemoryTypeSpec(text);
  if (is("MemoryModelSpec")) return new (std::nothrow) CpppAst_MemoryModelSpec(text);
  if (is("StorageSpec")) return new (std::nothrow) CpppAst_StorageSpec(text);
  if (is("LinkageSpec")) return new (std::nothrow) CpppAst_LinkageSpec(text);
  if (is("ProtectSpec")) return new (std::nothrow) CpppAst_ProtectSpec(text);
  if (is("AccessSpec")) return new (std::nothrow) CpppAst_AccessSpec(text);
  if (is("PrimType")) return new (std::nothrow) CpppAst_PrimType(text);
  return nullptr;
}

}  // namespace

void makeSpecifiers() {
  // For the row "PrimType", "short", seven comparisons fail, the eighth builds a CpppAst_PrimType,
  // and primShort receives it. A null result is stored like any other, without stopping the loop.
  for (const CpppSpecifierInfo& s : cpppSpecifierTable) *s.global = makeSpecifier(s.family, s.text);
  emptyExpr = new (std::nothrow) CpppAst_EmptyExpr();
  emptyFunction = new (std::nothrow) CpppAst_EmptyFunction();
  // No dump shows the count: it takes no serial number from the nodes made
  // after it.
  const uint32_t serial = cpppState().nextSerial;
  // Built after the counter is saved, unlike the two placeholders above, which keep the numbers
  // they take.
  singleElementCount = new (std::nothrow) CpppAst_Integer(1);
  // The nothrow allocation can yield null, hence the test before the call.
  if (singleElementCount) singleElementCount->makePermanent();
  // If the counter stood at 66 when saved, it is 66 again here, whatever the count node took.
  cpppState().nextSerial = serial;
}

// Only clears the pointers and deletes no node. It goes through the same table as makeSpecifiers,
// so a new row is covered without a change here.
void forgetSpecifiers() {
  for (const CpppSpecifierInfo& s : cpppSpecifierTable) *s.global = nullptr;
  emptyExpr = emptyFunction = singleElementCount = nullptr;
}
