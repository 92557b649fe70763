#!/usr/bin/env bash
# The main job of ./run: with a display it starts the IDE wrenfield on the
# sample project samples/blinky/blinky.uv2 and ends with it. Without one it
# runs the IDE under xvfb-run through scripts/wrenfield-demo.script (the
# project and its source open, the bars shown, each output tab selected),
# prints the tabs and the path of the screenshot, and then goes on with the
# command-line job: first a source-level debug session on the bundled
# sample samples/pulse (made by sdcc; see samples/pulse/README.md), in
# simulation and on the in-process virtual emulator, with the short script
# samples/pulse/session.script; then the earlier end-to-end paths on the
# bundled sample program samples/blinky (made by sdcc; see samples/blinky/README.md):
# load its absolute file and print the debug tables the debugger builds,
# run its HEX image on the instruction-set simulator, stop it at breakpoints
# held by the breakpoint manager (plain and as code patches), show the
# chip configuration and register database the debugger would use for it,
# load it through the device object into the simulator and, over a
# pseudo-terminal, into the virtual emulator, and start a debug session on
# it at source level; then a C program compiled and linked by the console
# compiler quillon through the host back end (cc), and the bundled EC++
# sample samples/statemachine translated to C, built and run the same way.
#
#   scripts/main-job.sh BUILD      runs the job with the programs of BUILD/bin
#   scripts/main-job.sh --targets  prints the build targets the job needs
set -euo pipefail
if [ "${1:-}" = "--targets" ]; then
  echo "wrenfield convert loaddump glimmer-trace haltkeeper-run chipconfig-dump tarvel-run pathwise-debug ecpp ecpp-translate quillon"
  exit 0
fi
build=$1
top=$(cd "$(dirname "$0")/.." && pwd)
sample=$top/samples/blinky
pulse=$top/samples/pulse

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/wrenfield" "$top/samples/blinky/blinky.uv2"
fi

echo "== The IDE wrenfield on a copy of samples/traffic/traffic.uv2, under xvfb-run (no display here): build, debug =="
shot=$build/wrenfield-demo.png
demo_script=$(mktemp)
# The sample is built in a copy, so samples/ keeps only its sources.
demo_project=$(mktemp -d)
cp "$top"/samples/traffic/* "$demo_project"/
sed -e "s|PROJECT|$demo_project|g" -e "s|SHOT|$shot|g" "$top/scripts/wrenfield-demo.script" >"$demo_script"
# A configuration folder of its own, so the demonstration starts from the
# creation layout and leaves the user's alone.
demo_config=$(mktemp -d)
XDG_CONFIG_HOME=$demo_config DBUS_SESSION_BUS_ADDRESS=disabled: \
  timeout -k 10 120 xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" \
  "$build/bin/wrenfield" --script "$demo_script" --screenshot "$shot" 2>/dev/null | sed 's/^/   /'
rm -rf "$demo_script" "$demo_config" "$demo_project"
echo "   screenshot of the main window: $shot"
echo

# One debug session of pathwise-debug on samples/pulse, its lines
# indented under the commands of the script that gave them.
debug_session() {
  echo "   $ pathwise-debug ${*:+$* }--script session.script pulse.omf"
  "$build/bin/pathwise-debug" "$@" --script "$pulse/session.script" "$pulse/pulse.omf" | sed 's/^/     /'
}

echo "== A debug session on samples/pulse/pulse.omf (pathwise-debug) =="
echo "   The session skips the start-up code to main; then the script steps over three lines (next),"
echo "   steps into smooth (step), prints its parameter and the call stack, steps out of it (out),"
echo "   sets a breakpoint at line 27 in the loop and runs to it twice (go), and shows the registers,"
echo "   the global 'level', main's local 'slot', the xdata array 'history', its memory and the stack."
echo "   Each run command ends in a stop line: address, file:line, function, why it stopped and the"
echo "   simulated machine cycles (\"-\" on the emulator, which counts none)."
echo "-- in simulation:"
debug_session
echo "-- on the emulator (the virtual emulator of the tests, over a pseudo-terminal):"
debug_session --mode emu --virtual-emulator
echo

echo "== Debug tables of samples/blinky/blinky.omf (loaddump) =="
"$build/bin/loaddump" "$sample/blinky.omf"
echo

steps=200000
echo "== samples/blinky/blinky.ihx run on the simulator for $steps instructions (glimmer-trace) =="
echo "   xdata 0001 holds 'state' (phase, then count low byte first), data 0008 'ticks', sfr 0090 is P1 (bit 0 blinks)"
"$build/bin/glimmer-trace" --quiet --steps "$steps" \
  --dump xdata:0x1:0x3 --dump data:0x8:0x1 --dump sfr:0x90:0x1 "$sample/blinky.ihx"
echo

echo "== Breakpoints at main (0x78) and delay (0x62), 4 stops (haltkeeper-run) =="
"$build/bin/haltkeeper-run" --break 0x78 --break 0x62 --stops 4 "$sample/blinky.ihx"
echo "== The same stops with the breakpoints patched into the code (haltkeeper-run --soft) =="
"$build/bin/haltkeeper-run" --soft --break 0x78 --break 0x62 --stops 4 "$sample/blinky.ihx"
echo

echo "== Chip configuration of the 80C52 (chipconfig-dump --chip 5): spaces, CPU registers and flags =="
"$build/bin/chipconfig-dump" --chip 5 | grep -E '^(chip|space|cpu-registers|cpu-flags|result) '
echo

echo "== samples/blinky/blinky.omf loaded through the device into the simulator (tarvel-run --mode sim) =="
"$build/bin/tarvel-run" --mode sim --dump code:0:0x20 "$sample/blinky.omf"
echo "== The same program over the link into the virtual emulator (tarvel-run --mode emu --virtual-emulator) =="
"$build/bin/tarvel-run" --mode emu --virtual-emulator --dump code:0:0x20 "$sample/blinky.omf"
echo

echo "== A debug session on samples/blinky/blinky.omf at source level (pathwise-debug) =="
echo "   lines and addresses, the source, variables at the PC, the registers, one line assembled in place"
"$build/bin/pathwise-debug" --commands "modules; line blinky.c:14; where 0x78; list blinky.c:13-17; \
print state; print P1_0; print #blinky#22; pc 0x62; print ticks; regs; \
asm 0x7D MOV A,#0x12; mem code:0x7D:2" "$sample/blinky.omf"
echo

echo "== EC++ translator, front half: samples/counter/counter.cpp preprocessed and parsed (ecpp-translate --dS --dP) =="
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/ecpp-translate" --dS --dP "-O:$work" "$top/samples/counter/counter.cpp"
echo "   the syntax tree in counter_parse.out, its first lines:"
head -n 12 "$work/counter_parse.out"
echo

echo "== quillon -BE:VC60: a C program compiled and linked by the console compiler, then run =="
# The installation check of every compile needs a Keil root with a C51.EXE.
# This is a demonstration registry file, written under the build folder: it
# names a Keil root there holding a copy of the tool tests' C51.EXE stand-in
# (a PE file with a product version, padded to the size the check asks
# for); no Keil tool runs, the host back end compiles with cc.
demo=$build/demo
mkdir -p "$demo/keil/C51/BIN" "$work/hello"
cp "$top/Converter/driver/tests/fixtures/pe/c51-623-pe32.exe" "$demo/keil/C51/BIN/C51.EXE"
truncate -s 737280 "$demo/keil/C51/BIN/C51.EXE"
printf '[Software\\Keil\\\xc2\xb5Vision2]\nPath=%s\n' "$demo/keil" > "$demo/registry.ini"
echo "   (demonstration registry $demo/registry.ini, Keil root $demo/keil)"
cat > "$work/hello/main.c" <<'SOURCE'
#include <stdio.h>
int twice(int x);
int main(void) { printf("twice 21 is %d\n", twice(21)); return 0; }
SOURCE
echo 'int twice(int x) { return 2 * x; }' > "$work/hello/twice.c"
(cd "$work/hello" && NORVANE_REGISTRY="$demo/registry.ini" "$build/bin/quillon" -BE:VC60 main.c twice.c -LINK -EXE:hello)
echo "   ./hello prints:"
"$work/hello/hello"
echo

echo "== quillon -BE:VC60 on EC++: samples/statemachine/statemachine.cpp translated to C, built and run =="
mkdir -p "$work/machine/tmp"
cp "$top/samples/statemachine/statemachine.cpp" "$work/machine/"
# The host shim of the run corpus defines the memory-pool set-up the link
# object calls; "-Dxdata=" takes the 8051 memory word out of its C for cc.
cp "$top/Converter/semantics/tests/e2e/host_shim.c" "$work/machine/"
(cd "$work/machine" && NORVANE_REGISTRY="$demo/registry.ini" "$build/bin/quillon" -BE:VC60 -LINK -NOHASH \
  -O:tmp/ -EXE:tmp/statemachine --LEAVE_INTERMED_FILES-- -Dxdata= host_shim.c statemachine.cpp)
echo "   lines of the C the translator wrote (tmp/statemachine.c), numbered as in the file:"
grep -n . "$work/machine/tmp/statemachine.c" | grep -E 'main__Fv|state|return' | head -n 12
set +e
"$work/machine/tmp/statemachine"
status=$?
set -e
echo "   the program ends with status $status: final state $((status / 32)) (4 is walk) after $((status % 32)) steps"
