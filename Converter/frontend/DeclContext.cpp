// Declaration contexts, bindings and the pair table. Contexts and bindings
// live in arenas owned by this module (dropped by reset at the start of a
// parse); the pair table is a flat hash table of (context, identifier) to
// the head of the binding chain visible in that context.
#include "Converter/frontend/DeclContext.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Converter/frontend/HashTable.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/Nodes.h"

namespace CpppDecl {

namespace {

// Records of one parse that never move: chunks of 1024, numbered from 1 in
// the order they were made. Cleared with the parse's other state.
template <class Record>
class CpppNumberedArena {
 public:
  Record* make() {
    if (count_ % kChunk == 0) chunks_.push_back(std::make_unique<Record[]>(kChunk));
    Record* record = &chunks_.back()[count_ % kChunk];
    record->number = static_cast<uint32_t>(++count_);
    return record;
  }
  Record* at(uint32_t number) const { return number ? &chunks_[(number - 1) / kChunk][(number - 1) % kChunk] : nullptr; }
  void clear() {
    chunks_.clear();
    count_ = 0;
  }

 private:
  static constexpr std::size_t kChunk = 1024;
  std::vector<std::unique_ptr<Record[]>> chunks_;
  std::size_t count_ = 0;
};

// The pair table: (context, identifier) to the head of the binding chain
// visible there, in one flat array with linear probing, at most two thirds
// full (the 150 000 pairs of the 1.16 M-token parse fit 262 144 slots, 4 MB,
// where a half-full table needed twice that).
// Every classified name looks its identifier up here; a node-based hash map
// cost two cache misses per lookup (bucket, then node) once the table
// outgrew the caches: its lookups took 6 % of the parse of 1M tokens,
// against under 2 % at 10k. Contexts and heads are held by number.
class CpppPairTable {
 public:
  struct Slot {
    const CpppIdentEntry* ident = nullptr;
    uint32_t context = 0;  // the context's number; 0 marks a free slot
    uint32_t head = 0;     // the head binding's number, 0 for none
  };

  CpppPairTable() : slots_(kInitialSlots), mask_(kInitialSlots - 1) {}

  // The pair's slot, or null when the pair is absent.
  Slot* find(const CpppDeclContext* context, const CpppIdentEntry* ident) { return find(context->number, ident); }
  // Stores head for a pair not in the table; the returned slot stays valid
  // until the next insertion.
  Slot* insert(const CpppDeclContext* context, const CpppIdentEntry* ident, const CpppDeclBinding* head) {
    return insert(context->number, ident, head);
  }
  // The same by key: a context's number, or its number with kBasesOnly set
  // for the answer of its base classes alone.
  static constexpr uint32_t kBasesOnly = 0x80000000u;
  Slot* find(uint32_t key, const CpppIdentEntry* ident) {
    Slot& slot = slots_[slotOf(key, ident)];
    return slot.context ? &slot : nullptr;
  }
  Slot* insert(uint32_t key, const CpppIdentEntry* ident, const CpppDeclBinding* head) {
    if ((used_ + 1) * 3 > slots_.size() * 2) grow();
    Slot& slot = slots_[slotOf(key, ident)];
    if (!slot.context) {
      slot = Slot{ident, key, head ? head->number : 0};
      ++used_;
    }
    return &slot;
  }
  // Empties the table; a table grown by a large file goes back to its first
  // size, so that emptying it again costs little.
  void clear() {
    if (slots_.size() > kInitialSlots) {
      slots_ = std::vector<Slot>(kInitialSlots);
      mask_ = kInitialSlots - 1;
    } else {
      std::fill(slots_.begin(), slots_.end(), Slot{});
    }
    used_ = 0;
  }
  std::size_t size() const { return used_; }

 private:
  // Small, since every parse empties the table: 1024 slots (16 KB) cost
  // little to clear before a parse of a few hundred tokens.
  static constexpr std::size_t kInitialSlots = 1024;

  std::size_t slotOf(uint32_t context, const CpppIdentEntry* ident) const {
    std::size_t i = cpppWordHash(context, reinterpret_cast<uintptr_t>(ident)) & mask_;
    while (slots_[i].context && (slots_[i].context != context || slots_[i].ident != ident)) i = (i + 1) & mask_;
    return i;
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old)
      if (slot.context) slots_[slotOf(slot.context, slot.ident)] = slot;
  }

  std::vector<Slot> slots_;  // a power of two
  std::size_t mask_;
  std::size_t used_ = 0;
};

// Shortcuts of long walks. A lookup from a context that caches nothing walks
// outward to the nearest context that holds a pair for the identifier; in
// blocks nested n deep every use of a parameter walked all n (the 20 000
// nested blocks of bench/semantics_decls took 46 s). A walk that passed at
// least kShortcutWalk such contexts leaves a shortcut in the context it
// started from: the nearest context outward that holds the pair (0: none,
// the answer is empty). The pair's head is read afresh on every use, so only
// a new pair in a context on the way can make a shortcut wrong; such a pair
// can only come from a declaration in a context that already had contexts
// inside it, and that declaration renews the identifier's version, which
// every shortcut of the identifier must match. Nothing is kept unless some
// walk was long, so ordinary sources never touch these tables.
class CpppShortcutTable {
 public:
  static constexpr int kShortcutWalk = 8;

  // The context that answers for (context, identifier), or false.
  bool find(uint32_t context, const CpppIdentEntry* ident, uint32_t& answering) const {
    auto it = shortcuts_.find(Key{ident, context});
    if (it == shortcuts_.end() || it->second.version != versionOf(ident)) return false;
    answering = it->second.answering;
    return true;
  }
  void store(uint32_t context, const CpppIdentEntry* ident, uint32_t answering) {
    shortcuts_[Key{ident, context}] = Shortcut{answering, versionOf(ident)};
  }
  // A new pair in a context that has contexts inside it.
  void renew(const CpppIdentEntry* ident) {
    if (!shortcuts_.empty()) ++versions_[ident];
  }
  bool empty() const { return shortcuts_.empty(); }
  void clear() {
    shortcuts_.clear();
    versions_.clear();
  }

 private:
  struct Key {
    const CpppIdentEntry* ident;
    uint32_t context;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const { return cpppWordHash(k.context, reinterpret_cast<uintptr_t>(k.ident)); }
  };
  struct Shortcut {
    uint32_t answering;  // the context's number, 0 for an empty answer
    uint32_t version;    // the identifier's version when it was made
  };
  uint32_t versionOf(const CpppIdentEntry* ident) const {
    auto it = versions_.find(ident);
    return it == versions_.end() ? 0 : it->second;
  }
  std::unordered_map<Key, Shortcut, KeyHash> shortcuts_;
  std::unordered_map<const CpppIdentEntry*, uint32_t> versions_;
};

struct LaterKey {
  uint32_t context;
  const CpppIdentEntry* ident;
  bool operator==(const LaterKey& other) const { return context == other.context && ident == other.ident; }
};
struct LaterKeyHash {
  std::size_t operator()(const LaterKey& key) const {
    return std::hash<const void*>()(key.ident) ^ (std::size_t{key.context} * 0x9E3779B97F4A7C15ull);
  }
};

struct State {
  CpppNumberedArena<CpppDeclContext> contexts;
  CpppNumberedArena<CpppDeclBinding> bindings;
  CpppPairTable pairs;
  CpppShortcutTable shortcuts;
  // The identifiers some class context binds or holds a found answer for.
  // For any other identifier every class context's pair is absent or
  // empty, so a walk through base classes would find nothing: lookups of
  // a member's name before its declaration skip the walk, which made a
  // chain of n classes cost n walks of up to n bases per member.
  std::unordered_set<const CpppIdentEntry*> classBound;
  // The names class bodies declare further down (declareLater), by context
  // number and identifier, until their own declarations take them.
  std::unordered_map<LaterKey, uint32_t, LaterKeyHash> later;
  CpppDeclContext* memberHead = nullptr;  // the class whose member's initializers are being read
  uint32_t walkCount = 0;  // numbers the walks through base classes
  uint32_t parseCount = 0;  // numbers the parses (CpppIdentEntry::blockBoundParse)
  CpppDeclContext* current = nullptr;
  CpppDeclContextStack stack;  // contexts entered through a qualified name
  // The last declarator whose name was asked, its first son then and the
  // answer. A function declarator's parameter list asks for the name of
  // the declarator before it, which holds the one asked at the level
  // below: nested levels stop there instead of walking down again (30 000
  // levels of pointers to functions returning them took 27 s).
  CpppAst* namedDeclarator = nullptr;
  CpppAst* namedDeclaratorSon = nullptr;
  CpppAst* declaratorName = nullptr;
  // The parameter names of the function definition whose body is next.
  std::vector<CpppIdentEntry*> definitionParameters;
};

State& state() {
  static State s;
  return s;
}

// Blocks and parameter clauses: contexts that cache no answers and hold
// pairs only for the names they declare.
bool isPlain(const CpppDeclContext* context) { return context->kind == 3 || context->kind == 6; }

// Stores a pair; a class context's found answer marks its identifier.
CpppPairTable::Slot* insertPair(const CpppDeclContext* context, const CpppIdentEntry* ident,
                                const CpppDeclBinding* head) {
  State& s = state();
  if (head && context->kind == 5) s.classBound.insert(ident);
  return s.pairs.insert(context, ident, head);
}

// The binding a class context declared ahead for the identifier, or null.
CpppDeclBinding* laterBinding(const CpppDeclContext* context, const CpppIdentEntry* ident) {
  State& s = state();
  auto found = s.later.find(LaterKey{context->number, ident});
  return found == s.later.end() ? nullptr : s.bindings.at(found->second);
}

// The same, given up to the declaration of that kind that has come.
CpppDeclBinding* takeLater(const CpppDeclContext* context, const CpppIdentEntry* ident, int32_t kind) {
  State& s = state();
  auto found = s.later.find(LaterKey{context->number, ident});
  if (found == s.later.end()) return nullptr;
  CpppDeclBinding* binding = s.bindings.at(found->second);
  if (binding->kind != kind) return nullptr;
  s.later.erase(found);
  return binding;
}

CpppAst_SimpleName* simpleNameOf(CpppAst* node) {
  if (!node) return nullptr;
  State& s = state();
  // The kept answer holds while its declarator and name are alive and the
  // declarator still has the son it had.
  bool kept = s.namedDeclarator && CpppRegistry::isLive(s.namedDeclarator) &&
              s.namedDeclarator->son(0) == s.namedDeclaratorSon &&
              (!s.declaratorName || CpppRegistry::isLive(s.declaratorName));
  CpppAst* name = kept ? declaredNameBelow(node, s.namedDeclarator, s.declaratorName) : declaredNameBelow(node);
  if (cpppNodeAs<CpppAst_Declarator>(node)) {
    s.namedDeclarator = node;
    s.namedDeclaratorSon = node->son(0);
    s.declaratorName = name;
  }
  if (!name || name == EMPTY) return nullptr;
  return cpppNodeAs<CpppAst_SimpleName>(name);
}

void declareNode(CpppAst* node, int32_t kind) {
  CpppAst_SimpleName* name = simpleNameOf(node);
  if (!name || !state().current) return;
  auto* context = static_cast<CpppDeclContext*>(name->declScope);
  if (!context) context = state().current;
  if (!name->identifier.entry()) return;
  context->declare(name->identifier.entry(), kind);
}

}  // namespace

void reset() {
  State& s = state();
  ++s.parseCount;
  s.pairs.clear();
  s.shortcuts.clear();
  s.classBound.clear();
  s.later.clear();
  s.memberHead = nullptr;
  s.stack.clear();
  s.current = nullptr;
  s.namedDeclarator = s.namedDeclaratorSon = s.declaratorName = nullptr;
  s.definitionParameters.clear();
  s.bindings.clear();
  s.contexts.clear();
}

void enterNewContext(int32_t kind) {
  State& s = state();
  CpppDeclContext* context = s.contexts.make();
  context->kind = kind;
  context->parent = s.current;
  if (s.current) {
    s.current->hasChildren = true;
    context->outerStop = isPlain(s.current) ? s.current->outerStop : s.current;
  }
  s.current = context;
}

void enterNameContext(CpppAst* declarator) {
  CpppAst_SimpleName* name = simpleNameOf(declarator);
  // A constructor's name node wraps the class name its lookup recorded.
  if (name && !name->declScope && name->sonCount() == 1) {
    CpppAst_SimpleName* wrapped = simpleNameOf(name->son(0));
    if (wrapped && wrapped != name && cpppNodeAs<CpppAst_ConstructorName>(name)) name = wrapped;
  }
  if (!name || !name->declScope) return;
  State& s = state();
  s.stack.push_back(s.current);
  s.current = static_cast<CpppDeclContext*>(name->declScope);
  s.stack.push_back(s.current);
}

void leaveContext() {
  State& s = state();
  if (!s.current) return;
  if (!s.stack.empty() && s.stack.back() == s.current->parent) {
    s.stack.pop_back();
    s.current = s.stack.back();
    s.stack.pop_back();
    return;
  }
  s.current = s.current->parent;
}

void setTypedefFlag(bool flag) {
  if (state().current) state().current->typedefFlag = flag;
}

CpppDeclContext* currentDeclContext() { return state().current; }

CpppDeclContext* replaceCurrentDeclContext(CpppDeclContext* context) {
  CpppDeclContext* previous = state().current;
  state().current = context;
  return previous;
}

CpppDeclContext* fileScopeContext() {
  CpppDeclContext* context = state().current;
  while (context && context->kind != 1 && context->kind != 2 && context->parent) context = context->parent;
  return context;
}

bool enterMemberBody() {
  // An in-class definition's name has made its class current again; an
  // out-of-class one's or another function's leaves plain contexts around.
  CpppDeclContext* around = state().current;
  while (around && isPlain(around)) around = around->parent;
  if (!around || around->kind != 5) return false;
  around->memberBody = true;
  state().memberHead = around;
  return around->laterNames;
}

void leaveMemberHead() {
  if (state().memberHead) state().memberHead->memberBody = false;
  state().memberHead = nullptr;
}

namespace {

// Whether a class context from c outward holds names declared later.
bool laterNamesAround(const CpppDeclContext* c) {
  for (; c && c->kind != 1 && c->kind != 2; c = isPlain(c) ? c->outerStop : c->parent)
    if (c->kind == 5 && c->laterNames) return true;
  return false;
}

}  // namespace

bool enterDefaultArgument() {
  CpppDeclContext* clause = state().current;
  if (!clause || clause->kind != 6) return false;
  clause->memberBody = true;
  return laterNamesAround(clause);
}

bool leaveDefaultArgument() {
  CpppDeclContext* clause = state().current;
  if (!clause || clause->kind != 6 || !clause->memberBody) return false;
  clause->memberBody = false;
  return laterNamesAround(clause);
}

bool seesLaterNamesOf(const CpppDeclContext* cls) {
  // Blocks are skipped: none is a member's body or a parameter clause.
  for (const CpppDeclContext* c = state().current; c && c != cls; c = isPlain(c) ? c->outerStop : c->parent)
    if (c->kind == 4 || c->memberBody) return true;
  return cls && cls->memberBody;
}

std::size_t pairCount() { return state().pairs.size(); }

std::size_t contextDepth() {
  std::size_t depth = 0;
  for (CpppDeclContext* c = state().current; c; c = c->parent) ++depth;
  return depth;
}

void declareClassName(CpppAst* node) {
  CpppDeclContext* current = state().current;
  declareNode(node, current && current->templateFlag ? 5 : 2);
}

void declareEnumName(CpppAst* node) { declareNode(node, 3); }

void declareOrdinaryName(CpppAst* node) { declareNode(node, 4); }

void declareDeclaratorName(CpppAst* node) {
  CpppDeclContext* current = state().current;
  if (!current) return;
  const int32_t kind = current->typedefFlag ? 1 : current->templateFlag ? 6 : 4;
  // The lookahead classifies a parameter clause or a for-init ahead of the
  // parser, before their contexts are entered: a name looked up in an
  // enclosing context is declared in the clause or the for-init's block
  // all the same, or a parameter or loop variable that hides a type name
  // would hide it beyond them.
  CpppAst_SimpleName* name = simpleNameOf(node);
  auto* recorded = name ? static_cast<CpppDeclContext*>(name->declScope) : nullptr;
  if (recorded && recorded != current && (current->kind == 6 || current->forInit) && name->identifier.entry()) {
    for (CpppDeclContext* c = current->parent; c; c = c->parent)
      if (c == recorded) {
        current->declare(name->identifier.entry(), kind);
        return;
      }
  }
  declareNode(node, kind);
}

void keepDefinitionParameters(CpppAst* declarator) {
  State& s = state();
  s.definitionParameters.clear();
  // The function declarator nearest the name: in int (*f(int a))(int b)
  // the definition's parameter is a.
  CpppAst* nearest = nullptr;
  for (CpppAst* node = declarator; node && cpppNodeAs<CpppAst_Declarator>(node); node = node->son(0))
    if (cpppNodeAs<CpppAst_FctDeclarator>(node)) nearest = node;
  CpppAst* parameters = nearest ? nearest->son(1) : nullptr;
  if (!parameters) return;
  for (int32_t i = 0; i < parameters->sonCount(); ++i) {
    CpppAst* parameter = parameters->son(i);
    CpppAst* declared = parameter && parameter->sonCount() > 1 ? declaredNameBelow(parameter->son(1)) : nullptr;
    auto* name = cpppNodeAs<CpppAst_SimpleName>(declared);
    if (name && name->identifier.entry()) s.definitionParameters.push_back(name->identifier.entry());
  }
}

bool declareDefinitionParameters() {
  State& s = state();
  bool hidesType = false;
  if (s.current)
    for (CpppIdentEntry* ident : s.definitionParameters) {
      s.current->declare(ident, 4);
      // The parameter's binding heads the chain; what it hides comes next.
      CpppPairTable::Slot* slot = s.pairs.find(s.current, ident);
      CpppDeclBinding* head = slot ? s.bindings.at(slot->head) : nullptr;
      if (head && head->next && head->next->kind != 4) hidesType = true;
    }
  s.definitionParameters.clear();
  return hidesType;
}

void setClassBases(CpppAst* classHead) {
  if (!classHead) return;
  CpppDeclBinding* binding = lookupName(classHead->son(0)->son(0), true, true);
  CpppDeclContext* current = state().current;
  if (!binding || !current) return;
  binding->classContext = current;
  CpppAst* baseList = classHead->son(1);
  current->bases.clear();
  for (int32_t i = 0; i < baseList->sonCount(); ++i) {
    CpppAst* below = declaredNameBelow(baseList->son(i)->son(0));
    auto* name = below && below != EMPTY ? cpppNodeAs<CpppAst_SimpleName>(below) : nullptr;
    current->bases.push_back(name ? name->identifier.entry() : nullptr);
  }
}

namespace {

bool isPlainName(CpppAst* node) { return node && std::strcmp(node->kindName, "SimpleName") == 0; }

// The body context of the class a declaration's specifiers name, or null:
// a class name, plain or qualified (A::B, ::A::B), or the name of a class
// defined there. A later part of a qualified name is a member of the class
// before it.
CpppDeclContext* specifiedClassContext(CpppAst* specifiers, CpppDeclContext* current) {
  for (int32_t i = 0; i < specifiers->sonCount(); ++i) {
    CpppAst* specifier = specifiers->son(i);
    if (specifier && std::strcmp(specifier->kindName, "ClassBody") == 0 && specifier->sonCount() > 0) {
      CpppAst* definition = specifier->son(0);
      CpppAst* head = definition && definition->sonCount() > 0 ? definition->son(0) : nullptr;
      specifier = head && head->sonCount() > 0 ? head->son(0) : nullptr;
    }
    if (!specifier) continue;
    CpppDeclContext* context = current;
    bool qualified = false;
    if (std::strcmp(specifier->kindName, "RootQualName") == 0 && specifier->sonCount() > 0) {
      context = fileScopeContext();
      specifier = specifier->son(0);
    }
    // Each qualifier leads into the body of the class it names.
    while (context && std::strcmp(specifier->kindName, "QualName") == 0 && specifier->sonCount() == 2) {
      CpppAst* qualifier = specifier->son(0);
      if (!isPlainName(qualifier)) return nullptr;
      CpppIdentEntry* ident = static_cast<CpppAst_SimpleName*>(qualifier)->identifier.entry();
      CpppDeclBinding* binding = ident ? context->lookup(ident, true, true) : nullptr;
      if (binding && qualified && context->kind == 5 && !context->holdsMember(binding)) binding = nullptr;
      context = binding ? binding->classContext : nullptr;
      qualified = true;
      specifier = specifier->son(1);
    }
    if (!context || !isPlainName(specifier)) continue;
    CpppIdentEntry* ident = static_cast<CpppAst_SimpleName*>(specifier)->identifier.entry();
    CpppDeclBinding* named = ident ? context->lookup(ident, true, true) : nullptr;
    if (named && qualified && context->kind == 5 && !context->holdsMember(named)) named = nullptr;
    return named ? named->classContext : nullptr;
  }
  return nullptr;
}

}  // namespace

void noteTypedefClasses(CpppAst* specifiers, CpppAst* declarators) {
  State& s = state();
  CpppDeclContext* current = s.current;
  if (!current || !current->typedefFlag || !specifiers || !declarators) return;
  CpppDeclContext* classContext = specifiedClassContext(specifiers, current);
  if (!classContext) return;
  for (int32_t i = 0; i < declarators->sonCount(); ++i) {
    CpppAst* declarator = declarators->son(i);
    if (declarator && std::strcmp(declarator->kindName, "InitDeclarator") == 0) declarator = declarator->son(0);
    if (!isPlainName(declarator)) continue;  // a pointer, an array, a function: no class
    auto* name = static_cast<CpppAst_SimpleName*>(declarator);
    auto* context = static_cast<CpppDeclContext*>(name->declScope);
    if (!context) context = current;
    if (!name->identifier.entry()) continue;
    CpppPairTable::Slot* slot = s.pairs.find(context, name->identifier.entry());
    CpppDeclBinding* binding = slot ? s.bindings.at(slot->head) : nullptr;
    if (binding && binding->kind == 1 && binding->declaringContext == context) binding->classContext = classContext;
  }
}

CpppDeclBinding* lookupName(CpppAst* node, bool classesOnly, bool searchOutward) {
  CpppAst_SimpleName* name = simpleNameOf(node);
  if (!name) return nullptr;
  if (std::strcmp(name->kindName, "DestructorName") == 0) {
    // A trace line of the lookup: a note through the parse's sink.
    CpppDiagSink sink = cpppState().parseSink;
    sink.setSeverity(1).atPosition(name->beginPosition());
    sink << "~ destructor" << endMessage;
  }
  name->declScope = state().current;
  if (!state().current || !name->identifier.entry()) return nullptr;
  return state().current->lookup(name->identifier.entry(), classesOnly, searchOutward);
}

}  // namespace CpppDecl

namespace {

bool cachesAnswers(const CpppDeclContext* context) { return context->kind == 4 || context->kind == 5; }

}  // namespace

// The walk goes outward through the parents in a loop, not by recursion, so
// a source whose blocks nest tens of thousands deep needs no deeper stack.
// Every function-body and class context passed on the way caches the
// answer; a second walk from the innermost of them up to the context that
// answered stores it.
//
// Blocks cache nothing, so in blocks nested n deep each lookup of a name
// declared outside them (or of a new name) walked all n: the 20 000 nested
// blocks of bench/semantics_decls took 46 s. Two things keep the walk short:
// a name that no block or parameter clause of this parse binds holds no
// pair in any of them, so the walk skips them all (outerStop); and a walk
// that passed many of them leaves a shortcut (CpppShortcutTable).
CpppDeclBinding* CpppDeclContext::lookup(CpppIdentEntry* ident, bool classesOnly, bool searchOutward,
                                         bool fromMemberBody) {
  CpppDecl::State& s = CpppDecl::state();
  const bool skipPlain = ident->blockBoundParse != s.parseCount;
  auto outward = [skipPlain](CpppDeclContext* c) {
    return skipPlain && CpppDecl::isPlain(c) ? c->outerStop : c->parent;
  };
  // A name no context has bound in this parse has no pair in any: at most
  // a class declared it ahead for its members' bodies. The walk looks only
  // for that and caches no empty answer on the way (each member name of
  // classes nested 2 000 deep was looked up from its own depth before its
  // declaration and left an empty pair in every class outside it).
  if (ident->boundParse != s.parseCount) {
    if (ident->laterParse != s.parseCount) return nullptr;
    bool inBody = fromMemberBody;
    for (CpppDeclContext* c = this; c; c = outward(c)) {
      if (c->kind == 4 || c->memberBody) inBody = true;
      if (inBody && c->laterNames)
        if (CpppDeclBinding* later = CpppDecl::laterBinding(c, ident)) return later;
      if (c->kind == 5 && !searchOutward && c == this) break;
    }
    return nullptr;
  }
  CpppDeclBinding* result = nullptr;
  CpppDeclContext* context = this;
  CpppDeclContext* firstCaching = nullptr;  // the innermost caching context passed
  bool wholeWay = searchOutward;
  int plainPassed = 0;  // contexts passed before one that caches
  bool inMemberBody = fromMemberBody;  // the walk came out of a member's body: later names count
  while (context) {
    if (context->kind == 4 || context->memberBody) inMemberBody = true;
    if (inMemberBody && context->laterNames)
      if (CpppDeclBinding* later = CpppDecl::laterBinding(context, ident)) {
        result = later;
        break;
      }
    if (CpppDecl::CpppPairTable::Slot* slot = s.pairs.find(context, ident)) {
      result = s.bindings.at(slot->head);
      break;
    }
    uint32_t answering = 0;
    if (!s.shortcuts.empty() && !cachesAnswers(context) && s.shortcuts.find(context->number, ident, answering)) {
      CpppDecl::CpppPairTable::Slot* slot = answering ? s.pairs.find(answering, ident) : nullptr;
      result = slot ? s.bindings.at(slot->head) : nullptr;
      break;
    }
    if (cachesAnswers(context)) {
      if (!firstCaching) firstCaching = context;
    } else if (!firstCaching) {
      ++plainPassed;
    }
    if (context->kind == 5) {
      result = context->lookupInBases(ident);
      if (result || !wholeWay) {
        context = outward(context);
        break;
      }
    }
    context = outward(context);
    wholeWay = true;
  }
  // context is now the first one not passed.
  if (firstCaching)
    for (CpppDeclContext* c = firstCaching; c != context; c = outward(c))
      if (cachesAnswers(c)) CpppDecl::insertPair(c, ident, result);
  if (plainPassed >= CpppDecl::CpppShortcutTable::kShortcutWalk && !cachesAnswers(this)) {
    uint32_t answering = 0;
    if (firstCaching) {
      answering = firstCaching->number;
    } else if (context && s.pairs.find(context, ident)) {
      answering = context->number;
    } else if (context) {
      // Stopped at a shortcut: the one found answers for this context too.
      s.shortcuts.find(context->number, ident, answering);
    }
    s.shortcuts.store(number, ident, answering);
  }
  if (classesOnly)
    while (result && result->kind != 2 && result->kind != 5 && !(result->kind == 1 && result->classContext))
      result = result->next;
  return result;
}

CpppDeclBinding* CpppDeclContext::lookupInParent(CpppIdentEntry* ident) {
  if (!parent) return nullptr;
  return parent->lookup(ident, false, true);
}

// The base chain is walked in a loop, not by recursion, so a chain of any
// length needs no deeper stack; a class met again on the way (a class named
// as its own base) ends the walk, found by the walk's number left in each
// class passed. Each base class passed caches the answer. An identifier
// that no class context binds is answered at once (see classBound).
CpppDeclBinding* CpppDeclContext::lookupInBases(CpppIdentEntry* ident) {
  CpppDecl::State& s = CpppDecl::state();
  if (bases.empty() || !s.classBound.count(ident)) return nullptr;
  uint32_t walk = ++s.walkCount;
  walkMark = walk;
  CpppDeclBinding* result = nullptr;
  std::vector<CpppDeclContext*> passed;
  CpppDeclContext* derived = this;
  while (derived) {
    CpppDeclContext* base = derived->baseContext();
    if (!base || base->walkMark == walk) {
      result = nullptr;
      break;
    }
    base->walkMark = walk;
    CpppDecl::CpppPairTable::Slot* slot = s.pairs.find(base, ident);
    if (!slot) slot = s.pairs.find(base->number | CpppDecl::CpppPairTable::kBasesOnly, ident);
    if (slot) {
      result = s.bindings.at(slot->head);
      break;
    }
    passed.push_back(base);
    derived = base;
  }
  // A member found is what a lookup from each class passed answers too; an
  // empty answer is only theirs through the bases (their own lookups go on
  // outward), so it is kept apart.
  for (auto it = passed.rbegin(); it != passed.rend(); ++it) {
    if (result)
      CpppDecl::insertPair(*it, ident, result);
    else
      s.pairs.insert((*it)->number | CpppDecl::CpppPairTable::kBasesOnly, ident, nullptr);
  }
  return result;
}

CpppDeclContext* CpppDeclContext::baseContext() {
  // The class context of the last base (EC++ classes have one).
  CpppDeclContext* base = nullptr;
  for (CpppIdentEntry* name : bases) {
    CpppDeclContext* from = parent ? parent : this;
    CpppDeclBinding* found = name ? from->lookup(name, true, true) : nullptr;
    base = found ? found->classContext : nullptr;
    if (!base) break;
  }
  return base;
}

bool CpppDeclContext::holdsMember(const CpppDeclBinding* binding) {
  // The lookups of the base names below may walk bases themselves, so the
  // classes passed are kept here, not marked (a class named as its own base
  // ends the walk).
  std::unordered_set<const CpppDeclContext*> passed;
  for (CpppDeclContext* c = this; c && passed.insert(c).second;) {
    if (binding->declaringContext == c) return true;
    c = c->baseContext();
  }
  return false;
}

void CpppDeclContext::declare(CpppIdentEntry* ident, int32_t bindingKind) {
  CpppDecl::State& s = CpppDecl::state();
  CpppDecl::CpppPairTable::Slot* slot = s.pairs.find(this, ident);
  if (!slot) {
    CpppDeclBinding* visible = lookupInParent(ident);  // may insert other pairs
    slot = CpppDecl::insertPair(this, ident, visible);
    if (CpppDecl::isPlain(this)) ident->blockBoundParse = s.parseCount;
    if (hasChildren && !cachesAnswers(this)) s.shortcuts.renew(ident);
  }
  ident->boundParse = s.parseCount;
  if (kind == 5) s.classBound.insert(ident);
  CpppDeclBinding* head = s.bindings.at(slot->head);
  if (head && (head->kind == 2 || head->kind == 5) && head->classContext == this) return;
  // A name declared ahead for the members' bodies keeps its binding, so
  // the answers they cached are this declaration.
  CpppDeclBinding* binding = laterNames ? CpppDecl::takeLater(this, ident, bindingKind) : nullptr;
  if (!binding) binding = s.bindings.make();
  binding->kind = bindingKind;
  binding->declaringContext = this;
  if ((bindingKind == 2 || bindingKind == 3) && head && head->declaringContext != this) {
    // Before the first binding of this context, else at the end of the chain.
    CpppDeclBinding* last = head;
    while (last->next && last->next->declaringContext != this) last = last->next;
    binding->next = last->next;
    last->next = binding;
  } else {
    binding->next = head;
    slot->head = binding->number;
  }
}

void CpppDeclContext::declareLater(CpppIdentEntry* ident, int32_t bindingKind) {
  CpppDecl::State& s = CpppDecl::state();
  auto [entry, fresh] = s.later.try_emplace(CpppDecl::LaterKey{number, ident}, 0u);
  if (!fresh) return;
  ident->laterParse = s.parseCount;
  CpppDeclBinding* binding = s.bindings.make();
  binding->kind = bindingKind;
  binding->declaringContext = this;
  entry->second = binding->number;
  laterNames = true;
}

void CpppDeclContext::push(int32_t kind) { CpppDecl::enterNewContext(kind); }
void CpppDeclContext::pop() { CpppDecl::leaveContext(); }
void CpppDeclContext::enterDeclaratorScope(CpppAst* declarator) { CpppDecl::enterNameContext(declarator); }
void CpppDeclContext::setTypedef(bool flag) { CpppDecl::setTypedefFlag(flag); }
void CpppDeclContext::declareClassName(CpppAst* name) { CpppDecl::declareClassName(name); }
void CpppDeclContext::declareEnumName(CpppAst* name) { CpppDecl::declareEnumName(name); }
void CpppDeclContext::declareEnumerator(CpppAst* name) { CpppDecl::declareOrdinaryName(name); }
void CpppDeclContext::declareDeclarator(CpppAst* declarator) { CpppDecl::declareDeclaratorName(declarator); }
void CpppDeclContext::enterClass(CpppAst* classHead) { CpppDecl::setClassBases(classHead); }
