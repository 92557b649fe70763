// The parser's light symbol table: declaration contexts (file scope, class
// bodies, blocks, parameter clauses) with bindings of names to kinds
// (typedef name, class name, enumeration name, other name), so that the
// token buffer can tell type names from other names while parsing.
//
// Lookups go through a pair table keyed by (context, identifier) that holds
// the head of the binding chain visible there; class and block contexts
// cache their answers in it. Lookups in blocks nested thousands deep take a
// few steps: a name that no block or parameter clause binds skips them all,
// and long walks leave shortcuts (see CpppDeclContext::lookup).
//
// A parse of a million tokens makes about 90 000 contexts, 100 000 bindings
// and 260 000 pairs, all kept to the end of the parse (name nodes keep
// their contexts), so they are kept small: contexts and bindings lie in
// arenas of their own and are numbered, and a pair is 16 bytes (identifier,
// context number, binding number). Measured on that parse (heaptrack):
// 27 MB before (a heap record for every context and binding, 24-byte pairs
// in a half-full table), 12 MB now. Each lookup records the current context in the
// name node, which the actions later use to declare the name there.
//
// Everything here belongs to one parse: reset() (called at the start of
// every parse) drops every context, binding and pair entry, so one file's
// names never leak into the next file's parse.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CpppAst;
class CpppIdentEntry;

struct CpppDeclBinding;

class CpppDeclContext {
 public:
  // The calls the grammar actions make, on the current context.
  static void push(int32_t kind);
  static void pop();
  static void enterDeclaratorScope(CpppAst* declarator);
  static void setTypedef(bool flag);
  static void declareClassName(CpppAst* name);
  static void declareEnumName(CpppAst* name);
  static void declareEnumerator(CpppAst* name);
  static void declareDeclarator(CpppAst* declarator);
  static void enterClass(CpppAst* classHead);

  // The binding chain of an identifier visible in this context.
  // fromMemberBody: the lookup stands in a member's body (a qualified
  // name's later part), so the names declared later count from here on.
  CpppDeclBinding* lookup(CpppIdentEntry* ident, bool classesOnly, bool searchOutward, bool fromMemberBody = false);
  CpppDeclBinding* lookupInParent(CpppIdentEntry* ident);
  CpppDeclBinding* lookupInBases(CpppIdentEntry* ident);
  // Whether the binding was declared in this class context or in one of its
  // bases: what a later part of a qualified name may name (A::B names no B
  // outside A).
  bool holdsMember(const CpppDeclBinding* binding);
  // The class context of the base class, or null (none, or not a class).
  CpppDeclContext* baseContext();
  void declare(CpppIdentEntry* ident, int32_t bindingKind);
  // A class body's name declared further down in it: only lookups from a
  // member's body (or its constructor initializers) see it until its own
  // declaration, which then takes this binding.
  void declareLater(CpppIdentEntry* ident, int32_t bindingKind);

  int32_t kind = 0;                 // 1 outermost, 2 file scope, 3 block, 4 function body, 5 class body, 6 parameters
  uint32_t number = 0;              // its place among the parse's contexts, from 1 (the pair table's key)
  CpppDeclContext* parent = nullptr;
  // The simple names of a class context's base classes (null for a base
  // named otherwise). Identifiers, not name nodes: the context lives to the
  // end of the parse, and a declaration the parser releases after a syntax
  // error takes its nodes with it.
  std::vector<CpppIdentEntry*> bases;
  bool typedefFlag = false;         // a typedef declaration is being parsed
  bool templateFlag = false;        // never set by this front end
  uint32_t walkMark = 0;            // the last walk through base classes that passed it
  bool hasChildren = false;         // some context was entered inside it
  bool laterNames = false;          // a class body holding names declared later (declareLater)
  bool forInit = false;             // the block of a for statement's init declaration
  bool memberBody = false;          // a class whose member's constructor initializers are read, or a
                                    // parameter clause whose default argument is read
  CpppDeclContext* outerStop = nullptr;  // the nearest context outward that is no block or parameter clause
};

struct CpppDeclBinding {
  int32_t kind = 0;                 // 1 typedef, 2 class, 3 enum, 4 other, 5/6 under the template flag
  uint32_t number = 0;              // its place among the parse's bindings, from 1
  CpppDeclBinding* next = nullptr;  // next binding of the same identifier
  CpppDeclContext* declaringContext = nullptr;
  CpppDeclContext* classContext = nullptr;  // a class name's body context
};

// The unbounded stack of the contexts entered through a qualified name.
using CpppDeclContextStack = std::vector<CpppDeclContext*>;

namespace CpppDecl {

void reset();  // empties everything; no current context

// Contexts.
void enterNewContext(int32_t kind);
void enterNameContext(CpppAst* declarator);
void leaveContext();
void setTypedefFlag(bool flag);
CpppDeclContext* currentDeclContext();
// Makes a context current for a while (the lookahead reads the parameters
// of K::f in K's context); the one it replaces, to put back.
CpppDeclContext* replaceCurrentDeclContext(CpppDeclContext* context);
CpppDeclContext* fileScopeContext();
// A member function's declarator has been read: until its body starts
// (leaveMemberHead), its constructor initializers see the whole class.
// True when that class holds names declared ahead, which the names read
// ahead of the parser must be classified again to see.
bool enterMemberBody();
void leaveMemberHead();
// A default argument of a parameter clause starts: up to its end
// (leaveDefaultArgument) it sees the names its classes declare below it.
// Both are true when an enclosing class holds such names, so the names
// read ahead must be classified again.
bool enterDefaultArgument();
bool leaveDefaultArgument();
// Whether a lookup from the current context, qualified by the class
// context cls that encloses it, stands in a member's body, default
// argument or constructor initializers, which see cls's later names.
bool seesLaterNamesOf(const CpppDeclContext* cls);
std::size_t contextDepth();  // contexts from the current one outward
std::size_t pairCount();     // (context, name) pairs held: bindings and cached answers

// Declarations: each declares the simple name of the node in the context
// recorded in it.
void declareClassName(CpppAst* node);
void declareEnumName(CpppAst* node);
void declareOrdinaryName(CpppAst* node);
void declareDeclaratorName(CpppAst* node);
// A function definition's parameters (those of the declarator nearest its
// name), kept when its declarator ends and declared again in the context of
// its constructor initializers and body: a parameter hides a type name
// there. True when one of them hides a type name visible outside.
void keepDefinitionParameters(CpppAst* declarator);
bool declareDefinitionParameters();
void setClassBases(CpppAst* classHead);
// A typedef declaration that names a class by its name (typedef T TP;,
// typedef struct S { ... } SS;): each declarator that is the plain name
// takes the class's context, so the typedef qualifies names as the class
// does (TP::f, q.TP::~TP()) and serves as a base.
void noteTypedefClasses(CpppAst* specifiers, CpppAst* declarators);

// Lookup from the current context (recorded in the name node).
CpppDeclBinding* lookupName(CpppAst* node, bool classesOnly, bool searchOutward = true);

}  // namespace CpppDecl
