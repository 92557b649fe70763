// The loader types of an sdcc program's debug file: a struct or union type
// for each of its type records, and the type of a symbol's type text built
// over them and the predefined types.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "debug/loader/SdccDebugFile.h"

class TTypeTable;
class TTypeElement;

class SdccTypes {
 public:
  // Adds the structs and unions of `structs` to the table, members typed.
  SdccTypes(TTypeTable& types, const std::vector<CdbStruct>& structs);

  // The type of a text of `module` ("{10}STnode:S", "{3}DG,SC:U"); null for
  // a text out of its form, a struct the module does not define, an sbit,
  // or a type whose size is not the text's (sdcc's long long reads "SI").
  TTypeElement* TypeOf(const std::string& module, const std::string& text);

 private:
  TTypeElement* Build(const std::string& module, const CdbType& type);
  TTypeElement* Add(struct TypeInfo& info);

  TTypeTable& types_;
  std::map<std::pair<std::string, std::string>, TTypeElement*> structs_;  // by module and tag
  std::unordered_map<std::string, TTypeElement*> built_;                  // by module, '\n' and text
};
