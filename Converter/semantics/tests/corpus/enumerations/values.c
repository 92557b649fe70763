// Enumerators count from 0, from a given value on, and take earlier ones.
enum color { red, green, blue };
enum level { low = 10, middle, high };
enum alias { first = high, second, third = red + 5 };
enum { anonymous_a, anonymous_b };
enum color shade;
