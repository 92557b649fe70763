// The copies of the nodes whose copy is more than the base copy: calls
// (their element-count node and flags), parameter declarations (without
// default argument and address), returns (their extra node and flags) and
// the literals (their values: a copied default argument or inline body
// means the same constants).
// Types, objects, scopes and singletons are permanent and shared by the
// base copy, never copied.
#include "Converter/semantics/Objects.h"


CpppAst* CpppAst_CallExpr::copyTree() {
  SeparateCopy separate;
  CpppAst* copy = CpppAst_OperExpr::copyTree();
  auto* call = dynamic_cast<CpppAst_CallExpr*>(copy);
  if (!call || copy == this) return copy;
  // The shared count stays shared; the copy passes over the serial number
  // a copy of it would take, as the call itself does.
  if (elementCount == CpppSpec::singleElementCount) ++cpppState().nextSerial;
  CpppAst* extra = elementCount ? elementCount->copyTree() : nullptr;
  if (extra != elementCount) {
    deleteNode(call->elementCount);
    call->elementCount = extra;
  }
  call->arrayConstruct = arrayConstruct;
  call->arrayDestruct = arrayDestruct;
  call->arrayCopy = arrayCopy;
  call->constructAsExpr = constructAsExpr;
  call->callFlag = callFlag;
  call->virtualDispatch = virtualDispatch;
  return copy;
}

CpppAst* CpppAst_ArgDecl::copyTree() {
  SeparateCopy separate;
  auto* copy = new CpppAst_ArgDecl();
  copy->setPositionFrom(this);
  copy->addSon(son(0)->copyTree());
  CpppAst* declarator = son(1);
  CpppAst* fresh = declarator->newNode();
  if (fresh == EMPTY) {
    copy->addSon(declarator->copyTree());
    return copy;
  }
  fresh->setPositionFrom(declarator);
  fresh->addSon3(declarator->son(0)->copyTree(), CpppSpec::emptyExpr, CpppSpec::emptyExpr);
  copy->addSon(fresh);
  return copy;
}

CpppAst* CpppAst_ReturnStmt::copyTree() {
  SeparateCopy separate;
  CpppAst* copy = CpppAst_Stmt::copyTree();
  auto* stmt = dynamic_cast<CpppAst_ReturnStmt*>(copy);
  if (!stmt || copy == this) return copy;
  if (returnDeclaration && returnDeclaration != EMPTY) {
    if (returnDeclaration->son(0)->asObjectInfo())
      stmt->returnDeclaration = new CpppAst_DeclStmt(returnDeclaration->son(0));
    else
      stmt->returnDeclaration = returnDeclaration->copyTree();
  }
  stmt->plainReturn = plainReturn;
  stmt->inlined = inlined;
  return copy;
}

namespace {

// The literal's copy with the fields the fresh node lacks.
template <typename Literal, typename Fill>
CpppAst* copyLiteral(Literal* original, Fill fill) {
  CpppAst* copy = original->CpppAst_Expr::copyTree();
  if (auto* literal = dynamic_cast<Literal*>(copy); literal && literal != original) fill(*literal);
  return copy;
}

}  // namespace

CpppAst* CpppAst_Integer::copyTree() {
  return copyLiteral(this, [this](CpppAst_Integer& c) { c.value = value; });
}

CpppAst* CpppAst_Boolean::copyTree() {
  return copyLiteral(this, [this](CpppAst_Boolean& c) {
    c.spelling = spelling;
    c.value = value;
  });
}

CpppAst* CpppAst_Float::copyTree() {
  return copyLiteral(this, [this](CpppAst_Float& c) {
    c.value = value;
    c.floatWord = floatWord;
  });
}

CpppAst* CpppAst_Character::copyTree() {
  return copyLiteral(this, [this](CpppAst_Character& c) { c.value = value; });
}
