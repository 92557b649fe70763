// Fixture of the expression tests: the semantic fixture with a file scope
// as the current scope, expression trees parsed from text by the front
// end, and their resolution under a request of the context.
#pragma once

#include <list>
#include <string_view>
#include <vector>
#include <string>

#include "Converter/frontend/Parser.h"
#include "Converter/semantics/tests/SemFixture.h"
#include "Converter/semantics/tools/ExprText.h"

class ExprTest : public SemTest {
 protected:
  void SetUp() override {
    SemTest::SetUp();
    file = scope(context->currentScope, kScopeFile);
    context->currentScope = file;
  }
  void TearDown() override {
    for (CpppParser& h : holders) h.releaseTree();
    SemTest::TearDown();
  }

  // The statement holding the parsed expression (its son 0).
  CpppAst* parse(const std::string& text) {
    holders.emplace_back();
    CpppAst* statement = CpppExprText::parseExpression(holders.back(), CpppDiagSink(diag), text);
    context->sink.setPhase(2);  // the parse left the collector in its syntax phase
    EXPECT_NE(statement, nullptr) << text << "\n" << lines.str();
    return statement;
  }
  // Parses and resolves; the expression's type (the tree is in `holder`).
  CpppTypeInfo* resolve(const std::string& text) {
    holder = parse(text);
    if (!holder) return CpppTypes::undefinedType;
    CpppResolveRequest request(holder, context);
    return holder->resolveSon(0, request);
  }
  std::string typeOf(const std::string& text) { return resolve(text)->typeText(); }
  CpppAst* tree() { return holder->son(0); }

  // A variable declared in the file scope.
  CpppObjectInfo* declareVariable(const char* name, CpppTypeInfo* type, CpppScope* where = nullptr) {
    CpppScope* in = where ? where : file;
    CpppObjectInfo* object = variable(in, name, type);
    in->declare(object, context);
    return object;
  }
  CpppTypeInfo* constOf(CpppTypeInfo* type) {
    return type->typeQualify(true, false, CpppSpec::memUndefined, nullptr, nullptr);
  }
  // The catalogue numbers of every message so far (errors and warnings),
  // in order; the lines are then forgotten.
  std::string takeNumbers() {
    std::string all = takeMessages(), out;
    for (std::size_t at = all.find(" T"); at != std::string::npos; at = all.find(" T", at + 2)) {
      std::size_t end = all.find(' ', at + 2);
      out += (out.empty() ? "" : " ") + all.substr(at + 2, end - at - 2);
    }
    return out;
  }
  // The catalogue numbers of the errors reported so far, in order.
  std::string errorNumbers() {
    std::string all = lines.str(), numbers;
    for (std::size_t at = all.find("error T"); at != std::string::npos; at = all.find("error T", at + 1)) {
      std::size_t end = all.find(' ', at + 6);
      numbers += (numbers.empty() ? "" : " ") + all.substr(at + 7, end - at - 7);
    }
    return numbers;
  }

  // The first node of the kind below root (a work-stack search).
  static CpppAst* findKind(CpppAst* root, const char* kind) {
    std::vector<CpppAst*> work{root};
    while (!work.empty()) {
      CpppAst* node = work.back();
      work.pop_back();
      if (node && node != EMPTY && std::string_view(node->kindName) == kind) return node;
      for (int32_t i = node->sonCount() - 1; i >= 0; --i) work.push_back(node->son(i));
    }
    return nullptr;
  }

  CpppScope* file = nullptr;
  CpppAst* holder = nullptr;
  std::list<CpppParser> holders;
};

// The expression fixture with hand-built classes: complete classes declared
// in the file scope, their members, and the resolution of a hand-made tree.
class ClassExprTest : public ExprTest {
 protected:
  // A complete class named `name` in the file scope, with its class name
  // declared there.
  CpppAst_Type_Class* completeClass(const char* name) {
    CpppAst_Type_Class* cls = classType(name, file);
    file->declare(new CpppAst_Object_Class(CpppIdent(name), record(file, cls)), context);
    return cls;
  }
  CpppObjectInfo* member(CpppAst_Type_Class* cls, const char* name, CpppTypeInfo* type, CpppAst* storage,
                         CpppAst* access = CpppSpec::protectPublic) {
    CpppDeclInfo& r = record(cls->classScope(), type, storage);
    r.access = access;
    CpppObjectInfo* object = type->isFunction() ? static_cast<CpppObjectInfo*>(new CpppAst_Object_Function(CpppIdent(name), r))
                                                : new CpppAst_Object_Variable(CpppIdent(name), r);
    cls->classScope()->declare(object, context);
    return object;
  }
  CpppAst* qualified(const char* qualifier, const char* name) {
    return new CpppAst_QualName(new CpppAst_SimpleName(CpppIdent(qualifier)), new CpppAst_SimpleName(CpppIdent(name)));
  }
  CpppTypeInfo* resolveTree(CpppAst* expression) {
    holder = new CpppAst_ExprStmt(expression);
    owned.push_back(holder);
    CpppResolveRequest request(holder, context);
    return holder->resolveSon(0, request);
  }
  void TearDown() override {
    for (CpppAst* node : owned) CpppAst::deleteNode(node);
    ExprTest::TearDown();
  }
  std::vector<CpppAst*> owned;
};
