// The helper functions a class needs that EC++ has no source for:
// _opconstr_ (a temporary built by a constructor and returned by value),
// _ClassArrayInit_, _ClassArrayDest_ and _ClassArrayCopy_ (a constructor,
// the destructor or the copy constructor run over every element of an
// array). Each is generated code: it starts with the text of a
// synchronisation to a fresh generated-code line, and goes to the output
// as it stands, without templates, so no blank compression, indentation or
// line mapping applies. With "-STRIP" its lines break and its body is
// indented by tabs; otherwise the whole helper stands on one line.
//
// The extra parameters are numbered by the process-wide argument counter
// (_arg_0, _arg_1, ...), which is 0 again after every helper. A helper is
// written as a step of the writer, so it lands behind whatever the class
// lowering queued before it (the sync text reads the nolines state then).
#include <string>
#include <vector>

#include "Converter/output/CWriter.h"
#include "Converter/output/DeclarationServices.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

// The layout strings: line break and indent, both empty without "-STRIP".
struct Layout {
  const char* lineBreak;
  const char* indent;
};

Layout layout() { return cpppOutputState().options.strip ? Layout{"\n", "\t"} : Layout{"", ""}; }

// The extra parameters of a helper: each parameter type of the function
// from `first` on, rendered with the declarator "_arg_N" ("*_arg_N" for a
// reference, which is passed as a pointer). `arguments` gets the matching
// "_arg_N" texts.
std::vector<std::string> extraParameters(CpppTypeInfo* functionType, int32_t first,
                                         std::vector<std::string>& arguments) {
  std::vector<std::string> parameters;
  if (!functionType) return parameters;
  CpppAst* list = functionType->stripRefAndQual()->argumentTypes();
  int32_t& counter = cpppOutputState().argumentNameCounter;
  CpppOutput like;
  for (int32_t i = first; i < list->sonCount(); ++i) {
    CpppTypeInfo* type = list->son(i)->asTypeInfo();
    if (!type) continue;
    if (type->kind == kTypeEllipsis) {
      parameters.push_back("...");
      continue;
    }
    std::string argument = "_arg_" + std::to_string(counter++);
    std::string rendered = renderType(like, type, type->isReference() ? referenceDeclarator(type, argument) : argument);
    size_t start = rendered.find_first_not_of(' ');
    parameters.push_back(start == std::string::npos ? rendered : rendered.substr(start));
    arguments.push_back(argument);
  }
  return parameters;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

// Each part followed by the separator.
std::string eachFollowedBy(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += part + separator;
  return text;
}

// "," and the arguments separated by ",", or nothing.
std::string trailingArguments(const std::vector<std::string>& arguments) {
  return arguments.empty() ? std::string() : "," + joined(arguments, ",");
}

// The helper's text after its sync text: the head, then ";\n" or the body.
std::string helperText(const std::string& head, const CpppHelperRequest& request, const std::string& body) {
  return head + (request.prototypeOnly ? std::string(";\n") : body);
}

// The shared loop body of the array helpers: "{ int _i; for (...) K(...); }".
std::string arrayLoop(const Layout& l, const std::string& loop, const std::string& call) {
  const std::string L = l.lineBreak, T = l.indent;
  return L + "{" + L + T + "int _i;" + L + T + loop + L + T + T + call + L + "}" + L + "\n";
}

// Runs a helper writer as a step of the writer; the argument counter is 0
// afterwards whatever the helper numbered.
template <class Render>
void writeHelper(CpppOutput& out, const CpppHelperRequest& request, Render render) {
  out.then([request, render](CpppOutput& o) {
    std::string sync = o.generatedCodeSyncText();
    std::string text = render(request, layout());
    cpppOutputState().argumentNameCounter = 0;
    o.writeRaw(sync + text);
  });
}

}  // namespace

// static C _opconstr_K(p1, p2) { C _3temp ; K(&_3temp,_arg_0,_arg_1);	return _3temp;}
void CpppOutput::writeOpConstr(const CpppHelperRequest& request) {
  writeHelper(*this, request, [](const CpppHelperRequest& r, const Layout& l) {
    std::vector<std::string> arguments;
    std::vector<std::string> parameters = extraParameters(r.functionType, 1, arguments);
    const std::string C = r.classText, K = r.functionName, L = l.lineBreak, T = l.indent;
    std::string head = "static " + C + " _opconstr_" + K + "(" + joined(parameters, ", ") + ")";
    std::string body = L + "{" + L + T + C + " _3temp ; " + L + T + K + "(&_3temp" + trailingArguments(arguments) +
                       ");" + L + "\treturn _3temp;" + L + "}\n";
    return helperText(head, r, body);
  });
}

// static void _ClassArrayInit_K(C* _array, p1, int _nItems) { ... K(_array + _i,_arg_0); }
void CpppOutput::writeClassArrayInit(const CpppHelperRequest& request) {
  writeHelper(*this, request, [](const CpppHelperRequest& r, const Layout& l) {
    std::vector<std::string> arguments;
    std::vector<std::string> parameters = extraParameters(r.functionType, 1, arguments);
    const std::string C = r.classText, K = r.functionName;
    std::string head =
        "static void _ClassArrayInit_" + K + "(" + C + "* _array, " + eachFollowedBy(parameters, ", ") + "int _nItems)";
    std::string call = K + "(_array + _i" + trailingArguments(arguments) + ");";
    return helperText(head, r, arrayLoop(l, "for (_i=0 ; _i<_nItems; _i++ )", call));
  });
}

// static void _ClassArrayDest_K(C* _array, int _nItems) { ... K(_array + _i); }
void CpppOutput::writeClassArrayDest(const CpppHelperRequest& request) {
  writeHelper(*this, request, [](const CpppHelperRequest& r, const Layout& l) {
    const std::string C = r.classText, K = r.functionName;
    std::string head = "static void _ClassArrayDest_" + K + "(" + C + "* _array, int _nItems)";
    return helperText(head, r, arrayLoop(l, "for (_i=_nItems-1 ; _i>=0; _i-- )", K + "(_array + _i);"));
  });
}

// static void _ClassArrayCopy_K(C* _array_dest, C* _array_source, int _nItems) { ... }
void CpppOutput::writeClassArrayCopy(const CpppHelperRequest& request) {
  writeHelper(*this, request, [](const CpppHelperRequest& r, const Layout& l) {
    std::vector<std::string> arguments;
    std::vector<std::string> parameters = extraParameters(r.functionType, 2, arguments);
    const std::string C = r.classText, K = r.functionName;
    std::string head = "static void _ClassArrayCopy_" + K + "(" + C + "* _array_dest, " + C + "* _array_source, " +
                       eachFollowedBy(parameters, ", ") + "int _nItems)";
    std::string call = K + "(_array_dest + _i, _array_source + _i" + trailingArguments(arguments) + ");";
    return helperText(head, r, arrayLoop(l, "for (_i=0 ; _i<_nItems; _i++ )", call));
  });
}
