// Declaration lists and what stands in them: object and parameter
// declarations, type names, linkage blocks, member access levels. A
// declaration list keeps exactly what its declarations leave in the
// context's pending declarations between its two actions.
#include <algorithm>
#include <string_view>
#include <vector>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/DroppedTrees.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/ObjectDeclarations.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/TypeInfo.h"

bool isSfrAddress(int32_t address) { return address >= 0x80 && address <= 0xFF; }

// ---------------------------------------------------------------- lists

// The unit's list walks the member-pointer record that heads it first, its
// nodes numbered apart, so that the numbers of the unit's own nodes (the
// stable dump ids) are those of a unit without it; its class definition is
// then the first of the pending declarations.
void CpppAst_DeclList::semPreAction(CpppSemContext& context) {
  context.openDeclarationList(declarations);
  if (sonCount() == 0 || !CpppExpressions::isPointerToMemberRecordNode(son(0)) || son(0)->skipSem) return;
  uint32_t saved = cpppState().nextSerial;
  // The record's declaration is the last of its nodes made: the walk's
  // nodes follow it.
  cpppState().nextSerial = son(0)->serial + 1;
  son(0)->semProcess(context, -1);
  son(0)->skipSemantics();
  cpppState().nextSerial = saved;
}

// The sons become the collected nodes in their order, less the erroneous
// ones; one pass over the collected list. A declaration replaced by its
// objects is freed.
void CpppAst_DeclList::semPostAction(CpppSemContext& context) {
  std::vector<CpppAst*> before;
  for (int32_t i = 0; i < sonCount(); ++i)
    if (CpppDroppedTrees::isReleasable(son(i))) before.push_back(son(i));
  clearSons();
  // Only a collected node of a releasable kind can be one of them (most
  // lists collect none): a sorted vector of those, not a set of them all
  // (callgrind, 10k lines of overloads: 1 481 M instructions with the set,
  // 1 473 M with the vector).
  std::vector<CpppAst*> kept;
  CpppRefListIter it;
  for (it.start(context.pendingDeclarations); it.valid(); it.next()) {
    CpppAst* node = it.current();
    if (!before.empty() && CpppDroppedTrees::isReleasable(node)) kept.push_back(node);
    if (node->error || node->semError) continue;
    addSon(node);
  }
  context.closeDeclarationList(declarations);
  std::sort(kept.begin(), kept.end());
  for (CpppAst* old : before)
    if (!std::binary_search(kept.begin(), kept.end(), old)) CpppDroppedTrees::release(old);
}

void CpppAst_AsmDeclList::semPostAction(CpppSemContext& context) {
  CpppAst_DeclList::semPostAction(context);
  context.addUnique(this);
}

// ---------------------------------------------------------------- declarations

namespace {

// The name of the class or enumeration that a specifier defines, or null
// (a friend, an elaborated name).
CpppAst* definedTypeName(CpppAst* spec) {
  std::string_view kind = spec->kindName.c_str();
  if (kind == "EnumDef") return spec->son(0);
  if (kind == "ClassBody" && spec->sonCount() > 0 && spec->son(0)->sonCount() > 0 &&
      spec->son(0)->son(0)->sonCount() > 0)
    return spec->son(0)->son(0)->son(0);
  return nullptr;
}

// A declaration that only defines a named class or an enumeration declares
// no object or function, so a storage class, `inline', `virtual',
// `explicit', `const' or `volatile' in it qualifies nothing (an anonymous
// union takes its storage class, so it is let be; an anonymous
// enumeration is not).
void refuseObjectSpecifiers(CpppSemContext& context, CpppAst* declaration, CpppAst* specifiers) {
  bool named = false;
  int32_t defined = 0;
  for (int32_t i = 0; i < specifiers->sonCount(); ++i) {
    CpppAst* name = definedTypeName(specifiers->son(i));
    if (!name) continue;
    defined = i;
    if (std::string_view(specifiers->son(i)->kindName) == "EnumDef" ||
        std::string_view(name->kindName) != "PrivateName")
      named = true;
  }
  if (!named) return;
  for (int32_t i = 0; i < specifiers->sonCount(); ++i) {
    CpppAst* spec = specifiers->son(i);
    const bool storage = std::string_view(spec->kindName) == "StorageSpec";
    const char* text = nullptr;
    if (storage) text = "a storage class can only be specified for objects and functions";
    else if (spec == CpppSpec::specInline || spec == CpppSpec::specVirtual) text = "can only be specified for functions";
    else if (spec == CpppSpec::specExplicit) text = "can only be specified for constructors";
    else if (spec == CpppSpec::specConst || spec == CpppSpec::specVolatile)
      text = "can only be specified for objects and functions";
    if (!text) continue;
    CpppDiagSink sink = context.sink;
    // A word after the body (`struct X { ... } const;') is reported where
    // the declaration ends; the specifiers themselves have no position.
    if (i > defined) sink.atPosition(declaration->endPosition()).setSeverity(3);
    else sink.atNode(declaration, 3);
    if (!storage) sink << "'" << spec->asSpecifier()->text << "' ";
    sink << text << endMessage;
    cpppState().translationError = true;
    return;
  }
}

}  // namespace

// A declaration without declarators must define something (a class, an
// enumeration, a friend); a declaration with both tells its class
// specifiers that declarators follow.
void CpppAst_ObjDecl::semPreAction(CpppSemContext& context) {
  CpppAst* specifiers = son(0);
  CpppAst* declarators = son(1);
  bool noDeclarators = declarators == EMPTY || declarators->sonCount() == 0;
  if (noDeclarators) {
    bool defining = false;
    for (int32_t i = 0; i < specifiers->sonCount(); ++i) {
      CpppAst* spec = specifiers->son(i);
      if (spec->isClassOrFriendSpec()) defining = true;
      // A class defined here learns the declaration's specifiers (a union
      // takes its storage class from them).
      if (std::string_view(spec->kindName) == "ClassBody")
        if (auto* head = dynamic_cast<CpppAst_ClassSpec*>(spec->son(0)->son(0)))
          head->specWord = reinterpret_cast<intptr_t>(specifiers);
      spec->markClassDefinition();
    }
    if (specifiers->sonCount() > 0 && !defining) context.report(this, formatMessage(354));
    if (defining) refuseObjectSpecifiers(context, this, specifiers);
    return;
  }
  for (int32_t i = 0; i < specifiers->sonCount(); ++i) {
    CpppAst* spec = specifiers->son(i);
    std::string_view kind = spec->kindName.c_str();
    // The class specifier's own action reads the mark and looks its name
    // up through the enclosing scopes instead of declaring it.
    if (kind == "ClassSpec" || kind == "UnionSpec") static_cast<CpppAst_ClassSpec*>(spec)->specFlags[0] = 1;
  }
}

void CpppAst_ObjDecl::semPostAction(CpppSemContext& context) {
  if (semError) return;
  CpppDeclInfo record(this, &context);
  bool parameter = std::string_view(kindName) == "ArgDecl";
  if (parameter) record.ordinaryDeclaration = 0;
  son(0)->semCollectDeclSpec(record);
  son(1)->semDefine(record);
}

// A type name makes no object: the specifiers and the abstract declarator
// give its type, kept as son 2.
void CpppAst_NamedType::semPostAction(CpppSemContext& context) {
  CpppDeclInfo record(this, &context);
  record.skipObject = 1;
  son(0)->semCollectDeclSpec(record);
  son(1)->semDefine(record);
  CpppTypeInfo* type = record.type ? record.type : CpppTypes::undefinedType;
  if (sonCount() >= 3) setSon(2, type);
  else addSon(type);
}

// ---------------------------------------------------------------- linkage and access

void CpppAst_LinkageDecl::semPreAction(CpppSemContext& context) {
  savedLinkage = context.currentLinkage;
  context.currentLinkage = son(0);
}

// The block's declarations stand in the enclosing list in their order; the
// linkage node itself does not.
void CpppAst_LinkageDecl::semPostAction(CpppSemContext& context) {
  if (savedLinkage) context.currentLinkage = savedLinkage;
  CpppAst* block = son(1);
  for (int32_t i = 0; i < block->sonCount(); ++i) context.addUnique(block->son(i));
}

void CpppAst_ProtectSpec::semPostAction(CpppSemContext& context) { context.currentAccess = this; }

bool CpppAst_KeyDeclSpec::isClassOrFriendSpec() { return std::string_view(text) == "friend"; }
