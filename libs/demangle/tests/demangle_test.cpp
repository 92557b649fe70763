// `demangle` on the forms the encoders make, the texts it gives, the
// readings decided for ambiguous codes and the names it refuses.
#include <gtest/gtest.h>

#include <string>

#include "common/mangling/Mangling.h"
#include "libs/demangle/Demangle.h"

namespace {

// The text of `demangle`, or "<none>" when it refuses the name.
std::string Demangled(const std::string& name) {
  // `demangle` takes a count and an array of strings and reads the name from the second, so the
  // first can stay empty.
  const char* in[2] = {"", name.c_str()};
  char out[256];
  int length = demangle(2, in, out, sizeof out);
  if (length <= 0) {
    // `out` starts uninitialised, so the zero has to come from `demangle` itself: a refusal also
    // leaves an empty text behind.
    EXPECT_EQ(out[0], '\0') << name;
    return "<none>";
  }
  // The size counted up to the terminator must equal the returned length, which excludes that
  // terminator.
  EXPECT_EQ(std::string(out).size(), static_cast<std::size_t>(length)) << name;
  return out;
}

// `name` is the mangled input, `text` the exact output expected for it.
struct Case {
  const char* name;
  const char* text;
};

}  // namespace

// A function name is the base name, "__", the qualifier letters, the class path, then F and the
// parameter codes. In "get__C3FooFi" these are get, C for const, 3Foo and Fi. R prints as a
// trailing "interrupt", while the S of a static member leaves no trace in the text. A destructor
// takes the last name of the path: Q25Outer5Inner gives ~Inner.
TEST(Demangle, FunctionForms) {
  const Case cases[] = {
      {"get__C3FooFi", "Foo::get(int) const"},
      {"get__CV3FooFi", "Foo::get(int) const volatile"},
      {"get__V3FooFv", "Foo::get() volatile"},
      {"get__3FooSFi", "Foo::get(int)"},
      {"isr__RFv", "isr() interrupt"},
      {"tick__CR5TimerFv", "Timer::tick() const interrupt"},
      {"f__Fi", "f(int)"},
      {"f__Fie", "f(int, ...)"},
      {"m__Q25Outer5InnerFPcUlSc", "Outer::Inner::m(char*, unsigned long, signed char)"},
      {"m__Q_12_1a1b1c1d1e1f1g1h1i1j1k1lFv", "a::b::c::d::e::f::g::h::i::j::k::l::m()"},
      {"start__5MotorFi", "Motor::start(int)"},
      {"__ct__3FooFi", "Foo::Foo(int)"},
      {"__dt__Q25Outer5InnerFv", "Outer::Inner::~Inner()"},
      {"__opi__3FooFv", "Foo::operator int()"},
      {"__opPCc__3FooFv", "Foo::operator char const*()"},
      {"__apl__3FooFRC3Foo", "Foo::operator+=(Foo const&)"},
      {"__pl__FRC3FooRC3Foo", "operator+(Foo const&, Foo const&)"},
      {"__cl__3FooFv", "Foo::operator()()"},
      {"__vc__3FooFi", "Foo::operator[](int)"},
      {"__nwa__3FooSFUl", "Foo::operator new[](unsigned long)"},
      {"__dl__3FooSFPv", "Foo::operator delete(void*)"},
      {"__rm__3FooFi", "Foo::operator->*(int)"},
      {"__d__3FooFi", "Foo::operator.(int)"},
      // Names with digits, underscores and "__" inside.
      {"get__x2__3FooFi", "Foo::get__x2(int)"},
      {"f___Fi", "f_(int)"},
      {"_f__Fv", "_f()"},
  };
  // `EXPECT_EQ` goes on after a mismatch, so one run lists the failing rows by their mangled
  // names.
  for (const Case& c : cases) EXPECT_EQ(Demangled(c.name), c.text) << c.name;
}

// Codes read from the outside in, while the text grows around the declarator: PA10_A20_i is a
// pointer to 10 arrays of 20 ints. A qualifier applies to what follows it, so PCi would be a
// pointer to const, but CPi is the const pointer `int* const`. In PM1XFPC1Xl_i the first
// parameter, PC1X, is the object pointer: it is not listed and gives the trailing const instead.
TEST(Demangle, TypeTexts) {
  const Case cases[] = {
      {"f__FPFl_i", "f(int (*)(long))"},
      {"f__FPO3Foo_i", "f(int Foo::*)"},
      {"f__FPA10_i", "f(int (*) [10])"},
      {"f__FPA10_A20_i", "f(int (*) [10][20])"},
      {"f__FRA3_i", "f(int (&) [3])"},
      {"f__FPFi_PFl_i", "f(int (*(*)(int))(long))"},
      {"f__FPCPCc", "f(char const* const*)"},
      {"f__FPCPFl_i", "f(int (* const*)(long))"},
      {"f__FPM1XFPC1Xl_i", "f(int (X::*)(long) const)"},
      {"f__FPM1XFPCV1Xl_i", "f(int (X::*)(long) const volatile)"},
      {"f__FPM1XFv_i", "f(int (X::*)())"},
      {"f__FPO1X_PFl_i", "f(int (* X::*)(long))"},
      {"f__FPO1X_Pi", "f(int* X::*)"},
      {"f__FPA10_PFv_v", "f(void (* (*) [10])())"},
      {"f__FPCYi", "f(int const xdata*)"},
      {"f__FPXcPZcPWcPJcPHcPKc", "f(char bdata*, char pdata*, char idata*, char code*, char far*, char near*)"},
      {"f__FghjkbfdldUsUiUc", "f(bit, sbit, sfr, sfr16, bool, float, double, long double, unsigned short, "
                               "unsigned int, unsigned char)"},
      {"f__FSsSiSl", "f(short, int, long)"},
      {"f__FPVi", "f(int volatile*)"},
      {"f__FCPi", "f(int* const)"},
      {"f__F3Foo", "f(Foo)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Demangled(c.name), c.text) << c.name;
}

// File and library names are escaped: "__" stands for '_', "_0" for a space, "_1" for '.', "_d"
// for '-' and "_x" with two hex digits for that character. So lib__x_02 reads as "lib_x 2" and
// my_x3afile_1cpp as "my:file.cpp". The number that closes a `_1ls` name is dropped, and the split
// falls at the last "__", so a__b__12 gives a__b.
TEST(Demangle, DataAndGeneratedNames) {
  const Case cases[] = {
      {"_1smcount__3Foo", "Foo::count"},
      {"_1smn__x__Q25Outer5Inner", "Outer::Inner::n__x"},
      {"_1lsn__7", "n"},
      {"_1lsa__b__12", "a__b"},
      {"_0motor", "motor"},
      {"__156765__x", "x"},
      {"_2initializer", "program initialiser"},
      {"_2cleaner", "program clean-up"},
      {"_2init_module_my_dfile_1cpp", "module initialiser (my-file.cpp)"},
      {"_2destr_module_main_1cpp", "module clean-up (main.cpp)"},
      {"_2init_module_my_x3afile_1cpp", "module initialiser (my:file.cpp)"},
      {"_2init_module_src_x2fm_1cpp", "module initialiser (src/m.cpp)"},
      {"_2init_lib_lib__x_02", "library initialiser (lib_x 2)"},
      {"_2destr_lib_lib__x_02", "library clean-up (lib_x 2)"},
      {"3Foo", "Foo"},
      {"Q25Outer5Inner", "Outer::Inner"},
  };
  for (const Case& c : cases) EXPECT_EQ(Demangled(c.name), c.text) << c.name;
}

TEST(Demangle, HashPrefixOnlyWhenTheDigitsMatch) {
  using mangling::hashDigits;
  // The digits are written out here, which pins the hash value itself; the lines below take them
  // from the encoder's own `hashDigits`.
  EXPECT_EQ(Demangled("_63_f__Fi"), "f(int)");
  EXPECT_EQ(Demangled("_" + hashDigits("get__C3FooFi") + "_get__C3FooFi"), "Foo::get(int) const");
  // A tag name whose leading "_" the rewriter removed.
  EXPECT_EQ(Demangled(hashDigits("3Foo") + "_3Foo"), "Foo");
  // A type name may carry the prefix too, here with its leading underscore in place.
  EXPECT_EQ(Demangled("_" + hashDigits("3Foo") + "_3Foo"), "Foo");
  // Wrong digits: not a prefix; the whole name is then no mangled name.
  EXPECT_EQ(Demangled("_62_f__Fi"), "_62_f(int)");
  // With the wrong digits the text is read whole, and "_62_x" has no signature that would make it
  // a function.
  EXPECT_EQ(Demangled("_62_x"), "<none>");
  // Digits with nothing after the second underscore are refused as well.
  EXPECT_EQ(Demangled("_6_"), "<none>");
}

TEST(Demangle, DecidedReadingsOfAmbiguousCodes) {
  // The encodings of f(long, double) and f(long double) are the same text.
  EXPECT_EQ(mangling::freeFunctionName("f", "l" "d", false), mangling::freeFunctionName("f", "ld", false));
  // A plain l followed by d is taken as one long double, even behind a pointer or as a function
  // result. After U or S the l is already used up, so Uld is unsigned long and then double.
  const Case cases[] = {
      {"f__Fld", "f(long double)"},
      {"f__FPld", "f(long double*)"},
      {"f__FPFv_ld", "f(long double (*)())"},
      {"f__FUld", "f(unsigned long, double)"},
      {"f__FSld", "f(long, double)"},
      {"f__FPM1XFv_i", "f(int (X::*)())"},  // also the reading of a const member without parameters
  };
  for (const Case& c : cases) EXPECT_EQ(Demangled(c.name), c.text) << c.name;
}

// Some of the rules behind the list: v must stand alone, so Fvi and Fiv fail; e needs a parameter
// before it; 3Fo promises three characters and has two; a constructor or destructor needs a class;
// and the object pointer of a member function must name the class of the member pointer, which P1Y
// behind M1X does not.
TEST(Demangle, RefusedNames) {
  for (const char* name : {"", "main", "counter", "_MAIN", "Q9", "Q0", "Q_5_1a", "99999999Foo", "3Fo",
                           "f__FA99999999999_i", "f__F", "f__Fvi", "f__Fe", "f__Fiv", "f__FPM1XFP1Yl_i",
                           "f__FPM1XFP1X_i", "get__C3Foo", "get__CFi", "__ct__Fv", "__dt__Fv", "__opq__3FooFv",
                           "a b__Fi", "1x__Fi", "_1sm__3Foo", "_1smx__", "_1lsx__y", "_2init_module_",
                           "_2init_module_A", "_2init_lib_x_z", "__156765__", "_0", "__Fi"})
    EXPECT_EQ(Demangled(name), "<none>") << name;
}

TEST(Demangle, CallContract) {
  // The buffer starts with text, so the check for a zero first byte shows that the failing call
  // cleared it.
  char out[256] = "junk";
  const char* in[2] = {"", "f__Fi"};
  EXPECT_EQ(demangle(1, in, out, sizeof out), 0);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(demangle(2, in, nullptr, 256), 0);
  EXPECT_EQ(demangle(2, in, out, 0), 0);
  // A text that does not fit the caller's buffer is refused, not cut.
  char small[6] = "xxxxx";
  // "f(int)" has 6 characters and needs 7 bytes with its terminator, one more than this buffer
  // has.
  EXPECT_EQ(demangle(2, in, small, sizeof small), 0);
  EXPECT_EQ(small[0], '\0');
  // The refused call changes the first byte alone; no part of the text is left behind it.
  EXPECT_EQ(std::string(small + 1), "xxxx");
  EXPECT_EQ(demangle(2, in, out, sizeof out), 6);
  EXPECT_STREQ(out, "f(int)");
}

TEST(Demangle, TextsBeyond255AreRefused) {
  std::string name(250, 'a');
  EXPECT_EQ(Demangled(name + "__Fv"), name + "()");  // 252 characters
  EXPECT_EQ(Demangled(name + "__Fii"), "<none>");   // 258
  // 253 letters and "()" make 255 characters, which with the terminator fill the 256 bytes
  // exactly. One letter more is refused.
  std::string exact(253, 'b');
  EXPECT_EQ(Demangled(exact + "__Fv"), exact + "()");
  EXPECT_EQ(Demangled(exact + "b__Fv"), "<none>");
}
