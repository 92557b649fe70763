/* Tables declared extern without a bound and defined later, in the C of
   a firmware source: a table of structures, a list that fixes the bound,
   a table defined first and declared again, and extern declarations in
   functions before and after the definition. */
extern "C" int printf(const char *format, ...);

struct Pin {
  unsigned char port;
  unsigned char line;
};

extern const struct Pin pins[];
extern int weights[];
int weighted(void);

const struct Pin pins[3] = {{1, 0}, {1, 5}, {3, 2}};
int weights[] = {5, 6, 7, 8};
static unsigned char masks[4] = {1, 2, 4, 8};
extern unsigned char masks[];

int firstWeight(void) {
  extern int weights[];
  return weights[0];
}

int main(void) {
  int i;
  int pinCount = (int)(sizeof pins / sizeof pins[0]);
  int weightCount = (int)(sizeof weights / sizeof weights[0]);
  int maskCount = (int)(sizeof masks / sizeof masks[0]);
  printf("pins %d:", pinCount);
  for (i = 0; i < pinCount; i++) printf(" P%d.%d", pins[i].port, pins[i].line);
  printf("\nweights %d, masks %d:", weightCount, maskCount);
  for (i = 0; i < maskCount; i++) printf(" %d", masks[i]);
  printf("\nfirst %d, weighted %d\n", firstWeight(), weighted());
  return pinCount + weightCount;
}

int weighted(void) {
  extern int ranks[];
  int i, sum = 0;
  for (i = 0; i < 4; i++) sum += weights[i] * ranks[i];
  return sum;
}
int ranks[4] = {1, 2, 3, 4};
