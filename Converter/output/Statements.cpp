// The C text of statements: the templates of the statement kinds, the two
// passes of a statement list (declarations first, as C wants them at the
// start of a block, then the statements, where a declaration contributes
// only its initialisation), generated blocks written on one line, and the
// return, branch and label statements.
//
// Every step after a son goes through the writer's queue (see CWriter.h),
// so a mode set for a son is set right before that son is written.
#include <cstring>
#include <string_view>

#include "Converter/output/CWriter.h"
#include "Converter/output/NodeServices.h"
#include "Converter/semantics/GeneratedUses.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

void setMode(CpppOutput& out, int32_t mode) {
  out.then([mode](CpppOutput& o) { o.statementMode = mode; });
}

// Writes son i of node with the statement mode set right before it.
void writeInMode(CpppOutput& out, CpppAst* node, int32_t mode) {
  setMode(out, mode);
  out.writeNode(node);
}

bool hoistsInDeclarationPass(CpppAst* node) {
  return isKind(node, "DeclStmt") || isKind(node, "CaseStmt") || isKind(node, "DefaultStmt") ||
         isKind(node, "LabelStmt");
}

// A label in the declaration pass: the declarations behind it (through any
// chain of labels, and in the init of a labelled for) are hoisted; the
// label itself and any other statement write nothing.
void writeLabelledDeclarations(CpppOutput& out, CpppAst* statement) {
  if (hoistsInDeclarationPass(statement)) {
    out.writeNode(statement);
  } else if (isKind(statement, "ForStmt") && isKind(statement->son(0), "DeclStmt")) {
    out.writeNode(statement->son(0));
  }
}

// A label in the statement pass: the statement behind it follows the
// label. A declaration there gives its initialisation, as one in a list
// does (written in the ordinary mode it gives none, and its object would
// never be set or constructed); the scanning writer met it in the
// declaration pass already.
void writeLabelledStatement(CpppOutput& out, CpppAst* statement) {
  if (!isKind(statement, "DeclStmt")) {
    out.writeNode(statement);
    return;
  }
  if (out.typeMode == 1) return;
  writeInMode(out, statement, kStatementInitialise);
  setMode(out, kStatementOrdinary);
}

// A line-state save around a piece that must stay on one line: the writer
// is cloned and suppress set; restoreLineState puts the state back.
std::shared_ptr<CpppOutput> saveLineState(CpppOutput& out) {
  std::shared_ptr<CpppOutput> saved(out.clone());
  out.suppress = true;
  return saved;
}

void restoreLineState(CpppOutput& out, const std::shared_ptr<CpppOutput>& saved) {
  out.then([saved](CpppOutput& o) { o.restoreFrom(*saved); });
  out.newLine();
}

}  // namespace

// The two passes, one son at a time.
void CpppAst_StmtList::cOutputNode(CpppOutput& out) {
  // Steps 0 to n - 1 are the declaration pass (only the sons it writes
  // take a step), n to 2n - 1 the statement pass.
  out.writeEach(this, 2 * sonCount(), [](CpppOutput& o, CpppAst* list, int32_t step) {
    const int32_t count = list->sonCount();
    const int32_t first = step;
    while (step < count && !hoistsInDeclarationPass(list->son(step))) ++step;
    if (step < count) {
      // Only the declarations that lead the list catch up to their lines;
      // a later one (or one behind a label) is written on the line the
      // writer is on, since caught up to its line it would take the
      // statements before it there.
      const bool leading = isKind(list->son(step), "DeclStmt") &&
                           (step == 0 || (step == first && !o.holdLine && isKind(list->son(step - 1), "DeclStmt")));
      o.holdLine = !leading;
      writeInMode(o, list->son(step), kStatementDeclarations);
      return step + 1;
    }
    o.holdLine = false;
    CpppAst* statement = list->son(step - count);
    const bool declaration = isKind(statement, "DeclStmt");
    // The scanning writer met the declaration in the first pass already;
    // a second meeting would collect what it declares again.
    if (declaration && o.typeMode == 1) return step + 1;
    writeInMode(o, statement, declaration ? kStatementInitialise : kStatementOrdinary);
    return step + 1;
  });
  setMode(out, kStatementOrdinary);
}

void CpppAst_CmpdStmt::cOutputNode(CpppOutput& out) { out.writeTemplate("{%t%n%0%T}%n", this); }

void CpppAst_FctBody::cOutputNode(CpppOutput& out) {
  out.writeTemplate("{%t%n%0", this);
  if (sonCount() >= 2) out.writeTemplate("%1", this);
  if (sonCount() >= 3) out.writeTemplate("%2", this);
  out.writeTemplate("%T", this);
  // The closing brace stands on the body's last line.
  out.catchUp(this, true);
  out.writeTemplate("}%n%n", this);
}

void CpppAst_BlockStmt::cOutputNode(CpppOutput& out) {
  if (cpppOutputState().options.strip) {
    out.writeNode(son(0));
    return;
  }
  std::shared_ptr<CpppOutput> saved(out.clone());
  out.writeTemplate("%I", this);
  out.suppress = true;
  out.writeNode(son(0));
  restoreLineState(out, saved);
}

// A call whose reference result the statement drops reads "(*f(...))":
// the value is cast away, so C sees no value computed and unused.
namespace {

// The read through a pointer that holds a reference result: "*" applied
// by the built-in operator name.
bool isDereference(CpppAst* value) {
  if (!isKind(value, "UnaryExpr") || value->sonCount() < 2 || !isKind(value->son(0), "OperatorName")) return false;
  const char* spelling = value->son(0)->getIdentifier().text();
  if (std::strncmp(spelling, "operator", 8) == 0) spelling += 8;
  return std::strcmp(spelling, "*") == 0;
}

}  // namespace

// A statement whose value is a reference result (a call's, or the pointer
// temporary's that holds it) discards it explicitly, which C otherwise
// calls a statement without effect.
void CpppAst_ExprStmt::cOutputNode(CpppOutput& out) {
  CpppAst* value = son(0);
  if (out.typeMode == 1 && scanFindsNothingIn(value)) return;
  if (callDoesNothing(value)) return;  // a generated member with nothing to do
  CpppTypeInfo* type = value->semExprType();
  std::string_view kind = value->kindName.c_str();
  // A discarded class value, or the discarded result of an expanded inline
  // call, stands as the name of its temporary: C would call that statement
  // one without effect.
  bool discardedClass = kind == "SimpleName" && type &&
                        (type->stripRefAndQual()->isClassOrUnion() ||
                         std::string_view(value->getIdentifier().text()).rfind("_3temp_", 0) == 0);
  if (((kind == "CallExpr" || isDereference(value)) && type && type->isReference()) || discardedClass)
    out.writeText("(void)");
  // Nothing of this statement is pending yet; the value's text is queued,
  // so the old mark is put back behind it.
  const CpppAst* outerDiscarded = out.discardedValue;
  out.discardedValue = value;
  out.writeTemplate("%0;%n", this);
  out.then([outerDiscarded](CpppOutput& o) { o.discardedValue = outerDiscarded; });
}

void CpppAst_DeclStmt::cOutputNode(CpppOutput& out) {
  int32_t mode = out.statementMode;
  if (sonCount() == 0) {
    if (mode != kStatementDeclarations) out.writeTemplate(";%n", this);
    return;
  }
  for (int32_t i = 0; i < sonCount(); ++i) writeInMode(out, son(i), mode);
}

// A class named ahead of its definition has its tag declared where the
// name stands: a prototype that names the class before the definition
// would otherwise declare a tag of its own, local to its parameter list.
void CpppAst_DeclList::cOutputNode(CpppOutput& out) {
  out.writeEach(this, sonCount(), [](CpppOutput& o, CpppAst* list, int32_t i) {
    writeInMode(o, list->son(i), kStatementDeclList);
    CpppObjectInfo* object = list->son(i)->asObjectInfo();
    if (!object || (object->kind != kObjectClass && object->kind != kObjectUnion)) return i + 1;
    o.then([object](CpppOutput& w) {
      if (w.typeMode == 1 || !object->hasOutputName()) return;
      w.writeText(object->identifier.text());
      w.writeText(";");
      w.newLine();
    });
    return i + 1;
  });
}

void CpppAst_SwitchStmt::cOutputNode(CpppOutput& out) { out.writeTemplate("switch(%0)%n%1", this); }

void CpppAst_WhileStmt::cOutputNode(CpppOutput& out) { out.writeTemplate("while( %0 ) %1", this); }

void CpppAst_DoStmt::cOutputNode(CpppOutput& out) { out.writeTemplate("do %0 while(%1);%n", this); }

void CpppAst_ForStmt::cOutputNode(CpppOutput& out) {
  out.writeTemplate("for( %0 %1; ", this);
  out.writeTemplate("%0 ", son(2));
  out.writeTemplate(") %3", this);
}

void CpppAst_GotoStmt::cOutputNode(CpppOutput& out) { out.writeTemplate("goto %0;%n", this); }

void CpppAst_ContinueStmt::cOutputNode(CpppOutput& out) {
  out.writeText("continue;");
  out.newLine();
}

void CpppAst_BreakStmt::cOutputNode(CpppOutput& out) {
  out.writeText("break;");
  out.newLine();
}

void CpppAst_CaseStmt::cOutputNode(CpppOutput& out) {
  if (out.statementMode == kStatementDeclarations) {
    writeLabelledDeclarations(out, son(1));
  } else {
    out.writeTemplate("case (%0) : ", this);
    writeLabelledStatement(out, son(1));
  }
}

void CpppAst_DefaultStmt::cOutputNode(CpppOutput& out) {
  if (out.statementMode == kStatementDeclarations) {
    writeLabelledDeclarations(out, son(0));
  } else {
    out.writeTemplate("default : ", this);
    writeLabelledStatement(out, son(0));
  }
}

void CpppAst_LabelStmt::cOutputNode(CpppOutput& out) {
  if (out.statementMode == kStatementDeclarations) {
    writeLabelledDeclarations(out, son(1));
  } else {
    out.writeTemplate("%0:%t%n", this);
    writeLabelledStatement(out, son(1));
    out.writeTemplate("%T%n", this);
  }
}

void CpppAst_IfStmt::cOutputNode(CpppOutput& out) { out.writeTemplate("if (%0) %t%n%1%T", this); }

void CpppAst_IfElseStmt::cOutputNode(CpppOutput& out) {
  out.writeTemplate("if (%0) %t%n%1%T", this);
  out.writeTemplate("else%t%n%2%T", this);
}

void CpppAst_TestExpr::cOutputNode(CpppOutput& out) {
  if (!isEmptyExpression(son(0))) out.writeTemplate("(%0)", this);
}

void CpppAst_SwitchExpr::cOutputNode(CpppOutput& out) { out.writeTemplate("(%0)", this); }

// The module initialiser and finaliser: their statements write themselves
// in order, without the error guard.
void CpppAst_GlobalInit::cOutputNode(CpppOutput& out) {
  if (!statements) return;
  for (int32_t i = 0; i < statements->sonCount(); ++i) {
    CpppAst* statement = statements->son(i);
    out.then([statement](CpppOutput& o) { statement->cOutputNode(o); });
  }
}

// ---------------------------------------------------------------- return

namespace {

// The object of the return variable: the declaration statement's son
// itself, or the object of the first declarator's name below it.
CpppObjectInfo* returnVariable(CpppAst* declaration) {
  CpppAst* node = declaration;
  // DeclStmt -> ObjDecl -> DeclaratorList -> InitDeclarator -> name.
  for (int32_t step = 0; step < 8 && node && node != EMPTY; ++step) {
    if (CpppObjectInfo* object = node->asObjectInfo()) return object;
    if (CpppAst* referred = node->getRefObject(); referred && referred != EMPTY)
      if (CpppObjectInfo* object = referred->asObjectInfo()) return object;
    node = isKind(node, "ObjDecl") ? node->son(1) : node->son(0);
  }
  return nullptr;
}

bool isVoidValue(CpppAst* value) {
  CpppTypeInfo* type = value->semExprType();
  return type && type->stripRefAndQual()->kind == kTypeVoid;
}

}  // namespace

// Every path that is not inlined ends with a return statement, and no
// expression follows "return" in a void function (C89 forbids it): a void
// value is written as a statement in front of "return;".
void CpppAst_ReturnStmt::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) {
    // The scanning writer of the definition takes the value variable's
    // type among the body's (a function pointer is declared by a typedef).
    if (returnDeclaration && returnDeclaration != EMPTY)
      if (CpppObjectInfo* variable = returnVariable(returnDeclaration); variable && variable->type)
        out.localTypes.push_back(variable->type);
    return;
  }
  if (inlined) {  // rewritten for an inline expansion: only its sons
    // The return variable's value is moved to the expansion's result, as
    // a real return hands it to the caller: its destructor call in son 0
    // is left out (an enclosing return's object is restored after).
    CpppObjectInfo* variable =
        returnDeclaration && returnDeclaration != EMPTY ? returnVariable(returnDeclaration) : nullptr;
    CpppIdent enclosing = out.returnedObject;
    if (variable) out.returnedObject = variable->identifier;
    for (int32_t i = 0; i < sonCount(); ++i) out.writeNode(son(i));
    if (variable) out.then([enclosing](CpppOutput& o) { o.returnedObject = enclosing; });
    return;
  }
  // The statement starts on its own line, before any clean-up of its.
  out.catchUp(this, false);
  bool strip = cpppOutputState().options.strip;
  std::shared_ptr<CpppOutput> saved;
  if (!strip) saved = saveLineState(out);
  CpppAst* value = son(0);
  CpppAst* declaration = returnDeclaration ? returnDeclaration : EMPTY;
  bool viaVariable = !plainReturn && declaration != EMPTY;
  if (viaVariable) {
    CpppObjectInfo* variable = returnVariable(declaration);
    CpppIdent identifier = variable ? variable->identifier : CpppIdent();
    std::string name = variable ? variable->identifier.text() : "_Return_Var";
    out.returnedObject = identifier;
    out.writeTemplate("{%n%t", this);
    int32_t mode = out.statementMode;
    // Son 0 is the block holding the declaration: its statement list
    // declares and initialises the variable.
    out.writeTemplate("%0", value);
    setMode(out, mode);
    for (int32_t i = 1; i < sonCount(); ++i) out.writeNode(son(i));
    out.writeText("return ");
    out.writeText(name);
    out.writeTemplate(";%n%T}%n", this);
    out.then([](CpppOutput& o) { o.returnedObject = CpppIdent(); });
  } else if (isEmptyExpression(value)) {
    for (int32_t i = 1; i < sonCount(); ++i) out.writeNode(son(i));
    out.writeTemplate("return;%n", this);
  } else if (plainReturn || (sonCount() < 2 && !isVoidValue(value))) {
    out.writeTemplate("return %0;%n", this);
  } else if (isVoidValue(value)) {
    out.writeTemplate("%0;%n", this);
    for (int32_t i = 1; i < sonCount(); ++i) out.writeNode(son(i));
    out.writeTemplate("return;%n", this);
  } else {
    // A value with clean-up but no return variable: the clean-up cannot
    // follow the value, so the value is written as it stands.
    out.writeTemplate("return %0;%n", this);
  }
  if (!strip) restoreLineState(out, saved);
}
