// What the lowering of new and delete shares: small builders of typed C
// expression nodes (the lowered trees are made typed, not resolved again)
// and the resolution of a node built outside the tree.
#pragma once

#include <cstdint>

#include "Converter/frontend/Frontend.h"

class CpppObjectInfo;
class CpppResolveRequest;
class CpppScope;
class CpppSemContext;
class CpppTypeInfo;

namespace CpppNewDelete {

// The literal value, positioned at `at`.
CpppAst* integer(int32_t value, CpppAst* at);
// (type)operand.
CpppAst* castTo(CpppTypeInfo* type, CpppAst* operand, CpppAst* at);
// The built-in unary or binary operator, typed `type`.
CpppAst* unary(const char* op, CpppAst* operand, CpppTypeInfo* type, CpppAst* at);
CpppAst* binary(const char* op, CpppAst* left, CpppAst* right, CpppTypeInfo* type, CpppAst* at);
// test ? yes : no, typed `type`.
CpppAst* choice(CpppAst* test, CpppAst* yes, CpppAst* no, CpppTypeInfo* type, CpppAst* at);
// sizeof(type).
CpppAst* sizeOf(CpppTypeInfo* type, CpppAst* at);
// The bytes of the count header in front of the first element of
// new E[n] (the count stands at the header's start; delete [] reads it and
// releases from there): the shared sizeof(int) for an element that never
// needs a wider alignment (an integral type up to int, an enumeration),
// else a header as large as E's alignment when that exceeds an int's (a
// pointer, long, floating or class element on the host), which the C
// compiler computes; on the 8051 it is sizeof(int) either way.
CpppAst* headerSize(CpppTypeInfo* element, CpppAst* at);
// Whether the built-in allocation or release function `builtin` serves a
// call of `count` arguments made in `scope`: no function of its name is
// declared there, or only file-scope ones of other forms (a placement form
// adds to the built-in, it hides none of it). A class's own ones hide it.
bool builtinServes(CpppObjectInfo* builtin, CpppScope* scope, int32_t count);
// The allocation or release call with the arguments of the list (which it
// takes): of `written` (the operator name), resolved under the request,
// when its scope sees a declared operator of that name; else of the
// built-in memory function, made in its final shape.
CpppAst* memoryCall(CpppAst* written, CpppObjectInfo* builtin, CpppAst* arguments, CpppResolveRequest& request,
                    CpppAst* at);
// A call of the built-in release function (delete or delete[], of a
// delete expression or called by name) passes its pointer cast to the
// xdata pointer the release routine takes; other calls are left alone.
void passToRelease(CpppSemContext& context, CpppAst* call, CpppAst* at);
// Resolves node under the request as if it stood in the tree; the node
// that takes its place.
CpppAst* resolveDetached(CpppAst* node, CpppResolveRequest& request);

}  // namespace CpppNewDelete
