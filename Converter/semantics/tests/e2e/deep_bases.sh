#!/bin/sh
# A chain of a thousand classes, each deriving from the one before: the
# most derived object's address converted to the root's pointer, and bound
# to a reference to the root, runs beside g++; the C has one cast for each
# conversion, whatever the depth, and cc -Wall finds no pointer of a wrong
# type in it.
# usage: deep_bases.sh ECPP-E2E WORK-DIR
set -e
e2e=$1
dir=$2
rm -rf "$dir/keep"
mkdir -p "$dir"
file=$dir/deep_bases.cpp
{
  printf 'extern "C" int printf(const char *, ...);\n'
  printf 'struct C0 { int v; C0() : v(7) {} };\n'
  seq 1 999 | awk '{ printf "struct C%d : C%d { };\n", $1, $1 - 1 }'
  printf 'int read(C0 *p) { return p->v; }\n'
  printf 'int main() {\n  C999 d;\n  C0 *p = &d;\n  C0 &r = d;\n'
  printf '  printf("%%d %%d %%d\\n", p->v, r.v, read(&d));\n  return 0;\n}\n'
} > "$file"
"$e2e" --keep "$dir/keep" "$file"
c=$dir/keep/deep_bases/tmp/deep_bases.c
grep -q 'p=((struct [_0-9A-Za-z]*C0 \*)((&d)));' "$c" || { echo "the pointer conversion is not one cast"; exit 1; }
grep -q 'r=((struct [_0-9A-Za-z]*C0 \*)&(d));' "$c" || { echo "the reference binding is not one cast"; exit 1; }
# cc finds no pointer of a wrong type (the other warnings are the runner's
# --check-c business, run on the shorter programs).
cc -std=c89 -Wall -Dreentrant= -c -o /dev/null "$c" 2> "$dir/cc.txt"
if grep -q 'incompatible pointer\|distinct pointer' "$dir/cc.txt"; then cat "$dir/cc.txt"; exit 1; fi
