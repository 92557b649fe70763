// Hot paths of the front end's core: making nodes (each registers in the
// live-object registry), growing son arrays, deleting whole trees (each
// son is checked against the registry), copying trees, and identifier
// lookups through the open-addressing table.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Converter/frontend/Frontend.h"

namespace {

// A function definition of about a dozen nodes, as the parser builds them.
CpppAst* makeFunction(int i) {
  auto* call = new CpppAst_CallExpr(CpppSpec::emptyExpr, new CpppAst_SimpleName(CpppIdent("f")),
                                    new CpppAst_ExprList(new CpppAst_Integer(i), new CpppAst_Integer(i + 1)));
  auto* body = new CpppAst_FctBody(new CpppAst_StmtList(new CpppAst_ExprStmt(call), new CpppAst_ReturnStmt(CpppSpec::emptyExpr)));
  return new CpppAst_FctDecl(new CpppAst_FctDeclHead(new CpppAst_DeclSpecList(CpppSpec::specInline),
                                                     new CpppAst_SimpleName(CpppIdent("g"))),
                             new CpppAst_CtorInitList, body);
}

void BM_BuildAndDeleteTree(benchmark::State& state) {
  const int functions = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* program = new CpppAst_Program(new CpppAst_DeclList);
    for (int i = 0; i < functions; ++i) program->son(0)->addSon(makeFunction(i));
    CpppAst::deleteNode(program);
  }
  state.SetItemsProcessed(state.iterations() * functions * 14);  // nodes made and deleted
}
BENCHMARK(BM_BuildAndDeleteTree)->Arg(100)->Arg(10000);

void BM_LongInitializerList(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto* list = new CpppAst_ExprList;
    for (int i = 0; i < entries; ++i) list->addSon(new CpppAst_Integer(i));
    CpppAst::deleteNode(list);
  }
  state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_LongInitializerList)->Arg(65536);

void BM_CopyTree(benchmark::State& state) {
  CpppAst* fct = makeFunction(1);
  for (auto _ : state) {
    CpppAst* copy = fct->copyTree();
    CpppAst::deleteNode(copy);
  }
  CpppAst::deleteNode(fct);
}
BENCHMARK(BM_CopyTree);

void BM_IdentifierLookup(benchmark::State& state) {
  std::vector<std::string> spellings;
  for (int i = 0; i < 5000; ++i) spellings.push_back("identifier_" + std::to_string(i));
  for (const std::string& s : spellings) CpppIdent(s.c_str());
  std::size_t i = 0;
  for (auto _ : state) {
    CpppIdent id(spellings[i++ % spellings.size()].c_str());
    benchmark::DoNotOptimize(id.entry());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentifierLookup);

}  // namespace
