// Reading type spellings: a base (a primitive type name of one or two words,
// a declared class, optionally after "class" or "const"), then suffixes read
// left to right as typeText writes them: "const", "volatile", "*", "&",
// "[]", "[N]".
#include "Converter/semantics/tools/TypeSpelling.h"


#include <cctype>
#include <cstdlib>

namespace {

using namespace CpppTypes;

// Holds the address of the global type pointer, not its value, so a lookup reads what the global
// holds at that moment and the table does not depend on when the types are created.
struct PrimitiveName {
  const char* text;
  CpppAst_Type_Primitive** type;
};

const PrimitiveName kPrimitives[] = {
    {"signed char", &signedCharType},   {"unsigned char", &unsignedCharType}, {"signed short", &signedShortType},
    {"unsigned short", &unsignedShortType}, {"signed int", &signedIntType}, {"unsigned int", &unsignedIntType},
    {"signed long", &signedLongType},   {"unsigned long", &unsignedLongType}, {"long double", &longDoubleType},
    {"char", &charType},                {"short", &shortType},               {"int", &intType},
    {"bool", &boolType},                {"long", &longType},                 {"float", &floatType},
    {"double", &doubleType},            {"void", &voidType},                 {"...", &ellipsisType},
    {"bit", &bitType},                  {"sbit", &sbitType},                 {"sfr", &sfrType},
    {"sfr16", &sfr16Type},
};

// Words, "...", "*", "&", and bracketed counts as one token each.
std::vector<std::string> tokens(const std::string& text, std::string& error) {
  // An empty result means either blank text, with error untouched, or a failure, with error set;
  // parse tells the two apart by looking at error.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (std::isalpha(c) || c == '_') {
      // Digits count after the first character, so "sfr16" is one word, while a digit at the start
      // of a token ends up as an unknown character.
      std::size_t j = i;
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
      out.push_back(text.substr(i, j - i));
      i = j;
    } else if (text.compare(i, 3, "...") == 0) {
      out.push_back("...");
      i += 3;
    } else if (c == '*' || c == '&') {
      out.push_back(std::string(1, static_cast<char>(c)));
      ++i;
    } else if (c == '[') {
      // The bracket and its content become one token unchecked: "int[4]" gives "int" and "[4]".
      // parse decides whether the count is valid.
      std::size_t close = text.find(']', i);
      if (close == std::string::npos) {
        error = "unclosed '[' in \"" + text + "\"";
        return {};
      }
      out.push_back(text.substr(i, close - i + 1));
      i = close + 1;
    } else {
      error = "unknown character '" + std::string(1, static_cast<char>(c)) + "' in \"" + text + "\"";
      return {};
    }
  }
  return out;
}

CpppTypeInfo* qualify(CpppTypeInfo* type, bool isConst, bool isVolatile) {
  return type->typeQualify(isConst, isVolatile, CpppSpec::memUndefined, nullptr, nullptr);
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and empty text gives one empty part. Callers
// can therefore read parts[0] without a test, and parseList can detect a missing type.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string trimmed(const std::string& text) {
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  std::size_t e = text.find_last_not_of(" \t");
  return text.substr(b, e - b + 1);
}

}  // namespace

// The new scope takes the current scope as its argument and then replaces it in the context, so
// the two lines cannot be swapped. The context is left pointing at the new scope.
CpppTypeSpelling::CpppTypeSpelling(CpppSemContext* c) : context(c) {
  file = new CpppScope(context->currentScope, kScopeFile);
  context->currentScope = file;
}

// Shared by conversion functions, constructors and the overloads of "f": where is the class scope
// for the first two and the file scope for the last. The callers enter the returned object in that
// scope themselves.
CpppObjectInfo* CpppTypeSpelling::makeFunction(const std::string& name, CpppScope* where, CpppTypeInfo* type,
                                               CpppAst* defaults) {
  // The object takes what it needs from the record, which goes with this
  // call.
  CpppDeclInfo record(EMPTY, context);
  record.declScope = record.contextScope = record.enclosingScope = where;
  record.type = type;
  if (defaults) record.defaultArguments = defaults;
  return new CpppAst_Object_Function(CpppIdent(name.c_str()), record);
}

CpppAst_Type_Class* CpppTypeSpelling::classNamed(const std::string& name, std::string& error) {
  auto found = classes_.find(name);
  if (found != classes_.end()) return found->second;
  error = "unknown class \"" + name + "\"";
  return nullptr;
}

bool CpppTypeSpelling::declareClass(const std::string& spec, std::string& error) {
  std::vector<std::string> parts = split(spec, ':');
  std::string name = trimmed(parts[0]);
  // An empty base passes this test but fails later: "D:" splits into "D" and "", and no class is
  // stored under an empty name.
  if (parts.size() > 2 || name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) {
    error = "malformed class \"" + spec + "\" (NAME or NAME:BASE)";
    return false;
  }
  if (classes_.count(name)) {
    error = "class \"" + name + "\" declared twice";
    return false;
  }
  auto* bases = new CpppAst_BaseSpecList();
  if (parts.size() == 2) {
    // The class itself is not in the map yet, so "D:D" fails as an unknown class and a base must
    // come from an earlier declaration.
    CpppAst_Type_Class* base = classNamed(trimmed(parts[1]), error);
    if (!base) return false;
    auto* entry = new CpppAst_BaseSpec(new CpppAst_SimpleName(CpppIdent(trimmed(parts[1]).c_str())),
                                       CpppSpec::accessPublic, CpppSpec::accessNonVirtual);
    entry->baseType = base;
    bases->addSon(entry);
  }
  auto* cls = new CpppAst_Type_Class(new CpppAst_SimpleName(CpppIdent(name.c_str())));
  auto* members = new CpppScope(file, kScopeClass);
  members->owner = cls;
  members->name = CpppIdent(name.c_str());
  cls->setClassScope(members);
  cls->defineClass(context, bases, members);
  // Entered last, after defineClass, so a name found in the map belongs to a class that has its
  // scope and bases. The error returns above leave the map unchanged.
  classes_[name] = cls;
  return true;
}

bool CpppTypeSpelling::addConversionFunction(const std::string& name, const std::string& type, std::string& error) {
  CpppAst_Type_Class* cls = classNamed(name, error);
  // A failed class lookup skips the parse, so error keeps the message about the class.
  CpppTypeInfo* result = cls ? parse(type, error) : nullptr;
  if (!result) return false;
  CpppScope* members = cls->classScope();
  CpppTypeInfo* function = result->memberFunctionReturning(cls, cls->pointerTo(context, nullptr));
  members->addConversion(makeFunction("operatorconversion", members, function, nullptr));
  return true;
}

bool CpppTypeSpelling::addConvertingConstructor(const std::string& name, const std::string& type, std::string& error) {
  CpppAst_Type_Class* cls = classNamed(name, error);
  CpppTypeInfo* parameter = cls ? parse(type, error) : nullptr;
  if (!parameter) return false;
  CpppScope* members = cls->classScope();
  // The constructor's type returns void and has the source type of the conversion as its single
  // parameter.
  CpppTypeInfo* function = voidType->memberFunctionReturning(cls, cls->pointerTo(context, nullptr), parameter);
  std::string constructorName = "constructorclass " + name;
  members->addConstructor(makeFunction(constructorName, members, function, nullptr));
  return true;
}

// Consumes the tokens in one pass: an optional leading "const", an optional "class", the base
// name, then suffixes that each wrap the type built so far. Pass error in empty, since it is not
// cleared here and blank text would keep an older message.
CpppTypeInfo* CpppTypeSpelling::parse(const std::string& text, std::string& error) {
  std::vector<std::string> words = tokens(text, error);
  if (words.empty()) {
    if (error.empty()) error = "empty type";
    return nullptr;
  }
  std::size_t at = 0;
  bool leadingConst = false;
  if (words[at] == "const") {
    leadingConst = true;
    ++at;
  }
  CpppTypeInfo* type = nullptr;
  if (at < words.size() && words[at] == "class") ++at;
  // Two words are tried before one, because "long double" would otherwise match "long" and leave
  // "double" to be rejected as a suffix.
  if (at + 1 < words.size()) {
    std::string two = words[at] + " " + words[at + 1];
    for (const PrimitiveName& p : kPrimitives)
      if (two == p.text) type = *p.type;
    if (type) at += 2;
  }
  if (!type && at < words.size()) {
    for (const PrimitiveName& p : kPrimitives)
      if (words[at] == p.text) type = *p.type;
    if (!type) {
      // Classes come after the primitive names, so a class declared with a primitive's name does
      // not hide the primitive.
      auto found = classes_.find(words[at]);
      if (found != classes_.end()) type = found->second;
    }
    if (type) ++at;
  }
  if (!type) {
    error = "unknown type \"" + text + "\"";
    return nullptr;
  }
  // Applied to the base before any suffix, so "const char *" is a pointer to const char, the same
  // as "char const *", and not a const pointer.
  if (leadingConst) type = qualify(type, true, false);
  for (; at < words.size(); ++at) {
    const std::string& w = words[at];
    CpppTypeInfo* next = nullptr;
    if (w == "const" || w == "volatile") {
      // The old qualifier is taken off and rebuilt with both flags, so "int const volatile" is
      // still const after its second suffix.
      bool isConst = w == "const" || type->isConst();
      bool isVolatile = w == "volatile" || type->isVolatile();
      next = qualify(type->removeQualifier(), isConst, isVolatile);
    } else if (w == "*") {
      next = type->pointerTo(nullptr, nullptr);
    } else if (w == "&") {
      next = type->addressOf(nullptr, nullptr);
    } else if (w == "[]") {
      next = type->openArrayOf(nullptr, nullptr);
    } else if (w.size() > 2 && w[0] == '[') {
      char* end = nullptr;
      long count = std::strtol(w.c_str() + 1, &end, 10);
      // The number must run right up to the bracket and lie between 1 and 65535. "[4]" reads 4 and
      // stops at ']', while "[0]", "[4x]" and "[65536]" leave next null and are reported below.
      if (*end == ']' && count > 0 && count < 65536) next = type->arrayOf(static_cast<int32_t>(count), nullptr, nullptr, false);
    }
    // Catches both a token that is no suffix, such as "foo" in "int foo", and a suffix for which
    // the type operation gave an undefined type.
    if (!next || CpppTypeInfo::isUndefined(next)) {
      error = "unknown type \"" + text + "\" (at \"" + w + "\")";
      return nullptr;
    }
    type = next;
  }
  return type;
}

bool CpppTypeSpelling::parseList(const std::string& text, std::vector<CpppTypeInfo*>& types,
                                 std::vector<bool>& defaults, std::string& error) {
  // Both vectors are filled in step, so defaults[i] belongs to types[i]. After a failure they may
  // hold the items read before the bad one.
  types.clear();
  defaults.clear();
  std::string whole = trimmed(text);
  if (whole.empty() || whole == "void") return true;
  for (const std::string& part : split(whole, ',')) {
    std::string item = trimmed(part);
    // "int =" becomes "int" with a default; the second trim removes the blank before the sign. A
    // lone "=" or a trailing comma leaves an empty item, which is an error.
    bool withDefault = !item.empty() && item.back() == '=';
    if (withDefault) item = trimmed(item.substr(0, item.size() - 1));
    if (item.empty()) {
      error = "malformed list \"" + text + "\" (an empty type)";
      return false;
    }
    CpppTypeInfo* type = parse(item, error);
    if (!type) return false;
    types.push_back(type);
    defaults.push_back(withDefault);
  }
  return true;
}

CpppObjectInfo* CpppTypeSpelling::declareOverload(const std::vector<CpppTypeInfo*>& parameters,
                                                  const std::vector<bool>& defaults) {
  auto* list = new CpppAst_TypeList();
  for (CpppTypeInfo* p : parameters) list->addSon(p);
  CpppAst* values = nullptr;
  bool anyDefault = false;
  for (bool d : defaults) anyDefault = anyDefault || d;
  if (anyDefault) {
    values = new CpppAst_ExprList();
    // One entry per parameter keeps positions aligned: defaults {false, true} give the empty
    // expression followed by an integer. Without any default no list is built, and makeFunction
    // leaves the record's field alone.
    for (bool d : defaults) values->addSon(d ? static_cast<CpppAst*>(new CpppAst_Integer(5)) : CpppSpec::emptyExpr);
  }
  CpppObjectInfo* function = makeFunction("f", file, voidType->functionReturning(list), values);
  file->declare(function, context);
  return function;
}

// Parses the arguments, declares one "f" per list, lets chooseOverload pick and turns the result
// into text. Nothing here takes the functions out of the file scope again, so a second call on the
// same object starts with the earlier ones declared.
std::string CpppTypeSpelling::choose(const std::string& argumentText, const std::vector<std::string>& parameterLists,
                                     std::string& error) {
  std::vector<CpppTypeInfo*> arguments;
  std::vector<bool> unused;
  // An empty string signals failure, which works because none of the three answers is empty. A
  // trailing "=" on an argument is accepted and ignored.
  if (!parseList(argumentText, arguments, unused, error)) return "";
  std::vector<CpppObjectInfo*> overloads;
  for (const std::string& list : parameterLists) {
    std::vector<CpppTypeInfo*> parameters;
    std::vector<bool> defaults;
    if (!parseList(list, parameters, defaults, error)) return "";
    overloads.push_back(declareOverload(parameters, defaults));
  }
  // One slot in front of the arguments for an object's type.
  std::vector<CpppTypeInfo*> slots(arguments.size() + 1, undefinedType);
  // Two arguments make three slots: slot 0 stays undefinedType and the types go to 1 and 2. The
  // call below gets a pointer to slot 1, so the spare slot lies at index -1.
  for (std::size_t a = 0; a < arguments.size(); ++a) slots[a + 1] = arguments[a];
  CpppAst* caller = new CpppAst_CallExpr();
  CpppResolveRequest request(caller, context);
  CpppMatch match;
  CpppObjectInfo* chosen = file->lookup(CpppIdent("f"), false, false);
  CpppAst* object = EMPTY;
  chooseOverload(caller, match, chosen, static_cast<int32_t>(arguments.size()), slots.data() + 1, false, object,
                 request);
  // Tested before chosen is looked at, so an overload it may still name is not reported for an
  // ambiguous call.
  if (match.kind == 9) return "ambiguous";
  // Objects are compared by address to get back to the list position: a match with overloads[1]
  // gives "chosen 2". An unusable match or a function not declared by this call falls through to
  // "none".
  for (std::size_t k = 0; k < overloads.size(); ++k)
    if (chosen && overloads[k] == chosen && !match.unusable()) return "chosen " + std::to_string(k + 1);
  return "none";
}
