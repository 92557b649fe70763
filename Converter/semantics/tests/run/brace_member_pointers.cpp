// Brace tables whose rows hold a pointer to a member function between
// other members (in C the pointer is a record, so the members after it
// must keep their places), constant and not, of the file and of a
// function; and a constant table of a class with a destructor, ended when
// the program ends.
extern "C" int printf(const char *, ...);

struct Motor {
  int speed;
  void faster(int by) { speed += by; }
  void slower(int by) { speed -= by; }
};
typedef void (Motor::*Command)(int);

struct Row {
  int step;
  Command command;
  const char *name;
  int amount;
};

const Row program[] = {
    {1, &Motor::faster, "faster", 5},
    {2, &Motor::slower, "slower", 2},
    {3, &Motor::faster, "faster", 7},
};

struct Noisy {
  int id;
  ~Noisy() { printf("end %d\n", id); }
};
const Noisy noisy[2] = {{1}, {2}};

int main() {
  Motor m;
  m.speed = 0;
  for (int i = 0; i < 3; ++i) {
    const Row &r = program[i];
    (m.*r.command)(r.amount);
    printf("%d %s %d -> %d\n", r.step, r.name, r.amount, m.speed);
  }
  Row local[2] = {{4, &Motor::slower, "slower", 1}, {5, &Motor::faster, "faster", 3}};
  for (int i = 0; i < 2; ++i) {
    (m.*local[i].command)(local[i].amount);
    printf("%d %s %d -> %d\n", local[i].step, local[i].name, local[i].amount, m.speed);
  }
  printf("noisy %d %d\n", noisy[0].id, noisy[1].id);
  return m.speed;
}
