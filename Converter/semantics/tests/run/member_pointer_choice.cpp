// A console's command table of a UART driver: queries are const member
// functions, commands are not, and the registration is overloaded on the
// two pointer types, so each handler lands in the table its const-ness
// names; data fields are reached through member pointers of their type,
// a const field through a pointer to const.
// sdcc cannot build: member pointers are passed by value ("SDCC cannot pass
// structure ... as function argument")
extern "C" int printf(const char *, ...);

class Uart {
 public:
  Uart() : baud(96), status(0x21), id(7) {}
  int readBaud() const { return baud; }
  int readStatus() const { return status; }
  int reset() { status = 0; return 1; }
  int flush() { status &= 0x0F; return 2; }
  int baud;
  unsigned char status;
  const int id;
};

typedef int (Uart::*Query)() const;
typedef int (Uart::*Command)();

Query queries[4];
Command commands[4];
int queryCount = 0, commandCount = 0;

int enroll(Query q) { queries[queryCount++] = q; return 'q'; }
int enroll(Command c) { commands[commandCount++] = c; return 'c'; }

int field(Uart &u, int Uart::*f) { return u.*f; }
int constant(const Uart &u, const int Uart::*f) { return u.*f; }

int main() {
  printf("%c", enroll(&Uart::readBaud));
  printf("%c", enroll(&Uart::reset));
  printf("%c", enroll(&Uart::readStatus));
  printf("%c\n", enroll(&Uart::flush));
  Uart u;
  const Uart &view = u;
  for (int i = 0; i < queryCount; i++) printf("query %d: %d\n", i, (view.*queries[i])());
  for (int i = commandCount - 1; i >= 0; i--) printf("command %d: %d status %d\n", i, (u.*commands[i])(), u.status);
  unsigned char Uart::*bits = &Uart::status;
  u.*bits = 0x5A;
  printf("baud %d status %d id %d %d\n", field(u, &Uart::baud), u.status, constant(u, &Uart::id),
         constant(u, &Uart::baud));
  return queryCount == 2 && commandCount == 2 ? 0 : 1;
}
