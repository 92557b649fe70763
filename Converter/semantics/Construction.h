// Calls of constructors and destructors that the lowering makes outside
// new and delete: the member access to a special member name that a
// generated construction call holds, the mark that asks the class output
// for a constructor's expression form, and the destructor call of a
// declared object.
#pragma once

#include <cstdint>

#include "Converter/frontend/Frontend.h"

class CpppObjectInfo;
class CpppTypeInfo;
class CpppSemContext;
class CpppResolveRequest;

namespace CpppConstruction {

// Whether a callee is `x.K` or `p->K` with K a constructor or destructor
// name: the form the declaration lowering builds for construction calls.
bool isSpecialMemberAccess(CpppAst* callee);

// Resolves such a callee: the object, then K by the member access's own
// member lookup in the object's class scope, leaving the candidates in the
// request's resolvedObject for the call's overload choice. `object` receives the object expression of the call
// (the object for ".", the pointer for "->"). The undefined type after a
// reported error.
CpppTypeInfo* resolveSpecialMemberAccess(CpppAst* callee, CpppResolveRequest& request, CpppAst*& object);

// `x.~T()` or `p->~T()` where T names a type that is no class (a typedef
// of a scalar): nothing is destroyed, the object is only evaluated, so the
// call becomes `(void)x`. Null when the callee is no such access (a class's
// destructor goes the usual way); the call typed undefined after a
// reported error (an object of another type, arguments).
CpppAst* scalarDestruction(CpppAst* call, CpppResolveRequest& request);

// Whether a default construction (CpppAst_Type_Class::kUndeclaredDefault)
// or a destruction (kUndeclaredDestructor) of an object of `type` does
// nothing while its class leaves that member undeclared (a class of
// scalars): the object then gets no call, and the member is not declared.
bool doesNothingUndeclared(CpppTypeInfo* type, uint8_t which);

// Message 202 when the chosen special member cannot be reached from the
// request's scope; true when it can.
bool checkSpecialMemberAccess(CpppAst* at, CpppObjectInfo* chosen, CpppTypeInfo* cls, CpppResolveRequest& request);

// Whether a protected constructor or destructor of a base may be used on
// `part' for that reason alone: `part' is a class's own base part
// (its "_base_struct"), which the class's constructors make and its
// destructor ends (elsewhere a protected one is refused from a derived
// class, the object being no part of it).
bool reachedOnBasePart(CpppObjectInfo* part, CpppObjectInfo* special);

// The copy constructor that copies a class object passed by value (the
// one taking a const reference first, else the other, else the generated
// one); null for an incomplete class or one without a copy.
CpppObjectInfo* copyConstructorOf(CpppTypeInfo* cls);

// The object address a constructor or destructor is given: the address of
// a volatile object cast to the plain class pointer its `this` is (it makes
// or ends the object as a plain one, and C would warn of the volatile
// dropped); any other address as it is. `volatileObject` says the object
// is volatile where the address's type has left that out.
CpppAst* plainObjectAddress(CpppAst* address, CpppSemContext* context, bool volatileObject = false);

// The name of cls's constructor ("constructorclass S"), positioned at `at`,
// for a construction call the lowering builds.
CpppAst* constructorNameOf(CpppTypeInfo* cls, CpppAst* at);

// Special-use bits of a function object (bit 0 array construction, bit 1
// array destruction, bit 3 construction expression); each also asks the
// class output for the matching helper.
void markSpecialUse(CpppObjectInfo* function, uint8_t bit);

// The loop that default-constructs the `count` elements of `array` one
// by one, each call with its own evaluation of the constructor's default
// arguments (the array helper would pass one value to all of them).
CpppAst* defaultConstructionLoop(CpppSemContext& context, CpppObjectInfo* constructor, CpppTypeInfo* element,
                                 int32_t count, CpppAst* array);

// The const member that `constructor` leaves without a value when it is
// a class's generated default constructor; null otherwise. Such a
// constructor is refused (352) where it is called.
CpppObjectInfo* unsetConstMember(CpppObjectInfo* constructor);

// The type of a const member that `constructor`, a class's generated copy
// constructor, cannot copy (the member's class copies only through a plain
// reference); null otherwise. Such a copy is refused (351) where it is made.
CpppTypeInfo* uncopiedConstType(CpppObjectInfo* constructor);

}  // namespace CpppConstruction

// The constructor a construction expression or constructor call calls is
// marked for its expression form; true when e is one.
bool markConstructionCall(CpppAst* e);

// The statement that destroys a declared object (an ExprStmt calling the
// destructor with the object's address, or a StmtList with one array call
// over every element), EMPTY when nothing is to be destroyed. Positioned at
// the declarator; the override type, when given, replaces the object's.
CpppAst* makeDestructorCall(CpppAst* declarator, CpppSemContext& context, CpppObjectInfo* object, bool dispatch,
                            CpppTypeInfo* overrideType);
