// Internal faults of the translator. An invariant that ordinary input never
// breaks (a list element released once too often, a name record released
// below one count, an iterator asked for an element it does not stand on)
// throws CppComp::InternalError instead of ending the process; the compile
// entry point catches every CppComp exception and turns it into its result
// code.
#pragma once

#include <stdexcept>
#include <string>

namespace CppComp {

class InternalError : public std::logic_error {
 public:
  explicit InternalError(const std::string& what) : std::logic_error(what) {}
};

}  // namespace CppComp
