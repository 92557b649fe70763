// ec++ only: a C block without its end
int before;
#pragma C  // expect T500
int raw_from_c;
