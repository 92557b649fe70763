// A number after a typedef's name is a syntax error at its line.
typedef unsigned int size_t 0;        // expect error
size_t count;
