// The name forms of the compiler's mangled names, tried in order on the
// name and, when it carries a hash prefix whose digits match, on the name
// without it: the fixed initialiser names, static data members, local
// statics, file-scope objects, parameters, the function forms (split at
// each "__" in turn until the remainder parses whole) and bare class paths.
#include <cctype>
#include <cstring>
#include <new>

#include "common/mangling/Mangling.h"
#include "libs/demangle/Demangle.h"
#include "libs/demangle/DemangleText.h"
#include "libs/demangle/TypeReader.h"

namespace demangler {

using namespace mangling;

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isIdentifier(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::optional<std::string> classPathText(std::string_view code) {
  TypeReader reader(code);
  std::string text;
  if (!reader.ClassPath(text) || !reader.AtEnd()) return std::nullopt;
  return text;
}

struct FixedForm {
  std::string_view prefix;
  std::string_view text;  // the escaped name follows in parentheses
};

constexpr FixedForm kInitialisers[] = {
    {kModuleInitialiser, "module initialiser"},
    {kModuleCleaner, "module clean-up"},
    {kLibraryInitialiser, "library initialiser"},
    {kLibraryCleaner, "library clean-up"},
};

std::optional<std::string> initialiserText(std::string_view name) {
  if (name == kProgramInitialiser) return std::string("program initialiser");
  if (name == kProgramCleaner) return std::string("program clean-up");
  for (const FixedForm& form : kInitialisers) {
    if (!startsWith(name, form.prefix)) continue;
    std::string file;
    // A zero byte would end the text early: no file name holds one.
    if (name.size() == form.prefix.size() || !unescapeIdentifier(name.substr(form.prefix.size()), file) ||
        file.find('\0') != std::string::npos)
      return std::nullopt;
    return std::string(form.text) + " (" + file + ")";
  }
  return std::nullopt;
}

// The name part of a function: constructor, destructor, conversion,
// operator code or a plain identifier. `owner` is the class text, empty
// outside a class.
std::optional<std::string> functionNameText(std::string_view name, const std::string& owner) {
  std::string_view last = owner;
  if (std::size_t colons = owner.rfind("::"); colons != std::string::npos) last = last.substr(colons + 2);
  if (name == kConstructor || name == kDestructor) {
    if (owner.empty()) return std::nullopt;
    std::string text(name == kDestructor ? "~" : "");
    text += last;
    return text;
  }
  for (const OperatorEntry& entry : kOperators)
    if (entry.code == name) return "operator" + std::string(entry.text);
  if (startsWith(name, kConversion) && name.size() > kConversion.size()) {
    TypeReader reader(name.substr(kConversion.size()));
    int type = reader.Type();
    std::string text;
    if (type >= 0 && reader.AtEnd() && reader.Print(type, text)) return "operator " + text;
  }
  // Other names beginning "__" are reserved to the compiler's own forms.
  if (!isIdentifier(name) || startsWith(name, kNameSplit)) return std::nullopt;
  return std::string(name);
}

// After the "__" of a function name: [C][V][R], then "F" and the
// parameters, or a class path and "F" or "SF" and the parameters.
std::optional<std::string> functionText(std::string_view name, std::string_view rest) {
  TypeReader reader(rest);
  std::string cv;
  if (reader.Take(kConst)) cv += " const";
  if (reader.Take(kVolatile)) cv += " volatile";
  bool interrupt = reader.Take(kInterrupt);
  std::string owner;
  if (reader.Peek() != kFunction) {
    if (!reader.ClassPath(owner)) return std::nullopt;
    reader.Take(kStatic);
  } else if (!cv.empty()) {
    return std::nullopt;  // only members have const or volatile
  }
  std::vector<int> parameters;
  std::string parameterText;
  if (!reader.Take(kFunction) || !reader.Parameters(parameters, true) ||
      !reader.PrintParameters(parameters, parameterText))
    return std::nullopt;
  std::optional<std::string> nameText = functionNameText(name, owner);
  if (!nameText) return std::nullopt;
  std::string text = owner.empty() ? *nameText : owner + "::" + *nameText;
  text += "(" + parameterText + ")" + cv;
  if (interrupt) text += " interrupt";
  return text;
}

std::optional<std::string> plainText(std::string_view name) {
  if (std::optional<std::string> text = initialiserText(name)) return text;
  if (startsWith(name, kStaticDataMember)) {
    std::string_view body = name.substr(kStaticDataMember.size());
    for (std::size_t split = body.find(kNameSplit, 1); split != std::string_view::npos;
         split = body.find(kNameSplit, split + 1)) {
      std::string_view member = body.substr(0, split);
      if (!isIdentifier(member)) continue;
      if (std::optional<std::string> owner = classPathText(body.substr(split + 2)))
        return *owner + "::" + std::string(member);
    }
    return std::nullopt;
  }
  if (startsWith(name, kLocalStatic)) {
    std::string_view body = name.substr(kLocalStatic.size());
    std::size_t split = body.rfind(kNameSplit);
    if (split == std::string_view::npos || split == 0 || !allDigits(body.substr(split + 2)) ||
        !isIdentifier(body.substr(0, split)))
      return std::nullopt;
    return std::string(body.substr(0, split));
  }
  static const std::string parameterPrefix = parameterName("", kParameterKey);
  if (startsWith(name, parameterPrefix)) {
    std::string_view parameter = name.substr(parameterPrefix.size());
    if (isIdentifier(parameter)) return std::string(parameter);
  }
  if (startsWith(name, kGlobalObject) && isIdentifier(name.substr(kGlobalObject.size())))
    return std::string(name.substr(kGlobalObject.size()));
  for (std::size_t split = name.find(kNameSplit, 1); split != std::string_view::npos;
       split = name.find(kNameSplit, split + 1)) {
    if (std::optional<std::string> text = functionText(name.substr(0, split), name.substr(split + 2))) return text;
  }
  if (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == kQualifiedPath) return classPathText(name);
  return std::nullopt;
}

// The rest of the name after a hash prefix "_D_" or "D_" whose digits are
// the hash digits of that rest; empty when there is none.
std::string_view withoutHashPrefix(std::string_view name) {
  std::size_t start = !name.empty() && name[0] == '_' ? 1 : 0;
  std::size_t end = start;
  while (end < name.size() && end - start < 2 && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
  if (end == start || end >= name.size() || name[end] != '_') return {};
  std::string_view rest = name.substr(end + 1);
  if (rest.empty() || hashDigits(rest) != name.substr(start, end - start)) return {};
  return rest;
}

}  // namespace

std::optional<std::string> demangleName(std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return std::nullopt;
  std::optional<std::string> text;
  if (std::string_view rest = withoutHashPrefix(name); !rest.empty()) text = plainText(rest);
  if (!text) text = plainText(name);
  if (!text || text->size() > kMaxText || text->empty()) return std::nullopt;
  return text;
}

}  // namespace demangler

extern "C" int demangle(int count, const char* const* in, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return 0;
  out[0] = '\0';
  if (count < 2 || in == nullptr || in[1] == nullptr) return 0;
  std::size_t length = strnlen(in[1], demangler::kMaxName + 1);
  std::optional<std::string> text;
  try {
    text = demangler::demangleName(std::string_view(in[1], length));
  } catch (const std::bad_alloc&) {
    return 0;  // out of memory: the name stays as it is
  }
  if (!text || text->size() >= static_cast<std::size_t>(outSize)) return 0;
  std::memcpy(out, text->c_str(), text->size() + 1);
  return static_cast<int>(text->size());
}
