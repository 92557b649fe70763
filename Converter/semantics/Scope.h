// Scopes and name binding. A scope is a permanent node (kind name "Scope")
// whose sons after son 0 are the objects declared in it. Names are bound per
// identifier: each identifier entry owns a CpppScopeBindings table mapping a
// scope to the head of the chain of objects the identifier denotes there
// (declarations of that scope first, newest first, then the enclosing
// scopes' chain). Lookups from function, class and union scopes are cached
// in the same table.
//
// Speed: the declarations of one identifier in one scope are indexed by
// argument-type list, so declaring the n-th overload of a name
// does not scan the n-1 before it; and each table keeps the entries of
// class and union scopes apart, so a declaration updates the cached answers
// of nested classes without visiting those of every function scope.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/semantics/FlatMultiMap.h"

class CpppObjectInfo;
class CpppSemContext;
class CpppTypeInfo;
class CpppAst_TypeList;

enum CpppScopeKind : int32_t {
  kScopeRoot = 1,
  kScopeFile = 2,
  kScopeBlock = 3,
  kScopeFunction = 4,
  kScopeClass = 5,
  kScopeUnion = 6,
  kScopeParameter = 7,
};

// What a class or union scope registers while its body is walked. Apart
// from the scope: of the 14 scopes a class with four member functions makes
// (the member scope, a function and a parameter scope per function), only
// the member scope fills them, and the 192 bytes they took in every scope
// were about 5 % of the memory of a unit of many small classes.
struct CpppClassRegisters {
  CpppRefList constructors;
  CpppRefList conversions;
  CpppObjectInfo* destructorObject = nullptr;
  CpppObjectInfo* copyConstructor = nullptr;
  CpppObjectInfo* constCopyConstructor = nullptr;
  CpppRefList memberDestructions;
  CpppRefList pureFunctions[2];  // [0] every pure function, [1] those still to get a stub
  // The bases whose members this class holds. A base member is entered here
  // (as an inherited object) only when its name is first looked up or
  // declared here, all of that name's members at once: entering every
  // member of every base up front made a chain of n classes hold n * n / 2
  // inherited objects.
  struct Base {
    CpppTypeInfo* baseClass;
    CpppAst* derivation;
    CpppAst* derivationAccess;
  };
  std::vector<Base> bases;
  // Inherited functions a member of this class erased: a virtual one among
  // them still goes down to the derived classes, which may override it.
  std::vector<CpppObjectInfo*> erasedInherited;
};

class CpppScope : public CpppAst {
  CPPP_NODE_KIND
  CpppScope(CpppScope* parent, int32_t kind);
  ~CpppScope() override;
  void printKind(std::ostream& out) override;
  CpppScope* asScope() override { return this; }

  void addChild(CpppScope* child);
  // `outsideClassBody`: a member defined by its qualified name after its
  // class, never a second declaration inside the class body.
  CpppObjectInfo* declare(CpppObjectInfo* object, CpppSemContext* context, bool outsideClassBody = false);
  CpppObjectInfo* lookup(const CpppIdent& identifier, bool outer, bool typesOnly);
  CpppObjectInfo* lookupPreferObject(const CpppIdent& identifier, bool outer, bool typesOnly);
  CpppObjectInfo* findSameObject(CpppObjectInfo* object);
  CpppTypeInfo* lookupType(const CpppIdent& identifier, bool outer);
  CpppTypeInfo* lookupClass(const CpppIdent& identifier, bool outer);
  CpppTypeInfo* lookupUnion(const CpppIdent& identifier, bool outer);
  CpppTypeInfo* lookupEnum(const CpppIdent& identifier, bool outer);

  // --- structure ---
  CpppScope* rootScope();
  CpppScope* fileScope();
  CpppScope* nonBlockScope();
  // The scope whose rights an access from here has: the nearest non-block
  // scope, and for a function definition's parameter scope (its initializer
  // list, its default arguments) the function's own scope.
  CpppScope* accessScope();
  static bool isClassScope(const CpppScope* s) { return s && (s->kind == kScopeClass || s->kind == kScopeUnion); }
  static bool isClassKindScope(const CpppScope* s) { return s && s->kind == kScopeClass; }
  static bool isUnionKindScope(const CpppScope* s) { return s && s->kind == kScopeUnion; }
  bool isParameterScope() const { return kind == kScopeParameter; }
  bool isLocalScope();
  bool isInLocalClass();
  bool isInsideOuterClass(CpppScope* classScope);
  bool crossesClassScope(CpppScope* scope);
  bool hasThis();
  std::string blockPrefix();
  // True when this scope lies inside `outer` (at any depth, not itself).
  bool isNestedIn(const CpppScope* outer) const;

  // --- class registers ---
  void addConstructor(CpppObjectInfo* object);
  void addDefaultConstructor(CpppObjectInfo* object);
  void setCopyConstructor(CpppObjectInfo* object);
  void setConstCopyConstructor(CpppObjectInfo* object);
  void setDestructor(CpppObjectInfo* object);
  void markAssignment();
  void markConstAssignment();
  void markAbstract();
  void addConversion(CpppObjectInfo* object);
  // The class's destructor; a generated one its class has not declared
  // yet (a class of scalars declares it at its first use) is declared
  // first. declaredDestructor() declares nothing.
  CpppObjectInfo* destructor();
  CpppObjectInfo* declaredDestructor() const { return registers_ ? registers_->destructorObject : nullptr; }
  // The bases whose members are entered name by name (see CpppClassRegisters).
  std::size_t lazyBases() const { return registers_ ? registers_->bases.size() : 0; }
  void noteErasedInherited(CpppObjectInfo* object);
  const CpppClassRegisters* registersIfAny() const { return registers_.get(); }
  // For readers: a scope whose registers were never made lists nothing, so
  // a read makes none (most classes have no constructor, conversion, pure
  // function or member destruction to register).
  CpppClassRegisters* madeRegisters() { return registers_.get(); }
  CpppAst* statementsFromList();
  bool mayAccess(CpppTypeInfo* cls, CpppAst* access);

  // --- services for declarations ---
  CpppAst_TypeList* parameterTypeList(CpppSemContext* context);
  CpppAst* defaultArgumentList();
  void declareThis(CpppTypeInfo* thisType, CpppSemContext* context);
  void declareCopiedParameter(CpppTypeInfo* cls, bool isConst, CpppSemContext* context);
  void declareAssignedParameter(CpppTypeInfo* cls, bool isConst, CpppSemContext* context);
  void inheritMembers(CpppSemContext* context, CpppTypeInfo* baseClass, CpppAst* derivationAccess, bool isVirtual);
  void fieldLayout(int32_t& size, int32_t& alignment);

  // --- fields ---
  // The 4- and 1-byte fields lie together: 16 bytes less a scope (a
  // 100k-line unit holds 150 000 of them).
  int32_t kind;
  uint8_t scopeFlag = 0;
  uint8_t returnSeen = 0;
  uint8_t holdsClassScope = 0;  // some scope made inside it is a class or union scope
  CpppTypeInfo* owner;
  CpppIdent name;
  // The scopes made inside this one, in the order made, linked through
  // their nextSibling: most scopes hold none, and two lists of references
  // (48 bytes, and an element on the heap for each scope) cost every scope
  // more than the three links.
  CpppScope* firstChild = nullptr;
  CpppScope* lastChild = nullptr;
  CpppScope* nextSibling = nullptr;
  CpppScope* parent;
  // The registers of a class or union scope, made on first use.
  CpppClassRegisters& registers() {
    if (!registers_) registers_ = std::make_unique<CpppClassRegisters>();
    return *registers_;
  }
  CpppObjectInfo* functionObject = nullptr;
  CpppScope* outerStop = nullptr;  // the nearest scope outward that is no block or parameter scope
  CpppScope* nonBlock = nullptr;   // nonBlockScope's answer, kept since blocks nest thousands deep
  // The number of scopes outward, and a scope further out (a skew-binary
  // jump), so that isNestedIn climbs in logarithmic steps: a declaration
  // in a class asks it of every nested class that cached the name, and
  // the parent walk made 3 000 nested classes cubic.
  int32_t depth = 0;
  CpppScope* jump = nullptr;

  // Blocks and parameter scopes: they cache no lookups and hold entries only
  // for what they declare.
  static bool isPlainScope(const CpppScope* s) { return s->kind == kScopeBlock || s->kind == kScopeParameter; }

 private:
  std::unique_ptr<CpppClassRegisters> registers_;
  void setFlags(bool constructor, bool defaultConstructor, bool copyConstructor, bool copyTakesConst,
                bool destructor, bool assignment, bool assignmentTakesConst, bool abstract);
  void declareParameter(const char* name, CpppTypeInfo* cls, bool isConst, CpppSemContext* context);
};

// The per-identifier binding table.
class CpppScopeBindings {
 public:
  // The plain functions the identifier names in the entry's own scope,
  // indexed by argument-type list (functions of one type share their list,
  // so this also finds those of the same type).
  struct OwnIndex {
    struct KeyHash {
      std::size_t operator()(uint64_t key) const;
    };
    CpppFlatMultiMap<uint64_t, CpppObjectInfo, KeyHash> byArguments;
  };
  struct Entry {
    CpppObjectInfo* head = nullptr;
    // Made by the second plain function declared in the scope; before, the
    // first one's pointer with the low bit set (Scope.cpp, holdsOne).
    OwnIndex* own = nullptr;
    int32_t others = 0;          // own objects that are not plain functions
    uint8_t functionKinds = 0;   // bit per function type kind declared in the scope
    bool valid = false;
    // Of a class scope's bases, how many have had their members of this
    // name entered here (all of them once the name is used here).
    uint16_t basesEntered = 0;
  };

  // From a pool of their own: a lookup or declaration reads the table of
  // each name it meets, and the tables of a unit's names then lie together
  // instead of among the heap's slot arrays (perf, a 200-deep class chain:
  // reading the table was a quarter of declare's misses).
  CPPP_POOLED_ALLOCATION(CpppScopeBindings)
  CpppScopeBindings();
  ~CpppScopeBindings();
  CpppScopeBindings(const CpppScopeBindings&) = delete;
  CpppScopeBindings& operator=(const CpppScopeBindings&) = delete;

  // The entries lie in one slot array: an insert may move every entry of
  // the table, so a pointer from find or entryFor is good until the next
  // entryFor of this table (rebuilds() tells whether one moved them).
  Entry* find(const CpppScope* scope) {
    if (!slots_) return nullptr;
    for (std::size_t i = home(scope);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.scope == scope) return &slot.entry;
      if (!slot.scope) return nullptr;
    }
  }
  Entry& entryFor(CpppScope* scope);  // inserted on first use
  std::size_t rebuilds() const { return rebuilds_; }
  const std::vector<CpppScope*>& classEntries() const { return classKeys_; }
  void clear();

  // Shortcuts of long lookup walks through scopes that cache nothing (see
  // chainHead in Scope.cpp): the scope whose entry answers for `scope`, null
  // for an empty answer; false when there is none.
  bool hasShortcuts() const { return !shortcuts_.empty(); }
  // Whether some block or parameter scope holds an entry.
  bool hasPlainEntries() const { return plainEntries_; }
  // Whether some scope that caches no lookups (a block, parameter, file or
  // the root scope) holds an entry: a member name has entries only in class
  // scopes, and each class that inherits it asked the file and root scopes
  // for theirs (two probes a member, each a cache miss in a table of
  // hundreds of entries).
  bool hasUncachedEntries() const { return uncachedEntries_; }
  bool shortcut(const CpppScope* scope, CpppScope*& answering) const;
  void storeShortcut(const CpppScope* scope, CpppScope* answering);
  void dropShortcuts() { shortcuts_.clear(); }
  std::size_t size() const { return used_; }
  // Some entry made its own index (clear then visits the entries to free
  // them; a table of data members and inherited objects has none to free).
  void noteOwnIndex() { ownIndexes_ = true; }
  // Some class may hold a generated member of this name that it declares
  // only when the name is first looked up in it ("operator=" and the
  // constructor names of classes of scalars).
  bool namesUndeclaredMembers() const { return undeclaredMembers_; }
  // `owner` is the class noted with the name. A constructor's or destructor's
  // name is one class's, so a lookup through another class's scope need not
  // compare that class's special names with it ("operator=" has many).
  void noteUndeclaredMembers(const void* owner) {
    if (undeclaredMembers_ && undeclaredOwner_ != owner) manyUndeclaredOwners_ = true;
    undeclaredOwner_ = owner;
    undeclaredMembers_ = true;
  }
  bool mayNameUndeclaredMembersOf(const void* owner) const {
    return manyUndeclaredOwners_ || undeclaredOwner_ == owner;
  }

  // Every table that holds entries (emptied at the end of a translation).
  static void clearAll();

  // The entries of function, parameter and block scopes: nothing looks a
  // name up in those scopes once the outermost function definition around
  // them has been walked, so they are taken out of their tables then
  // (endOutermostDefinition). Without that, a name that every function
  // declares or looks up (a parameter `p`, a local `t`) kept an entry per
  // function, about 19 MB of slots at 100k lines of overloads. A function
  // that defines a class keeps its entries: that class's members may be
  // defined at a later first use and look names up through its scopes.
  static void endOutermostDefinition();
  static void noteLocalClass() { localClassSeen_ = true; }

  // What the tables that hold entries take now (ecpp-sem --footprint):
  // their count, the bytes of their slot arrays, and their entries by the
  // kind of the entry's scope (indexed by CpppScopeKind).
  struct Census {
    std::size_t tables = 0;
    std::size_t slotBytes = 0;
    std::size_t entries[8] = {};
  };
  static Census census();

 private:
  struct Hash {
    std::size_t operator()(const CpppScope* s) const;
  };
  // Open addressing with linear probing, at most three quarters full; no
  // entry is ever removed but by clear. Why: the tables held
  // std::unordered_map, a node per entry from the pools; a 200-deep class
  // chain makes 400 000 entries (one per inherited member), and each find
  // read a bucket and then a node far from it, the clear at the unit's end
  // visited every node to free it (perf: find, insert, rehash and clear
  // 30 % of the run). A slot holds the key and the entry in 32 bytes.
  struct Slot {
    const CpppScope* scope = nullptr;  // null: a free slot
    Entry entry;
  };
  // The scope's home slot: the high bits of a Fibonacci product (scopes are
  // pool cells, so their low address bits say little).
  std::size_t home(const CpppScope* scope) const {
    return static_cast<std::size_t>((reinterpret_cast<uintptr_t>(scope) >> 3) * 0x9E3779B97F4A7C15ull >> shift_);
  }
  void rebuild();
  // Takes the scope's entry out; the entries after it in its probe run
  // move back into the gap (a pointer to an entry is stale afterwards).
  void erase(const CpppScope* scope);
  static bool localClassSeen_;
  static Slot* takeSlots(std::size_t capacity);
  static void giveSlots(Slot* slots, std::size_t capacity);
  Slot* slots_ = nullptr;
  std::size_t mask_ = 0;   // capacity - 1
  std::size_t used_ = 0;   // slots holding an entry
  unsigned shift_ = 63;    // 64 - log2(capacity)
  std::size_t rebuilds_ = 0;
  std::vector<CpppScope*> classKeys_;
  std::unordered_map<const CpppScope*, CpppScope*, Hash> shortcuts_;
  bool listed_ = false;
  bool plainEntries_ = false;
  bool uncachedEntries_ = false;
  bool ownIndexes_ = false;
  bool undeclaredMembers_ = false;
  bool manyUndeclaredOwners_ = false;
  const void* undeclaredOwner_ = nullptr;
};

namespace CpppScopes {
// The scope's entry in the table, made valid (holding the answer of the
// enclosing scopes) when it was not.
CpppScopeBindings::Entry* validEntry(CpppScopeBindings* table, CpppScope* scope);
// Declares the class's generated member of the table's name that waits for
// its first lookup (ClassMembers.cpp); nothing for any other scope.
void declareUndeclaredMember(CpppScopeBindings* table, CpppScope* scope);
// Installs the identifier table's binding hooks.
void installBindingHooks();
void removeBindingHooks();
}  // namespace CpppScopes
