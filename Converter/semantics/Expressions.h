// What the expression files share: the nesting guard of resolution, the
// operand-type rule of the built-in operators, the error entry of a
// resolution and the literal type hooks.
#pragma once

#include <cstdint>
#include <string>

#include "Converter/frontend/Frontend.h"

class CpppResolveRequest;
class CpppSemContext;
class CpppTypeInfo;
class CpppObjectInfo;

namespace CpppExpressions {

// Resolution nests one level per operand it resolves inside another.
// A left-deep chain (a sum of many terms) is resolved bottom-up from a
// loop and nests no deeper than one level; what nests deeper (right-deep
// chains, parentheses) stops at this depth with one error, "expression too
// deeply nested", and the undefined type. Measured in the Debug tree with
// the sanitizers on right-deep assignments "i = (i = (...))": 400 more
// levels took 1780 kB more stack, about 4.5 kB a level, so 800 levels stay
// within 3.6 MB of the 8 MB main-thread stack the tests run on (the
// translator's own thread has more).
constexpr int32_t kMaxNesting = 800;

// The type an operand is tested as by the built-in rules: without
// reference and qualifiers, a null-constant twin as its primitive type
// (so the literal 0 and a const long take part as int and long).
CpppTypeInfo* operandType(CpppTypeInfo* type);

// Reports a catalogue message at the request's node and marks `node`
// (the request's node when null) erroneous.
void report(CpppResolveRequest& request, const CpppMessage& message, CpppAst* node = nullptr);

// After message 203: one note per pure virtual function of the class, at
// the function, its signature as the text.
void listPureFunctions(CpppSemContext* context, CpppTypeInfo* cls);
// The value has another type in the C text than the int it is typed here:
// a sizeof (size_t) or a difference of two pointers (ptrdiff_t), arithmetic
// on one, or a conditional or comma giving one. An explicit cast of it to
// an arithmetic type is kept in the C.
bool hasOtherTypeInC(CpppAst* expression);
// The int type a length or sign word alone names (`long`, `unsigned`) in
// a functional cast or construction, as the word does in a declaration;
// null for a node that is not such a word.
CpppTypeInfo* lengthOrSignWordType(CpppAst* word, CpppSemContext* context);
// The class name message 203 gives (no "class" word, no qualifiers).
std::string abstractClassName(CpppTypeInfo* cls);

// A name as the source wrote it, for messages: a destructor's name is "~"
// and its class name, not the identifier it is declared under.
std::string writtenName(CpppAst* name);

// True for an expression whose type is a null-constant twin (the literal 0).
bool isNullConstant(CpppAst* expression);

// Whether an operand is the name of several functions of one scope (or
// its address): an overload set, which only a target pointer type can
// narrow to one of them.
bool namesOverloadSet(CpppAst* operand);

// Message (an error of our own) for an overload set used where no pointer
// type chooses among its functions (compared, tested, converted to a
// number); true when it was given.
bool refuseUnchosenOverloads(CpppAst* operand, CpppResolveRequest& request);

// A conversion of the null constant to a member-pointer type: its value is
// the record the record's constructor leaves (no member), so the cast is
// listed among the temporaries, whose lowering makes that record.
bool isNullMemberPointer(CpppAst* conversion);
void noteNullMemberPointer(CpppSemContext* context, CpppAst* conversion);

// A reference that is not to const bound to a const object of its own type
// or class (or of a class derived from it): the binding would drop the
// const, which C++ refuses (a return of a member from a const member
// function through a plain reference included).
bool dropsConstOf(CpppTypeInfo* reference, CpppAst* value);

// Whether a reference can bind the value as an object: an lvalue, or an
// array (an object, though no assignment takes it, so isLvalue says no).
bool bindsAsObject(CpppAst* value);

// An integer constant converted implicitly to a char, short or int type
// keeps only that type's bits in C: a value that fits them in no reading
// (below -2^(n-1) or above 2^n - 1, so 0xFF for a char and -1 for an
// unsigned stay quiet, as with g++) gives warning 110, with the value C
// makes of it; true when it does.
bool narrowedConstant(int32_t value, CpppTypeInfo* target, CpppMessage& message);
// convertSon of a value stored in an object of the wanted type, then the
// warning above for a constant value (read before the conversion folds it).
CpppTypeInfo* convertStoredValue(CpppAst& node, int32_t index, CpppTypeInfo* wanted, CpppSemContext& context);

// A member-pointer value compared (==, != with another value or the null
// constant) or negated (!) becomes a test of the record's
// fields: a data-member pointer by its offset, a member-function pointer by
// its function address and virtual index; the null record has the offset
// -1, the index -1 and no address. `node` is the operator expression (its
// operands sons 1 and 2); the result is the replacement, or null when no
// operand is a member pointer.
CpppAst* lowerMemberPointerTest(CpppAst* node, const std::string& spelling, CpppResolveRequest& request);

// `value` != null, typed bool: the test a member-pointer condition (of an
// if, a loop, ?:, && and ||) becomes; null for a value of another type.
CpppAst* memberPointerIsSet(CpppAst* value, CpppResolveRequest& request);

// Appends to `node` converted copies of the defaults of `function`'s
// parameters from `given` on, parameter i at son i + firstSon (a call's
// arguments follow its callee; a list of arguments starts at son 0).
void appendDefaultArguments(CpppAst* node, int32_t firstSon, CpppObjectInfo* function, int32_t given,
                            CpppSemContext& context);

// Whether C may write the operand twice and read the same object each
// time, changing nothing: names, literals, members, indexes, casts and
// built-in operators that assign nothing (calls, steps, assignments, new
// and delete, and operands of more than a few hundred nodes are not).
bool readsAlikeTwice(CpppAst* operand);

// A built-in postfix `x++` of a bool (node `step`, typed) whose operand
// does not read alike twice: the step rewritten to reach its operand
// through a pointer temporary set in place, `(t = &x, (*t)++)`; null for
// any other step.
CpppAst* boolStepReadOnce(CpppAst* step, CpppSemContext& context);

// The undefined type, set on the node; the node itself (the result of an
// erroneous resolution).
CpppAst* typedUndefined(CpppAst* node);

// The integer literal that a built-in conversion of the constant value to
// the integral target folds to (carrying the target's constant form),
// positioned at the given node; and the same literal made with the type it
// carries known.
// An implicit conversion (`implicit`) keeps the value as heldValue does.
CpppAst* foldedIntegral(CpppTypeInfo* target, int32_t value, CpppAst* at, bool implicit);
// The value an integral type holds of a 32-bit value: its low bits as wide
// as the type (char 8, short and int 16, long 32), sign-extended for a
// signed type (plain char is signed); other types keep the value. An
// implicit conversion to int or unsigned int keeps it too: a literal is an
// int up to 31 bits (65536 is one), where C on the 8051 reads a long, so
// the C compiler narrows such a value where C does (an array bound of
// 65536 stays 65536).
int32_t heldValue(CpppTypeInfo* type, int32_t value, bool implicit = false);
CpppAst* integerLiteral(int32_t value, CpppTypeInfo* carried, CpppAst* at);

// The operator-name node of a spelling ("->", "()", "."), making the set
// when no parse made one yet (trees built by the lowering and the tests).
CpppAst* operatorNode(const char* spelling);

// The declaration of the record that stands for a member-pointer value in
// C, struct _ptom { int _offset; int _vidx; void *_pmeth; }, as the parser
// would build it; its head is marked so that only its default constructor
// is generated.
CpppAst* pointerToMemberRecord();

// The record's nodes and those its walk makes are numbered from here, above
// every number a parse gives and below the literal types' ranges, so that
// the unit's own nodes keep the numbers of a unit without the record.
constexpr uint32_t kRecordSerialBase = 0x40000000u;
constexpr uint32_t kRecordSerialEnd = 0x80000000u;

// True for the record's declaration and for the objects it declares in the
// file scope (the dumps leave them out: every unit has them).
bool isPointerToMemberRecordNode(CpppAst* node);

// The front end's hooks this stage fills: the literal types (const types,
// the null twin for a value 0, the string array types) and the match of an
// operator expression that proposes no operator (kind 10).
void installLiteralHooks();
void removeLiteralHooks();

}  // namespace CpppExpressions
