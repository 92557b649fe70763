// Function objects: construction with the pure check, definition, the
// matching of redeclarations and of members seen through a base class,
// the function state, the simple-inline test and the message texts.
#include <ostream>
#include <string_view>

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Translation.h"

namespace {

CpppAst* orEmptyExpr(CpppAst* node) { return node && node != EMPTY ? node : CpppSpec::emptyExpr; }

CpppTypeList* argumentList(CpppTypeInfo* type) {
  CpppAst* list = type ? type->argumentTypes() : EMPTY;
  return list && list != EMPTY ? list->asTypeList() : nullptr;
}

bool sameArguments(CpppTypeInfo* a, CpppTypeInfo* b) {
  CpppTypeList* la = argumentList(a);
  CpppTypeList* lb = argumentList(b);
  return la && lb && la->sameTypes(lb);
}

// The parameters a derived member function shares with a base one: the
// implicit this of a non-static member always names its own class, so it is
// left out of the comparison.
bool sameParameters(CpppTypeInfo* a, CpppTypeInfo* b) {
  if (a->kind != kTypeMemberFunction) return sameArguments(a, b);
  CpppTypeList* la = argumentList(a);
  CpppTypeList* lb = argumentList(b);
  // The qualifiers of "this" are part of the signature: f() does not
  // override f() const.
  if (a->isConst() != b->isConst() || a->isVolatile() != b->isVolatile()) return false;
  return la && lb && la->sonCount() == lb->sonCount() && (la->sonCount() == 1 || la->sameTypesAfterThis(lb));
}

// Two interrupt specifications agree when both are absent or both give the
// same constant number.
bool sameInterrupt(CpppObjectInfo* a, CpppObjectInfo* b) {
  if (a->kind != kObjectFunction || b->kind != kObjectFunction) return true;
  CpppAst* ia = static_cast<CpppAst_Object_Function*>(a)->interruptSpec();
  CpppAst* ib = static_cast<CpppAst_Object_Function*>(b)->interruptSpec();
  if (ia == ib) return true;
  int32_t va = 0, vb = 0;
  bool ca = ia->sonCount() > 0 && ia->son(0)->getIntConstant(va);
  bool cb = ib->sonCount() > 0 && ib->son(0)->getIntConstant(vb);
  return ca && cb && va == vb;
}

// The result type's text, a blank, and the plain signature text.
std::string textWithResult(CpppObjectInfo* object) {
  return object->type->baseType->typeText() + " " +
         CpppAst_Object_Function::signatureText(object, false, false);
}

}  // namespace

CpppAst_Object_Function::CpppAst_Object_Function(const CpppIdent& ident, CpppDeclInfo& record)
    : CpppAst_Object_Function(ident, record, true) {
  initKind();
  initFunction(record);
}

CpppAst_Object_Function::CpppAst_Object_Function(const CpppIdent& ident, CpppDeclInfo& record, bool)
    : CpppObjectInfo(ident, record.declScope, record.type, record.access, record.linkage, kObjectFunction, kSons,
                     SonsPlacedLater{}) {
  useInlineSons(sonCells_, kSons);
}

void CpppAst_Object_Function::initFunction(CpppDeclInfo& record) {
  using namespace CpppSpec;
  CpppAst* defaultArguments = orEmptyExpr(record.defaultArguments);
  CpppAst* taskSpec = orEmptyExpr(record.taskSpec);
  CpppAst* registerBankSpec = orEmptyExpr(record.registerBankSpec);
  CpppAst* interruptSpec = orEmptyExpr(record.interruptSpec);
  // The specifier nodes of the declaration stand in its tree, which owns them.
  for (CpppAst* node : {defaultArguments, taskSpec, registerBankSpec, interruptSpec})
    if (!node->permanent) node->setShared();
  // A member function defined in its class body is inline.
  CpppAst* inlineSpecifier = record.inlineSeen || record.localInlineSeen ? specInline : specNotInline;
  addBaseSons();
  addSon5(record.storage, specUndefined, defaultArguments, inlineSpecifier,
          record.virtualSeen ? specVirtual : specNotVirtual);
  if (record.virtualSeen) CpppTranslation::notePointerResultCallee(type);
  addSon5(taskSpec, record.memoryModel ? record.memoryModel : modelUndefined, registerBankSpec, interruptSpec,
          record.explicitSeen ? specExplicit : specNotExplicit);
  CpppAst* pure = specNotPure;
  if (record.pureSeen) {
    if (record.virtualSeen) {
      pure = specPure;
      if (CpppScope::isClassScope(scope)) {
        scope->registers().pureFunctions[0].append(this);
        scope->registers().pureFunctions[1].append(this);
      }
    } else {
      reportAt(record.context, formatMessage(222, identifier.text()));
    }
  }
  addSon(pure);
}

void CpppAst_Object_Function::addFriendClass(CpppAst* entry) {
  if (!friendClassesHeld) {
    CpppAst* pure = pureSpec();
    removeSonAt(kFriendClassesSon);
    addSon(new CpppAst_FriendClassList());
    addSon(pure);
    friendClassesHeld = 1;
  }
  son(kFriendClassesSon)->addSon(entry);
}

void CpppAst_Object_Function::fctDefine(CpppSemContext* context, CpppAst* definition) {
  if (defined) {
    std::string text = type->baseType->typeText() + " " + signatureText(this, false, true);
    // Reported at the second body, as the place to mend.
    if (context) context->report(definition && definition != EMPTY ? definition : this, formatMessage(207, text));
    markSemError();
    return;
  }
  if (!definition->permanent) definition->setShared();
  setSon(kDefinitionSon, definition);
  defined = 1;
}

void CpppAst_Object_Function::setDefinition(CpppAst* node) {
  CpppAst* defaultArguments = orEmptyExpr(node);
  if (!defaultArguments->permanent) defaultArguments->setShared();
  setSon(kDefaultArgumentsSon, defaultArguments);
}

void CpppAst_Object_Function::markFunctionState(int32_t bits) {
  int32_t merged = state | bits;
  if (merged <= 3) state = merged;
}

void CpppAst_Object_Function::setVirtualSpec(CpppAst* spec) {
  setSon(kVirtualSon, spec);
  if (spec == CpppSpec::specVirtual) CpppTranslation::notePointerResultCallee(type);
}

void CpppAst_Object_Function::setInlineSpec(CpppAst* spec) {
  setSon(kInlineSon, spec);
}

void CpppAst_Object_Function::setStorageClass(CpppAst* spec) {
  setSon(kStorageSon, spec);
}

int32_t CpppAst_Object_Function::redeclarationMatch(CpppObjectInfo* freshObject, CpppSemContext* context) {
  auto* fresh = static_cast<CpppAst_Object_Function*>(freshObject);
  if (fresh->type == type) {
    CpppAst* storage = storageClass();
    CpppAst* inlineSpecifier = inlineSpec();
    if (fresh->storageClass() != storage) {
      bool pair = (storage == CpppSpec::storageEFunction && fresh->storageClass() == CpppSpec::storageGFunction) ||
                  (storage == CpppSpec::storageGFunction && fresh->storageClass() == CpppSpec::storageEFunction);
      // An inline function is file-local ("sfunction"); a declaration
      // without body ("efunction") before or after its inline
      // definition names the same function.
      bool inlineDefinition =
          (storage == CpppSpec::storageEFunction && fresh->storageClass() == CpppSpec::storageSFunction &&
           fresh->inlineSpec() == CpppSpec::specInline) ||
          (storage == CpppSpec::storageSFunction && inlineSpecifier == CpppSpec::specInline &&
           fresh->storageClass() == CpppSpec::storageEFunction);
      if (pair)
        setStorageClass(CpppSpec::storageGFunction);
      else if (inlineDefinition)
        setStorageClass(CpppSpec::storageSFunction);
      else
        reportAt(context, formatMessage(221, identifier.text()));
    }
    if (fresh->inlineSpec() != inlineSpecifier && fresh->inlineSpec() == CpppSpec::specInline)
      setInlineSpec(CpppSpec::specInline);
    // Default arguments, parameter by parameter.
    CpppAst* mine = definition();
    CpppAst* theirs = fresh->definition();
    int32_t count = mine->sonCount() > theirs->sonCount() ? mine->sonCount() : theirs->sonCount();
    CpppTypeList* parameters = argumentList(type);
    bool hadDefault = false;
    for (int32_t i = 0; i < count; ++i) {
      CpppAst* e = orEmptyExpr(mine->son(i));
      CpppAst* n = orEmptyExpr(theirs->son(i));
      bool eEmpty = e == CpppSpec::emptyExpr;
      bool nEmpty = n == CpppSpec::emptyExpr;
      CpppTypeInfo* parameterType = parameters ? parameters->typeAt(i) : nullptr;
      if (eEmpty && nEmpty) {
        if (hadDefault && parameterType != CpppTypes::ellipsisType)
          reportAt(context, formatMessage(380, i + 1, identifier.text()));
        continue;
      }
      hadDefault = true;
      if (!eEmpty && !nEmpty) {
        if (e != n) fresh->reportAt(context, formatMessage(219, i + 1, identifier.text()));
        continue;
      }
      if (eEmpty && i < mine->sonCount()) {
        if (CpppTranslation::isNoDefaultArguments(mine)) {
          // The shared list of no defaults stays as it is: a copy takes the default.
          auto* own = new CpppAst_ExprList();
          for (int32_t k = 0; k < mine->sonCount(); ++k) own->addSon(mine->son(k));
          CpppTranslation::noteNode(own);
          setDefinition(own);
          mine = own;
        }
        if (!n->permanent) n->setShared();
        mine->setSon(i, n);
      }
    }
    return kRedeclSame;
  }
  if (fresh->type->kind == type->kind) {
    if (sameArguments(fresh->type, type) && sameInterrupt(fresh, this))
      fresh->reportAt(context, formatMessage(218, textWithResult(fresh), textWithResult(this)));
    return kRedeclOverload;
  }
  reportAt(context, formatMessage(206, textWithResult(fresh)));
  return kRedeclReported;
}

int32_t CpppAst_Object_Function::overloadCompare(CpppObjectInfo* other, CpppSemContext* context) {
  CpppObjectInfo* source = other->finalSource();
  if (source->kind != kObjectFunction || source->type->kind != type->kind) return kRedeclHides;
  auto* base = static_cast<CpppAst_Object_Function*>(source);
  if (base->virtualSpec() == CpppSpec::specVirtual && sameParameters(type, base->type) &&
      sameInterrupt(this, base)) {
    CpppTypeInfo* mineResult = type->baseType;
    CpppTypeInfo* baseResult = base->type->baseType;
    // A covariant override returns a pointer or reference to a class
    // derived from the one the base function's result names.
    if (mineResult != baseResult && !baseResult->isCovariantWith(mineResult)) {
      reportAt(context, formatMessage(217, qualifiedNameText(), base->qualifiedNameText()));
      return kRedeclHides;
    }
    setVirtualSpec(CpppSpec::specVirtual);
    overridesVirtual = 1;
    virtualIndex = base->virtualIndex;
    if (base->pureSpec() == CpppSpec::specPure && context && context->currentScope) {
      context->currentScope->registers().pureFunctions[0].append(base);
      if (!context->specifierFlag && context->currentScope->owner)
        context->currentScope->owner->setClassFlags(false, false, false, false, false, false, false, true);
    }
    return kRedeclHides;
  }
  // A hidden virtual function still goes down to the derived classes.
  if (!other->erased && other->kind == kObjectInherited && CpppScope::isClassScope(other->scope))
    other->scope->noteErasedInherited(other);
  other->markErased();
  return kRedeclOverload;
}

bool CpppAst_Object_Function::isSimpleInline() {
  CpppObjectInfo* source = finalSource();
  if (source->kind == kObjectFunction) {
    auto* f = static_cast<CpppAst_Object_Function*>(source);
    if (f->inlineSpec() == CpppSpec::specInline && f->virtualSpec() == CpppSpec::specNotVirtual &&
        !f->destructorFlag && !f->constructorFlag && !f->operatorFlag && !f->conversionFlag &&
        !f->isSpecialBuiltin() && !f->useFlags[0] && !f->useFlags[1] && !f->useFlags[2])
      return true;
  }
  source->markFunctionState(1);
  return false;
}

namespace {

// A function's name as the source writes it: a constructor or destructor
// ("constructorclass W") by its class, with "~" for the destructor.
std::string writtenName(CpppObjectInfo* object, const std::string& ident) {
  std::size_t clsAt = ident.find("class ");
  if (clsAt == std::string::npos) return ident;
  std::string name = ident.substr(clsAt + 6);
  return object->isDestructorName() ? "~" + name : name;
}

}  // namespace

std::string CpppAst_Object_Function::signatureText(CpppObjectInfo* object, bool withResult, bool declarationForm) {
  std::string text = object->type->typeText();
  std::string ident = object->identifier.text();
  if (declarationForm) {
    // The first "class" word goes with its blank, the class name stays
    // ("class S::()" is "S::()").
    std::size_t cls = text.find("class ");
    if (cls != std::string::npos) text.erase(cls, std::string_view("class ").size());
    std::size_t paren = text.find('(');
    if (paren != std::string::npos) text.insert(paren, writtenName(object, ident));
    std::size_t conversion = text.find("conversion");
    if (conversion != std::string::npos) text.replace(conversion, 10, "operator ");
  } else {
    if (text.rfind("class ", 0) == 0) text.erase(0, 6);
    std::size_t paren = text.find('(');
    if (paren == std::string::npos) {
      CpppObjectInfo* source = object->finalSource();
      std::string scopeName = source->scope && !source->scope->name.empty() ? source->scope->name.text() : "";
      text = scopeName + "::" + source->identifier.text();
    } else {
      text.insert(paren, writtenName(object, ident));
    }
  }
  if (withResult) {
    text = object->type->baseType->typeText() + " " + text;
    // The pure mark only on a pure function: "=0" on any other would say
    // what the declaration does not.
    if (object->pureSpec() == CpppSpec::specPure) text += "=0";
  }
  return text;
}
