// The ranking record of one conversion, as far as the type operations fill
// it: the match kind (0 exact ... 9 ambiguous, 10 no conversion, 11 no
// conversion between different enumerations). The conversion ranking of the
// expression stage adds its own fields.
#pragma once

#include <cstdint>

class CpppMatch {
 public:
  int32_t kind = 10;
};
