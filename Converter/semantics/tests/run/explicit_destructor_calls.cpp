// Destructors called by name: a pool that constructs its objects with a
// placement new and ends them with p->~T() before reusing the slot, a
// virtual destructor called through a base pointer (the dynamic class's
// runs), the qualified forms (x.T::~T() runs T's own even when it is
// virtual), a typedef of a class, and the destructor "call" of a typedef'd
// scalar, which ends nothing but still evaluates its object.
extern "C" int printf(const char *, ...);
#ifdef __GNUG__
typedef __SIZE_TYPE__ alloc_size;
#else
typedef unsigned int alloc_size;
#endif

void *operator new(alloc_size, void *where) { return where; }

class Slot {
 public:
  Slot(int i) : id(i) { printf("make %d\n", id); }
  ~Slot() { printf("end %d\n", id); }
  int id;
};

class Pool {
 public:
  Pool() : used(0) {}
  Slot *take(int id) {
    Slot *s = new (&store[used].align) Slot(id);
    ++used;
    return s;
  }
  void release(Slot *s) {
    s->~Slot();
    --used;
  }
  int used;

 private:
  union Cell {
    long align;
    char bytes[sizeof(Slot)];
  } store[4];
};

class Base {
 public:
  Base(int k) : key(k) {}
  virtual ~Base() { printf("~Base %d\n", key); }
  int key;
};

class Derived : public Base {
 public:
  Derived(int k) : Base(k) {}
  ~Derived() { printf("~Derived %d\n", key); }
};

typedef Slot SlotAlias;
typedef int Count;
typedef const long Wide;

int calls = 0;
Count *counted(Count *p) {
  ++calls;
  return p;
}

int main() {
  Pool pool;
  Slot *a = pool.take(1);
  Slot *b = pool.take(2);
  pool.release(b);
  b = pool.take(3);
  printf("used %d ids %d %d\n", pool.used, a->id, b->id);
  pool.release(b);
  pool.release(a);

  union {
    long align;
    char bytes[sizeof(Derived)];
  } cell;
  Base *base = new (&cell.align) Derived(7);
  base->~Base();
  Derived *d = new (&cell.align) Derived(8);
  d->Base::~Base();
  d = new (&cell.align) Derived(9);
  (*d).~Derived();

  Slot local(4);
  local.~SlotAlias();
  Slot *again = new (&local) Slot(5);
  local.Slot::~Slot();
  again = new (&local) Slot(6);
  printf("again %d\n", again->id);

  Count n = 3;
  Count *np = &n;
  n.~Count();
  np->~Count();
  counted(np)->~Count();
  Wide w = 5L;
  w.~Wide();
  printf("n %d calls %d w %d\n", n, calls, (int)w);
  return 0;
}
