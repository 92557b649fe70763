// The message texts of the address checks: a function as a target
// pointer type names it, and a member as the access messages name it.
#pragma once

#include <string>

class CpppAst;
class CpppObjectInfo;
class CpppResolveRequest;
class CpppTypeInfo;

namespace CpppAddresses {

// A pointer to function (or member pointer) as text: with named, the return
// type, a blank, the name and the parameters ("int f(char)"); without it the
// pointer type as messages write it ("int (*)(char)").
std::string functionText(CpppTypeInfo* pointer, const std::string& name, bool named);

// A member as messages name it, from the text of its type (see
// CpppAst::memberSignatureText), prefixed with its return type when asked.
std::string memberText(CpppObjectInfo* member, bool withReturnType, bool nameInPlace);

// The class name, "::" and the member name.
std::string qualifiedMemberText(CpppObjectInfo* member);

// A reference to the plain function type `function` bound to a name of
// overloaded functions binds the overload of that type: the name is bound
// to it and takes its type. True when the expression now names such a
// function; false, with nothing changed, when no overload has the type.
bool bindReferredFunction(CpppAst* expression, CpppTypeInfo* function, CpppResolveRequest& request);

// Whether the expression designates a function though it is typed as its
// pointer: a function's name, or a conditional each of whose branches is
// one or has the type of a function or of a reference to one (the
// conversions the conditional put on its branches looked through). A
// reference to a function binds only such an expression.
bool designatesFunction(CpppAst* expression);
// Whether the expression is a function typed as its pointer (see
// designatesFunction): a value, no pointer object.
bool isFunctionAddress(CpppAst* expression);
// Whether `value` is a function the reference type binds as its object.
bool bindsFunction(CpppTypeInfo* reference, CpppAst* value);

}  // namespace CpppAddresses
