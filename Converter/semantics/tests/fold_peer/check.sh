#!/bin/sh
# check.sh ECPP-SEM: folds every line of expressions.txt with ecpp-sem
# --expr and compares the value with answers.txt (g++ -fwrapv on int32_t
# operands) and, when g++ is here, with a fresh run of generate.sh; every
# line of casts.txt likewise against cast_answers.txt (value and type); every
# line of unfolded.txt must stay an expression of type long.
here=$(cd "$(dirname "$0")" && pwd)
tool=$1
status=0
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
if command -v g++ >/dev/null 2>&1; then
  sh "$here/generate.sh" > "$fresh" || { echo "generate.sh failed"; exit 1; }
  cmp -s "$fresh" "$here/answers.txt" || { echo "g++ answers differ from answers.txt"; status=1; }
  sh "$here/generate.sh" casts > "$fresh" || { echo "generate.sh casts failed"; exit 1; }
  cmp -s "$fresh" "$here/cast_answers.txt" || { echo "g++ answers differ from cast_answers.txt"; status=1; }
fi
n=0
while IFS= read -r line; do
  n=$((n + 1))
  want=$(sed -n "${n}p" "$here/answers.txt")
  got=$("$tool" --expr "$line" | head -n 1)
  case "$got" in
    "constant $want long") ;;
    *) echo "$line: ecpp-sem '$got', g++ $want"; status=1 ;;
  esac
done < "$here/expressions.txt"
n=0
while IFS= read -r line; do
  n=$((n + 1))
  want=$(sed -n "${n}p" "$here/cast_answers.txt")
  got=$("$tool" --expr "$line" | head -n 1)
  [ "$got" = "constant $want" ] || { echo "$line: ecpp-sem '$got', g++ $want"; status=1; }
done < "$here/casts.txt"
while IFS= read -r line; do
  got=$("$tool" --expr "$line")
  [ "$got" = "expression long" ] || { echo "$line: '$got', expected it unfolded"; status=1; }
done < "$here/unfolded.txt"
exit $status
