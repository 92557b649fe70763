// A declaration that only defines a named class or an enumeration declares
// no object or function: a storage class, inline, virtual, explicit, const
// or volatile in it is refused, before the body or after it (a word after
// the body is reported at the declaration's end). The forms that keep
// their words are in class_definition_words_kept.c.
inline struct Frame { int length; };          // expect error
static class Timer { int ticks; };            // expect error
const enum Mode { Idle, Busy };               // expect error
extern union Word { int w; char b[2]; };      // expect error
explicit class Probe { int pin; };            // expect error
struct Reading {
  int raw;
} volatile;                                   // expect error
struct Sample {
  int value;
}
const;                                        // expect error

class Device {
  virtual class Inner { int p; };             // expect error
 public:
  int id;
};
