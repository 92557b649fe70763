#!/bin/sh
# A sum of 100 000 terms, written out, translated and run beside g++: the C
# text of the chain must be flat, since a C compiler that parses nested
# parentheses by recursion runs out of stack on it.
# usage: deep_sum.sh ECPP-E2E WORK-DIR
set -e
e2e=$1
dir=$2
mkdir -p "$dir"
file=$dir/deep_sum.c
{
  printf 'int main() {\n  int v = 3;\n  int r = 7'
  yes ' + v - v' | head -n 50000 | tr -d '\n'
  printf ';\n  return r;\n}\n'
} > "$file"
"$e2e" "$file"
