// A member function declared below an inline body hides an outer type of
// its name in that body: "u8 hi = 3;" is no declaration there.
typedef unsigned char u8;
struct Sensor {
  int sample() { u8 hi = 3; return hi; }  // expect error
  int u8() const;
};
