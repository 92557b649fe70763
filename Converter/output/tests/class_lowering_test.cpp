// The C text of classes, structs and unions on class trees built as the
// class semantics lays them out (ClassTreeBuilder.h): the struct with its
// data members or the filler, the member-function prototypes and their
// helpers, nested classes, the virtual table, the implicitly declared
// members, and the names through the name map. The writer is a temporary
// one with the default options, so each class stands on one line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Converter/output/Browse.h"
#include "Converter/output/Naming.h"
#include "Converter/output/tests/ClassTreeBuilder.h"
#include "Converter/semantics/Translation.h"

namespace {

using namespace CpppTypes;

// Fixture of the tests in this first half. It adds to ClassTreeTest the clearing of the browse
// database, because several tests switch options.browse on and then check exact record counts;
// records left from an earlier test would upset them.
class ClassLowering : public ClassTreeTest {
 protected:
  void TearDown() override {
    clearBrowseDatabase();
    ClassTreeTest::TearDown();
  }
  // A member-pointer type of the unit (sets the unit's flag).
  void memberPointer(CpppTypeInfo* pointee, BuiltClass& c) { pointee->memberPointerTo(c.type, context, nullptr); }
};

// One row of the layout table. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; text is compared with the written C text character by
// character, blanks included.
struct LayoutCase {
  const char* name;
  // Takes the base fixture because ClassLayouts is not declared yet at this point. The rows cast
  // it back to ClassLayouts, which holds since the parameterised test passes its own *this. The
  // returned class is the one whose text is compared.
  std::function<BuiltClass*(ClassLowering&)> build;
  const char* text;
};

// The using declarations make protected builders public. The lambdas of kLayouts are not members
// of the fixture, so they could not call them otherwise.
class ClassLayouts : public ClassLowering, public ::testing::WithParamInterface<LayoutCase> {
 public:
  // The fixture's builders, for the table below.
  using ClassLowering::defineClass;
  using ClassLowering::derive;
  using ClassLowering::field;
  using ClassLowering::method;
  using ClassLowering::staticMember;
  using ClassLowering::writeClasses;
};

TEST_P(ClassLayouts, StructAndPrototypes) {
  // The tree is built here and not in the table, because the builders are members of the fixture
  // and gtest makes a new fixture for each test.
  BuiltClass* c = GetParam().build(*this);
  EXPECT_EQ(writeClasses({c}), GetParam().text);
}

// The expected tags show the naming rule: an underscore, the length of the class name, then the
// name, so Empty gives _5Empty. A struct without any data member, base or table pointer still gets
// the filler _DUMMY, as C needs at least one member.
const LayoutCase kLayouts[] = {
    {"EmptyClass",
     [](ClassLowering& t) { return &static_cast<ClassLayouts&>(t).defineClass("Empty", ClassKey::classKey, 1, 1); },
     "struct _5Empty{char _DUMMY;};"},
    {"OnlyStaticDataMembers",
     [](ClassLowering& t) {
       auto& s = static_cast<ClassLayouts&>(t);
       // Static members become external objects outside the struct. Their C name is _1sm, the
       // member, two underscores and the class's code: count in Stats gives _1smcount__5Stats.
       BuiltClass& c = s.defineClass("Stats", ClassKey::structKey, 1, 4);
       s.staticMember(c, "count", intType);
       s.staticMember(c, "total", longType);
       return &c;
     },
     // Declared before the struct, which holds only the filler.
     "extern  int _1smcount__5Stats;extern  long _1smtotal__5Stats;struct _5Stats{char _DUMMY;};"},
    {"OnlyMemberFunctions",
     [](ClassLowering& t) {
       auto& s = static_cast<ClassLayouts&>(t);
       // Three kinds of member function in one class. The plain one takes the object pointer first
       // (run__4ToolFi); the const one has a C before the class code and a pointer to const; the
       // static one has an S before the F and no object pointer, so its empty list is written as
       // (void).
       BuiltClass& c = s.defineClass("Tool", ClassKey::classKey, 1, 4);
       s.method(c, "run", voidType, {intType});
       s.method(c, "peek", intType, {}, MemberOptions{.isConst = true});
       s.method(c, "make", intType, {}, MemberOptions{.isStatic = true});
       return &c;
     },
     "struct _4Tool{char _DUMMY;}; void run__4ToolFi(struct _4Tool *, int) ; int peek__C4ToolFv(const  struct _4Tool "
     "*) ;"
     " int make__4ToolSFv(void) ;"},
    {"BaseWithoutOwnData",
     [](ClassLowering& t) {
       auto& s = static_cast<ClassLayouts&>(t);
       // Base is written by a call of its own whose text is dropped. This gives it its C name and
       // keeps its struct out of the text that the row compares.
       BuiltClass& base = s.defineClass("Base", ClassKey::classKey, 1, 2);
       s.field(base, "id", intType);
       s.writeClasses({&base});  // named before the class that uses it
       BuiltClass& c = s.defineClass("Plain", ClassKey::classKey, 3, 4);
       s.derive(c, base);
       return &c;
     },
     // Only _base_struct, no filler (the base was named first).
     "struct _5Plain{ struct _4Base _base_struct;};"},
};

// The generator turns the row's name into the test's suffix, so a failure is reported under a name
// such as EmptyClass and not under a row index.
INSTANTIATE_TEST_SUITE_P(Classes, ClassLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// With C linkage the tag is the bare identifier, without underscore or length: Regs stays struct
// Regs, where a C++ class would become struct _4Regs.
TEST_F(ClassLowering, CLinkageNamesTheClassByItsIdentifier) {
  BuiltClass& c = defineClass("Regs", ClassKey::structKey, 1, 3);
  c.object->linkage = CpppSpec::linkageC;
  field(c, "a", charType);
  BuiltClass& u = defineClass("Word", ClassKey::unionKey, 4, 6);
  u.object->linkage = CpppSpec::linkageC;
  field(u, "w", intType);
  setHashPrefix(true);  // kinds 3 and 2 are never hashed
  EXPECT_EQ(writeClasses({&c, &u}), "struct Regs{ char a;};union Word{ int w;};");
  // The map holds the plain identifiers.
  ASSERT_NE(nameMap().find("Regs"), nullptr);
  // The key in the map has no struct or union in front, but the text stored under it does.
  EXPECT_STREQ(nameMap().find("Word")->text(), "union Word");
}

// Follows one class name through the places that hold it. For Foo the object's text is the full C
// name, struct _3Foo, its output text is the source name, and the type code 3Foo is both the part
// used in mangled names and the key in the name map.
TEST_F(ClassLowering, NamesReachTheTypeTheObjectAndTheMap) {
  BuiltClass& c = defineClass("Foo", ClassKey::classKey, 1, 2);
  writeClasses({&c});
  EXPECT_STREQ(c.object->identifier.text(), "struct _3Foo");
  EXPECT_STREQ(c.object->identifier.outputText(), "Foo");
  EXPECT_EQ(c.type->codeString(), "3Foo");  // the class's type code in mangled names
  // A class without virtual functions makes no table, so it names none.
  EXPECT_EQ(c.type->virtualTableIfAny(), nullptr);
  // A pointer to the class is written with the C name.
  EXPECT_EQ(render(pointer(c.type), kStatementOrdinary, "p"), "struct _3Foo *p");
  ASSERT_NE(nameMap().find("3Foo"), nullptr);
  EXPECT_STREQ(nameMap().find("3Foo")->text(), "struct _3Foo");
  // The object and the type's name hold the map's record, not copies of it.
  EXPECT_EQ(c.object->identifier.entry()->spelling.record(), nameMap().find("3Foo")->record());
  // Records are compared by identity here, not by spelling: the type's first son, its name node,
  // must share the map's record just as the object does.
  EXPECT_EQ(c.type->son(0)->getIdentifier().entry()->spelling.record(), nameMap().find("3Foo")->record());
  // Written again, the class keeps its names.
  c.definition->outputFlag = true;
  // The flag had to be set again above, since a definition whose outputFlag is false writes
  // nothing. The text is the same as for a first writing, so a known name is reused and not made
  // anew.
  EXPECT_EQ(writeClasses({&c}), "struct _3Foo{char _DUMMY;};");
}

// With the hash prefix on, the tag of Foo grows from _3Foo to _3_3Foo, and the object pointer in
// the prototype must follow it. The member's expected name is taken from makeCName under the same
// setting, so the test checks that the writer uses that function's result and not how it forms the
// prefix.
TEST_F(ClassLowering, HashPrefixGoesIntoTheTagAndTheMemberNames) {
  setHashPrefix(true);
  BuiltClass& c = defineClass("Foo", ClassKey::classKey, 1, 2);
  method(c, "get", intType, {});
  EXPECT_EQ(writeClasses({&c}),
            "struct _3_3Foo{char _DUMMY;}; int " + makeCName("get__3FooFv", 18) + "(struct _3_3Foo *) ;");
}

// Checks the mangled name of each special kind: __ct and __dt for constructors and the destructor,
// __pl for operator+, __opi for the conversion to int. The parameter codes follow the F: i for
// int, 3Num for a class by value, RC3Num for a reference to const, which the C text writes as a
// pointer.
TEST_F(ClassLowering, SpecialMembersGetTheirKindsOfName) {
  BuiltClass& c = defineClass("Num", ClassKey::classKey, 1, 9);
  field(c, "v", intType);
  constructor(c, {intType});
  copyConstructor(c);
  destructor(c);
  method(c, "operator+", c.type, {c.type});
  method(c, "conversionint", intType, {});
  const std::string text = writeClasses({&c});
  EXPECT_EQ(text,
            "struct _3Num{ int v;};"
            " void __ct__3NumFi(struct _3Num *, int) ;"
            " void __ct__3NumFRC3Num(struct _3Num *, const  struct _3Num*) ;"
            " void __dt__3NumFv(struct _3Num *) ;"
            " struct _3Num __pl__3NumF3Num(struct _3Num *, struct _3Num) ;"
            " int __opi__3NumFv(struct _3Num *) ;");
  ASSERT_NE(nameMap().find("__opi__3NumFv"), nullptr);
}

// Two function objects with the same class, name and parameters mangle to the same text,
// go__5TwiceFv. The first one makes the name; the second finds it in the map, is marked by
// namedFlag and shares the record.
TEST_F(ClassLowering, AMemberFunctionNameMetTwiceReusesTheFirstCName) {
  BuiltClass& c = defineClass("Twice", ClassKey::classKey, 1, 4);
  CpppAst_Object_Function* first = method(c, "go", voidType, {});
  CpppAst_Object_Function* second = method(c, "go", voidType, {});
  writeClasses({&c});
  EXPECT_FALSE(first->namedFlag);
  EXPECT_TRUE(second->namedFlag);
  EXPECT_STREQ(second->identifier.text(), first->identifier.text());
  EXPECT_EQ(second->identifier.entry()->spelling.record(), first->identifier.entry()->spelling.record());
  EXPECT_STREQ(second->identifier.text(), "go__5TwiceFv");
}

TEST_F(ClassLowering, InterruptAndTaskMembersGetOnlyTheirBrowseRecord) {
  // Must be on before the class is written, since the records are made during the writing.
  cpppOutputState().options.browse = true;
  BuiltClass& c = defineClass("Dev", ClassKey::classKey, 1, 5);
  CpppAst_Object_Function* isr = method(c, "isr", voidType, {}, MemberOptions{.interrupt = 1});
  CpppAst_Object_Function* job = method(c, "job", voidType, {}, MemberOptions{.task = 2});
  method(c, "poll", voidType, {});
  EXPECT_EQ(writeClasses({&c}), "struct _3Dev{char _DUMMY;}; void poll__3DevFv(struct _3Dev *) ;");
  // The two members are left without a C name as well as without a prototype; poll, declared
  // beside them, gets both.
  EXPECT_FALSE(isr->hasOutputName());
  EXPECT_FALSE(job->hasOutputName());
  // An assertion that ends the test, because the next step dereferences begin() and an empty
  // database would have nothing there. The size check on the members guards the indexing below in
  // the same way.
  ASSERT_EQ(browseDatabase().size(), 1u);
  const BrowseClass& record = browseDatabase().begin()->second;
  ASSERT_EQ(record.functionMembers.size(), 3u);
  // (A signature writes no void result.)
  EXPECT_EQ(record.functionMembers[0].prototype, "isr()");
  EXPECT_EQ(record.functionMembers[1].prototype, "job()");
  EXPECT_EQ(record.functionMembers[2].prototype, "poll()");
}

// Each helper stands directly behind the prototype of the member it calls, so C has seen the
// declaration before the call. The request bits on a member choose its helpers; the expected text
// is put together from the parts below in the order of declaration.
TEST_F(ClassLowering, HelpersFollowThePrototypeThatAsksForThem) {
  using F = CpppAst_Object_Function;
  BuiltClass& c = defineClass("Cell", ClassKey::classKey, 1, 6);
  field(c, "v", intType);
  // Two bits on one constructor give two helpers, the one that returns a temporary first and the
  // array initialiser second.
  constructor(c, {intType}, MemberOptions{.requests = F::kRequestTemporary | F::kRequestArrayInit});
  copyConstructor(c, MemberOptions{.requests = F::kRequestArrayCopy});
  destructor(c, MemberOptions{.requests = F::kRequestArrayDestroy});
  method(c, "other", voidType, {}, MemberOptions{.requests = 15});  // no helpers for other members
  const std::string text = writeClasses({&c});
  const std::string ct = " void __ct__4CellFi(struct _4Cell *, int) ;";
  // The helper's name is _opconstr_ followed by the full constructor name, hence the three
  // underscores in a row. It builds the object in a local temporary, passes the arguments through
  // and returns the temporary by value.
  const std::string opconstr =
      "static struct _4Cell _opconstr___ct__4CellFi(int _arg_0){struct _4Cell _3temp ; "
      "__ct__4CellFi(&_3temp,_arg_0);\treturn _3temp;}\n";
  // The constructor's own parameters stand between the array and the count, and the same arguments
  // go to every element.
  const std::string init =
      "static void _ClassArrayInit___ct__4CellFi(struct _4Cell* _array, int _arg_0, int _nItems){int _i;"
      "for (_i=0 ; _i<_nItems; _i++ )__ct__4CellFi(_array + _i,_arg_0);}\n";
  const std::string copy =
      "static void _ClassArrayCopy___ct__4CellFRC4Cell(struct _4Cell* _array_dest, struct _4Cell* _array_source, "
      "int _nItems){int _i;for (_i=0 ; _i<_nItems; _i++ )__ct__4CellFRC4Cell(_array_dest + _i, _array_source + _i);}\n";
  // Elements are destroyed from last to first, the reverse of their construction. For three items
  // the index runs 2, 1, 0; for none it starts at -1 and the loop body is not entered.
  const std::string dest =
      "static void _ClassArrayDest___dt__4CellFv(struct _4Cell* _array, int _nItems){int _i;"
      "for (_i=_nItems-1 ; _i>=0; _i-- )__dt__4CellFv(_array + _i);}\n";
  EXPECT_EQ(text, "struct _4Cell{ int v;};" + ct + opconstr + init +
                      " void __ct__4CellFRC4Cell(struct _4Cell *, const  struct _4Cell*) ;" + copy +
                      " void __dt__4CellFv(struct _4Cell *) ;" + dest + " void other__4CellFv(struct _4Cell *) ;");
}

// The implicit members follow the declared ones in the order the class
// declares them (assignment, copy constructor, default constructor,
// destructor), whatever their order in the class scope: a copy constructor
// or assignment declared at its first use stands last there.
TEST_F(ClassLowering, ImplicitMembersComeAfterTheDeclaredOnes) {
  using F = CpppAst_Object_Function;
  BuiltClass& c = defineClass("Auto", ClassKey::structKey, 1, 3);
  field(c, "v", intType);
  // The members are added in an order that differs from the expected one, default constructor
  // first and assignment last, so output in scope order would fail. The request alone is enough to
  // get this member declared.
  implicitMember(c, Implicit::defaultConstructor, F::kRequestArrayInit);
  implicitMember(c, Implicit::copyConstructor, F::kRequestArrayCopy);
  implicitMember(c, Implicit::destructor, F::kRequestArrayDestroy);
  // No helper is asked of the assignment, so neededInC is what gets it written. It is declared
  // first all the same, and returns a pointer where C++ returns a reference.
  implicitMember(c, Implicit::assignment)->neededInC = 1;  // an assignment of the program calls it
  const std::string text = writeClasses({&c});
  EXPECT_EQ(text,
            "struct _4Auto{ int v;};"
            " struct _4Auto * __as__4AutoFRC4Auto(struct _4Auto *, const  struct _4Auto*) ;"
            " void __ct__4AutoFRC4Auto(struct _4Auto *, const  struct _4Auto*) ;"
            "static void _ClassArrayCopy___ct__4AutoFRC4Auto(struct _4Auto* _array_dest, struct _4Auto* "
            "_array_source, int _nItems){int _i;for (_i=0 ; _i<_nItems; _i++ )__ct__4AutoFRC4Auto(_array_dest + _i, "
            "_array_source + _i);}\n"
            " void __ct__4AutoFv(struct _4Auto *) ;"
            "static void _ClassArrayInit___ct__4AutoFv(struct _4Auto* _array, int _nItems){int _i;"
            "for (_i=0 ; _i<_nItems; _i++ )__ct__4AutoFv(_array + _i);}\n"
            " void __dt__4AutoFv(struct _4Auto *) ;"
            "static void _ClassArrayDest___dt__4AutoFv(struct _4Auto* _array, int _nItems){int _i;"
            "for (_i=_nItems-1 ; _i>=0; _i-- )__dt__4AutoFv(_array + _i);}\n");
}

TEST_F(ClassLowering, ImplicitMembersNothingUsesAreLeftOut) {
  // Only the members the program uses (or asks helpers of) are named and
  // declared; the others leave no trace in the C file.
  BuiltClass& c = defineClass("Quiet", ClassKey::structKey, 1, 3);
  field(c, "v", intType);
  implicitMember(c, Implicit::defaultConstructor);
  // The one member of the four marked as used. It has no request bits, so its prototype is written
  // without a helper behind it.
  implicitMember(c, Implicit::copyConstructor)->neededInC = 1;
  implicitMember(c, Implicit::assignment);
  implicitMember(c, Implicit::destructor);
  EXPECT_EQ(writeClasses({&c}),
            "struct _5Quiet{ int v;};"
            " void __ct__5QuietFRC5Quiet(struct _5Quiet *, const  struct _5Quiet*) ;");
}

// Three table layouts in turn: a class with its own table pointer, a class that reaches the
// pointer through its base, and a class with unfilled slots.
TEST_F(ClassLowering, VirtualTables) {
  // Own table: _vfptr in the struct, the table after the member functions.
  BuiltClass& shape = defineClass("Shape", ClassKey::classKey, 1, 5);
  // The number is the count of slots, which fixes the length of the table; setSlot below fills
  // them by index, and the initialiser lists the functions in slot order and not in order of
  // declaration.
  makeVirtual(shape, 2);
  field(shape, "size", intType);
  CpppAst_Object_Function* area = method(shape, "area", intType, {}, MemberOptions{.isVirtual = true});
  CpppAst_Object_Function* grow = method(shape, "grow", voidType, {intType}, MemberOptions{.isVirtual = true});
  setSlot(shape, 0, area);
  setSlot(shape, 1, grow);
  // Virtual functions carry reentrant in their prototypes. They are declared before the table
  // because its initialiser names them.
  EXPECT_EQ(writeClasses({&shape}),
            "struct _5Shape{ void **_vfptr; int size;};"
            " int area__5ShapeFv(struct _5Shape *) reentrant ;"
            " void grow__5ShapeFi(struct _5Shape *, int) reentrant ;"
            "static void * _VTBL__5Shape[] = {area__5ShapeFv,grow__5ShapeFi};");

  // Derived: the table is reached through _base_struct; the slot it does
  // not override keeps the base's function.
  BuiltClass& square = defineClass("Square", ClassKey::classKey, 6, 9);
  derive(square, shape);
  makeVirtual(square, 2);
  CpppAst_Object_Function* squareArea = method(square, "area", intType, {}, MemberOptions{.isVirtual = true});
  setSlot(square, 0, squareArea);
  // The slot holds Shape's function object. Shape has been written already, so the object has its
  // C name, and grow__5ShapeFi appears in Square's table without a new prototype.
  setSlot(square, 1, grow);
  EXPECT_EQ(square.type->virtualTablePath(), "_base_struct._vfptr");
  EXPECT_EQ(writeClasses({&square}),
            "struct _6Square{ struct _5Shape _base_struct;};"
            " int area__6SquareFv(struct _6Square *) reentrant ;"
            "static void * _VTBL__6Square[] = {area__6SquareFv,grow__5ShapeFi};");

  // Abstract: a slot without a function is 0, never an empty initialiser.
  BuiltClass& pure = defineClass("Pure", ClassKey::classKey, 10, 13);
  // Three slots with only the middle one filled give {0,run__4PureFv,0}, so a gap keeps its place
  // and the later indexes do not shift.
  makeVirtual(pure, 3);
  setSlot(pure, 1, method(pure, "run", voidType, {}, MemberOptions{.isVirtual = true}));
  EXPECT_EQ(writeClasses({&pure}),
            "struct _4Pure{ void **_vfptr;}; void run__4PureFv(struct _4Pure *) reentrant ;"
            "static void * _VTBL__4Pure[] = {0,run__4PureFv,0};");
}

// Name nodes that refer to a table can exist before the table has its C name. They wait in the
// table's references list; writing the class gives them the name and empties the list.
TEST_F(ClassLowering, VirtualTableReferencesTakeTheTableName) {
  BuiltClass& c = defineClass("Node", ClassKey::classKey, 1, 3);
  makeVirtual(c, 1);
  setSlot(c, 0, method(c, "visit", voidType, {}, MemberOptions{.isVirtual = true}));
  auto* reference = new CpppAst_SimpleName(CpppIdent(""));
  names.push_back(reference);
  // The node must be in the list before the class is written, because the writing is what fills
  // the names in.
  c.type->virtualTable().references.append(reference);
  writeClasses({&c});
  EXPECT_STREQ(reference->identifier.text(), "_VTBL__4Node");
  EXPECT_EQ(c.type->virtualTable().references.count, 0);
}

TEST_F(ClassLowering, UnionsAndAnonymousUnionMembers) {
  cpppOutputState().options.browse = true;
  BuiltClass& u = defineClass("Word", ClassKey::unionKey, 1, 4);
  field(u, "w", intType);
  field(u, "b", array(charType, 2));
  EXPECT_EQ(writeClasses({&u}), "union _4Word{ int w; char b[2];};");
  // Its browse record: key without "union ", kind 2.
  ASSERT_EQ(browseDatabase().count("_4Word"), 1u);
  EXPECT_EQ(browseDatabase().find("_4Word")->second.classKind, 2);
  EXPECT_EQ(browseDatabase().find("_4Word")->second.dataMembers.size(), 2u);
  // Switched off again, so the second half checks the text alone.
  cpppOutputState().options.browse = false;

  // struct Packet { union { int raw; char tag; }; int len; }: the union's
  // members are reached through the field that holds it.
  BuiltClass& packet = defineClass("Packet", ClassKey::structKey, 10, 16);
  // The last argument is the enclosing class. It puts Packet into the union's tag: Q2 for two
  // levels, then 6Packet and 6_anon0.
  BuiltClass& anonymous = defineClass("_anon0", ClassKey::unionKey, 11, 13, &packet);
  CpppAst_Object_Variable* raw = field(anonymous, "raw", intType, CpppSpec::protectPublic, CpppSpec::storageAnonMember);
  field(anonymous, "tag", charType, CpppSpec::protectPublic, CpppSpec::storageAnonMember);
  CpppAst_Object_Variable* holder =
      field(packet, "_anon0_field", anonymous.type, CpppSpec::protectPublic, CpppSpec::storageAnonHolder);
  // Ties the union to the field that holds it. The path _anon0_field.raw checked below is made
  // from this field's name and the member's.
  anonymous.definition->anonymousHolder = holder;
  field(packet, "len", intType);
  EXPECT_EQ(writeClasses({&packet}),
            "union _Q26Packet6_anon0{ int raw; char tag;};"
            "struct _6Packet{ union _Q26Packet6_anon0 _anon0_field; int len;};");
  // Inside the union's own text the member is plain raw, but afterwards its identifier holds the
  // whole path. Both forms are needed: the declaration may not contain the path, and a use outside
  // the union cannot do without it.
  EXPECT_STREQ(raw->identifier.text(), "_anon0_field.raw");
  // A use of the member writes the path.
  auto* use = new CpppAst_SimpleName(CpppIdent("raw"));
  use->setRefObject(raw);
  CpppOutput out;
  out.implicitThis = false;
  out.writeNode(use);
  EXPECT_EQ(out.text(), "_anon0_field.raw");
  // The test made this node itself and hung it into no tree, so it deletes it, after the writer
  // has finished with it.
  CpppAst::deleteNode(use);
}

// C needs a complete type before a member of that type, so the structs go from the innermost
// outwards. The bodies of functions defined in the classes wait until the outermost class is
// finished, and then the inner class's come before the outer's.
TEST_F(ClassLowering, NestedClassesComeFirstAndTheirDefinitionsAfterTheOutermost) {
  BuiltClass& outer = defineClass("Outer", ClassKey::classKey, 1, 20);
  BuiltClass& inner = defineClass("Inner", ClassKey::structKey, 2, 6, &outer);
  BuiltClass& deepest = defineClass("Deep", ClassKey::structKey, 3, 4, &inner);
  field(deepest, "d", charType);
  field(inner, "v", intType);
  defineInClass(inner, method(inner, "get", intType, {}));
  field(outer, "i", inner.type);
  defineInClass(outer, method(outer, "put", voidType, {}));
  cpppOutputState().options.strip = true;
  const std::string text = writeClasses({&outer});
  // The digit after Q counts the levels, and each level follows with its length: Q3, 5Outer,
  // 5Inner, 4Deep.
  const size_t deep = text.find("struct _Q35Outer5Inner4Deep{");
  const size_t innerStruct = text.find("struct _Q25Outer5Inner{");
  const size_t outerStruct = text.find("struct _5Outer{");
  const size_t putPrototype = text.find("void put__5OuterFv(struct _5Outer *) ;");
  // A definition names its object parameter __156765__this, while a prototype leaves it unnamed.
  // The searches for prototypes and definitions therefore cannot find each other's text.
  const size_t getDefinition = text.find("int get__Q25Outer5InnerFv(struct _Q25Outer5Inner *__156765__this)");
  const size_t putDefinition = text.find("void put__5OuterFv(struct _5Outer *__156765__this)");
  ASSERT_NE(deep, std::string::npos) << text;
  // Needed on its own: a missing text gives npos, the largest value, which would pass as the right
  // side of the last comparison. A missing text in the middle of the chain fails as the left side
  // of the next one.
  ASSERT_NE(putDefinition, std::string::npos) << text;
  EXPECT_LT(deep, innerStruct);
  EXPECT_LT(innerStruct, outerStruct);
  EXPECT_LT(outerStruct, putPrototype);
  EXPECT_LT(putPrototype, getDefinition);
  EXPECT_LT(getDefinition, putDefinition);
  // Each definition once; the writer's state is back as it was.
  EXPECT_EQ(countOf(text, "get__Q25Outer5InnerFv(struct _Q25Outer5Inner *__156765__this)"), 1);
}

// Writes through a writer that already has state, to show that nested classes put back what they
// change.
TEST_F(ClassLowering, TheWriterStateIsGivenBack) {
  BuiltClass& outer = defineClass("Outer", ClassKey::classKey, 1, 9);
  BuiltClass& inner = defineClass("Inner", ClassKey::classKey, 2, 4, &outer);
  defineInClass(inner, method(inner, "f", voidType, {}));
  CpppOutput out;
  // An enclosing scope that was there before. It must show up in the nested tag, as
  // Q35Space5Outer5Inner, and be the sole name left on the stack afterwards.
  out.classNames.push("Space");
  out.statementMode = kStatementDeclList;
  out.writeNode(outer.definition);
  EXPECT_EQ(out.classNames.names(), std::vector<std::string>{"Space"});
  EXPECT_FALSE(out.outermostClassWritten);
  // The function defined in Inner was held back until Outer was complete; the list of such
  // functions must be empty again, or a later class would write it a second time.
  EXPECT_EQ(out.nestedMemberFunctions.count, 0);
  EXPECT_NE(out.text().find("struct _Q35Space5Outer5Inner{"), std::string::npos) << out.text();
}

// Three ways in which a class gives no text: the initialisation pass, an outputFlag that is false,
// and a writer in type mode, which puts the definition on its hoisted list instead. The first must
// not name the class either.
TEST_F(ClassLowering, NothingIsWrittenInTheInitialisationPassOrTwice) {
  BuiltClass& c = defineClass("Once", ClassKey::classKey, 1, 2);
  EXPECT_EQ(writeClasses({&c}, kStatementInitialise), "");
  EXPECT_FALSE(c.object->hasOutputName());
  c.definition->outputFlag = false;
  EXPECT_EQ(writeClasses({&c}), "");
  // The scanning writer collects the definition instead.
  c.definition->outputFlag = true;
  CpppOutput scanner;
  scanner.typeMode = 1;
  scanner.writeNode(c.definition);
  EXPECT_EQ(scanner.text(), "");
  EXPECT_EQ(scanner.hoisted.count, 1);
  scanner.hoisted.clear();
}

// The tag has two levels, 2L1 for the function's local scope and 5Local for the class. The
// definition moves out in front of the function, so its body keeps just the object.
TEST_F(ClassLowering, AClassDefinedInAFunctionIsWrittenOnceBeforeIt) {
  // void work() { struct Local { int n; }; Local l; }
  BuiltClass* local = nullptr;
  // Fills in local as well as returning the function; the last check needs the class to see that
  // its outputFlag was taken back.
  CpppAst* definition = localClassFunction(local);
  place(definition, 1, 3);
  const std::string text = render(definition);
  // The struct first, then the function (synchronised to its line), which
  // holds the object but not the definition.
  EXPECT_EQ(text.rfind("struct _Q22L15Local{ int n;};", 0), 0u) << text;
  // Holds too when the second text is missing, since npos is larger than any position. The next
  // check closes that gap.
  EXPECT_LT(text.find("void work__Fv(void)"), text.find("{ struct _Q22L15Local l;}")) << text;
  EXPECT_NE(text.find("{ struct _Q22L15Local l;}"), std::string::npos) << text;
  EXPECT_EQ(countOf(text, "{ int n;}"), 1);
  EXPECT_FALSE(local->definition->outputFlag);
}

TEST_F(ClassLowering, ThePointerToMemberRecordOnlyWhenMemberPointersExist) {
  cpppOutputState().options.browse = true;
  BuiltClass& ptom = defineClass("_ptom", ClassKey::structKey, 1, 1);
  // Marks the class as the built-in record for pointers to members. It is this mark, with the
  // unit's flag, that decides whether the class is written.
  static_cast<CpppAst_ClassSpec*>(ptom.definition->son(0))->headMark = 1;
  field(ptom, "_offset", intType);
  field(ptom, "_vidx", intType);
  field(ptom, "_pmeth", pointer(voidType));
  constructor(ptom, {}, MemberOptions{.requests = 9});
  // The flag is static and may still be set by an earlier test, so the starting state is set here
  // by hand.
  CpppTranslation::memberPointersUsed = false;
  EXPECT_EQ(writeClasses({&ptom}), "");
  EXPECT_FALSE(ptom.object->hasOutputName());
  // A unit that made a member-pointer type writes it, without browse
  // records and constructor helpers.
  memberPointer(intType, ptom);
  ASSERT_TRUE(CpppTranslation::memberPointersUsed);
  // No outputFlag is set in between, so the skipped first call must have left the class still to
  // be written. The constructor asked for helpers with its request bits, yet the prototype stands
  // alone.
  EXPECT_EQ(writeClasses({&ptom}),
            "struct _5_ptom{ int _offset; int _vidx; void *_pmeth;}; void __ct__5_ptomFv(struct _5_ptom *) ;");
  EXPECT_TRUE(browseDatabase().empty());
}

// Names a class through its object, without writing the definition node. The name depends on the
// writer's stack of enclosing classes, so the test pushes Outer itself, as a writer inside Outer
// would have done.
TEST_F(ClassLowering, ANamedClassObjectIsNamedOnce) {
  BuiltClass& outer = defineClass("Outer", ClassKey::classKey, 1, 5);
  BuiltClass& inner = defineClass("Inner", ClassKey::unionKey, 2, 3, &outer);
  CpppOutput out;
  out.classNames.push("Outer");
  inner.object->cOutputNode(out);
  EXPECT_STREQ(inner.object->identifier.text(), "union _Q25Outer5Inner");
  EXPECT_EQ(inner.type->codeString(), "Q25Outer5Inner");
  EXPECT_EQ(out.classNames.names(), std::vector<std::string>{"Outer"});
  // The object keeps the stack with its own name on top, Outer and Inner, while the writer's stack
  // goes back to Outer alone.
  EXPECT_EQ(inner.object->savedClassNames.names(), (std::vector<std::string>{"Outer", "Inner"}));
  // Nothing in the initialisation pass; collected by the scanning writer.
  BuiltClass& other = defineClass("Other", ClassKey::classKey, 6, 7);
  CpppOutput initialise;
  initialise.statementMode = kStatementInitialise;
  other.object->cOutputNode(initialise);
  EXPECT_FALSE(other.object->hasOutputName());
  CpppOutput scanner;
  scanner.typeMode = 1;
  other.object->cOutputNode(scanner);
  EXPECT_EQ(scanner.hoisted.count, 1);
  scanner.hoisted.clear();
  // The declaration's mark keeps it unnamed.
  other.object->declarationMark = 1;
  other.object->cOutputNode(out);
  EXPECT_FALSE(other.object->hasOutputName());
}

}  // namespace

namespace {

using namespace CpppTypes;

// Inputs far beyond real programs: written whole and correctly, in time
// and output that grow with the input, never deeper than the writer's own
// work stack.
class LargeClasses : public ClassTreeTest {
 protected:
  // Clears the browse records as the first fixture does; two of the tests here count them exactly.
  void TearDown() override {
    clearBrowseDatabase();
    ClassTreeTest::TearDown();
  }
};

// Checks by counting, as the text is too long to spell out. Fields start with m and functions with
// v, so the two searches cannot mix.
TEST_F(LargeClasses, AThousandDataMembersAndTwoHundredVirtualFunctions) {
  cpppOutputState().options.browse = true;
  BuiltClass& c = defineClass("Wide", ClassKey::classKey, 1, 2000);
  makeVirtual(c, 200);
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back("m" + std::to_string(i));
    field(c, names.back().c_str(), intType);
  }
  for (int i = 0; i < 200; ++i) {
    names.push_back("v" + std::to_string(i));
    // Every third slot stays empty.
    CpppAst_Object_Function* f = method(c, names.back().c_str(), intType, {}, MemberOptions{.isVirtual = true});
    // Slots 2, 5 and so on up to 197 stay empty, 66 of the 200. Their functions are still virtual
    // and still get a prototype, hence 200 prototypes but 134 names in the table.
    if (i % 3 != 2) setSlot(c, i, f);
  }
  const std::string text = writeClasses({&c});
  EXPECT_EQ(countOf(text, " int m"), 1000);
  EXPECT_EQ(countOf(text, "reentrant ;"), 200);
  const size_t table = text.find("static void * _VTBL__4Wide[] = {");
  ASSERT_NE(table, std::string::npos);
  const std::string entries = text.substr(table);
  // 200 entries have 199 commas between them, so the empty slots are written and not skipped.
  EXPECT_EQ(countOf(entries, ","), 199);
  // An empty slot shows as ,0 except in first place, where no comma stands before it and {0 is
  // looked for instead. Slot 0 is filled here, so all 66 come from the first search.
  EXPECT_EQ(countOf(entries, ",0") + (entries.find("{0") != std::string::npos), 66);
  const BrowseClass& record = browseDatabase().begin()->second;
  EXPECT_EQ(record.dataMembers.size(), 1000u);
  EXPECT_EQ(record.functionMembers.size(), 200u);
}

TEST_F(LargeClasses, ClassesNestedFiftyDeep) {
  std::vector<BuiltClass*> nest{&defineClass("N0", ClassKey::structKey, 1, 200)};
  for (int i = 1; i < 50; ++i) {
    const std::string name = "N" + std::to_string(i);
    // The previous class is the parent, and the line ranges shrink from both ends (2 to 199, then
    // 3 to 198), so each class lies inside its parent.
    nest.push_back(&defineClass(name.c_str(), ClassKey::structKey, 1 + i, 200 - i, nest.back()));
    field(*nest.back(), "v", intType);
    defineInClass(*nest.back(), method(*nest.back(), "f", voidType, {}));
  }
  const std::string text = writeClasses({nest.front()});
  // Innermost first, each struct once, every definition once after them.
  size_t previous = 0;
  // Runs from the innermost class out. Each position must not lie before the previous one, which
  // proves the order for the whole chain.
  for (int i = 49; i >= 0; --i) {
    // The brace limits the match to the struct itself; without it the tag of N1 would also match
    // inside the tags of the classes nested in it.
    const std::string tag = std::string(nest[i]->object->identifier.text()) + "{";
    EXPECT_EQ(countOf(text, tag), 1) << tag;
    const size_t at = text.find(tag);
    EXPECT_GE(at, previous) << tag;
    previous = at;
  }
  // 49 and not 50, because N0, made before the loop, has no function.
  EXPECT_EQ(countOf(text, "*__156765__this)"), 49);
  EXPECT_GT(text.find("*__156765__this)"), text.find(nest[0]->object->identifier.text()));
  // A depth of 50 is written between underscores, Q_50_, where the small depths in the tests above
  // are a bare digit as in Q2 or Q3.
  EXPECT_EQ(std::string(nest[49]->object->identifier.text()).rfind("struct _Q_50_2N02N1", 0), 0u);
}

// One writer takes all the classes, so names, records and text pile up in the same state. Each
// class has three lines of its own, 1 to 3, then 4 to 6, without overlap.
TEST_F(LargeClasses, AThousandClassesInOneUnit) {
  cpppOutputState().options.browse = true;
  std::vector<BuiltClass*> classes;
  CpppOutput out;
  out.statementMode = kStatementDeclList;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "C" + std::to_string(i);
    BuiltClass& c = defineClass(name.c_str(), ClassKey::classKey, i * 3 + 1, i * 3 + 3);
    field(c, "v", intType);
    out.writeNode(c.definition);
  }
  // The classes have no member functions and do not refer to one another, so each tag appears
  // once, in its own struct.
  EXPECT_EQ(countOf(out.text(), "struct _"), 1000);
  EXPECT_EQ(nameMap().size(), 1000u);
  EXPECT_EQ(browseDatabase().size(), 1000u);
}

}  // namespace
