#!/usr/bin/env bash
# The main job of ./run: the newest end-to-end path on the bundled sample
# program samples/blinky (made by sdcc; see samples/blinky/README.md):
# load its absolute file and print the debug tables the debugger builds,
# then run its HEX image on the instruction-set simulator.
#
#   scripts/main-job.sh BUILD      runs the job with the programs of BUILD/bin
#   scripts/main-job.sh --targets  prints the build targets the job needs
set -euo pipefail
if [ "${1:-}" = "--targets" ]; then
  echo "loaddump glimmer-trace"
  exit 0
fi
build=$1
top=$(cd "$(dirname "$0")/.." && pwd)
sample=$top/samples/blinky

echo "== Debug tables of samples/blinky/blinky.omf (loaddump) =="
"$build/bin/loaddump" "$sample/blinky.omf"
echo

steps=200000
echo "== samples/blinky/blinky.ihx run on the simulator for $steps instructions (glimmer-trace) =="
echo "   xdata 0001 holds 'state' (phase, then count low byte first), data 0008 'ticks', sfr 0090 is P1 (bit 0 blinks)"
"$build/bin/glimmer-trace" --quiet --steps "$steps" \
  --dump xdata:0x1:0x3 --dump data:0x8:0x1 --dump sfr:0x90:0x1 "$sample/blinky.ihx"
