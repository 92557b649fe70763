// The temporaries frames of statements: the collection of a frame into
// declarations, set-up and clean-up, the four forms of placing them around
// a statement (the default, if, while and do forms), and the tree-building
// helpers the statement lowering shares.
#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

using CpppExpressions::operatorNode;

// ---------------------------------------------------------------- helpers

namespace CpppStatements {

void replace(CpppAst* old, CpppAst* fresh) {
  CpppAst** cell = old->backLink;
  if (!cell || *cell != old) return;
  *cell = fresh;
  fresh->backLink = cell;
}

void adopt(CpppAst* parent, CpppAst* son) {
  int32_t before = parent->sonCount();
  parent->addSon(son);
  if (parent->sonCount() > before) parent->sonArraySlotFix(parent->sonCount() - 1);
}

void orphan(CpppAst* node) { CpppTranslation::noteNode(node); }

CpppAst* wrapped(CpppAst* element, CpppAst* at) {
  if (element->isStatement()) return element;
  auto* statement = new CpppAst_ExprStmt(element);
  statement->setPositionFrom(at);
  return statement;
}

CpppAst* comma(CpppAst* left, CpppAst* right) {
  auto* node = new CpppAst_CommaExpr(operatorNode(","), left, right);
  node->setPositionFrom(right);
  node->setType(right->semExprType());
  return node;
}

CpppAst* commaChain(const CpppRefList& items) {
  CpppAst* chain = EMPTY;
  CpppRefListIter it;
  CpppRefList copy = items;
  for (it.start(copy); it.valid(); it.next()) chain = chain == EMPTY ? it.current() : comma(chain, it.current());
  return chain;
}

CpppIdent generatedName(const char* prefix) {
  std::string text = prefix + std::to_string(CpppTranslation::nextGeneratedNumber());
  CpppIdent name(text.c_str());
  name.setGenerated(true);
  return name;
}

CpppObjectInfo* makeTemporary(CpppSemContext& context, CpppTypeInfo* type, CpppAst*& declaration) {
  CpppDeclInfo record(EMPTY, &context);
  record.type = type;
  record.storage = CpppSpec::storageTemporary;
  record.linkage = CpppSpec::linkageCxx;
  auto* object = new CpppAst_Object_Variable(generatedName("_3temp_"), record);
  object->setPositionFrom(context.currentNode);
  declaration = new CpppAst_DeclStmt(object);
  declaration->setPositionFrom(context.currentNode);
  return object;
}

CpppAst* nameOf(CpppObjectInfo* object, CpppTypeInfo* type, CpppAst* at) {
  auto* name = new CpppAst_SimpleName(object->identifier);
  name->setRefObject(object);
  name->setType(type);
  if (at && at != EMPTY) name->setPositionFrom(at);
  return name;
}

CpppAst* store(CpppAst* target, CpppAst* value, CpppTypeInfo* type) {
  auto* node = new CpppAst_BinaryExpr(operatorNode("="), target, value);
  node->operFlags[2] = 1;  // operatorFixed: the built-in store
  node->setPositionFrom(target);
  node->setType(type);
  return node;
}

CpppAst* bindReference(CpppSemContext& context, CpppAst* target, CpppAst* value, CpppTypeInfo* reference) {
  CpppAst* named = target;
  const std::string_view kind(target->kindName);
  if ((kind == "MemRefExpr" || kind == "MemPtrExpr") && target->sonCount() > 2) named = target->son(2);
  if (auto* simple = dynamic_cast<CpppAst_SimpleName*>(named)) simple->extras().nameFlag = 1;
  return store(target, addressOf(context, value, reference->removeReference()), reference);
}

bool designatesRightOperand(CpppAst* comma) {
  CpppAst* right = comma;
  while (right->kindName == std::string_view("CommaExpr") || right->kindName == std::string_view("BuiltinCast"))
    right = right->son(right->kindName == std::string_view("CommaExpr") ? 2 : 1);
  auto* name = dynamic_cast<CpppAst_SimpleName*>(right);
  return !(name && name->extrasOrDefaults().classValue);
}

// C has no address of a comma expression (a class value bound to a
// reference, `(F(1), F(2))`): the address goes to the right operand,
// `(l, &r)`, through the conversions that only qualify or name it again.
CpppAst* addressOf(CpppSemContext& context, CpppAst* value, CpppTypeInfo* pointee) {
  // Whether node is a conversion of a class value that only qualifies it
  // or binds it to a reference.
  auto renames = [](CpppAst* node) {
    if (node->kindName != std::string_view("BuiltinCast") || node->sonCount() != 2) return false;
    CpppTypeInfo* target = node->son(0)->asTypeInfo();
    CpppTypeInfo* operand = node->son(1)->semExprType();
    return target && operand && target->removeReference()->stripRefAndQual()->isClassOrUnion() &&
           target->removeReference()->stripRefAndQual() == operand->stripRefAndQual();
  };
  CpppAst* designated = value;
  while (renames(designated)) designated = designated->son(1);
  if (designated->kindName == std::string_view("CommaExpr") && designatesRightOperand(designated)) {
    std::vector<CpppAst*> commas{designated};
    for (;;) {
      CpppAst* right = commas.back()->son(2);
      while (renames(right)) right = right->son(1);
      if (right->kindName != std::string_view("CommaExpr")) break;
      commas.back()->setSon(2, right);
      commas.back()->sonArraySlotFix(2);
      commas.push_back(right);
    }
    CpppAst* last = commas.back();
    CpppAst* right = last->son(2);
    while (renames(right)) right = right->son(1);
    last->setSon(2, addressOf(context, right, pointee));
    last->sonArraySlotFix(2);
    last->son(2)->sonArraySlotFix(1);
    CpppTypeInfo* pointer = last->son(2)->semExprType();
    for (CpppAst* node : commas) node->semSetType(pointer);
    return designated;
  }
  auto* node = new CpppAst_AddrExpr(operatorNode("&"), value);
  node->setPositionFrom(value);
  node->setType(pointee->pointerTo(&context, value));
  return node;
}

// Points every back-link below node at the slot that holds it: nodes made
// during resolution took sons without recording where, and a temporary
// takes its expression's place through that link.
void relinkBelow(CpppAst* node) {
  std::vector<CpppAst*> work{node};
  while (!work.empty()) {
    CpppAst* current = work.back();
    work.pop_back();
    for (int32_t i = 0; i < current->sonCount(); ++i) {
      CpppAst* son = current->son(i);
      if (son->permanent) continue;
      current->sonArraySlotFix(i);
      work.push_back(son);
    }
  }
}


}  // namespace CpppStatements

using namespace CpppStatements;

// ---------------------------------------------------------------- frames

void CpppSemContext::popTemporaries() {
  if (temporaryDepth <= 0) return;
  --temporaryDepth;
  auto* saved = static_cast<CpppListHolderItem*>(temporaryStack.at(temporaryDepth));
  temporaries = saved ? saved->payload : CpppRefList();
}

namespace {

// The places a replaced expression is linked from besides its parent's slot.
void replaceEverywhere(CpppAst* old, CpppAst* fresh) {
  replace(old, fresh);
  if (const CpppAst::Marks* marks = old->marksIfAny()) {
    if (marks->place2Set && marks->place2 && *marks->place2 == old) *marks->place2 = fresh;
    if (marks->place3Set && marks->place3 && *marks->place3 == old) *marks->place3 = fresh;
  }
}

// The destructor call of a class temporary: the destructor named in its
// scope, called with the temporary's address.
CpppAst* destructorCall(CpppSemContext& context, CpppObjectInfo* temporary, CpppTypeInfo* cls) {
  CpppScope* members = cls->classScope();
  CpppObjectInfo* destructor = members ? members->destructor() : nullptr;
  if (!destructor) return EMPTY;
  CpppAst* callee = nameOf(destructor, destructor->type, context.currentNode);
  context.generatedUses.note(destructor);
  auto* arguments = new CpppAst_ExprList(addressOf(context, nameOf(temporary, cls, context.currentNode), cls));
  auto* call = new CpppAst_CallExpr(operatorNode("()"), callee, arguments);
  call->virtualDispatch = 1;
  call->setPositionFrom(context.currentNode);
  call->setType(CpppTypes::voidType);
  return call;
}


// Points the back-links at their slots breadth first below node until
// every value of `wanted` has its own: the values of a frame lie near the
// top of the expression that made them, so the walk ends long before the
// parts lowered earlier (a chain of 500 nested class conditionals: the
// whole-subtree walk per part was 70 % of the run, quadratic in the depth).
void relinkToValues(CpppAst* node, std::unordered_set<CpppAst*>& wanted) {
  std::vector<CpppAst*> level{node}, next;
  while (!level.empty() && !wanted.empty()) {
    next.clear();
    for (CpppAst* current : level)
      for (int32_t i = 0; i < current->sonCount(); ++i) {
        CpppAst* son = current->son(i);
        if (son->permanent) continue;
        current->sonArraySlotFix(i);
        wanted.erase(son);
        next.push_back(son);
      }
    level.swap(next);
  }
}

// The values a frame's collection puts temporaries in place of: all its
// items but declarations and statements.
std::unordered_set<CpppAst*> valuesOf(const CpppRefList& frame) {
  std::unordered_set<CpppAst*> values;
  CpppRefList items = frame;
  CpppRefListIter it;
  for (it.start(items); it.valid(); it.next()) {
    CpppAst* item = it.current();
    if (item->kindName != std::string_view("DeclStmt") && !item->isStatement()) values.insert(item);
  }
  return values;
}

// The values of a frame already taken. Frames hold a few items: a scan of
// a small array costs less than the hash set made on every call, which
// took a measurable share of the semantic pass; a frame with many items
// moves to the set, so the collection stays linear.
class SeenValues {
 public:
  // False when the value was taken before.
  bool insert(CpppAst* value) {
    if (count_ <= kScanned) {
      for (size_t i = 0; i < count_; ++i)
        if (first_[i] == value) return false;
      if (count_ < kScanned) {
        first_[count_++] = value;
        return true;
      }
      rest_.insert(first_.begin(), first_.end());
      ++count_;  // from now on the set holds every value
    }
    return rest_.insert(value).second;
  }

 private:
  static constexpr size_t kScanned = 16;
  std::array<CpppAst*, kScanned> first_;  // the first count_ are set
  size_t count_ = 0;
  std::unordered_set<CpppAst*> rest_;
};

}  // namespace

bool CpppSemContext::collectValueTemporaries(CpppAst* node, CpppRefList& setup, CpppRefList& cleanup,
                                             CpppRefList& declarations) {
  if (temporaries.count > 0 && node && node != EMPTY) {
    std::unordered_set<CpppAst*> wanted = valuesOf(temporaries);
    relinkToValues(node, wanted);
  }
  return collectFrame(setup, cleanup, declarations);
}

bool CpppSemContext::collectTemporaries(CpppAst* node, CpppRefList& setup, CpppRefList& cleanup,
                                        CpppRefList& declarations) {
  if (temporaries.count > 0 && node && node != EMPTY) relinkBelow(node);
  return collectFrame(setup, cleanup, declarations);
}

bool CpppSemContext::collectFrame(CpppRefList& setup, CpppRefList& cleanup, CpppRefList& declarations) {
  bool any = temporaries.count > 0;
  CpppRefList items = temporaries;
  // A value can be listed twice (a class-valued call lists itself, and its
  // binding to a reference parameter lists it again): it gets one
  // temporary, computed once. A declaration is listed once, by the lowering
  // that made it, and passes outward through every enclosing frame, so it
  // is not entered into the set (nested conditionals: the set was a quarter
  // of the run). Its element moves from the frame to `declarations` rather
  // than being copied: the frame ends here, and copying every inner
  // declaration at every level made nested conditionals quadratic in the
  // depth. An element some other list also holds is copied instead.
  SeenValues seen;
  std::vector<CpppAst*> destructions;  // in the order the temporaries are made
  CpppRefListItem* kept = nullptr;  // the last element left in the frame
  CpppRefListItem** cell = &items.head;
  while (CpppRefListItem* element = *cell) {
    CpppAst* item = static_cast<CpppRefListNodeItem*>(element)->value;
    if (item->kindName == std::string_view("DeclStmt")) {
      bool movable = element->refCount == 1 && (declarations.tail ? !declarations.tail->next : !declarations.head);
      if (!movable) {
        declarations.append(item);
        cell = &element->next;
        kept = element;
        continue;
      }
      // The cell takes over the element's count on its successor, and
      // declarations the cell's count on the element.
      *cell = element->next;
      element->next = nullptr;
      // The frame's head is held by items too, so it is never moved here.
      if (temporaries.tail == element) temporaries.tail = kept;
      --temporaries.count;
      if (declarations.tail) declarations.tail->next = element;
      else declarations.head = element;
      declarations.tail = element;
      ++declarations.count;
      continue;
    }
    cell = &element->next;
    kept = element;
    if (!seen.insert(item)) continue;
    if (item->isStatement()) {
      setup.append(item);
      continue;
    }
    CpppTypeInfo* type = item->semExprType();
    if (!type) type = CpppTypes::undefinedType;
    // A member-pointer value becomes a "_ptom" temporary; without the
    // record type in the unit it keeps its place.
    if (type->isMemberPointer()) {
      CpppTypeInfo* pointer = type->stripRefAndQual();
      if (CpppTypeInfo::isUndefined(pointer->ptomRecordType())) continue;
      CpppResolveRequest request(item, this);
      CpppAst* lowered = pointer->lowerMemberPointer(item, declarations, request);
      if (lowered != EMPTY && lowered != CpppSpec::emptyExpr) replaceEverywhere(item, lowered);
      continue;
    }
    bool reference = type->isReference();
    bool constant = item->isConstant();
    // A reference result is held by its address in a pointer temporary, and
    // the expression reads through it.
    bool byAddress = reference && !constant;
    CpppTypeInfo* pointee = type->removeReference();
    CpppTypeInfo* held = byAddress  ? pointee->pointerTo(this, item)
                         : reference ? pointee->removeQualifier()
                                     : type->removeQualifier();
    CpppAst* declaration = nullptr;
    CpppObjectInfo* temporary = makeTemporary(*this, held, declaration);
    declarations.append(declaration);
    if (!reference && held->isClassOrUnion()) {
      CpppAst* call = destructorCall(*this, temporary, held);
      if (call != EMPTY) destructions.push_back(call);
    }
    if (byAddress) {
      auto* use = new CpppAst_UnaryExpr(operatorNode("*"), nameOf(temporary, held, item));
      use->setPositionFrom(item);
      use->setType(type);
      replaceEverywhere(item, use);
      setup.append(store(nameOf(temporary, held, item), addressOf(*this, item, pointee), held));
    } else {
      replaceEverywhere(item, nameOf(temporary, reference ? held : type, item));
      setup.append(store(nameOf(temporary, held, item), item, held));
    }
  }
  // Temporaries end in the reverse order of their making, and before those
  // an earlier collection into the same list made.
  if (!destructions.empty()) {
    CpppRefList ordered;
    for (auto call = destructions.rbegin(); call != destructions.rend(); ++call) ordered.append(*call);
    ordered.appendAll(cleanup);
    cleanup = ordered;
  }
  popTemporaries();
  return any;
}

// ---------------------------------------------------------------- the default form

namespace CpppStatements {

void appendWrapped(CpppAst* list, const CpppRefList& items, CpppAst* at) {
  CpppRefList copy = items;
  CpppRefListIter it;
  for (it.start(copy); it.valid(); it.next()) adopt(list, wrapped(it.current(), at));
}

bool anyStatement(const CpppRefList& items) {
  CpppRefList copy = items;
  CpppRefListIter it;
  for (it.start(copy); it.valid(); it.next())
    if (it.current()->isStatement()) return true;
  return false;
}

}  // namespace CpppStatements

namespace {

CpppAst* compound(CpppAst* list, CpppAst* at) {
  auto* node = new CpppAst_CmpdStmt(list);
  node->setPositionFrom(at);
  return node;
}

// The name of a class temporary: its value (an object made and ended for
// the statement) was all that its expression computed, and the set-up now
// does that. A temporary of another type (the result of an expanded inline
// call) stays, read once, so C sees it used.
bool isClassTemporaryName(CpppAst* node) {
  if (node->kindName == std::string_view("Cast") && node->sonCount() == 2 &&
      node->semExprType() == CpppTypes::voidType)
    node = node->son(1);  // a discarded comma operand
  auto* name = dynamic_cast<CpppAst_SimpleName*>(node);
  CpppObjectInfo* object = name && name->refObject ? name->refObject->asObjectInfo() : nullptr;
  return object && object->storageClass() == CpppSpec::storageTemporary && object->type &&
         object->type->stripRefAndQual()->isClassOrUnion();
}

// The value of an expression statement without the names of class
// temporaries that its comma operands were left as (`F(7), F(8);`): C
// would read them for nothing. The empty expression when nothing is left;
// the value itself when it has no such name.
CpppAst* withoutTemporaryNames(CpppAst* value) {
  if (isClassTemporaryName(value)) return CpppSpec::emptyExpr;
  if (value->kindName != std::string_view("CommaExpr")) return value;
  // The operands of the comma chain, left to right.
  std::vector<CpppAst*> work{value}, operands;
  bool dropped = false;
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    if (node->kindName == std::string_view("CommaExpr")) {
      work.push_back(node->son(2));
      work.push_back(node->son(1));
    } else if (isClassTemporaryName(node)) {
      dropped = true;
    } else {
      operands.push_back(node);
    }
  }
  if (!dropped) return value;
  CpppRefList kept;
  for (CpppAst* operand : operands) kept.append(operand);
  CpppAst* chain = commaChain(kept);
  return chain == EMPTY ? CpppSpec::emptyExpr : chain;
}

void wrapDefault(CpppAst* statement, CpppSemContext& context) {
  CpppRefList setup, cleanup, declarations;
  if (!context.collectTemporaries(statement, setup, cleanup, declarations)) return;
  CpppAst** cell = statement->backLink;
  auto* list = new CpppAst_StmtList();
  appendWrapped(list, declarations, statement);
  appendWrapped(list, setup, statement);
  if (std::string_view(statement->kindName) == "ExprStmt" && statement->sonCount() == 1) {
    CpppAst* value = statement->son(0);
    CpppAst* kept = withoutTemporaryNames(value);
    if (kept != value) {
      statement->setSon(0, kept);
      if (kept != CpppSpec::emptyExpr) statement->sonArraySlotFix(0);
    }
  }
  adopt(list, statement);
  appendWrapped(list, cleanup, statement);
  auto* block = new CpppAst_BlockStmt(compound(list, statement));
  block->setPositionFrom(statement);
  if (cell && *cell == statement) {
    *cell = block;
    block->backLink = cell;
  }
}

}  // namespace

namespace CpppStatements {
void installWrapHook() { cpppState().hooks.wrapTemporaries = &wrapDefault; }
}  // namespace CpppStatements

// ---------------------------------------------------------------- the if form

void CpppAst_IfStmt::semWrapTemporaries(CpppSemContext& context) {
  CpppRefList setup, cleanup, declarations;
  if (!context.collectTemporaries(this, setup, cleanup, declarations)) return;
  CpppAst** cell = backLink;
  auto* list = new CpppAst_StmtList();
  appendWrapped(list, declarations, this);
  if (anyStatement(setup)) {
    appendWrapped(list, setup, this);
  } else if (setup.count > 0) {
    CpppAst* test = son(0);
    test->setSon(0, comma(commaChain(setup), test->son(0)));
  }
  adopt(list, this);
  appendWrapped(list, cleanup, this);
  CpppAst* replacement = compound(list, this);
  if (cell && *cell == this) {
    *cell = replacement;
    replacement->backLink = cell;
  }
}

// ---------------------------------------------------------------- the while and do forms

namespace {

// The flag variable V of a re-tested condition, its reference R and the
// assignment A = (V = test).
struct Flag {
  CpppObjectInfo* variable;
  CpppAst* declaration;
  CpppAst* assignment;
};

Flag makeFlag(CpppSemContext& context, CpppAst* test) {
  Flag flag{};
  flag.variable = makeTemporary(context, CpppTypes::intType, flag.declaration);
  flag.assignment = store(nameOf(flag.variable, CpppTypes::intType, test), test, CpppTypes::intType);
  return flag;
}

// The expression form of a re-tested condition: set-up, the flag's
// assignment, clean-up, then the flag.
CpppAst* expressionTest(const CpppRefList& setup, const CpppRefList& cleanup, const Flag& flag, CpppAst* at) {
  CpppAst* test = setup.count > 0 ? comma(commaChain(setup), flag.assignment) : flag.assignment;
  CpppRefList copy = cleanup;
  CpppRefListIter it;
  for (it.start(copy); it.valid(); it.next()) test = comma(test, it.current());
  return comma(test, nameOf(flag.variable, CpppTypes::intType, at));
}

// The re-test block of the statement forms: { set-up; V = test; clean-up; }.
CpppAst* retestBlock(const CpppRefList& setup, const CpppRefList& cleanup, const Flag& flag, CpppAst* at) {
  auto* list = new CpppAst_StmtList();
  appendWrapped(list, setup, at);
  adopt(list, wrapped(flag.assignment, at));
  appendWrapped(list, cleanup, at);
  auto* block = new CpppAst_BlockStmt(compound(list, at));
  block->setPositionFrom(at);
  return block;
}

CpppAst* gotoStatement(const CpppIdent& label, CpppAst* at) {
  auto* node = new CpppAst_GotoStmt(new CpppAst_SimpleName(label));
  node->setPositionFrom(at);
  return node;
}

CpppAst* labelled(const CpppIdent& label, CpppAst* statement, CpppAst* at) {
  auto* node = new CpppAst_LabelStmt(new CpppAst_SimpleName(label), statement);
  node->setPositionFrom(at);
  return node;
}

// Every continue of the loop becomes a goto to the label.
void continuesGoTo(const std::vector<CpppAst*>& continues, const CpppIdent& label) {
  for (CpppAst* statement : continues) {
    CpppAst* jump = gotoStatement(label, statement);
    replace(statement, jump);
    orphan(statement);
  }
}

void putInPlace(CpppAst** cell, CpppAst* old, CpppAst* fresh) {
  if (cell && *cell == old) {
    *cell = fresh;
    fresh->backLink = cell;
  }
}

// What the while and do forms start with: the frame collected, the flag
// made and declared, the statement list that will replace the loop holding
// the declarations, the continues of the loop.
struct Retest {
  CpppRefList setup, cleanup, declarations;
  CpppAst** cell = nullptr;
  CpppAst* testHolder = nullptr;
  Flag flag{};
  CpppAst* list = nullptr;
  const std::vector<CpppAst*>* continues = nullptr;

  bool start(CpppAst* loop, int32_t testIndex, CpppSemContext& context) {
    if (!context.collectTemporaries(loop, setup, cleanup, declarations)) return false;
    cell = loop->backLink;
    testHolder = loop->son(testIndex);
    flag = makeFlag(context, testHolder->son(0));
    declarations.append(flag.declaration);
    list = new CpppAst_StmtList();
    appendWrapped(list, declarations, loop);
    if (!context.loops.empty() && context.loops.back().loop == loop) continues = &context.loops.back().continues;
    return true;
  }
};

}  // namespace

void CpppAst_WhileStmt::semWrapTemporaries(CpppSemContext& context) {
  Retest retest;
  if (!retest.start(this, 0, context)) return;
  auto& [setup, cleanup, declarations, cell, testHolder, flag, list, continues] = retest;
  if (anyStatement(setup)) {
    // goto L; do { body; L: { set-up; V = test; clean-up; } } while (V);
    CpppIdent label = generatedName("_5temp_");
    adopt(list, gotoStatement(label, this));
    CpppAst* body = son(1);
    auto* bodyList = new CpppAst_StmtList(body);
    bodyList->sonArraySlotFix(0);
    adopt(bodyList, labelled(label, retestBlock(setup, cleanup, flag, this), this));
    auto* loop = new CpppAst_DoStmt(compound(bodyList, this),
                                    new CpppAst_TestExpr(nameOf(flag.variable, CpppTypes::intType, this)));
    loop->setPositionFrom(this);
    if (continues) continuesGoTo(*continues, label);
    adopt(list, loop);
    testHolder->clearSons();
    clearSons();
    orphan(this);
    orphan(testHolder);
  } else {
    testHolder->setSon(0, expressionTest(setup, cleanup, flag, this));
    adopt(list, this);
  }
  CpppAst* replacement = compound(list, this);
  replacement->extendPositionFrom(this);
  putInPlace(cell, this, replacement);
}

void CpppAst_DoStmt::semWrapTemporaries(CpppSemContext& context) {
  Retest retest;
  if (!retest.start(this, 1, context)) return;
  auto& [setup, cleanup, declarations, cell, testHolder, flag, list, continues] = retest;
  if (anyStatement(setup)) {
    // do { body; L: { set-up; V = test; clean-up; } } while (V); the label
    // only when a continue of the loop goes there.
    CpppAst* body = son(0);
    auto* bodyList = new CpppAst_StmtList(body);
    bodyList->sonArraySlotFix(0);
    CpppAst* retest = retestBlock(setup, cleanup, flag, this);
    if (continues && !continues->empty()) {
      CpppIdent label = generatedName("_5temp_");
      continuesGoTo(*continues, label);
      retest = labelled(label, retest, this);
    }
    adopt(bodyList, retest);
    setSon(0, compound(bodyList, this));
    setSon(1, new CpppAst_TestExpr(nameOf(flag.variable, CpppTypes::intType, this)));
    testHolder->clearSons();
    orphan(testHolder);
  } else {
    testHolder->setSon(0, expressionTest(setup, cleanup, flag, this));
  }
  adopt(list, this);
  putInPlace(cell, this, compound(list, this));
}
