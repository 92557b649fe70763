// ec++ only: g++ takes these as extensions (an empty scalar brace, a brace for a pointer, an empty open array).
int none = {};  // expect T280
int *pointer = {0};  // expect T284
int open[] = {};  // expect T283
int kept[2] = {};
