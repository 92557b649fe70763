#!/bin/sh
# profile_release.sh BUILD-DIR [TARGET...]: a Release tree whose translator
# is compiled with the counts of its own runs over the run corpus.
#
# The tree is configured with NORVANE_PROFILE=generate and the targets
# built (default ecpp-translate and ecpp-sem); the instrumented
# ecpp-translate translates every program of the run corpus (one file, or
# each .cpp of a folder program) into a scratch folder of the tree; then the
# same tree is configured with NORVANE_PROFILE=use and the targets built
# again. The counts stay in BUILD-DIR/profile. The benchmark sources are
# not among the runs, so what the profile buys on them is not learnt from
# them. Other cache settings (a compiler launcher) are passed in CMAKE_ARGS.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD-DIR [TARGET...]" >&2
  exit 2
fi
build=$1
shift
targets=${*:-ecpp-translate ecpp-sem}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-4}
profile=$(mkdir -p "$build" && cd "$build" && pwd)/profile

# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNORVANE_PROFILE=generate \
  "-DNORVANE_PROFILE_DIR=$profile" ${CMAKE_ARGS:-} > /dev/null
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j "$jobs"

rm -rf "$profile" "$build/profile-runs"
mkdir -p "$profile" "$build/profile-runs"
translate=$build/bin/ecpp-translate
runs=0
for program in "$root"/Converter/semantics/tests/run/*; do
  case $program in
    *.c | *.cpp) sources=$program ;;
    *) [ -d "$program" ] || continue; sources=$(ls "$program"/*.cpp 2> /dev/null || true) ;;
  esac
  for source in $sources; do
    # A refused program counts as well: its paths are the translator's too.
    "$translate" "-O:$build/profile-runs/" "$source" > /dev/null 2>&1 || true
    runs=$((runs + 1))
  done
done
counts=$(find "$profile" -name '*.gcda' | wc -l)
if [ "$counts" -eq 0 ]; then
  echo "$0: $runs runs wrote no counts into $profile" >&2
  exit 1
fi
echo "$runs runs, counts of $counts objects"

cmake -S "$root" -B "$build" -DNORVANE_PROFILE=use > /dev/null
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -j "$jobs"
