// Class definitions through the whole front of the translator: ecpp-sem
// (preprocessing, parse and semantic pass, one process per run) beside
// g++ -std=c++98 -fsyntax-only on the same generated file in the same run,
// best of three each (bench/SemPeerSections.h). Two families:
//   chains  n classes in single-inheritance chains of depth 10, each with a
//           constructor with an initializer list, a virtual function that
//           overrides the base's and two data members
//   deep    one chain of n classes with 20 members each (16 data members and
//           4 member functions)
//   conditionals  one initialisation by n nested conditional expressions of
//           class type, c ? F(1) : (c ? F(2) : ...), each part a class
//           temporary (the pass stops at 800 levels of one expression)
// Printed: both times, the ratio to g++ (targets: chains at most 1.0, deep at
// most 1.5), the time per class, for chains the time per class at 10k over
// 1k and for conditionals the time per level at 600 over 150 (targets at
// most 1.5); then for the deep chain the number of
// inherited-member objects the pass made, counted in its tree dump (every
// class holds one for each member of its base's scope, so they grow with
// the square of the depth).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "SemPeerSections.h"

namespace {

constexpr int kChainDepth = 10;
constexpr int kDeepDataMembers = 16;
constexpr int kDeepFunctions = 4;

// Each class constructs its base by the base's default constructor (the
// constructor's argument has a default) and initialises its own members in
// its initializer list; the virtual function reads an inherited member.
void chains(std::ofstream& out, int n) {
  for (int i = 0; i < n; ++i) {
    int chain = i / kChainDepth, level = i % kChainDepth;
    std::string name = "C" + std::to_string(chain) + "_" + std::to_string(level);
    std::string first = "d" + std::to_string(level) + "_0", second = "d" + std::to_string(level) + "_1";
    out << "class " << name;
    if (level > 0) out << " : public C" << chain << "_" << level - 1;
    out << " {\n public:\n  " << name << "(int v = 0) : " << first << "(v), " << second << "(v + " << level
        << ") {}\n  virtual int get() { return " << first << " + " << second;
    if (level > 0) out << " + d0_0";
    out << "; }\n  int " << first << ";\n  int " << second << ";\n};\n";
  }
}

void deep(std::ofstream& out, int n) {
  for (int level = 0; level < n; ++level) {
    out << "class D" << level;
    if (level > 0) out << " : public D" << level - 1;
    out << " {\n public:\n";
    for (int j = 0; j < kDeepDataMembers; ++j) out << "  int m" << level << "_" << j << ";\n";
    for (int j = 0; j < kDeepFunctions; ++j)
      out << "  int f" << level << "_" << j << "() { return m" << level << "_" << j << " + m0_" << j << "; }\n";
    out << "};\n";
  }
}

void conditionals(std::ofstream& out, int n) {
  out << "class F {\n public:\n  F(int v) : x(v) {}\n  F(const F& o) : x(o.x) {}\n  ~F() {}\n  int x;\n};\n"
         "int c;\nint use() {\n  F r = ";
  for (int i = 0; i < n; ++i) out << "c ? F(" << i << ") : (";
  out << "F(" << n << ")";
  for (int i = 0; i < n; ++i) out << ")";
  out << ";\n  return r.x;\n}\n";
}

// The inherited-member objects in the tree dump of the file: each object is
// printed once in full (later references start with '*').
long inheritedObjects(const std::string& ecppSem, int depth) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("semantics-classes-count-" + std::to_string(getpid()) + ".c");
  {
    std::ofstream out(file);
    deep(out, depth);
  }
  std::string command = ecppSem + " --dump " + file.string() + " 2>/dev/null";
  FILE* dump = popen(command.c_str(), "r");
  long count = -1;
  if (dump) {
    count = 0;
    char line[4096];
    bool lineStart = true;
    while (std::fgets(line, sizeof line, dump)) {
      if (lineStart && line[0] != '*' && std::strstr(line, " Object_Inherited ")) ++count;
      lineStart = std::strchr(line, '\n') != nullptr;
    }
    if (pclose(dump) != 0) count = -1;
  }
  fs::remove(file);
  return count;
}

}  // namespace

int main() {
  sem_peer::Section chainSection{"chains", "class", {1000, 10000}, chains};
  sem_peer::Section deepSection{"deep", "class", {200}, deep};
  deepSection.ratioTarget = 1.5;
  sem_peer::Section conditionalSection{"conditionals", "level", {150, 600}, conditionals};
  conditionalSection.ratioTarget = 1.5;
  int status =
      sem_peer::runSections(ECPP_SEM_PATH, {chainSection, deepSection, conditionalSection}, "semantics-classes");
  long count = inheritedObjects(ECPP_SEM_PATH, 200);
  if (count < 0)
    std::printf("deep 200: the dump run failed\n");
  else
    std::printf("deep 200: %ld inherited-member objects made\n", count);
  return status;
}
