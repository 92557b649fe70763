# Line filter of the sdcc-backed C51 stand-in: rewrites the Keil C51 forms
# that sdcc spells differently or not at all (a test double's stand-in for
# C51's syntax; the prelude keil2sdcc.h maps the single words).
# The pragmas sdcc does not know are emptied, not deleted, so that every
# later line keeps its number.
s/^#pragma save nolines$//
s/^#pragma restore$//
s/^#pragma src$//
s|^\(#line .*\) /0$|\1|
s/ using \([0-9][0-9A-Fa-fxX]*\)/ __using(\1)/g
s/ interrupt \([0-9][0-9A-Fa-fxX]*\)/ __interrupt(\1)/g
# sdcc keeps automatic variables on its stack (--stack-auto) and takes no
# memory space for them, where C51 places them in the space named: the
# space of an auto variable's own level is dropped.
s/^\([ \t]*auto .*[* ]\)\(data\|idata\|pdata\|xdata\|bdata\|near\|far\) *\([A-Za-z_][A-Za-z0-9_]*\) *\([=;]\)/\1\3\4/
# sdcc takes "auto" for a storage class that clashes with a pointee's
# memory space ("auto char xdata *p"); it is the default anyway.
s/\<auto  *//g
# sdcc has no RTX51 tasks: a task function compiles as a plain function.
s/ _task_ [0-9][0-9A-Fa-fxX]*//g
s/\([^;{}]*[^ ;{}]\)  *_at_  *\([^ ;]*\) *;/__at(\2) \1;/g
s/\<sfr16  *\([A-Za-z_][A-Za-z0-9_]*\) *= *\([^;]*[^ ;]\) *;/__sfr16 __at(\2) \1;/g
s/\<sfr  *\([A-Za-z_][A-Za-z0-9_]*\) *= *\([^;]*[^ ;]\) *;/__sfr __at(\2) \1;/g
s/\<sbit  *\([A-Za-z_][A-Za-z0-9_]*\) *= *\([^;]*[^ ;]\) *;/__sbit __at(\2) \1;/g
# Inline assembler: C51's "#pragma asm" block is sdcc's __asm statement.
s/^[ \t]*#pragma asm$/__asm/
s/^[ \t]*#pragma endasm$/__endasm;/
