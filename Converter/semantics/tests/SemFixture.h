// Fixture of the semantic-stage tests: a freshly loaded library, a
// diagnostics collector whose lines the test reads, and a semantic context
// on it (phase 2, root scope). Helpers make scopes, declaration records and
// objects the way the declaration code will.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/semantics/Semantics.h"

// Every node of the kind reachable from root, in tree order (a work-stack
// search; scopes and objects refer back up, so each node is seen once).
inline std::vector<CpppAst*> nodesOfKind(CpppAst* root, std::string_view kind) {
  std::vector<CpppAst*> found, work{root};
  std::unordered_set<CpppAst*> seen;
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    if (!node || node == EMPTY || !seen.insert(node).second) continue;
    if (std::string_view(node->kindName) == kind) found.push_back(node);
    for (int32_t i = node->sonCount() - 1; i >= 0; --i) work.push_back(node->son(i));
  }
  return found;
}

inline int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class SemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CpppLibrary::reload();
    cpppState().stableDumpIds = true;
    diag = new CpppDiag(lines);
    context = new CpppSemContext(CpppDiagSink(diag));
  }
  void TearDown() override {
    CpppSemantics::endTranslationUnit();
    delete diag;
    cpppState().verbose = false;
    cpppState().verboseOut = nullptr;
  }

  // The diagnostic lines so far, then forgotten.
  std::string takeMessages() {
    std::string text = lines.str();
    lines.str("");
    return text;
  }
  // True when a line so far holds "T<number> : <text>" (text may be empty).
  bool reported(int number, const std::string& text = "") {
    std::string all = lines.str();
    std::string code = " T" + std::to_string(number) + " : " + text;
    return all.find(code) != std::string::npos;
  }

  CpppScope* scope(CpppScope* parent, int32_t kind) { return new CpppScope(parent, kind); }

  // A declaration record in a scope with a type and a storage class.
  CpppDeclInfo& record(CpppScope* where, CpppTypeInfo* type, CpppAst* storage = nullptr) {
    auto* r = new CpppDeclInfo(EMPTY, context);
    r->declScope = r->contextScope = r->enclosingScope = where;
    r->type = type;
    if (storage) r->storage = storage;
    records.push_back(r);
    return *r;
  }

  CpppObjectInfo* variable(CpppScope* where, const char* name, CpppTypeInfo* type, CpppAst* storage = nullptr) {
    return new CpppAst_Object_Variable(CpppIdent(name), record(where, type, storage));
  }
  CpppObjectInfo* function(CpppScope* where, const char* name, CpppTypeInfo* type, CpppAst* storage = nullptr) {
    return new CpppAst_Object_Function(CpppIdent(name), record(where, type, storage));
  }
  CpppTypeInfo* fn(CpppTypeInfo* result, CpppTypeInfo* a = nullptr, CpppTypeInfo* b = nullptr) {
    return result->functionReturning(a, b);
  }
  // A class type with a member scope under `where`, named `name`.
  CpppAst_Type_Class* classType(const char* name, CpppScope* where, bool isUnion = false) {
    auto* nameNode = new CpppAst_SimpleName(CpppIdent(name));
    CpppAst_Type_Class* cls = isUnion ? new CpppAst_Type_Union(nameNode) : new CpppAst_Type_Class(nameNode);
    names.push_back(nameNode);
    CpppScope* members = scope(where, kScopeClass);
    members->owner = cls;
    members->name = CpppIdent(name);
    cls->setClassScope(members);
    return cls;
  }

  std::ostringstream lines;
  CpppDiag* diag = nullptr;
  CpppSemContext* context = nullptr;
  std::vector<CpppDeclInfo*> records;  // the registry deletes them at the next reload
  std::vector<CpppAst*> names;
};
