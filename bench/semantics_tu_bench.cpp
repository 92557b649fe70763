// A whole-language translation unit through the whole front of the
// translator: ecpp-sem (preprocessing, parse and semantic pass, one process
// per run) beside g++ -std=c++98 -fsyntax-only on the same generated file in
// the same run, best of three each (bench/SemPeerSections.h), at 10k and
// 100k lines. Printed: both times, the ratio to g++ (target at most 1.0),
// the time per line and the time per line at 100k over 10k (target at most
// 1.5).
//
// The unit repeats one module with fresh names: a class hierarchy with a
// virtual destructor and virtual functions over two levels, a fixed-point
// class with its constructors, copy constructor, assignment and operators
// (class temporaries in expressions, a conversion by constructor),
// overloaded free functions, references as parameters and results, `new`
// and `delete` of ints and of int arrays, brace tables of scalars and of
// structs, loops and a switch; every module also calls the one before it.
// It also allocates classes (`new C(...)`, `new C[k]`, deleted through a
// base pointer with a virtual destructor) and calls and reads through
// member pointers.
//
// `semantics_tu_bench --write LINES FILE` writes the unit of that size, for
// checking that ecpp-sem and g++ accept it without a diagnostic.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SemPeerSections.h"

namespace {

// Writes one module of names ending in `_k`; answers its line count.
int writeModule(std::ofstream& out, int k) {
  const std::string s = '_' + std::to_string(k);
  const char* text[] = {
      "class Shape@ {",
      " public:",
      "  Shape@(int w) : width(w) {}",
      "  virtual ~Shape@() {}",
      "  virtual int area() const { return width * width; }",
      "  virtual int sides() const { return 0; }",
      "  int width;",
      "};",
      "class Box@ : public Shape@ {",
      " public:",
      "  Box@(int w, int h) : Shape@(w), height(h) {}",
      "  int area() const { return width * height; }",
      "  int sides() const { return 4; }",
      "  int height;",
      "};",
      "class Cube@ : public Box@ {",
      " public:",
      "  Cube@(int w) : Box@(w, w), depth(w) {}",
      "  int area() const { return 6 * Box@::area(); }",
      "  int depth;",
      "};",
      "class Fix@ {",
      " public:",
      "  Fix@() : raw(0) {}",
      "  Fix@(int v) : raw(v * 256) {}",
      "  Fix@(const Fix@& other) : raw(other.raw) {}",
      "  Fix@& operator=(const Fix@& other) { raw = other.raw; return *this; }",
      "  Fix@ operator+(const Fix@& other) const { Fix@ r; r.raw = raw + other.raw; return r; }",
      "  Fix@ operator-(const Fix@& other) const { Fix@ r; r.raw = raw - other.raw; return r; }",
      "  Fix@& operator+=(const Fix@& other) { raw += other.raw; return *this; }",
      "  int operator==(const Fix@& other) const { return raw == other.raw; }",
      "  int whole() const { return raw / 256; }",
      "  int raw;",
      "};",
      "struct Entry@ {",
      "  int key;",
      "  int value;",
      "};",
      "static const unsigned char table@[16] = {",
      "  1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 121, 98, 219, 61",
      "};",
      "static const Entry@ entries@[4] = { {1, 10}, {2, 20}, {3, 30}, {4, 40} };",
      "int scale@(int v) { return v * 2; }",
      "int scale@(int v, int by) { return v * by; }",
      "int scale@(char c) { return c + 1; }",
      "int scale@(const Fix@& f) { return f.whole(); }",
      "void swap@(int& a, int& b) {",
      "  int t = a;",
      "  a = b;",
      "  b = t;",
      "}",
      "int& larger@(int& a, int& b) {",
      "  if (a > b) return a;",
      "  return b;",
      "}",
      "int measure@(const Shape@& shape) { return shape.area() + shape.sides(); }",
      "Fix@ sum@(const Fix@& a, const Fix@& b) { return a + b; }",
      "int heap@(int n) {",
      "  int* values = new int[n + 1];",
      "  int i;",
      "  for (i = 0; i <= n; ++i) values[i] = table@[i % 16] + scale@(i);",
      "  int total = values[n];",
      "  delete [] values;",
      "  int* one = new int;",
      "  *one = total;",
      "  total += *one;",
      "  delete one;",
      "  Shape@* made = new Cube@(n);",
      "  total += made->area();",
      "  delete made;",
      "  Fix@* fixes = new Fix@[3];",
      "  fixes[1] += Fix@(n);",
      "  total += fixes[1].whole();",
      "  delete [] fixes;",
      "  return total;",
      "}",
      "int run@(int n) {",
      "  Box@ box(n, 3);",
      "  Cube@ cube(n);",
      "  Shape@* shape = &box;",
      "  int total = shape->area() + measure@(cube);",
      "  int (Shape@::*pick)() const = &Shape@::sides;",
      "  int Box@::*side = &Box@::height;",
      "  total += (shape->*pick)() + box.*side;",
      "  Fix@ a(n), b(2);",
      "  Fix@ c = a + b;",
      "  c += Fix@(1);",
      "  total += (a - b).whole() + sum@(a, 3).whole() + scale@(c);",
      "  if (c == a) total++;",
      "  int x = n, y = total;",
      "  swap@(x, y);",
      "  larger@(x, y) += scale@(x, 3) + scale@('a');",
      "  int i;",
      "  for (i = 0; i < 4; ++i) total += entries@[i].value - entries@[i].key;",
      "  switch (n % 3) {",
      "    case 0: total += heap@(n); break;",
      "    case 1: total -= table@[n % 16]; break;",
      "    default: break;",
      "  }",
      "  while (total > 1000) total -= x;",
      "  return total + x + y;",
      "}",
  };
  int lines = 0;
  for (const char* line : text) {
    for (const char* c = line; *c; ++c) {
      if (*c == '@')
        out << s;
      else
        out << *c;
    }
    out << '\n';
    ++lines;
  }
  out << "int chain" << s << "(int n) { return run" << s << "(n)";
  if (k > 0) out << " + chain_" << k - 1 << "(n - 1)";
  out << "; }\n";
  return lines + 1;
}

// Modules until the unit has at least `lines` lines, then main.
void wholeLanguageUnit(std::ofstream& out, int lines) {
  int written = 0, k = 0;
  while (written < lines - 1) written += writeModule(out, k++);
  out << "int main() { return chain_" << k - 1 << "(3) != 0; }\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
    std::ofstream out(argv[3]);
    wholeLanguageUnit(out, std::atoi(argv[2]));
    return out ? 0 : 1;
  }
  sem_peer::Section unit{"unit", "line", {10000, 100000}, wholeLanguageUnit};
  return sem_peer::runSections(ECPP_SEM_PATH, {unit}, "semantics-tu");
}
