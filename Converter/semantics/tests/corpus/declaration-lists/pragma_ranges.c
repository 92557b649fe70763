// ec++ only: the listing and optimiser pragmas of the 8051 compiler and their ranges
#pragma warninglevel(2)
#pragma warninglevel(3)  // expect T100
#pragma pw(78)
#pragma pw(132)
#pragma pw(77)  // expect T100
#pragma pw(133)  // expect T100
#pragma ff(0)
#pragma ff(7)
#pragma ff(8)  // expect T101
#pragma ot(9)
#pragma ot(10)  // expect T100
#pragma pl(60)
#pragma frobnicate  // expect T102
int after;
