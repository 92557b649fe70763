// ec++ only: a function with a result must return one (C++ only warns)
int result(void) { }  // expect T269
int given(void) { return 1; }
void none(void) { }
