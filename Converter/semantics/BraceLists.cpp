// Brace initializer lists: an object initialised element by element,
// arrays by index and aggregate classes member by member, nested braces
// consumed level by level, and an element written without braces of its
// own taking its values from the enclosing list (brace elision). Each
// element goes through the single-object forms (a constructor, a string
// for a char array, a converted value); a constant value goes into the C
// brace initializer that replaces the written one, anything else into
// statements that run where the object comes into existence, the element's
// zero standing in its place in the brace.
//
// The arrays and classes being filled are frames on an explicit work stack
// instead of a recursion, so a type or a list of any depth costs heap, not
// machine stack. The frame on top is stepped one element at a time; an
// element that is an array or an aggregate itself opens the next frame, and
// the step resumes when that frame has handed its brace up.
#include <algorithm>
#include <memory>
#include <vector>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/InitialisationServices.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/Translation.h"

using namespace CpppInitialisation;

struct CpppAst_InitDeclarator::BraceLevel {
  CpppAst* list;       // the ExprList of the level's initializers
  int32_t index = 0;   // the next one to consume

  bool exhausted() const { return index >= list->sonCount(); }
  CpppAst* current() const { return exhausted() ? EMPTY : list->son(index); }
};

// The object itself (no base), an element of base (index), a member of base
// (member), or base itself (neither).
struct CpppAst_InitDeclarator::BraceTarget {
  CpppAst* base = nullptr;
  int32_t index = -1;
  CpppObjectInfo* member = nullptr;
};

struct CpppAst_InitDeclarator::BraceFrame {
  CpppTypeInfo* type = nullptr;      // the array or class, without top-level qualifiers
  CpppAst* target = nullptr;         // its target expression, copied for each element
  BraceLevel* level = nullptr;       // where its initializers come from
  CpppAst* output = nullptr;         // the ExprList its brace goes to
  CpppAst* elements = nullptr;       // the braces of its elements
  int32_t next = 0;                  // the next element index or member position
  bool started = false;
  std::vector<CpppObjectInfo*> members;  // a class's data members in declaration order
  std::unique_ptr<BraceLevel> nested;    // the nested list the frame was opened for
  BraceLevel* enclosing = nullptr;       // the level that list stands in
};

class CpppAst_InitDeclarator::BraceWalk {
 public:
  BraceWalk(CpppSemContext& c, CpppObjectInfo* o) : context(c), object(o) {}

  CpppSemContext& context;
  CpppObjectInfo* object;
  std::vector<std::unique_ptr<BraceFrame>> frames;
};

namespace {

using BraceLevel = CpppAst_InitDeclarator::BraceLevel;
using BraceFrame = CpppAst_InitDeclarator::BraceFrame;

// Positions the nodes made here at the declarator: a node made during the
// pass would otherwise stand at the end of the source, and the C writer
// follows positions. (A work-stack walk; permanent nodes keep theirs.)
CpppAst* placed(CpppAst* node, CpppAst* at) {
  std::vector<CpppAst*> work{node};
  while (!work.empty()) {
    CpppAst* next = work.back();
    work.pop_back();
    if (!next || next == EMPTY || next->permanent || next->shared) continue;
    next->setPositionFrom(at);
    for (int32_t i = 0; i < next->sonCount(); ++i) work.push_back(next->son(i));
  }
  return node;
}

// A zero initializer made for the type, or EMPTY when it has none.
CpppAst* madeZero(CpppTypeInfo* type, CpppAst* at) {
  CpppAst* zero = type->zeroInitializer();
  return zero && zero != EMPTY ? placed(zero, at) : EMPTY;
}

// The zero initializer of the type, or the shared zero node.
CpppAst* zeroOf(CpppTypeInfo* type, CpppAst* at) {
  CpppAst* zero = madeZero(type, at);
  return zero != EMPTY ? zero : CpppTypes::zeroLiteral;
}

// The brace of one element: its values, typed as the element, so that the
// C writer knows a scalar's brace from an array's.
CpppAst* braceOf(CpppAst* values, CpppTypeInfo* type, CpppAst* at) {
  auto* brace = new CpppAst_SetIniter(values);
  brace->setType(type);
  values->setPositionFrom(at);
  brace->setPositionFrom(at);
  return brace;
}

// A literal never needs statements: its element needs no target.
bool isLiteral(CpppAst* node) {
  std::string_view kind = node->kindName.c_str();
  return kind == "Integer" || kind == "Character" || kind == "Float" || kind == "String";
}

// The data members of a class that a brace initialises: static members
// are not among them, neither declared only (storage "extern") nor once
// their definition has made them "global" (a static member of the class's
// own type would otherwise hold the class inside itself).
std::vector<CpppObjectInfo*> dataMembers(CpppTypeInfo* cls) {
  std::vector<CpppObjectInfo*> members;
  CpppScope* scope = cls->classScope();
  if (!scope) return members;
  for (int32_t i = 1; i < scope->sonCount(); ++i) {
    CpppObjectInfo* member = scope->son(i)->asObjectInfo();
    if (!member || member->kind != kObjectVariable) continue;
    CpppAst* storage = member->storageClass();
    if (storage != CpppSpec::storageExtern && storage != CpppSpec::storageGlobal) members.push_back(member);
  }
  return members;
}

// A class whose default construction runs no code: its default constructor
// is the generated one and no base, member or virtual-table pointer needs
// any. C zero-fills such elements as C++ value-initialises them. Walks the
// members with a work list, so the class nesting sets no recursion depth.
bool constructsNothing(CpppTypeInfo* cls) {
  std::vector<CpppTypeInfo*> work{cls};
  while (!work.empty()) {
    CpppTypeInfo* type = work.back()->removeQualifier();
    work.pop_back();
    while (type->isArray()) type = type->baseType->removeQualifier();
    if (!type->isClassOrUnion()) continue;
    if (type->hasConstructor() && !type->hasGeneratedDefaultConstructor()) return false;
    auto* c = static_cast<CpppAst_Type_Class*>(type);
    if (c->virtualCount > 0) return false;
    if (CpppAst_Type_Class* base = c->firstBase()) work.push_back(base);
    for (CpppObjectInfo* member : dataMembers(type)) work.push_back(member->type);
  }
  return true;
}

// The reference member that a brace list leaving out `member` leaves
// unbound: the member itself, or one of the aggregate classes (and arrays
// of them) it holds; null when there is none. A class that is no aggregate
// is default-constructed, which has its own refusal. Walks with a work
// list, as above.
CpppObjectInfo* unboundReferenceIn(CpppObjectInfo* member) {
  if (member->type->removeQualifier()->isReference()) return member;
  std::vector<CpppTypeInfo*> work{member->type};
  while (!work.empty()) {
    CpppTypeInfo* cls = work.back()->removeQualifier();
    work.pop_back();
    while (cls->isArray()) cls = cls->baseType->removeQualifier();
    if (!cls->isClassOrUnion() || !cls->isAggregate()) continue;
    for (CpppObjectInfo* member : dataMembers(cls)) {
      if (member->type->removeQualifier()->isReference()) return member;
      work.push_back(member->type);
    }
  }
  return nullptr;
}

// The expression of a target. As a pattern (for a frame's elements to
// build on) it holds its base itself, so that a frame costs the same at
// any depth; made for use it is a fresh copy.
CpppAst* targetNode(CpppAst_InitDeclarator* declarator, CpppObjectInfo* object,
                    const CpppAst_InitDeclarator::BraceTarget& target, bool pattern) {
  CpppAst* node;
  if (!target.base) {
    node = CpppStatements::nameOf(object, object->type, declarator);
    if (pattern) node->setShared();
    return node;
  }
  CpppAst* base = pattern ? target.base : target.base->copyTree();
  if (target.member) {
    node = new CpppAst_MemRefExpr(CpppExpressions::operatorNode("."), base,
                                  new CpppAst_SimpleName(target.member->identifier));
  } else if (target.index >= 0) {
    node = new CpppAst_IndexExpr(CpppExpressions::operatorNode("[]"), base, new CpppAst_Integer(target.index));
  } else {
    return pattern ? base : placed(base, declarator);
  }
  if (pattern) {
    node->setPositionFrom(declarator);
    node->son(2)->setPositionFrom(declarator);
    node->setShared();  // the patterns of deeper frames hold it
    return node;
  }
  return placed(node, declarator);
}

CpppAst* realize(CpppAst_InitDeclarator* declarator, CpppObjectInfo* object,
                 const CpppAst_InitDeclarator::BraceTarget& target) {
  return targetNode(declarator, object, target, false);
}

}  // namespace

// ---------------------------------------------------------------- the list

bool CpppAst_InitDeclarator::initFromBraceList(CpppSemContext& context, CpppObjectInfo* object,
                                               CpppTypeInfo* type) {
  if (CpppTypeInfo::isUndefined(type)) return false;
  if (!type->isAggregate() && !type->isArithmetic()) {
    context.report(this, formatMessage(284, nameText(object)));
    return false;
  }
  uint8_t moduleFlag = moduleInit;
  moduleInit = 0;
  defaultFill = 0;
  braceListActive = 1;
  briefStatements = CpppRefList();
  auto* output = new CpppAst_ExprList();
  output->setPositionFrom(this);

  BraceWalk walk(context, object);
  BraceLevel top{son(1)->son(0)};
  initElement(walk, BraceTarget{}, top, nullptr, output);
  while (!walk.frames.empty()) {
    BraceFrame& frame = *walk.frames.back();
    if (frame.type->isArray())
      initArrayElements(walk, frame);
    else
      initMembers(walk, frame);
  }

  if (!top.exhausted()) {
    context.report(this, formatMessage(279, nameText(object), "initialize list"));
  } else if (briefStatements.count > 0) {
    auto* statements = new CpppAst_StmtList();
    CpppStatements::appendWrapped(statements, briefStatements, this);
    CpppAst* block = new CpppAst_CmpdStmt(statements);
    // A local static runs its statements once, where its declaration is
    // first reached: they may read the function's own objects.
    if (isLocalStaticObject(object)) {
      block = guardStaticInit(block, context, object);
    } else {
      block = new CpppAst_BlockStmt(block);
    }
    block->setPositionFrom(this);
    if (isFileObject(object) && moduleFlag && CpppTranslation::globalInit) {
      CpppTranslation::globalInit->statements->addSon(block);
    } else {
      object->setLeadingDeclaration(block);
    }
  }
  CpppStatements::orphan(son(1));
  setSon(1, output);
  briefStatements = CpppRefList();
  braceListActive = 0;
  moduleInit = moduleFlag;
  return true;
}

// ---------------------------------------------------------------- one element

bool CpppAst_InitDeclarator::initElement(BraceWalk& walk, const BraceTarget& target, BraceLevel& level,
                                         CpppTypeInfo* elementType, CpppAst* output) {
  CpppSemContext& context = walk.context;
  CpppObjectInfo* object = walk.object;
  CpppTypeInfo* type = (elementType ? elementType : object->type)->removeQualifier();
  CpppAst* initializer = level.current();
  int32_t total = 1;
  CpppTypeInfo* classElement = nullptr;
  bool string = type->isArray() && isCharacterType(type->baseType) && initializer != EMPTY &&
                isKind(initializer, "String");
  bool classArray = defaultFill && type->isFixedArray() && type->fixedArrayClassElement(total, classElement);
  // Elements of a class whose construction runs nothing: C fills them with
  // zeros.
  bool zeroClass = defaultFill && initializer == EMPTY &&
                   (classArray ? constructsNothing(classElement)
                               : type->isClassOrUnion() && !type->isReference() && constructsNothing(type));
  if (!string && !classArray &&
      (type->isArray() || (!defaultFill && type->isClassOrUnion() && type->isAggregate()))) {
    auto frame = std::make_unique<BraceFrame>();
    frame->type = type;
    frame->target = targetNode(this, object, target, true);
    CpppStatements::orphan(frame->target);
    frame->level = &level;
    frame->output = output;
    frame->elements = new CpppAst_ExprList();
    // An array of known bound ends with one element per index (those not
    // given are filled): its list is made at that size once instead of
    // doubling through it (up to a million; a larger one grows from there).
    if (type->isFixedArray() && type->elementCount() > 0)
      frame->elements->reserveSons(std::min(type->elementCount(), int32_t{1} << 20), true);
    if (!type->isArray()) frame->members = dataMembers(type);
    walk.frames.push_back(std::move(frame));
    return true;
  }

  // A literal for an arithmetic element (the bulk of a table) is converted
  // where it stands: it needs no target, no temporaries and no statements.
  // (Measured on a 65 536-entry table: the general path below costs about a
  // third more per element.)
  if (!defaultFill && initializer != EMPTY && type->isArithmetic() && !type->isReference() && isLiteral(initializer) &&
      !isKind(initializer, "String")) {
    // The list is the only holder of its elements (braceElementOwned).
    context.braceElementOwned = true;
    CpppExpressions::convertStoredValue(*level.list, level.index, type, context);
    CpppAst* value = level.list->son(level.index);
    value->setShared();  // its list keeps a reference
    ++level.index;
    if (!value->isConstant()) value = zeroOf(type, this);  // a conversion that failed has given its message
    output->addSon(braceOf(new CpppAst_ExprList(value), type, this));
    return true;
  }

  // A single element: son 1 holds its one initializer while the forms of
  // a single object work on it.
  auto* single = new CpppAst_ExprList();
  single->setPositionFrom(this);
  if (initializer != EMPTY) {
    initializer->setShared();  // its list keeps a reference
    single->addSon(initializer);
  }
  CpppAst* saved = son(1);
  setSon(1, single);
  bool resolved = true;
  bool byStatements = false;
  if (zeroClass) {
    setSon(1, CpppTypes::zeroLiteral);
  } else if (type->isClassOrUnion() && !type->isReference()) {
    resolved = initClassObject(context, object, type, realize(this, object, target), byStatements);
  } else if (string) {
    initCharArrayFromString(context, object, byStatements, type);
  } else if (classArray) {
    initClassArray(context, object, type, classElement, total, realize(this, object, target), byStatements);
  } else if (initializer != EMPTY && isKind(initializer, "SetIniter")) {
    // Braces inside the element's own braces: deeper than the type.
    context.report(this, formatMessage(280, nameText(object)));
    setSon(1, zeroOf(type, this));
  } else {
    if (type->isArithmetic() && !defaultFill && single->sonCount() != 1)
      context.report(this, formatMessage(280, nameText(object)));
    if (single->sonCount() > 0) {
      // A literal needs no target, but for a member pointer (its 0 is a
      // "_ptom" temporary stored into the element) and a reference (bound
      // to a temporary that holds it).
      CpppAst* name = isLiteral(initializer) && !type->isMemberPointer() && !type->isReference()
                          ? nullptr
                          : realize(this, object, target);
      initByExpression(context, object, type, name);
    } else {
      setSon(1, zeroOf(type, this));
    }
  }
  if (!defaultFill) ++level.index;

  auto* values = new CpppAst_ExprList();
  if (resolved) {
    CpppAst* leading = object->leadingDeclaration();
    if (leading != EMPTY) {
      leading->setShared();
      object->setLeadingDeclaration(EMPTY);
      briefStatements.append(leading);
    } else {
      CpppAst* value = son(1);
      if (isKind(value, "ExprList")) value = value->sonCount() > 0 ? value->son(0) : CpppSpec::emptyExpr;
      if (value != CpppSpec::emptyExpr && value != EMPTY) {
        value->setShared();  // the single list still holds it
        // A reference takes an address, never a constant's value.
        if (value->isConstant() && !type->isReference()) {
          values->addSon(value);
        } else {
          CpppAst* where = realize(this, object, target);
          auto* holder = new CpppAst_ExprList(where);
          CpppResolveRequest request(this, &context);
          holder->resolveSon(0, request);
          where = holder->son(0);
          holder->removeSonAt(0);
          CpppStatements::orphan(holder);
          // A reference member is bound to its value's object.
          CpppAst* assignment = type->isReference() ? CpppStatements::bindReference(context, where, value, type)
                                                    : CpppStatements::store(where, value, type);
          static_cast<CpppAst_OperExpr*>(assignment)->operFlags[3] = 1;  // made for an initialisation
          assignment->setPositionFrom(this);
          briefStatements.append(CpppStatements::wrapped(assignment, this));
        }
      }
    }
  }
  CpppStatements::orphan(single);
  setSon(1, saved);
  if (!resolved) {
    CpppStatements::orphan(values);
    return false;
  }
  if (values->sonCount() == 0) values->addSon(zeroOf(type, this));
  output->addSon(braceOf(values, type, this));
  return true;
}

// ---------------------------------------------------------------- arrays

void CpppAst_InitDeclarator::initArrayElements(BraceWalk& walk, BraceFrame& frame) {
  CpppSemContext& context = walk.context;
  CpppObjectInfo* object = walk.object;
  CpppTypeInfo* array = frame.type;
  CpppTypeInfo* element = array->baseType;
  bool unbounded = array->isOpenArray() || hasUnknownBound(array);
  int32_t count = unbounded ? 0 : array->elementCount();
  if (!frame.started) {
    frame.started = true;
    if (array->isOpenArray() && frame.level->exhausted())
      context.report(this, formatMessage(283, nameText(object)));
  }
  if ((unbounded || frame.next < count) && !frame.level->exhausted()) {
    int32_t index = frame.next++;
    initSubList(walk, BraceTarget{frame.target, index}, *frame.level, element, frame.elements);
    return;
  }

  // Complete: the elements not given are zeros, or default-constructed.
  std::unique_ptr<BraceFrame> done = std::move(walk.frames.back());
  walk.frames.pop_back();
  defaultFill = 1;
  int32_t given = frame.next;
  CpppTypeInfo* written = array;
  if (given == 0) {
    CpppAst* zero = madeZero(element, this);
    bool hasZero = zero != EMPTY;
    frame.elements->addSon(hasZero ? zero : CpppTypes::zeroLiteral);
    int32_t total = 1;
    CpppTypeInfo* classElement = nullptr;
    if (!hasZero && array->isFixedArray() && array->fixedArrayClassElement(total, classElement)) {
      BraceLevel none{new CpppAst_ExprList()};
      CpppStatements::orphan(none.list);
      auto* ignored = new CpppAst_ExprList();
      CpppStatements::orphan(ignored);
      initElement(walk, BraceTarget{frame.target}, none, array, ignored);
    }
  } else if (!unbounded && given < count) {
    // Elements with a zero initializer, or of a class whose construction
    // runs nothing, are left to C, which fills the rest of a brace list
    // with zeros: no node per element (a 21-byte "char b[4000000]={1};"
    // made four million).
    // (The probe's zero is the unit's like every node it made, and may share
    // its sons with the type: it is left as it is.)
    CpppAst* fill = madeZero(element, this);
    CpppTypeInfo* elementClass = element->removeQualifier();
    while (elementClass->isArray()) elementClass = elementClass->baseType->removeQualifier();
    bool zeroClass = elementClass->isClassOrUnion() && !elementClass->isReference() && constructsNothing(elementClass);
    if (fill == EMPTY && !zeroClass && elementClass->isClassOrUnion()) {
      constructRest(walk, frame, elementClass, given, count);
    } else if (fill == EMPTY && !zeroClass) {
      BraceLevel none{new CpppAst_ExprList()};
      CpppStatements::orphan(none.list);
      for (int32_t index = given; index < count; ++index)
        initElement(walk, BraceTarget{frame.target, index}, none, element, frame.elements);
    }
  } else {
    if (array->isOpenArray()) {
      // The bound is the number of elements given: the object's type becomes
      // the array of that many (array types are shared, never changed).
      written = element->arrayOf(given, &context, this, false);
      if (walk.frames.empty()) object->setType(written);
    }
  }
  defaultFill = 0;
  frame.output->addSon(braceOf(frame.elements, written, this));
  if (frame.nested) {
    if (!frame.nested->exhausted())
      context.report(this, formatMessage(279, nameText(object), "sub-initialize list"));
    ++frame.enclosing->index;
  }
}

// The elements of a class array from `given` on, which the list does not
// name: default-constructed by one array construction from &array[given]
// (the array helper, or one loop when the defaults are evaluated per
// element), in memory independent of the bound. C zero-fills their places
// in the brace list; the statement follows those of the given elements.
void CpppAst_InitDeclarator::constructRest(BraceWalk& walk, BraceFrame& frame, CpppTypeInfo* elementClass,
                                           int32_t given, int32_t count) {
  CpppSemContext& context = walk.context;
  CpppObjectInfo* object = walk.object;
  CpppTypeInfo* element = frame.type->baseType;
  int32_t perElement = 1;
  CpppTypeInfo* innermost = elementClass;
  if (element->removeQualifier()->isFixedArray()) element->removeQualifier()->fixedArrayClassElement(perElement, innermost);
  // The object fits its memory space (checked at its declaration): the
  // product stays far below the int range.
  int32_t rest = (count - given) * perElement;
  auto firstAddress = [&] {
    CpppAst* first = targetNode(this, object, BraceTarget{frame.target, given}, false);
    auto* address = new CpppAst_AddrExpr(CpppExpressions::operatorNode("&"), first);
    address->setPositionFrom(this);
    return address;
  };
  // The loop's start, resolved as the loop's statements are.
  auto* holder = new CpppAst_ExprList(firstAddress());
  CpppResolveRequest request(this, &context);
  holder->resolveSon(0, request);
  CpppAst* loopStart = holder->son(0);
  holder->removeSonAt(0);
  CpppStatements::orphan(holder);

  CpppAst* saved = son(1);
  auto* noArguments = new CpppAst_ExprList();
  noArguments->setPositionFrom(this);
  setSon(1, noArguments);
  bool byStatements = false;
  initClassArray(context, object, frame.type, elementClass, rest, firstAddress(), byStatements, loopStart);
  CpppAst* leading = object->leadingDeclaration();
  if (leading != EMPTY) {
    leading->setShared();
    object->setLeadingDeclaration(EMPTY);
    briefStatements.append(leading);
  }
  CpppStatements::orphan(noArguments);
  setSon(1, saved);
}

// ---------------------------------------------------------------- classes

void CpppAst_InitDeclarator::initMembers(BraceWalk& walk, BraceFrame& frame) {
  CpppSemContext& context = walk.context;
  CpppObjectInfo* object = walk.object;
  BraceLevel& level = *frame.level;
  auto complete = [&](bool withBrace) {
    std::unique_ptr<BraceFrame> done = std::move(walk.frames.back());
    walk.frames.pop_back();
    if (withBrace) frame.output->addSon(braceOf(frame.elements, frame.type, this));
    if (frame.nested) {
      if (!frame.nested->exhausted())
        context.report(this, formatMessage(279, nameText(object), "sub-initialize list"));
      ++frame.enclosing->index;
    }
  };

  if (!frame.started) {
    frame.started = true;
    context.sink.emit();
    CpppAst* initializer = level.current();
    if (initializer != EMPTY && !isKind(initializer, "SetIniter")) {
      // The whole object tried from the one value first (a copy, or a
      // constructor taking it); its messages are held and dropped if it fails.
      CpppAst* copy = initializer->copyTree();
      level.list->setSon(level.index, copy);
      bool translationError = cpppState().translationError;
      bool marked = semError;
      context.sink.setFatal(true);
      defaultFill = 1;
      bool whole = initElement(walk, BraceTarget{frame.target}, level, frame.type, frame.output);
      defaultFill = 0;
      context.sink.setFatal(false);
      if (whole) {
        CpppStatements::orphan(initializer);
        context.sink.emit();
        context.sink.reset();
        ++level.index;
        complete(false);
        return;
      }
      level.list->setSon(level.index, initializer);
      CpppStatements::orphan(copy);
      context.sink.reset();
      cpppState().translationError = translationError;
      semError = marked;
    }
    if (level.exhausted()) {
      for (CpppObjectInfo* member : frame.members)
        if (CpppObjectInfo* unbound = unboundReferenceIn(member))
          context.report(this, formatMessage(245, unbound->qualifiedNameText()));
      defaultFill = 1;
      initElement(walk, BraceTarget{frame.target}, level, frame.type, frame.output);
      defaultFill = 0;
      complete(false);
      return;
    }
  }

  while (frame.next < static_cast<int32_t>(frame.members.size())) {
    CpppObjectInfo* member = frame.members[frame.next++];
    CpppTypeInfo* type = member->type->removeQualifier();
    BraceTarget target{frame.target, -1, member};
    if (!level.exhausted()) {
      initSubList(walk, target, level, type, frame.elements);
      return;
    }
    // A reference member the list leaves out has nothing to bind, nor has
    // one inside a class member it leaves out.
    if (CpppObjectInfo* unbound = unboundReferenceIn(member)) {
      context.report(this, formatMessage(245, unbound->qualifiedNameText()));
      continue;
    }
    std::size_t depth = walk.frames.size();
    defaultFill = 1;
    initElement(walk, target, level, type, frame.elements);
    defaultFill = 0;
    if (walk.frames.size() > depth) return;  // an array member completes as a frame of its own
  }
  complete(true);
}

// ---------------------------------------------------------------- nesting

void CpppAst_InitDeclarator::initSubList(BraceWalk& walk, const BraceTarget& target, BraceLevel& level,
                                         CpppTypeInfo* elementType, CpppAst* output) {
  CpppAst* initializer = level.current();
  if (initializer == EMPTY || !isKind(initializer, "SetIniter")) {
    initElement(walk, target, level, elementType, output);
    return;
  }
  CpppTypeInfo* type = elementType->removeQualifier();
  if (!type->isAggregate() && !type->isArithmetic()) {
    walk.context.report(this, formatMessage(282, nameText(walk.object)));
    ++level.index;
    return;
  }
  auto nested = std::make_unique<BraceLevel>(BraceLevel{initializer->son(0)});
  std::size_t depth = walk.frames.size();
  initElement(walk, target, *nested, elementType, output);
  if (walk.frames.size() > depth) {
    // The element is an array or class of its own: its frame finishes the list.
    walk.frames.back()->nested = std::move(nested);
    walk.frames.back()->enclosing = &level;
    return;
  }
  if (!nested->exhausted())
    walk.context.report(this, formatMessage(279, nameText(walk.object), "sub-initialize list"));
  ++level.index;
}
