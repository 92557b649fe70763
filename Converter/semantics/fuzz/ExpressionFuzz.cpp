// Fuzz target of expression resolution: the input is an expression text.
// It is parsed as the statement of a function body and resolved in a
// function scope that declares a few locals (int i, long l, double d,
// char *p, bit b, unsigned u), then the translation is ended; only
// diagnostics may come out, never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Converter/frontend/Parser.h"
#include "Converter/semantics/Semantics.h"
#include "Converter/semantics/fuzz/FuzzRun.h"
#include "Converter/semantics/tools/ExprText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CpppFuzzRun run;
  CpppDiag& diag = run.diag;
  std::ostream& out = run.out;
  CpppParser holder;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (CpppAst* statement = CpppExprText::parseExpression(holder, CpppDiagSink(&diag), text)) {
    auto* context = new CpppSemContext(CpppDiagSink(&diag));
    auto* scope = new CpppScope(new CpppScope(context->currentScope, kScopeFile), kScopeFunction);
    scope->owner = CpppTypes::voidType->functionReturning();
    context->currentScope = scope;
    const struct {
      const char* name;
      CpppTypeInfo* type;
    } locals[] = {{"i", CpppTypes::intType},    {"l", CpppTypes::longType},
                  {"d", CpppTypes::doubleType}, {"p", CpppTypes::charType->pointerTo(context, nullptr)},
                  {"b", CpppTypes::bitType},    {"u", CpppTypes::unsignedIntType}};
    for (const auto& local : locals) {
      CpppDeclInfo record(EMPTY, context);
      record.type = local.type;
      scope->declare(new CpppAst_Object_Variable(CpppIdent(local.name), record), context);
    }
    CpppResolveRequest request(statement, context);
    statement->resolveSon(0, request);
    holder.dumpText(out);
  }
  holder.releaseTree();
  CpppSemantics::endTranslationUnit();
  return 0;
}
