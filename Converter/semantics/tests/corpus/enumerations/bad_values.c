// A value must be an integral constant; the counter goes on after a bad one.
int variable;
enum scale { unit = 1.5, next };  // expect T329
enum count { one = variable, two };  // expect T328
void take(enum inner { a } x);  // expect T330
