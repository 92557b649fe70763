// A volatile class object is assigned, or assigned from, only by an
// operator= whose parameters take it so: the generated one and one of the
// user's that takes no volatile do not (208). Its members are assigned
// one by one as volatile objects are.
struct Frame {
  int level;
};
struct Kept {
  int level;
  Kept() : level(0) {}
  Kept &operator=(const Kept &other) { level = other.level; return *this; }
};
struct Taking {
  int level;
  void operator=(const volatile Taking &other) volatile { level = other.level; }
};
int main() {
  volatile Frame shared;
  Frame plain = { 1 };
  shared = plain;          // expect T208
  plain = shared;          // expect T208
  volatile Kept kept;
  Kept local;
  kept = local;            // expect T208
  local = kept;            // expect T208
  volatile Taking taking;
  Taking other;
  taking = other;
  other = taking;
  shared.level = plain.level;
  plain.level = shared.level;
  return plain.level + local.level;
}
