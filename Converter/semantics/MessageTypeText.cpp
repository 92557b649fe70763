// The text a message names a type by, as a C++ declaration reads it: the
// base type with its qualifiers in front, then the abstract declarator
// ("const int*", "int [2][4]", "int (*)(int)", "int (A::*)(int) const",
// "char* const [3]"). The levels are walked outside in, each adding to the
// declarator; a function's parameters are named the same way, and below a
// depth that real declarations never reach the type's own text stands in,
// so the nesting of the calls stays small.
#include <string>

#include "Converter/frontend/Specifiers.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

constexpr int32_t kSpokenDepth = 64;

// A class's name without its "class "/"union "/"enum " word.
std::string bareName(CpppTypeInfo* cls) {
  const std::string& text = cls->typeText();
  for (const char* word : {"class ", "union ", "enum "}) {
    const std::string prefix(word);
    if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
  }
  return text;
}

std::string qualifierWords(CpppAst_Type_Qualified* q) {
  std::string words;
  if (q->constFlag) words += "const ";
  if (q->volatileFlag) words += "volatile ";
  return words;
}

std::string memoryWord(CpppAst_Type_Qualified* q) {
  if (q->memType == CpppSpec::memUndefined) return std::string();
  CpppAst_Specifier* spec = q->memType ? q->memType->asSpecifier() : nullptr;
  return spec && spec->text[0] ? std::string(" ") + spec->text : std::string();
}

// A declarator that starts with a pointer or reference operator binds it
// first: "(*)" in front of an array's bound or a function's parameters.
bool startsWithOperator(const std::string& declarator) {
  if (declarator.empty()) return false;
  return declarator[0] == '*' || declarator[0] == '&' || declarator.find("::*") != std::string::npos;
}

std::string parameterText(CpppTypeInfo* function, int32_t depth);

std::string spoken(CpppTypeInfo* type, int32_t depth) {
  if (CpppTypeInfo::isUndefined(type) || depth > kSpokenDepth) return type ? type->typeText() : std::string();
  std::string declarator;
  std::string front;      // qualifiers of the base type
  std::string memory;     // a memory space of the base type
  bool tight = false;     // the declarator follows the base without a blank ("int*", "int(int)")
  for (CpppTypeInfo* level = type; level;) {
    switch (level->kind) {
      case kTypeQualified: {
        auto* q = static_cast<CpppAst_Type_Qualified*>(level);
        CpppTypeInfo* below = q->baseType;
        if (below->kind == kTypePointer || below->kind == kTypeAddress) {
          // The qualifiers of a pointer follow its "*".
          std::string words = qualifierWords(q);
          if (!words.empty()) words.pop_back();
          std::string op = std::string(below->kind == kTypePointer ? "*" : "&") + memoryWord(q);
          if (!words.empty()) op += " " + words;
          bool blank = !words.empty() && !declarator.empty() && declarator[0] != '*' && declarator[0] != '&';
          declarator = op + (blank ? " " : "") + declarator;
          tight = true;
          level = below->baseType;
          continue;
        }
        front += qualifierWords(q);
        memory += memoryWord(q);
        level = below;
        continue;
      }
      case kTypePointer:
      case kTypeAddress: {
        bool blank = !declarator.empty() && (declarator[0] == '[' || declarator[0] == '(');
        declarator = std::string(level->kind == kTypePointer ? "*" : "&") + (blank ? " " : "") + declarator;
        tight = true;
        level = level->baseType;
        continue;
      }
      case kTypeMemberPointer:
        declarator = bareName(level->memberClass()) + "::*" + declarator;
        tight = false;
        level = level->baseType;
        continue;
      case kTypeArray:
      case kTypeFixedArray: {
        if (startsWithOperator(declarator)) declarator = "(" + declarator + ")";
        std::string bound = level->kind == kTypeFixedArray
                                ? std::to_string(static_cast<CpppAst_Type_FixedArray*>(level)->count)
                                : std::string();
        declarator += "[" + bound + "]";
        tight = false;
        level = level->baseType;
        continue;
      }
      case kTypeFunction:
      case kTypeMemberFunction:
      case kTypeStaticMemberFunction: {
        bool wrapped = startsWithOperator(declarator);
        if (wrapped) declarator = "(" + declarator + ")";
        declarator += parameterText(level, depth);
        if (level->kind == kTypeMemberFunction) {
          if (level->isConst()) declarator += " const";
          if (level->isVolatile()) declarator += " volatile";
        }
        tight = !wrapped && declarator[0] == '(';
        level = level->baseType;
        continue;
      }
      case kTypeBitField:
        level = level->baseType;
        continue;
      default: {
        std::string base = level->typeText();
        std::string text = front + base + memory;
        if (declarator.empty()) return text;
        return text + (tight ? "" : " ") + declarator;
      }
    }
  }
  return type->typeText();
}

// "(int, char)", "()", "(int, ...)"; a non-static member's this left out.
std::string parameterText(CpppTypeInfo* function, int32_t depth) {
  CpppAst* list = function->argumentTypes();
  std::string text = "(";
  int32_t first = function->kind == kTypeMemberFunction ? 1 : 0;
  for (int32_t i = first; list && i < list->sonCount(); ++i) {
    if (i > first) text += ", ";
    CpppTypeInfo* parameter = list->son(i)->asTypeInfo();
    text += parameter ? spoken(parameter, depth + 1) : std::string();
  }
  return text + ")";
}

}  // namespace

std::string CpppTypeInfo::messageText() { return spoken(this, 0); }
