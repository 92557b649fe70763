// The declarations both files of the program include.
class Link {
 public:
  Link(int weight);
  int twice() const;

 private:
  int weight;
};
int combined(const Link &a, const Link &b);
