// Argument matching, overload choice and the application of a chosen
// match to a call's arguments. Both matchers answer with a CpppMatch whose
// conversion chain has one chunk per parameter position; they report
// nothing (the callers word the messages from the result).
#pragma once

#include <cstdint>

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
// argument list, or EMPTY. A const object selects const members, except
// for a constructor or destructor (structor), which makes or ends it.
void matchArguments(CpppAst* caller, CpppMatch& result, CpppTypeInfo* function, int32_t count,
                    CpppTypeInfo** arguments, CpppAst*& object, CpppAst* defaults, CpppResolveRequest& request,
                    bool structor = false);

// The best function of the overload chain that starts at candidate; on
// return candidate is the chosen function or null (kind 9 ambiguous, kind
// 10 nothing usable). The chain runs across scopes only for operator
// functions. firstOnly matches the first candidate alone.
void chooseOverload(CpppAst* caller, CpppMatch& result, CpppObjectInfo*& candidate, int32_t count,
                    CpppTypeInfo** arguments, bool firstOnly, CpppAst*& object, CpppResolveRequest& request);

// Rewrites each argument son (1 on) of the call by the conversions the
// match recorded for its position.
void applyArgumentConversions(CpppAst* call, CpppMatch& match, CpppResolveRequest& request);
