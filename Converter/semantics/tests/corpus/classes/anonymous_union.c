// An anonymous union in a class is held by a generated member.
class Holder {
public:
  union { int i; char c; };
  int j;
};
