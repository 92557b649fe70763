// A name after "A::" is a member of A or of its bases, never a name that
// only a scope outside A declares.
class Lamp { public: int level; };
class Room { public: static int count; typedef int Count; };
class Hall : public Room { public: struct Door { int open; }; };

Lamp::Room spare;          // expect error
int Lamp::Room::count;     // expect error
Hall::Count doors = 2;
Hall::Door front;
Room::Count rooms = 1;
int Room::count = 0;

int main() {
  Lamp::Room other;        // expect error
  Hall::Lamp lamp;         // expect error
  return front.open + doors + rooms;
}
