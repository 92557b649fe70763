// Walking an environment variable's folder list: each step searches the next
// separator after the last one used, so a walk is linear in the value.
#include "Converter/driver/EnvPathList.h"

#include <cstdlib>
#include <utility>

EnvPathList::EnvPathList(std::string variable) : variableName(std::move(variable)) { reset(); }

void EnvPathList::setVariable(std::string variable) {
  reset();
  variableName = std::move(variable);
}

const std::string& EnvPathList::value() {
  if (cachedValue.empty()) {
    if (const char* text = std::getenv(variableName.c_str())) cachedValue = text;
  }
  return cachedValue;
}

bool EnvPathList::next(std::string& element) {
  if (finished || value().empty()) return false;
  const std::string& text = cachedValue;
  const size_t start = static_cast<size_t>(position + 1);
  const size_t found = text.find_first_of(";:", start);
  if (found != std::string::npos) {
    nextSeparator = static_cast<int>(found);
    element = text.substr(start, found - start);
    position = nextSeparator;
    return true;
  }
  nextSeparator = -1;
  finished = true;
  if (start >= text.size()) return false;
  element = text.substr(start);
  return true;
}

void EnvPathList::reset() {
  position = -1;
  nextSeparator = -1;
  finished = false;
  cachedValue.clear();
}
