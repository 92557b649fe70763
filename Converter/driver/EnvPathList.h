// The folder list held in one environment variable, walked one element at a
// time. Elements are separated by ';' and, as in the preprocessor's folder
// lists on this platform, by ':'. Two separators in a row give an empty
// element between them, a leading separator an empty first element, and a
// trailing one nothing after it. The value is read from the environment on
// the first step after construction or `reset`.
#pragma once

#include <string>

class EnvPathList {
 public:
  explicit EnvPathList(std::string variable);

  // `reset`, then walks the variable `variable` from now on.
  void setVariable(std::string variable);
  // The variable's value (empty when unset), read once per walk.
  const std::string& value();
  // One step of the walk: true with the next element, false at the end.
  bool next(std::string& element);
  // Starts the walk again and forgets the cached value.
  void reset();

 private:
  std::string variableName;  // the environment variable walked
  std::string cachedValue;   // its value, empty until read
  int position = -1;         // index of the last separator used; -1 at the start
  int nextSeparator = -1;    // index of the separator found by the last step
  bool finished = false;     // the last element has been handed out
};
