#!/bin/sh
# A thousand class assignments nested on their right operands,
# (v0 = (v1 = (... = v1000))), bound to a reference and written through
# it, and the same chain of ints giving a value: translated as they are and
# with inline expansion, and run beside g++.
# usage: deep_assignments.sh ECPP-E2E WORK-DIR
set -e
e2e=$1
dir=$2
mkdir -p "$dir"
file=$dir/deep_assignments.cpp
chain() {
  seq 0 999 | sed "s/.*/($1& = /" | tr -d '\n'
  printf '%s1000' "$1"
  yes ')' | head -n 1000 | tr -d '\n'
}
{
  printf 'extern "C" int printf(const char *, ...);\n'
  printf 'struct T {\n  int k;\n  T(int x) : k(x) {}\n  T &operator=(const T &o) { k = o.k + 1; return *this; }\n};\n'
  printf 'int main() {\n  T '
  seq 0 999 | sed 's/.*/v&(&),/' | tr -d '\n'
  printf 'v1000(1000);\n  int '
  seq 0 999 | sed 's/.*/i& = 0,/' | tr -d '\n'
  printf 'i1000 = 5;\n  T &r = '
  chain v
  printf ';\n  r.k += 1;\n  int s = '
  chain i
  printf ';\n'
  printf '  printf("%%d %%d %%d %%d %%d\\n", v0.k, v500.k, v999.k, i0, s);\n  return 0;\n}\n'
} > "$file"
"$e2e" "$file"
"$e2e" "$file" -- -OPT:EIM
