// C-like programs through the whole front of the translator: ecpp-sem
// (preprocessing, parse and semantic pass, one process per run) beside
// g++ -std=c++98 -fsyntax-only on the same generated file in the same run,
// best of three each (bench/SemPeerSections.h). Sections:
//   calls         C-like functions that call each other (direct calls,
//                 defaults, a call through a pointer, a variadic call, a
//                 small inline function), n lines
//   calls-inline  the same file with simple inline functions expanded
#include <fstream>

#include "SemPeerSections.h"

namespace {

constexpr int kLinesPerFunction = 16;

// Lines of functions calling the ones before them: each function is 16
// lines, after a prelude of 6.
void callingFunctions(std::ofstream& out, int lines) {
  out << "extern \"C\" int printf(const char *, ...);\n"
      << "inline int twice(int v) { return v + v; }\n"
      << "int mix(int a, int b = 3, char c = 'x') { return a * b + c; }\n"
      << "int f0(int n, int m) { return n - m; }\n"
      << "int f1(int n, int m) { return f0(n, m) + 1; }\n"
      << "int (*hook)(int, int) = f0;\n";
  for (int k = 2; (k - 1) * kLinesPerFunction < lines; ++k) {
    out << "int f" << k << "(int n, int m) {\n"
        << "  int t = f" << k - 1 << "(n, m), u = f" << k - 2 << "(m, n);\n"
        << "  int i;\n"
        << "  for (i = 0; i < n; i++) {\n"
        << "    if (i % 3 == 0) continue;\n"
        << "    t += mix(i, u);\n"
        << "  }\n"
        << "  while (t > 100) t = f" << k - 1 << "(t - 7, twice(u));\n"
        << "  switch (mix(t, 4, 'a') % 4) {\n"
        << "    case 0: t += hook(t, u); break;\n"
        << "    case 1: printf(\"%d %d\\n\", t, u); break;\n"
        << "    default: t = twice(t) - f0(u, 1);\n"
        << "  }\n"
        << "  if (t < 0) return f" << k - 2 << "(u, t);\n"
        << "  return t + twice(u) + mix(m);\n"
        << "}\n";
  }
  out << "int main() { return f1(1, 2) != 0; }\n";
}

const std::vector<sem_peer::Section> kSections = {
    {"calls", "line", {10000, 100000}, callingFunctions},
    {"calls-inline", "line", {10000, 100000}, callingFunctions, "--inline"},
};

}  // namespace

int main() { return sem_peer::runSections(ECPP_SEM_PATH, kSections, "semantics-c"); }
