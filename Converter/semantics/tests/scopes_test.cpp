// Scopes: declaring, hiding, overloading, the lookup caches, erased
// objects, own-name checks, structural queries and the declaration
// services (parameter lists, layout, inherited members).
#include "Converter/semantics/tests/SemFixture.h"

using namespace CpppTypes;

namespace {

using Scopes = SemTest;

TEST_F(Scopes, ABlockVariableHidesTheGlobal) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  CpppScope* fn = scope(file, kScopeFunction);
  CpppScope* block = scope(fn, kScopeBlock);
  CpppObjectInfo* global = variable(file, "x", intType);
  file->declare(global, context);
  EXPECT_EQ(fn->lookup(CpppIdent("x"), true, false), global);  // cached in the function scope
  CpppObjectInfo* local = variable(block, "x", charType);
  block->declare(local, context);
  EXPECT_EQ(block->lookup(CpppIdent("x"), true, false), local);
  EXPECT_EQ(local->next, global);
  EXPECT_EQ(fn->lookup(CpppIdent("x"), true, false), global);
  // Without outer scopes a name declared only outside answers nothing.
  EXPECT_EQ(fn->lookup(CpppIdent("x"), false, false), nullptr);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(Scopes, ATagAndAVariableOfOneName) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  auto* cls = classType("S", file);
  CpppObjectInfo* var = variable(file, "S", intType);
  file->declare(var, context);
  auto* tag = new CpppAst_Object_Class(CpppIdent("S"), record(file, cls));
  EXPECT_EQ(file->declare(tag, context), tag);
  EXPECT_EQ(takeMessages(), "");  // a tag and a variable may coexist
  EXPECT_EQ(file->lookup(CpppIdent("S"), true, false), tag);  // the later declaration
  EXPECT_EQ(file->lookup(CpppIdent("S"), true, true), tag);
  EXPECT_EQ(file->lookupPreferObject(CpppIdent("S"), true, false), var);
  EXPECT_EQ(file->lookupType(CpppIdent("S"), true), cls);
  EXPECT_EQ(file->lookupClass(CpppIdent("S"), true), cls);
  EXPECT_EQ(file->lookupUnion(CpppIdent("S"), true), undefinedType);
  // A typedef and a variable of one name conflict.
  auto* t = new CpppAst_Object_Typedef(CpppIdent("T"), record(file, intType));
  file->declare(t, context);
  file->declare(variable(file, "T", intType), context);
  EXPECT_TRUE(reported(205, "`T' is already defined"));
}

TEST_F(Scopes, ANestedClassSeesAMemberDeclaredAfterItsLookup) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  auto* outer = classType("Outer", file);
  auto* inner = classType("Inner", outer->classScope());
  CpppObjectInfo* global = variable(file, "m", intType);
  file->declare(global, context);
  EXPECT_EQ(inner->classScope()->lookup(CpppIdent("m"), true, false), global);  // cached
  CpppObjectInfo* member = variable(outer->classScope(), "m", charType, CpppSpec::storageField);
  outer->classScope()->declare(member, context);
  EXPECT_EQ(inner->classScope()->lookup(CpppIdent("m"), true, false), member);
}

// One name bound in hundreds of scopes: its table is rebuilt many times as
// it grows (past the pooled slot arrays too), and every scope still finds
// its own object. Until the file scope binds the name, the lookups skip the
// file and root scopes; a class without a member of that name then finds
// the file's, through its cached answer as through a fresh scope.
TEST_F(Scopes, ANameBoundInHundredsOfScopesKeepsEveryBinding) {
  constexpr int kClasses = 600;
  CpppScope* file = scope(context->currentScope, kScopeFile);
  std::vector<CpppScope*> members, functions;
  std::vector<CpppObjectInfo*> own;
  for (int i = 0; i < kClasses; ++i) {
    std::string name = "K" + std::to_string(i);
    members.push_back(classType(name.c_str(), file)->classScope());
    functions.push_back(scope(members.back(), kScopeFunction));
    own.push_back(variable(members.back(), "shared_name", intType, CpppSpec::storageField));
    ASSERT_EQ(members.back()->declare(own.back(), context), own.back());
  }
  CpppScope* without = classType("Without", file)->classScope();
  CpppScope* early = scope(without, kScopeFunction);
  EXPECT_EQ(early->lookup(CpppIdent("shared_name"), true, false), nullptr);  // cached as unbound
  for (int i = 0; i < kClasses; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(members[i]->lookup(CpppIdent("shared_name"), false, false), own[i]);
    EXPECT_EQ(functions[i]->lookup(CpppIdent("shared_name"), true, false), own[i]);  // an entry of its own
  }
  CpppObjectInfo* global = variable(file, "shared_name", charType);
  ASSERT_EQ(file->declare(global, context), global);
  EXPECT_EQ(without->lookup(CpppIdent("shared_name"), true, false), global);
  EXPECT_EQ(classType("Later", file)->classScope()->lookup(CpppIdent("shared_name"), true, false), global);
  EXPECT_EQ(scope(without, kScopeFunction)->lookup(CpppIdent("shared_name"), true, false), global);
  for (int i = 0; i < kClasses; ++i) EXPECT_EQ(functions[i]->lookup(CpppIdent("shared_name"), true, false), own[i]);
  EXPECT_EQ(takeMessages(), "");
}

// Classes nested hundreds deep, each declaring a name of its own from the
// innermost out (as classes are completed): a name no scope has declared or
// looked up leaves no empty answer in the classes outside, so each name's
// table holds its own class's entry only; the innermost class finds every
// name, and none for a name declared nowhere; a member the outermost
// class declares after that lookup is seen from the innermost.
TEST_F(Scopes, ANestedClassMemberLeavesNoEntriesInTheClassesOutside) {
  constexpr int kDepth = 300;
  std::vector<CpppScope*> nest{scope(context->currentScope, kScopeFile)};
  for (int i = 0; i < kDepth; ++i)
    nest.push_back(classType(("N" + std::to_string(i)).c_str(), nest.back())->classScope());
  std::vector<CpppObjectInfo*> own(kDepth + 1);
  for (int i = kDepth; i >= 1; --i) {
    std::string member = "own" + std::to_string(i);
    own[i] = variable(nest[i], member.c_str(), intType, CpppSpec::storageField);
    ASSERT_EQ(nest[i]->declare(own[i], context), own[i]);
    ASSERT_EQ(CpppIdent(member.c_str()).symbolData()->size(), 1u) << i;
  }
  for (int i = 1; i <= kDepth; ++i)
    ASSERT_EQ(nest[kDepth]->lookup(CpppIdent(("own" + std::to_string(i)).c_str()), true, false), own[i]) << i;
  EXPECT_EQ(nest[kDepth]->lookup(CpppIdent("declared_nowhere"), true, false), nullptr);
  CpppObjectInfo* later = variable(nest[0], "declared_nowhere", intType);
  ASSERT_EQ(nest[0]->declare(later, context), later);
  EXPECT_EQ(nest[kDepth]->lookup(CpppIdent("declared_nowhere"), true, false), later);
  EXPECT_EQ(takeMessages(), "");
}

// Functions one after the other, each declaring a parameter and locals of
// a name that hundreds of classes and the file declare too, and looking the
// name up from its blocks: once the outermost definition ends, the entries
// of its function, parameter and block scopes leave the table (the first
// function's locals grow it, so its rebuild puts class entries behind
// theirs in the probe runs: those move back into the gaps), and every
// class and the file still find their own object; a later function's
// lookups start afresh. A function that defined a class keeps its entries.
TEST_F(Scopes, TheEntriesOfAFinishedFunctionLeaveTheirTables) {
  constexpr int kClasses = 400;
  constexpr int kFunctions = 20;
  constexpr int kBlocks = 400;
  CpppScope* file = scope(context->currentScope, kScopeFile);
  CpppObjectInfo* global = variable(file, "n", intType);
  ASSERT_EQ(file->declare(global, context), global);
  std::vector<CpppScope*> members;
  std::vector<CpppObjectInfo*> own;
  for (int i = 0; i < kClasses; ++i) {
    members.push_back(classType(("C" + std::to_string(i)).c_str(), file)->classScope());
    own.push_back(variable(members.back(), "n", intType, CpppSpec::storageField));
    ASSERT_EQ(members.back()->declare(own.back(), context), own.back());
  }
  CpppScopeBindings* table = CpppIdent("n").symbolData();
  const std::size_t kept = table->size();
  for (int f = 0; f < kFunctions; ++f) {
    SCOPED_TRACE(f);
    CpppScope* fn = scope(file, kScopeFunction);
    EXPECT_EQ(fn->lookup(CpppIdent("n"), true, false), global);  // afresh: the last function's entry is gone
    CpppScope* parameters = scope(fn, kScopeParameter);
    CpppObjectInfo* parameter = variable(parameters, "n", charType, CpppSpec::storageArgument);
    ASSERT_EQ(parameters->declare(parameter, context), parameter);
    CpppScope* block = scope(parameters, kScopeBlock);
    CpppScope* inner = scope(block, kScopeBlock);
    EXPECT_EQ(inner->lookup(CpppIdent("n"), true, false), parameter);
    CpppObjectInfo* local = variable(inner, "n", longType);
    ASSERT_EQ(inner->declare(local, context), local);
    EXPECT_EQ(inner->lookup(CpppIdent("n"), true, false), local);
    for (int b = 0; b < kBlocks; ++b) {
      CpppScope* sibling = scope(parameters, kScopeBlock);
      CpppObjectInfo* own = variable(sibling, "n", intType);
      ASSERT_EQ(sibling->declare(own, context), own);
    }
    EXPECT_GT(table->size(), kept + kBlocks);
    CpppScopeBindings::endOutermostDefinition();
    ASSERT_EQ(table->size(), kept);
    EXPECT_EQ(file->lookup(CpppIdent("n"), false, false), global);
    for (int i = 0; i < kClasses; ++i) ASSERT_EQ(members[i]->lookup(CpppIdent("n"), false, false), own[i]) << i;
  }
  CpppScope* fn = scope(file, kScopeFunction);
  CpppScope* block = scope(fn, kScopeBlock);
  CpppObjectInfo* local = variable(block, "n", longType);
  ASSERT_EQ(block->declare(local, context), local);
  CpppScopeBindings::noteLocalClass();
  CpppScopeBindings::endOutermostDefinition();
  EXPECT_EQ(block->lookup(CpppIdent("n"), true, false), local);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(Scopes, ErasedObjectsAreUnlinkedByTheNextLookup) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  CpppObjectInfo* kept = variable(file, "e", intType);
  file->declare(kept, context);
  CpppTypeInfo* f1 = intType->functionReturning(charType);
  CpppTypeInfo* f2 = intType->functionReturning(longType);
  CpppScope* cls = scope(file, kScopeClass);
  CpppObjectInfo* a = function(cls, "e", f1);
  CpppObjectInfo* b = function(cls, "e", f2);
  cls->declare(a, context);
  cls->declare(b, context);
  a->markErased();
  b->markErased();
  EXPECT_EQ(cls->lookup(CpppIdent("e"), true, false), kept);  // both erased heads skipped at once
}

TEST_F(Scopes, OwnNameChecks) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  auto* cls = classType("C", file);
  CpppScope* members = cls->classScope();
  CpppTypeInfo* thisPointer = cls->pointerTo(context, nullptr);
  members->declare(variable(members, "C", intType, CpppSpec::storageField), context);
  EXPECT_TRUE(reported(209, "Class name `C' cannot be redefined inside class"));
  takeMessages();
  members->declare(function(members, "C", intType->memberFunctionReturning(cls, thisPointer)), context);
  EXPECT_TRUE(reported(210, "`C': return type or storage class specified for constructor/destructor is illegal"));
  takeMessages();
  CpppScope* parameters = scope(file, kScopeParameter);
  CpppTypeInfo* staticType = noType->declaredMemberFunctionType(cls, parameters, true, record(members, noType), nullptr);
  members->declare(function(members, "C", staticType), context);
  EXPECT_TRUE(reported(211, "`C': storage 'static' for constructor/destructor is illegal"));
}

TEST_F(Scopes, ManyOverloadsOfOneName) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  std::vector<CpppObjectInfo*> overloads;
  CpppTypeInfo* argument = charType;
  for (int i = 0; i < 300; ++i) {
    CpppObjectInfo* f = function(file, "over", intType->functionReturning(argument));
    EXPECT_EQ(file->declare(f, context), f);
    overloads.push_back(f);
    argument = argument->pointerTo(context, nullptr);
  }
  EXPECT_EQ(takeMessages(), "");
  // The chain holds every overload, newest first.
  int32_t n = 0;
  for (CpppObjectInfo* o = file->lookup(CpppIdent("over"), false, false); o; o = o->next)
    EXPECT_EQ(o, overloads[overloads.size() - 1 - n++]);
  EXPECT_EQ(n, 300);
  // Declaring one of them again is absorbed by it; one that differs by the
  // result only reports 218.
  CpppObjectInfo* again = function(file, "over", overloads[150]->type);
  EXPECT_EQ(file->declare(again, context), overloads[150]);
  CpppTypeInfo* sameArguments = charType->functionReturning(overloads[150]->type->argumentTypes()->asTypeList()->typeAt(0));
  file->declare(function(file, "over", sameArguments), context);
  EXPECT_TRUE(reported(218)) << lines.str();
  // A variable of the name conflicts with the functions (the whole part
  // is compared, the index does not apply).
  takeMessages();
  file->declare(variable(file, "over", intType), context);
  EXPECT_TRUE(reported(205, "`over' is already defined"));
}

TEST_F(Scopes, BlockPrefixesAndStructure) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  CpppScope* fn = scope(file, kScopeFunction);
  CpppScope* l1 = scope(fn, kScopeBlock);
  CpppScope* l2 = scope(l1, kScopeBlock);
  EXPECT_EQ(l1->blockPrefix(), "L1");
  EXPECT_EQ(l2->blockPrefix(), "L2");
  EXPECT_EQ(fn->blockPrefix(), "");
  EXPECT_EQ(l2->fileScope(), file);
  EXPECT_EQ(l2->rootScope(), context->currentScope);
  EXPECT_EQ(l2->nonBlockScope(), fn);
  EXPECT_TRUE(l2->isLocalScope());
  CpppScope* local = scope(l2, kScopeClass);
  EXPECT_TRUE(local->isInLocalClass());
  EXPECT_FALSE(scope(file, kScopeClass)->isInLocalClass());
  CpppScope* outer = scope(file, kScopeClass);
  CpppScope* nested = scope(outer, kScopeClass);
  EXPECT_TRUE(scope(nested, kScopeBlock)->isInsideOuterClass(outer));
  EXPECT_FALSE(nested->isInsideOuterClass(nested));
  EXPECT_TRUE(nested->crossesClassScope(file));
  EXPECT_FALSE(l2->crossesClassScope(file));
  EXPECT_TRUE(outer->holdsClassScope);
  EXPECT_EQ(outer->firstChild, nested);
  EXPECT_EQ(nested->nextSibling, nullptr);
}

// Blocks nested deeper than a lookup walks before it leaves a shortcut: every
// declaration on the way is still seen from inside, one made in a block
// after deeper blocks already looked the name up included (x, which blocks
// declare, so its lookups walk them; y, whose lookups skip the blocks until
// one declares it), and the function scope's cached answers stay as they were.
TEST_F(Scopes, DeeplyNestedBlocksSeeEveryDeclarationOnTheirWay) {
  CpppScope* file = scope(context->currentScope, kScopeFile);
  CpppScope* fn = scope(file, kScopeFunction);
  std::vector<CpppScope*> blocks{fn};
  for (int i = 0; i < 40; ++i) blocks.push_back(scope(blocks.back(), kScopeBlock));
  CpppScope* innermost = blocks.back();
  EXPECT_EQ(innermost->nonBlockScope(), fn);
  EXPECT_EQ(scope(file, kScopeBlock)->nonBlockScope(), file);

  CpppObjectInfo* global = variable(file, "x", intType);
  file->declare(global, context);
  // An earlier block of the function declares x too, so lookups of x walk
  // the blocks (and leave shortcuts) instead of skipping them.
  CpppScope* earlier = scope(fn, kScopeBlock);
  earlier->declare(variable(earlier, "x", intType), context);
  EXPECT_EQ(innermost->lookup(CpppIdent("x"), true, false), global);
  EXPECT_EQ(innermost->lookup(CpppIdent("x"), true, false), global);  // again, the walk now short

  // Looked up before its declaration: the function scope keeps the empty
  // answer, however far inside the lookup started.
  EXPECT_EQ(innermost->lookup(CpppIdent("late"), true, false), nullptr);
  CpppObjectInfo* late = variable(file, "late", intType);
  file->declare(late, context);
  EXPECT_EQ(blocks[20]->lookup(CpppIdent("late"), true, false), nullptr);
  EXPECT_EQ(file->lookup(CpppIdent("late"), true, false), late);

  // A block on the way declares x after the inner blocks found the global.
  CpppObjectInfo* middle = variable(blocks[10], "x", charType);
  blocks[10]->declare(middle, context);
  EXPECT_EQ(innermost->lookup(CpppIdent("x"), true, false), middle);
  EXPECT_EQ(scope(innermost, kScopeBlock)->lookup(CpppIdent("x"), true, false), middle);
  EXPECT_EQ(blocks[5]->lookup(CpppIdent("x"), true, false), global);

  // A name only the file scope declares, then a deep block.
  CpppObjectInfo* fileOnly = variable(file, "y", intType);
  file->declare(fileOnly, context);
  EXPECT_EQ(innermost->lookup(CpppIdent("y"), true, false), fileOnly);
  CpppObjectInfo* deep = variable(blocks[30], "y", charType);
  blocks[30]->declare(deep, context);
  EXPECT_EQ(innermost->lookup(CpppIdent("y"), true, false), deep);
  EXPECT_EQ(blocks[29]->lookup(CpppIdent("y"), true, false), fileOnly);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(Scopes, ParameterLists) {
  CpppScope* lone = scope(context->currentScope, kScopeParameter);
  lone->addSon(variable(lone, "", voidType, CpppSpec::storageArgument));
  CpppAst_TypeList* empty = lone->parameterTypeList(context);
  EXPECT_EQ(empty->sonCount(), 0);
  CpppAst* noDefaults = lone->defaultArgumentList();
  EXPECT_EQ(noDefaults->sonCount(), 0);
  CpppAst::deleteNode(empty);
  CpppAst::deleteNode(noDefaults);
  // A memory space on a parameter: warning 108 through the sink, the type
  // without the space.
  CpppScope* params = scope(context->currentScope, kScopeParameter);
  CpppTypeInfo* xdataInt = intType->typeQualify(false, false, CpppSpec::memXdata, nullptr, nullptr);
  CpppObjectInfo* p = variable(params, "p", xdataInt, CpppSpec::storageArgument);
  params->addSon(p);
  CpppTypeInfo* array = charType->arrayOf(4, context, nullptr, false);
  CpppObjectInfo* a = variable(params, "a", array, CpppSpec::storageArgument);
  params->addSon(a);
  CpppAst_TypeList* list = params->parameterTypeList(context);
  EXPECT_TRUE(reported(108, "'p': mspace on parameter ignored")) << lines.str();
  EXPECT_NE(lines.str().find(" warning T108 : "), std::string::npos) << lines.str();
  EXPECT_EQ(diag->worst, 2);  // a warning
  ASSERT_EQ(list->sonCount(), 2);
  EXPECT_EQ(list->son(0), intType);
  EXPECT_EQ(p->type, intType);
  EXPECT_EQ(list->son(1), charType->pointerTo(context, nullptr));  // arrays decay
  CpppAst::deleteNode(list);
}

TEST_F(Scopes, FieldLayout) {
  struct Case {
    const char* what;
    std::vector<CpppTypeInfo*> members;
    bool isUnion;
    int32_t size, alignment;
  } cases[] = {
      {"char then int", {charType, intType}, false, 32, 32},
      {"no members", {}, false, 8, 32},
      {"char and int in a union", {charType, intType}, true, 16, 16},
      {"long and char in a union", {longType, charType}, true, 32, 32},
      {"bits", {bitType, bitType}, false, 9, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* cls = classType("L", context->currentScope, c.isUnion);
    CpppScope* members = cls->classScope();
    int i = 0;
    for (CpppTypeInfo* t : c.members)
      members->declare(variable(members, ("m" + std::to_string(i++)).c_str(), t, CpppSpec::storageField), context);
    EXPECT_TRUE(cls->defineClass(context, nullptr, members));
    EXPECT_EQ(cls->size, c.size);
    EXPECT_EQ(cls->alignment, c.alignment);
  }
}

TEST_F(Scopes, ImplicitParameters) {
  auto* cls = classType("C", context->currentScope);
  CpppScope* params = scope(cls->classScope(), kScopeParameter);
  params->addSon(variable(params, "a", intType, CpppSpec::storageArgument));
  params->declareThis(cls->pointerTo(context, nullptr), context);
  ASSERT_EQ(params->sonCount(), 3);
  EXPECT_EQ(params->son(1)->getIdentifier(), CpppIdent("this"));
  EXPECT_EQ(params->son(2)->getIdentifier(), CpppIdent("a"));
  EXPECT_EQ(params->lookup(CpppIdent("this"), false, false), params->son(1));
  params->declareCopiedParameter(cls, true, context);
  CpppObjectInfo* copied = params->son(3)->asObjectInfo();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->type->typeText(), "class C const &");
  EXPECT_EQ(params->lookup(CpppIdent("_copied"), false, false), nullptr);  // not bound
}

TEST_F(Scopes, InheritedMembers) {
  auto* base = classType("B", context->currentScope);
  auto* derived = classType("D", context->currentScope);
  CpppScope* bs = base->classScope();
  CpppTypeInfo* thisPointer = base->pointerTo(context, nullptr);
  CpppObjectInfo* constructor = function(bs, "constructorclass B", noType->memberFunctionReturning(base, thisPointer));
  CpppObjectInfo* destructor = function(bs, "destructorclass B", noType->memberFunctionReturning(base, thisPointer));
  CpppObjectInfo* conversion = function(bs, "conversionint", intType->memberFunctionReturning(base, thisPointer));
  CpppObjectInfo* field = variable(bs, "x", intType, CpppSpec::storageField);
  // Plain members whose names begin with the special words.
  CpppObjectInfo* count = variable(bs, "constructorCount", intType, CpppSpec::storageField);
  CpppObjectInfo* rate = variable(bs, "conversionRate", intType, CpppSpec::storageField);
  for (CpppObjectInfo* o : {constructor, destructor, conversion, field, count, rate}) bs->declare(o, context);
  bs->addConversion(conversion);  // as the conversion name's declaration does
  derived->classScope()->inheritMembers(context, base, CpppSpec::accessPublic, false);
  CpppScope* ds = derived->classScope();
  EXPECT_EQ(ds->lookup(CpppIdent("constructorclass B"), false, false), nullptr);
  EXPECT_EQ(ds->lookup(CpppIdent("destructorclass B"), false, false), nullptr);
  CpppObjectInfo* x = ds->lookup(CpppIdent("x"), false, false);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->kind, kObjectInherited);
  EXPECT_EQ(x->finalSource(), field);
  EXPECT_EQ(ds->findSameObject(field), x);
  for (CpppObjectInfo* plain : {count, rate}) {
    CpppObjectInfo* found = ds->lookup(plain->identifier, false, false);
    ASSERT_NE(found, nullptr) << plain->identifier.text();
    EXPECT_EQ(found->finalSource(), plain);
    EXPECT_FALSE(found->isConversionMember());
  }
  ASSERT_EQ(ds->registers().conversions.count, 1);
  EXPECT_EQ(ds->registers().conversions.headValue()->asObjectInfo()->finalSource(), conversion);
}

// A member function that hides an inherited data member is declared while
// the scope still holds a non-function object, so the name's overload index
// is not consulted then; it must still record the function, or a second
// declaration of it, made once the scope holds functions only, would go
// unnoticed.
TEST_F(Scopes, AFunctionThatHidesAnInheritedMemberIsSeenByItsRedeclaration) {
  auto* base = classType("HB", context->currentScope);
  auto* derived = classType("HD", context->currentScope);
  CpppScope* bs = base->classScope();
  CpppScope* ds = derived->classScope();
  bs->declare(variable(bs, "f", intType, CpppSpec::storageField), context);
  ds->inheritMembers(context, base, CpppSpec::accessPublic, false);
  ASSERT_EQ(ds->lookup(CpppIdent("f"), false, false)->kind, kObjectInherited);

  CpppTypeInfo* method = intType->memberFunctionReturning(derived, derived->pointerTo(context, nullptr));
  CpppObjectInfo* f = function(ds, "f", method);
  EXPECT_EQ(ds->declare(f, context), f);
  EXPECT_EQ(ds->lookup(CpppIdent("f"), false, false), f);
  EXPECT_TRUE(f->next == nullptr || f->next->scope != ds) << "the inherited member stays in the chain";
  EXPECT_EQ(takeMessages(), "");

  ds->declare(function(ds, "f", method), context);
  EXPECT_TRUE(reported(206)) << lines.str();
}

}  // namespace
