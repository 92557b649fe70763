// The type representation: every type is a permanent node of a class under
// CpppTypeInfo with a kind, a size and an alignment in bits, a base type and
// the list of types derived from it. Types are unique (each maker finds an
// existing type with the same key before it makes one), so two types are
// equal exactly when they are the same object.
//
// Derived lists keep their order and contents (newest first); finding in
// them goes through one index keyed by base type, kind and key, because a
// list such as the one of "int" (every function returning int) grows with
// the source.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/Translation.h"

class CpppScope;
class CpppScopeBindings;
class CpppObjectInfo;
class CpppSemContext;
class CpppResolveRequest;
class CpppAst_TypeList;

// The kind of a type (see each class).
enum CpppTypeKind : int32_t {
  kTypeUndefined = 1,
  kTypeNoType = 2,
  kTypeChar = 4,
  kTypeShort = 5,
  kTypeInt = 6,
  kTypeBool = 7,
  kTypeLong = 8,
  kTypeSignedChar = 9,
  kTypeUnsignedChar = 10,
  kTypeSignedShort = 11,
  kTypeUnsignedShort = 12,
  kTypeSignedInt = 13,
  kTypeUnsignedInt = 14,
  kTypeSignedLong = 15,
  kTypeUnsignedLong = 16,
  kTypeFloat = 17,
  kTypeDouble = 18,
  kTypeLongDouble = 19,
  kTypeVoid = 20,
  kTypeClass = 21,
  kTypeUnion = 22,
  kTypeEnum = 23,
  kTypePointer = 24,
  kTypeAddress = 25,
  kTypeMemberPointer = 26,
  kTypeFunction = 27,
  kTypeMemberFunction = 28,
  kTypeStaticMemberFunction = 29,
  kTypeArray = 30,
  kTypeFixedArray = 31,
  kTypeQualified = 32,
  kTypeEllipsis = 33,
  kTypeBitField = 34,
  kTypeBit = 35,
  kTypeSbit = 36,
  kTypeSfr = 37,
  kTypeSfr16 = 38,
};

// The deepest type a declaration may build (levels of pointers, references,
// arrays, qualifiers and function types): far beyond real declarations, and
// shallow enough for the walks that still take a call per level (the C
// declarator) to stay within a small stack. The conversion ranking walks a
// work stack and does not depend on it.
constexpr int32_t kMaxTypeDepth = 4096;

class CpppTypeInfo : public CpppAst {
 public:
  CpppTypeInfo(int32_t kind, int32_t size, int32_t alignment);
  // Linked into base's derived list (unless base is absent or undefined, or
  // the kind is a member-function kind).
  CpppTypeInfo(int32_t kind, int32_t size, int32_t alignment, CpppTypeInfo* base);
  ~CpppTypeInfo() override;

  CpppTypeInfo* asTypeInfo() override { return this; }
  // A type class without C text of its own reports itself (verbose mode).
  void cOutputNode(CpppOutput& writer) override;
  // A type standing among the specifiers of a declaration the lowering
  // made (a pointer "_Return_Var") is the declared type.
  void semCollectDeclSpec(CpppDeclInfo& record) override;

  // --- type operations ---
  virtual CpppTypeInfo* typePrimQualify(bool isSigned, bool isUnsigned, bool isLong, bool isShort,
                                        CpppSemContext* where);                       // 64
  virtual CpppTypeInfo* nullConstantType();                                          // 65
  virtual CpppTypeInfo* typeQualify(bool isConst, bool isVolatile, CpppAst* memoryType, CpppAst* unused,
                                    CpppAst* position);                               // 66
  virtual void printType(std::ostream& out) = 0;                                     // 67
  // What this level writes after its base type's text, for the types whose
  // text is the base's and a suffix (pointers, references, arrays,
  // qualifiers, bit fields): true after writing it, false for the others.
  virtual bool printSuffix(std::ostream&) { return false; }
  virtual CpppTypeInfo* typeMemberFunction(CpppTypeInfo* cls, CpppObjectInfo* first,
                                           CpppTypeInfo* thisType);                   // 68
  virtual bool isMainType();                                                         // 69
  // The address checks of a target type (this) for the expression that
  // initialises or is assigned to it: the overload the target asks for is
  // bound; with report set a mismatch is reported (Addresses.cpp).
  virtual bool checkMemberAddress(CpppAst* expression, CpppResolveRequest& request, bool report);    // 70
  virtual bool checkFunctionAddress(CpppAst* expression, CpppResolveRequest& request, bool report);  // 71
  virtual bool hasFriendFunction(CpppObjectInfo* function);                          // 72
  virtual bool friendFunctionViaBase(CpppObjectInfo* function, const CpppIdent& member,
                                     CpppTypeInfo*& viaClass);                        // 73
  virtual bool friendClassViaBase(CpppObjectInfo* classObject, const CpppIdent& member,
                                  CpppTypeInfo*& viaClass);                           // 74
  virtual bool hasFriendClass(CpppTypeInfo* cls);                                    // 75
  virtual bool isNullConstant();                                                     // 76
  virtual CpppTypeInfo* nullConstantTwin();                                          // 77
  virtual bool isConst();                                                            // 78
  virtual bool isVolatile();                                                         // 79
  virtual bool isReentrantFunction();                                                // 80
  virtual CpppAst* memoryType();                                                     // 81
  virtual bool sameQualification(CpppTypeInfo* other);                               // 82
  virtual bool isComplete();                                                         // 83
  virtual bool isAggregate();                                                        // 84
  virtual bool isAbstract();                                                         // 85
  virtual CpppScope* classScope();                                                   // 86
  virtual bool hasConstructor();                                                     // 87
  virtual bool hasCopyConstructor();                                                 // 88
  virtual bool hasConstCopyConstructor();                                            // 89
  virtual bool hasGeneratedDefaultConstructor();                                     // 90
  virtual bool hasGeneratedCopyConstructor();                                        // 91
  virtual bool hasGeneratedAssignment();                                             // 92
  virtual bool hasGeneratedDestructor();                                             // 93
  virtual bool hasDestructor();                                                      // 94
  virtual bool hasAssignment();                                                      // 95
  virtual bool hasConstAssignment();                                                 // 96
  virtual CpppRefList& methodTypes();                                                // 97
  virtual void addMethodType(CpppTypeInfo* type);                                    // 98
  virtual void setClassScope(CpppScope* scope);                                      // 99
  virtual bool defineClass(CpppSemContext* context, CpppAst* bases, CpppScope* members);  // 100
  virtual bool defineUnion(CpppSemContext* context, CpppAst* bases, CpppScope* members);  // 101
  virtual void setClassFlags(bool constructor, bool defaultConstructor, bool copyConstructor, bool copyTakesConst,
                             bool destructor, bool assignment, bool assignmentTakesConst, bool abstract);  // 102
  // A data member's offset, and a member-pointer value lowered into a
  // "_ptom" temporary whose statements go to `statements` (member pointers).
  virtual CpppAst* memberAddressValue(CpppObjectInfo* member, CpppResolveRequest& request);  // 103
  virtual CpppAst* lowerMemberPointer(CpppAst* expression, CpppRefList& statements,
                                      CpppResolveRequest& request);                 // 104
  virtual CpppTypeInfo* memberClass();                                               // 105
  virtual CpppTypeInfo* ptomRecordType();                                            // 106
  virtual int32_t elementCount();                                                    // 107
  virtual CpppAst* argumentTypes();                                                  // 108
  virtual CpppAst* reentrantSpec();                                                  // 109
  virtual bool isNonConstMemberFunction();                                           // 110
  virtual bool isNonConstNoArgMember();                                              // 111
  virtual void setAbstractFlag(bool flag);                                           // 112
  virtual void setBaseType(CpppTypeInfo* type);                                      // 113
  virtual bool typeFunctionMatch(CpppTypeInfo* other);                               // 114
  virtual bool matchMemberFunctionType(CpppTypeInfo* other);                         // 115
  virtual bool baseIsAccessible(CpppTypeInfo* baseClass, CpppScope* accessing);      // 116
  // The three rankings behind classConversion: 117 and 118 asked of the
  // source with the target, 119 of the target with the source. The node is
  // passed through; the flag admits user conversions and the ellipsis.
  virtual void identityConversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag);  // 117
  virtual void conversionFunctionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag);  // 118
  virtual void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag);          // 119
  virtual int32_t baseClassDistance(CpppTypeInfo* other);                            // 120
  virtual CpppTypeInfo* scalarConversionType(CpppMatch& match);                      // 121
  virtual CpppTypeInfo* decayedType();                                               // 122
  virtual CpppAst* friendClassList();                                                // 123
  virtual CpppAst* friendOfClassList();                                              // 124
  virtual std::string getTypeCode();                                                 // 125
  virtual CpppAst* zeroInitializer();                                                // 126

  // --- makers (find or make a type derived from this one) ---
  CpppTypeInfo* bitFieldOf(int32_t width, CpppSemContext* context, CpppAst* declarator, bool unnamed);
  CpppTypeInfo* pointerTo(CpppSemContext* context, CpppAst* position);
  CpppTypeInfo* addressOf(CpppSemContext* context, CpppAst* position);
  CpppTypeInfo* memberPointerTo(CpppTypeInfo* cls, CpppSemContext* context, CpppAst* position);
  CpppTypeInfo* openArrayOf(CpppSemContext* context, CpppAst* position);
  CpppTypeInfo* arrayOf(int32_t count, CpppSemContext* context, CpppAst* position, bool zeroAllowed);
  CpppTypeInfo* declaredFunctionType(CpppScope* parameters, CpppDeclInfo& record, CpppAst* position);
  CpppTypeInfo* declaredMemberFunctionType(CpppTypeInfo* cls, CpppScope* parameters, bool isStatic,
                                           CpppDeclInfo& record, CpppAst* position);
  CpppTypeInfo* functionReturning(CpppTypeInfo* first = nullptr, CpppTypeInfo* second = nullptr);
  // The function and member-function types with these parameter types (the
  // list is taken over; a member function's list starts with its this).
  CpppTypeInfo* functionReturning(CpppAst_TypeList* arguments);
  CpppTypeInfo* memberFunctionReturning(CpppTypeInfo* cls, CpppAst_TypeList* arguments);
  CpppTypeInfo* memberFunctionReturning(CpppTypeInfo* cls, CpppTypeInfo* first = nullptr,
                                        CpppTypeInfo* second = nullptr);

  // --- conversion ranking (this = source) ---
  // The full ranking of a conversion of a value of this type to target.
  void classConversion(CpppMatch& match, CpppTypeInfo* target, CpppAst* node, bool flag);
  // Asked of the target: the ranking without the source's conversion
  // functions (qualified targets, reference binding).
  void conversionFrom(CpppMatch& match, CpppTypeInfo* source, CpppAst* node, bool flag);

  // --- common types (this = the first operand's type) ---
  // The type two operands meet in, or the undefined type.
  CpppTypeInfo* commonArithmeticType(CpppTypeInfo* other, CpppAst* node);
  CpppTypeInfo* integralPromotion();
  CpppTypeInfo* commonPointerType(CpppTypeInfo* other, CpppAst* node);
  CpppTypeInfo* commonReferenceType(CpppTypeInfo* other);
  CpppTypeInfo* commonByConversion(CpppTypeInfo* other, CpppAst* node);
  // 1 same or more qualified, 3 other drops a qualifier, 4 other adds one
  // below a level that is not const, 5 not comparable; flag set when the
  // innermost types differ.
  int32_t compareQualification(CpppTypeInfo* other, bool& innermostDiffer);

  // --- non-virtual queries ---
  // The kind below addresses, qualifiers and bit-fields. Inline for a type
  // that is none of them: the expression walk asks several times a node.
  int32_t basicKind() {
    return kind == kTypeAddress || kind == kTypeQualified || kind == kTypeBitField ? wrappedBasicKind() : kind;
  }
  int32_t wrappedBasicKind();  // basicKind() through the wrapping levels
  bool isFunction() { return inRange(basicKind(), 27, 29); }
  bool isFunctionWithoutThis() { return basicKind() == 27 || basicKind() == 29; }
  // A function type, not a reference to one (which isFunction also takes,
  // as an expression of a reference type is its referent): what declares a
  // function rather than an object.
  bool isFunctionItself() { return isFunction() && !isReference(); }
  bool isMemberFunction() { return inRange(basicKind(), 28, 29); }
  bool isStaticMemberFunction() { return basicKind() == 29; }
  bool isNonStaticMemberFunction() { return basicKind() == 28; }
  bool isPlainFunction() { return basicKind() == 27; }
  bool isPointer() { return basicKind() == 24 || basicKind() == 26; }
  bool isPointerOrArray();
  bool isMemberPointer() { return basicKind() == 26; }
  bool isClassOrUnion() { return basicKind() == 21 || basicKind() == 22; }
  bool isClass() { return basicKind() == 21; }
  bool isUnion() { return basicKind() == 22; }
  bool isArray() { return inRange(basicKind(), 30, 31); }
  bool isOpenArray() { return basicKind() == 30; }
  bool isFixedArray() { return basicKind() == 31; }
  bool isIntegral() { return inRange(basicKind(), 4, 16) || basicKind() == 23; }
  bool isBit() { return basicKind() == 35; }
  bool isSbit() { return basicKind() == 36; }
  bool isSfr() { return basicKind() == 37; }
  bool isSfr16() { return basicKind() == 38; }
  bool isBitOrSfrType() { return inRange(basicKind(), 35, 38); }
  bool isEnum() { return basicKind() == 23; }
  bool isFloating() { return inRange(basicKind(), 17, 19); }
  bool isArithmetic();
  bool isFunctionPointer();
  bool isBitField() { return kind == kTypeBitField; }
  bool isReference();
  CpppTypeInfo* removeReference();
  CpppTypeInfo* stripRefAndQual();
  CpppTypeInfo* removeQualifier();
  bool isVoidPointer();
  CpppTypeInfo* functionType();
  // Multiplies count by each nested element count (held at the int
  // range); true with the element as soon as it is a class or union, else
  // false with the innermost type.
  bool fixedArrayClassElement(int32_t& count, CpppTypeInfo*& element);
  bool sameType(CpppTypeInfo* other) { return this == other; }
  bool isBaseClassOf(CpppTypeInfo* other);
  bool isCovariantWith(CpppTypeInfo* other);
  // The source form of the type, built once and kept.
  const std::string& typeText();
  // The type as a message names it, in the order a C++ declaration reads
  // ("const int*", "int [2][4]", "int (*)(int)"); made afresh each time.
  std::string messageText();
  // True when a type derived from this one would be deeper than
  // kMaxTypeDepth; a declaration's maker (one with a context) then reports
  // it there and marks this type.
  bool tooDeepToDerive(CpppSemContext* context);

  // The handle tests: an empty handle is undefined and answers
  // false to every kind test.
  static bool isUndefined(CpppTypeInfo* type) { return !type || type->kind == kTypeUndefined; }
  static int32_t basicKindOf(CpppTypeInfo* type) { return type ? type->basicKind() : 0; }

  // --- fields ---
  // The 4-byte fields lie together, and the text is made only when asked
  // (most types never are: a std::string took 32 bytes of every type).
  int32_t kind;
  int32_t size;
  int32_t alignment;
  int32_t depth = 0;                // derivation levels below: pointers, arrays, functions (with parameters)
  int32_t aggregateState = 0;       // 0 unknown, 1 aggregate, 2 not an aggregate
  CpppAst* associatedNode;
  CpppTypeInfo* baseType;           // the undefined type when none
  CpppTypeInfo* firstDerived = nullptr;
  CpppTypeInfo* nextDerived = nullptr;

 protected:
  static bool inRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
  // Reports a refused maker: message number with its argument at the
  // context's current node, this type marked; the undefined type.
  CpppTypeInfo* refuse(CpppSemContext* context, int32_t number, const char* argument);
  void debugText(const char* text, bool withKind = true);
  // The text typeText answers from now on.
  void keepText(std::string text) { text_ = std::make_unique<std::string>(std::move(text)); }
  bool hasText() const { return text_ != nullptr; }

 private:
  std::unique_ptr<std::string> text_;  // typeText's answer once built
};

// --- primitive types ---

class CpppAst_Type_Primitive : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Type_Primitive(int32_t kind, const char* name, bool nullConstant = false);
  void printKind(std::ostream& out) override;
  void semCollectDeclSpec(CpppDeclInfo& record) override;
  CpppTypeInfo* typePrimQualify(bool isSigned, bool isUnsigned, bool isLong, bool isShort,
                                CpppSemContext* where) override;
  CpppTypeInfo* nullConstantType() override;
  void printType(std::ostream& out) override;
  bool isNullConstant() override { return nullConstant != 0; }
  CpppTypeInfo* nullConstantTwin() override;
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  void identityConversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  std::string getTypeCode() override;
  CpppAst* zeroInitializer() override;

  uint8_t nullConstant = 0;
  CpppAst_Type_Primitive* twin = nullptr;
};

// --- qualified types and bit fields ---

class CpppAst_Type_Qualified : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Type_Qualified(CpppTypeInfo* base, bool isConst, bool isVolatile, CpppAst* memoryType);
  CpppTypeInfo* typeQualify(bool isConst, bool isVolatile, CpppAst* memoryType, CpppAst* unused,
                            CpppAst* position) override;
  void printType(std::ostream& out) override;
  bool printSuffix(std::ostream& out) override;
  bool isNullConstant() override { return baseType->isNullConstant(); }
  bool isConst() override { return constFlag != 0; }
  bool isVolatile() override { return volatileFlag != 0; }
  CpppAst* memoryType() override { return memType; }
  bool sameQualification(CpppTypeInfo* other) override { return other == this; }
  CpppRefList& methodTypes() override { return baseType->methodTypes(); }
  int32_t elementCount() override;
  CpppAst* argumentTypes() override { return baseType->argumentTypes(); }
  std::string getTypeCode() override;
  CpppAst* zeroInitializer() override { return baseType->zeroInitializer(); }
  void identityConversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  void conversionFunctionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;

  uint8_t constFlag;
  uint8_t volatileFlag;
  CpppAst* memType;
};

class CpppAst_Type_BitField : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Type_BitField(CpppTypeInfo* base, int32_t width);
  void printType(std::ostream& out) override;
  bool printSuffix(std::ostream& out) override;
  int32_t elementCount() override { return width; }
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  int32_t width;
};

// --- pointers, references, member pointers and arrays ---

class CpppAst_Type_Pointer : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  explicit CpppAst_Type_Pointer(CpppTypeInfo* pointee);
  void printType(std::ostream& out) override;
  bool printSuffix(std::ostream& out) override;
  bool checkFunctionAddress(CpppAst* expression, CpppResolveRequest& request, bool report) override;
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  std::string getTypeCode() override;
  CpppAst* zeroInitializer() override;

 protected:
  CpppAst_Type_Pointer(int32_t kind, CpppTypeInfo* pointee);
};

class CpppAst_Type_MemberPointer : public CpppAst_Type_Pointer {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Type_MemberPointer(CpppTypeInfo* pointee, CpppTypeInfo* cls, CpppTypeInfo* recordType);
  void printType(std::ostream& out) override;
  bool printSuffix(std::ostream& out) override;
  CpppTypeInfo* memberClass() override { return cls; }
  CpppTypeInfo* ptomRecordType() override { return recordType; }
  bool checkFunctionAddress(CpppAst*, CpppResolveRequest&, bool) override { return true; }
  bool checkMemberAddress(CpppAst* expression, CpppResolveRequest& request, bool report) override;
  CpppAst* memberAddressValue(CpppObjectInfo* member, CpppResolveRequest& request) override;
  CpppAst* lowerMemberPointer(CpppAst* expression, CpppRefList& statements, CpppResolveRequest& request) override;
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  // How the pointee takes a source member's type: 0 the same (for a member
  // function its parameters, result and the qualifiers of "this"), 2 a data
  // member's type with qualifiers added, 10 no conversion.
  int32_t pointeeConversion(CpppTypeInfo* source);
  std::string getTypeCode() override;
  CpppTypeInfo* cls;
  CpppTypeInfo* recordType;
};

class CpppAst_Type_Address : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  explicit CpppAst_Type_Address(CpppTypeInfo* referent);
  void printType(std::ostream& out) override;
  bool printSuffix(std::ostream& out) override;
  void identityConversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  std::string getTypeCode() override;
};

class CpppAst_Type_Array : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  explicit CpppAst_Type_Array(CpppTypeInfo* element);
  void printType(std::ostream& out) override;
  bool printSuffix(std::ostream& out) override;
  int32_t elementCount() override { return count; }
  CpppTypeInfo* decayedType() override;
  std::string getTypeCode() override;
  int32_t count = -1;

 protected:
  CpppAst_Type_Array(int32_t kind, CpppTypeInfo* element);
};

class CpppAst_Type_FixedArray : public CpppAst_Type_Array {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Type_FixedArray(CpppTypeInfo* element, int32_t count);
  void printType(std::ostream& out) override;
  bool printSuffix(std::ostream& out) override;
  std::string getTypeCode() override;
  CpppAst* zeroInitializer() override;
  // Sets the count and recomputes size and alignment (the index follows).
  void fixedArraySetCount(int32_t newCount);
  bool indexed = false;
};

// --- function types ---

// The argument types of a function type, in order (the implicit this first
// for a non-static member function).
class CpppTypeList : public CpppAst {
 public:
  CpppTypeList* asTypeList() override { return this; }
  CpppTypeInfo* typeAt(int32_t index) { return son(index)->asTypeInfo(); }
  bool sameTypes(CpppTypeList* other);
  bool sameTypesAfterThis(CpppTypeList* other);
  bool matchesWithThis(CpppTypeInfo* thisType, CpppTypeList* other);
  // A key of the types in order (equal lists give equal keys).
  uintptr_t typesKey();
};

class CpppAst_TypeList : public CpppTypeList {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_TypeList() { initKind(); }
};

class CpppAst_Type_Function : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Type_Function(CpppTypeInfo* returnType, CpppAst_TypeList* arguments, CpppAst* reentrant);
  void printType(std::ostream& out) override;
  CpppTypeInfo* typeMemberFunction(CpppTypeInfo* cls, CpppObjectInfo* first, CpppTypeInfo* thisType) override;
  bool isMainType() override;
  bool isReentrantFunction() override;
  CpppAst* argumentTypes() override { return arguments; }
  CpppAst* reentrantSpec() override { return reentrant; }
  void setBaseType(CpppTypeInfo* type) override;
  bool typeFunctionMatch(CpppTypeInfo* other) override;
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  std::string getTypeCode() override;

  CpppAst_TypeList* arguments;
  CpppAst* reentrant;

 protected:
  CpppAst_Type_Function(int32_t kind, CpppTypeInfo* returnType, CpppAst_TypeList* arguments, CpppAst* reentrant);
  void printArguments(std::ostream& out, int32_t from);
};

class CpppAst_Type_MemberFunction : public CpppAst_Type_Function {
  CPPP_NODE_KIND
  CpppAst_Type_MemberFunction(CpppTypeInfo* returnType, CpppAst_TypeList* arguments, CpppTypeInfo* cls,
                              bool isStatic, CpppAst* reentrant);
  void printType(std::ostream& out) override;
  bool isConst() override;
  bool isVolatile() override;
  CpppTypeInfo* memberClass() override { return cls; }
  bool isNonConstMemberFunction() override;
  bool isNonConstNoArgMember() override;
  bool matchMemberFunctionType(CpppTypeInfo* other) override;
  CpppTypeInfo* cls;

 private:
  CpppTypeInfo* thisPointee();
};

// --- class, union and enum types ---

// The number of derivation steps from a class to one of its bases along
// the first bases (a member of the base is reached through that many base
// parts, "_base_struct."); 0 when base is the class itself or no base.
int32_t baseSteps(CpppTypeInfo* derived, CpppTypeInfo* base);

class CpppAst_Type_Class : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  explicit CpppAst_Type_Class(CpppAst* name);
  void printType(std::ostream& out) override;
  bool hasFriendFunction(CpppObjectInfo* function) override;
  bool friendFunctionViaBase(CpppObjectInfo* function, const CpppIdent& member, CpppTypeInfo*& viaClass) override;
  bool friendClassViaBase(CpppObjectInfo* classObject, const CpppIdent& member, CpppTypeInfo*& viaClass) override;
  bool hasFriendClass(CpppTypeInfo* cls) override;
  bool isComplete() override { return flags[kComplete] != 0; }
  bool isAggregate() override;
  bool isAbstract() override { return flags[kAbstract] != 0; }
  CpppScope* classScope() override { return memberScope; }
  bool hasConstructor() override { return flags[kHasConstructor] != 0; }
  bool hasCopyConstructor() override { return flags[kHasCopyConstructor] != 0; }
  bool hasConstCopyConstructor() override { return flags[kCopyTakesConst] != 0; }
  bool hasGeneratedDefaultConstructor() override { return generatedDefaultConstructor != 0; }
  bool hasGeneratedCopyConstructor() override { return flags[kGeneratedCopyConstructor] != 0; }
  bool hasGeneratedAssignment() override { return generatedAssignment != 0; }
  bool hasGeneratedDestructor() override { return generatedDestructor != 0; }
  bool hasDestructor() override { return flags[kHasDestructor] != 0; }
  bool hasAssignment() override { return flags[kHasAssignment] != 0; }
  bool hasConstAssignment() override { return flags[kAssignmentTakesConst] != 0; }
  CpppRefList& methodTypes() override { return methods; }
  void addMethodType(CpppTypeInfo* type) override;
  void setClassScope(CpppScope* scope) override;
  bool defineClass(CpppSemContext* context, CpppAst* bases, CpppScope* members) override;
  void setClassFlags(bool constructor, bool defaultConstructor, bool copyConstructor, bool copyTakesConst,
                     bool destructor, bool assignment, bool assignmentTakesConst, bool abstract) override;
  void setAbstractFlag(bool flag) override { flags[kAbstract] = flag ? 1 : 0; }
  bool baseIsAccessible(CpppTypeInfo* baseClass, CpppScope* accessing) override;
  int32_t baseClassDistance(CpppTypeInfo* other) override;
  CpppTypeInfo* scalarConversionType(CpppMatch& match) override;
  void conversionFunctionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  // Slot 118 for an object of the class, const or not: a const object takes only the conversion
  // functions whose object is const.
  void rankConversionFunctions(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag, bool constObject);
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  CpppAst* friendClassList() override { return friendClasses; }
  CpppAst* friendOfClassList() override { return friendOf; }
  std::string getTypeCode() override { return std::string(codeString()); }
  // The code is held here: every class written has one, and a word of the
  // type costs less than the slots of the nodes' code table.
  std::string_view codeString() const override { return typeCode_.text(); }
  void setCodeString(const std::string& text) override {
    typeCode_ = text.empty() ? CpppName() : CpppName(text.c_str());
  }

  // The access a member of `base` with access `access` has in this class,
  // along the first-base derivation chain (an access singleton).
  CpppAst* accessAlongDerivation(CpppTypeInfo* base, CpppAst* access);

  // --- completion steps, run once by defineClass (ClassMembers.cpp) ---
  // The generated copy assignment, constructors and destructor the class
  // needs are declared; then the virtual functions are numbered.
  void declareAssignment(CpppSemContext* context);
  void declareDefaultConstructor(CpppSemContext* context);
  // The type of the copy constructor the class is given, or would be given
  // where a part's copy cannot be called (for the message that refuses a
  // copy); known once declareDefaultConstructor has run.
  CpppTypeInfo* copyConstructorType(CpppSemContext* context);
  void declareDestructor(CpppSemContext* context);
  void assignVirtualIndices();
  void settleAbstractState(const std::vector<CpppAst*>& slots);
  // The single base class, or null.
  CpppAst_Type_Class* firstBase();

  enum Flag {
    kComplete,
    kAbstract,
    kHasConstructor,
    kHasDefaultConstructor,
    kGeneratedCopyConstructor,
    kHasCopyConstructor,
    kCopyTakesConst,
    kHasDestructor,
    kHasAssignment,
    kAssignmentTakesConst,
    kNoGeneratedCopyMembers,
    kFlagCount
  };

  CpppScope* memberScope = nullptr;
  CpppAst* baseList;                  // BaseSpecList, or the "undefined specifier"
  uint8_t flags[kFlagCount] = {};
  CpppRefList methods;                // member-function types, in registration order
  CpppAst* friendClasses;             // FriendClassList
  CpppAst* friendOf;                  // FriendOfClassList
  uint8_t hasVirtualFunctions = 0;
  int32_t virtualCount = 0;
  // What a class with a virtual table keeps of it, made for such a class
  // only: most classes have none, and the parts took 112 bytes of each.
  struct VirtualTable {
    // How a virtual call reaches the table from the object: "_vfptr", or
    // "_base_struct." and the base's path when a base owns it.
    std::string path = "_vfptr";
    CpppRefList vector;      // function objects by virtual index (EMPTY: taken from the base)
    CpppName name;           // "_VTBL_" and the C name, given by the C writer
    CpppRefList statements;  // the virtual-pointer statements of the constructors and destructor
    CpppRefList references;  // name nodes that refer to the table, named by the C writer
  };
  VirtualTable& virtualTable() {
    if (!virtualTable_) virtualTable_ = std::make_unique<VirtualTable>();
    return *virtualTable_;
  }
  VirtualTable* virtualTableIfAny() const { return virtualTable_.get(); }
  // The table's path; "_vfptr" for a class that has made no table.
  const std::string& virtualTablePath() const;
  CpppObjectInfo* generatedCopyConstructor = nullptr;
  CpppObjectInfo* generatedDefaultConstructorObject = nullptr;
  CpppObjectInfo* generatedAssignmentObject = nullptr;
  // A const or reference member the generated default constructor leaves
  // (its own, or one of a member's or the base's): the constructor is
  // refused where it is called, not where the class is defined.
  CpppObjectInfo* unsetConstMember = nullptr;
  // The type of a const member the generated copy constructor cannot copy
  // (its class copies only through a plain reference): refused where the
  // class is copied.
  CpppTypeInfo* uncopiedConstType = nullptr;
  uint8_t copyConstructorPossible = 0;
  uint8_t workCopyTakesConst = 0;
  uint8_t workAssignmentTakesConst = 0;
  uint8_t generatedDefaultConstructor = 0;
  uint8_t generatedDestructor = 0;
  uint8_t generatedAssignment = 0;
  // Its generated members are defined at their first use (GeneratedUses.h).
  uint8_t membersDefinedLate = 0;
  // The memo of undeclaredMemberDoesNothing's walk up the bases, for the
  // default constructor [0] and the destructor [1]: the first class from
  // here up at which the walk stops (null: none, the answer is yes), valid
  // while its stamp is CpppTranslation::lateMembersStamp(). Each derived
  // class asked about its base part walked the whole chain: a chain of
  // 4 000 classes took 1 147 M instructions (callgrind).
  CpppAst_Type_Class* lateWalkStop[2] = {};
  uint32_t lateWalkStamp[2] = {};
  // Called where undeclaredCopyMembers or membersDefinedLate change: a
  // class some memo stands on renews the stamp.
  void noteLateStateChange() {
    if (lateWalkStamp[0] || lateWalkStamp[1]) CpppTranslation::renewLateMembersStamp();
  }
  // Whether the class is of a kind whose generated members are defined late.
  bool holdsOnlyScalars();
  // The generated members of a class of scalars are declared only when
  // first asked for (most such classes are never copied, many never made
  // but through pointers): the assignment by a lookup of "operator=" in the
  // class, the default constructor by a lookup of the class's constructor
  // name, the copy constructor by a call of a constructor with one
  // argument, the destructor by a lookup of its name; also by the copies,
  // constructions and destructions the translator makes itself
  // (copyConstructorObject, defaultConstructorObject, CpppScope::destructor).
  // The bits of those the class has but has not declared yet.
  enum { kUndeclaredCopy = 1, kUndeclaredAssignment = 2, kUndeclaredDefault = 4, kUndeclaredDestructor = 8 };
  uint8_t undeclaredCopyMembers = 0;
  // The context the class completed in, which declares them.
  CpppSemContext* undeclaredContext = nullptr;
  // The node that stands for the class's late definitions in its
  // declaration list (ClassImplicitDefinitions.cpp), once made.
  CpppAst* lateDefinitions = nullptr;
  // The generated copy constructor and assignment, declared first when
  // they are still undeclared; null when the class has none.
  CpppObjectInfo* copyConstructorObject();
  CpppObjectInfo* assignmentObject();
  CpppObjectInfo* defaultConstructorObject();
  // Whether a default construction (kUndeclaredDefault) or a destruction
  // (kUndeclaredDestructor) of an object of the class does nothing while
  // the class has not declared that member: down its base chain each class
  // is late and leaves its member of the kind undeclared, or holds one
  // known to do nothing; for a construction each holds a data member of its
  // own (one without keeps its constructor). Such an object needs no call,
  // so the member stays undeclared.
  bool undeclaredMemberDoesNothing(uint8_t which);
  // A non-static data member besides the base part.
  bool holdsDataMemberOfItsOwn();
  // Whether a const object of the class may be defined without an
  // initializer: its default constructor is declared by the user, or it
  // is generated and every non-static data member and the base are of such
  // classes (a scalar member would stay without a value).
  bool constDefaultConstructible();
  // A lookup of the name in the member scope: an undeclared assignment,
  // default constructor or destructor of that name is declared first.
  void declareOnLookup(CpppScopeBindings* table);
  void declareUndeclared(uint8_t which);
  void declareAssignmentObject(CpppSemContext* context);
  void declareCopyConstructorObject(CpppSemContext* context);
  void declareDefaultConstructorObject(CpppSemContext* context);
  void declareDestructorObject(CpppSemContext* context);

 protected:
  CpppAst_Type_Class(int32_t kind, CpppAst* name);
  int32_t distanceTo(CpppTypeInfo* other);

 private:
  std::unique_ptr<VirtualTable> virtualTable_;
  CpppName typeCode_;
};

class CpppAst_Type_Union : public CpppAst_Type_Class {
  CPPP_NODE_KIND
  explicit CpppAst_Type_Union(CpppAst* name);
  void printType(std::ostream& out) override;
  bool defineClass(CpppSemContext* context, CpppAst* bases, CpppScope* members) override;
  bool defineUnion(CpppSemContext* context, CpppAst* bases, CpppScope* members) override;
};

class CpppAst_Type_Enum : public CpppTypeInfo {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  explicit CpppAst_Type_Enum(CpppAst* name);
  void printType(std::ostream& out) override;
  void conversionRank(CpppMatch& match, CpppTypeInfo* other, CpppAst* node, bool flag) override;
  std::string getTypeCode() override { return std::string(codeString()); }
  std::string_view codeString() const override { return typeCode_.text(); }
  void setCodeString(const std::string& text) override {
    typeCode_ = text.empty() ? CpppName() : CpppName(text.c_str());
  }
  CpppAst* zeroInitializer() override;

 private:
  CpppName typeCode_;
};
