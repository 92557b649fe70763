#!/usr/bin/env bash
# The main job of ./run: the newest end-to-end path on a bundled sample.
# Each tool below is started when the build has it, newest first.
set -euo pipefail
build=$1
top=$(cd "$(dirname "$0")/.." && pwd)

if [ -x "$build/bin/loaddump" ]; then
  echo "== Debug tables of the sample program samples/blinky/blinky.omf, loaded by loaddump =="
  exec "$build/bin/loaddump" "$top/samples/blinky/blinky.omf"
fi

echo "Norvane 8051 development environment: Release build in $build"
echo
echo "Built libraries:"
for lib in "$build"/lib/*.so; do
  [ -e "$lib" ] || continue
  printf '  %-20s %8d bytes\n' "$(basename "$lib")" "$(stat -c %s "$lib")"
done
echo
echo "No end-to-end tool is built yet; ./test runs the test suite."
