// Which implicitly declared special members the C file needs. A generated
// default or copy constructor, assignment or destructor is written only
// when written code uses it: a call, its address, a virtual table, a
// helper for arrays or temporaries. A use inside another generated
// member's body counts only once that member is needed itself, so the
// needs are kept as edges and followed when their source becomes needed.
//
// The members of a class whose generated bodies can give no message and
// call no other generated member are defined late: their definition is
// made and its semantics run at the member's first use (or at the pass's
// end, for a member the C asks for), so a class nothing copies, assigns,
// constructs or destroys holds no body; its copy constructor and
// assignment are not even declared until asked for.
#pragma once

#include <unordered_map>
#include <vector>

class CpppObjectInfo;
class CpppAst_Object_Function;
class CpppSemContext;

class CpppGeneratedUses {
 public:
  // A use of a function by the code being made: the body of the generated
  // member being defined (an edge), or any other code (needed at once).
  // Functions that are no generated members are passed over.
  void note(CpppObjectInfo* function);
  // Marks a generated member needed, and every generated member its body
  // uses, without recursion.
  void markNeeded(CpppAst_Object_Function* function);
  // The end of the pass: a member that arrays or temporaries ask helpers
  // of is written with them, and so is every member its body uses; a late
  // definition the C needs runs now.
  void finish();
  // A generated member whose definition waits for its first use.
  void deferDefinition(CpppAst_Object_Function* function) { deferred_.push_back(function); }

  // The generated member whose body is being defined, or null.
  CpppAst_Object_Function* defining = nullptr;
  // The context the late definitions run in.
  CpppSemContext* context = nullptr;

 private:
  std::unordered_map<CpppAst_Object_Function*, std::vector<CpppAst_Object_Function*>> uses_;
  std::vector<CpppAst_Object_Function*> deferred_;
};

// Runs the semantics of a generated member's late definition
// (ClassImplicitDefinitions.cpp); nothing when it has run.
void defineDeferredMember(CpppSemContext& context, CpppAst_Object_Function* function);
// A generated member of a late class declared after the class completed
// (at its first use): its definition waits as the class's others do.
void deferLateDefinition(CpppSemContext& context, CpppObjectInfo* function);

class CpppAst;

// Whether an expression is a call of a generated member that does nothing
// (CpppAst_Object_Function::doesNothing): the C leaves such calls out,
// array helpers for them included. A temporary made by one is a value and
// stays.
bool callDoesNothing(CpppAst* expression);
// Whether the statements of a generated default constructor or destructor
// do nothing: each one, if any, a call that does nothing.
bool statementsDoNothing(CpppAst* statements);
