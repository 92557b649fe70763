// A member pointer is a record, not a number: a cast takes it to no
// integer nor an integer to it, save a null constant, and a pointer to a
// data member and one to a member function do not convert into each other
// (302; 300 for a data member named where a member function is asked).
// A cast to bool tests it, as a condition does.
struct Reg {
  int level;
  int read() { return level; }
};
int main() {
  int Reg::*field = &Reg::level;
  int (Reg::*reader)() = &Reg::read;
  long asLong = (long)field;                  // expect T302
  int asInt = (int)reader;                    // expect T302
  char asChar = (char)&Reg::level;            // expect T302
  int Reg::*fromInt = (int Reg::*)5;          // expect T302
  int Reg::*fromReader = (int Reg::*)reader;  // expect T302
  int (Reg::*fromField)() = (int (Reg::*)())field;  // expect T300
  int Reg::*none = (int Reg::*)0;
  int (Reg::*noReader)() = (int (Reg::*)())0;
  bool set = (bool)reader;
  bool fieldSet = bool(field);
  return set + fieldSet + (none == 0) + (noReader == 0);
}
