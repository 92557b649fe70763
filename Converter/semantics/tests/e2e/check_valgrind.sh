#!/bin/sh
# Under --valgrind a program that writes past its allocation fails although
# its output matches g++'s, and the reason names valgrind's finding.
# usage: check_valgrind.sh ECPP_E2E PROGRAM
out=$("$1" --valgrind "$2")
status=$?
echo "$out"
printf '%s\n' "$out" | grep -q "^FAIL overrun: valgrind: .*Invalid write of size 4" || { echo "missing: the invalid write"; exit 1; }
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; exit 1; }
