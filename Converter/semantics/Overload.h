// Argument matching, overload choice and the application of a chosen
// match to a call's arguments. Both matchers answer with a CpppMatch whose
// conversion chain has one chunk per parameter position; they report
// nothing (the callers word the messages from the result).
#pragma once

#include <cstdint>
#include <vector>

#include "Converter/semantics/Match.h"

class CpppAst;
class CpppObjectInfo;
class CpppResolveRequest;
class CpppTypeInfo;

// The match of a whole argument list against one function type. arguments
// holds count types and has a writable slot in front of the first, which
// receives the object's type when an object expression is converted.
// object is EMPTY or the empty expression when the call has none; on return
// it holds the converted object. defaults is the function's default
// argument list, or EMPTY. ranks, when given, receives the rank of each
// position that takes an argument (the object's first), up to the first
// unusable one; the arguments an ellipsis takes rank as kind 7.
void matchArguments(CpppAst* caller, CpppMatch& result, CpppTypeInfo* function, int32_t count,
                    CpppTypeInfo** arguments, CpppAst*& object, CpppAst* defaults, CpppResolveRequest& request,
                    std::vector<CpppRank>* ranks = nullptr);

// The best function of the overload chain that starts at candidate; on
// return candidate is the chosen function or null (kind 9 ambiguous, kind
// 10 nothing usable). The chain runs across scopes only for operator
// functions. firstOnly matches the first candidate alone; convertingOnly
// leaves explicit constructors out (the candidates of a copy
// initialisation).
void chooseOverload(CpppAst* caller, CpppMatch& result, CpppObjectInfo*& candidate, int32_t count,
                    CpppTypeInfo** arguments, bool firstOnly, CpppAst*& object, CpppResolveRequest& request,
                    bool convertingOnly = false);

// A user operator function and a built-in operator that both take an
// operator expression's operands, compared operand by operand (each with
// its own operand types, a slot free in front of each array): -1 the user
// function is no worse at any operand and better at one, 1 the built-in
// is, 0 neither is better at any, 2 each is better at one (the choice is
// ambiguous, whatever the whole records say).
int32_t operandOrder(CpppAst* caller, CpppObjectInfo* user, CpppTypeInfo** userOperands, CpppObjectInfo* builtin,
                     CpppTypeInfo** builtinOperands, int32_t count, CpppResolveRequest& request);

// A reference to const that is not to volatile: the only reference that a
// temporary (an rvalue, a value a conversion made) may be bound to.
bool takesTemporary(CpppTypeInfo* reference);

// A constructor declared `explicit` (followed to its declaration).
bool isExplicitConstructor(CpppObjectInfo* function);

// The class type a member function's object has: an operand of that type
// keeps its const and volatile (they choose between a member function and
// its const overload), and a member of a const object is const too.
CpppTypeInfo* objectTypeOf(CpppAst* operand, CpppTypeInfo* type);

// Rewrites each argument son (1 on) of the call by the conversions the
// match recorded for its position.
void applyArgumentConversions(CpppAst* call, CpppMatch& match, CpppResolveRequest& request);

// The route of an explicit cast of a class object to its own class or to a
// base class value: the best copy constructor of cls given the source (a
// new object, as C++ makes one). Kind 10 when the class has none.
void copyConstructionRoute(CpppMatch& match, CpppTypeInfo* cls, CpppTypeInfo* source, CpppAst* node);

// Whether two pointees, followed down through the pointers and arrays they
// are, meet arrays of other bounds (or an open array beside a fixed one):
// a pointer to one is no pointer to the other, though their elements match.
bool arrayBoundsDiffer(CpppTypeInfo* a, CpppTypeInfo* b);

// Whether the array `from` is the array `to` with const or volatile added:
// the qualifiers of an array are its elements', so int[4] binds
// const int (&)[4] as an int binds const int &. The bounds agree level by
// level and the elements are one type.
bool qualifiesArrayOnly(CpppTypeInfo* from, CpppTypeInfo* to);
