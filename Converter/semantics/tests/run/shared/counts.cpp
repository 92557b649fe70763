// The running total, defined here.
int total = 5;
int history[4];
