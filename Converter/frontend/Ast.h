// CpppAst: the base of every object of the translator's tree (syntax nodes,
// and in the later stages the type, object-information and scope nodes). A
// node has a kind name (a static text that checks compare), an array of
// sons, a begin and end position, the flags that decide who may delete it,
// and one table of 64 virtual operations whose base bodies are the defaults
// every stage builds on. Bases that should never run write a verbose report
// ("SEMERR: ...", "OUTERR: ...") and answer an empty or undefined result.
//
// Ownership: a node owns its sons unless a son is permanent or shared;
// deletion asks the live-object registry first, so a son deleted elsewhere
// is never deleted again. An erroneous son (a syntax error) turns its parent
// erroneous when added: the parent loses its sons and stands as "ERROR".
//
// EMPTY is the null node: a permanent sentinel of kind "EMPTY" answered for
// absent sons and by every operation that has nothing to answer. No son slot
// ever holds it.
//
// Son counts and capacities are 32-bit, so a 64 K-entry initializer list of
// a code table fits.
//
// Nodes and son arrays come from size-class pools (CellPool.h). Measured on
// generated 100k-line files in the Release tree, before: malloc and free
// (with their consolidation when the tree was freed) took about a third
// of the parse; see bench/frontend_bench.cpp for the figures.
//
// No walk over a tree recurses along its depth: destruction, copyTree and
// the dumps keep explicit work stacks, so an expression of a million terms
// (a left-leaning chain a million nodes deep) is freed, copied and dumped
// like a flat one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>

#include "Converter/frontend/CellPool.h"
#include "Converter/frontend/Ident.h"
#include "Converter/frontend/KindName.h"
#include "Converter/frontend/Position.h"
#include "Converter/frontend/RefList.h"
#include "Converter/frontend/Tracked.h"

// Classes of the later stages that the operations name.
class CpppTypeInfo;
class CpppScope;
class CpppObjectInfo;
class CpppTypeList;
class CpppDeclInfo;
class CpppSemContext;
class CpppResolveRequest;
class CpppMatch;
class CpppOutput;
class CpppBrowseCollector;
class CpppAst_Specifier;
class CpppAst_FctDeclHead;
class CpppAst_FctDecl;
class CpppAst_ClassDef;
class CpppAstSonIter;

class CpppAst;
extern CpppAst* EMPTY;

// The one-word handle of a node; equal to a plain pointer exactly when it
// holds that pointer.
class CpppAstPtr {
 public:
  CpppAstPtr(CpppAst* node = nullptr) : node_(node) {}
  CpppAst* get() const { return node_; }
  CpppAst* operator->() const { return node_; }
  bool operator==(const CpppAst* node) const { return node_ == node; }
  bool operator!=(const CpppAst* node) const { return node_ != node; }

 private:
  CpppAst* node_;
};

class CpppAst : public CpppTracked {
 public:
  CpppAst();
  ~CpppAst() override;
  // The destructor body, for derived destructors that must free their sons
  // before their own members go.
  void baseDestructor();

  // Every node class comes from the size-class pools of CellPool.h (the
  // deleting destructor passes the size of the class being deleted).
  static void* operator new(std::size_t size) {
    void* p = CpppNodeCells::take(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CpppNodeCells::take(size); }
  static void operator delete(void* p, std::size_t size) noexcept { CpppNodeCells::give(p, size); }

  // --- virtual operations, in slot order (slot 0 is the destructor) ---
  virtual CpppAst* newNode();                                   // 1
  virtual void cOutputNode(CpppOutput& writer);                // 2
  virtual void collectBrowseInfo(CpppBrowseCollector& collector);  // 3
  virtual std::string_view codeString() const;                  // 4
  virtual void setCodeString(const std::string& text);          // 5
  virtual bool qualProtection(CpppAst* protection);             // 6
  virtual CpppAst* getRefObject();                              // 7
  virtual void setRefObject(CpppAst* object);                   // 8
  virtual CpppTypeInfo* getFunctionType();                      // 9
  virtual void semWrapTemporaries(CpppSemContext& context);     // 10
  virtual bool isCall();                                        // 11
  virtual bool isQualified();                                   // 12
  virtual CpppAst* stripCasts();                                // 13
  virtual void printKind(std::ostream& out);                    // 14
  virtual void printName(std::ostream& out);                    // 15
  virtual CpppAst* getSimpleName();                             // 16
  virtual CpppAst_Specifier* asSpecifier();                     // 17
  virtual CpppTypeInfo* asTypeInfo();                           // 18
  virtual CpppScope* asScope();                                 // 19
  virtual CpppObjectInfo* asObjectInfo();                       // 20
  virtual CpppTypeList* asTypeList();                           // 21
  virtual CpppAst_FctDeclHead* asFctDeclHead();                 // 22
  virtual CpppAst_FctDecl* asFctDecl();                         // 23
  virtual CpppAst_ClassDef* asClassDef();                       // 24
  virtual CpppIdent getIdentifier();                            // 25
  virtual void semPreAction(CpppSemContext& context);           // 26
  virtual void semPostAction(CpppSemContext& context);          // 27
  virtual void semCollectDeclSpec(CpppDeclInfo& record);        // 28
  virtual void semFixDeclSpec(CpppDeclInfo& record);            // 29
  // The declarator's shape: 0 not a declarator, 1 a bare name, 2 a
  // function, 3 something else built from a declarator.
  virtual int32_t isFctDecl();                                  // 30
  virtual CpppObjectInfo* semDefine(CpppDeclInfo& record);      // 31
  virtual CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false);  // 32
  // Looks the name up from scope (outerLookup: also in enclosing scopes);
  // check asks qualified names to report an inaccessible member.
  virtual void semLookupName(CpppScope* scope, CpppSemContext& context, bool outerLookup, bool check);  // 33
  virtual CpppScope* semNameScope(CpppScope* contextScope);     // 34
  virtual CpppScope* semArgScope(CpppSemContext& context);      // 35
  virtual bool isClassOrFriendSpec();                           // 36
  virtual void markClassDefinition();                           // 37
  virtual CpppAst* makePrototypeDecl();                         // 38
  virtual CpppObjectInfo* getFctObject();                       // 39
  virtual CpppAst* copyTree();                                  // 40
  virtual CpppTypeInfo* semExprType();                          // 41
  virtual CpppAst* semExprResolve(CpppResolveRequest& request);  // 42
  virtual void semSetType(CpppTypeInfo* type);                  // 43
  virtual void semClearType();                                  // 44
  virtual CpppAst* semClassObject();                            // 45
  virtual CpppScope* semQualScope();                            // 46
  // The type a new-type-id names, built into the record; dimension gets
  // the count expression of new T[n] (EMPTY otherwise).
  virtual CpppTypeInfo* semNewType(CpppDeclInfo& record, CpppAst*& dimension);  // 47
  virtual CpppAst* semResultObject();                           // 48
  virtual bool getIntConstant(int32_t& value);                  // 49
  virtual bool getFloatConstant(double& value);                 // 50
  virtual int accessFromNamingClass(CpppScope* namingClass, CpppScope* current, CpppTypeInfo* objectClass);  // 51
  virtual int accessibleThroughABaseClass(CpppScope* namingClass, CpppScope* current, CpppTypeInfo* objectClass);  // 52
  virtual void markNotAccessible();                             // 53
  virtual bool semCheckCast(CpppSemContext* context);           // 54
  virtual bool isConstant();                                    // 55
  // The value, and whether it is known (a sizeof or an unfolded constant
  // expression is constant with the value unknown).
  virtual bool semConstValue(int32_t& value, bool& known);      // 56
  virtual bool isSizeof();                                      // 57
  virtual void semMainFunction(CpppSemContext& context);        // 58
  virtual bool isLvalue();                                      // 59
  virtual bool isTestExpr();                                    // 60
  virtual bool isStatement();                                   // 61
  virtual CpppAst* castOperand();                               // 62
  virtual CpppScope* semScopeOf(CpppScope* scope);              // 63

  // --- the semantic walk (the semantic stage defines it) ---
  // Runs the pre-action, walks the sons, runs the post-action; depth 0 or
  // more traces each visited node at that indentation, -1 traces nothing.
  // True unless the node ends marked semantically erroneous.
  bool semProcess(CpppSemContext& context, int32_t depth);

  // --- declarations (the semantic stage defines them) ---
  // Enters object into the record's declScope; the object the name denotes
  // afterwards (an earlier declaration of the same entity, or object).
  CpppObjectInfo* declareInScope(CpppObjectInfo* object, CpppDeclInfo& record);

  // --- argument matching and conversions (the semantic stage defines them) ---
  // This is the call or operator node. Matches the argument types against
  // the candidate and every overload chained after it (only the candidate
  // with `builtin`); the best function stays in candidate, null when none.
  void matchCandidates(CpppMatch& match, CpppObjectInfo*& candidate, int32_t count, CpppTypeInfo** arguments,
                       bool builtin, CpppAst*& object, CpppResolveRequest& request);
  // Matches the arguments against one function type (calls through a
  // function-valued expression).
  void matchFunctionType(CpppMatch& match, CpppTypeInfo* function, int32_t count, CpppTypeInfo** arguments,
                         CpppAst*& object, CpppResolveRequest& request);
  // Replaces each operand son (1 on) by its conversion the match recorded.
  void applyConversions(CpppMatch& match, CpppResolveRequest& request);
  // The object argument of a member call: the address of a class-valued
  // object, another object unchanged, else "this" where the scope has one,
  // else the empty expression.
  CpppAst* thisArgument(CpppAst* object, CpppResolveRequest& request);

  // --- expression resolution (the semantic stage defines them) ---
  // Resolves son i in place (unless it is typed or erroneous) and gives its
  // type, the undefined type for a son that cannot be resolved.
  CpppTypeInfo* resolveSon(int32_t index, CpppResolveRequest& request);
  // Resolves son i under a fresh request and converts it to the wanted type
  // through an implicit Cast; the type of the son now in place.
  CpppTypeInfo* convertSon(int32_t index, CpppTypeInfo* wanted, CpppSemContext& context);
  // convertSon to bool for the truth test of a condition, where a class
  // value may also convert to a pointer that is tested.
  CpppTypeInfo* convertCondition(int32_t index, CpppSemContext& context);
  // The text that names a member in messages (see the expression stage).
  static std::string memberSignatureText(CpppObjectInfo* object, bool withTypePrefix, bool withName);

  // --- C output (the C writer defines them) ---
  // Writes this node through its cOutputNode; a node with the syntax-error
  // or semantic-error flag writes nothing.
  void cOutput(CpppOutput& writer);
  // Runs collectBrowseInfo unless the node has the syntax-error flag.
  void collectBrowse(CpppBrowseCollector& collector);

  // --- son access ---
  // Inline: the semantic pass reads sons on every node it visits (callgrind
  // counted 134 M instructions in the out-of-line call on 100k lines).
  CpppAst* son(int32_t index) {
    return index >= 0 && index < sonCount_ ? sons_[index] : missingSon(index);
  }
  CpppAst* firstSon() { return son(0); }
  CpppAst* secondSon() { return son(1); }
  CpppAst* thirdSon() { return son(2); }
  CpppTypeInfo* firstSonType();
  CpppAst_ClassDef* firstSonClassDef();
  CpppScope* thirdSonScope();
  void iterateSons(CpppAstSonIter& iterator);
  int32_t sonCount() const { return sonCount_; }
  int32_t sonCapacity() const { return sonCapacity_; }

  // --- son changes ---
  CpppAst* addSon(CpppAst* node);
  CpppAst* addSon2(CpppAst* a, CpppAst* b);
  CpppAst* addSon3(CpppAst* a, CpppAst* b, CpppAst* c);
  CpppAst* addSon4(CpppAst* a, CpppAst* b, CpppAst* c, CpppAst* d);
  CpppAst* addSon5(CpppAst* a, CpppAst* b, CpppAst* c, CpppAst* d, CpppAst* e);
  // addSon of each node in turn, with one check of the room for all.
  CpppAst* addSons(std::initializer_list<CpppAst*> nodes);
  CpppAst* prependSon(CpppAst* node);
  void setSon(int32_t index, CpppAst* node);
  void removeSon(CpppAst* node);
  void removeSonAt(int32_t index);
  void clearSons();
  void reserveSons(int32_t count, bool growable);
  void growSons(int32_t wanted);
  void copyShape(CpppAst* fresh);
  void sonArraySlotFix(int32_t index);
  // sonArraySlotFix for a walk that reads the son anyway (so knows it
  // live): no registry question. `index` is below the son count.
  void linkWalkedSon(int32_t index) {
    sons_[index]->backLink = &sons_[index];
    sonsLinked_ = true;
  }
  void markError();

  static void deleteNode(CpppAst* node);

  // For a destructor of a node whose sons are all permanent or shared nodes
  // held elsewhere: gives the son array back without visiting the sons,
  // unless a son was placed by setSon or prependSon (its back-link may point
  // into the array, and the base destructor resets it).
  void releaseUnownedSons();

  // --- flags ---
  void makePermanent() { permanent = shared = true; }
  void setShared() { shared = true; }
  void clearShared() { shared = false; }
  void skipSemantics() { skipSem = true; }
  void markSemError() { semError = true; }
  bool isGrowable() const { return growable; }

  // --- positions ---
  const CpppPosition& beginPosition() const { return beginPos; }
  const CpppPosition& endPosition() const { return endPos; }
  void setPosition(const CpppPosition& position);
  void setPositionFrom(CpppAst* node);
  void extendPosition(const CpppPosition& position);
  void extendPositionFrom(CpppAst* node);

  // The member-access singleton named like a derivation singleton; any other
  // node gives the AccessSpec "public" singleton.
  static CpppAst* derivationToAccess(CpppAst* derivation);

  // Writes "<text><kind name>" and a newline to the verbose stream when the
  // verbose switch is on.
  void verboseReport(const char* text);

  // The fields of the later passes that most nodes never set, kept apart
  // in a table by node address, so that a node of the tree carries one bit
  // for them (marks() makes them on first use; a node without them reads
  // zeros). A node's code string lives in a table of its own (Ast.cpp).
  struct Marks {
    CpppAst** place2 = nullptr;              // a second recorded place
    CpppAst** place3 = nullptr;              // a third recorded place
    bool place2Set = false;
    bool place3Set = false;
    uint8_t explicitAllowed = 0;             // explicit constructors may be used
    uint8_t calleeMark = 0;                  // callee of a call
    uint8_t addressTaken = 0;                // operand of an address-of expression
    uint8_t referenceBound = 0;              // bound by a reference: a named constant stays its object
    uint8_t constAccess = 0;                 // member access through a const object
    uint8_t marker = 0;                      // member-function type maker (message 405)
    int32_t semanticWord = 0;                // kept for the semantic passes; carried over by copies
    int32_t dumpMark = 0;                    // pass of the last text dump that listed the node
  };
  Marks& marks();
  const Marks* marksIfAny() const { return hasMarks_ ? storedMarks() : nullptr; }

  // The semantic word and the dump mark live with the marks: most nodes
  // never have them (a node without marks reads zeros).
  int32_t semanticWord() const { return hasMarks_ ? storedMarks()->semanticWord : 0; }
  void setSemanticWord(int32_t word);
  int32_t dumpMark() const { return hasMarks_ ? storedMarks()->dumpMark : 0; }
  void setDumpMark(int32_t pass);

  // --- base data ---
  // Laid out for size: a parse holds more than one node per source token,
  // so every word here costs megabytes (see Ast.cpp for the figures).
  CpppPosition beginPos;
  CpppPosition endPos;
  CpppAst** backLink;          // the cell that currently holds this node, null while none does
  uint32_t serial;             // creation number, printed by stable dumps
  uint8_t processedMark = 0;   // parser and semantic passes
  bool error : 1 = false;      // syntax error: sons lost, prints as ERROR
  bool permanent : 1 = false;  // never deleted by a parent or deleteNode
  bool shared : 1 = false;     // referenced from several places
  bool htmlDumped : 1 = false; // set by the HTML dump
  bool skipSem : 1 = false;    // the semantic walk passes over this subtree
  bool semError : 1 = false;   // a semantic error was reported here
  bool semFlag : 1 = false;    // expression passes
  bool outputComplained : 1 = false;  // the base cOutputNode has reported once
  bool outputFlag : 1 = true;         // C output and declaration passes
  bool walkSeen : 1 = false;          // met by the running walk (CpppWalkMarks)

 protected:
  // Copies the base part of this node into a fresh copy: positions, the
  // semantic word, then the copies of the sons. Inside a running copy the
  // sons are left to the copy's work stack, so the copy has none yet when
  // this returns to an override.
  CpppAst* copyTreeInto(CpppAst* copy);

  // For a node class that carries room for its sons in itself (cells, of
  // capacity sons, a member of the class): the sons are placed there, with
  // no son array of their own, until they outgrow it. The class's
  // destructor runs baseDestructor while the cells still exist.
  void useInlineSons(CpppAst** cells, int32_t capacity);
  bool hasInlineSons() const { return inlineSons_; }

  // While one lives, copyTree copies the sons before it returns, outside any
  // copy that is running (an override that reads the copied sons needs it).
  class SeparateCopy {
   public:
    SeparateCopy();
    ~SeparateCopy();
    SeparateCopy(const SeparateCopy&) = delete;
    SeparateCopy& operator=(const SeparateCopy&) = delete;

   private:
    void* saved_;
  };

 private:
  void relink(int32_t index);  // points son index's back-link at its slot
  CpppAst* missingSon(int32_t index);  // EMPTY, reported under verbose
  Marks* storedMarks() const;  // the marks of a node that has them
  void resizeSons(int32_t capacity);  // moves the sons to an array of that capacity
  void widenSons(bool startSmall);    // makes room in the array for one more son
  int32_t arraySons() const;          // the sons the current array can hold
  void moveSons(int32_t arraySize);   // moves the sons to an array of that size

  // Declared first, so that they share the byte of the flags above.
  bool growable : 1 = true;
  bool destroyed_ : 1 = false;
  bool hasMarks_ : 1 = false;  // the marks table holds a record for this node
  bool sonsLinked_ : 1 = false;  // a son's back-link was pointed into the array
  bool inlineSons_ : 1 = false;  // sons_ is the node's own cells (useInlineSons), no pooled array
  bool hasCode_ : 1 = false;     // the code-string table holds a text for this node

 public:
  // In the byte after the flags: a node is 8 bytes smaller than with a
  // pointer to the text.
  CpppKindName kindName;

 private:
  CpppAst** sons_ = nullptr;   // made with the first son (reserveSons only sets the capacity)
  int32_t sonCount_ = 0;
  int32_t sonCapacity_ = 0;
};

// Son iterator: walks the sons of one node; `more` reads the son count again
// on every test, so sons added during the walk are visited.
class CpppAstSonIter {
 public:
  virtual ~CpppAstSonIter() = default;
  virtual void start(CpppAst* n) {
    node = n;
    index = 0;
  }
  virtual bool more() const { return node && index < node->sonCount(); }
  virtual void next() { ++index; }
  virtual CpppAst* current() const { return node ? node->son(index) : EMPTY; }
  virtual CpppAst* currentCell() const { return node; }

  CpppAst* node = nullptr;
  int32_t index = -1;
};

// List element of the walker's stack: holds a son iterator (not owned).
class CpppWalkerItem : public CpppRefListItem {
 public:
  explicit CpppWalkerItem(CpppAstSonIter* it) : iterator(it) {}
  bool match(const void* key) const override { return key == iterator; }
  CpppRefListItem* clone(CpppRefListItem*& tail, int32_t& count) const override;
  intptr_t apply(void* argument) override {
    iterator = static_cast<CpppAstSonIter*>(argument);
    return 1;
  }
  CpppAstSonIter* iterator;
};

// Depth-first pre-order walker over a tree; every advance ends standing on a
// node. The filter decides whether to descend into a node; a node that is
// already being walked by an iterator of the stack is not entered again.
class CpppTreeWalker {
 public:
  using Filter = bool (*)(CpppAst* node);

  CpppTreeWalker() = default;
  CpppTreeWalker(const CpppTreeWalker&) = delete;
  CpppTreeWalker& operator=(const CpppTreeWalker&) = delete;
  virtual ~CpppTreeWalker();

  // Walks the tree below root: start stands on the first node, next moves on;
  // with a kind filter both skip to the next node of that kind name.
  virtual void start(CpppAst* root);
  virtual bool more() const { return !empty(); }
  virtual void next();

  void push(CpppAstSonIter* iterator);
  void pushNew(CpppAstSonIter* iterator) { push(iterator); }
  CpppAstSonIter* top() const;
  CpppAstSonIter* pop();
  bool isOnStack(CpppAst* node) const;
  void advance();
  bool empty() const { return topIndex < 0; }
  // The node the top iterator stands on, and its parent (EMPTY when none).
  CpppAst* currentNode() const;
  CpppAst* currentParent() const;

  intptr_t userWords[2] = {0, 0};
  const char* kindFilter = nullptr;
  CpppRefList stack;
  int32_t topIndex = -1;
  Filter filter = nullptr;
};
