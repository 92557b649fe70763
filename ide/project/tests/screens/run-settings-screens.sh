#!/bin/sh
# Runs wrenfield (inside the test's X server) with settings.script and
# checks that every page's picture was written. WRENFIELD SOURCE BUILD.
set -u
wrenfield=$1 source=$2 build=$3
out=$build/ide-screens
mkdir -p "$out"
home=$(mktemp -d "${TMPDIR:-/tmp}/settings-screens.XXXXXX")
trap 'rm -rf "$home"' EXIT
sed -e "s|SAMPLES|$source/samples|g" -e "s|OUT|$out|g" \
  "$source/ide/project/tests/screens/settings.script" > "$home/settings.script"
unset QT_QPA_PLATFORM
XDG_CONFIG_HOME=$home/config NORVANE_REGISTRY=$home/registry.ini DBUS_SESSION_BUS_ADDRESS=disabled: \
  "$wrenfield" --script "$home/settings.script" > "$home/log" 2>&1
status=$?
cat "$home/log"
[ $status -eq 0 ] || { echo "wrenfield ended with $status"; exit 1; }
if grep -q 'error' "$home/log"; then echo "the script reported an error"; exit 1; fi
count=$(grep -c "^screenshot $out/settings-" "$home/log")
[ "$count" -eq 14 ] || { echo "$count of 14 pictures"; exit 1; }
exit 0
