// Declaration lists and what stands in them: object and parameter
// declarations, type names, linkage blocks, member access levels. A
// declaration list keeps exactly what its declarations leave in the
// context's pending declarations between its two actions.
#include <string_view>

#include "Converter/semantics/DeclInfo.h"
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
// ones; one pass over the collected list.
void CpppAst_DeclList::semPostAction(CpppSemContext& context) {
  clearSons();
  CpppRefListIter it;
  for (it.start(context.pendingDeclarations); it.valid(); it.next()) {
    CpppAst* node = it.current();
    if (node->error || node->semError) continue;
    addSon(node);
  }
  context.closeDeclarationList(declarations);
}

void CpppAst_AsmDeclList::semPostAction(CpppSemContext& context) {
  CpppAst_DeclList::semPostAction(context);
  context.addUnique(this);
}

// ---------------------------------------------------------------- declarations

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
    return;
  }
  for (int32_t i = 0; i < specifiers->sonCount(); ++i) {
    CpppAst* spec = specifiers->son(i);
    std::string_view kind = spec->kindName;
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
