#!/bin/sh
# Prints g++'s value of every line of expressions.txt on int32_t operands
# with wrapping arithmetic (g++ -fwrapv), one value a line.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo '#include <cstdint>'
  echo '#include <cstdio>'
  echo 'static int32_t L(long long v) { return (int32_t)v; }'
  echo 'int main() {'
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    expr=$(printf '%s' "$line" | sed -E 's/([0-9]+)L/L(\1)/g')
    printf '  std::printf("%%d\\n", (int)(%s));\n' "$expr"
  done < "$here/expressions.txt"
  echo '}'
} > "$work/fold.cpp"
g++ -fwrapv -w -o "$work/fold" "$work/fold.cpp"
"$work/fold"
