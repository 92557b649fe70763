#!/bin/sh
# deep_rank.sh ECPP-SEM WANT MODE NAME... : runs "ECPP-SEM MODE TYPE..." with
# each NAME replaced by its type 15 000 levels deep and checks the answer.
#   P  int * * ... *            Q  int const * const * ... *
#   R  P &                      S  int * ... * (one level less)
#   V  void *
tool=$1 want=$2 mode=$3
shift 3
n=15000
p=$(printf ' *%.0s' $(seq $n))
c=$(printf ' const *%.0s' $(seq $n))
s=$(printf ' *%.0s' $(seq $((n - 1))))
set -- "$@"
args=""
i=0
for name in "$@"; do
  case $name in
    P) t="int$p" ;; Q) t="int$c" ;; R) t="int$p &" ;; S) t="int$s" ;; V) t="void *" ;;
    *) echo "unknown name $name"; exit 2 ;;
  esac
  i=$((i + 1))
  eval "a$i=\$t"
done
case $i in
  2) out=$("$tool" "$mode" "$a1" "$a2" 2>&1) ;;
  3) out=$("$tool" "$mode" "$a1" "$a2" "$a3" 2>&1) ;;
  *) echo "two or three names"; exit 2 ;;
esac
[ "$out" = "$want" ] && exit 0
echo "want: $want"
echo "got: $out" | head -c 400
exit 1
