// Argument matching, overload choice, the object argument, and the
// application of a chosen match to a call's arguments, with the binding
// checks of reference parameters.
#include "Converter/semantics/tests/MatchingFixture.h"

using namespace CpppTypes;

namespace {

class Overloads : public MatchingTest {
 protected:
  // The type list of spellings; a trailing "=" marks a default.
  CpppAst_TypeList* list(const std::vector<std::string>& spellings, CpppAst** defaults = nullptr) {
    auto* types = new CpppAst_TypeList();
    auto* values = new CpppAst_ExprList();
    bool any = false;
    for (std::string s : spellings) {
      bool withDefault = !s.empty() && s.back() == '=';
      if (withDefault) s.pop_back();
      types->addSon(t(s));
      values->addSon(withDefault ? static_cast<CpppAst*>(new CpppAst_Integer(5)) : CpppSpec::emptyExpr);
      any = any || withDefault;
    }
    if (defaults) *defaults = any ? values : EMPTY;
    return types;
  }
  // A function f of the parameter spellings declared in the scope.
  CpppObjectInfo* overload(CpppScope* where, const std::vector<std::string>& parameters, const char* name = "f") {
    CpppAst* defaults = nullptr;
    CpppAst_TypeList* types = list(parameters, &defaults);
    CpppDeclInfo& r = record(where, voidType->functionReturning(types));
    r.defaultArguments = defaults;
    auto* function = new CpppAst_Object_Function(CpppIdent(name), r);
    where->declare(function, context);
    return function;
  }
  // The argument array with its writable slot in front.
  CpppTypeInfo** arguments(const std::vector<std::string>& spellings) {
    slots.assign(1, undefinedType);
    for (const std::string& s : spellings) slots.push_back(t(s));
    return slots.data() + 1;
  }
  CpppMatch matchOne(CpppTypeInfo* function, const std::vector<std::string>& args, CpppAst* defaults = EMPTY,
                     CpppAst* object = EMPTY) {
    CpppMatch result;
    CpppResolveRequest request(caller, context);
    CpppTypeInfo** a = arguments(args);
    objectHolder = object;
    matchArguments(caller, result, function, static_cast<int32_t>(args.size()), a, objectHolder, defaults, request);
    return result;
  }
  // The chosen function (null for none) of the chain starting at first.
  CpppObjectInfo* choose(CpppObjectInfo* first, const std::vector<std::string>& args, CpppMatch& result,
                         bool firstOnly = false, CpppAst* object = EMPTY) {
    CpppResolveRequest request(caller, context);
    CpppTypeInfo** a = arguments(args);
    objectHolder = object;
    CpppObjectInfo* candidate = first;
    chooseOverload(caller, result, candidate, static_cast<int32_t>(args.size()), a, firstOnly, objectHolder, request);
    return candidate;
  }
  // A class-typed object expression: the variable's name, resolved.
  CpppAst* objectOf(const char* name, const char* type) {
    declareVariable(name, t(type));
    resolve(name);
    return tree();
  }

  void SetUp() override {
    MatchingTest::SetUp();
    caller = new CpppAst_CallExpr();  // after the library's reload
  }

  CpppAst* caller = nullptr;
  std::vector<CpppTypeInfo*> slots;
  CpppAst* objectHolder = EMPTY;
};

TEST_F(Overloads, MatchingAnArgumentList) {
  struct Case {
    std::vector<std::string> parameters;
    std::vector<std::string> arguments;
    int32_t kind;
  } cases[] = {
      {{}, {}, 0},
      {{"int"}, {"int", "int"}, 10},          // too many, whatever they are
      {{"int", "..."}, {"char"}, 7},          // the ellipsis takes no argument
      {{"..."}, {}, 7},
      {{"..."}, {"int", "char *"}, 7},
      {{"int", "..."}, {}, 10},
      {{"int", "int="}, {"char"}, 3},         // the default is exact
      {{"int=", "int="}, {}, 0},
      {{"int", "int"}, {"char"}, 10},
      {{"int", "long"}, {"int", "int"}, 4},
      {{"char *", "long"}, {"int", "int"}, 10},
      {{"D *"}, {"E *"}, 4},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& p : c.parameters) text += p + ",";
    SCOPED_TRACE("f(" + text + ") called with " + std::to_string(c.arguments.size()));
    CpppAst* defaults = nullptr;
    CpppTypeInfo* function = voidType->functionReturning(list(c.parameters, &defaults));
    EXPECT_EQ(matchOne(function, c.arguments, defaults).kind, c.kind);
  }
}

TEST_F(Overloads, TheRecordOfAWholeList) {
  CpppTypeInfo* function = voidType->functionReturning(list({"int", "long", "int"}));
  CpppMatch m = matchOne(function, {"int", "int", "char"});
  EXPECT_EQ(m.kind, 4);
  EXPECT_EQ(m.subRank, 1);  // brought by the worst position
  // One chunk per parameter position: exact, the conversion to long, the
  // promotion to int.
  ASSERT_TRUE(m.list);
  EXPECT_EQ(m.list->count, 0);
  ASSERT_TRUE(m.list->at(1));
  EXPECT_EQ(m.list->at(1)->data[0], longType);
  EXPECT_EQ(m.list->at(2)->data[0], intType);
}

// The conversions of the arguments before an ellipsis are kept: a converting
// constructor still reaches its argument.
TEST_F(Overloads, ArgumentsBeforeAnEllipsisKeepTheirConversions) {
  CpppTypeInfo* function = voidType->functionReturning(list({"T", "..."}));
  CpppMatch m = matchOne(function, {"int", "D"});
  EXPECT_EQ(m.kind, 7);
  EXPECT_EQ(m.count, 0);
  ASSERT_TRUE(m.list);
  ASSERT_EQ(m.list->count, 1);
  EXPECT_EQ(m.list->items[0], firstOf(t("T")->classScope()->registers().constructors));
}

TEST_F(Overloads, TheObjectParameter) {
  CpppTypeInfo* d = t("D");
  auto* parameters = new CpppAst_TypeList();
  parameters->addSon(d->pointerTo(context, nullptr));
  parameters->addSon(intType);
  CpppTypeInfo* method = voidType->memberFunctionReturning(d, parameters);
  // Through an object: its address is matched against the this parameter,
  // the argument against int.
  CpppAst* object = objectOf("d", "D");
  CpppMatch through = matchOne(method, {"char"}, EMPTY, object);
  EXPECT_EQ(through.kind, 3);
  EXPECT_EQ(slots[0], d->pointerTo(context, nullptr));
  ASSERT_NE(objectHolder, object);
  EXPECT_EQ(std::string(objectHolder->kindName), "AddrExpr");
  EXPECT_EQ(objectHolder->son(1), object);
  // Two arguments through an object: one too many, at once.
  EXPECT_EQ(matchOne(method, {"int", "int"}, EMPTY, object).kind, 10);
  // Without an object the first argument stands for it.
  EXPECT_EQ(matchOne(method, {"D", "char"}).kind, 3);
  EXPECT_EQ(matchOne(method, {"E", "int"}).kind, 4);
  EXPECT_EQ(matchOne(method, {"int", "int"}).kind, 10);
  EXPECT_EQ(matchOne(method, {}).kind, 10);
}

TEST_F(Overloads, TheObjectArgument) {
  CpppResolveRequest request(caller, context);
  CpppAst* object = objectOf("d", "D");
  CpppAst* address = caller->thisArgument(object, request);
  EXPECT_EQ(std::string(address->kindName), "AddrExpr");
  EXPECT_EQ(address->semExprType(), t("D *"));
  CpppAst* pointer = objectOf("p", "D *");
  EXPECT_EQ(caller->thisArgument(pointer, request), pointer);
  // No object and no "this" in the scope: the empty expression.
  EXPECT_EQ(caller->thisArgument(EMPTY, request), CpppSpec::emptyExpr);
  EXPECT_EQ(caller->thisArgument(CpppSpec::emptyExpr, request), CpppSpec::emptyExpr);
}

// Inside a member function the object of a call without one is "this".
TEST_F(Overloads, WithoutAnObjectTheObjectIsThis) {
  CpppTypeInfo* d = t("D");
  CpppTypeInfo* self = d->pointerTo(context, nullptr);
  CpppScope* parameters = scope(d->classScope(), kScopeParameter);
  parameters->declareThis(self, context);
  CpppScope* body = scope(parameters, kScopeFunction);
  body->owner = voidType->memberFunctionReturning(d, self);
  CpppScope* block = scope(body, kScopeBlock);
  context->currentScope = block;
  CpppResolveRequest request(caller, context);
  CpppAst* object = caller->thisArgument(EMPTY, request);
  EXPECT_EQ(std::string(object->kindName), "SimpleName");
  EXPECT_EQ(object->getIdentifier(), CpppIdent("this"));
  EXPECT_EQ(object->semExprType(), self);
  EXPECT_EQ(takeMessages(), "");
}

TEST_F(Overloads, ChoosingAmongOverloads) {
  struct Case {
    std::vector<std::vector<std::string>> overloads;  // in chain order
    std::vector<std::string> arguments;
    int chosen;  // 1-based in chain order, 0 none
    int32_t kind;
  } cases[] = {
      {{{"long"}, {"double"}}, {"int"}, 0, 9},
      {{{"long"}, {"double"}, {"int"}}, {"int"}, 3, 0},  // a better one later clears the ambiguity
      {{{"int"}, {"long"}, {"double"}}, {"int"}, 1, 0},
      {{{"char *"}, {"D"}}, {"int"}, 0, 10},
      {{{"int", "int="}, {"int"}}, {"char"}, 0, 9},
      {{{"int", "..."}, {"long"}}, {"int"}, 2, 4},
      {{{"B *"}, {"void *"}}, {"D *"}, 1, 4},
      {{{"int"}, {"char"}}, {"char"}, 2, 0},
      // Pointers to unrelated classes take no pointer at all; a base's does.
      {{{"S *"}, {"T *"}, {"B *"}, {"U *"}}, {"D *"}, 3, 4},
      {{{"S *"}, {"T *"}}, {"U *"}, 0, 10},
      {{{"S *"}, {"U *"}}, {"U *"}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case of " << c.overloads.size() << ", chosen " << c.chosen);
    CpppScope* where = scope(file, kScopeFile);
    std::vector<CpppObjectInfo*> made;
    // Declared last first: a new declaration heads the chain.
    for (auto it = c.overloads.rbegin(); it != c.overloads.rend(); ++it) made.insert(made.begin(), overload(where, *it));
    ASSERT_EQ(where->lookup(CpppIdent("f"), false, false), made[0]);
    CpppMatch result;
    CpppObjectInfo* chosen = choose(made[0], c.arguments, result);
    EXPECT_EQ(chosen, c.chosen ? made[c.chosen - 1] : nullptr);
    EXPECT_EQ(result.kind, c.kind);
  }
}

TEST_F(Overloads, TheFirstOnly) {
  CpppObjectInfo* wide = overload(file, {"long"});
  CpppObjectInfo* exact = overload(file, {"int"});
  CpppMatch result;
  EXPECT_EQ(choose(exact, {"int"}, result, true), exact);
  EXPECT_EQ(choose(wide, {"int"}, result, true), wide);
  EXPECT_EQ(result.kind, 4);
}

// A candidate whose own match is ambiguous is still chosen, with kind 9.
TEST_F(Overloads, AnAmbiguousConversionIsStillChosen) {
  std::string error;
  ASSERT_TRUE(types->declareClass("X", error));
  ASSERT_TRUE(types->addConversionFunction("X", "int", error));
  ASSERT_TRUE(types->addConversionFunction("X", "long", error));
  CpppObjectInfo* f = overload(file, {"double"});
  CpppMatch result;
  EXPECT_EQ(choose(f, {"X"}, result), f);
  EXPECT_EQ(result.kind, 9);
}

// The chain of a name runs on into outer scopes only for operator
// functions.
TEST_F(Overloads, ChainsCrossScopesForOperatorsOnly) {
  CpppObjectInfo* outer = overload(file, {"long"});
  CpppScope* inner = scope(file, kScopeBlock);
  CpppObjectInfo* near = overload(inner, {"int"});
  ASSERT_EQ(inner->lookup(CpppIdent("f"), true, false), near);
  ASSERT_EQ(near->next, outer);
  CpppMatch result;
  EXPECT_EQ(choose(near, {"long"}, result), near);
  EXPECT_EQ(result.kind, 4);
  near->operatorFlag = 1;
  EXPECT_EQ(choose(near, {"long"}, result), outer);
  EXPECT_EQ(result.kind, 0);
}

TEST_F(Overloads, AMemberCallTakesMembersOnly) {
  CpppTypeInfo* d = t("D");
  CpppScope* members = d->classScope();
  CpppObjectInfo* free = overload(file, {"D", "int"}, "m");
  auto* parameters = new CpppAst_TypeList();
  parameters->addSon(d->pointerTo(context, nullptr));
  parameters->addSon(longType);
  CpppObjectInfo* member = function(members, "m", voidType->memberFunctionReturning(d, parameters));
  members->declare(member, context);
  CpppAst* object = objectOf("d", "D");
  CpppMatch result;
  EXPECT_EQ(choose(free, {"int"}, result, false, object), nullptr);
  EXPECT_EQ(result.kind, 10);
  EXPECT_EQ(choose(member, {"int"}, result, false, object), member);
  EXPECT_EQ(result.kind, 4);
  EXPECT_EQ(std::string(objectHolder->kindName), "AddrExpr");
  // Without an object the free function takes the object as its first
  // argument.
  EXPECT_EQ(choose(free, {"D", "int"}, result), free);
}

// A static operator new is a member call without an object.
TEST_F(Overloads, OperatorNewIsAMemberCall) {
  CpppTypeInfo* d = t("D");
  auto* parameters = new CpppAst_TypeList();
  parameters->addSon(intType);
  CpppTypeInfo* type = new CpppAst_Type_MemberFunction(voidType->pointerTo(context, nullptr), parameters, d, true,
                                                       CpppSpec::specUndefined);
  CpppObjectInfo* member = function(d->classScope(), "operatornew", type);
  CpppObjectInfo* global = function(file, "operatornew", voidType->pointerTo(context, nullptr)->functionReturning(intType));
  member->next = global;
  global->operatorFlag = 1;
  member->operatorFlag = 1;
  CpppMatch result;
  EXPECT_EQ(choose(member, {"int"}, result), member);
  EXPECT_EQ(result.kind, 0);
  // The global one would be exact too: as a member call it does not count.
  EXPECT_EQ(choose(global, {"int"}, result), global);
}

// --- applying the chosen conversions ---

class Applying : public Overloads {
 protected:
  // Resolves the expression, matches it against f(parameter), applies the
  // match to a call node holding it; the argument now in place.
  CpppAst* apply(const std::string& expression, const std::string& parameter) {
    CpppTypeInfo* type = resolve(expression);
    return applyTo(tree(), type, parameter);
  }
  CpppAst* applyTo(CpppAst* argument, CpppTypeInfo* type, const std::string& parameter) {
    CpppTypeInfo* function = voidType->functionReturning(t(parameter));
    CpppMatch match;
    CpppResolveRequest request(caller, context);
    slots.assign(2, type);
    CpppAst* object = EMPTY;
    matchArguments(caller, match, function, 1, slots.data() + 1, object, EMPTY, request);
    // Kind 8 (a converted value for a plain reference) is no candidate but
    // keeps its conversions, so that the binding reports it.
    EXPECT_LE(match.kind, 8);
    call = new CpppAst_ExprList();
    call->addSon(CpppSpec::emptyExpr);
    call->addSon(argument);
    applyArgumentConversions(call, match, request);
    return call->son(1);
  }
  int32_t temporaries() { return context->temporaries.count; }
  bool recorded(CpppAst* node) { return context->temporaries.find(node) != nullptr; }
  CpppAst* call = nullptr;
};

TEST_F(Applying, ReferenceBindings) {
  declareVariable("v", intType);
  declareVariable("c", charType);
  struct Case {
    const char* expression;
    const char* parameter;
    int32_t temporaries;
    bool refused;  // message 253, the conversion marked
    // The temporary holds the cast's operand (a value converted to the
    // referred-to type), not the binding itself.
    bool holdsOperand;
  } cases[] = {
      {"5", "int const &", 1, false, false},
      {"5", "int &", 0, true, false},
      {"v", "int &", 0, false, false},
      {"v", "int const &", 0, false, false},
      {"c", "int &", 0, true, false},  // the converted value is no lvalue
      {"c", "int const &", 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " to " + c.parameter);
    context->temporaries.clear();
    takeMessages();
    CpppAst* converted = apply(c.expression, c.parameter);
    EXPECT_EQ(std::string(converted->kindName), "BuiltinCast");
    EXPECT_EQ(converted->semExprType(), t(c.parameter));
    EXPECT_EQ(temporaries(), c.temporaries);
    if (c.temporaries) { EXPECT_TRUE(recorded(c.holdsOperand ? converted->son(1) : converted)); }
    std::string messages = takeMessages();
    EXPECT_EQ(countOf(messages, "T253 : A reference that is not to 'const' cannot be bound to a non-lvalue"),
              c.refused ? 1 : 0)
        << messages;
    EXPECT_EQ(converted->semError, c.refused);
  }
}

TEST_F(Applying, ACallBoundToAReference) {
  struct Case {
    const char* returns;
    const char* parameter;
    bool recorded;
    bool refused;
  } cases[] = {
      {"int", "int const &", true, false},
      {"int", "int &", false, true},
      {"int &", "int &", false, false},  // a reference result is like a variable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.returns) + " to " + c.parameter);
    context->temporaries.clear();
    takeMessages();
    auto* value = new CpppAst_CallExpr();
    value->semSetType(t(c.returns));
    CpppAst* converted = applyTo(value, t(c.returns), c.parameter);
    EXPECT_EQ(recorded(value), c.recorded);
    EXPECT_EQ(temporaries(), c.recorded ? 1 : 0);
    EXPECT_EQ(countOf(takeMessages(), "T253"), c.refused ? 1 : 0);
    EXPECT_EQ(converted->semError, c.refused);
  }
}

TEST_F(Applying, AClassCommaExpressionBoundToAConstReference) {
  declareVariable("d", t("D"));
  declareVariable("i", intType);
  CpppAst* converted = apply("(i, d)", "D const &");
  EXPECT_EQ(converted->semExprType(), t("D const &"));
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(countOf(takeMessages(), "error"), 0);
}

TEST_F(Applying, AnExactArgumentStays) {
  declareVariable("v", intType);
  resolve("v");
  CpppAst* argument = tree();
  EXPECT_EQ(applyTo(argument, intType, "int"), argument);
  EXPECT_EQ(temporaries(), 0);
}

TEST_F(Applying, UserConversions) {
  declareVariable("s", t("S"));
  declareVariable("c", charType);
  // A conversion function: a unary expression of the function, of its
  // result type, recorded as a temporary.
  CpppAst* converted = apply("s", "int");
  EXPECT_EQ(std::string(converted->kindName), "UnaryExpr");
  EXPECT_EQ(converted->son(0), firstOf(t("S")->classScope()->registers().conversions));
  EXPECT_EQ(converted->semExprType(), intType);
  EXPECT_TRUE(recorded(converted));
  // The result converted further: a built-in cast around it.
  converted = apply("s", "long");
  EXPECT_EQ(std::string(converted->kindName), "BuiltinCast");
  EXPECT_EQ(std::string(converted->son(1)->kindName), "UnaryExpr");
  // A converting constructor: typed as its class, after the promotion of
  // the argument to its parameter.
  converted = apply("c", "T");
  EXPECT_EQ(std::string(converted->kindName), "UnaryExpr");
  EXPECT_EQ(converted->semExprType(), t("T"));
  EXPECT_EQ(std::string(converted->son(1)->kindName), "BuiltinCast");
  EXPECT_EQ(converted->son(1)->semExprType(), intType);
}

// A constant converted to an arithmetic type folds to a literal.
TEST_F(Applying, ACastConstantFolds) {
  CpppAst* converted = apply("5", "long");
  EXPECT_EQ(std::string(converted->kindName), "Integer");
  EXPECT_EQ(converted->semExprType(), longType);
}

TEST_F(Applying, TheObjectsConversionCanBeLeftOut) {
  declareVariable("c", charType);
  resolve("c");
  CpppTypeInfo* function = voidType->functionReturning(t("long"), t("long"));
  CpppMatch match;
  CpppResolveRequest request(caller, context);
  slots.assign(3, charType);
  CpppAst* object = EMPTY;
  matchArguments(caller, match, function, 2, slots.data() + 1, object, EMPTY, request);
  match.dropFirstConversion();
  EXPECT_EQ(match.convertOperand(tree(), 0, request, true), tree());
  EXPECT_EQ(std::string(match.convertOperand(tree(), 1, request, true)->kindName), "BuiltinCast");
}

}  // namespace
