#!/bin/sh
# A call with a thousand arguments and calls nested a thousand deep, written
# out, translated as it is and with inline expansion, and run beside g++.
# usage: deep_calls.sh ECPP-E2E WORK-DIR
set -e
e2e=$1
dir=$2
mkdir -p "$dir"
file=$dir/deep_calls.c
{
  printf 'int wide('
  seq 1 999 | sed 's/.*/int p&,/' | tr -d '\n'
  printf 'int p1000) { return p1 + p2 + p1000; }\n'
  printf 'inline int one(int v) { return v + 1; }\n'
  printf 'int main() {\n  int r = wide('
  seq 1 999 | sed 's/.*/&,/' | tr -d '\n'
  printf '1000);\n  r = r + '
  yes 'one(' | head -n 1000 | tr -d '\n'
  printf '0'
  yes ')' | head -n 1000 | tr -d '\n'
  printf ';\n  return r == 1003 + 1000 ? 7 : 1;\n}\n'
} > "$file"
"$e2e" "$file"
"$e2e" "$file" -- -OPT:EIM
