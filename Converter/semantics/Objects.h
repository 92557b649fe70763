// Object information: one permanent node per named entity of a translation
// unit (typedef, class, union and enumeration names, enumerators,
// variables, functions, members seen through a base class). Scopes enter
// them under their identifier; name nodes refer to them; the C writer takes
// their names, storage classes and 8051 attributes from them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "common/mangling/ClassPath.h"

class CpppDeclInfo;
class CpppScope;
class CpppSemContext;
class CpppTypeInfo;

enum CpppObjectKind : int32_t {
  kObjectTypedef = 0,
  kObjectClass = 1,
  kObjectUnion = 2,
  kObjectEnum = 3,
  kObjectEnumerant = 4,
  kObjectVariable = 5,
  kObjectFunction = 6,
  kObjectInherited = 10,
};

// Results of redeclarationMatch and overloadCompare.
enum CpppRedeclaration : int32_t {
  kRedeclReported = 0,    // conflicting, already reported
  kRedeclConflict = 1,    // conflicting: the caller reports 205
  kRedeclOverload = 2,    // a different entity that may coexist
  kRedeclSame = 3,        // the existing object absorbs the new declaration
  kRedeclHides = 4,       // the new declaration hides an inherited object
  kRedeclInherited = 5,   // coexisting inherited members
};

class CpppObjectInfo : public CpppAst {
 public:
  CpppObjectInfo(const CpppIdent& identifier, CpppDeclInfo& record, int32_t kind);
  CpppObjectInfo(const CpppIdent& identifier, CpppScope* scope, CpppTypeInfo* type, CpppAst* access,
                 CpppAst* linkage, int32_t kind);
  ~CpppObjectInfo() override;

  bool qualProtection(CpppAst* protection) override;
  void printKind(std::ostream& out) override;
  CpppObjectInfo* asObjectInfo() override { return this; }
  CpppTypeInfo* semExprType() override { return type; }
  CpppIdent getIdentifier() override { return identifier; }

  // --- object operations ---
  virtual bool isTypeName();                                                    // 64
  virtual bool isSpecialBuiltin();                                              // 65
  virtual void fctDefine(CpppSemContext* context, CpppAst* definition);         // 66
  virtual void fctCall();                                                       // 67
  virtual bool isConstantVariable();                                            // 68
  virtual CpppTypeInfo* denotedType();                                          // 69
  virtual void setStorage(CpppAst* storage);                                    // 70
  virtual CpppAst* storageClass();                                              // 71
  virtual void setDefinition(CpppAst* node);                                    // 72
  virtual CpppAst* definition();                                                // 73
  virtual CpppAst* functionDefinition();                                        // 74
  virtual CpppAst* pureSpec();                                                  // 75
  virtual CpppAst* enumValue();                                                 // 76
  virtual CpppAst* enumValueExpr();                                             // 77
  virtual CpppObjectInfo* originalObject();                                     // 78
  virtual CpppTypeInfo* inheritedVia();                                         // 79
  virtual CpppAst* foldConstantCall(CpppAst* expression);                       // 80
  virtual bool hasInitializer();                                                // 81
  virtual CpppAst* inlineSpec();                                                // 82
  virtual int32_t functionState();                                              // 83
  virtual void markFunctionState(int32_t bits);                                 // 84
  virtual int32_t redeclarationMatch(CpppObjectInfo* fresh, CpppSemContext* context);  // 85
  virtual int32_t overloadCompare(CpppObjectInfo* other, CpppSemContext* context);     // 86
  virtual CpppAst* frienClassList();                                            // 87
  virtual CpppAst* leadingDeclaration();                                        // 88
  virtual void setLeadingDeclaration(CpppAst* node);                            // 89

  // --- non-virtual queries ---
  bool isDataMember();
  bool isStaticDataMember();
  bool isLocalStatic();
  bool hasStaticMemberFunctionType();
  bool isStaticMember() { return isStaticDataMember() || hasStaticMemberFunctionType(); }
  bool isClassConstructorName() const;
  bool isUnionConstructorName() const;
  bool isDestructorName() const;
  // A conversion function of a class scope, its own or inherited: the
  // scope registered it (addConversion). A plain member whose name begins
  // with "conversion" is none.
  bool isConversionMember() const { return conversionFlag != 0; }
  bool definitionIsConstant() { return definition()->isConstant(); }
  void setType(CpppTypeInfo* newType);
  std::string qualifiedNameText();
  // The kinds compared (Part of the scope's declare): 2 when exactly one is
  // a class, union or enumeration name, 1 otherwise; an inherited existing
  // object answers the new object's overloadCompare; equal kinds answer
  // redeclarationMatch.
  int32_t declarationCompatibility(CpppObjectInfo* fresh, CpppSemContext* context);
  // The object has its C name; the first assignment gives it (defined
  // with the C writer's naming).
  bool hasOutputName() const;
  void assignOutputName(CpppName cName);
  // The source an inherited object stands for (itself for others).
  CpppObjectInfo* finalSource();
  // Marks the object erased: the next lookup that meets it unlinks it.
  void markErased();
  // Erased objects not yet unlinked in the running translation (lookups
  // walk their chain only while some exist).
  static int64_t& erasedPending();

  // --- fields ---
  // The one-byte fields sit beside the 32-bit ones, so that every object
  // (a unit of many small classes holds about 40 a class) takes no padding.
  // The bytes come last, so that the fields of the kinds' classes fill the
  // rest of their last word.
  int32_t kind;
  uint8_t objectFlag = 0;
  uint8_t conversionFlag = 0, operatorFlag = 0, constructorFlag = 0;
  CpppIdent identifier;
  CpppScope* scope;
  CpppTypeInfo* type;
  CpppAst* access;
  CpppAst* linkage;
  CpppObjectInfo* next = nullptr;
  CpppName name;
  // The C name the writer gave (Converter/output): the name as declared is
  // kept in declaredName, the identifier then reads the C name.
  CpppName declaredName;
  int32_t virtualIndex = -1;
  uint8_t destructorFlag = 0;
  uint8_t overridesVirtual = 0;
  uint8_t recordFlag = 0;
  uint8_t liveFlag = 1;
  uint8_t useFlags[6] = {0, 0, 0, 0, 0, 0};
  uint8_t erased = 0;
  uint8_t outputNameAssigned = 0;
  // The lookup's mark of a candidate: 0, 1 (not accessible) or 2.
  uint8_t objectWord = 0;

  // The access singleton the last qualProtection stored ("none" at first).
  CpppAst* qualifiedProtection() const;

 private:
  // It is one of the five access singletons: their index, in a byte.
  uint8_t qualifiedProtection_ = 0;

 public:

 protected:
  // For a kind that places the four base sons and its own in one step: the
  // son array is made once at sonRoom sons, and no son is added yet.
  struct SonsPlacedLater {};
  CpppObjectInfo(const CpppIdent& identifier, CpppScope* scope, CpppTypeInfo* type, CpppAst* access,
                 CpppAst* linkage, int32_t kind, int32_t sonRoom, SonsPlacedLater);
  void addBaseSons();
  CpppAst* scopeSon();  // son 0: the scope, or the undefined specifier
  void reportAt(CpppSemContext* context, const CpppMessage& message);
};

class CpppAst_Object_Typedef : public CpppObjectInfo {
  CPPP_NODE_KIND
  CpppAst_Object_Typedef(const CpppIdent& identifier, CpppDeclInfo& record);
  CpppTypeInfo* denotedType() override { return type; }
  int32_t redeclarationMatch(CpppObjectInfo* fresh, CpppSemContext* context) override;
};

class CpppAst_Object_Class : public CpppObjectInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Object_Class(const CpppIdent& identifier, CpppDeclInfo& record);
  CpppTypeInfo* denotedType() override { return type; }
  CpppAst* storageClass() override { return storage; }
  CpppAst* storage;
  uint8_t declarationMark = 0;               // the class head's mark, copied when the class is declared
  mangling::ClassPath savedClassNames;       // the C writer's class-name path, outermost first

 protected:
  CpppAst_Object_Class(const CpppIdent& identifier, CpppDeclInfo& record, int32_t kind);
};

class CpppAst_Object_Union : public CpppAst_Object_Class {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Object_Union(const CpppIdent& identifier, CpppDeclInfo& record);
};

class CpppAst_Object_Enum : public CpppObjectInfo {
  CPPP_NODE_KIND
  CpppAst_Object_Enum(const CpppIdent& identifier, CpppDeclInfo& record);
  CpppTypeInfo* denotedType() override { return type; }
  CpppAst* storageClass() override { return storage; }
  CpppAst* storage;
};

class CpppAst_Object_Enumerant : public CpppObjectInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Object_Enumerant(const CpppIdent& identifier, CpppDeclInfo& record, int32_t value, CpppAst* valueExpr);
  CpppAst* storageClass() override { return storage; }
  CpppAst* definition() override { return valueNode; }
  CpppAst* enumValue() override { return valueNode; }
  CpppAst* enumValueExpr() override { return valueExpression; }
  // The value is the C compiler's: folding sees the constant without a
  // value (the expression, shared).
  void markValueUnknown(CpppAst* expression);
  CpppAst* valueNode;
  CpppAst* definingNode = nullptr;  // the Enumerator node
  CpppAst* valueExpression;
  CpppAst* storage;
};

class CpppAst_Object_Variable : public CpppObjectInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Object_Variable(const CpppIdent& identifier, CpppDeclInfo& record);
  // The sons live in the object's cells, which the base destructor must
  // still find.
  ~CpppAst_Object_Variable() override {
    if (hasInlineSons()) baseDestructor();
  }
  CpppTypeInfo* getFunctionType() override;
  bool isConstantVariable() override;
  void setStorage(CpppAst* storage) override;
  CpppAst* storageClass() override { return son(kStorageSon); }
  void setDefinition(CpppAst* node) override;
  CpppAst* definition() override { return son(kInitializerSon); }
  bool hasInitializer() override { return variableFlags[2] != 0; }
  int32_t redeclarationMatch(CpppObjectInfo* fresh, CpppSemContext* context) override;
  CpppAst* leadingDeclaration() override;
  void setLeadingDeclaration(CpppAst* node) override;
  // The memory type specifier and the address expression (_at_) of the
  // declaration.
  CpppAst* memoryTypeSpec() { return son(kMemoryTypeSon); }
  CpppAst* addressExpr() { return son(kAddressSon); }
  // Records the destruction of a declared variable where its lifetime ends
  // (the module finaliser, the class's members, or the block's lists); with
  // append at the end of those lists, else in front. The dispatch flag and
  // the override type go to the destructor call that is made for it.
  static void registerDestruction(CpppSemContext& context, CpppObjectInfo* variable, bool append, bool dispatch,
                                  CpppTypeInfo* overrideType);
  // The finaliser's call for a local static: under the object's once flag,
  // made here and declared in the enclosing block.
  // The type of one variable declared with types a and b: the type itself
  // when they are the same, the one with the bound for two arrays of one
  // element of which one has none, otherwise null.
  static CpppTypeInfo* mergedType(CpppTypeInfo* a, CpppTypeInfo* b);
  static CpppAst* guardStaticDestruction(CpppSemContext& context, CpppObjectInfo* variable, CpppAst* call);
  // The placement alone, for a destructor call already made.
  static void placeDestruction(CpppSemContext& context, CpppObjectInfo* variable, CpppAst* call, bool append);

  uint8_t variableFlags[4] = {0, 1, 0, 0};  // [2] has initializer, [3] holds an anonymous union
  uint8_t deferredOutput = 0;     // collected by a scanning writer, written before its function
  uint8_t staticMemberFixed = 0;  // a static data member declared extern once; next comes its definition

 private:
  // Sons 4 to 7 after the four base sons; a leading declaration comes
  // ninth and moves the sons to an array of their own.
  static constexpr int32_t kStorageSon = 4, kInitializerSon = 5, kMemoryTypeSon = 6, kAddressSon = 7;
  // The sons are the only copy of the storage class, initializer, memory
  // type and address, and live in the object: a unit of many small classes
  // holds about ten variables a class (the this and the parameters of the
  // generated members), each with a son array of its own before.
  static constexpr int32_t kSons = 8;
  CpppAst* sonCells_[kSons];
};

class CpppAst_Object_Function : public CpppObjectInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Object_Function(const CpppIdent& identifier, CpppDeclInfo& record);
  // The sons live in the object's cells, which the base destructor must
  // still find.
  ~CpppAst_Object_Function() override {
    if (hasInlineSons()) baseDestructor();
  }
  void fctDefine(CpppSemContext* context, CpppAst* definition) override;
  void fctCall() override { called = 1; }
  CpppAst* storageClass() override { return son(kStorageSon); }
  void setDefinition(CpppAst* node) override;
  // The default arguments (an ExprList, or the empty expression).
  CpppAst* definition() override { return son(kDefaultArgumentsSon); }
  CpppAst* functionDefinition() override { return son(kDefinitionSon); }
  CpppAst* pureSpec() override { return son(friendClassesHeld ? kPureSon : kPureSon - 1); }
  CpppAst* inlineSpec() override { return son(kInlineSon); }
  int32_t functionState() override { return state; }
  void markFunctionState(int32_t bits) override;
  int32_t redeclarationMatch(CpppObjectInfo* fresh, CpppSemContext* context) override;
  int32_t overloadCompare(CpppObjectInfo* other, CpppSemContext* context) override;
  // The classes whose friend the function is (a FriendClassList), null
  // while it is the friend of none.
  CpppAst* frienClassList() override { return friendClassesHeld ? son(kFriendClassesSon) : nullptr; }
  // Adds a FriendClass entry, making the list on the first.
  void addFriendClass(CpppAst* entry);

  bool isSimpleInline();
  bool isDefined() const { return defined != 0; }
  void setVirtualSpec(CpppAst* spec);
  CpppAst* virtualSpec() { return son(kVirtualSon); }
  CpppAst* explicitSpec() { return son(kExplicitSon); }
  // The 8051 specifiers of the declaration: _task_, the memory model,
  // using and interrupt (the empty expression or the model singleton when
  // absent).
  CpppAst* taskSpec() { return son(kTaskSon); }
  CpppAst* memoryModel() { return son(kMemoryModelSon); }
  CpppAst* registerBankSpec() { return son(kRegisterBankSon); }
  CpppAst* interruptSpec() { return son(kInterruptSon); }
  void setInlineSpec(CpppAst* spec);
  void setPureSpec(CpppAst* spec) { setSon(friendClassesHeld ? kPureSon : kPureSon - 1, spec); }
  void setStorageClass(CpppAst* spec);
  // The codes of the parameter types in order, without the implicit this of
  // a non-static member function; "v" when there is no other parameter. The
  // C names of overloaded functions end in it.
  std::string parameterTypeCode();
  // The text of a function for messages (see the .cpp).
  static std::string signatureText(CpppObjectInfo* object, bool withResult, bool declarationForm);

  uint8_t defined = 0;
  uint8_t called = 0;
  uint8_t functionFlag = 0;
  int32_t state = 0;
  uint8_t specialUse = 0;

  // --- special members and the helpers they need ---
  // The helper functions the expression lowering asks of a constructor or
  // destructor (bits of helperRequests).
  enum HelperRequest : uint8_t {
    kRequestArrayInit = 1,     // _ClassArrayInit_
    kRequestArrayDestroy = 2,  // _ClassArrayDest_
    kRequestArrayCopy = 4,     // _ClassArrayCopy_
    kRequestTemporary = 8,     // _opconstr_
  };
  bool isConversion() const { return conversionFlag != 0; }
  bool isDestructor() const { return destructorFlag != 0 || isDestructorName(); }
  bool isOperator() const { return operatorFlag != 0; }
  uint8_t copyConstructorFlag = 0;            // a copy constructor
  // Declared by the class-definition semantics, not by the source.
  uint8_t generatedDefaultConstructor = 0;    // implicitly declared default constructor
  uint8_t generatedCopyConstructor = 0;       // implicitly declared copy constructor
  uint8_t generatedAssignment = 0;            // implicitly declared assignment
  uint8_t generatedDestructor = 0;            // implicitly declared destructor
  // A generated member that written code uses (GeneratedUses.h): only
  // these are declared and defined in the C file.
  uint8_t neededInC = 0;
  bool isGeneratedMember() const {
    return generatedDefaultConstructor || generatedCopyConstructor || generatedAssignment || generatedDestructor;
  }
  // Whether the C file holds the function: every function but a generated
  // member that nothing uses (helpers asked of it are uses).
  // A generated default constructor or destructor whose body does nothing
  // once the calls of such members in it are left out (no virtual table
  // pointer to set, no member or base whose own one does something). Calls
  // of it are left out of the C, and so is the function unless a
  // temporary's helper is asked of it.
  uint8_t doesNothing = 0;
  bool writtenInC() const {
    if (!isGeneratedMember()) return true;
    if (doesNothing) return (helperRequests & kRequestTemporary) != 0;
    return neededInC || helperRequests;
  }
  // A generated member whose definition's tree stands in its place but
  // whose semantics wait for its first use (GeneratedUses.h).
  uint8_t definitionDeferred = 0;
  uint8_t namedFlag = 0;                      // its mangled name was in the name map already
  uint8_t helperRequests = 0;                 // HelperRequest bits
  uint8_t friendClassesHeld = 0;              // son 14 is the FriendClassList, the pure specifier 15

 protected:
  CpppAst_Object_Function(const CpppIdent& identifier, CpppDeclInfo& record, bool);
  void initFunction(CpppDeclInfo& record);

 private:
  // The sons after the four base sons. They are the only copy of the
  // specifiers and definitions they hold, and live in the object: a unit of
  // many small classes holds five functions a class (four of them the
  // generated members), each with 16 fields and a 16-son array before. The
  // FriendClassList stands before the pure specifier only in a function
  // that is some class's friend: every function held an empty one before.
  static constexpr int32_t kStorageSon = 4, kDefinitionSon = 5, kDefaultArgumentsSon = 6, kInlineSon = 7,
                           kVirtualSon = 8, kTaskSon = 9, kMemoryModelSon = 10, kRegisterBankSon = 11,
                           kInterruptSon = 12, kExplicitSon = 13, kFriendClassesSon = 14, kPureSon = 15;
  static constexpr int32_t kSons = 16;
  CpppAst* sonCells_[kSons];
};

// The text of a function for messages: with the call flag the declared
// form ("A::operator int()"); otherwise "A::f(int)", with the pure-line
// flag "void A::f(int)=0" (SpecialMemberDeclarations.cpp).
std::string functionSignatureText(CpppObjectInfo* function, bool pureLine, bool call);

class CpppAst_Object_BuiltinFunction : public CpppAst_Object_Function {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Object_BuiltinFunction(const CpppIdent& identifier, CpppDeclInfo& record, CpppAst* builtinCode);
  void printKind(std::ostream& out) override;
  bool isSpecialBuiltin() override;
  CpppAst* foldConstantCall(CpppAst* expression) override;
  CpppAst* builtinCode;
};

class CpppAst_Object_Inherited : public CpppObjectInfo {
  CPPP_NODE_KIND
  // fromAccess: the access `source` has in the class it comes from, when
  // that class holds no object for it (null: source's own access).
  CpppAst_Object_Inherited(CpppObjectInfo* source, CpppScope* derivedScope, CpppTypeInfo* via,
                           CpppAst* derivation, CpppAst* derivationAccess, CpppAst* fromAccess = nullptr);
  bool isTypeName() override;
  CpppTypeInfo* denotedType() override;
  void setDefinition(CpppAst* node) override { source()->setDefinition(node); }
  CpppAst* definition() override { return source()->definition(); }
  CpppObjectInfo* originalObject() override { return source(); }
  CpppTypeInfo* inheritedVia() override { return via(); }
  int32_t redeclarationMatch(CpppObjectInfo* fresh, CpppSemContext* context) override;
  // Every son (scope, type, access, linkage, source, via, derivation) is a
  // permanent or shared node held elsewhere. Sons placed by setSon have
  // back-links into the cells, which the base destructor resets while the
  // cells still exist.
  ~CpppAst_Object_Inherited() override {
    releaseUnownedSons();
    if (hasInlineSons()) baseDestructor();
  }

  // The access an inherited member has from its source's access and the
  // derivation's access.
  static CpppAst* inheritedAccess(CpppAst* sourceAccess, CpppAst* derivationAccess);

  // The object it stands for (never itself inherited), the class it came
  // through, and whether that derivation is virtual: sons 4, 5 and 6, kept
  // nowhere else (24 bytes less an object).
  CpppObjectInfo* source() { return static_cast<CpppObjectInfo*>(son(kSourceSon)); }
  CpppTypeInfo* via();
  bool virtualDerivation() { return son(kDerivationSon) == CpppSpec::accessVirtual; }

 private:
  static constexpr int32_t kSourceSon = 4, kViaSon = 5, kDerivationSon = 6;
  // The seven sons live in the object: a class of a deep chain holds one
  // inherited object for every member of every class above it, and a son
  // array of their own was a second allocation, a cleared cell and a cache
  // line elsewhere for each.
  static constexpr int32_t kSons = 7;
  CpppAst* sonCells_[kSons];
};
