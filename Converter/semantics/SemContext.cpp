// The semantic context, its small operations, the walk over a tree and the
// entry of the pass.
#include "Converter/semantics/SemContext.h"

#include <ostream>
#include <vector>

#include "Converter/semantics/MemoTable.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Translation.h"

// --- list holders ---

CpppRefListItem* CpppListHolderItem::clone(CpppRefListItem*& tail, int32_t& count) const {
  // The copy shares the payload's elements (a list copy costs one count).
  return cloneChainInto(new CpppListHolderItem(payload), tail, count);
}

intptr_t CpppListHolderItem::apply(void* argument) {
  if (argument) payload = *static_cast<const CpppRefList*>(argument);
  return 1;
}

// --- context ---

CpppSemContext::CpppSemContext(CpppDiagSink diagnostics)
    : sink(diagnostics),
      currentNode(EMPTY),
      currentScope(nullptr),
      enclosingScope(nullptr),
      currentAccess(CpppSpec::protectNone),
      currentLinkage(CpppSpec::linkageCxx),
      switchType(CpppTypes::undefinedType),
      returnType(CpppTypes::undefinedType) {
  sink.setPhase(2);
  generatedUses.context = this;
  currentScope = new CpppScope(nullptr, kScopeRoot);
  CpppTranslation::noteContext(this);
  // The first context of a unit makes the unit's fixed built-ins; later
  // contexts of the same unit find them made.
  CpppBuiltins::declareBuiltins(this);
}

CpppSemContext::~CpppSemContext() = default;

CpppDiagSink CpppSemContext::error() {
  CpppDiagSink positioned = sink;
  positioned.atNode(currentNode, 3);
  return positioned;
}

void CpppSemContext::report(CpppAst* node, const CpppMessage& message) {
  CpppDiagSink positioned = sink;
  int32_t severity = messageSeverity(message.number);
  positioned.atNode(node ? node : currentNode, severity);
  reportMessage(positioned, message) << endMessage;
  // Only errors mark the node; the sink marks it when it knows the node.
  if (severity >= 3 && node && node != EMPTY && CpppRegistry::isLive(node)) node->markSemError();
  if (severity >= 3) cpppState().translationError = true;
}

CpppScope* CpppSemContext::enterScope(CpppAst* node, int32_t kind) {
  auto* scope = new CpppScope(currentScope, kind);
  currentScope = scope;
  if (node && node != EMPTY) {
    scope->extendPositionFrom(node);
    node->addSon(scope);
  }
  return scope;
}

void CpppSemContext::leaveScope() {
  if (currentScope && currentScope->parent) currentScope = currentScope->parent;
}

void CpppSemContext::addUnique(CpppAst* node) {
  if (!node || node == EMPTY) return;
  // A short list is searched: most lists are a block's few declarations,
  // and filling a set for each cost an allocation a member and the set's
  // rebuilding whenever the list had been put in place anew (callgrind,
  // 10k lines of overloads: 555 instructions a call). The mirror is
  // marked stale, so a list that grows past the bound is read again.
  if (pendingDeclarations.count < kSearchedPending) {
    if (!pendingDeclarations.find(node)) pendingDeclarations.append(node);
    pending_.head = nullptr;
    pending_.count = -1;
    return;
  }
  if (pendingDeclarations.head != pending_.head || pendingDeclarations.count != pending_.count) {
    pending_.members.clear();
    CpppRefListIter it;
    for (it.start(pendingDeclarations); it.valid(); it.next()) pending_.members.insert(it.current());
  }
  if (pending_.members.insert(node).second) pendingDeclarations.append(node);
  pending_.head = pendingDeclarations.head;
  pending_.count = pendingDeclarations.count;
}

void CpppSemContext::openDeclarationList(CpppRefList& saved) {
  saved = pendingDeclarations;
  pendingDeclarations = CpppRefList();
  outerPending_.push_back(std::move(pending_));
  pending_ = PendingMirror();
}

void CpppSemContext::closeDeclarationList(CpppRefList& saved) {
  pendingDeclarations = saved;
  saved = CpppRefList();
  if (outerPending_.empty()) {
    pending_ = PendingMirror();
    return;
  }
  pending_ = std::move(outerPending_.back());
  outerPending_.pop_back();
}

void CpppSemContext::pushTemporaries() {
  if (temporaryDepth == temporaryStack.count) {
    temporaryStack.insertAfter(temporaryStack.tail, new CpppListHolderItem(temporaries));
  } else {
    temporaryStack.applyAt(temporaryDepth, &temporaries);
  }
  ++temporaryDepth;
  temporaries = CpppRefList();
}

// --- the walk ---

CpppMadeAt::CpppMadeAt(const CpppPosition& position) : CpppMadeAt(cpppState().tokenPosition, position) {}

namespace {

void traceLine(CpppAst* node, int32_t depth) {
  if (depth < 0) return;
  std::ostream* out = cpppVerbose();
  if (!out) return;
  *out << std::string(static_cast<std::size_t>(depth), ' ') << "Sem Process:: ";
  node->printKind(*out);
  *out << '\n' << std::flush;
}

struct WalkFrame {
  CpppAst* node;
  int32_t next;
  int32_t depth;  // the depth the sons are traced with (-1: no trace)
  bool sonError;
};

}  // namespace

// The walk keeps its own stack of nodes whose sons are being visited, so a
// tree of any depth walks without a call per level.
bool CpppAst::semProcess(CpppSemContext& context, int32_t depth) {
  traceLine(this, depth);
  if (permanent || skipSem) return true;
  // One stack per thread: the actions start walks of their own (a
  // function body's, a copied body's), which push above the frames of the
  // walk they run in and leave them as they were, also when an exception
  // passes; a stack made per walk cost 25 000 allocations on 10k lines of
  // overloads. Frames are reached by index, never held across an action.
  static thread_local std::vector<WalkFrame> stack;
  const std::size_t base = stack.size();
  struct Restore {
    std::vector<WalkFrame>& frames;
    std::size_t size;
    ~Restore() {
      frames.resize(size);
      // The outermost walk does not keep the room of a very deep tree.
      if (size == 0 && frames.capacity() > (std::size_t{1} << 16)) std::vector<WalkFrame>().swap(frames);
    }
  } restore{stack, base};
  CpppPosition& tokenPosition = cpppState().tokenPosition;
  // A node's actions make their nodes on the line where it begins (a node
  // without a position leaves the position of the action around it).
  auto madeAt = [&tokenPosition](CpppAst* node) {
    return node->beginPosition().empty() ? tokenPosition : node->beginPosition();
  };
  auto open = [&](CpppAst* node, int32_t d) {
    context.currentNode = node;
    CpppMadeAt made(tokenPosition, madeAt(node));
    node->semPreAction(context);
    stack.push_back({node, 0, d < 0 ? -1 : d + 1, false});
  };
  open(this, depth);
  while (stack.size() > base) {
    WalkFrame& frame = stack.back();
    CpppAst* node = frame.node;
    if (frame.next < node->sonCount()) {
      int32_t index = frame.next++;
      CpppAst* son = node->son(index);
      node->linkWalkedSon(index);
      if (son->permanent) continue;
      traceLine(son, frame.depth);
      if (son->skipSem) {
        if (son->semError) frame.sonError = true;
        continue;
      }
      open(son, frame.depth);
      continue;
    }
    bool sonError = frame.sonError;
    stack.pop_back();
    context.currentNode = node;
    {
      CpppMadeAt made(tokenPosition, madeAt(node));
      node->semPostAction(context);
    }
    if (sonError) node->markSemError();
    if (stack.size() > base && node->semError) stack.back().sonError = true;
  }
  return !semError;
}

bool CpppParser::semanticPass(CpppDiagSink sink, bool trace) {
  auto* context = new CpppSemContext(sink);
  if (!root) return true;
  bool clean = root->semProcess(*context, trace ? 0 : -1);
  context->generatedUses.finish();
  return clean;
}
