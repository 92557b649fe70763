// Values only the C compiler folds are kept for the C text.
enum sizes { word = sizeof(int), after_word, fixed = 7, after_fixed };
int table[after_fixed];
