#!/bin/sh
# Programs that g++ cannot build the same way (translator_only/): each is
# built through the translator alone (without the sanitizers), run under
# valgrind (no invalid access, no definitely lost block), and its output
# must be the "// expect: " lines at its end, in order.
# usage: check_translator_only.sh ECPP_E2E FOLDER WORK
e2e=$1
folder=$2
work=$3
mkdir -p "$work" || exit 1
fail=0
for program in "$folder"/*.cpp; do
  name=${program##*/}; name=${name%.cpp}
  if ! "$e2e" --valgrind --build "$program" -o "$work/$name" > "$work/$name.build" 2>&1; then
    cat "$work/$name.build"; echo "FAIL $name: build"; fail=1; continue
  fi
  sed -n 's|^// expect: ||p' "$program" > "$work/$name.expected"
  valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite "$work/$name" > "$work/$name.out"
  status=$?
  if [ "$status" -ne 0 ]; then echo "FAIL $name: exit status $status"; fail=1; continue; fi
  if ! diff "$work/$name.expected" "$work/$name.out"; then echo "FAIL $name: output"; fail=1; continue; fi
  echo "PASS $name"
done
exit $fail
