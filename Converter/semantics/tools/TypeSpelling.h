// Types written as typeText prints them ("char const *", "int &", "int[4]",
// "...", "class D" or "D"), or with a leading "const", for the query modes
// of ecpp-sem and the tests that compare overload choice with g++. Classes
// are declared by name, complete, with an optional base, conversion
// functions and converting constructors; the overloads of a query are
// functions "f" of one file scope.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Converter/semantics/Semantics.h"

class CpppTypeSpelling {
 public:
  // Makes a file scope under the context's current scope.
  explicit CpppTypeSpelling(CpppSemContext* context);

  // "NAME" or "NAME:BASE" (BASE declared before); false with the reason.
  bool declareClass(const std::string& spec, std::string& error);
  // Gives class NAME a conversion function to the type.
  bool addConversionFunction(const std::string& name, const std::string& type, std::string& error);
  // Gives class NAME a constructor taking the type.
  bool addConvertingConstructor(const std::string& name, const std::string& type, std::string& error);

  // The type of a spelling, or null with the reason naming what is unknown.
  CpppTypeInfo* parse(const std::string& text, std::string& error);
  // A comma-separated list; "" and "void" are the empty list. A parameter
  // written with a trailing "=" has a default argument.
  bool parseList(const std::string& text, std::vector<CpppTypeInfo*>& types, std::vector<bool>& defaults,
                 std::string& error);

  // Declares "f" in the file scope with the parameter list (and the
  // defaults marked); the new function.
  CpppObjectInfo* declareOverload(const std::vector<CpppTypeInfo*>& parameters, const std::vector<bool>& defaults);

  // The overload choice for a call of "f" with the argument list among
  // overloads with these parameter lists (declared now, in order):
  // "chosen N" (1-based), "ambiguous" or "none"; empty with the reason when
  // a spelling is unknown.
  std::string choose(const std::string& arguments, const std::vector<std::string>& parameterLists,
                     std::string& error);

  CpppSemContext* context;
  CpppScope* file;

 private:
  CpppAst_Type_Class* classNamed(const std::string& name, std::string& error);
  CpppObjectInfo* makeFunction(const std::string& name, CpppScope* where, CpppTypeInfo* type, CpppAst* defaults);
  std::map<std::string, CpppAst_Type_Class*> classes_;
};
