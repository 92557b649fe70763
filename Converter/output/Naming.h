// C names of the translation unit being written: the name encodings (pure,
// from the mangling library), makeCName under the process-wide hash-prefix
// setting, the local-static counter, and the name map that gives one C name
// per mangled name. The state lives for the process: the map holds one
// translation unit (clearNameMap when a source is finished); the counter and
// the prefix setting are never restored by a translator run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Converter/frontend/Name.h"
#include "common/mangling/Mangling.h"

// The encodings that depend on nothing but their arguments.
using mangling::conversionBaseName;
using mangling::escapeIdentifier;
using mangling::freeFunctionName;
using mangling::globalObjectName;
using mangling::hash31;
using mangling::isOperatorDelete;
using mangling::isOperatorName;
using mangling::isOperatorNew;
using mangling::isOverloadableOperator;
using mangling::isTemporaryName;
using mangling::isUnaryOnlyOperator;
using mangling::isUnaryOrBinaryOperator;
using mangling::joinNames;
using mangling::lengthPrefixedName;
using mangling::memberFunctionName;
using mangling::needsXmlOperatorForm;
using mangling::operatorCode;
using mangling::parameterName;
using mangling::qualifiedName;
using mangling::staticDataMemberName;
using mangling::staticMemberFunctionName;
using mangling::xmlOperatorForm;

// The hash prefix: on at load; "-NHASHPRFX" turns it off for the process.
bool hashPrefixOn();
void setHashPrefix(bool on);

// The C identifier of a mangled name for a kind (0 to 25; others give
// "notUsual_" and the name), with the hash prefix as currently set.
std::string makeCName(std::string_view mangled, int kind);

// "_1ls", the name, "__" and the local-static counter, which then grows.
std::string localStaticName(std::string_view name);
uint32_t localStaticCounter();

// The name map: mangled name to C name, one entry per mangled name. An
// entry, once made, is never replaced. Hashed: every function, variable
// and class written asks it for its name, and an ordered map took about 47
// key comparisons an answer (callgrind, 10k lines of overloads: 1 334.6 M
// instructions instead of 1 347.6 M); the symbol map, the one reader in
// key order, sorts.
class CpppNameMap {
 public:
  // The C name entered for the mangled name; makeCName (mangled, kind)
  // entered first when there is none. The reference stays valid while the
  // entry lives. Its record is the one the names given it share: a copy of
  // the text for every function and class was 1.5 % of the peak of 100k
  // lines of overload sets.
  const CpppName& cNameFor(std::string_view mangled, int kind);
  // Null when the name has no entry.
  const CpppName* find(std::string_view mangled) const;
  // The mangled names entered, in byte order.
  std::vector<std::string_view> keysInOrder() const;
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  std::unordered_map<std::string, CpppName, KeyHash, std::equal_to<>> entries_;
};

// The process-wide map of the translation unit being written.
CpppNameMap& nameMap();
// Empties the name map (after each source).
void clearNameMap();

// Everything above as when the library was loaded: map empty, counter 0,
// hash prefix on. For a fresh library in tests; a translator run never
// calls it (the counter and the prefix setting outlive runs).
void resetNamingState();
