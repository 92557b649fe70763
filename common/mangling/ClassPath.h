// The names of the classes a C writer is inside, outermost first, as a
// list whose outer part is shared: a nested class's path is its own name
// on the path of its enclosing class. The writer keeps the path of every
// class it named and of every class it is writing; as copies of a vector
// those held one name per enclosing class each, 2 million names (128 MB)
// for 2 000 nested classes. A copy here is one shared pointer.
//
// Entries are released in a loop, never by a chain of destructors, so the
// depth of a nest decides no depth of calls.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace mangling {

class ClassPath {
 public:
  ClassPath() = default;
  ClassPath(const ClassPath& other) = default;
  ClassPath(ClassPath&& other) noexcept = default;
  ClassPath& operator=(const ClassPath& other);
  ClassPath& operator=(ClassPath&& other) noexcept;
  ~ClassPath();

  // Adds a name at the inner end; drops the innermost one.
  void push(std::string name);
  void pop();
  // Drops inner names until `count` are left.
  void truncate(std::size_t count);

  std::size_t size() const { return inner_ ? inner_->depth : 0; }
  bool empty() const { return !inner_; }
  // The names, outermost first.
  std::vector<std::string> names() const;

  friend bool operator==(const ClassPath& a, const ClassPath& b) { return a.names() == b.names(); }

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<Entry> outer;
    std::size_t depth = 0;  // names on the path up to this one
  };
  // Lets go of the entries no other path holds, innermost first.
  static void release(std::shared_ptr<Entry>& entry);

  std::shared_ptr<Entry> inner_;
};

}  // namespace mangling
