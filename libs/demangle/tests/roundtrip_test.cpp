// Round trip: a generator with a fixed seed makes declarations, the shared
// encoders mangle them and `demangle` must give back the text that a small
// printer of this test writes for the declaration. The printer builds each
// type as a left and a right part around its declarator, an independent
// formulation of the spacing c++filt uses.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/mangling/Mangling.h"
#include "libs/demangle/Demangle.h"

using namespace mangling;

namespace {

// A type with its code and its text in two parts: left + declarator + right.
struct Typed {
  // Given to the encoders, while the two text parts are built beside it, so the expected text
  // never comes from a mangled name.
  TypeDesc type;
  // For a pointer to int(long) these are "int (*" and ")(long)". A further '*' or a qualifier is
  // added at the end of `left`, where the declarator would stand.
  std::string left, right;
  bool function = false, array = false;  // a pointer to it needs parentheses
  bool ambiguous = false;                // its code holds a long directly followed by a double
};

// A long written with S or U in front cannot merge with a following d, so "Sl" and "Ul" give false
// and "l" gives true.
bool EndsInPlainLong(const std::string& code) {
  return !code.empty() && code.back() == 'l' && (code.size() < 2 || (code[code.size() - 2] != 'S' && code[code.size() - 2] != 'U'));
}

// Each method draws from the one random engine, so the declarations depend on the order of the
// draws: adding, removing or moving a draw changes those generated after it.
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  // Gives 0 to n - 1, so n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  std::string Identifier() {
    // No digit may come first, because the code puts the length directly before the name and the
    // two numbers would run together.
    static const char kFirst[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char kRest[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    // The `- 1` leaves out the terminating zero of the array.
    std::string name(1, kFirst[Pick(sizeof kFirst - 1)]);
    int length = Pick(8);
    for (int i = 0; i < length; ++i) name += kRest[Pick(sizeof kRest - 1)];
    // Puts something that looks like a separator and a code inside a name, for example "ab__F12",
    // so that `demangle` has to find the real split.
    if (Chance(15)) name += "__" + std::string(1, kFirst[Pick(sizeof kFirst - 1)]) + std::to_string(Pick(100));
    return name;
  }

  // A class path and its text; deeper than 9 now and then for "Q_12_".
  std::pair<std::string, std::string> ClassPath() {
    // One path in ten has 10 to 13 names, which needs the two-digit count form; the others have 1
    // to 3.
    int depth = Chance(10) ? 10 + Pick(4) : 1 + Pick(3);
    std::vector<std::string> names;
    std::string text;
    for (int i = 0; i < depth; ++i) {
      names.push_back(Identifier());
      text += (i ? "::" : "") + names.back();
    }
    return {qualifiedName(names), text};
  }

  Typed Primitive() {
    // Runs in parallel with `kTexts`: one index serves both, so an entry must be added at the same
    // place in each. Void is missing because it cannot stand as a parameter.
    static const mangling::Primitive kTypes[] = {
        Primitive::Bool, Primitive::Char, Primitive::SignedChar, Primitive::UnsignedChar, Primitive::Short,
        Primitive::SignedShort, Primitive::UnsignedShort, Primitive::Int, Primitive::SignedInt,
        Primitive::UnsignedInt, Primitive::Long, Primitive::SignedLong, Primitive::UnsignedLong,
        Primitive::Float, Primitive::Double, Primitive::LongDouble, Primitive::Bit, Primitive::Sbit,
        Primitive::Sfr, Primitive::Sfr16};
    // The signed forms of short, int and long print without "signed", while signed char keeps it,
    // being a type of its own.
    static const char* const kTexts[] = {"bool", "char", "signed char", "unsigned char", "short", "short",
                                         "unsigned short", "int", "int", "unsigned int", "long", "long",
                                         "unsigned long", "float", "double", "long double", "bit", "sbit",
                                         "sfr", "sfr16"};
    int i = Pick(std::size(kTypes));
    return {primitiveType(kTypes[i]), kTexts[i], ""};
  }

  Typed Base() {
    if (Chance(75)) return Primitive();
    auto [code, text] = ClassPath();
    return {classType(code), text, ""};
  }

  static std::string Space(MemorySpace space) {
    // The keyword comes from the encoders' own table, with the space that separates it from the
    // text before it.
    for (const SpaceLetter& s : kSpaceLetters)
      if (s.space == space && s.letter != 0) return " " + std::string(s.keyword);
    return {};
  }

  Typed Qualify(Typed t) {
    bool isConst = Chance(60), isVolatile = Chance(30);
    // Pick(7) plus 1 gives the enum values 1 to 7.
    MemorySpace space = Chance(40) ? static_cast<MemorySpace>(1 + Pick(7)) : MemorySpace::None;
    // Makes sure that the type is qualified by something, even when all three draws came out
    // empty.
    if (!isConst && !isVolatile && space == MemorySpace::None) isConst = true;
    // The qualifiers follow the type, in the fixed order const, volatile, memory space. On a
    // pointer to a function they land behind the star: "int (*" becomes "int (* const".
    t.left += std::string(isConst ? " const" : "") + (isVolatile ? " volatile" : "") + Space(space);
    t.type = qualifiedType(std::move(t.type), isConst, isVolatile, space);
    return t;
  }

  // A '*', '&' or "X::*" applied to t.
  static Typed Indirect(Typed t, TypeDesc type, const std::string& symbol, bool member) {
    Typed out;
    out.type = std::move(type);
    out.ambiguous = t.ambiguous;
    if (t.function || t.array) {
      // An empty left part counts as a space, so on its own it does not ask for another one.
      char last = t.left.empty() ? ' ' : t.left.back();
      // A space goes before the parenthesis after a word, for an array or for a member pointer.
      // After a '*' it is left out, which gives "int (*(*)(int))(long)". The cast is needed
      // because `isalnum` is undefined for negative values.
      bool loose = t.array || member || std::isalnum(static_cast<unsigned char>(last)) || last == '_';
      out.left = t.left + (loose ? " " : "") + "(" + symbol;
      // An array sets its dimension off with a space, as in "(*) [10]"; a parameter list follows
      // directly.
      out.right = ")" + std::string(t.array ? " " : "") + t.right;
    } else {
      // `function` and `array` stay false in the result, so a second star is simply appended: "int
      // (*" becomes "int (**".
      out.left = t.left + (member ? " " : "") + symbol;
      out.right = t.right;
    }
    return out;
  }

  // Appends to `types` and `text`; of the returned value just the `ambiguous` flag is filled in.
  Typed Parameters(std::vector<TypeDesc>& types, std::string& text, int depth, bool allowEllipsis) {
    Typed flags;
    int count = Pick(4);
    std::string previous;
    for (int i = 0; i < count; ++i) {
      Typed p = Type(depth + 1);
      // The code has to be taken before the type is moved into `types` below.
      std::string code = typeCode(p.type);
      // Two neighbours encoded as l and d are written "ld", which reads back as one long double.
      if (EndsInPlainLong(previous) && !code.empty() && code[0] == 'd') flags.ambiguous = true;
      flags.ambiguous |= p.ambiguous;
      previous = code;
      text += (i ? ", " : "") + p.left + p.right;
      types.push_back(std::move(p.type));
    }
    // An ellipsis needs a parameter before it, and `demangle` refuses one that stands alone.
    if (allowEllipsis && count > 0 && Chance(15)) {
      types.push_back(primitiveType(Primitive::Ellipsis));
      text += ", ...";
    }
    return flags;
  }

  // A function type: F params _ result; a member function when `owner` is set.
  Typed Function(int depth, const std::string* ownerCode, bool isConst, bool isVolatile) {
    std::vector<TypeDesc> parameters;
    std::string text;
    Typed flags = Parameters(parameters, text, depth, true);
    // Void is added here because `Type` does not return it; a reference is ruled out as a result.
    Typed result = Chance(20) ? Typed{primitiveType(Primitive::Void), "void", ""} : Type(depth + 1, false);
    Typed out;
    if (ownerCode != nullptr) {
      // Without parameters the code is just "v" and has no object pointer to carry const or
      // volatile, so the text must not show them either. The test comes before `parameters` is
      // moved from.
      if (parameters.empty()) isConst = isVolatile = false;  // "v" carries no `this`
      out.type = memberFunctionType(*ownerCode, isConst, isVolatile, std::move(result.type), std::move(parameters));
    } else {
      out.type = functionType(std::move(result.type), std::move(parameters));
    }
    // The code of the last parameter meets the separator, never the result.
    out.ambiguous = flags.ambiguous || result.ambiguous;
    std::string cv = std::string(isConst ? " const" : "") + (isVolatile ? " volatile" : "");
    out.left = result.left;
    // The right part of the result closes last. For a function of int that returns `int (*)(long)`
    // the left part is "int (*" and the right part "(int))(long)", so a pointer to it prints as
    // "int (*(*)(int))(long)".
    out.right = "(" + text + ")" + cv + result.right;
    out.function = true;
    return out;
  }

  // Any type that can stand as a parameter (or, without references, a result).
  Typed Type(int depth, bool allowReference = true) {
    // Beyond depth 3 a base type is forced, which ends the recursion. The reference is the last
    // choice, so drawing from 8 instead of 9 excludes it.
    int choice = depth > 3 ? 0 : Pick(allowReference ? 9 : 8);
    switch (choice) {
      case 0: case 1: return Base();
      case 2: return Qualify(Base());
      case 3: case 4: {
        Typed pointee = Pointee(depth);
        // Reads `pointee.type` before the next line moves from `pointee`; the other branches keep
        // the same order.
        TypeDesc type = pointerTo(pointee.type);
        Typed p = Indirect(std::move(pointee), std::move(type), "*", false);
        // Qualifies the pointer itself, not what it points to.
        return Chance(20) ? Qualify(std::move(p)) : p;
      }
      case 5: {  // pointer to a data member
        auto [code, text] = ClassPath();
        Typed member = Chance(70) ? Base() : Pointee(depth);
        // A function would turn this into a pointer to a member function, which has its own
        // branch, so a base type takes its place.
        if (member.function) member = Base();
        TypeDesc type = memberPointer(code, member.type);
        return Indirect(std::move(member), std::move(type), text + "::*", true);
      }
      case 6: {  // pointer to a member function
        auto [code, text] = ClassPath();
        // The same class code goes into the function and into the member pointer, because
        // `demangle` refuses a pair that differs.
        Typed f = Function(depth + 1, &code, Chance(40), Chance(20));
        TypeDesc type = memberPointer(code, f.type);
        return Indirect(std::move(f), std::move(type), text + "::*", true);
      }
      case 7: {  // pointer to an array
        Typed array = Array(depth);
        TypeDesc type = pointerTo(array.type);
        return Indirect(std::move(array), std::move(type), "*", false);
      }
      default: {
        Typed referenced = Pointee(depth);
        TypeDesc type = referenceTo(referenced.type);
        return Indirect(std::move(referenced), std::move(type), "&", false);
      }
    }
  }

  // Adds what may stand behind a '*' but not as a parameter: a function and void. The declarations
  // are never compiled, so they need a code and a text but not to be legal C++.
  Typed Pointee(int depth) {
    int choice = Pick(5);
    if (choice == 0) return Function(depth + 1, nullptr, false, false);
    if (choice == 1) {
      Typed inner = Type(depth + 1, false);
      return inner;
    }
    if (choice == 2) return Typed{primitiveType(Primitive::Void), "void", ""};
    return choice == 3 ? Qualify(Base()) : Base();
  }

  Typed Array(int depth) {
    // A third of the arrays get the largest dimension that `demangle` accepts, the others 1 to
    // 300.
    uint64_t dimension = Pick(3) == 0 ? 4294967295u : 1 + Pick(300);
    // Nested arrays end by chance, one level in four going deeper, and not by the depth limit.
    Typed element = Chance(25) ? Array(depth + 1) : Type(depth + 1, false);
    if (element.function) element = Base();
    Typed out;
    out.type = arrayOf(element.type, dimension);
    out.left = element.left;
    // The outer dimension comes first, then the right part of the element: "[10]" before "[20]",
    // or "[10])()" for an array of pointers to functions, which a pointer turns into "void (* (*)
    // [10])()".
    out.right = "[" + std::to_string(dimension) + "]" + (element.array ? "" : element.right);
    if (element.array) out.right += element.right;
    out.array = true;
    out.ambiguous = element.ambiguous;
    return out;
  }

  std::mt19937 random_;
};

struct Declaration {
  std::string mangled;
  std::string text;
  // Tells the test that the mangled name has a second reading, so `text` cannot be compared
  // exactly.
  bool ambiguous;
};

Declaration Make(Generator& g) {
  std::vector<TypeDesc> parameters;
  std::string parameterText;
  Typed flags = g.Parameters(parameters, parameterText, 0, true);
  // The void result just completes the function type; the name carries the parameter codes alone.
  TypeDesc function = functionType(primitiveType(Primitive::Void), std::move(parameters));
  std::string code = parameterTypeCode(function);
  // Drawn for all forms, although a static data member uses neither the interrupt flag nor the
  // parameters.
  bool interrupt = g.Chance(10);
  bool hash = g.Chance(50);
  std::string suffix = "(" + parameterText + ")";
  Declaration d;
  d.ambiguous = flags.ambiguous;
  // 0 is a free function, 1 to 5 are member functions and 6 is a static data member.
  int form = g.Pick(7);
  if (form == 0) {  // free function, or a free operator
    bool op = g.Chance(20);
    const OperatorEntry& entry = kOperators[g.Pick(std::size(kOperators))];
    std::string name = op ? std::string(entry.name) : g.Identifier();
    std::string shown = op ? "operator" + std::string(entry.text) : name;
    // The encoder gets the code that `operatorCode` finds for the name, while the expected text
    // shows the operator's symbol.
    d.mangled = freeFunctionName(op ? operatorCode(name) : name, code, interrupt);
    d.text = shown + suffix + (interrupt ? " interrupt" : "");
  } else if (form == 6) {  // static data member
    auto [path, owner] = g.ClassPath();
    std::string name = g.Identifier();
    d.mangled = staticDataMemberName(path, name);
    d.text = owner + "::" + name;
    // The parameters drawn above are not part of this name, so their ambiguity does not count.
    d.ambiguous = false;
  } else {
    auto [path, owner] = g.ClassPath();
    // Constructors and destructors repeat the innermost class name: "A::B" is cut behind its last
    // colon to "B", and a path without a colon is used whole.
    std::string last = owner.substr(owner.rfind(':') == std::string::npos ? 0 : owner.rfind(':') + 1);
    bool isConst = g.Chance(30), isVolatile = g.Chance(15), isStatic = g.Chance(15);
    std::string name, shown;
    switch (form) {
      case 1: name = "__ct"; shown = last; break;
      case 2: name = "__dt"; shown = "~" + last; break;
      case 3: {
        const OperatorEntry& entry = kOperators[g.Pick(std::size(kOperators))];
        name = std::string(entry.code);
        shown = "operator" + std::string(entry.text);
        break;
      }
      case 4: {
        Typed to = g.Type(1, false);
        // The target type is encoded into the base name, so "operator int" becomes `__opi`.
        name = conversionBaseName(typeCode(to.type));
        shown = "operator " + to.left + to.right;
        // The target type and the parameters can each be ambiguous, and either one is enough.
        d.ambiguous |= to.ambiguous;
        break;
      }
      default: name = g.Identifier(); shown = name; break;
    }
    // The static form prints the same text, so the expected text below does not depend on
    // `isStatic`.
    d.mangled = isStatic ? staticMemberFunctionName(path, name, code, isConst, isVolatile, interrupt)
                         : memberFunctionName(path, name, code, isConst, isVolatile, interrupt);
    d.text = owner + "::" + shown + suffix + (isConst ? " const" : "") + (isVolatile ? " volatile" : "") +
             (interrupt ? " interrupt" : "");
  }
  // The expected text stays as it is: `demangle` must give the same result for both forms of the
  // name.
  if (hash) d.mangled = makeCName(d.mangled, kFunctionKind, true);
  return d;
}

std::string Demangled(const std::string& name) {
  const char* in[2] = {"", name.c_str()};
  char out[256];
  return demangle(2, in, out, sizeof out) > 0 ? std::string(out) : std::string("<none>");
}

}  // namespace

TEST(DemangleRoundTrip, GeneratedDeclarations) {
  Generator g(27);
  for (int i = 0; i < 20000; ++i) {
    Declaration d = Make(g);
    std::string got = Demangled(d.mangled);
    // Tested first, because a text that does not fit is refused whether or not its code is
    // ambiguous.
    if (d.text.size() > 255) {
      EXPECT_EQ(got, "<none>") << d.mangled;
    } else if (d.ambiguous) {
      // The decided reading: "ld" is long double.
      EXPECT_NE(got.find("long double"), std::string::npos) << d.mangled << "\n" << d.text;
    } else {
      // For the remaining declarations the text must match exactly, spacing included.
      EXPECT_EQ(got, d.text) << d.mangled;
    }
  }
}
