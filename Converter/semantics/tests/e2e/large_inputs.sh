#!/bin/sh
# Large inputs, each of which must end with its answer: ten thousand
# overloads of one name and a class of ten thousand members, built and run
# beside g++; an identifier and a string literal of 100 000 characters,
# which the translator refuses at their lines with a message naming the
# token limit, writing no C file.
# usage: large_inputs.sh ECPP-E2E ECPP-TRANSLATE WORK-DIR
set -e
e2e=$1
translate=$2
dir=$3
mkdir -p "$dir"

overloads=$dir/ten_thousand_overloads.cpp
awk 'BEGIN {
  n = 10000
  print "struct T0 { int v; };"
  printf "struct T%d { int v; };\n", n - 1
  for (i = 1; i < n - 1; ++i) printf "struct T%d;\n", i
  for (i = 0; i < n; ++i) printf "int pick(T%d *p) { return %d; }\n", i, i % 97
  printf "int main() {\n  T0 a;\n  T%d b;\n  return pick(&a) + pick(&b) * 2;\n}\n", n - 1
}' > "$overloads"
"$e2e" "$overloads"

members=$dir/ten_thousand_members.cpp
awk 'BEGIN {
  n = 10000
  print "extern \"C\" int printf(const char *, ...);"
  print "struct Registers {"
  for (i = 0; i < n; ++i) printf "  int r%d;\n", i
  print "  Registers() : r0(1), r9999(2) {}"
  print "  int first() const { return r0; }"
  print "  int last() const { return r9999; }"
  print "};"
  print "int main() {"
  print "  Registers regs;"
  print "  regs.r5000 = 40;"
  print "  Registers copy = regs;"
  print "  printf(\"%d %d %d\\n\", copy.first(), copy.last(), copy.r5000);"
  print "  return 0;"
  print "}"
}' > "$members"
"$e2e" "$members"

long=$dir/long_tokens
mkdir -p "$long"
awk 'BEGIN {
  name = "v"; for (i = 0; i < 100000; i += 100) name = name "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij"
  printf "int a;\n\nint %s = 1;\nint main() { return a; }\n", substr(name, 1, 100000) > "'"$long"'/identifier.cpp"
  text = ""; for (i = 0; i < 100000; i += 100) text = text "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij"
  printf "int a;\nconst char *text =\n  \"%s\";\nint main() { return a; }\n", text > "'"$long"'/string.cpp"
}'
for case in identifier:3 string:3; do
  name=${case%%:*}
  line=${case#*:}
  rm -f "$long/${name}_out.c"
  if out=$("$translate" -O:"$long/" "$long/$name.cpp"); then
    echo "FAIL $name: translated"; exit 1
  fi
  echo "$out" | grep -q "^$long/$name.cpp:$line: error : Token buffer overflow: a token is at most 2047 characters long$" ||
    { echo "FAIL $name: $out" | cut -c1-300; exit 1; }
  if [ -e "$long/${name}_out.c" ]; then echo "FAIL $name: a C file"; exit 1; fi
  echo "PASS $name"
done
