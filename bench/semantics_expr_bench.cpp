// Expression resolution on generated statements: n arithmetic, comparison
// and pointer statements over locals of a hand-built scope, parsed once and
// resolved (each statement a fresh tree), and the probes per lookup of the
// memo table over 100k entries. Targets: time per statement at 100k at most
// 1.5 times that at 10k; at most 2 probes per memo lookup on average.
// The peer: g++ -fsyntax-only on the same statements over the same locals,
// timed in the same run (its time includes its parse and start-up; ours
// is the resolution alone, so the ratio is an upper bound of our share).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"
#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/Semantics.h"

namespace {

const char* const kStatements[] = {"a + b * l;", "a < l;", "p + a;", "p - q;", "(a + 1) * (b - 2) / 3;",
                                   "d * a + l;", "!p;", "a == b || p != 0;"};

void collectStatements(CpppAst* root, std::vector<CpppAst*>& out) {
  std::vector<CpppAst*> work{root};
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    if (std::string_view(node->kindName) == "ExprStmt") {
      out.push_back(node);
      continue;
    }
    for (int32_t i = node->sonCount() - 1; i >= 0; --i)
      if (node->son(i) != EMPTY) work.push_back(node->son(i));
  }
}

// Seconds per statement for n statements.
double resolveStatements(int n) {
  std::ostringstream text;
  text << "void f() {\n";
  for (int i = 0; i < n; ++i) text << kStatements[i % 8] << '\n';
  text << "}\n";
  std::ostringstream sink;
  CpppDiag diag(sink);
  CpppParser holder;
  CpppParser::parseText(holder, CpppDiagSink(&diag), text.str(), "bench.c");
  std::vector<CpppAst*> statements;
  collectStatements(holder.root, statements);
  auto* context = new CpppSemContext(CpppDiagSink(&diag));
  auto* scope = new CpppScope(context->currentScope, kScopeFunction);
  context->currentScope = scope;
  auto declare = [&](const char* name, CpppTypeInfo* type) {
    CpppDeclInfo record(EMPTY, context);
    record.type = type;
    scope->declare(new CpppAst_Object_Variable(CpppIdent(name), record), context);
  };
  declare("a", CpppTypes::intType);
  declare("b", CpppTypes::intType);
  declare("l", CpppTypes::longType);
  declare("d", CpppTypes::doubleType);
  declare("p", CpppTypes::charType->pointerTo(context, nullptr));
  declare("q", CpppTypes::charType->pointerTo(context, nullptr));
  auto start = std::chrono::steady_clock::now();
  for (CpppAst* statement : statements) {
    CpppResolveRequest request(statement, context);
    statement->resolveSon(0, request);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (diag.worst >= 3) std::printf("  (errors in the generated statements:\n%s)\n", sink.str().substr(0, 400).c_str());
  holder.releaseTree();
  CpppSemantics::endTranslationUnit();
  return seconds / static_cast<double>(statements.empty() ? 1 : statements.size());
}

// Seconds per statement g++ takes to check n statements, or -1 without g++.
double gxxPerStatement(int n) {
  auto path = std::filesystem::temp_directory_path() / ("semantics_expr_peer_" + std::to_string(n) + ".cpp");
  {
    std::ofstream out(path);
    out << "void f() {\nint a = 1, b = 2; long l = 3; double d = 4; char *p = 0, *q = 0;\n";
    for (int i = 0; i < n; ++i) out << kStatements[i % 8] << '\n';
    out << "}\n";
  }
  std::string command = "g++ -std=c++98 -fsyntax-only -w " + path.string() + " 2>/dev/null";
  auto start = std::chrono::steady_clock::now();
  int status = std::system(command.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(path);
  return status == 0 ? seconds / n : -1;
}

}  // namespace

int main() {
  cpppState().stableDumpIds = true;
  resolveStatements(1000);  // warm-up
  double small = resolveStatements(10000);
  double large = resolveStatements(100000);
  std::printf("resolution: %.3f us per statement at 10k, %.3f us at 100k, ratio %.2f (target at most 1.5)\n",
              small * 1e6, large * 1e6, large / small);
  double peer = gxxPerStatement(100000);
  if (peer > 0)
    std::printf("peer g++ -fsyntax-only: %.3f us per statement at 100k; ratio ours / g++ %.2f\n", peer * 1e6,
                large / peer);
  else
    std::printf("peer g++ -fsyntax-only: not available\n");

  CpppMemoTable table(256);
  const int n = 100000;
  std::vector<CpppAst*> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(new CpppAst_EmptyExpr());  // real, aligned node addresses
  for (int i = 0; i < n; ++i) table.insert(keys[i % 1000], keys[(i / 1000) % 1000], keys[(i / 7) % 1000], nullptr);
  table.probes = table.lookups = 0;
  CpppObjectInfo* value = nullptr;
  for (int i = 0; i < n; ++i) table.find(keys[i % 1000], keys[(i / 1000) % 1000], keys[(i / 7) % 1000], value);
  std::printf("memo table: %d entries, %.3f probes per lookup (target at most 2)\n", table.count,
              static_cast<double>(table.probes) / static_cast<double>(table.lookups));
  for (CpppAst* key : keys) delete key;
  return 0;
}
