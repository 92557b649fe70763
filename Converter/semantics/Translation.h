// What one translation unit makes in the semantic stage, and its end.
// Every type, object and scope made after load belongs to the translation
// that runs, and so does every node made after load: they come from node
// pools of the unit's own (CellPool.h), which go back to the system in one
// go when the unit ends. CpppSemantics::endTranslationUnit deletes them all,
// empties the binding tables of the identifiers, puts the load-time types
// back as they were at load and resets the per-unit counters and flags, so
// the next unit starts as in a fresh process and memory stays flat over many
// units.
#pragma once

#include <cstddef>
#include <cstdint>

class CpppAst;
class CpppAst_GlobalDestr;
class CpppAst_GlobalInit;
class CpppSemContext;
class CpppTypeInfo;

namespace CpppTranslation {

// Records a node of the stage made after load (types, objects, scopes,
// contexts are noted by their constructors).
void noteNode(CpppAst* node);
void noteContext(CpppSemContext* context);
// The number of nodes the running translation made so far.
std::size_t nodeCount();
// The default-argument list of a generated member with `count` parameters
// (its `this` included), none given: one shared list per count and unit,
// which every such member holds (a member made while the stage loads gets
// a list of its own).
CpppAst* noDefaultArguments(int32_t count);
// A declared function's default-argument list, kept with the unit's nodes.
// A list that gives no default is freed when the unit's shared list of its
// length exists already, which then stands for it (10k lines of small
// classes made 8 000 lists of no default, 750 KB); the shared list is not
// made here, so the numbers of the nodes made later stay as they were.
CpppAst* keptDefaultArguments(CpppAst* list);
// Whether the list is one of the shared lists: a function that gains a
// default from a later declaration takes a list of its own first.
bool isNoDefaultArguments(const CpppAst* list);

// The per-unit counter of generated names ("_3temp_", "_iflg", ...): the
// value to use, then incremented.
int32_t nextGeneratedNumber();
// The per-unit number of the next anonymous union's holder variable
// ("anonym_union_" and the number), then incremented.
int32_t nextAnonymousUnionNumber();

// The stamp of the classes' late-member state (undeclared generated
// members, members defined late) as their base-chain memos saw it
// (CpppAst_Type_Class::undeclaredMemberDoesNothing); renewed when a class a
// memo stands on changes that state. It only grows, also across units, so
// no memo of an earlier unit's class can match.
uint32_t lateMembersStamp();
void renewLateMembersStamp();

// The module's collectors of the running translation: the GlobalInit and
// GlobalDestr nodes the Program node makes when the pass enters it (null
// outside a pass). The declarations put the construction and destruction
// of static objects into them.
extern CpppAst_GlobalInit* globalInit;
extern CpppAst_GlobalDestr* globalDestr;

// True while member pointers occur in the unit (set by the member-pointer
// maker, read by the C writer).
extern bool memberPointersUsed;

// True once a virtual function or a pointer to a function whose result C
// holds as a pointer (a pointer or a reference) has been made: only then
// can a body call through a pointer that sdcc reads only by a typedef, so
// the C writer looks for such calls only then. Set where those are made;
// the unit's end puts back what the stage's load made.
extern bool pointerResultCallees;
extern bool pointerResultCalleesAtLoad;
// Sets it when `function` (a function type, possibly qualified) has such a
// result.
void notePointerResultCallee(CpppTypeInfo* function);

}  // namespace CpppTranslation

namespace CpppSemantics {

// Ends one translation unit: see above, and the operator-name nodes the
// parse made. The tree itself belongs to its holder and is released there,
// before this call or right after it (nothing may be made in between: the
// tree's references into the stage are not read again, and a freed address
// must not come back as another node while the tree still names it).
void endTranslationUnit();

}  // namespace CpppSemantics
