#!/bin/sh
# Prints g++'s value of every line of expressions.txt on int32_t operands
# with wrapping arithmetic (g++ -fwrapv), one value a line; with the
# argument "casts", the value and type of every line of casts.txt. A cast
# to an integral type of the translator becomes a cast to the host type of
# the same width and signedness (char 8 bits and signed, short and int 16,
# long 32).
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
host() {
  printf '%s' "$1" | sed -E -e 's/([0-9]+)L/L(\1)/g' \
    -e 's/\(unsigned long\)/(uint32_t)/g' -e 's/\(long\)/(int32_t)/g' \
    -e 's/\(unsigned int\)/(uint16_t)/g' -e 's/\(int\)/(int16_t)/g' \
    -e 's/\(unsigned short\)/(uint16_t)/g' -e 's/\(short\)/(int16_t)/g' \
    -e 's/\(unsigned char\)/(uint8_t)/g' -e 's/\(signed char\)/(int8_t)/g' -e 's/\(char\)/(int8_t)/g'
}
{
  echo '#include <cstdint>'
  echo '#include <cstdio>'
  echo 'static int32_t L(long long v) { return (int32_t)v; }'
  echo 'int main() {'
  if [ "$1" = casts ]; then
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      type=$(printf '%s' "$line" | sed -E 's/^\(([a-z ]+)\).*/\1/')
      printf '  std::printf("%%lld %s\\n", (long long)(%s));\n' "$type" "$(host "$line")"
    done < "$here/casts.txt"
  else
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      printf '  std::printf("%%d\\n", (int)(%s));\n' "$(host "$line")"
    done < "$here/expressions.txt"
  fi
  echo '}'
} > "$work/fold.cpp"
g++ -fwrapv -w -o "$work/fold" "$work/fold.cpp"
"$work/fold"
