// Class objects declared extern after their definition and before it,
// and static data members defined outside their class without an
// initializer, one of them an array whose bound comes with the definition:
// each is constructed once, by its definition, and destroyed once.
extern "C" int printf(const char *format, ...);

class Lamp {
 public:
  Lamp() : level(1) { printf("lamp %d on\n", level); }
  Lamp(int l) : level(l) { printf("lamp %d on\n", level); }
  ~Lamp() { printf("lamp %d off\n", level); }
  int level;
};

Lamp hall(4);
extern Lamp hall;
extern Lamp porch;
Lamp porch(6);

class Room {
 public:
  static Lamp spare;
  static Lamp pair[];
  static int count;
};
Lamp Room::spare;
Lamp Room::pair[2];
int Room::count;

int main() {
  extern Lamp hall;
  Room::pair[1].level = 3;
  Room::count = (int)(sizeof Room::pair / sizeof Room::pair[0]);
  printf("levels %d %d %d %d, %d in the pair\n", hall.level, porch.level, Room::spare.level, Room::pair[1].level,
         Room::count);
  return 0;
}
