// ec++ only: lines passed to the C file
#pragma C
int raw_from_c;
#pragma END_C
int after;
