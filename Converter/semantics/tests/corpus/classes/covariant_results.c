// An override may return a pointer or reference to a class derived from
// the one its base function returns (covariant results); the other way
// round, or to an unrelated class, it differs only by its result.
class Part;
class Whole {
public:
  virtual Whole *clone() const { return 0; }
  virtual Whole &self() { return *this; }
  virtual const Whole *view() const { return this; }
  virtual Part *piece() { return 0; }
  virtual Whole *other() { return 0; }
};
class Part : public Whole {
public:
  Part *clone() const { return 0; }
  Part &self() { return *this; }
  const Part *view() const { return this; }
};
class Odd {
public:
  int k;
};
class WrongPiece : public Part { public: Whole *piece() { return 0; } };   // expect T217
class WrongOther : public Part { public: Odd *other() { return 0; } };   // expect T217
