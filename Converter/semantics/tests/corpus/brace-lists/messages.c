// The messages of brace lists that g++ gives an error for too.
int three[2] = {1, 2, 3};  // expect T279
int rows[2][2] = {{1, 2, 3}};  // expect T279
int pair = {1, 2};  // expect T279
int deep[2] = {{{1}}, 2};  // expect T280
char *names[2] = {{"a"}, "b"};  // expect T282
int fine[2][2] = {{1, 2}, 3};
