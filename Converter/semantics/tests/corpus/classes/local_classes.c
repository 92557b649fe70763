// ec++ only: g++ takes a local class's member function declared without its body (it fails only at the link)
// A local class defines its member functions inside its body.
void holder() {
  struct Local { int m; void inside() { m = 1; } void outside(); };   // expect T399
}
