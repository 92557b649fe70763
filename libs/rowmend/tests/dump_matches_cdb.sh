#!/bin/sh
# rowmend-dump's lines for each assembler module of the fixture program equal
# the L:A$module$LINE:ADDR records sdcc's linker wrote into main.cdb.
# usage: dump_matches_cdb.sh ROWMEND_DUMP FIXTURE_DIR MODULE...
set -eu
dump=$1 dir=$2
shift 2
status=0
for module in "$@"; do
  got=$("$dump" "$dir/$module.lst" --module "$module" | while read -r kind line address; do
    if [ "$kind" = line ]; then printf '%d %d\n' "$line" "$address"; fi; done)
  want=$(grep "^L:A\\\$$module\\\$" "$dir/main.cdb" | tr '$:' '  ' | while read -r kind lang name line address; do
    printf '%d %d\n' "$line" "0x$address"; done | sort -n)
  if [ -z "$want" ] || [ "$got" != "$want" ]; then
    echo "module $module: rowmend-dump gave"; echo "$got"; echo "main.cdb has"; echo "$want"
    status=1
  fi
done
exit $status
