// Parses and evaluates one watch text in a single pass.
#pragma once

#include <string>

#include "libs/evaluate/ExprValue.h"

namespace evaluate {

constexpr std::size_t kMaxText = 255;  // characters of a watch text
constexpr int kMaxNesting = 32;        // parentheses, brackets and prefix operators

struct Options {
  bool read = true;            // read target memory (false: check types and names only)
  bool constantsOnly = false;  // names, lines and places are refused (typed new values)
};

Outcome Evaluate(const std::string& text, Options options);

}  // namespace evaluate
