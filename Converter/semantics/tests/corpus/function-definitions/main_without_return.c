// main without a return gets a return of 0 and a warning.
int main() { }  // expect T107
