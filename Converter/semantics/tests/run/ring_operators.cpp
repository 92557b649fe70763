// A fixed-size receive ring with operator[] (a reference that is assigned
// through, and a const overload), operator+= for a byte and for another
// ring, chained as (r += 1) += 2, rings returned by value, copied, and
// assigned as elements of an array.
// sdcc cannot build: a ring is returned by value ("Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);
typedef unsigned char u8;

class Ring {
 public:
  enum { Size = 8 };
  Ring() : head(0), count(0), drops(0) { for (int i = 0; i < Size; ++i) slot[i] = 0; }
  Ring &operator+=(u8 b) {
    if (count == Size) { ++drops; return *this; }
    slot[(head + count) % Size] = b;
    ++count;
    return *this;
  }
  Ring &operator+=(const Ring &other) {
    for (int i = 0; i < other.count; ++i) *this += other[i];
    return *this;
  }
  u8 &operator[](int i) { return slot[(head + i) % Size]; }
  const u8 &operator[](int i) const { return slot[(head + i) % Size]; }
  int pop() {
    if (count == 0) return -1;
    u8 b = slot[head];
    head = (head + 1) % Size;
    --count;
    return b;
  }
  int size() const { return count; }
  int dropped() const { return drops; }
  bool operator!() const { return count == 0; }
 private:
  u8 slot[Size];
  int head;
  int count;
  int drops;
};

static void dump(const char *name, const Ring &r) {
  printf("%s [%d]:", name, r.size());
  for (int i = 0; i < r.size(); ++i) printf(" %d", r[i]);
  printf(" drops %d\n", r.dropped());
}

static Ring filled(int n) {
  Ring r;
  for (int i = 0; i < n; ++i) r += (u8)(i * 3);
  return r;
}

int main() {
  Ring rx;
  (rx += 1) += 2;
  rx += 3;
  dump("rx", rx);
  rx[1] = 20;
  rx[0] += 5;
  ++rx[2];
  dump("rx", rx);
  Ring tx = filled(5);
  tx += rx;
  dump("tx", tx);
  int first = tx.pop();
  printf("pop %d %d\n", first, tx.pop());
  tx += filled(3);
  dump("tx", tx);
  Ring copy(tx);
  copy[0] = 99;
  dump("copy", copy);
  dump("tx", tx);
  const Ring frozen = copy;
  printf("frozen[2] %d empty %d\n", frozen[2], (int)!frozen);
  while (!!copy) copy.pop();
  printf("copy empty %d pop %d\n", (int)!copy, copy.pop());
  Ring arr[2];
  arr[1] += 7;
  arr[0] = arr[1];
  arr[0][0] = 8;
  dump("arr0", arr[0]);
  dump("arr1", arr[1]);
  return 0;
}
