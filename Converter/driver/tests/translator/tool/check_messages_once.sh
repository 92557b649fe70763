# ecpp-translate prints each message of the translator once, as the
# translator made it: with its number, a note as a note.
#   sh check_messages_once.sh ECPP-TRANSLATE SOURCE OUT-FOLDER
translate=$1
source=$2
out=$($translate "-O:$3/" "$source")
test $? -eq 1 || { echo "exit status not 1"; exit 1; }
status=0
expect_once() {
  count=$(printf '%s\n' "$out" | grep -c -- "$1")
  if [ "$count" != 1 ]; then echo "'$1': $count lines"; status=1; fi
}
expect_once ':7: error T203 : `Shape'"'"' cannot instantiate abstract class'
expect_once ':3: note : int Shape::area()=0'
expect_once ':8: error T201 : Name `missing'"'"' is undefined'
expect_once 'abstract class'
expect_once 'area()=0'
expect_once 'is undefined'
test "$(printf '%s\n' "$out" | tail -n 1)" = 'result 1' || { echo "no result line"; status=1; }
[ $status -eq 0 ] || printf '%s\n' "$out"
exit $status
