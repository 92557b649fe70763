// ec++ only: an end without a C block
int before;
#pragma END_C  // expect T501
