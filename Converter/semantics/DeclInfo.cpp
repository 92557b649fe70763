// The declaration record's defaults; see DeclInfo.h.
#include "Converter/semantics/DeclInfo.h"

#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/SemContext.h"

CpppDeclInfo::CpppDeclInfo(CpppAst* node, CpppSemContext* ctx)
    : declNode(node),
      context(ctx),
      type(CpppTypes::intType),
      storage(CpppSpec::storageUndefined),
      memoryType(CpppSpec::memUndefined),
      memoryModel(CpppSpec::modelUndefined),
      reentrantSpec(CpppSpec::specUndefined),
      taskSpec(CpppSpec::emptyExpr),
      registerBankSpec(CpppSpec::emptyExpr),
      interruptSpec(CpppSpec::emptyExpr),
      declScope(ctx ? ctx->currentScope : nullptr),
      contextScope(declScope),
      enclosingScope(ctx && ctx->enclosingScope ? ctx->enclosingScope : declScope),
      initializer(EMPTY),
      addressExpr(CpppSpec::emptyExpr),
      defaultArguments(EMPTY),
      access(ctx ? ctx->currentAccess : CpppSpec::protectNone),
      linkage(ctx ? ctx->currentLinkage : CpppSpec::linkageCxx) {}

CpppDeclInfo::~CpppDeclInfo() = default;

void CpppDeclInfo::describeGenerated(CpppScope* scope, CpppTypeInfo* entityType, CpppAst* storageClass,
                                     CpppAst* accessLevel) {
  declScope = contextScope = enclosingScope = scope;
  type = entityType;
  storage = storageClass;
  access = accessLevel;
  linkage = CpppSpec::linkageCxx;
}

// A primitive type keyword among the declaration specifiers. The keyword's
// type is a shared singleton: a second type is reported at the declaration
// and the singleton stays unmarked, so no other declaration sees the mark.
void CpppAst_Type_Primitive::semCollectDeclSpec(CpppDeclInfo& record) {
  if (record.typeState == 1 || record.typeState == 3) {
    if (record.context) record.context->report(record.declNode, formatMessage(251));
    return;
  }
  record.typeState = 3;
  record.type = typePrimQualify(record.signedSeen, record.unsignedSeen, record.longSeen, record.shortSeen,
                                record.context);
}
