// What the statement actions share: the settings of the main lowering and
// the small tree-building helpers of the lowering forms.
#pragma once

#include <string>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/semantics/SemContext.h"

class CpppObjectInfo;
class CpppTypeInfo;

namespace CpppStatements {

// The translator settings the Program reads, process-wide: "-KRTX" (main
// becomes the task "_main_task") and the library name of "-LLIB:" (a library
// has no main lowering).
struct MainSettings {
  bool rtx = false;
  std::string libraryName;
};
MainSettings& mainSettings();

// Fills the front end's hook of the base semWrapTemporaries with the
// default form (declarations, set-up, the statement, clean-up in a block).
void installWrapHook();

// Puts fresh into the cell that holds old (old's back-link) and records that
// cell as fresh's back-link.
void replace(CpppAst* old, CpppAst* fresh);
// Appends son to parent and records its slot as son's back-link, so a later
// replacement through the back-link writes into the new place.
void adopt(CpppAst* parent, CpppAst* son);
// A node taken out of the tree that nothing owns any more: deleted at the
// end of the translation unit.
void orphan(CpppAst* node);

// A break, continue or goto that leaves the objects constructed since its
// target began (the live destructions past the first liveAtTarget) becomes
// a block that destroys them, innermost first, and then jumps.
void destroyBeforeJump(CpppAst* jump, CpppSemContext& context, int32_t liveAtTarget);
// The same for a list of live destructions recorded at the jump.
void destroyBeforeJump(CpppAst* jump, const std::vector<CpppAst*>& live, size_t liveAtTarget);

// The element as a statement: a statement itself, an expression in a new
// ExprStmt positioned at `at`.
CpppAst* wrapped(CpppAst* element, CpppAst* at);
// Appends each element of the list to `list`, wrapped as a statement.
void appendWrapped(CpppAst* list, const CpppRefList& items, CpppAst* at);
// True when an element of the list is a statement.
bool anyStatement(const CpppRefList& items);
// The expressions in list order as one comma chain, evaluated left to right
// (EMPTY for an empty list).
CpppAst* commaChain(const CpppRefList& items);
// CommaExpr(left, right), typed as the right operand.
CpppAst* comma(CpppAst* left, CpppAst* right);

// "_3temp_" / "_5temp_" and the next generated number.
CpppIdent generatedName(const char* prefix);
// A compiler-made variable "_3temp_"N of the type in the current scope
// (storage "temporary", linkage "C++") and the DeclStmt that declares it.
CpppObjectInfo* makeTemporary(CpppSemContext& context, CpppTypeInfo* type, CpppAst*& declaration);
// A name node bound to the object, typed `type`, positioned at `at`.
CpppAst* nameOf(CpppObjectInfo* object, CpppTypeInfo* type, CpppAst* at);
// The built-in store target = value (never a user operator), typed `type`.
CpppAst* store(CpppAst* target, CpppAst* value, CpppTypeInfo* type);
// The store that binds the reference `target` (a name, or a member
// selected from an object) to value: the target is written as the pointer
// it holds, and the value's address is stored into it.
CpppAst* bindReference(CpppSemContext& context, CpppAst* target, CpppAst* value, CpppTypeInfo* reference);
// Whether a class-valued comma expression designates its right operand's
// object: not where the right operand is the value a lowering made (a
// conditional's result temporary, which a copy takes).
bool designatesRightOperand(CpppAst* comma);
// The address of value, typed as a pointer to `pointee`; of a comma
// expression `(l, &r)`.
CpppAst* addressOf(CpppSemContext& context, CpppAst* value, CpppTypeInfo* pointee);
// A built-in assignment bound to `reference` (whose object type it has):
// the value that designates the assigned object, `*t`, with the statement
// `t = &left, *t = right` made pending in the context; null for any other
// value.
CpppAst* assignedObject(CpppAst* value, CpppTypeInfo* reference, CpppSemContext& context, CpppAst* at);
// Makes the built-in assignment `left op= right` store through a pointer
// temporary t (declared pending in the context): its left operand becomes
// `*t`, and `aim` is the store `t = &left` that must run first.
CpppObjectInfo* redirectAssignment(CpppAst* assignment, CpppSemContext& context, CpppAst* at, CpppAst*& aim);
// `*pointer`, typed `held`.
CpppAst* dereferenced(CpppObjectInfo* pointer, CpppTypeInfo* held, CpppAst* at);
// The value that designates the object a reference bound to `value` refers
// to, where C has no address of `value` itself: a built-in assignment (as
// assignedObject), a comma expression whose right operand designates an
// object, a conditional whose values both do. The address is pushed down to
// the designating operands, `*(l, &x)`, `*(c ? &x : &y)`, so each operand
// is evaluated once. Null for any other value.
CpppAst* boundObject(CpppAst* value, CpppTypeInfo* reference, CpppSemContext& context, CpppAst* at);
// A built-in assignment or prefix step of a non-class object, which C++
// takes as an lvalue and C does not, where an lvalue is needed (the left
// operand of an assignment or step, the operand of "&"): the expression
// `*(t = &left, *t op= right, t)`, evaluated in place; null for any other
// value.
CpppAst* designatedObject(CpppAst* value, CpppSemContext& context, CpppAst* at);

// The temporaries of one part of a conditional (condition, value when
// true, value when false), collected from a frame of its own.
struct ChoicePart {
  CpppRefList setup, cleanup;
  bool temporaries = false;  // the frame held anything
};
// Lowers a typed conditional (sons: operator, condition, two values) whose
// parts' temporaries were collected into parts[1..3] and the shared
// declarations: each part's temporaries are made and destroyed only when
// that part is evaluated. Returns the node that takes the conditional's
// place (the conditional itself when nothing needs lowering).
CpppAst* lowerChoice(CpppAst_IfThenExpr* node, ChoicePart (&parts)[4], CpppRefList& declarations,
                     CpppTypeInfo* result, CpppSemContext& context);

// Lowers a && b or a || b (node, a boolean expression with typed sons)
// whose right operand's temporaries were collected into `right`: the
// result is the conditional a ? b : false (a ? true : b for ||), so that
// they exist only when b is evaluated.
CpppAst* lowerShortCircuit(CpppAst* node, ChoicePart& right, CpppRefList& declarations, CpppSemContext& context);

// Points every back-link below node at the slot that holds it: nodes made
// during resolution took sons without recording where, and a temporary
// takes its expression's place through that link.
void relinkBelow(CpppAst* node);

// Puts son `index` of `node` under a cast to void, so C sees its value
// dropped.
void castSonToVoid(CpppAst* node, int32_t index);

}  // namespace CpppStatements
