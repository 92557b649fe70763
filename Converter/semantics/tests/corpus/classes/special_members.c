// Constructors and destructors: no return type, no static, not const, no
// copy constructor taking its class by value, a destructor without
// parameters, named after its own class (not another's, nor the enclosing
// class's).
class Typed {
  int m;
public:
  int Typed();   // expect T210
};
class Statics {
  int m;
public:
  static Statics();   // expect T211
};
class Constant {
  int m;
public:
  Constant() const;   // expect T213
};
class ByValue {
  int m;
public:
  ByValue(ByValue other);   // expect T214
};
class DestrTyped {
  int m;
public:
  int ~DestrTyped();   // expect T210 T215
};
class DestrParams {
  int m;
public:
  ~DestrParams(int level);   // expect T215 T216
};
class Fine {
  int m;
public:
  Fine(int v = 0);
  Fine(const Fine &other, int extra = 0);
  ~Fine();
};
class DestrOther {
  int m;
public:
  ~Fine();   // expect T215
  struct Part { ~DestrOther(); };   // expect T215
  ~DestrOther() {}
};
