// What the declaration writers share: types rendered into a string, the
// 8051 attributes a function type carries, and the naming of declared
// objects through the name map.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CpppAst;
class CpppAst_Object_Variable;
class CpppObjectInfo;
class CpppOutput;
class CpppTypeInfo;

// The type's C text with the declarator, rendered on a temporary writer
// that takes the signature mode and the no-const flag of `like`.
// The C name the members of an anonymous union are reached through.
std::string anonymousHolderName(CpppAst_Object_Variable* holder, CpppOutput& out);

std::string renderType(const CpppOutput& like, CpppTypeInfo* type, const std::string& declarator);

// The declarator of the pointer a reference becomes in C: "*d", or "(*d)"
// when the reference is to an array or a function, whose bounds or
// parameters must bind after the "*".
std::string referenceDeclarator(CpppTypeInfo* reference, const std::string& declarator);

// sdcc misreads a function declarator nested in the result of another
// (int (*(*p)(int))(int), int (**f(void))(int)): it loses the inner
// parameter list. So every function type within the types of one
// declaration whose result is pointers to a function or to an array, or
// a reference to such pointers, gets its result named by a typedef
// "_Result_Type_N", written at `at` in front of the declaration (innermost
// first, so that each typedef may use the ones before it). A type a
// typedef of the source names is written by that name and needs none. The
// pairs answered go into CpppOutput::resultTypedefs while the declaration
// is written (pushResultTypedefs, then popResultTypedefs).
using CpppResultTypedefs = std::vector<std::pair<CpppTypeInfo*, std::string>>;
CpppResultTypedefs writeResultTypedefs(CpppOutput& out, const std::vector<CpppTypeInfo*>& types, CpppAst* at);
// Queues the pairs onto the writer's list, and their removal.
void pushResultTypedefs(CpppOutput& out, const CpppResultTypedefs& typedefs);
void popResultTypedefs(CpppOutput& out, const CpppResultTypedefs& typedefs);
// The name the list gives the result of `function`, or empty.
std::string resultTypedefName(const CpppResultTypedefs& typedefs, CpppTypeInfo* function);

// sdcc loses a function pointer declared in a block within a block when a
// later block of the function declares one with its parameter list (an
// if's block holding a return's, a loop's body). So the pointers to
// functions within the types of a body's automatic variables, and the
// pointer results of the function types there, are named by typedefs
// "_Local_Type_N", inner ones first, each using the names before it: their
// text, to stand in front of the function, and the pairs, which the body
// writes by name (CpppOutput::namedTypes).
using CpppNamedTypes = std::unordered_map<CpppTypeInfo*, std::string>;
std::string localTypedefs(const std::vector<CpppTypeInfo*>& types, CpppNamedTypes& named);

// sdcc takes a called cast to a pointer to a function whose C result is a
// pointer (a returned reference included) for no function ("called object
// is not a function"), though it reads the same cast through a typedef of
// the pointer type or of the result. The casts a body calls through: the
// function types of its virtual calls (each casts a table entry) and the
// pointer-to-function targets of its explicit casts (member-function
// pointer calls), each once, in the order met; a local class's functions,
// written apart, are not searched.
struct CpppCalledCasts {
  std::vector<CpppTypeInfo*> virtualFunctions;
  std::vector<CpppTypeInfo*> targets;
};
CpppCalledCasts calledPointerResultCasts(CpppAst* body);
// The typedefs "_Local_Type_N" of the pointers to the virtual functions'
// types that their calls cast to, rendered with the `local` names: their
// text, to stand in front of the function after the local typedefs, and
// the pairs (function type, name), which the calls write
// (CpppOutput::virtualCallTypes).
std::string virtualCallTypedefs(const std::vector<CpppTypeInfo*>& functions, const CpppNamedTypes& local,
                                CpppNamedTypes& named);

// The interrupt specifier a function type carries, or null.
CpppAst* functionInterruptSpec(CpppTypeInfo* type);
// The function type was declared reentrant.
bool functionTypeIsReentrant(CpppTypeInfo* type);

// Gives the object its C name once: the name map's entry for the mangled
// name, made with makeCName (mangled, kind) when there is none.
void nameObject(CpppObjectInfo* object, const std::string& mangled, int kind);
