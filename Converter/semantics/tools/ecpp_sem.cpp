// ecpp-sem [--trace] [--dump] [--types] [--no-sem] [--repeat N]
//          [--also FILE]... [--memory] [--rtx] [--library NAME] [--inline]
//          [preprocessor options] FILE
// Preprocesses and parses FILE, runs the semantic pass, and prints: with
// --trace the walk's "Sem Process:: " lines, with --dump the text dump of
// the tree after the pass (stable ids) followed by the statements the
// module's initialiser and finaliser collected, with --types the dump with
// every expression's type and every bound name's object on its line; then the
// diagnostics in their line format. --no-sem stops after the parse.
// --rtx and --library NAME set the translator's RTX and library-name
// settings ("-KRTX", "-LLIB:") for every translation of the run, --inline
// the expansion of simple inline functions at their calls ("-OPT:EIM").
// --repeat N translates N times in one process, each translation ended as
// the compile driver ends it; the first output is printed, and a later one
// that differs is reported by its first differing line (exit 1).
// --also FILE adds a further source, translated after the ones before it
// with the same options: a repetition translates every source in turn.
// --memory prints "VmRSS: N kB" and "VmHWM: N kB" of this process to the
// standard error stream after the last translation (the memory bench).
// --footprint prints to the standard error stream, after the first
// translation's semantic pass, what its unit holds: the cells of each node
// pool (the unit's and the process's) and the live tracked records by kind,
// largest first, the binding tables' slot bytes and entries by scope kind,
// then the heap's bytes in use.
// Exit status: 0 without an error diagnostic, 1 otherwise, 2 for a usage
// error. A tree with a syntax error is never given to the pass.
#include <cxxabi.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <typeinfo>
#include <unordered_set>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Converter/frontend/CellPool.h"
#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Tracked.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/tools/SourceInput.h"
#include "Converter/semantics/Calls.h"
#include "Converter/semantics/Expressions.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Semantics.h"
#include "Converter/semantics/Statements.h"
#include "Converter/semantics/tools/QueryModes.h"

namespace {

struct Options {
  bool trace = false, dump = false, types = false, noSem = false;
  bool memory = false;
  bool footprint = false;
  long repeat = 1;
  CpppSourceInput input;
  std::vector<std::string> also;  // further sources, in order
};

void usage(std::ostream& out = std::cerr) {
  out << "usage: ecpp-sem [--trace] [--dump] [--types] [--no-sem] [--repeat N] [--also FILE]... [--memory]\n"
         "                [--footprint] [--rtx] [--library NAME] [--inline] [preprocessor options] FILE\n"
         "       ecpp-sem --expr 'EXPRESSION'\n";
  printQueryUsage(out);
}

// The element count of an array call, its nodes in prefix order on one
// line (names without their objects, types and sizeof by their text).
void printElementCount(std::ostream& out, CpppAst* count) {
  std::vector<CpppAst*> work{count};
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    out << ' ';
    if (CpppTypeInfo* type = node->asTypeInfo()) {
      out << '(' << type->typeText() << ')';
      continue;
    }
    if (dynamic_cast<CpppAst_SizeofType*>(node)) {
      CpppAst* last = node->sonCount() > 0 ? node->son(node->sonCount() - 1) : EMPTY;
      CpppTypeInfo* type = last != EMPTY ? last->asTypeInfo() : nullptr;
      out << "sizeof(" << (type ? type->typeText() : "?") << ')';
      continue;
    }
    node->printKind(out);
    if (dynamic_cast<CpppAst_Name*>(node)) continue;
    for (int32_t i = node->sonCount() - 1; i >= 0; --i)
      if (node->son(i) != EMPTY) work.push_back(node->son(i));
  }
}

// " : type" for an expression with a type, " -> kind identifier" for a name
// bound to an object; a call over the elements of an array names its helper
// and its element count.
void annotateTypes(std::ostream& out, CpppAst* node) {
  if (auto* expr = dynamic_cast<CpppAst_Expr*>(node); expr && expr->typeHandle)
    out << " : " << expr->typeHandle->typeText();
  if (CpppAst* object = node->getRefObject(); object && object->asObjectInfo()) {
    out << " -> ";
    object->printKind(out);
  }
  if (auto* call = dynamic_cast<CpppAst_CallExpr*>(node); call && (call->arrayConstruct || call->arrayDestruct)) {
    out << (call->arrayConstruct ? " [array construction over" : " [array destruction over");
    printElementCount(out, call->elementCount);
    out << ']';
  }
}

// What the running unit holds: per node pool its cells and blocks, then the
// tracked records in the pools by kind (the others, son arrays and the
// binding tables' nodes, are each pool's live cells less those), then the
// heap.
void printFootprint(std::ostream& out, CpppAst* root) {
  struct mallinfo2 heap = mallinfo2();  // before the tables below take heap room
  // The nodes the tree holds through its sons: the others are the pass's
  // objects, types and scopes, and nodes that only the unit's record keeps.
  std::unordered_set<const void*> inTree;
  std::vector<CpppAst*> work{root};
  while (!work.empty()) {
    CpppAst* node = work.back();
    work.pop_back();
    if (!node || node == EMPTY || !inTree.insert(node).second) continue;
    for (int32_t i = 0; i < node->sonCount(); ++i) work.push_back(node->son(i));
  }
  out << "footprint: pool cell-bytes blocks live-cells live-bytes\n";
  std::size_t pooledBytes = 0;
  for (const CpppNodeCells::PoolUse& use : CpppNodeCells::poolUse()) {
    out << "footprint: " << (use.unit ? "unit " : "process ") << use.cellSize << ' ' << use.blocks << ' ' << use.live
        << ' ' << use.live * use.cellSize << '\n';
    pooledBytes += use.blocks * CpppCellBlocks::kBlockSize;
  }
  struct Kind {
    std::size_t count = 0, bytes = 0, inTree = 0;
  };
  std::map<std::pair<bool, std::string>, Kind> kinds;  // by unit or process, and kind
  CpppNodeCells::forEachCell([&](const void* cell, std::size_t size, bool unit) {
    auto* object = static_cast<const CpppTracked*>(cell);
    if (!CpppRegistry::isLive(object)) return;
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    Kind& kind = kinds[{unit, status == 0 && name ? name : typeid(*object).name()}];
    std::free(name);
    ++kind.count;
    kind.bytes += size;
    kind.inTree += inTree.count(cell);
  });
  std::vector<std::pair<std::pair<bool, std::string>, Kind>> sorted(kinds.begin(), kinds.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.bytes > b.second.bytes; });
  out << "footprint: kind count bytes in-tree\n";
  for (const auto& [name, kind] : sorted)
    out << "footprint: " << (name.first ? "unit " : "process ") << name.second << ' ' << kind.count << ' ' << kind.bytes << ' ' << kind.inTree << '\n';
  const CpppScopeBindings::Census bindings = CpppScopeBindings::census();
  out << "footprint: binding tables " << bindings.tables << ", slot bytes " << bindings.slotBytes << ", entries of";
  const char* scopeKinds[8] = {"?", "root", "file", "block", "function", "class", "union", "parameter"};
  for (int k = 1; k < 8; ++k) out << ' ' << scopeKinds[k] << ' ' << bindings.entries[k];
  out << '\n';
  out << "footprint: pooled blocks " << pooledBytes << " bytes, heap in use " << heap.uordblks << " bytes, mapped "
      << heap.hblkhd << " bytes\n";
}

struct Outcome {
  std::string text;
  bool failed = false;
};

Outcome translate(const Options& options, const CpppSourceInput& input) {
  Outcome outcome;
  std::ostringstream out;
  std::ostringstream messages;
  CpppDiag diag(messages);
  CpppParser holder;
  bool preprocessorFailed = false;
  cpppState().translationError = false;
  int result = cpppPreprocessAndParse(input, holder, CpppDiagSink(&diag), out, preprocessorFailed);
  bool parsed = result == 0 && !preprocessorFailed && !CpppParser::hasErrors(&holder) && !cpppState().translationError;
  if (parsed && !options.noSem) {
    if (options.trace) {
      cpppState().verbose = true;
      cpppState().verboseOut = &out;
    }
    holder.semanticPass(CpppDiagSink(&diag), options.trace);
    cpppState().verbose = false;
    cpppState().verboseOut = nullptr;
  }
  if (options.footprint && holder.root) printFootprint(std::cerr, holder.root);
  if ((options.dump || options.types) && holder.root) {
    int pass = ++cpppState().dumpPass;
    auto* annotate = options.types ? &annotateTypes : nullptr;
    // Every unit declares the member-pointer record: the dump leaves it out.
    dumpTreeText(out, holder.root, 0, pass, annotate, &CpppExpressions::isPointerToMemberRecordNode);
    // The module's collectors hold their statements beside the tree.
    const std::pair<const char*, CpppAst_GlobalInit*> collectors[] = {
        {"GlobalInit", CpppTranslation::globalInit}, {"GlobalDestr", CpppTranslation::globalDestr}};
    for (const auto& [name, collector] : collectors)
      if (collector && collector->statements->sonCount() > 0) {
        out << name << " statements:\n";
        dumpTreeText(out, collector->statements, 1, pass, annotate);
      }
  }
  out << messages.str();
  outcome.failed = !parsed || diag.worst >= 3 || cpppState().translationError;
  // The end of a translation: the tree, then the stage's state.
  holder.releaseTree();
  CpppSemantics::endTranslationUnit();
  outcome.text = out.str();
  return outcome;
}

// The first line where b differs from a, numbered from 1.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool ha = static_cast<bool>(std::getline(sa, la));
    bool hb = static_cast<bool>(std::getline(sb, lb));
    if (!ha && !hb) return "";
    if (ha != hb || la != lb) return "line " + std::to_string(line) + ": " + (hb ? lb : "(end of output)");
  }
}

// The resident memory of this process now and at its peak, as the kernel
// counts it.
void printResidentMemory(std::ostream& out) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0) {
      std::size_t value = line.find_first_not_of(" \t", 6);
      out << line.substr(0, 6) << ' ' << (value == std::string::npos ? "" : line.substr(value)) << '\n';
    }
}

}  // namespace

int runExpressionMode(const std::string& expression);  // ExprMode.cpp

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    usage(std::cout);
    return 0;
  }
  if (int status = runQueryMode(argc, argv, std::cout, std::cerr); status >= 0) {
    if (status == 2) usage();
    return status;
  }
  Options options;
  options.input.ppArguments.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--expr") == 0) {
      if (i + 1 >= argc) {
        usage();
        return 2;
      }
      cpppState().stableDumpIds = true;
      return runExpressionMode(argv[i + 1]);
    }
    if (std::strcmp(argv[i], "--trace") == 0) {
      options.trace = true;
    } else if (std::strcmp(argv[i], "--dump") == 0) {
      options.dump = true;
    } else if (std::strcmp(argv[i], "--types") == 0) {
      options.types = true;
    } else if (std::strcmp(argv[i], "--no-sem") == 0) {
      options.noSem = true;
    } else if (std::strcmp(argv[i], "--rtx") == 0) {
      CpppStatements::mainSettings().rtx = true;
    } else if (std::strcmp(argv[i], "--inline") == 0) {
      CpppCalls::settings().expandInline = true;
    } else if (std::strcmp(argv[i], "--library") == 0) {
      if (i + 1 >= argc || !*argv[i + 1]) {
        usage();
        return 2;
      }
      CpppStatements::mainSettings().libraryName = argv[++i];
    } else if (std::strcmp(argv[i], "--memory") == 0) {
      options.memory = true;
    } else if (std::strcmp(argv[i], "--footprint") == 0) {
      options.footprint = true;
    } else if (std::strcmp(argv[i], "--also") == 0) {
      if (i + 1 >= argc || !*argv[i + 1] || argv[i + 1][0] == '-') {
        usage();
        return 2;
      }
      options.also.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--repeat") == 0) {
      char* end = nullptr;
      options.repeat = i + 1 < argc ? std::strtol(argv[++i], &end, 10) : 0;
      if (!end || *end || options.repeat < 1) {
        usage();
        return 2;
      }
    } else {
      options.input.ppArguments.push_back(argv[i]);
    }
  }
  if (!options.input.valid()) {
    usage();
    return 2;
  }
  if (!cpppHavePreprocessor() && options.input.hasOptions()) {
    std::cerr << "ecpp-sem: built without the preprocessor: FILE must be preprocessed text, no options\n";
    return 2;
  }
  cpppState().stableDumpIds = true;
  // The sources of one repetition: the file, then the --also ones.
  std::vector<CpppSourceInput> inputs{options.input};
  for (const std::string& file : options.also) {
    inputs.push_back(options.input);
    inputs.back().ppArguments.back() = file;
  }
  std::vector<Outcome> first;
  for (const CpppSourceInput& input : inputs) {
    first.push_back(translate(options, input));
    std::cout << first.back().text;
  }
  for (long n = 2; n <= options.repeat; ++n) {
    for (std::size_t k = 0; k < inputs.size(); ++k) {
      Outcome again = translate(options, inputs[k]);
      if (again.text != first[k].text || again.failed != first[k].failed) {
        std::cout << "ecpp-sem: translation " << n << " of " << inputs[k].file() << " differs from the first at "
                  << firstDifference(first[k].text, again.text) << '\n';
        return 1;
      }
    }
  }
  if (options.memory) printResidentMemory(std::cerr);
  bool failed = false;
  for (const Outcome& outcome : first) failed = failed || outcome.failed;
  return failed ? 1 : 0;
}
