// A file-scope initializer that is not constant runs in the module initialiser.
int first = 1;
int second = first + 1;
const int &tied = 5;
