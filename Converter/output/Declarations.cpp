// The C text of variable and enumeration declarations and of the specifier
// nodes. A variable writes itself by the writer's statement mode: in a
// block's declaration pass its declaration (a constant initialiser stays
// with it), in the statement pass its initialisation by assignment, in a
// declaration list both at once. The scanning writer of a function
// definition collects local statics, local externs and local enumerations
// instead, which the definition then writes at file level.
#include <string>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/DeclarationServices.h"
#include "Converter/output/Naming.h"
#include "Converter/output/NodeServices.h"
#include "Converter/output/OutputName.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

// Appends a node to the writer's deferred list.
void defer(CpppOutput& out, CpppAst* node) { out.hoisted.append(node); }

bool isFunctionLocal(const CpppScope* scope) {
  return scope && (scope->kind == kScopeFunction || scope->kind == kScopeBlock);
}

bool isFileScope(const CpppScope* scope) { return scope && (scope->kind == kScopeFile || scope->kind == kScopeRoot); }

// Whether an object of the file with C linkage, whose C name is its name,
// has the name of the variable.
bool namesACObjectOfTheFile(CpppAst_Object_Variable* variable) {
  CpppScope* scope = variable->scope;
  while (scope && !isFileScope(scope)) scope = scope->parent;
  CpppObjectInfo* found = scope ? scope->lookup(variable->identifier, false, false) : nullptr;
  return found && found != variable && found->linkage == CpppSpec::linkageC;
}

// The C name of a variable, assigned once by the naming protocol; a
// reference variable's name text is "(*name)", so that every use reads
// through the pointer it becomes. Returns the bare C name.
std::string nameVariable(CpppAst_Object_Variable* variable, CpppOutput& out) {
  if (!variable->hasOutputName()) {
    const std::string declared = variable->identifier.text();
    CpppAst* storage = variable->storageClass();
    std::string cName;
    if (isTemporaryName(declared) || storage == CpppSpec::storageAnonMember) {
      // A member of an anonymous union is a field of the union's C type,
      // whatever scope it is entered in.
      cName = declared;
    } else if (variable->isStaticDataMember()) {
      cName = nameMap().cNameFor(staticDataMemberName(qualifiedName(out.classNames), declared), 7).text();
    } else if (variable->isLocalStatic()) {
      cName = nameMap().cNameFor(localStaticName(declared), 8).text();
    } else if (storage == CpppSpec::storageArgument ||
               (variable->scope && variable->scope->isParameterScope() && storage != CpppSpec::storageTemporary)) {
      cName = nameMap().cNameFor(parameterName(declared, "arg"), 8).text();
    } else if (isFileScope(variable->scope) || (storage == CpppSpec::storageExtern && isFunctionLocal(variable->scope))) {
      // An extern declaration in a function names the file-scope object.
      if (variable->linkage == CpppSpec::linkageC)
        cName = nameMap().cNameFor(variable->identifier.outputText(), 10).text();
      else
        cName = nameMap().cNameFor(globalObjectName(declared), 9).text();
    } else if (isFunctionLocal(variable->scope) && declared != "_Return_Var") {
      // An automatic variable keeps its name, unless an earlier one of
      // the function has it, or it follows statements of its block and an
      // object of the file with C linkage has it: the declarations of a
      // block go to its start, where an inner name would take the place of
      // the outer one for the statements before it. (The return's own
      // variable stands alone in the return's block, and the return writes
      // its name.)
      // The suffixes go on from the last one given to the name: names are
      // never given back within a function, so every one below it is taken
      // (trying each from 1 again made 10 000 locals of one name in one
      // function 4 s of writing).
      cName = declared;
      bool taken = !out.automaticNames.insert(cName).second || (out.holdLine && namesACObjectOfTheFile(variable));
      if (taken) {
        int32_t& next = out.nextNameSuffix.try_emplace(declared, 1).first->second;
        do cName = declared + "__" + std::to_string(next++);
        while (!out.automaticNames.insert(cName).second);
      }
    } else {
      cName = declared;
    }
    if (variable->type && variable->type->isReference()) cName = "(*" + cName + ")";
    variable->assignOutputName(CpppName(cName.c_str()));
  }
  std::string text = variable->identifier.text();
  if (variable->type && variable->type->isReference() && text.size() > 3) text = text.substr(2, text.size() - 3);
  return text;
}

// A position at the end of the source or beyond: where the semantic pass
// puts what it makes (and an object it made keeps as its end).
bool atEndOfSource(const CpppPosition& position) {
  const int64_t threshold = cpppOutputState().generatedThreshold;
  return threshold > 0 && position.line() >= threshold - 1;
}

// Where an initialisation goes: the declaration's last line, or its first
// when the end is the end of the source.
CpppPosition initialisationLine(CpppAst* variable) {
  const CpppPosition& end = variable->endPosition();
  const CpppPosition& begin = variable->beginPosition();
  if (end.empty() || begin.empty() || atEndOfSource(end) || !(begin == end || begin.isBefore(end))) return begin;
  return end;
}

// An initialiser the semantic pass made (a zero fill) would catch up to
// the end of the source; it is rendered apart and written where the
// declaration stands.
void writeInitializerNode(CpppOutput& out, CpppAst* initializer) {
  if (!atEndOfSource(initializer->beginPosition())) {
    out.writeNode(initializer);
    return;
  }
  CpppOutput rendering;
  rendering.writeNode(initializer);
  out.writeRaw(rendering.text());
}

bool isEllipsis(CpppTypeInfo* type) { return type && type->kind == kTypeEllipsis; }

// A data member stands inside its struct, where no typedef can: the class
// writes the result typedefs of its members in front of the struct. Those
// of a parameter stand in front of its function's head.
bool writesOwnResultTypedefs(CpppAst_Object_Variable* variable, const CpppOutput& out) {
  if (out.statementMode == kStatementNoSemicolon) return false;
  CpppAst* storage = variable->storageClass();
  return storage != CpppSpec::storageField && storage != CpppSpec::storageAnonMember &&
         storage != CpppSpec::storageAnonHolder && storage != CpppSpec::storageArgument;
}

// Storage class, type with the declarator, " _at_ " and the address.
void writeDeclarationText(CpppAst_Object_Variable* variable, CpppOutput& out, CpppAst* storage, bool keepConst) {
  std::string name = nameVariable(variable, out);
  out.catchUp(variable, false);
  CpppTypeInfo* type = variable->type;
  CpppResultTypedefs typedefs;
  if (writesOwnResultTypedefs(variable, out)) typedefs = writeResultTypedefs(out, {type}, variable);
  pushResultTypedefs(out, typedefs);
  out.writeNode(storage);
  out.writeTemplate(" ", EMPTY);
  std::string declarator;
  // A reference is a pointer in C; a signature shows it as the reference.
  if (!isEllipsis(type))
    declarator = type && type->isReference() && !out.signatureMode ? referenceDeclarator(type, name) : name;
  out.then([declarator](CpppOutput& o) { o.declarator = declarator; });
  bool savedNoConst = out.noConst;
  CpppTypeInfo* plain = type ? type->stripRefAndQual() : nullptr;
  // A class object is filled by calls, so its C type is never const; a
  // reference is a pointer that is only set, so it keeps the const of what
  // it points to (a const member's address goes into it).
  bool reference = type && type->isReference();
  if (plain && plain->isClassOrUnion() && !reference) out.then([](CpppOutput& o) { o.noConst = true; });
  // A variable that is initialised by assignment cannot be const in C: the
  // qualifier is cleared while its type is written.
  auto* qualified = type && type->kind == kTypeQualified ? static_cast<CpppAst_Type_Qualified*>(type) : nullptr;
  bool dropConst = qualified && qualified->constFlag && !keepConst;
  if (dropConst) out.then([qualified](CpppOutput&) { qualified->constFlag = 0; });
  out.writeNode(type);
  if (dropConst) out.then([qualified](CpppOutput&) { qualified->constFlag = 1; });
  out.then([savedNoConst](CpppOutput& o) {
    o.declarator.clear();
    o.noConst = savedNoConst;
  });
  popResultTypedefs(out, typedefs);
  if (!isEmptyExpression(variable->addressExpr())) {
    out.writeTemplate(" _at_ ", EMPTY);
    out.writeNode(variable->addressExpr());
    out.writeTemplate(" ", EMPTY);
  }
}

// "=&(" the initialiser without its casts ")" for a reference, else "="
// and the initialiser.
void writeInitializerValue(CpppAst_Object_Variable* variable, CpppOutput& out, CpppAst* initializer) {
  if (variable->type && variable->type->isReference()) {
    out.writeText("=");
    writeReferenceAddress(out, initializer, variable->type);
    return;
  }
  out.writeText("=");
  writeInitializerNode(out, initializer);
}

// An automatic variable of a scalar type that C may assign: not const, no
// array, class, union or reference.
bool initialisedByAssignment(CpppAst_Object_Variable* variable) {
  CpppTypeInfo* type = variable->type;
  if (!type || !isFunctionLocal(variable->scope) || type->isConst() || type->isReference()) return false;
  if (variable->storageClass() != CpppSpec::storageAuto && variable->storageClass() != CpppSpec::storageRegister) return false;
  CpppTypeInfo* plain = type->stripRefAndQual();
  return plain->isIntegral() || plain->isFloating() || plain->isPointer() || plain->basicKind() == kTypeEnum ||
         plain->basicKind() == kTypeBool;
}

}  // namespace

void CpppAst_Object_Variable::cOutputNode(CpppOutput& out) {
  if (!outputFlag && !(deferredOutput && out.statementMode == kStatementInitialise)) return;
  CpppAst* storage = storageClass();
  if (out.typeMode == 1) {
    if (isFunctionLocal(scope) && (storage == CpppSpec::storageStatic || storage == CpppSpec::storageExtern)) {
      defer(out, this);
      deferredOutput = 1;
    } else if (isFunctionLocal(scope) && type) {
      out.localTypes.push_back(type);
    }
    return;
  }
  // A static data member is declared extern where it is first written; its
  // next output is the definition.
  CpppAst* writtenStorage = storage;
  CpppAst* writtenInitializer = definition();
  if (storage == CpppSpec::storageGlobal && CpppScope::isClassScope(scope) && !staticMemberFixed) {
    writtenStorage = CpppSpec::storageExtern;
    writtenInitializer = CpppSpec::emptyExpr;
    staticMemberFixed = 1;
  }
  // A static member initialised in its class but never defined outside it
  // stays a declaration: its uses read the value.
  if (storage == CpppSpec::storageExtern && CpppScope::isClassScope(scope)) writtenInitializer = CpppSpec::emptyExpr;
  // A parameter's default argument belongs to the calls, which pass it; a
  // parameter declared as a local (an expanded inline call) is set from the
  // call's value after its declaration.
  if (storage == CpppSpec::storageArgument) writtenInitializer = CpppSpec::emptyExpr;
  bool needsSemicolon = true;
  int32_t mode = out.statementMode;
  bool fromNoSemicolon = mode == kStatementNoSemicolon;
  if (fromNoSemicolon) {
    mode = kStatementDeclarations;
    needsSemicolon = false;
  }
  bool hasValue = !isEmptyExpression(writtenInitializer);
  // A constant initialiser stays in the declaration, except for a scalar of
  // a block whose declaration the writer holds on an earlier line (it
  // follows statements): it is initialised on its own line, as any other.
  bool constant = hasValue && writtenInitializer->isConstant();
  if (constant && mode == kStatementDeclarations && out.holdLine && initialisedByAssignment(this))
    out.heldInitialisations.insert(this);
  if (constant && out.heldInitialisations.count(this)) constant = false;
  // The initialisation goes to the declaration's line; a declaration that
  // has nothing to initialise there moves no line.
  if (mode == kStatementInitialise && (hasValue || !isEmptyExpression(leadingDeclaration())) &&
      !(constant && isEmptyExpression(leadingDeclaration())))
    out.syncPosition(initialisationLine(this));
  if (constant) {
    if (mode == kStatementDeclarations && !fromNoSemicolon) mode = kStatementDeclList;
    if (mode == kStatementInitialise) {
      out.writeNode(leadingDeclaration());
      mode = kStatementOrdinary;
      needsSemicolon = false;
    }
  }
  bool keepConst = isConstantVariable() || storage == CpppSpec::storageArgument ||
                   (scope && scope->isParameterScope());
  switch (mode) {
    case kStatementDeclarations:
      writeDeclarationText(this, out, writtenStorage, keepConst);
      break;
    case kStatementInitialise: {
      out.writeNode(leadingDeclaration());
      if (!hasValue) {
        needsSemicolon = false;
        break;
      }
      std::string name = nameVariable(this, out);
      CpppTypeInfo* plain = type ? type->stripRefAndQual() : nullptr;
      if (plain && plain->isClassOrUnion() && !type->isReference()) {
        out.writeNode(writtenInitializer);  // a constructor call that names the object
      } else {
        out.writeText(name);
        writeInitializerValue(this, out, writtenInitializer);
      }
      break;
    }
    case kStatementDeclList:
      writeDeclarationText(this, out, writtenStorage, keepConst);
      if (hasValue && isEmptyExpression(addressExpr())) writeInitializerValue(this, out, writtenInitializer);
      break;
    default:
      break;
  }
  if (needsSemicolon) {
    out.writeText(";");
    out.newLine();
  }
}

// enum _D_6Colour { _6Colour__red  , _6Colour__green=4 };
void CpppAst_EnumDef::cOutputNode(CpppOutput& out) {
  // Written once: a definition hoisted before its function is not written
  // again inside it.
  if (!outputFlag || out.statementMode == kStatementInitialise) return;
  if (out.typeMode == 1) {
    defer(out, this);
    return;
  }
  CpppAst* nameNode = son(0);
  out.classNames.push(nameNode->getIdentifier().outputText());
  const std::string path = qualifiedName(out.classNames);
  const CpppName& cName = nameMap().cNameFor(path, 4);
  // The path is the type's code in the C names of functions that take it.
  if (CpppTypeInfo* type = son(2)->asTypeInfo())
    if (type->codeString().empty()) type->setCodeString(path);
  // The definition's name, the type's name and the object all write it.
  if (auto* name = cpppNodeAs<CpppAst_SimpleName>(nameNode)) name->assignOutputName(cName);
  if (CpppTypeInfo* type = son(2)->asTypeInfo())
    if (auto* typeName = cpppNodeAs<CpppAst_SimpleName>(type->son(0))) typeName->assignOutputName(cName);
  if (CpppAst* referred = nameNode->getRefObject())
    if (CpppObjectInfo* object = referred->asObjectInfo()) object->assignOutputName(cName);
  out.writeTemplate("%0 %1;%n%n", this);
  out.then([](CpppOutput& o) {
    o.classNames.pop();
  });
}

void CpppAst_EnumList::cOutputNode(CpppOutput& out) {
  out.writeText("{ ");
  for (int32_t i = 0; i < sonCount(); ++i) {
    if (i > 0) out.writeText("  , ");
    out.writeNode(son(i));
  }
  out.writeText(" }");
}

// "_" and the path of the enumeration joined with the enumerator's name.
void CpppAst_Enumerator::cOutputNode(CpppOutput& out) {
  out.catchUp(this, false);
  out.writeText("_" + joinNames(qualifiedName(out.classNames), son(0)->getIdentifier().outputText()));
  if (!isKind(son(1), "EmptyExpr") && sonCount() > 1) out.writeTemplate("=%1", this);
}

// ---------------------------------------------------------------- specifiers

void CpppAst_StorageSpec::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  using namespace CpppSpec;
  CpppAst* self = this;
  if (self == storageAuto || self == storageRegister || self == storageStatic || self == storageExtern ||
      self == storageExternAlien) {
    out.writeText(std::string(text) + " ");
  } else if (self == storageEFunction) {
    out.writeText("extern ");
  } else if (self == storageAFunction) {
    out.writeText("extern alien ");
  } else if (self == storageSFunction) {
    out.writeText("static ");
  }
}

void CpppAst_MemoryTypeSpec::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1 || this == CpppSpec::memUndefined) return;
  out.writeText(std::string(" ") + text + " ");
}

void CpppAst_MemoryModelSpec::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1 || this == CpppSpec::modelUndefined) return;
  out.writeText(std::string(" ") + text);
}

void CpppAst_KeyDeclSpec::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  using namespace CpppSpec;
  CpppAst* self = this;
  if (self == specInline) {
    out.writeText(" static ");
    return;
  }
  if (self == specFriend || self == specVirtual || self == specNotVirtual || self == specPure || self == specNotPure ||
      self == specLocalInline || self == specNotInline || self == specUndefined)
    return;
  out.writeText(text);
}

void CpppAst_LinkageSpec::cOutputNode(CpppOutput& out) {
  if (out.typeMode == 1) return;
  out.writeText(text);
}

namespace {

// " <word> " and the number, unless the number is the empty expression.
void writeNumberedSpec(CpppOutput& out, CpppAst* spec, const char* word) {
  if (out.typeMode == 1 || isEmptyExpression(spec->son(0))) return;
  out.writeText(word);
  out.writeNode(spec->son(0));
}

}  // namespace

void CpppAst_TaskSpec::cOutputNode(CpppOutput& out) { writeNumberedSpec(out, this, " _task_ "); }
void CpppAst_RegisterBankSpec::cOutputNode(CpppOutput& out) { writeNumberedSpec(out, this, " using "); }
void CpppAst_InterruptSpec::cOutputNode(CpppOutput& out) { writeNumberedSpec(out, this, " interrupt "); }

// ---------------------------------------------------------------- naming

void nameObject(CpppObjectInfo* object, const std::string& mangled, int kind) {
  if (object->hasOutputName()) return;
  object->assignOutputName(nameMap().cNameFor(mangled, kind));
}

std::string anonymousHolderName(CpppAst_Object_Variable* holder, CpppOutput& out) {
  // At file scope or static the holder is named as such an object before
  // its declaration is written; a member or automatic holder keeps its name.
  if (isFileScope(holder->scope) || holder->storageClass() == CpppSpec::storageStatic)
    return nameVariable(holder, out);
  return holder->identifier.text();
}

bool CpppObjectInfo::hasOutputName() const { return outputNameAssigned != 0; }

void CpppObjectInfo::assignOutputName(CpppName cName) {
  assignOutputNameOnce(identifier, declaredName, outputNameAssigned, cName);
}
