// The demangled texts against GNU c++filt: each declaration below is
// compiled as C++ with g++, its symbol is listed with nm and demangled with
// c++filt, and `demangle` of our encoding of the same declaration must give
// that text character for character.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/mangling/Mangling.h"
#include "debug/loader/tests/RunProgram.h"
#include "libs/demangle/Demangle.h"

using namespace mangling;

namespace {

// One table drives both sides of the comparison: its declarations become a source file that the
// GNU tools turn into reference texts, and its mangled names go straight to `demangle`. The stages
// hand over through files in a temporary folder, decls.cpp to decls.o to symbols.txt to
// demangled.txt, so their order is fixed and a failing stage ends the test. The last loop picks
// the reference line for a row by searching for its key, then compares. The declaration and the
// encoding in a row are written by hand and must describe the same function.
struct Case {
  // Searched for in the printed text, so it is spelled as c++filt prints it. "Foo(" includes the
  // parenthesis because the class name alone would also match the qualifier of the other members.
  const char* key;          // the function's name, unique in the file
  const char* declaration;  // C++ source defining it
  // Holds no result type: a row may return int or Foo& and still be encoded through a void
  // function, since the text of an ordinary function shows just its parameters.
  std::string mangled;      // our encoding of the same declaration
};

TypeDesc T(Primitive p) { return primitiveType(p); }
// Adds const at the outermost level. f6 needs both positions: `pointerTo(Const(x))` is a pointer
// to const, `Const(pointerTo(x))` a const pointer.
TypeDesc Const(TypeDesc t) { return qualifiedType(std::move(t), true, false); }

// The void result is a filler that `functionType` needs; `parameterTypeCode` takes the parameter
// codes from it. The final false means no interrupt function.
std::string Free(const char* name, std::vector<TypeDesc> parameters) {
  return freeFunctionName(name, parameterTypeCode(functionType(T(Primitive::Void), std::move(parameters))), false);
}

// `owner` is an encoded class path such as "3Foo" or "Q25Outer5Inner", not a plain class name. The
// last two flags, volatile and interrupt, stay off.
std::string Member(const char* owner, const char* name, std::vector<TypeDesc> parameters, bool isConst = false) {
  return memberFunctionName(owner, name, parameterTypeCode(functionType(T(Primitive::Void), std::move(parameters))),
                            isConst, false, false);
}

std::string Demangled(const std::string& name) {
  const char* in[2] = {"", name.c_str()};
  char out[256];
  return demangle(2, in, out, sizeof out) > 0 ? std::string(out) : std::string("<none>");
}

}  // namespace

TEST(DemangleAgainstCxxFilt, SameTextForTheSameDeclaration) {
  TypeDesc foo = classType("3Foo"), x = classType("1X");
  // The result comes first, then the parameters: this is int(long), which f1 wraps in a pointer to
  // get `int (*)(long)`.
  TypeDesc longToInt = functionType(T(Primitive::Int), {T(Primitive::Long)});
  // The nested calls follow the declaration from the name outwards. For f11, `int* (*)[10][20]`,
  // the pointer is outermost, then the array of 10, then the array of 20, then the `int*` element.
  // `operator new[]` and `operator delete` use the static encoder because C++ makes them static
  // members even without the keyword. A new member row also needs its declaration in the struct
  // text written below, or g++ rejects the source.
  std::vector<Case> cases = {
      {"get", "int Foo::get(int) const { return 0; }", Member("3Foo", "get", {T(Primitive::Int)}, true)},
      {"m", "void Outer::Inner::m(char*, unsigned long, signed char) {}",
       Member("Q25Outer5Inner", "m", {pointerTo(T(Primitive::Char)), T(Primitive::UnsignedLong), T(Primitive::SignedChar)})},
      {"operator int", "Foo::operator int() { return 0; }", Member("3Foo", conversionBaseName("i").c_str(), {})},
      {"operator+=", "Foo& Foo::operator+=(Foo const&) { return *this; }",
       Member("3Foo", "__apl", {referenceTo(Const(foo))})},
      {"operator()", "void Foo::operator()() {}", Member("3Foo", "__cl", {})},
      {"operator[]", "void Foo::operator[](int) {}", Member("3Foo", "__vc", {T(Primitive::Int)})},
      {"operator<", "bool Foo::operator<(int) { return 0; }", Member("3Foo", "__lt", {T(Primitive::Int)})},
      {"operator->*", "bool Foo::operator->*(int) { return 0; }", Member("3Foo", "__rm", {T(Primitive::Int)})},
      {"operator,", "bool Foo::operator,(int) { return 0; }", Member("3Foo", "__cm", {T(Primitive::Int)})},
      {"operator new[]", "void* Foo::operator new[](unsigned long) { return new char; }",
       staticMemberFunctionName("3Foo", "__nwa", "Ul", false, false, false)},
      {"operator delete", "void Foo::operator delete(void*) {}",
       staticMemberFunctionName("3Foo", "__dl", "Pv", false, false, false)},
      {"operator char const*", "Foo::operator char const*() { return 0; }",
       Member("3Foo", conversionBaseName("PCc").c_str(), {})},
      {"Foo(", "Foo::Foo(int) {}", Member("3Foo", "__ct", {T(Primitive::Int)})},
      {"~Foo", "Foo::~Foo() {}", Member("3Foo", "__dt", {})},
      {"st", "void Foo::st(int) {}", staticMemberFunctionName("3Foo", "st", "i", false, false, false)},
      {"f1", "void f1(int (*)(long)) {}", Free("f1", {pointerTo(longToInt)})},
      {"f2", "void f2(int X::*) {}", Free("f2", {memberPointer("1X", T(Primitive::Int))})},
      {"f3", "void f3(int (*)[10]) {}", Free("f3", {pointerTo(arrayOf(T(Primitive::Int), 10))})},
      {"f4", "void f4(int, ...) {}", Free("f4", {T(Primitive::Int), T(Primitive::Ellipsis)})},
      {"f5", "void f5(int (*(*)(int))(long)) {}",
       Free("f5", {pointerTo(functionType(pointerTo(longToInt), {T(Primitive::Int)}))})},
      {"f6", "void f6(char const* const*) {}", Free("f6", {pointerTo(Const(pointerTo(Const(T(Primitive::Char)))))})},
      {"f7", "void f7(int (X::*)(long) const) {}",
       Free("f7", {memberPointer("1X", memberFunctionType("1X", true, false, T(Primitive::Int), {T(Primitive::Long)}))})},
      {"f8", "void f8(int (*X::*)(long)) {}", Free("f8", {memberPointer("1X", pointerTo(longToInt))})},
      {"f9", "void f9(int (&)[3]) {}", Free("f9", {referenceTo(arrayOf(T(Primitive::Int), 3))})},
      {"f10", "void f10(void (*(*)[10])()) {}",
       Free("f10", {pointerTo(arrayOf(pointerTo(functionType(T(Primitive::Void), {})), 10))})},
      {"f11", "void f11(int* (*)[10][20]) {}",
       Free("f11", {pointerTo(arrayOf(arrayOf(pointerTo(T(Primitive::Int)), 20), 10))})},
      {"f12", "void f12(int (*(X::*)(long))(char)) {}",
       Free("f12", {memberPointer("1X", memberFunctionType("1X", false, false,
                                                           pointerTo(functionType(T(Primitive::Int), {T(Primitive::Char)})),
                                                           {T(Primitive::Long)}))})},
      {"f13", "void f13(short, unsigned short, unsigned int, long double, bool, float, double, unsigned char) {}",
       Free("f13", {T(Primitive::Short), T(Primitive::UnsignedShort), T(Primitive::UnsignedInt), T(Primitive::LongDouble),
                    T(Primitive::Bool), T(Primitive::Float), T(Primitive::Double), T(Primitive::UnsignedChar)})},
      {"f14", "void f14(int volatile*, Foo const volatile&) {}",
       Free("f14", {pointerTo(qualifiedType(T(Primitive::Int), false, true)), referenceTo(qualifiedType(foo, true, true))})},
      {"f15", "void f15(int (* const*)(long)) {}", Free("f15", {pointerTo(Const(pointerTo(longToInt)))})},
      {"f16", "void f16(int* X::*) {}", Free("f16", {memberPointer("1X", pointerTo(T(Primitive::Int)))})},
      {"f17", "void f17(int (X::*)[10]) {}", Free("f17", {memberPointer("1X", arrayOf(T(Primitive::Int), 10))})},
      {"f18", "void f18(int (*&)(long)) {}", Free("f18", {referenceTo(pointerTo(longToInt))})},
      {"f19", "void f19(void (*)()) {}", Free("f19", {pointerTo(functionType(T(Primitive::Void), {}))})},
      {"f20", "void f20(int (X::* const*)(long)) {}",
       Free("f20", {pointerTo(Const(memberPointer("1X", memberFunctionType("1X", false, false, T(Primitive::Int),
                                                                          {T(Primitive::Long)}))))})},
      {"f21", "void f21(Outer::Inner*, Foo) {}", Free("f21", {pointerTo(classType("Q25Outer5Inner")), foo})},
      {"f22", "void f22(int X::**) {}", Free("f22", {pointerTo(memberPointer("1X", T(Primitive::Int)))})},
      {"f23", "void f23(int (X::*)(long) volatile) {}",
       Free("f23", {memberPointer("1X", memberFunctionType("1X", false, true, T(Primitive::Int), {T(Primitive::Long)}))})},
      {"operator+", "Foo operator+(Foo const&, Foo const&) { return Foo(1); }",
       freeFunctionName("__pl", "RC3FooRC3Foo", false)},
  };

  // `mkdtemp` writes the unique name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char folder[] = "/tmp/cxxfilt_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string dir = folder;
  {
    // The enclosing block closes the stream, which flushes the source to disk before g++ opens it.
    std::ofstream source(dir + "/decls.cpp");
    // These structs declare the members that the rows define. `Foo(int)` is also needed by the row
    // for `operator+`, which returns `Foo(1)`.
    source << "struct X {};\n"
              "struct Foo { Foo(int); ~Foo(); int get(int) const; operator int(); operator char const*();\n"
              "  Foo& operator+=(Foo const&); void* operator new[](unsigned long); void operator delete(void*);\n"
              "  void operator()(); void operator[](int); bool operator<(int); bool operator->*(int);\n"
              "  bool operator,(int); static void st(int); };\n"
              "struct Outer { struct Inner { void m(char*, unsigned long, signed char); }; };\n";
    // The member definitions stand outside their class and are therefore not inline, so g++ emits
    // a symbol for them although nothing calls them.
    for (const Case& c : cases) source << c.declaration << "\n";
  }
  // With `-c` g++ stops at the object file, so the source needs no `main`.
  ASSERT_EQ(RunProgram({"g++", "-c", "-o", dir + "/decls.o", dir + "/decls.cpp"}), 0);
  // The just-symbols format leaves bare names, one a line, with no address or type column to
  // strip.
  ASSERT_EQ(RunProgram({"nm", "--format=just-symbols", dir + "/decls.o"}, dir + "/symbols.txt"), 0);
  // c++filt demangles the symbols given as arguments, one line each.
  std::vector<std::string> args{"c++filt"};
  {
    std::ifstream symbols(dir + "/symbols.txt");
    // `rfind` with position 0 is a prefix test: it keeps names in the `_Z` form that g++ gives C++
    // functions and drops the rest.
    for (std::string line; std::getline(symbols, line);)
      if (line.rfind("_Z", 0) == 0) args.push_back(line);
  }
  // The program name is already one entry, so more than one means that a symbol was found. Without
  // arguments c++filt would read standard input instead.
  ASSERT_GT(args.size(), 1u);
  ASSERT_EQ(RunProgram(args, dir + "/demangled.txt"), 0);
  std::vector<std::string> texts;
  {
    std::ifstream demangled(dir + "/demangled.txt");
    for (std::string line; std::getline(demangled, line);) texts.push_back(line);
  }
  // The loop runs over the rows, not the symbols, so extra symbols such as the global `operator
  // new` that `new char` calls are ignored.
  for (const Case& c : cases) {
    std::string key = c.key;
    std::string expected;
    for (const std::string& text : texts) {
      // The key is the name of exactly one declaration: "f1(" or "::get(".
      std::size_t at = text.find(key);
      // The name must start the text or follow "::". This rejects "Foo(" inside "Foo::~Foo()",
      // where the character before it is '~'.
      bool nameStart = at != std::string::npos && (at == 0 || text[at - 1] == ':');
      // The name must also end there: "f1" is found in "f10(", but the next character is '0', and
      // "operator+" does not match "operator+=(".
      bool nameEnd = at != std::string::npos && (key.back() == '(' || text[at + key.size()] == '(');
      // There is no break, so the last match stands. That does no harm for constructors and
      // destructors, which g++ can emit as several symbols with one and the same text.
      if (nameStart && nameEnd) expected = text;
    }
    // An empty text means that the key matched no line, which is a problem of the table or the
    // tools and is reported apart from a wrong demangling.
    ASSERT_FALSE(expected.empty()) << "c++filt gave no text for " << key;
    EXPECT_EQ(Demangled(c.mangled), expected) << c.mangled;
  }
  std::filesystem::remove_all(dir);
}
