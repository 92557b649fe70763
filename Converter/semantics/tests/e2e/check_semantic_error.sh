#!/bin/sh
# A source with a semantic error: quillon exits 1 with the message in its
# summary, no C file is written, and a C file left by an earlier run is not
# compiled into a program.
# usage: check_semantic_error.sh ECPP_E2E SOURCE
e2e=$1
source=$2
keep=$(mktemp -d)
trap 'rm -rf "$keep"' EXIT
name=$(basename "$source" .cpp)
mkdir -p "$keep/$name/tmp"
# The stale C file of an earlier, successful run.
printf 'int main(void) { return 0; }\n' > "$keep/$name/tmp/${name}_out.c"
out=$("$e2e" --keep "$keep" --build "$source" -o "$keep/program")
status=$?
echo "$out"
fail=0
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; fail=1; }
printf '%s\n' "$out" | grep -q "quillon build failed (exit 1)" || { echo "no exit 1 from quillon"; fail=1; }
printf '%s\n' "$out" | grep -q "undeclaredName" || { echo "no message naming the error"; fail=1; }
printf '%s\n' "$out" | grep -q "1 ERROR(S)" || { echo "no error in the summary"; fail=1; }
[ ! -e "$keep/program" ] || { echo "a program was built"; fail=1; }
[ ! -e "$keep/$name/tmp/prog" ] || { echo "the stale C file was linked"; fail=1; }
ls "$keep/$name/tmp" | grep -q '\.o$' && { echo "the stale C file was compiled"; fail=1; }
grep -q "return 0" "$keep/$name/tmp/${name}_out.c" || { echo "the stale file was changed"; fail=1; }
exit $fail
