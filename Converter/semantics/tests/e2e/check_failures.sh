#!/bin/sh
# The runner reports a program that hangs, one that crashes and one that a
# compiler refuses as failed, names the reason, and exits 1.
# usage: check_failures.sh ECPP_E2E FOLDER
e2e=$1
folder=$2
out=$("$e2e" "$folder/hang.cpp" "$folder/crash.cpp" "$folder/gxx_rejects.cpp" "$folder/ecpp_rejects.cpp")
status=$?
echo "$out"
fail=0
expect() {
  if ! printf '%s\n' "$out" | grep -q -- "$1"; then
    echo "missing: $1"
    fail=1
  fi
}
expect "^FAIL hang: g++ program timed out after 10 s$"
expect "^FAIL crash: g++ program died by signal 11$"
expect "^FAIL gxx_rejects: g++ build failed"
expect "^FAIL ecpp_rejects: quillon build failed (exit 1)"
expect "^0 passed, 4 failed$"
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; fail=1; }
exit $fail
