// Inherited members entered name by name: a class records its bases
// (CpppScope::inheritMembers), and the members of one name are entered from
// them as inherited objects when that name is first looked up or declared
// in the class, so that a chain of n classes holds inherited objects only
// for the names used in it, not n * n / 2 of them.
#pragma once

class CpppScope;
class CpppScopeBindings;
class CpppSemContext;

namespace CpppInheritedMembers {

// True when some base of the class scope has members of the table's name
// not yet entered there.
bool pending(CpppScopeBindings* table, CpppScope* scope);

// Enters them: first in the bases (and the enclosing classes) that still
// lack theirs, each once, by a work list rather than a call per level.
void enter(CpppScopeBindings* table, CpppScope* scope, CpppSemContext* context);

}  // namespace CpppInheritedMembers
