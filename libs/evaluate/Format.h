// The value texts of the watch windows.
#pragma once

#include <string>

#include "libs/evaluate/ExprValue.h"

namespace evaluate {

constexpr std::size_t kElementsShown = 16;  // array elements before "..."
constexpr int kLevelsShown = 2;             // struct and array levels before "{...}"

// The text of an evaluated value; reads what it shows. A failed read
// gives "<cannot read>" or "<running>" and its code.
std::string FormatValueText(const Value& value, int& code);
// The text of a failure.
std::string FailureText(const Outcome& outcome);
// Cuts a text to 255 characters, ending in "..." when cut.
std::string CutText(std::string text);

}  // namespace evaluate
