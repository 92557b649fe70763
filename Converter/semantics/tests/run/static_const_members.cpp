// A slot allocator whose sizes are static const members initialised in
// the class: array bounds of members, locals and loops; a bound computed
// from an earlier member and an enumerator; a member initialised "= 0";
// one also defined outside the class and bound to a reference; the values
// read through the class and through an object.
extern "C" int printf(const char *, ...);

class SlotPool {
 public:
  enum { Banks = 2 };
  static const int Slots = 5;
  static const int Total = Slots * Banks;
  static const int First = 0;
  static const unsigned char Marker = 0xA5;
  SlotPool() : count(0) {
    for (int i = First; i < Total; ++i) used[i] = 0;
  }
  int take() {
    for (int i = First; i < Total; ++i)
      if (!used[i]) {
        used[i] = Marker;
        ++count;
        return i;
      }
    return -1;
  }
  void give(int i) {
    if (i >= First && i < Total && used[i]) {
      used[i] = 0;
      --count;
    }
  }
  int inUse() const { return count; }
 private:
  unsigned char used[Total];
  int count;
};

const int SlotPool::Slots;

static int readBound(const int &bound) { return bound + 1; }

int main() {
  SlotPool pool;
  int got[SlotPool::Total + 1];
  int n = 0;
  for (;;) {
    int slot = pool.take();
    got[n++] = slot;
    if (slot < 0) break;
  }
  printf("took %d in use %d last %d\n", n - 1, pool.inUse(), got[n - 2]);
  pool.give(3);
  pool.give(7);
  int inUse = pool.inUse();
  int next = pool.take();
  printf("after give %d next %d\n", inUse, next);
  printf("slots %d total %d first %d marker %d\n", SlotPool::Slots, SlotPool::Total, SlotPool::First,
         (int)SlotPool::Marker);
  printf("by reference %d\n", readBound(SlotPool::Slots));
  return 0;
}
