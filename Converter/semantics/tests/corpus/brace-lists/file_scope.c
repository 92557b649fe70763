// Arrays of the file: zeros for missing elements, the bound of an open
// array, strings for rows, and a non-constant element assigned in the
// module initialiser while its zero stands in the brace.
int g = 7;
int a[3] = {1, 2};
int b[] = {1, 2, 3};
char s[2][4] = {"ab", "cd"};
int t[2][3] = {{1, 2, 3}, {4}};
int m[2] = {g, 1};
