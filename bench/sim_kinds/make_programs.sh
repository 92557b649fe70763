#!/bin/sh
# Rebuilds the simulator benchmark's programs with Debian's sdcc and writes
# programs.txt: name, chip code of pathwise-debug, s51's CPU type and the
# address of halt_here (from the linker map); "-" for a chip s51 does not
# simulate; a fifth field names the program of a kind that runs another
# kind's on another chip. Run from this folder.
set -eu
: > programs.txt
build() {  # name source chip s51-type sdcc-options...
  name=$1 source=$2 chip=$3 type=$4
  shift 4
  sdcc -mmcs51 --std-sdcc99 "$@" -o "$name.ihx" "$source" >/dev/null
  halt=$(awk '$3 == "_halt_here" { print $2; exit }' "$name.map")
  echo "$name $chip $type 0x$(printf '%s' "$halt" | sed 's/^0*//')" >> programs.txt
  rm -f "$name.lk" "$name.lst" "$name.map" "$name.mem" "$name.rel" "$name.rst" "$name.sym" "$name.asm"
}
build statemachine statemachine.c 4 8051
build twotimers twotimers.c 4 8051
build uart uart.c 4 8051 -DSENT=40000
build uart_every_cycle uart.c 4 8051 -DEVERY_CYCLE -DSENT=230000
build timer0 timer0.c 4 8051
build timer2 timer2.c 5 8052
build cpu cpu.c 4 8051
build pca pca.c 27 89C51R
build uart_smod uart.c 4 8051 -DSENT=80000 -DDOUBLE_RATE
build uart_pca uart.c 27 89C51R -DSENT=80000 -DDOUBLE_RATE -DWITH_PCA
build c552 c552.c 16 -
build c552_slow c552.c 16 - -DTM2_MODE=0x0D
build t2clock t2clock.c 5 8052
build cmp517 compare.c 37 -
build cmp515 compare.c 35 - -DT2_PRESCALE
build onetimer onetimer.c 21 - --iram-size 64 --code-size 2048
build adc adc.c 16 -
build watchdog watchdog.c 10 -
again() {  # name chip s51-type program: a built program on another chip
  grep "^$4 " programs.txt | awk -v n="$1" -v c="$2" -v t="$3" -v p="$4" '{ print n, c, t, $4, p }' >> programs.txt
}
again uart_517 37 517 uart_smod
again uart_ds320 107 8052 uart_smod
again onetimer_752 42 - onetimer
