// The step, defined here with external linkage.
extern const int step = 6;
