#!/bin/sh
# Overload choice by g++: for each row of rows.txt (or of the file given as
# the first argument) writes a C++98 program whose overloads of f print
# their number, builds it with g++ -std=c++98 and prints the row and its
# answer: the number printed, "ambiguous" or "none" from g++'s error, or
# "error: TEXT" for any other failure.
#   generate.sh [ROWS] > answers.txt
set -u
here=$(cd "$(dirname "$0")" && pwd)
rows=${1:-$here/rows.txt}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "int=" is "int = 5"; "void" is an empty list.
parameters() {
  echo "$1" | sed -e 's/^ *void *$//' -e 's/= *$/ = 5/' -e 's/= *,/ = 5,/g'
}

grep -v '^#' "$rows" | grep -v '^ *$' | while IFS= read -r row; do
  argument=$(echo "$row" | cut -d'|' -f1 | sed -e 's/^ *//' -e 's/ *$//')
  # An lvalue of each argument's type (the argument column may list several,
  # comma-separated); a reference argument is an lvalue of the referred type.
  lvalues=$(echo "$argument" | tr ',' '\n' | sed -e 's/^ *//' -e 's/ *& *$//' -e 's/.*/lvalue< & >()/' | paste -sd, -)
  {
    echo '#include <cstdio>'
    echo 'struct B {}; struct D : B {}; struct E : D {};'
    echo 'struct S { operator int() { return 0; } };'
    echo 'struct T { T(int) {} };'
    echo 'struct U { U(int) {} };'
    echo 'struct R { operator int &() { static int held; return held; } };'
    echo 'template <class X> X& lvalue() { static double storage[64]; return *reinterpret_cast<X*>(storage); }'
    n=0
    echo "$row" | cut -d'|' -f2- | tr '|' '\n' | while IFS= read -r list; do
      n=$((n + 1))
      echo "void f($(parameters "$list")) { std::printf(\"$n\\\\n\"); }"
    done
    echo "int main() { f($lvalues); return 0; }"
  } > "$work/row.cpp"
  if g++ -std=c++98 -w -o "$work/row" "$work/row.cpp" 2> "$work/errors"; then
    answer=$("$work/row")
  elif grep -q 'is ambiguous' "$work/errors"; then
    answer=ambiguous
  elif grep -q 'no matching function' "$work/errors"; then
    answer=none
  else
    answer="error: $(grep -m1 'error' "$work/errors")"
  fi
  echo "$row => $answer"
done
