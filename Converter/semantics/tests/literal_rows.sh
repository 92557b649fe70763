#!/bin/sh
# literal_rows.sh ECPP-SEM: integer literals at the edge of the 32-bit
# unsigned long through ecpp-sem --expr. A value that fits keeps its value
# and the type its spelling gives; one beyond 32 bits is refused with its
# message (g++ on the host, with a 64-bit long, takes those below 2^64).
tool=$1
status=0
while IFS='|' read -r spelling want; do
  [ -n "$spelling" ] || continue
  out=$("$tool" --expr "$spelling" 2>&1)
  code=$?
  if [ "$want" = refused ]; then
    case "$out" in
      *"error : integer constant \`$spelling' is too large: it does not fit in unsigned long (32 bits)"*)
        [ $code -eq 1 ] || { echo "$spelling: refused with exit $code"; status=1; } ;;
      *) echo "$spelling: '$out', expected the refusal"; status=1 ;;
    esac
  else
    [ "$out" = "$want" ] && [ $code -eq 0 ] || { echo "$spelling: '$out' (exit $code), expected '$want'"; status=1; }
  fi
done <<'ROWS'
0xFFFFFFFF|constant 4294967295 unsigned long
0XFFFFFFFFul|constant 4294967295 unsigned long
4294967295UL|constant 4294967295 unsigned long
4294967295|constant 4294967295 unsigned int
037777777777|constant 4294967295 unsigned long
0x00000000FFFFFFFF|constant 4294967295 unsigned long
2147483648|constant 2147483648 unsigned int
2147483648L|constant 2147483648 unsigned long
2147483647|constant 2147483647 int
0xFFFFFFFFu + 1|constant 0 unsigned long
4294967295U / 65536|constant 65535 unsigned int
0x100000000|refused
4294967296|refused
4294967296UL|refused
040000000000|refused
0x10000000000000001|refused
18446744073709551616|refused
99999999999999999999999|refused
ROWS
exit $status
