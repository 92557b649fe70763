// A value must be an integral constant; the counter goes on after a bad one.
enum scale { unit = 1.5, next };  // expect T329
