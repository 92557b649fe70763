// A null constant reaches every pointer alike: put(char *) and
// put(const char *) given 0 are ambiguous, though a char * given to them
// takes the less qualified one.
int put(char *p) { return 1; }
int put(const char *p) { return 2; }

int main() {
  char c = 'a';
  char *text = &c;
  int r = put(0);           // expect T208
  return r + put(text);
}
