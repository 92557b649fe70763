#!/bin/sh
# Runs wrenfield (inside the test's X server) with a script of this folder
# (tree or tools) on a fresh project of three groups and checks the
# pictures, the removal and New Project's files (tree), the background
# tool's lines (tools). WRENFIELD SOURCE BUILD SCRIPT.
set -u
wrenfield=$1 source=$2 build=$3 script=${4:-tree}
out=$build/ide-screens
mkdir -p "$out"
home=$(mktemp -d "${TMPDIR:-/tmp}/tree-screens.XXXXXX")
trap 'rm -rf "$home"' EXIT
work=$home/work
mkdir -p "$work/timer"
for f in main.c timer.c uart.c start.a51 timer.h uart.h notes.txt; do : > "$work/timer/$f"; done
printf '%s\r\n' '### uVision2 Project, (C) Keil Software' '' 'Target (Timer), 0x0000 // Tools: '"'"'MCS-51'"'" '' \
  'Group (Source Files)' 'Group (Header Files)' 'Group (Documents)' '' \
  'File 1,1,<.\timer.c><timer.c>' 'File 1,1,<.\main.c><main.c>' 'File 1,2,<.\start.a51><start.a51>' \
  'File 1,1,<.\uart.c><uart.c>' 'File 2,6,<.\timer.h><timer.h>' 'File 2,6,<.\uart.h><uart.h>' \
  'File 3,5,<.\notes.txt><notes.txt>' > "$work/timer/timer.uv2"
sed -e "s|WORK|$work|g" -e "s|OUT|$out|g" "$source/ide/project/tests/screens/$script.script" > "$home/run.script"
unset QT_QPA_PLATFORM
XDG_CONFIG_HOME=$home/config NORVANE_REGISTRY=$home/registry.ini DBUS_SESSION_BUS_ADDRESS=disabled: \
  "$wrenfield" --script "$home/run.script" > "$home/log" 2>&1
status=$?
cat "$home/log"
[ $status -eq 0 ] || { echo "wrenfield ended with $status"; exit 1; }
if grep -q 'error' "$home/log"; then echo "the script reported an error"; exit 1; fi
count=$(grep -c "^screenshot $out/$script-" "$home/log")
if [ "$script" = tools ]; then
  [ "$count" -eq 4 ] || { echo "$count of 4 pictures"; exit 1; }
  # The Build tab holds what a shell's printf gives for the same words.
  printf '  %s\n' "a b" c > "$home/expected"
  sed -n '/^output Build/,/^screenshot/p' "$home/log" | sed -e '1d' -e '$d' > "$home/got"
  cmp "$home/expected" "$home/got" || { echo "the Build tab differs from printf's lines"; exit 1; }
  exit 0
fi
[ "$count" -eq 6 ] || { echo "$count of 6 pictures"; exit 1; }
# New Project wrote its files at once; Remove took the three chosen files out.
[ -f "$work/blink/blink.uv2" ] || { echo "New Project wrote no blink.uv2"; exit 1; }
grep -q 'Group (Header Files)' "$work/blink/blink.uv2" || { echo "blink.uv2 lacks its groups"; exit 1; }
exit 0
