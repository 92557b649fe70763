// The table of kind names; see KindName.h.
#include "Converter/frontend/KindName.h"

#include <vector>

const char* const cpppKindTexts[kKindListed] = {
    "*NOT SET YET*",
    "EMPTY",
#define CPPP_KIND(C, K, N, G, P, F) K,
#define CPPP_SEM_KIND(C, K, N, G, P, F) K,
#include "Converter/frontend/NodeKinds.def"
#undef CPPP_KIND
#undef CPPP_SEM_KIND
};

namespace {

// The names given by a text outside the table (test doubles), made on first
// use and never destroyed, like the other tables nodes read during exit.
std::vector<const char*>& added() {
  static auto* names = new std::vector<const char*>;
  return *names;
}

constexpr std::size_t kCodes = 256;
const char* const kTooMany = "*TOO MANY KIND NAMES*";

}  // namespace

uint8_t CpppKindName::codeOf(const char* text) {
  if (!text) return kKindNotSet;
  for (std::size_t i = 0; i < kKindListed; ++i)
    if (std::strcmp(cpppKindTexts[i], text) == 0) return static_cast<uint8_t>(i);
  std::vector<const char*>& names = added();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (std::strcmp(names[i], text) == 0) return static_cast<uint8_t>(kKindListed + i);
  // The last code stands for every name beyond the codes.
  if (kKindListed + names.size() + 1 >= kCodes) return static_cast<uint8_t>(kCodes - 1);
  names.push_back(text);
  return static_cast<uint8_t>(kKindListed + names.size() - 1);
}

const char* CpppKindName::addedText(uint8_t code) {
  if (code == kCodes - 1) return kTooMany;
  std::vector<const char*>& names = added();
  std::size_t i = code - kKindListed;
  return i < names.size() ? names[i] : kTooMany;
}
