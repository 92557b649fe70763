// The state of one semantic pass, shared by every semantic action, and the
// walk itself (CpppAst::semProcess, CpppParser::semanticPass).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/semantics/GeneratedUses.h"

class CpppScope;
class CpppTypeInfo;

// A list element whose payload is a whole node list (the saved temporaries
// of an enclosing statement).
class CpppListHolderItem : public CpppRefListItem {
 public:
  explicit CpppListHolderItem(const CpppRefList& list) : payload(list) {}
  ~CpppListHolderItem() override = default;
  bool match(const void*) const override { return false; }
  CpppRefListItem* clone(CpppRefListItem*& tail, int32_t& count) const override;
  // Replaces the payload by the list the argument points to.
  intptr_t apply(void* argument) override;

  CpppRefList payload;
};

// While it lives, the nodes made take `position` as their position (a node
// takes the front end's token position when it is made): the walk points it
// at the node whose action runs, so that what a lowering makes stands on
// the source line it comes from. An empty position makes nodes without one,
// which the C writer treats as generated code.
// The walk passes the token position it found once (it sets it twice a
// node: 1.4 M state look-ups on the 10k-line whole-language unit).
class CpppMadeAt {
 public:
  explicit CpppMadeAt(const CpppPosition& position);
  CpppMadeAt(CpppPosition& tokenPosition, const CpppPosition& position)
      : tokenPosition_(tokenPosition), saved_(tokenPosition) {
    tokenPosition_ = position;
  }
  ~CpppMadeAt() { tokenPosition_ = saved_; }
  CpppMadeAt(const CpppMadeAt&) = delete;
  CpppMadeAt& operator=(const CpppMadeAt&) = delete;

 private:
  CpppPosition& tokenPosition_;  // the front end's token position
  CpppPosition saved_;
};

class CpppSemContext : public CpppTracked {
 public:
  explicit CpppSemContext(CpppDiagSink sink);
  ~CpppSemContext() override;

  // The sink at the current node with severity 3, ready for a message.
  CpppDiagSink error();
  // Reports a formatted catalogue message at node (severity from the
  // catalogue: warnings stay warnings) and marks the node.
  void report(CpppAst* node, const CpppMessage& message);
  // A new scope of the kind under the current one, made current and
  // appended as the node's last son.
  CpppScope* enterScope(CpppAst* node, int32_t kind);
  void leaveScope();
  // Appends to pendingDeclarations unless EMPTY or already there.
  void addUnique(CpppAst* node);
  // A declaration list starts: the outer pendingDeclarations go to saved
  // and an empty list collects the list's own. The close puts them back.
  // Lists nest, so the membership sets nest with them.
  void openDeclarationList(CpppRefList& saved);
  void closeDeclarationList(CpppRefList& saved);
  void pushTemporaries();
  // Ends the current temporaries frame: temporaryDepth down by one and the
  // saved list at that index current again.
  void popTemporaries();
  // Turns the current frame's temporaries into declarations, set-up and
  // clean-up lists (appended to the given lists) and pops the frame; true
  // when the frame held anything.
  bool collectTemporaries(CpppAst* node, CpppRefList& setup, CpppRefList& cleanup, CpppRefList& declarations);
  // The same for a frame whose values all lie in the expression `node`
  // (a part of a conditional): only the links on the way to those values
  // are repaired, not every link below node, so nested conditionals cost
  // no walk of the parts lowered before (the statement's own collection
  // repairs the rest once).
  bool collectValueTemporaries(CpppAst* node, CpppRefList& setup, CpppRefList& cleanup, CpppRefList& declarations);

  // The loop a continue belongs to: the innermost while, do or for loop.
  struct LoopRecord {
    CpppAst* loop = nullptr;             // the WhileStmt or DoStmt
    CpppAst* forBodyList = nullptr;      // a for loop's body list (the step is its last son)
    bool forHasStep = false;
    CpppAst* continueLabel = nullptr;    // the generated label a continue goes to, once made
    std::vector<CpppAst*> continues;     // the continue statements of the loop, in order
    int32_t liveAtEntry = 0;             // liveDestructions.count when the loop began
  };

  CpppDiagSink sink;
  CpppAst* currentNode;
  CpppScope* currentScope;
  CpppScope* enclosingScope;
  CpppAst* currentAccess;
  CpppAst* currentLinkage;
  CpppTypeInfo* switchType;
  CpppTypeInfo* returnType;
  CpppRefList pendingDeclarations;
  CpppRefList blockDestructions;
  CpppRefList memberDestructions;
  CpppRefList liveDestructions;
  CpppRefList caseValues;
  CpppRefList definedLabels;
  CpppRefList undefinedLabels;
  CpppRefList temporaries;
  CpppRefList temporaryStack;
  CpppRefList leadingStatements;
  // The enclosing state a statement list and a function body keep while
  // their sons are walked, innermost last (the walk pairs each node's two
  // actions). Kept here rather than in the nodes: a unit of many small
  // classes holds about 17 such nodes a class, and the lists took 1 KB.
  struct StatementListFrame {
    CpppRefList blockDestructions, liveDestructions, leadingStatements;
  };
  std::vector<StatementListFrame> statementListFrames;
  struct FunctionBodyFrame {
    CpppRefList declarations;         // the enclosing pending declarations
    CpppRefList openingDestructions;  // the block destructions at the body's start
  };
  std::vector<FunctionBodyFrame> functionBodyFrames;
  int32_t temporaryDepth = 0;
  // The moved member function definitions of the outermost class whose
  // body is being walked: a nested class hands its own there, so that they
  // are walked once the outermost class is complete.
  CpppAst* outermostClassFunctions = nullptr;
  CpppRefList accessStack;
  int32_t accessDepth = 0;
  CpppRefList functionEntries;
  // Function definitions of the source being walked, the outermost first
  // (a local class's member functions inside); generated ones not counted.
  int32_t openDefinitions = 0;
  bool defaultSeen = false;
  int32_t breakDepth = 0;
  // Loops only (breakDepth also counts switch statements): a continue needs
  // one around it.
  int32_t loopDepth = 0;
  std::vector<LoopRecord> loops;
  // liveDestructions.count at the entry of each enclosing loop and switch,
  // innermost last: a break destroys what was constructed since.
  std::vector<int32_t> breakTargets;
  // The once-only flag of each local static object with a destructor, made
  // when its destruction is registered: the construction sets it, the
  // module finaliser tests it.
  std::unordered_map<const CpppObjectInfo*, CpppObjectInfo*> onceFlags;
  // What a goto and its label knew of the function's lifetimes: the live
  // destructions then, and for a goto the object count of each scope it
  // stands in (innermost first), so a forward goto learns at its label
  // which objects it leaves and which it jumps past.
  struct JumpPoint {
    CpppAst* jump = nullptr;                                  // the goto (null for a label)
    std::vector<CpppAst*> live;                               // liveDestructions then, in order
    std::vector<std::pair<CpppScope*, int32_t>> scopes;       // scope and its son count then
  };
  std::unordered_map<const CpppIdentEntry*, JumpPoint> labelPoints;
  std::unordered_map<const CpppIdentEntry*, std::vector<JumpPoint>> pendingGotos;
  // The labels of the function body by identifier (definedLabels and
  // undefinedLabels hold the name nodes in order): a defined label's name,
  // and the first goto's name of a label not defined yet.
  std::unordered_map<const CpppIdentEntry*, CpppAst*> definedLabelIndex;
  std::unordered_map<const CpppIdentEntry*, CpppAst*> undefinedLabelIndex;
  // The known case values of each enclosing switch, innermost last.
  std::vector<std::unordered_set<int32_t>> caseValueSets;
  // The promoted type of each enclosing switch's controlling expression as
  // written (a long stays long in the C), innermost last: a case label is
  // warned of only when it does not fit this type.
  std::vector<CpppTypeInfo*> switchLabelTypes;
  // Conversions of literals to integral types seen to fold plainly (convertSon).
  struct LiteralFold {
    const char* kind;    // the literal's node kind
    CpppTypeInfo* from;  // its type
    CpppTypeInfo* to;    // the wanted type
    CpppTypeInfo* carried;  // the folded literal's son 0: the constant form of to
  };
  std::vector<LiteralFold> literalFolds;
  // Set while convertSon converts an element of a brace list that only the
  // list holds, so that a folded literal may be retyped where it stands.
  bool braceElementOwned = false;
  bool pendingPragmaFlag = false;
  bool specifierFlag = false;
  bool lowerFlag = false;
  // Above 0 while an operand is resolved that may not run where its
  // statement runs (the right operand of && and ||, sizeof): calls there are
  // not expanded inline, since the expansion runs before the statement.
  int32_t conditionalOperands = 0;
  // The generated special members the written code uses.
  CpppGeneratedUses generatedUses;

 private:
  // The collection both forms share, once the back-links are in place.
  bool collectFrame(CpppRefList& setup, CpppRefList& cleanup, CpppRefList& declarations);
  // Membership of a long pendingDeclarations, so addUnique does not walk
  // it; it mirrors the list whose head and count it recorded (a list put in
  // place by other code is read again once).
  static constexpr int32_t kSearchedPending = 16;  // shorter lists are searched, not mirrored
  struct PendingMirror {
    std::unordered_set<const CpppAst*> members;
    const CpppRefListItem* head = nullptr;
    int32_t count = 0;
  };
  PendingMirror pending_;
  std::vector<PendingMirror> outerPending_;
};
