# Shared body of the 8051 tool stand-ins (test doubles: the Keil, Raisonance
# and C-XA programs cannot run here). Each stand-in sets STANDIN_TOOL and
# sources this file. What it does is chosen by the test through variables:
#   STANDIN_RECORD  file that gets the vector, each element followed by a NUL
#                   byte, then the element "--end-of-run--" (appended per run)
#   STANDIN_ENV     file that gets the environment, NUL-separated (last run)
#   STANDIN_EXIT    exit code (default 0); STANDIN_CREATE_EXIT for a CREATE run
#   STANDIN_MESSAGES=1  compilers print a warning and an error line
#   STANDIN_SILENT=1    print no banner, message or summary line
#   STANDIN_PRINT   printed (printf %b, so \0NNN gives any byte) after the banner
#   STANDIN_PRINT_LATER  printed after a pause of STANDIN_PAUSE seconds (0.3)
#   STANDIN_BIG     number of bytes of repeated output lines to print
#   STANDIN_SIGNAL  signal the stand-in sends itself at the end
#   STANDIN_NO_OBJECT=1  write no object or output file
#   STANDIN_CODE    file put behind the marker line of the "PR(" listing
#   STANDIN_LISTING file written as the whole "PR(" listing instead
#   STANDIN_PARENT  file that gets the parent's process id (appended per run)
#   STANDIN_PID     file that gets the stand-in's own process id (last run)
#   STANDIN_LINGER  seconds of a program left running behind (holding the
#                   output), whose process id goes into STANDIN_LINGER_PID
if [ -n "$STANDIN_RECORD" ]; then
  printf '%s\0' "$0" "$@" "--end-of-run--" >> "$STANDIN_RECORD"
fi
if [ -n "$STANDIN_PARENT" ]; then
  echo "$PPID" >> "$STANDIN_PARENT"
fi
if [ -n "$STANDIN_PID" ]; then
  echo "$$" > "$STANDIN_PID.tmp" && mv "$STANDIN_PID.tmp" "$STANDIN_PID"
fi
if [ -n "$STANDIN_ENV" ]; then
  /usr/bin/env -0 > "$STANDIN_ENV"
fi
PATH=/usr/bin:/bin
export PATH

object= listing= output= create=
if [ "$1" = CREATE ]; then create=$2; fi
for a in "$@"; do
  case "$a" in
    'OBJECT("'*'")') object=${a#'OBJECT("'}; object=${object%'")'} ;;
    'PR("'*'")') listing=${a#'PR("'}; listing=${listing%'")'} ;;
    '/O"'*'"') object=${a#'/O"'}; object=${object%'"'} ;;
    ' TO "'*'"') output=${a#' TO "'}; output=${output%'"'} ;;
  esac
done

compiler=
TOOL=$(echo "$STANDIN_TOOL" | tr a-z A-Z)
case "$STANDIN_TOOL" in
  c51|rc51|cxa) compiler=yes; banner="$TOOL COMPILER V9.99 - TEST DOUBLE" ;;
  *lib*) banner="$TOOL LIBRARY MANAGER V9.99 - TEST DOUBLE" ;;
  *) banner="$TOOL LINKER/LOCATER V9.99 - TEST DOUBLE" ;;
esac

if [ -z "$STANDIN_SILENT" ]; then
  echo "$banner"
  if [ -n "$compiler" ] && [ -n "$STANDIN_MESSAGES" ]; then
    echo "*** WARNING C280 IN LINE 4 OF MAIN.C: 'x': unreferenced local variable"
    echo "*** ERROR C141 IN LINE 7 OF MAIN.C: syntax error near '}'"
  fi
fi
if [ -n "$STANDIN_PRINT" ]; then printf '%b' "$STANDIN_PRINT"; fi
if [ -n "$STANDIN_PRINT_LATER" ]; then
  sleep "${STANDIN_PAUSE:-0.3}"
  printf '%b' "$STANDIN_PRINT_LATER"
fi
if [ -n "$STANDIN_BIG" ]; then
  yes 'MAIN.C: a line of compiler output, repeated to fill megabytes' | head -c "$STANDIN_BIG"
fi
if [ -z "$STANDIN_SILENT" ]; then
  if [ -n "$compiler" ]; then
    if [ -n "$STANDIN_MESSAGES" ]; then
      echo "C51 COMPILATION COMPLETE.  1 WARNING(S),  1 ERROR(S)"
    else
      echo "C51 COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)"
    fi
  fi
fi

if [ -z "$STANDIN_NO_OBJECT" ]; then
  if [ -n "$object" ]; then printf 'object of %s\n' "$STANDIN_TOOL" > "$object"; fi
  if [ -n "$output" ]; then printf 'output of %s\n' "$STANDIN_TOOL" > "$output"; fi
  if [ -n "$create" ]; then : > "$create"; fi
fi
if [ -n "$listing" ]; then
  if [ -n "$STANDIN_LISTING" ]; then
    cat "$STANDIN_LISTING" > "$listing"
  else
    {
      echo "$banner  LISTING OF MODULE"
      echo
      echo "ASSEMBLY LISTING OF GENERATED OBJECT CODE"
      if [ -n "$STANDIN_CODE" ]; then
        cat "$STANDIN_CODE"
      else
        echo "0000 22             RET"
      fi
    } > "$listing"
  fi
fi

if [ -n "$STANDIN_LINGER" ]; then
  sleep "$STANDIN_LINGER" &
  echo $! > "$STANDIN_LINGER_PID.tmp"
  mv "$STANDIN_LINGER_PID.tmp" "$STANDIN_LINGER_PID"
fi
if [ -n "$STANDIN_SIGNAL" ]; then kill -s "$STANDIN_SIGNAL" $$; fi
if [ -n "$create" ] && [ -n "$STANDIN_CREATE_EXIT" ]; then exit "$STANDIN_CREATE_EXIT"; fi
exit "${STANDIN_EXIT:-0}"
