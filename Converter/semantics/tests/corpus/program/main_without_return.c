// main without a return is warned and returns 0.
int main() {                          // expect T107
  int x = 1;
}
