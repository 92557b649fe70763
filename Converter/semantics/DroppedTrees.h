// Nodes the semantic pass has replaced and nothing else holds, freed as soon
// as they are dropped: the parse-time structure of a declaration and a
// cast's type name, the member access of a resolved member call, the cast
// of a folded conversion.
#pragma once

#include <initializer_list>

class CpppAst;

namespace CpppDroppedTrees {

// True for the kinds release frees: the declaration, specifier and
// declarator lists, an init-declarator, a parameter list and a function
// definition's head and declarator.
bool isReleasable(const CpppAst* node);

// Frees root and, below it, every node of a releasable kind reached through
// nodes of those kinds. A declared name (plain, or a constructor's,
// destructor's or qualified name over plain ones) and an empty initializer
// list go with them when letting go of them clears their back-link (no
// other holder took them). Any other node below them (initializers, class
// bodies, the objects, types and scopes the pass hung there) may be held
// elsewhere and stays until the unit ends, as does a node that several
// parents hold (shared) or one already gone. root must be out of the tree
// and recorded nowhere (not handed to orphan).
void release(CpppAst* root);

// Frees a declarator the declared object has replaced: the releasable
// structure as release does, and the pointer and reference levels with
// their qualifiers down to a declared name, which goes when it holds only
// what it was bound to (releaseAlone). True when it took the declarator;
// otherwise the caller keeps it for the unit's end. A part below that may
// be held elsewhere (an array bound, a function declarator's parameters
// under a pointer) is left to the unit's end.
bool releaseDeclarator(CpppAst* declarator);

// The same for the type name of a cast the pass has replaced: besides those
// kinds, the type name itself, the made-up name of its abstract declarator
// and its pointer declarators go.
void releaseTypeName(CpppAst* typeName);

// Frees a node the pass has dropped when nothing goes with it: it holds no
// son, or only permanent and shared ones (the objects and types a resolved
// name holds). True when freed; otherwise the caller keeps it for the
// unit's end. node must be out of the tree and recorded nowhere.
bool releaseAlone(CpppAst* node);

// Frees the member access a resolved call no longer needs once the object
// has left it: the access ("." or "->") and the member's name below it (a
// plain, constructor or destructor name holding only what it was bound
// to). Anything else below, one of the nodes to keep, or more than a few
// nodes keeps the whole access for the unit's end; false then. node must be
// out of the tree and recorded nowhere.
bool releaseMemberAccess(CpppAst* node, std::initializer_list<const CpppAst*> keep);

// Frees a node made and dropped by one step, letting go of its sons first
// (they stay with their holders): nothing but the step knew it. Nothing
// for a shared or permanent node.
void releaseShell(CpppAst* node);

}  // namespace CpppDroppedTrees
