// A string class as a small device's message layer would keep it: the
// characters on the heap in a buffer grown with new[] and given back with
// delete[], a copy constructor, an assignment that survives assigning a
// string to itself, += of strings and of characters, + returning a new
// string by value, == and != , [] giving a reference to a character, a
// conversion to const char * for printf, strings held in arrays and
// passed by value and by reference. Every buffer is counted: the trace
// ends with as many released as were taken.
extern "C" int printf(const char *, ...);

// Buffers taken and given back, and the bytes they held.
struct Heap {
  static int taken;
  static int released;
  static int bytes;
  static char *take(int size) {
    ++taken;
    bytes += size;
    return new char[size];
  }
  static void release(char *buffer, int size) {
    if (!buffer) return;
    ++released;
    bytes -= size;
    delete[] buffer;
  }
  static void show(const char *when) {
    printf("%s: taken %d released %d live %d bytes %d\n", when, taken, released, taken - released, bytes);
  }
};
int Heap::taken = 0;
int Heap::released = 0;
int Heap::bytes = 0;

int lengthOf(const char *s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

class String {
public:
  String() : text_(0), length_(0), capacity_(0) { reserve(1); }
  String(const char *s) : text_(0), length_(0), capacity_(0) {
    int n = lengthOf(s);
    reserve(n + 1);
    copyIn(s, n);
  }
  String(char c, int count) : text_(0), length_(0), capacity_(0) {
    reserve(count + 1);
    for (int i = 0; i < count; ++i) text_[i] = c;
    length_ = count;
    text_[length_] = 0;
  }
  String(const String &other) : text_(0), length_(0), capacity_(0) {
    reserve(other.length_ + 1);
    copyIn(other.text_, other.length_);
    ++copies;
  }
  ~String() { Heap::release(text_, capacity_); }

  String &operator=(const String &other) {
    if (this == &other) {
      printf("  (self-assignment of \"%s\" left alone)\n", text_);
      return *this;
    }
    if (other.length_ + 1 > capacity_) {
      // A new buffer of the right size: the old one is no use.
      Heap::release(text_, capacity_);
      text_ = 0;
      length_ = 0;
      capacity_ = 0;
      reserve(other.length_ + 1);
    }
    copyIn(other.text_, other.length_);
    return *this;
  }
  String &operator+=(const String &other) {
    // Through a copy of the length: other may be this string itself.
    int added = other.length_;
    reserve(length_ + added + 1);
    for (int i = 0; i < added; ++i) text_[length_ + i] = other.text_[i];
    length_ += added;
    text_[length_] = 0;
    return *this;
  }
  String &operator+=(char c) {
    reserve(length_ + 2);
    text_[length_++] = c;
    text_[length_] = 0;
    return *this;
  }
  String operator+(const String &other) const {
    String sum(*this);
    sum += other;
    return sum;
  }

  char &operator[](int i) { return text_[i]; }
  char operator[](int i) const { return text_[i]; }
  operator const char *() const { return text_; }

  int length() const { return length_; }
  int capacity() const { return capacity_; }
  bool operator==(const String &other) const {
    if (length_ != other.length_) return false;
    for (int i = 0; i < length_; ++i)
      if (text_[i] != other.text_[i]) return false;
    return true;
  }
  bool operator!=(const String &other) const { return !(*this == other); }

  // The first place of c at or after from, or -1.
  int find(char c, int from) const {
    for (int i = from; i < length_; ++i)
      if (text_[i] == c) return i;
    return -1;
  }
  String part(int from, int count) const {
    String s;
    for (int i = 0; i < count && from + i < length_; ++i) s += text_[from + i];
    return s;
  }
  void upper() {
    for (int i = 0; i < length_; ++i)
      if (text_[i] >= 'a' && text_[i] <= 'z') text_[i] = text_[i] - 'a' + 'A';
  }

  static int copies;

private:
  // At least size bytes, doubling from 8; the characters move along.
  void reserve(int size) {
    if (size <= capacity_) return;
    int wanted = capacity_ ? capacity_ : 8;
    while (wanted < size) wanted *= 2;
    char *grown = Heap::take(wanted);
    for (int i = 0; i < length_; ++i) grown[i] = text_[i];
    grown[length_] = 0;
    Heap::release(text_, capacity_);
    text_ = grown;
    capacity_ = wanted;
  }
  void copyIn(const char *s, int n) {
    for (int i = 0; i < n; ++i) text_[i] = s[i];
    length_ = n;
    text_[n] = 0;
  }

  char *text_;
  int length_;
  int capacity_;
};
int String::copies = 0;

// By value: the callee has a copy of its own to change.
String shouted(String s) {
  s.upper();
  s += '!';
  return s;
}

// By reference: the caller's string grows.
void appendNumber(String &s, int n) {
  if (n < 0) {
    s += '-';
    n = -n;
  }
  char digits[6];
  int count = 0;
  do {
    digits[count++] = (char)('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) s += digits[--count];
}

int countOf(const String &s, char c) {
  int n = 0;
  for (int i = s.find(c, 0); i >= 0; i = s.find(c, i + 1)) ++n;
  return n;
}

// A line of "key=value" fields split at the separators, each field a string
// of an array the caller owns; returns the number of fields.
int split(const String &line, char separator, String *fields, int most) {
  int count = 0;
  int from = 0;
  while (count < most) {
    int at = line.find(separator, from);
    int end = at < 0 ? line.length() : at;
    fields[count++] = line.part(from, end - from);
    if (at < 0) break;
    from = at + 1;
  }
  return count;
}

void show(const char *label, const String &s) { printf("%s \"%s\" (%d of %d)\n", label, (const char *)s, s.length(), s.capacity()); }

int main() {
  {
    String hello("hello");
    String world("world");
    show("hello", hello);
    show("world", world);
    String greeting = hello + String(", ") + world;
    show("greeting", greeting);
    greeting += '.';
    show("with stop", greeting);
    greeting[0] = 'H';
    show("capital", greeting);
    printf("char 4 '%c', const char 1 '%c'\n", greeting[4], ((const String &)greeting)[1]);
    Heap::show("greeting");
  }
  {
    String a("abc");
    String b(a);
    printf("copy equal %d, differs %d\n", a == b, a != b);
    b[1] = 'X';
    printf("after change: a \"%s\" b \"%s\" equal %d\n", (const char *)a, (const char *)b, a == b);
    a = a;
    b = b;
    a = "a much longer string than before";
    show("grown", a);
    a = b;
    show("assigned back", a);
    a += a;
    show("doubled", a);
    Heap::show("copies");
  }
  {
    String names[3];
    names[0] = "alpha";
    names[1] = String('z', 3);
    names[2] = shouted(names[0]);
    for (int i = 0; i < 3; ++i) show("name", names[i]);
    String line("rate=9600,bits=8,parity=none,stop=1");
    String fields[6];
    int n = split(line, ',', fields, 6);
    printf("%d fields, %d '=' in the line\n", n, countOf(line, '='));
    for (int i = 0; i < n; ++i) {
      int eq = fields[i].find('=', 0);
      String key = fields[i].part(0, eq);
      String value = fields[i].part(eq + 1, fields[i].length());
      printf("  %s -> %s\n", (const char *)key, (const char *)value);
    }
    String report("count ");
    appendNumber(report, n);
    report += String(", offset ");
    appendNumber(report, -273);
    show("report", report);
    Heap::show("arrays");
  }
  {
    // Strings on the heap, one at a time and as an array.
    String *one = new String("kept on the heap");
    String *many = new String[4];
    for (int i = 0; i < 4; ++i) {
      many[i] = *one;
      appendNumber(many[i], i);
    }
    show("one", *one);
    show("last", many[3]);
    delete one;
    delete[] many;
    Heap::show("heap");
  }
  Heap::show("end");
  printf("copies %d\n", String::copies);
  return Heap::taken == Heap::released && Heap::bytes == 0 ? 0 : 1;
}
