// Member pointers taken inside member functions: &C::m names the member
// itself there too, for functions declared before and after the body,
// virtual functions, data members and members of a base.
// sdcc cannot build: functions return member-pointer records by value
// ("Function cannot return aggregate")
extern "C" int printf(const char *, ...);

class Base {
public:
  Base() : level(1) {}
  virtual ~Base() {}
  virtual int describe() { return 10 + level; }
  int level;
};

typedef int (Base::*Describer)();

class Light : public Base {
public:
  Light() : state_(&Light::on), count_(0) { level = 2; }
  void step() { (this->*state_)(); }
  Describer pickDescribe() { return &Base::describe; }
  int Base::*pickLevel() { return &Base::level; }
  int Light::*pickCount() { return &Light::count_; }
  int describe() { return 20 + level; }

private:
  void on() {
    printf("on %d\n", count_);
    ++count_;
    state_ = &Light::off;
  }
  void off() {
    printf("off %d\n", count_);
    ++count_;
    state_ = &Light::on;
  }
  void (Light::*state_)();
  int count_;
};

int main() {
  Light light;
  for (int i = 0; i < 3; ++i) light.step();
  Base &base = light;
  Describer describe = light.pickDescribe();
  int Base::*level = light.pickLevel();
  int Light::*count = light.pickCount();
  printf("describe %d level %d count %d\n", (base.*describe)(), base.*level, light.*count);
  light.*count = 7;
  light.step();
  return 0;
}
