// Declarations and statements through the whole front of the translator:
// ecpp-sem (preprocessing, parse and semantic pass, one process per run)
// beside g++ -std=c++98 -fsyntax-only on the same generated file in the same
// run, best of three each (bench/SemPeerSections.h). Three families, each at
// growing sizes:
//   overloads  n declarations "enum E_i { A_i }; int f(E_i);"
//   functions  C-like functions without calls (locals, loops with continue,
//              a switch, arithmetic), n lines
//   cases      one switch of n cases
//   blocks     n blocks nested in one function, each holding an object
//              with a destructor (each block entry once copied the list of
//              the objects live around it)
// Printed: both times, the ratio to g++ (target at most 1.0), the time per
// declaration, line or case, and per family the per-item time at the
// largest size over that at the smallest (target at most 1.5).
#include <fstream>

#include "SemPeerSections.h"

namespace {

void overloads(std::ofstream& out, int n) {
  for (int i = 0; i < n; ++i) out << "enum E_" << i << " { A_" << i << " }; int f(E_" << i << ");\n";
}

// Lines of functions: each function is 18 lines.
void functions(std::ofstream& out, int lines) {
  for (int k = 0; k * 18 < lines; ++k) {
    out << "int f" << k << "(int n) {\n"
        << "  int t = 0, u = 1;\n"
        << "  for (int i = 0; i < n; i++) {\n"
        << "    if (i % 3 == 0) continue;\n"
        << "    t += i * u;\n"
        << "  }\n"
        << "  while (t > 100) { t -= 7; if (t == 50) continue; u++; }\n"
        << "  switch (t % 4) {\n"
        << "    case 0: t += 1; break;\n"
        << "    case 1: t -= 2; break;\n"
        << "    case 2: { int v = t * 2; t = v; } break;\n"
        << "    default: t = 0;\n"
        << "  }\n"
        << "  do { u += 2; } while (u < 10);\n"
        << "  if (t < 0) goto out;\n"
        << "  t = t << 1;\n"
        << "out:\n"
        << "  return t + u; }\n";
  }
}

void cases(std::ofstream& out, int n) {
  out << "int pick(int x) {\n  int r = 0;\n  switch (x) {\n";
  for (int i = 0; i < n; ++i) out << "    case " << i << ": r = " << (i * 7) % 1000 << "; break;\n";
  out << "    default: r = -1;\n  }\n  return r;\n}\n";
}

void nestedBlocks(std::ofstream& out, int n) {
  out << "struct Guard { int v; Guard() : v(0) {} ~Guard() { v = 1; } };\nint f(int k) {\n";
  for (int i = 0; i < n; ++i) out << "{ Guard g" << i << "; k += " << i % 7 << ";\n";
  for (int i = 0; i < n; ++i) out << "}\n";
  out << "return k; }\n";
}

}  // namespace

int main() {
  const std::vector<sem_peer::Section> families = {
      {"overloads", "declaration", {1000, 5000, 20000}, overloads},
      {"functions", "line", {10000, 100000}, functions},
      {"cases", "case", {2000, 20000}, cases},
      {"blocks", "block", {1000, 5000, 20000}, nestedBlocks},
  };
  return sem_peer::runSections(ECPP_SEM_PATH, families, "semantics-decls");
}
