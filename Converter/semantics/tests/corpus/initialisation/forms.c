// The initialisation forms and their messages.
int a[3] = 5;  // expect T204
char fits[4] = "abc";
char over[3] = "abcd";  // expect T261
int pair(1, 2);  // expect T281
int plain = 3;
const int &bound = 5;
int &unbound = 5;  // expect T253
int array[sizeof(int)] = { 1, 2 };
