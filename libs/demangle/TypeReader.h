// Reads type codes and class paths into a small node tree and prints a
// node as c++filt writes the C++ type. Recursion is bounded by kMaxDepth:
// every level adds at least one character to the text, so a deeper type
// could not fit the 255 characters of a demangled name anyway.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace demangler {

inline constexpr int kMaxDepth = 256;

struct TypeNode {
  enum class Kind { Base, Pointer, Reference, Qualified, Array, DataMemberPointer, MemberFunctionPointer, Function };
  Kind kind = Kind::Base;
  std::string text;        // Base: the type's name; Array: the dimension; member pointers: the class
  std::string qualifiers;  // Qualified: " const volatile xdata"; Function: the trailing cv of a member
  int child = -1;          // pointee, element, base, member type or function result
  std::vector<int> parameters;  // Function: in order, none for "v"
};

class TypeReader {
 public:
  explicit TypeReader(std::string_view code) : code_(code) {}

  // One type code from the current position; -1 when it does not parse.
  int Type();
  // A class path ("3Foo", "Q25Outer5Inner", "Q_12_..."): its text with
  // "::" between the names; false when it does not parse.
  bool ClassPath(std::string& text);
  // The parameter codes up to the end of the text or a '_' ("v" alone: none).
  bool Parameters(std::vector<int>& parameters, bool toEnd);

  bool AtEnd() const { return at_ >= code_.size(); }
  bool Take(char c);
  char Peek() const { return at_ < code_.size() ? code_[at_] : '\0'; }
  std::size_t At() const { return at_; }

  // The C++ text of a type; false when it has none (a qualified function).
  bool Print(int node, std::string& text);
  // The parameter list "a, b" of a function.
  bool PrintParameters(const std::vector<int>& parameters, std::string& text);

 private:
  bool Number(uint64_t& value, uint64_t limit);
  int Add(TypeNode node);
  int TypeAt(int depth);
  int FunctionAt(int depth, const std::string* memberOf);
  bool Declarator(int node, std::string inner, std::string pending, bool loose, std::string& text, int depth);

  std::string_view code_;
  std::size_t at_ = 0;
  std::vector<TypeNode> nodes_;
};

}  // namespace demangler
