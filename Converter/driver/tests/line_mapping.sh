#!/bin/sh
# line_mapping.sh ECPP-TRANSLATE PATHWISE-DEBUG: every program of
# line_mapping/ marks with "// @" the lines that must carry code and with
# "// @warning" a line whose warning cc must report there (its statements
# store to volatile objects, so that no optimiser drops a line's code and
# every marked line must have some). Each program is
# translated in the Keil form and then
# - every marked line must have a C line with code under the line
#   directives of the C file;
# - compiled by sdcc with the stand-in's filter and prelude (sdcc51/, a test
#   double: Keil C51 cannot run here) and linked with sdcc --debug,
#   pathwise-debug's "line" must give an address for every marked line;
# - translated for the host, the warnings of cc -Wall must name the marked
#   lines;
# - translated with -STRIP (both forms), the C must hold no line directive,
#   compile, and get cc's warnings at its own lines.
# sdcc's OMF file holds C lines only of the module's own C file, so the
# file name of the line directives is made the C file's before sdcc reads it
# (the line numbers stay the translator's); the stand-in itself compiles in
# a folder of its own, whose listings the debug link cannot find, so the
# filter is run here, in the program's folder.
translate=$1
debugger=$2
here=$(cd "$(dirname "$0")" && pwd)
standin=$here/sdcc51
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$1"; status=1; }

for program in "$here"/line_mapping/*.cpp; do
  name=$(basename "$program" .cpp)
  dir=$work/$name
  mkdir -p "$dir"
  cp "$program" "$dir/"
  cd "$dir" || exit 1
  marked=$(grep -n '// @$' "$name.cpp" | cut -d: -f1)
  warned=$(grep -n '// @warning$' "$name.cpp" | cut -d: -f1)
  [ -n "$marked" ] || fail "$name: no marked lines"

  # The Keil form and its lines of code by the line directives.
  "$translate" -NODUMMYLOC -NODBGINC "-OUT:${name}_keil.c" "$name.cpp" > translate.txt ||
    { fail "$name: translation failed: $(cat translate.txt)"; continue; }
  awk -v file="$name.cpp" '
    /^#line / { line = $2; current = $3; gsub(/"/, "", current); next }
    { if (current == file && $0 ~ /[;}]/ && $0 !~ /^[ \t]*}?[ \t]*$/) print line; if (line) line++ }
  ' "${name}_keil.c" | sort -un > coded.txt
  for n in $marked; do
    grep -qx "$n" coded.txt || fail "$name: line $n has no code in the C file"
  done

  # The debugger's lines on sdcc's build of the Keil form.
  "$translate" "-Llink:${name}_lnk.c" "$name.cpp" > link.txt || { fail "$name: link object: $(cat link.txt)"; continue; }
  sed "s/^#line \([0-9]*\) \"$name.cpp\"/#line \1 \"${name}_k.c\"/" "${name}_keil.c" |
    sed -f "$standin/keil2sdcc.sed" | awk -f "$standin/keil2sdcc.awk" > "${name}_k.c"
  sed -f "$standin/keil2sdcc.sed" "${name}_lnk.c" | awk -f "$standin/keil2sdcc.awk" > lnk.c
  printf 'int init_mempool(void __xdata *p, unsigned int size) { (void)p; return (int)size; }\n' > pool.c
  for c in "${name}_k" lnk pool; do
    sdcc -c -mmcs51 --std-sdcc99 --stack-auto --debug --include "$standin/keil2sdcc.h" "$c.c" > "$c.txt" 2>&1 ||
      fail "$name: sdcc $c.c: $(cat "$c.txt")"
  done
  sdcc -mmcs51 --stack-auto --debug "${name}_k.rel" lnk.rel pool.rel -o "$name.ihx" > sdld.txt 2>&1 ||
    fail "$name: sdcc link: $(cat sdld.txt)"
  commands=
  for n in $marked; do commands="$commands line ${name}_k.c:$n;"; done
  "$debugger" --commands "$commands" "$name.omf" > debug.txt
  head -n 1 debug.txt | grep -q '^load 0 ' || fail "$name: $(head -n 1 debug.txt)"
  for n in $marked; do
    grep -q "^line ${name}_k.c:$n 0x" debug.txt || fail "$name: the debugger has no address for line $n"
  done

  # The host form's warnings on their lines.
  "$translate" "-OUT:${name}_host.c" "$name.cpp" > host.txt || { fail "$name: host translation failed"; continue; }
  cc -std=c89 -Wall -Dxdata= -c -o /dev/null "${name}_host.c" > cc.txt 2>&1
  for n in $warned; do
    grep -q "^$name.cpp:$n:[0-9]*: warning" cc.txt || fail "$name: no warning at line $n: $(grep warning cc.txt)"
  done

  # -STRIP maps no line at all: no line directive and no "#pragma save
  # nolines" in either form, the C compiles all the same, and cc's warnings
  # name the C file's own lines, none the EC++ source's.
  "$translate" -STRIP "-OUT:${name}_strip.c" "$name.cpp" > strip.txt || { fail "$name: -STRIP translation failed"; continue; }
  "$translate" -STRIP -NODUMMYLOC "-OUT:${name}_strip_keil.c" "$name.cpp" > strip_keil.txt ||
    { fail "$name: -STRIP Keil translation failed"; continue; }
  for c in "${name}_strip.c" "${name}_strip_keil.c"; do
    ! grep -q '^#line\|#pragma save nolines' "$c" || fail "$name: $c maps lines: $(grep -m 1 '^#line\|nolines' "$c")"
  done
  cc -std=c89 -Wall -Dxdata= -c -o /dev/null "${name}_strip.c" > strip_cc.txt 2>&1 ||
    fail "$name: the -STRIP C does not compile: $(cat strip_cc.txt)"
  grep -q "^${name}_strip.c:[0-9]*:[0-9]*: warning" strip_cc.txt || fail "$name: no warning in the -STRIP C file"
  ! grep -q "^$name.cpp:" strip_cc.txt || fail "$name: a -STRIP warning names the EC++ source: $(grep "^$name.cpp:" strip_cc.txt)"
done
exit $status
