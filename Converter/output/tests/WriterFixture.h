// Fixture of the declaration writer tests: the semantic fixture's fresh
// library, types and objects, with the hash prefix off (readable C names)
// and the writer's counters at 0; `render` writes a node on a temporary
// writer and gives its text.
#pragma once

#include <string>

#include "Converter/frontend/Specifiers.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/Naming.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/tests/SemFixture.h"

class WriterTest : public SemTest {
 protected:
  void SetUp() override {
    SemTest::SetUp();
    resetNamingState();
    setHashPrefix(false);
    resetOutputState();
  }
  void TearDown() override {
    resetNamingState();
    SemTest::TearDown();
  }

  // The node's text, written with the given statement mode and declarator.
  static std::string render(CpppAst* node, int32_t mode = kStatementOrdinary, const std::string& declarator = "") {
    CpppOutput out;
    out.statementMode = mode;
    out.declarator = declarator;
    out.writeNode(node);
    return out.text();
  }
  // The same in signature mode.
  static std::string signature(CpppAst* node, const std::string& declarator = "") {
    CpppOutput out;
    out.signatureMode = true;
    out.declarator = declarator;
    out.writeNode(node);
    return out.text();
  }

  // The translation unit's scope, under the root scope (which holds what
  // the translator itself makes).
  CpppScope* file() {
    if (!fileScope) fileScope = scope(context->currentScope, kScopeFile);
    return fileScope;
  }
  CpppScope* fileScope = nullptr;
  CpppTypeInfo* pointer(CpppTypeInfo* t) { return t->pointerTo(context, nullptr); }
  CpppTypeInfo* reference(CpppTypeInfo* t) { return t->addressOf(context, nullptr); }
  CpppTypeInfo* array(CpppTypeInfo* t, int32_t n) { return t->arrayOf(n, context, nullptr, false); }
  CpppTypeInfo* qualified(CpppTypeInfo* t, bool isConst, CpppAst* memory = nullptr) {
    return t->typeQualify(isConst, false, memory, nullptr, nullptr);
  }

  // A variable with an initialiser and an address (null for none).
  CpppAst_Object_Variable* variableWith(CpppScope* where, const char* name, CpppTypeInfo* type, CpppAst* storage,
                                        CpppAst* initializer = nullptr, CpppAst* address = nullptr) {
    CpppDeclInfo& r = record(where, type, storage);
    r.initializer = initializer;
    r.addressExpr = address;
    return new CpppAst_Object_Variable(CpppIdent(name), r);
  }
};
