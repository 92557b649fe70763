#!/bin/sh
# Deep types and long constant expressions, which the parser accepts: the
# semantic pass refuses a type deeper than it builds with one message per
# declaration and walks a constant of a million terms without a stack per
# term. ecpp-sem runs the pass on the main thread's stack (8 MB), where a
# walk per level ends the process; the translator must end each input with
# a result and an error record. Also: an #include of a device, array
# bounds near 2^31, line directives of any number, and (given QUILLON) the
# console compiler under a memory limit.
# usage: deep_types.sh ECPP-SEM ECPP-TRANSLATE WORK-DIR [QUILLON]
sem=$1
translate=$2
dir=$3
quillon=$4
mkdir -p "$dir"
fail=0
repeat() { yes "$1" | head -n "$2" | tr -d '\n'; }
problem() { echo "$1: $2"; fail=1; }

# Runs the tool on the file; the output goes to $dir/out. A sanitizer
# report, a signal or an unexpected exit status is a failure.
run() {
  name=$1; want=$2; shift 2
  "$@" > "$dir/out" 2>&1
  status=$?
  if grep -q 'Sanitizer\|runtime error' "$dir/out"; then problem "$name" "sanitizer report"; head -n 5 "$dir/out"; fi
  [ "$status" -eq "$want" ] || { problem "$name" "exit status $status, not $want"; tail -n 5 "$dir/out" | cut -c1-200; }
}
count() { grep -c -- "$1" "$dir/out"; }

# 20 000 pointer levels, converted from one declaration to the next.
stars=$(repeat '*' 20000)
printf 'int %sp;\nconst int %sq = p;\nint %sr = q;\n' "$stars" "$stars" "$stars" > "$dir/pointers.c"
run pointers 1 "$sem" "$dir/pointers.c"
[ "$(count 'type too deeply nested')" -eq 3 ] || problem pointers "not one message per declaration"
run pointers-translated 1 "$translate" -O:"$dir/" "$dir/pointers.c"
grep -q '^result 1$' "$dir/out" || problem pointers-translated "no result 1"
grep -q 'pointers.c:1: error : type too deeply nested' "$dir/out" || problem pointers-translated "no record"

# A typedef chain of 5 000 pointer levels: refused where it passes 4 096.
{ printf 'typedef int T0;\n'; seq 1 5000 | awk '{ print "typedef T" $1 - 1 " *T" $1 ";" }'; printf 'T5000 p;\n'; } > "$dir/typedefs.c"
run typedefs 1 "$sem" "$dir/typedefs.c"
grep -q 'typedefs.c:4098: error : type too deeply nested' "$dir/out" || problem typedefs "no message at level 4 097"

# 20 000 array levels, and 50 000 levels of pointers, arrays and function
# types through the translator (whose parser refuses what it cannot hold).
printf 'int a%s;\nint f() { return sizeof a; }\n' "$(repeat '[1]' 20000)" > "$dir/arrays.c"
run arrays 1 "$sem" "$dir/arrays.c"
[ "$(count 'type too deeply nested')" -eq 1 ] || problem arrays "not one message"
printf 'int %sp;\n' "$(repeat '*' 50000)" > "$dir/pointers50k.c"
printf 'int a%s;\n' "$(repeat '[1]' 50000)" > "$dir/arrays50k.c"
printf 'int %sf%s;\n' "$(repeat '(*' 50000)" "$(repeat ')()' 50000)" > "$dir/functions50k.c"
printf 'int %sf%s;\n' "$(repeat '(*' 20000)" "$(repeat ')()' 20000)" > "$dir/functions20k.c"
run arrays50k-sem 1 "$sem" "$dir/arrays50k.c"
[ "$(count 'type too deeply nested')" -eq 1 ] || problem arrays50k-sem "not one message"
for name in pointers50k arrays50k functions50k functions20k; do
  run "$name" 1 "$translate" -O:"$dir/" "$dir/$name.c"
  grep -q '^result 1$' "$dir/out" || problem "$name" "no result 1"
  grep -q "$name.c:1: error " "$dir/out" || problem "$name" "no error record"
done

# Long constants: sums of 300 000 terms in a static local's initializer
# and an array bound (ten times what once overflowed the stack; a million
# go through as well, in 20 s of the sanitizer tree), and casts and
# conditionals of a million terms in an array bound.
printf 'int v;\nint f() { static int s = 1%s; return s; }\n' "$(repeat '+v' 300000)" > "$dir/sum.c"
run sum 0 "$sem" "$dir/sum.c"
# A million terms through the translator outside the sanitizer tree, where
# it takes a few seconds (six million once overflowed the Release stack).
if ! grep -q __asan_init "$translate"; then
  printf 'int v;\nint f() { static int s = 1%s; return s; }\n' "$(repeat '+v' 1000000)" > "$dir/sum1m.c"
  run sum1m 0 "$translate" -O:"$dir/" "$dir/sum1m.c"
  grep -q '^result 0$' "$dir/out" || problem sum1m "no result 0"
fi
printf 'char b[1%s];\nenum E { e = 1%s };\n' "$(repeat '+0' 300000)" "$(repeat '+sizeof(int)' 100000)" > "$dir/bound.c"
run bound 0 "$sem" "$dir/bound.c"
printf 'int a[%s1];\n' "$(repeat '(int)' 1000000)" > "$dir/casts.c"
printf 'int a[%s1];\n' "$(repeat '1?1:' 1000000)" > "$dir/conditionals.c"
for name in casts conditionals; do
  run "$name" 1 "$translate" -O:"$dir/" "$dir/$name.c"
  grep -q "$name.c:1: error " "$dir/out" || problem "$name" "no error record"
done

# An #include of a device is refused, not read until memory runs out.
printf '#include "/dev/zero"\nint x;\n' > "$dir/device.c"
run device 1 "$translate" -O:"$dir/" "$dir/device.c"
grep -q "device.c:1: error \`/dev/zero' specified in #include is not a regular file" "$dir/out" ||
  problem device "no refusal"

# Brace lists that give one element of 65 536: the rest is left to C's zero
# fill (scalars) or made by one array construction (classes), so the C
# file stays small whatever the bound.
cat > "$dir/rest.c" <<'END'
struct X { char c; X() : c(7) {} X(int v) : c((char)v) {} };
X xs[65536] = { X(1) };
char bytes[65536] = {1};
struct P { int a; int b; } ps[16384] = {{1, 2}};
END
run rest 0 "$translate" -O:"$dir/" "$dir/rest.c"
size=$(wc -c < "$dir/rest_out.c")
[ "$size" -lt 20000 ] || problem rest "a C file of $size bytes"

# Line directives of any number: one far ahead is a line directive in the C
# file, not blank lines up to it; one beyond the 31 bits of a line number
# is refused on its line; going back is taken. Each C file stays small.
for number in 0 1 17 18 2000000000 2147483647; do
  printf 'int a;\n#line %s\nint b;\nint f() { return b; }\n#line 3\nint c;\n' "$number" > "$dir/line.c"
  run "line-$number" 0 "$translate" -O:"$dir/" "$dir/line.c"
  size=$(wc -c < "$dir/line_out.c")
  [ "$size" -lt 2000 ] || problem "line-$number" "a C file of $size bytes"
done
grep -q '^#line 2147483647 ".*line.c"' "$dir/line_out.c" || problem line-2147483647 "no line directive"
for number in 2147483648 4294967296 99999999999999999999; do
  printf 'int a;\n#line %s\nint b;\n' "$number" > "$dir/badline.c"
  run "line-$number" 1 "$translate" -O:"$dir/" "$dir/badline.c"
  grep -q "badline.c:2: error line number out of range" "$dir/out" || problem "line-$number" "no refusal on line 2"
done

# Array bounds near 2^31 and beyond.
cat > "$dir/bounds.c" <<'END'
char a[2147483647];
char b[2147483648];
int c[0x7fffffff][2];
char d[4294967295u];
char e[-1];
int f[0x40000000][4] = {1};
END
run bounds 1 "$sem" "$dir/bounds.c"
for line in 1 2 3 4 5 6; do
  grep -q "bounds.c:$line: error" "$dir/out" || problem bounds "no error on line $line"
done
# A translation under a memory limit of a fraction of its need (20 000
# small classes take some 800 MB): the exhausted memory ends the run with
# result 3 and a record, not the process. The sanitizers reserve more
# address space than any such limit leaves, so their tree skips this.
if grep -q __asan_init "$translate"; then
  echo "memory limit: skipped in the sanitizer tree"
else
  for i in $(seq 1 20000); do echo "struct C$i { int a; int b; C$i() : a($i) {} ~C$i() { b = 0; } }; C$i o$i[2];"; done > "$dir/classes.c"
  # Limits that run out in the parse (where a node the grammar could not
  # make once gave syntax errors at sound lines) and in the later stages.
  for limit in 100000 300000 600000; do
    (ulimit -v $limit; "$translate" -O:"$dir/" "$dir/classes.c") > "$dir/out" 2>&1
    status=$?
    [ "$status" -eq 1 ] || problem memory-limit-$limit "exit status $status, not 1"
    grep -q '^result 3$' "$dir/out" || problem memory-limit-$limit "no result 3"
    grep -q 'classes.c:0: error the translation ran out of memory' "$dir/out" || problem memory-limit-$limit "no record"
    ! grep -q 'Syntax error' "$dir/out" || problem memory-limit-$limit "syntax errors of exhausted memory"
  done
  # The console compiler (over libconvert.so, as the IDE loads it) ends the
  # call with result 3 and counts the failure, rather than ending with the
  # exception. Its installation check wants a Keil installation: a registry
  # file whose Keil key names a folder with a C51.EXE of a product version.
  if [ -n "$quillon" ]; then
    fixture=$(dirname "$0")/../../../driver/tests/fixtures/pe/c51-623-pe32.exe
    mkdir -p "$dir/keil/C51/BIN" "$dir/quillon"
    cp "$fixture" "$dir/keil/C51/BIN/C51.EXE"
    truncate -s 737280 "$dir/keil/C51/BIN/C51.EXE"
    printf '[Software\\Keil\\\302\265Vision2]\nPath=%s\n' "$dir/keil" > "$dir/registry.ini"
    cp "$dir/classes.c" "$dir/classes.cpp"
    for limit in 100000 600000; do
      (ulimit -v $limit; NORVANE_REGISTRY="$dir/registry.ini" "$quillon" "$dir/classes.cpp" -BE:VC60 -O:"$dir/quillon/") > "$dir/out" 2>&1
      status=$?
      [ "$status" -eq 3 ] || { problem quillon-memory-limit-$limit "exit status $status, not 3"; tail -n 5 "$dir/out"; }
      grep -q 'bad_alloc\|out of memory' "$dir/out" || problem quillon-memory-limit-$limit "no record of the exhausted memory"
      grep -q ' [12] ERROR(S)' "$dir/out" || problem quillon-memory-limit-$limit "the failure is not counted"
      ! grep -q 'Syntax error' "$dir/out" || problem quillon-memory-limit-$limit "syntax errors of exhausted memory"
    done
  fi
fi
exit $fail
