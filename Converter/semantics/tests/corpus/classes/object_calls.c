// Calls of class objects: operator() chosen among the class's overloads.
struct Twice { int k; void operator()(int a); void operator()(long a); };
struct Once { int k; void operator()(int a); };
struct None { int k; };
void calls(Twice t, Once o, None n) {
  t(1u);   // expect T382
  o("text");   // expect T383
  n(1);   // expect T383
  t(1);
  o(2);
}
