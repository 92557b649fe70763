# Second filter of the sdcc-backed C51 stand-in, run on keil2sdcc.sed's
# output: the bit addresses sdcc cannot compute itself. sdcc takes only a
# constant in __at, while C51 also writes a bit as a named register or a
# bdata variable with a position ("sbit b=(P1^3);", "sbit f=((flags)^0);").
# The values of the sfr declarations above are remembered and put in place
# of their names; each one-byte bdata variable is placed at the next byte
# of the bit-addressable area from 0x20 on, as C51's linker would, and a bit
# in it becomes its bit address (byte offset * 8 + position). Wider bdata
# variables are left alone: C51 numbers their bits from the high byte,
# which sdcc, little-endian, cannot express. Every line keeps its number.
# sdcc takes __asm only inside a function: an assembler block outside every
# function (brace depth 0; C51 merges it into its assembler text where it
# stands) becomes the body of a naked function of its own, on the same
# lines.
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function braceDepthChange(s,   opened, closed) {
  gsub(/"([^"\\]|\\.)*"|'([^'\\]|\\.)*'/, "", s)
  opened = gsub(/[{]/, "", s)
  closed = gsub(/[}]/, "", s)
  return opened - closed
}
inAsm && $0 ~ /^__endasm;$/ {
  print (wrapped ? "__endasm; }" : $0)
  inAsm = 0; wrapped = 0
  next
}
inAsm { print; next }
$0 ~ /^__asm$/ {
  inAsm = 1
  if (depth == 0) { wrapped = 1; print "static void _file_asm_" (++fileAsm) "(void) __naked { __asm"; next }
  print
  next
}
{
  depth += braceDepthChange($0)
  line = $0
  # __sfr __at(V) NAME;
  if (match(line, /__sfr __at\([^)]*\) +[A-Za-z_][A-Za-z0-9_]*;/)) {
    text = substr(line, RSTART, RLENGTH)
    value = text; sub(/^__sfr __at\(/, "", value); sub(/\).*$/, "", value)
    name = text; sub(/^.*\) +/, "", name); sub(/;$/, "", name)
    sfr[name] = value
  }
  # [unsigned|signed] char bdata NAME ... ;  (also "bdata unsigned char NAME")
  if (match(line, /^[ \t]*((unsigned|signed) +)?char +bdata +[A-Za-z_][A-Za-z0-9_]*[ \t]*(=[^;]*)?;/) ||
      match(line, /^[ \t]*bdata +((unsigned|signed) +)?char +[A-Za-z_][A-Za-z0-9_]*[ \t]*(=[^;]*)?;/)) {
    start = RSTART; length_ = RLENGTH
    text = substr(line, start, length_)
    name = text; sub(/[ \t]*(=[^;]*)?;$/, "", name); sub(/^.*[ \t]/, "", name)
    bdata[name] = nextByte + 0
    address = sprintf("0x%02X", 32 + bdata[name])
    nextByte++
    sub(/bdata +/, "", text)
    match(text, "[ \t]" name "[ \t]*(=[^;]*)?;$")
    text = substr(text, 1, RSTART) "__data __at(" address ") " substr(text, RSTART + 1)
    line = substr(line, 1, start - 1) text substr(line, start + length_)
  }
  # __sbit __at((NAME^P)) X;  or  __sbit __at(((NAME)^P)) X;
  if (match(line, /__sbit __at\(\(\(?[A-Za-z_][A-Za-z0-9_]*\)?\^[^)]*\)\)/)) {
    text = substr(line, RSTART, RLENGTH)
    inner = text; sub(/^__sbit __at\(\(/, "", inner); sub(/\)\)$/, "", inner)
    split(inner, part, "^")
    name = part[1]; gsub(/[()]/, "", name)
    position = trim(part[2])
    if (name in sfr) {
      line = substr(line, 1, RSTART - 1) "__sbit __at((" sfr[name] "^" position "))" substr(line, RSTART + RLENGTH)
    } else if (name in bdata) {
      line = substr(line, 1, RSTART - 1) "__sbit __at((" bdata[name] "*8+" position "))" substr(line, RSTART + RLENGTH)
    }
  }
  print line
}
