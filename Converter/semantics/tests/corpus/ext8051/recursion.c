// ec++ only: recursion through functions that keep their frames on the stack.
unsigned int factorial(unsigned char n) reentrant {
  if (n < 2) return 1;
  return n * factorial(n - 1);
}

int depth(unsigned char xdata * node, int level) reentrant {
  if (node == 0) return level;
  return depth(node + *node, level + 1);
}

unsigned int fibonacci(unsigned char n) large reentrant {
  if (n < 2) return n;
  return fibonacci(n - 1) + fibonacci(n - 2);
}

unsigned int run(void) {
  return factorial(5) + fibonacci(6);
}
