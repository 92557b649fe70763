// Brace initializer lists on hand-built declarators: the braces of arrays
// and of aggregate classes (hand-built, as the class definitions would make
// them), brace elision, the zeros of missing elements, the statements of
// elements that are not constants and where they go, the messages, and
// lists as large or as deep as the input makes them.
#include <deque>
#include <string_view>

#include "Converter/semantics/Statements.h"
#include "Converter/semantics/tests/ExprFixture.h"

using namespace CpppTypes;

namespace {

bool isKind(CpppAst* node, std::string_view kind) { return node && std::string_view(node->kindName) == kind; }

// The shape of a lowered brace: "{" the elements "}", constants by value,
// strings as "S", names by name, anything else by its kind.
std::string shape(CpppAst* node) {
  if (isKind(node, "SetIniter") || isKind(node, "ExprList")) {
    std::string text = isKind(node, "SetIniter") ? "{" : "";
    CpppAst* values = isKind(node, "SetIniter") ? node->son(0) : node;
    for (int32_t i = 0; i < values->sonCount(); ++i) text += (i ? ", " : "") + shape(values->son(i));
    return isKind(node, "SetIniter") ? text + "}" : text;
  }
  if (isKind(node, "String")) return "S";
  int32_t value = 0;
  if (node->getIntConstant(value)) return std::to_string(value);
  if (isKind(node, "SimpleName")) return node->getIdentifier().text();
  return node->kindName.c_str();
}

class BraceLists : public ExprTest {
 protected:
  void SetUp() override {
    ExprTest::SetUp();
    block = scope(file, kScopeBlock);
    declareVariable("g", intType);
  }
  void TearDown() override {
    for (CpppAst* node : made) CpppAst::deleteNode(node);
    CpppTranslation::globalInit = nullptr;
    ExprTest::TearDown();
  }

  // A brace list from text: braces, commas, and expressions between them
  // (parsed by the front end).
  CpppAst* brace(const std::string& text) {
    std::vector<CpppAst*> open;
    CpppAst* top = nullptr;
    std::string pending;
    auto flush = [&]() {
      std::size_t first = pending.find_first_not_of(' ');
      if (first != std::string::npos && !open.empty()) {
        CpppAst* statement = parse(pending.substr(first));
        CpppAst* expression = statement->son(0);
        statement->setSon(0, CpppSpec::emptyExpr);
        open.back()->son(0)->addSon(expression);
      }
      pending.clear();
    };
    for (char c : text) {
      if (c == '{') {
        auto* list = new CpppAst_SetIniter(new CpppAst_ExprList());
        if (!open.empty()) open.back()->son(0)->addSon(list);
        if (!top) top = list;
        open.push_back(list);
      } else if (c == '}') {
        flush();
        open.pop_back();
      } else if (c == ',') {
        flush();
      } else {
        pending += c;
      }
    }
    return top;
  }
  // A variable of a new name (the name and a number: cases share a scope).
  CpppObjectInfo* object(CpppScope* where, const char* name, CpppTypeInfo* type, CpppAst* storage = nullptr) {
    names_.push_back(std::string(name) + std::to_string(names_.size()));
    CpppObjectInfo* o = variable(where, names_.back().c_str(), type, storage ? storage : CpppSpec::storageAuto);
    where->declare(o, context);
    return o;
  }
  // The object initialised from the list; its definition's shape.
  std::string lower(CpppObjectInfo* o, CpppAst* list) {
    auto* d = new CpppAst_InitDeclarator(o, list, CpppSpec::emptyExpr);
    made.push_back(d);
    last = d;
    d->semSetIniter(*context, o);
    return shape(o->definition());
  }
  std::string lower(CpppObjectInfo* o, const std::string& text) { return lower(o, brace(text)); }
  // The same without the shape (for trees too deep for the recursive shape).
  void define(CpppObjectInfo* o, CpppAst* list) {
    auto* d = new CpppAst_InitDeclarator(o, list, CpppSpec::emptyExpr);
    made.push_back(d);
    last = d;
    d->semSetIniter(*context, o);
  }
  // The catalogue numbers reported so far, in order.
  std::string numbers() { return takeNumbers(); }
  CpppTypeInfo* array(CpppTypeInfo* element, int32_t count) { return element->arrayOf(count, context, nullptr, false); }
  // struct NAME { int first; ...; } with public data members of the types.
  CpppAst_Type_Class* aggregate(const char* name, std::vector<std::pair<const char*, CpppTypeInfo*>> members) {
    CpppAst_Type_Class* cls = classType(name, file);
    file->declare(new CpppAst_Object_Class(CpppIdent(name), record(file, cls)), context);
    for (auto& [member, type] : members) {
      CpppDeclInfo& r = record(cls->classScope(), type, CpppSpec::storageField);
      r.access = CpppSpec::protectPublic;
      cls->classScope()->declare(new CpppAst_Object_Variable(CpppIdent(member), r), context);
    }
    cls->defineClass(context, EMPTY, cls->classScope());
    return cls;
  }

  CpppScope* block = nullptr;
  CpppAst_InitDeclarator* last = nullptr;
  std::deque<std::string> names_;
  std::vector<CpppAst*> made;
};

// The elements a list does not give are left to C, which fills the rest of
// a brace list with zeros: no node per missing element.
TEST_F(BraceLists, ArraysTakeTheirElementsAndLeaveTheMissingOnesToCsZeroFill) {
  struct Case {
    const char* text;
    CpppTypeInfo* type;
    const char* shape;
  };
  const Case cases[] = {
      {"{1, 2}", array(intType, 3), "{{1}, {2}}"},
      {"{1, 2, 3}", array(intType, 3), "{{1}, {2}, {3}}"},
      {"{{1, 2, 3}, {4}}", array(array(intType, 3), 2), "{{{1}, {2}, {3}}, {{4}}}"},
      {"{1, 2, 3}", array(array(intType, 2), 2), "{{{1}, {2}}, {{3}}}"},  // brace elision
      {"{{1}, 2}", array(intType, 2), "{{1}, {2}}"},                       // a scalar's own brace
      {"{\"ab\", \"cd\"}", array(array(charType, 4), 2), "{{S}, {S}}"},      // a string per row
      {"{1, 2, 3}", array(array(array(intType, 2), 2), 2), "{{{{1}, {2}}, {{3}}}}"},
      {"{5}", intType, "5"},  // a scalar's definition is its value
  };
  for (const Case& c : cases) {
    CpppObjectInfo* o = object(block, "a", c.type);
    EXPECT_EQ(lower(o, c.text), c.shape) << c.text;
    EXPECT_EQ(numbers(), "") << c.text;
    EXPECT_EQ(o->leadingDeclaration(), EMPTY) << c.text;  // all constant: no statements
  }
}

// A table's literals are converted one by one: the first of each kind,
// type and element type the general way, the later ones folded directly.
// Both must give the same folded values and types, and take the same run
// of node numbers per element, so that a dump cannot tell them apart. The
// value is what the element type holds (300 as a byte is 44, 70000 as a
// short 4464, each with the warning 110), the first literal's and the
// later ones' alike; the widest unsigned long among int literals is a byte
// of 255 (its 32 bits read as -1, which a byte holds: no warning).
TEST_F(BraceLists, LaterLiteralsOfATableFoldAsTheFirstDoes) {
  struct Case {
    const char* text;
    int32_t count;
    CpppTypeInfo* element;
    const char* shape;
    const char* kinds;     // of the element values
    bool plain;            // every element a literal folded to an integer
    const char* messages;  // their numbers
  };
  const Case cases[] = {
      {"{1, 2, 300, 4}", 4, unsignedCharType, "{{1}, {2}, {44}, {4}}", "Integer Integer Integer Integer", true, "110"},
      {"{70000, 1, 2}", 3, shortType, "{{4464}, {1}, {2}}", "Integer Integer Integer", true, "110"},
      {"{1, 2, 3}", 3, longType, "{{1}, {2}, {3}}", "Integer Integer Integer", true, ""},
      {"{'a', 'b', 1, 2}", 4, intType, "{{97}, {98}, {1}, {2}}", "Integer Integer Integer Integer", true, ""},
      {"{1, 0xFFFFFFFF, 3}", 3, unsignedCharType, "{{1}, {255}, {3}}", "Integer Integer Integer", false, ""},
  };
  for (const Case& c : cases) {
    CpppObjectInfo* o = object(file, "t", array(c.element, c.count), CpppSpec::storageGlobal);
    EXPECT_EQ(lower(o, c.text), c.shape) << c.text;
    EXPECT_EQ(numbers(), c.messages) << c.text;
    CpppAst* elements = o->definition()->son(0);
    ASSERT_EQ(elements->sonCount(), c.count) << c.text;
    std::vector<uint32_t> serials;
    std::string kinds;
    for (int32_t i = 0; i < c.count; ++i) {
      CpppAst* value = elements->son(i)->son(0)->son(0);
      kinds += (i ? " " : "") + std::string(value->kindName);
      if (!isKind(value, "Integer")) continue;
      EXPECT_EQ(static_cast<CpppAst_Expr*>(value)->typeHandle, c.element) << c.text << " element " << i;
      CpppTypeInfo* carried = value->son(0)->asTypeInfo();
      ASSERT_TRUE(carried) << c.text << " element " << i;
      EXPECT_TRUE(carried->isConst()) << c.text << " element " << i;
      EXPECT_EQ(carried->stripRefAndQual(), c.element) << c.text << " element " << i;
      serials.push_back(value->serial);
    }
    EXPECT_EQ(kinds, c.kinds) << c.text;
    if (!c.plain) continue;
    for (std::size_t i = 2; i < serials.size(); ++i)
      EXPECT_EQ(serials[i] - serials[i - 1], serials[1] - serials[0]) << c.text << " element " << i;
  }
}

TEST_F(BraceLists, AnOpenArrayTakesTheCountOfItsList) {
  CpppTypeInfo* open = intType->openArrayOf(context, nullptr);
  CpppObjectInfo* b = object(block, "b", open);
  EXPECT_EQ(lower(b, "{1, 2, 3}"), "{{1}, {2}, {3}}");
  EXPECT_EQ(b->type, array(intType, 3));
  // The open type itself, shared by every int[], is not changed.
  EXPECT_TRUE(open->isOpenArray());
  CpppObjectInfo* rows = object(block, "rows", array(intType, 2)->openArrayOf(context, nullptr));
  lower(rows, "{1, 2, 3}");
  EXPECT_EQ(rows->type, array(array(intType, 2), 2));
}

TEST_F(BraceLists, Messages) {
  struct Case {
    const char* name;
    CpppTypeInfo* type;
    const char* text;
    const char* numbers;
  };
  const Case cases[] = {
      {"three", array(intType, 2), "{1, 2, 3}", "279"},
      {"pair", intType, "{1, 2}", "279"},
      {"rows", array(array(intType, 2), 2), "{{1, 2, 3}}", "279"},
      {"none", intType, "{}", "280"},
      {"deep", array(intType, 2), "{{{1}}, 2}", "280"},
      {"pointer", intType->pointerTo(context, nullptr), "{0}", "284"},
      {"open", intType->openArrayOf(context, nullptr), "{}", "283"},
      {"names", array(charType->pointerTo(context, nullptr), 2), "{{\"a\"}, \"b\"}", "282"},
      {"kept", array(intType, 2), "{}", ""},
  };
  for (const Case& c : cases) {
    CpppObjectInfo* o = object(block, c.name, c.type);
    lower(o, c.text);
    std::string messages = lines.str();
    EXPECT_EQ(numbers(), c.numbers) << c.name;
    EXPECT_EQ(last->semError, c.numbers[0] != 0) << c.name;
    if (std::string_view(c.numbers) == "279") {
      EXPECT_NE(messages.find(std::string("' : too many initializers for ") +
                              (c.text[1] == '{' ? "sub-initialize list" : "initialize list")),
                std::string::npos)
          << messages;
    }
  }
}

TEST_F(BraceLists, AggregatesAreFilledMemberByMember) {
  CpppAst_Type_Class* p = aggregate("P", {{"x", intType}, {"y", intType}});
  CpppAst_Type_Class* q = aggregate("Q", {{"p", p}, {"z", intType}});
  struct Case {
    CpppTypeInfo* type;
    const char* text;
    const char* shape;
    const char* numbers;
  };
  const Case cases[] = {
      {p, "{1, 2}", "{{1}, {2}}", ""},
      {p, "{1}", "{{1}, {0}}", ""},                      // the missing member's zero
      {q, "{1, 2, 3}", "{{{1}, {2}}, {3}}", ""},         // p by brace elision
      {q, "{{1}, 3}", "{{{1}, {0}}, {3}}", ""},
      {q, "{}", "{0}", ""},                              // nothing given: the whole object's zero
      {array(p, 2), "{1, 2, 3}", "{{{1}, {2}}, {{3}, {0}}}", ""},
      {array(p, 3), "{{1, 2}}", "{{{1}, {2}}}", ""},  // elements without constructor: C's zeros
      {array(p, 1), "{5}", "{{{5}, {0}}}", ""},  // the whole element tried from 5 first, quietly
      {q, "{{1, 2, 3}}", "{{{1}, {2}}, {0}}", "279"},
      {p, "{1, 2, 3}", "{{1}, {2}}", "279"},
  };
  for (const Case& c : cases) {
    CpppObjectInfo* o = object(block, "s", c.type);
    EXPECT_EQ(lower(o, c.text), c.shape) << c.text;
    EXPECT_EQ(numbers(), c.numbers) << c.text;
  }
}

// The whole object is tried from a plain value with the sink holding its
// messages; when that fails (here: the class has no constructor to take
// it) they are dropped, the translation keeps no error, and the value goes
// to the first member.
TEST_F(BraceLists, AFailedWholeObjectTryLeavesNoTrace) {
  CpppAst_Type_Class* p = aggregate("P", {{"x", intType}, {"y", intType}});
  cpppState().translationError = false;
  CpppObjectInfo* o = object(block, "s", p);
  EXPECT_EQ(lower(o, "{7, 8}"), "{{7}, {8}}");
  EXPECT_EQ(lines.str(), "");
  EXPECT_FALSE(last->semError);
  EXPECT_FALSE(cpppState().translationError);
  // The next message comes out alone, as it would have without the try.
  lower(object(block, "t", intType), "{1, 2}");
  EXPECT_EQ(countOf(lines.str(), "\n"), 1) << lines.str();
  EXPECT_EQ(numbers(), "279");
}

TEST_F(BraceLists, ElementsThatAreNotConstantsBecomeStatements) {
  // A local: the zero in the brace, a[0] = g as its leading declaration.
  CpppObjectInfo* local = object(block, "l", array(intType, 2));
  EXPECT_EQ(lower(local, "{g, 1}"), "{{0}, {1}}");
  CpppAst* leading = local->leadingDeclaration();
  ASSERT_TRUE(isKind(leading, "BlockStmt"));
  std::vector<CpppAst*> stores = nodesOfKind(leading, "BinaryExpr");
  ASSERT_EQ(stores.size(), 1u);
  EXPECT_TRUE(static_cast<CpppAst_OperExpr*>(stores[0])->operatorFixed());
  ASSERT_TRUE(isKind(stores[0]->son(1), "IndexExpr"));
  int32_t index = -1;
  EXPECT_TRUE(stores[0]->son(1)->son(2)->getIntConstant(index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(shape(stores[0]->son(2)), "g");

  // Of the file: the statements go to the module initialiser.
  auto* init = new CpppAst_GlobalInit();
  made.push_back(init);
  CpppTranslation::globalInit = init;
  CpppObjectInfo* table = object(file, "m", array(intType, 2), CpppSpec::storageGlobal);
  EXPECT_EQ(lower(table, "{1, g}"), "{{1}, {0}}");
  EXPECT_EQ(table->leadingDeclaration(), EMPTY);
  ASSERT_EQ(init->statements->sonCount(), 1);
  EXPECT_EQ(nodesOfKind(init->statements, "IndexExpr").size(), 1u);
  EXPECT_EQ(last->moduleInit, 1);  // set again after the list

  // A local static: once, under its flag, where the declaration is reached.
  CpppObjectInfo* once = object(block, "once", array(intType, 2), CpppSpec::storageStatic);
  lower(once, "{g}");
  EXPECT_EQ(init->statements->sonCount(), 1);
  CpppAst* guarded = once->leadingDeclaration();
  ASSERT_TRUE(isKind(guarded, "CmpdStmt"));
  EXPECT_EQ(nodesOfKind(guarded, "IfStmt").size(), 1u);
  EXPECT_EQ(numbers(), "");
}

// A local static with a value that is not constant takes it once.
TEST_F(BraceLists, ALocalStaticScalarTakesItsValueOnce) {
  CpppObjectInfo* s = object(block, "s", intType, CpppSpec::storageStatic);
  auto* list = new CpppAst_ExprList();
  CpppAst* statement = parse("g");
  list->addSon(statement->son(0));
  statement->setSon(0, CpppSpec::emptyExpr);
  auto* d = new CpppAst_InitDeclarator(s, list, CpppSpec::emptyExpr);
  made.push_back(d);
  d->semSetIniter(*context, s);
  EXPECT_EQ(s->definition(), CpppSpec::emptyExpr);
  CpppAst* guarded = s->leadingDeclaration();
  ASSERT_TRUE(isKind(guarded, "CmpdStmt"));
  EXPECT_EQ(nodesOfKind(guarded, "IfStmt").size(), 1u);
  // A constant stays the C initializer.
  CpppObjectInfo* c = object(block, "c", intType, CpppSpec::storageStatic);
  lower(c, "{3}");
  EXPECT_EQ(c->leadingDeclaration(), EMPTY);
  EXPECT_EQ(shape(c->definition()), "3");
}

// A brace list is constant when every element at every depth is: the
// lists around an element are entered and left in turn, an empty one among
// them included, and a name anywhere makes the whole not constant.
TEST_F(BraceLists, AListIsConstantOnlyWhenEveryElementAtEveryDepthIs) {
  std::string deep(3000, '{');
  deep += "1";
  deep += std::string(3000, '}');
  std::string deepName = deep;
  deepName.replace(3000, 1, "g");
  std::string wide = "{";
  for (int i = 0; i < 2000; ++i) wide += "{" + std::to_string(i) + "}, ";
  std::string wideName = wide + "{1, g}}";
  wide += "{1, 2}}";
  const struct {
    std::string text;
    bool constant;
  } cases[] = {
      {"{1, 2, 3}", true},
      {"{{1, 2}, {3, g}}", false},
      {"{{g}, {1}}", false},
      {"{{1}, {}, {2}}", true},
      {"{{{1, 2}, {3}}, 4, {{{5}}}}", true},
      {"{{{1, 2}, {3}}, 4, {{{g}}}}", false},
      {"{g, {1}}", false},
      {deep, true},
      {deepName, false},
      {wide, true},
      {wideName, false},
  };
  for (const auto& c : cases) {
    CpppAst* list = brace(c.text);
    made.push_back(list);
    EXPECT_EQ(list->isConstant(), c.constant) << c.text.substr(0, 40);
  }
}

TEST_F(BraceLists, LargeAndDeepListsEndWithoutDeepStacks) {
  // 65 536 elements.
  constexpr int32_t count = 65536;
  auto* values = new CpppAst_ExprList();
  for (int32_t i = 0; i < count; ++i) values->addSon(new CpppAst_Integer(i & 255));
  CpppObjectInfo* big = object(file, "big", array(unsignedCharType, count), CpppSpec::storageGlobal);
  define(big, new CpppAst_SetIniter(values));
  EXPECT_EQ(numbers(), "");
  CpppAst* brace = big->definition();
  ASSERT_TRUE(isKind(brace, "SetIniter"));
  ASSERT_EQ(brace->son(0)->sonCount(), count);
  EXPECT_EQ(shape(brace->son(0)->son(count - 1)), "{255}");

  // A list nested 100 000 deep for an int[1]: one message.
  CpppAst* deep = new CpppAst_Integer(1);
  for (int32_t i = 0; i < 100000; ++i) deep = new CpppAst_SetIniter(new CpppAst_ExprList(deep));
  define(object(block, "deep", array(intType, 1)), deep);
  EXPECT_EQ(numbers(), "280");

  // A type 2 000 arrays deep with a list as deep: every level a frame.
  CpppTypeInfo* type = intType;
  CpppAst* list = new CpppAst_Integer(7);
  for (int32_t i = 0; i < 2000; ++i) {
    type = array(type, 1);
    list = new CpppAst_SetIniter(new CpppAst_ExprList(list));
  }
  CpppObjectInfo* nested = object(block, "nested", type);
  define(nested, list);
  EXPECT_EQ(numbers(), "");
  CpppAst* inner = nested->definition();
  for (int32_t i = 0; i < 2000 && isKind(inner, "SetIniter"); ++i) inner = inner->son(0)->son(0);
  ASSERT_TRUE(isKind(inner, "SetIniter"));  // the scalar's own brace
  EXPECT_EQ(shape(inner->son(0)->son(0)), "7");
}

}  // namespace
