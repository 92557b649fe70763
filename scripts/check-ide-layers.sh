#!/bin/sh
# The IDE's floors: ide/shell/ is the floor every subsystem stands on, so
# nothing in it includes or links the editor, the project, the debugger
# or the frame; the frame composes the subsystems, so their libraries
# (outside their tests) include nothing of it. Prints each offending line
# and exits 1 when one is found (2 when the tree cannot be read).
# Usage: check-ide-layers.sh [SOURCE_DIR]   (default: this script's tree)
set -f  # the --include patterns below stay patterns
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
ide="$top/ide"
status=0

# check TITLE PATTERN GREP-ARGS...: grep finding a line is a fault.
check() {
  title=$1 pattern=$2
  shift 2
  found=$(grep -rnHE "$pattern" "$@")
  case $? in
    0) echo "$title:"; echo "$found"; status=1 ;;
    1) ;;
    *) echo "check-ide-layers: cannot read $*" >&2; exit 2 ;;
  esac
}

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?(ide/)?'
sources='--include=*.h --include=*.hpp --include=*.cpp --include=*.cc'

# shellcheck disable=SC2086  # $sources is a list of options
check "ide/shell includes a subsystem or the frame" "$include(editor|project|debugger|frame)/" \
  $sources "$ide/shell"
check "ide/shell names a subsystem's or the frame's target" \
  '(^|[^A-Za-z0-9_])ide_(editor|project|debugger|frame|cpu_window)' --include=CMakeLists.txt "$ide/shell"
for sub in editor project debugger; do
  # shellcheck disable=SC2086
  check "ide/$sub includes the frame outside its tests" "$include(frame)/" \
    $sources --exclude-dir=tests "$ide/$sub"
done
[ $status -eq 0 ] && echo "ide layers: the shell includes and links no subsystem; no subsystem library includes the frame"
exit $status
