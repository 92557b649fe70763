// A unit without main gets its two module functions and nothing else.
int counter;
