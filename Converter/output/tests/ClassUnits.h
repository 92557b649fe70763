// Class units built as the class semantics lays them out, one per case of
// the class lowering, written whole with "-STRIP" into C text: the golden
// files and the compiler peers read them, and the run checks link some of
// them with a hand-written C driver.
#pragma once

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "Converter/output/tests/ClassTreeBuilder.h"
#include "Converter/semantics/Translation.h"

// Builds small class trees by hand and turns each into C text, so that one named unit stands for
// one case of the lowering. unitText sets the strip option, has build make the trees for the name,
// and writes them in the returned order after a bool typedef. build is a chain of branches on the
// name, each defining its classes, filling in members and returning the top-level nodes. The
// options live in process-wide state and the trees hang on the fixture's context, so a unit
// belongs to the test that asked for it.
class ClassUnits : public ClassTreeTest {
 public:
  // Each name has its branch in build. A name added here without a branch ends in the failure at
  // the bottom of build.
  static constexpr const char* kUnitNames[] = {"empty_static_functions", "virtual_tables", "unions", "nested",
                                               "c_linkage", "helpers", "implicit_members", "ptom", "local_class",
                                               "special_members", "counter", "shapes", "cells"};

 protected:
  // The C text of the named unit.
  std::string unitText(const std::string& name) {
    // Set before the trees are built and written, and not put back here.
    cpppOutputState().options.strip = true;
    std::vector<CpppAst*> unit = build(name);
    std::ostringstream file;
    {
      CpppOutput out(file);
      out.statementMode = kStatementDeclList;
      // C before C23 has no bool keyword, so the text declares the name itself, ahead of the nodes
      // that may use it.
      out.writeText("typedef int bool;");
      out.newLine();
      out.newLine();
      for (CpppAst* node : unit) out.writeNode(node);
    }
    // Read only after the block has destroyed the writer, so whatever its destructor still sends
    // to the stream is in the string.
    return file.str();
  }

 private:
  using Types = std::initializer_list<CpppTypeInfo*>;

  // The returned nodes are what gets written, in that order. Nested and anonymous classes are left
  // out of the list because they were defined with their enclosing class as the last argument.
  std::vector<CpppAst*> build(const std::string& name) {
    using namespace CpppTypes;
    using F = CpppAst_Object_Function;
    // None of the three classes has a nonstatic data member, and C has no empty struct. The browse
    // tests show the result for a static-only struct: its body becomes a single char _DUMMY.
    if (name == "empty_static_functions") {
      BuiltClass& empty = defineClass("Empty", ClassKey::classKey, 1, 1);
      BuiltClass& stats = defineClass("Stats", ClassKey::structKey, 2, 5);
      staticMember(stats, "count", intType);
      staticMember(stats, "total", longType);
      BuiltClass& tool = defineClass("Tool", ClassKey::classKey, 6, 10);
      method(tool, "run", voidType, {intType});
      // From here on each method varies one property against the plain run: const, static,
      // interrupt, task.
      method(tool, "peek", intType, {}, MemberOptions{.isConst = true});
      method(tool, "make", intType, {}, MemberOptions{.isStatic = true});
      method(tool, "isr", voidType, {}, MemberOptions{.interrupt = 1});
      method(tool, "job", voidType, {}, MemberOptions{.task = 2});
      return {empty.definition, stats.definition, tool.definition};
    }
    if (name == "virtual_tables") {
      BuiltClass& shape = defineClass("Shape", ClassKey::classKey, 1, 5);
      makeVirtual(shape, 2);
      field(shape, "size", intType);
      // Created before area yet put in slot 1, so the table order comes from setSlot and not from
      // the order of declaration.
      CpppAst_Object_Function* grow = method(shape, "grow", voidType, {intType}, MemberOptions{.isVirtual = true});
      setSlot(shape, 0, method(shape, "area", intType, {}, MemberOptions{.isVirtual = true}));
      setSlot(shape, 1, grow);
      BuiltClass& plain = defineClass("Plain", ClassKey::classKey, 6, 8);
      derive(plain, shape);
      makeVirtual(plain, 2);
      setSlot(plain, 0, method(plain, "area", intType, {}, MemberOptions{.isVirtual = true}));
      // The same function object as in Shape's slot 1: Plain inherits grow unchanged, while slot 0
      // gets Plain's own area.
      setSlot(plain, 1, grow);
      BuiltClass& pure = defineClass("Pure", ClassKey::classKey, 9, 12);
      // Made with 3, but only slot 1 receives a function; slots 0 and 2 are left as makeVirtual
      // leaves them.
      makeVirtual(pure, 3);
      setSlot(pure, 1, method(pure, "run", voidType, {}, MemberOptions{.isVirtual = true}));
      return {shape.definition, plain.definition, pure.definition};
    }
    if (name == "unions") {
      BuiltClass& word = defineClass("Word", ClassKey::unionKey, 1, 4);
      field(word, "w", intType);
      field(word, "b", array(charType, 2));
      BuiltClass& packet = defineClass("Packet", ClassKey::structKey, 5, 11);
      BuiltClass& anonymous = defineClass("_anon0", ClassKey::unionKey, 6, 8, &packet);
      field(anonymous, "raw", intType, CpppSpec::protectPublic, CpppSpec::storageAnonMember);
      field(anonymous, "tag", charType, CpppSpec::protectPublic, CpppSpec::storageAnonMember);
      // Links both ways: Packet gets a field of the union's type, and the union's definition
      // remembers that field as its holder. It is added before len, so it precedes len in Packet.
      anonymous.definition->anonymousHolder =
          field(packet, "_anon0_field", anonymous.type, CpppSpec::protectPublic, CpppSpec::storageAnonHolder);
      field(packet, "len", intType);
      return {word.definition, packet.definition};
    }
    if (name == "nested") {
      BuiltClass& outer = defineClass("Outer", ClassKey::classKey, 1, 20);
      // Each class passes its encloser as the last argument, giving Outer, Inner, Deep.
      BuiltClass& inner = defineClass("Inner", ClassKey::structKey, 2, 8, &outer);
      BuiltClass& deep = defineClass("Deep", ClassKey::structKey, 3, 4, &inner);
      field(deep, "d", charType);
      field(inner, "v", intType);
      // A member by value needs a complete type, so Deep is filled before Inner takes it, and
      // Inner before Outer does.
      field(inner, "deep", deep.type);
      defineInClass(inner, method(inner, "get", voidType, {}));
      field(outer, "i", inner.type);
      defineInClass(outer, method(outer, "put", voidType, {}));
      return {outer.definition};
    }
    if (name == "c_linkage") {
      BuiltClass& regs = defineClass("Regs", ClassKey::structKey, 1, 3);
      // The linkage sits on the class object and is set before anything is written, as writing
      // starts only after build returns.
      regs.object->linkage = CpppSpec::linkageC;
      field(regs, "a", charType);
      BuiltClass& word = defineClass("Word", ClassKey::unionKey, 4, 6);
      word.object->linkage = CpppSpec::linkageC;
      field(word, "w", intType);
      return {regs.definition, word.definition};
    }
    if (name == "helpers") {
      BuiltClass& cell = defineClass("Cell", ClassKey::classKey, 1, 6);
      field(cell, "v", intType);
      // The unit holds no code that uses Cell, so the requests are given by hand. They are bit
      // flags: this constructor asks for two helpers at once, the others for one each.
      constructor(cell, {intType, intType}, MemberOptions{.requests = F::kRequestTemporary | F::kRequestArrayInit});
      constructor(cell, {reference(longType)}, MemberOptions{.requests = F::kRequestTemporary});
      copyConstructor(cell, MemberOptions{.requests = F::kRequestArrayCopy});
      destructor(cell, MemberOptions{.requests = F::kRequestArrayDestroy});
      return {cell.definition};
    }
    if (name == "implicit_members") {
      BuiltClass& a = defineClass("Auto", ClassKey::structKey, 1, 3);
      field(a, "v", intType);
      // Members the program did not declare. Three carry requests; the assignment is marked as
      // needed in C instead.
      implicitMember(a, Implicit::defaultConstructor, F::kRequestArrayInit | F::kRequestTemporary);
      implicitMember(a, Implicit::copyConstructor, F::kRequestArrayCopy);
      implicitMember(a, Implicit::assignment)->neededInC = 1;  // an assignment of the program calls it
      implicitMember(a, Implicit::destructor, F::kRequestArrayDestroy);
      return {a.definition};
    }
    if (name == "ptom") {
      BuiltClass& ptom = defineClass("_ptom", ClassKey::structKey, 1, 1);
      // Relies on defineClass putting the class spec first among the sons, since the static_cast
      // checks nothing.
      static_cast<CpppAst_ClassSpec*>(ptom.definition->son(0))->headMark = 1;
      field(ptom, "_offset", intType);
      field(ptom, "_vidx", intType);
      field(ptom, "_pmeth", pointer(voidType));
      BuiltClass& user = defineClass("User", ClassKey::classKey, 2, 4);
      field(user, "n", intType);
      // The resulting type is not kept; the call is made for what it leaves behind, and needs
      // User's type to exist.
      intType->memberPointerTo(user.type, context, nullptr);
      return {ptom.definition, user.definition};
    }
    if (name == "local_class") {
      BuiltClass* local = nullptr;
      // The function is the node to write, and the class comes out within it. The pointer only
      // serves the call.
      return {localClassFunction(local)};
    }
    if (name == "special_members") {
      BuiltClass& num = defineClass("Num", ClassKey::classKey, 1, 9);
      field(num, "v", intType);
      constructor(num, {intType});
      destructor(num);
      // Operators and conversions are given as names. The two operators differ in their result: +
      // returns a Num by value, << a reference.
      method(num, "operator+", num.type, {num.type});
      method(num, "operator<<", reference(num.type), {intType});
      method(num, "conversionint", intType, {});
      method(num, "go", voidType, {});
      method(num, "go", voidType, {});  // met twice: one C name
      return {num.definition};
    }
    // The units of the run checks.
    if (name == "counter") {
      BuiltClass& counter = defineClass("Counter", ClassKey::classKey, 1, 6);
      field(counter, "id", intType);
      // The destructor below has no request, so the only helper asked for here is the one for
      // temporaries.
      constructor(counter, {intType}, MemberOptions{.requests = F::kRequestTemporary});
      destructor(counter);
      method(counter, "value", intType, {}, MemberOptions{.isConst = true});
      return {counter.definition};
    }
    if (name == "shapes") {
      BuiltClass& shape = defineClass("Shape", ClassKey::classKey, 1, 6);
      makeVirtual(shape, 3);
      field(shape, "side", intType);
      constructor(shape, {intType});
      setSlot(shape, 0, method(shape, "area", intType, {}, MemberOptions{.isVirtual = true}));
      // Hides the parameter of the same name until this branch ends. The pointer is kept because
      // Square's slot 1 takes the same function.
      CpppAst_Object_Function* name = method(shape, "name", charType, {}, MemberOptions{.isVirtual = true});
      setSlot(shape, 1, name);
      BuiltClass& square = defineClass("Square", ClassKey::classKey, 7, 12);
      derive(square, shape);
      makeVirtual(square, 3);
      constructor(square, {intType});
      setSlot(square, 0, method(square, "area", intType, {}, MemberOptions{.isVirtual = true}));
      setSlot(square, 1, name);
      return {shape.definition, square.definition};
    }
    if (name == "cells") {
      // Unlike Cell in "helpers", this one has a single constructor with one int and no request
      // for a temporary: only the array helpers are asked for.
      BuiltClass& cell = defineClass("Cell", ClassKey::structKey, 1, 6);
      field(cell, "v", intType);
      constructor(cell, {intType}, MemberOptions{.requests = F::kRequestArrayInit});
      copyConstructor(cell, MemberOptions{.requests = F::kRequestArrayCopy});
      destructor(cell, MemberOptions{.requests = F::kRequestArrayDestroy});
      return {cell.definition};
    }
    // Records a failure without stopping, so the caller still gets an empty unit and its text is
    // just the typedef and a blank line.
    ADD_FAILURE() << "no unit " << name;
    return {};
  }
};
