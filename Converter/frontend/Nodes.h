// The concrete node classes of the syntax tree, one per kind of
// NodeKinds.def, grouped by family. Each comment gives the sons a kind takes
// at construction (in the order the constructor takes them) and what the
// later stages add. The behaviour of the phase operations (semantic actions,
// C output) is added by the stages that own them; this file holds the data,
// the construction protocol, the copy rules and the printing of the nodes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Converter/frontend/NodeKinds.h"

class CpppMatch;  // conversion ranking record of the expression stage

// ============================================================ families

class CpppAst_Expr : public CpppAst {
 public:
  CpppAst_Expr() = default;
  void setType(CpppTypeInfo* type) { typeHandle = type; }
  CpppAst* copyTree() override;
  CpppTypeInfo* semExprType() override;
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  void semSetType(CpppTypeInfo* type) override;
  void semClearType() override;
  CpppAst* semClassObject() override;
  CpppTypeInfo* getFunctionType() override;  // the semantic stage's

  CpppTypeInfo* typeHandle = nullptr;  // the expression's type
};

class CpppAst_OperExpr : public CpppAst_Expr {
 public:
  CpppAst_OperExpr() = default;
  // Slot 64: proposes an operator function for the operands; the base finds
  // none (match kind 10, no match).
  virtual CpppAst* proposeOperator(CpppMatch& match, CpppResolveRequest& request);

  // --- the expression stage's bodies ---
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  void semClearType() override;
  bool semConstValue(int32_t& value, bool& known) override;
  CpppAst* semResultObject() override;

  bool operatorFixed() const { return operFlags[2] != 0; }
  bool initAssign() const { return operFlags[3] != 0; }
  uint8_t operFlags[5] = {1, 0, 0, 0, 0};  // [2] operatorFixed, [3] initAssign, [4] no "^" folding
};

class CpppAst_Name : public CpppAst_Expr {
 public:
  CpppAst_Name() = default;
  void semFixDeclSpec(CpppDeclInfo& record) override;
  int32_t isFctDecl() override;
};

class CpppAst_Stmt : public CpppAst {
 public:
  CpppAst_Stmt() = default;
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  bool isStatement() override { return true; }
};

// The name a declarator, a qualified name or a name declares, found by a
// loop down the sons that hold it: declarators nest as deep as the source
// writes them. Stops at `stop` when it is met on the way, answering
// `stopName` (a caller's answer for that node); null without a name.
CpppAst* declaredNameBelow(CpppAst* node, CpppAst* stop = nullptr, CpppAst* stopName = nullptr);

class CpppAst_Declarator : public CpppAst {
 public:
  CpppAst_Declarator() = default;
  CpppAst* getSimpleName() override { return declaredNameBelow(this); }
  CpppIdent getIdentifier() override { return son(0)->getIdentifier(); }
  // --- the declaration stage's bodies ---
  void semFixDeclSpec(CpppDeclInfo& record) override { son(0)->semFixDeclSpec(record); }
  int32_t isFctDecl() override;  // son 0's shape, a bare name counting as 3
  // The declared name's scope and the parameter scope: asked of the
  // declarator inside (a function declarator answers its own).
  CpppScope* semNameScope(CpppScope* contextScope) override;
  CpppScope* semArgScope(CpppSemContext& context) override;
};

class CpppAst_FctDeclBase : public CpppAst {
 public:
  CpppAst_FctDeclBase() = default;
};

// ============================================================ names

// The fields of a name node that only the semantic pass and the C writer
// set, in a record made on first write: a parse holds about one name node
// for every four tokens, and none of them has these yet (24 bytes a name,
// 7.7 MB of the 1.16 M-token parse). A name without the record reads the
// defaults.
struct CpppNameExtras {
  CpppAst* secondRef = nullptr;       // a second object reference
  CpppTypeInfo* boundType = nullptr;  // the object's type as seen through this name
  CpppName outputName;                // the name's own output text
  int8_t inaccessible = 2;            // 0 accessible, 1 not, 2 nothing checked
  uint8_t nameFlag = 0;
  uint8_t outputNameAssigned = 0;     // assignOutputName has given the C name
  uint8_t viaBaseStruct = 0;          // written as "_base_struct."
  uint8_t viaThis = 0;                // written as "(this->"
  uint8_t viaThisDeref = 0;           // written as "*(this->"
  uint8_t classValue = 0;             // a temporary holding a class rvalue: no lvalue

  // From the process's node pools, like son arrays: a name made at load may
  // get its record during a unit.
  static void* operator new(std::size_t size) {
    void* p = CpppNodeCells::takeOutsideUnit(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  static void operator delete(void* p, std::size_t size) noexcept { CpppNodeCells::give(p, size); }
};

// No sons at construction; son 0 the referenced object after resolution,
// son 1 a second object reference after copyTree.
class CpppAst_SimpleName : public CpppAst_Name {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_SimpleName() { initKind(); }
  explicit CpppAst_SimpleName(const CpppIdent& ident) : CpppAst_SimpleName() { identifier = ident; }
  // A name already bound to an object and a type (sons: object, type).
  CpppAst_SimpleName(const CpppIdent& ident, CpppAst* object, CpppAst* type);
  ~CpppAst_SimpleName() override { delete extras_; }

  // The semantic fields: extras() makes the record on first use,
  // extrasOrDefaults() reads them without making it.
  CpppNameExtras& extras() {
    if (!extras_) extras_ = new CpppNameExtras;
    return *extras_;
  }
  const CpppNameExtras& extrasOrDefaults() const { return extras_ ? *extras_ : kNoExtras; }
  CpppTypeInfo* boundTypeOf() const { return extras_ ? extras_->boundType : nullptr; }

  void printKind(std::ostream& out) override;
  void printName(std::ostream& out) override;
  CpppIdent getIdentifier() override { return identifier; }
  CpppAst* getSimpleName() override { return this; }
  CpppAst* getRefObject() override { return refObject; }
  void setRefObject(CpppAst* object) override;
  // Forwards to the referred object (the C writer's).
  bool qualProtection(CpppAst* protection) override;
  CpppAst* copyTree() override;
  // --- the expression stage's bodies ---
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;
  void semLookupName(CpppScope* scope, CpppSemContext& context, bool outerLookup, bool check) override;
  int accessFromNamingClass(CpppScope* namingClass, CpppScope* current, CpppTypeInfo* objectClass) override;
  int accessibleThroughABaseClass(CpppScope* namingClass, CpppScope* current, CpppTypeInfo* objectClass) override;
  void markNotAccessible() override;
  void semClearType() override;
  bool isLvalue() override;
  bool getIntConstant(int32_t& value) override;
  bool getFloatConstant(double& value) override;
  bool semConstValue(int32_t& value, bool& known) override;
  CpppAst* semResultObject() override;
  // Looks the identifier up from scope (lookup flag: outer scopes too) and
  // keeps the object found; true when one was found.
  bool lookupIn(CpppScope* scope, bool outer);
  // Gives the name its C name once; defined with the output names
  // (Converter/output), which the C writer links.
  void assignOutputName(CpppName cName);
  // --- the declaration stage's bodies ---
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;
  // The 8051 specifier checks of a variable and of a function declared by
  // this name; true when no error was found.
  bool checkVariable(CpppDeclInfo& record);
  bool checkFunction(CpppDeclInfo& record);
  // The declaration of a name that may only name a function: the checks,
  // then the function object entered in its scope; null (the name marked)
  // when the declaration is refused.
  CpppObjectInfo* defineFunctionOnly(CpppDeclInfo& record);

  CpppIdent identifier;
  void* declScope = nullptr;         // parse-time context recorded by lookups
  CpppAst* refObject = nullptr;      // the referenced object

 private:
  static const CpppNameExtras kNoExtras;
  CpppNameExtras* extras_ = nullptr;  // made on first write
};

// The operator's spelling as identifier ("operator=", ...); permanent.
class CpppAst_OperatorName : public CpppAst_SimpleName {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  explicit CpppAst_OperatorName(const CpppIdent& ident = CpppIdent()) : CpppAst_SimpleName(ident) { initKind(); }
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;  // an operator function
  // The operator rules on the declared function; true when none is broken.
  bool checkOperatorFunction(CpppDeclInfo& record);
};

// Son 0 the converted-to type syntax.
class CpppAst_ConversionName : public CpppAst_SimpleName {
  CPPP_NODE_KIND
  CpppAst_ConversionName() { initKind(); }
  void semPostAction(CpppSemContext& context) override;  // the special member identifier
  explicit CpppAst_ConversionName(CpppAst* type) : CpppAst_ConversionName() { addSon(type); }
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;  // a conversion function
  void semFixDeclSpec(CpppDeclInfo& record) override;  // the converted-to type is the return type
};

// Son 0 the class name.
class CpppAst_ConstructorName : public CpppAst_SimpleName {
  CPPP_NODE_KIND
  CpppAst_ConstructorName() { initKind(); }
  void semPostAction(CpppSemContext& context) override;  // the special member identifier
  explicit CpppAst_ConstructorName(CpppAst* cls) : CpppAst_ConstructorName() { addSon(cls); }
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;  // a constructor
  void semFixDeclSpec(CpppDeclInfo& record) override;  // no return type
};

// Son 0 the class name.
class CpppAst_DestructorName : public CpppAst_SimpleName {
  CPPP_NODE_KIND
  CpppAst_DestructorName() { initKind(); }
  void semPostAction(CpppSemContext& context) override;  // the special member identifier
  explicit CpppAst_DestructorName(CpppAst* cls) : CpppAst_DestructorName() { addSon(cls); }
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;  // a destructor
  void semFixDeclSpec(CpppDeclInfo& record) override;  // no return type
};

// A name made up for an unnamed entity: "_4private_" and a running number.
class CpppAst_PrivateName : public CpppAst_SimpleName {
  CPPP_NODE_KIND
  CpppAst_PrivateName() {
    initKind();
    takePrivateIdentifier();
  }
  explicit CpppAst_PrivateName(CpppAst* object) : CpppAst_PrivateName() { setRefObject(object); }
  CpppTypeInfo* semNewType(CpppDeclInfo& record, CpppAst*& dimension) override;  // the record's type

 private:
  void takePrivateIdentifier();  // "_4private_" and the next number, generated
};

// A SimpleName whose identifier joins two texts.
class CpppAst_JoinedName : public CpppAst_SimpleName {
  CPPP_NODE_KIND
  explicit CpppAst_JoinedName(const char* a = "", const char* b = "") {
    initKind();
    identifier.setConcat(a, b);
  }
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;  // functions only
};

// Son 0 the qualifier, son 1 the qualified name; forwards to son 1.
class CpppAst_QualName : public CpppAst_Name {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_QualName() { initKind(); }
  CpppAst_QualName(CpppAst* qualifier, CpppAst* name) : CpppAst_QualName() { addSon2(qualifier, name); }
  void printName(std::ostream& out) override;
  CpppIdent getIdentifier() override { return son(1)->getIdentifier(); }
  CpppAst* getSimpleName() override { return declaredNameBelow(this); }
  CpppAst* getRefObject() override { return son(1)->getRefObject(); }
  void setRefObject(CpppAst* object) override { son(1)->setRefObject(object); }
  bool isLvalue() override { return son(1)->isLvalue(); }
  bool isQualified() override { return true; }
  // --- the expression stage's bodies ---
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;
  CpppScope* semScopeOf(CpppScope* scope) override;
  CpppScope* semQualScope() override;
  void semLookupName(CpppScope* scope, CpppSemContext& context, bool outerLookup, bool check) override;
  int accessFromNamingClass(CpppScope* namingClass, CpppScope* current, CpppTypeInfo* objectClass) override;
  int accessibleThroughABaseClass(CpppScope* namingClass, CpppScope* current, CpppTypeInfo* objectClass) override;
  void markNotAccessible() override { son(1)->markNotAccessible(); }
  void semClearType() override;
  bool semConstValue(int32_t& value, bool& known) override { return son(1)->semConstValue(value, known); }
  // --- the declaration stage's bodies ---
  void semFixDeclSpec(CpppDeclInfo& record) override;
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;
  // A qualified member name alone in a class body: restores the access the
  // member had in its class.
  void accessDeclaration(CpppDeclInfo& record);
  // A name qualified by a class lives in the class's member scope.
  CpppScope* semNameScope(CpppScope* contextScope) override;

  CpppTypeInfo* qualifierType = nullptr;
  CpppScope* lookupScope = nullptr;  // the current scope of the last type lookup (semQualScope)
  int32_t baseLevels = 0;  // "_base_struct." written that many times
  uint8_t qualFlag = 0;
};

// Son 0 the name after a leading "::".
class CpppAst_RootQualName : public CpppAst_Name {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_RootQualName() { initKind(); }
  explicit CpppAst_RootQualName(CpppAst* name) : CpppAst_RootQualName() { addSon(name); }
  void printName(std::ostream& out) override;
  CpppIdent getIdentifier() override { return son(0)->getIdentifier(); }
  CpppAst* getSimpleName() override { return declaredNameBelow(this); }
  CpppAst* getRefObject() override { return son(0)->getRefObject(); }
  void setRefObject(CpppAst* object) override { son(0)->setRefObject(object); }
  bool isLvalue() override { return son(0)->isLvalue(); }
  // --- the expression stage's bodies ---
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;
  CpppScope* semScopeOf(CpppScope* scope) override;
  void semLookupName(CpppScope* scope, CpppSemContext& context, bool outerLookup, bool check) override;
  void semClearType() override;
  bool semConstValue(int32_t& value, bool& known) override { return son(0)->semConstValue(value, known); }
  // --- the declaration stage's bodies ---
  void semFixDeclSpec(CpppDeclInfo& record) override;
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;
  // A name after "::" lives in the root scope.
  CpppScope* semNameScope(CpppScope* contextScope) override;
};

// ============================================================ operator expressions

// Operator, operand.
class CpppAst_UnaryExpr : public CpppAst_OperExpr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(UnaryExpr)
  CpppAst* proposeOperator(CpppMatch& match, CpppResolveRequest& request) override;  // the unary family
  bool isLvalue() override;
};

// Operator "&", operand.
class CpppAst_AddrExpr : public CpppAst_UnaryExpr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(AddrExpr)
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  CpppAst* getRefObject() override { return son(1)->getRefObject(); }
  bool isLvalue() override { return false; }
};

// Operator, object pointer expression, member name; slot 65 gives the type
// of the member access from the object type.
class CpppAst_MemPtrExpr : public CpppAst_UnaryExpr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_MemPtrExpr() { initKind(); }
  CpppAst_MemPtrExpr(CpppAst* op, CpppAst* object, CpppAst* member) : CpppAst_MemPtrExpr() {
    addSon3(op, object, member);
  }
  // --- the member-access resolution (the semantic stage's) ---
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  virtual CpppTypeInfo* memberAccessType(CpppTypeInfo* objectType, CpppResolveRequest& request);
  CpppAst* semClassObject() override { return son(1); }
  bool isLvalue() override;
  bool isQualified() override;
  // The access check of the member from the object's class; false after a
  // report.
  bool checkMemberAccess(CpppTypeInfo* objectClass, CpppResolveRequest& request);
};

// Operator, object, member name.
class CpppAst_MemRefExpr : public CpppAst_MemPtrExpr {
  CPPP_NODE_KIND
  CpppAst_MemRefExpr() { initKind(); }
  CpppAst_MemRefExpr(CpppAst* op, CpppAst* object, CpppAst* member) : CpppAst_MemPtrExpr(op, object, member) {
    initKind();
  }
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
};

// Operator, object pointer, "->*" operand; resolved into the C form over
// the "_ptom" record.
class CpppAst_PtrMemPtrExpr : public CpppAst_MemPtrExpr {
  CPPP_NODE_KIND
  CpppAst_PtrMemPtrExpr() { initKind(); }
  CpppAst_PtrMemPtrExpr(CpppAst* op, CpppAst* object, CpppAst* member) : CpppAst_MemPtrExpr(op, object, member) {
    initKind();
  }
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  CpppTypeInfo* memberAccessType(CpppTypeInfo* objectType, CpppResolveRequest& request) override;
};

// Operator, object, ".*" operand.
class CpppAst_PtrMemRefExpr : public CpppAst_PtrMemPtrExpr {
  CPPP_NODE_KIND
  CpppAst_PtrMemRefExpr() { initKind(); }
  CpppAst_PtrMemRefExpr(CpppAst* op, CpppAst* object, CpppAst* member)
      : CpppAst_PtrMemPtrExpr(op, object, member) {
    initKind();
  }
};

// Operator, left operand, right operand.
class CpppAst_BinaryExpr : public CpppAst_OperExpr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_BinaryExpr() { initKind(); }
  CpppAst_BinaryExpr(CpppAst* op, CpppAst* left, CpppAst* right) : CpppAst_BinaryExpr() {
    addSon3(op, left, right);
  }
  CpppAst* proposeOperator(CpppMatch& match, CpppResolveRequest& request) override;  // the binary family
};

// A binary expression whose operator is built in; slot 65 gives its result
// type (the expression stage supplies it per kind).
class CpppAst_BuiltinBinaryExpr : public CpppAst_BinaryExpr {
 public:
  CpppAst_BuiltinBinaryExpr() = default;
  CpppAst_BuiltinBinaryExpr(CpppAst* op, CpppAst* left, CpppAst* right) : CpppAst_BinaryExpr(op, left, right) {}
  virtual CpppTypeInfo* builtinBinaryType(CpppResolveRequest& request);
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool isLvalue() override;
  bool isConstant() override;
};

#define CPPP_BUILTIN_BINARY_NODE(Name)                                       \
  class CpppAst_##Name : public CpppAst_BuiltinBinaryExpr {                  \
    CPPP_NODE_KIND                                                           \
    CpppAst_##Name() { initKind(); }                                         \
    CpppAst_##Name(CpppAst* op, CpppAst* left, CpppAst* right)               \
        : CpppAst_BuiltinBinaryExpr(op, left, right) {                       \
      initKind();                                                            \
    }                                                                        \
  };
CPPP_BUILTIN_BINARY_NODE(CommaExpr)
CPPP_BUILTIN_BINARY_NODE(BoolExpr)
#undef CPPP_BUILTIN_BINARY_NODE
class CpppAst_IndexExpr : public CpppAst_BuiltinBinaryExpr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_IndexExpr() { initKind(); }
  CpppAst_IndexExpr(CpppAst* op, CpppAst* left, CpppAst* right) : CpppAst_BuiltinBinaryExpr(op, left, right) {
    initKind();
  }
};

// Operator "()", callee, argument list; the call lowering adds more sons.
class CpppAst_CallExpr : public CpppAst_OperExpr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_CallExpr();
  CpppAst_CallExpr(CpppAst* op, CpppAst* callee, CpppAst* arguments) : CpppAst_CallExpr() {
    addSon3(op, callee, arguments);
  }
  ~CpppAst_CallExpr() override;
  bool isCall() override { return true; }
  CpppAst* proposeOperator(CpppMatch& match, CpppResolveRequest& request) override;  // declines
  bool semConstValue(int32_t& value, bool& known) override;
  bool isLvalue() override;
  CpppAst* copyTree() override;  // the semantic stage's copy (extra node, flags)

  // --- the call resolution (the semantic stage's) ---
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  // Sends the call to its matching path by the callee's type; the node that
  // stands for the call afterwards (an expanded inline call's result name).
  CpppAst* resolveCall(CpppResolveRequest& request, CpppTypeInfo* callee, CpppAst* object);
  // The three matching paths; each reshapes the call and answers its type.
  CpppTypeInfo* matchFunctionCall(CpppResolveRequest& request, CpppObjectInfo* candidates, CpppAst* object);
  CpppTypeInfo* matchObjectCall(CpppResolveRequest& request, CpppTypeInfo* cls, CpppAst* object);
  CpppTypeInfo* matchExpressionCall(CpppResolveRequest& request, CpppTypeInfo* function, CpppAst* object);
  // Binds an argument naming an overloaded function to the overload that a
  // candidate's function-pointer parameter at its position asks for.
  void selectAddressedFunction(CpppObjectInfo* candidates, int32_t index, CpppTypeInfo*& type, CpppAst* argument,
                               CpppResolveRequest& request);
  // Appends converted copies of the defaults of the parameters not given.
  void addDefaultArguments(CpppObjectInfo* function, int32_t given, CpppResolveRequest& request);
  // The callee's type as the call sees it (a member of a conditional object
  // is called through a member pointer).
  CpppTypeInfo* callableType(CpppResolveRequest& request, CpppTypeInfo* callee, CpppAst* object);
  // The call of a simple inline function replaced by its expanded body (in
  // the temporaries) and its result; the call itself otherwise.
  CpppAst* expandInline(CpppResolveRequest& request);

  CpppObjectInfo* calledObject = nullptr;  // the function the resolution chose (not owned)

  CpppAst* elementCount;            // Integer 1 at construction (the shared one); owned when not shared
  uint8_t arrayConstruct = 0;       // "_ClassArrayInit_"
  uint8_t arrayDestruct = 0;        // "_ClassArrayDest_"
  uint8_t arrayCopy = 0;            // "_ClassArrayCopy_"
  uint8_t constructAsExpr = 0;      // "_opconstr_"
  uint8_t callFlag = 0;
  uint8_t virtualDispatch = 1;      // may go through the virtual table
  uint8_t ownsArguments = 0;        // the parser made it: no other node holds its argument list
};

// Call operator, the type, the argument list.
class CpppAst_ConstructExpr : public CpppAst_CallExpr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_ConstructExpr() { initKind(); }
  CpppAst_ConstructExpr(CpppAst* op, CpppAst* type, CpppAst* arguments) : CpppAst_ConstructExpr() {
    addSon3(op, type, arguments);
  }
  CpppAst* semExprResolve(CpppResolveRequest& request) override;  // a cast or a constructor call
};

// ============================================================ other expressions

// Operator, condition, value when true, value when false.
class CpppAst_IfThenExpr : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_IfThenExpr() { initKind(); }
  CpppAst_IfThenExpr(CpppAst* op, CpppAst* cond, CpppAst* yes, CpppAst* no) : CpppAst_IfThenExpr() {
    addSon4(op, cond, yes, no);
  }
  // --- the semantic stage's bodies ---
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  CpppAst* semClassObject() override;  // the result temporary
  bool isLvalue() override;            // a reference result, or a choice of two objects
  bool semConstValue(int32_t& value, bool& known) override;  // constant when its three operands are
  CpppAst* resultTemporary = nullptr;
  // Two lvalues of one scalar type, left in place: the conditional is the
  // chosen object, which C reaches through the address of each.
  bool objectChoice = false;
};

// Target type, operand.
class CpppAst_Cast : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Cast() { initKind(); }
  CpppAst_Cast(CpppAst* type, CpppAst* operand) : CpppAst_Cast() { addSon2(type, operand); }
  CpppAst* stripCasts() override { return son(1)->stripCasts(); }
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool isLvalue() override;
  bool isConstant() override { return son(1)->isConstant(); }
  CpppAst* castOperand() override { return son(1)->castOperand(); }
  intptr_t implicitCast = 0;
  uint8_t condition = 0;  // the truth test of a condition (convertCondition)
  uint8_t functional = 0; // written T(x): for a scalar T the cast (T)x, which the C keeps
};

// Target type, operand; made for implicit conversions.
class CpppAst_BuiltinCast : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_BuiltinCast() { initKind(); }
  CpppAst_BuiltinCast(CpppAst* type, CpppAst* operand) : CpppAst_BuiltinCast() { addSon2(type, operand); }
  CpppAst* stripCasts() override { return son(1)->stripCasts(); }
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool semCheckCast(CpppSemContext* context) override;
  bool isLvalue() override;
  bool isConstant() override { return son(1)->isConstant(); }
  bool semConstValue(int32_t& value, bool& known) override { return son(1)->semConstValue(value, known); }
  CpppAst* semResultObject() override;
  CpppAst* castOperand() override { return son(1)->castOperand(); }
  intptr_t implicitCast = 0;
};

// Operand; its type after resolution.
class CpppAst_Sizeof : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(Sizeof)
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool semConstValue(int32_t& value, bool& known) override;
  bool isSizeof() override { return true; }
};

// Type-id syntax; the type.
class CpppAst_SizeofType : public CpppAst_Sizeof {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(SizeofType)
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
};
CPPP_OUTPUT_NODE(Offsetof, CpppAst_Expr)      // structure type, member name
// Element type: the bytes of the count header in front of new E[n]'s first
// element, an int widened to E's alignment.
CPPP_OUTPUT_NODE(ArrayHeaderSize, CpppAst_Expr)
// Operator name, NewType, placement arguments, initializer arguments.
class CpppAst_New : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(New)
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
};

// Operator name, pointer expression.
class CpppAst_Delete : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Delete() { initKind(); }
  CpppAst_Delete(CpppAst* op, CpppAst* pointer) : CpppAst_Delete() { addSon2(op, pointer); }
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  intptr_t arrayFlag = 0;
};

class CpppAst_DeleteArray : public CpppAst_Delete {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_DeleteArray() {
    initKind();
    arrayFlag = 1;
  }
  CpppAst_DeleteArray(CpppAst* op, CpppAst* pointer) : CpppAst_DeleteArray() { addSon2(op, pointer); }
};

// The expressions in order.
class CpppAst_ExprList : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(ExprList)
  bool isConstant() override;
};

// The brace initializer's ExprList.
class CpppAst_SetIniter : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(SetIniter)
  bool isConstant() override { return son(0)->isConstant(); }
};

// Literals. Their constructors from source text belong to the expression
// stage; here they are made from their values. Son 0 is the literal's type.
class CpppAst_Integer : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Integer() { initKind(); }
  explicit CpppAst_Integer(int32_t v) : CpppAst_Integer() { value = v; }
  void printKind(std::ostream& out) override;
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool semConstValue(int32_t& v, bool& known) override {
    v = value;
    known = true;
    return true;
  }
  bool getIntConstant(int32_t& v) override {
    v = value;
    return true;
  }
  CpppAst* copyTree() override;  // with the value (the semantic stage's)
  int32_t value = 0;
  bool zeroToken = false;     // written as the single digit 0 (the pure specifier's literal)
};

class CpppAst_Boolean : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Boolean() { initKind(); }
  explicit CpppAst_Boolean(const char* text) : CpppAst_Boolean() {
    spelling = text ? text : "";
    value = spelling == "true" ? 1 : 0;
  }
  void printKind(std::ostream& out) override;
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool semConstValue(int32_t& v, bool& known) override;
  CpppAst* copyTree() override;  // with the spelling and value
  std::string spelling;
  int32_t value = 0;
};

class CpppAst_Float : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Float() { initKind(); }
  explicit CpppAst_Float(double v) : CpppAst_Float() { value = v; }
  void printKind(std::ostream& out) override;
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool getFloatConstant(double& v) override {
    v = value;
    return true;
  }
  CpppAst* copyTree() override;  // with the value
  intptr_t floatWord = 0;
  double value = 0.0;
};

class CpppAst_Character : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Character() { initKind(); }
  explicit CpppAst_Character(int32_t v) : CpppAst_Character() { value = v; }
  void printKind(std::ostream& out) override;
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool getIntConstant(int32_t& v) override {
    v = value;
    return true;
  }
  CpppAst* copyTree() override;  // with the value
  int32_t value = 0;
};

// The decoded bytes (a wide string two a character, high byte first,
// terminator not included) and the wideness; son 0 the array type once the
// type stage has typed it; newNode answers EMPTY.
class CpppAst_String : public CpppAst_Expr {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_String() { initKind(); }
  explicit CpppAst_String(std::string decoded, bool isWide = false) : CpppAst_String() {
    text = std::move(decoded);
    wide = isWide ? 1 : 0;
  }
  void printKind(std::ostream& out) override;
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
  bool isConstant() override { return true; }
  // Characters with the terminator, and the bytes they take.
  int32_t characterCount() const { return static_cast<int32_t>(text.size() / (wide ? 2 : 1)) + 1; }
  int32_t byteCount() const { return characterCount() * (wide ? 2 : 1); }
  // The stored bytes with the terminator (one zero byte, two when wide).
  std::string bytes() const { return text + std::string(wide ? 2 : 1, '\0'); }
  intptr_t wide = 0;
  std::string text;
};

// The permanent singleton standing for an omitted expression.
class CpppAst_EmptyExpr : public CpppAst_Expr {
  CPPP_NODE_KIND
  CpppAst_EmptyExpr() { initKind(); }
  CpppAst* semExprResolve(CpppResolveRequest& request) override;
};

// ============================================================ statements

// The expression.
class CpppAst_ExprStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(ExprStmt)
  void semPostAction(CpppSemContext& context) override;
};

CPPP_OUTPUT_NODE(BlockStmt, CpppAst_Stmt)  // a statement list written as a block

// A statement kind without data of its own whose semantic actions are its
// own (no temporaries frame of the family's defaults).
#define CPPP_ACTION_STMT_NODE(Name)                                  \
  class CpppAst_##Name : public CpppAst_Stmt {                       \
    CPPP_NODE_KIND                                                   \
    CPPP_C_OUTPUT                                                    \
    CPPP_SON_CONSTRUCTORS(Name)                                      \
    void semPreAction(CpppSemContext& context) override;             \
    void semPostAction(CpppSemContext& context) override;            \
  };
CPPP_ACTION_STMT_NODE(CmpdStmt)  // statement list; the block scope is added as the last son


// The statements in order.
class CpppAst_StmtList : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(StmtList)
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
};

// The body's statement list; the destructor calls are added later.
class CpppAst_FctBody : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_FctBody() { initKind(); }
  explicit CpppAst_FctBody(CpppAst* statements) : CpppAst_FctBody() { addSon(statements); }
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
};

// The permanent singleton standing for a missing function body.
class CpppAst_EmptyFunction : public CpppAst_FctBody {
  CPPP_NODE_KIND
  CpppAst_EmptyFunction() { initKind(); }
};

// TestExpr, statement.
class CpppAst_IfStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(IfStmt)
  void semWrapTemporaries(CpppSemContext& context) override;  // the if form
};

// Condition, then-statement, else-statement.
class CpppAst_IfElseStmt : public CpppAst_IfStmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_IfElseStmt() { initKind(); }
  CpppAst_IfElseStmt(CpppAst* cond, CpppAst* yes, CpppAst* no) : CpppAst_IfElseStmt() { addSon3(cond, yes, no); }
  intptr_t elseWord = 0;
};

// SwitchExpr, body.
class CpppAst_SwitchStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_SwitchStmt() { initKind(); }
  CpppAst_SwitchStmt(CpppAst* expr, CpppAst* body) : CpppAst_SwitchStmt() { addSon2(expr, body); }
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  intptr_t switchWord = 0;
  intptr_t switchWord2 = 0;
  CpppRefList caseLabels;
  // The enclosing switch's state, saved while the sons are walked.
  CpppTypeInfo* savedSwitchType = nullptr;
  CpppRefList savedCaseValues;
  bool savedDefaultSeen = false;
};

// TestExpr, body.
class CpppAst_WhileStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(WhileStmt)
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  void semWrapTemporaries(CpppSemContext& context) override;  // the while form
  // Set on the while loop a for statement becomes: the loop body list whose
  // last son is the step, where a continue of the loop goes.
  CpppAst* forBodyList = nullptr;
  uint8_t forHasStep = 0;
};

// Body, TestExpr.
class CpppAst_DoStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(DoStmt)
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  void semWrapTemporaries(CpppSemContext& context) override;  // the do form
};

// Init statement, TestExpr, step (an ExprStmt), body.
class CpppAst_ForStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(ForStmt)
  void semPreAction(CpppSemContext& context) override;   // rewrites itself into a while loop
  void semPostAction(CpppSemContext& context) override;  // gives the rewrite its place
  CpppAst** placeOfRewrite = nullptr;  // the parent's slot the rewrite took
};

class CpppAst_BreakStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(BreakStmt)
  void semPostAction(CpppSemContext& context) override;
};

class CpppAst_ContinueStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(ContinueStmt)
  void semPostAction(CpppSemContext& context) override;
};

// The returned expression (EmptyExpr when none).
class CpppAst_ReturnStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_ReturnStmt();
  explicit CpppAst_ReturnStmt(CpppAst* value) : CpppAst_ReturnStmt() { addSon(value); }
  CpppAst* copyTree() override;  // the semantic stage's copy (declaration, flags)
  void semPostAction(CpppSemContext& context) override;
  // Rewrites the statement for an inline expansion: the value goes to target
  // (EMPTY when unused), then a goto to endLabel (EMPTY when none).
  void lowerForInline(CpppSemContext& context, CpppAst* target, CpppAst* endLabel);
  CpppAst* returnDeclaration;  // the DeclStmt of "_Return_Var", EMPTY until made
  uint8_t plainReturn = 0;     // a plain return of son 0 (the lowered main's)
  uint8_t inlined = 0;         // rewritten for an inline expansion: printed as its sons
};

CPPP_ACTION_STMT_NODE(GotoStmt)     // label name
CPPP_ACTION_STMT_NODE(LabelStmt)    // label name, statement
CPPP_ACTION_STMT_NODE(CaseStmt)     // case constant, statement
CPPP_ACTION_STMT_NODE(DefaultStmt)  // statement
#undef CPPP_ACTION_STMT_NODE

// The declaration (ObjDecl).
class CpppAst_DeclStmt : public CpppAst_Stmt {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_DeclStmt() { initKind(); }
  explicit CpppAst_DeclStmt(CpppAst* declaration) : CpppAst_DeclStmt() { addSon(declaration); }
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  CpppRefList savedDeclarations;
};

// The condition expression or EmptyExpr.
class CpppAst_TestExpr : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_TestExpr() { initKind(); }
  explicit CpppAst_TestExpr(CpppAst* cond) : CpppAst_TestExpr() { addSon(cond); }
  bool isTestExpr() override { return true; }
  void semPostAction(CpppSemContext& context) override;
};

// The controlling expression.
class CpppAst_SwitchExpr : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(SwitchExpr)
  void semPostAction(CpppSemContext& context) override;
};

// ============================================================ program level

// The top-level declaration list.
class CpppAst_Program : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_Program();
  explicit CpppAst_Program(CpppAst* declarations) : CpppAst_Program() { addSon(declarations); }
  ~CpppAst_Program() override;
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  void semMainFunction(CpppSemContext& context) override;
  CpppAst* mainDefinition;                  // the user's main, EMPTY when none
  CpppAst* generatedDeclarations = nullptr; // a DeclList made on first use; owned
  uint8_t hasMain = 0;
};

// Collects the module's initialisation statements in a StmtList it owns.
class CpppAst_GlobalInit : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_GlobalInit();
  ~CpppAst_GlobalInit() override;
  // Puts the statement in front of the collected ones (EMPTY ignored), so
  // clean-up statements run in the reverse order of the definitions.
  void prependStatement(CpppAst* statement);
  CpppAst_StmtList* statements;  // owned (a registered node of its own)
  uint8_t mainSeen = 0;
  CpppAst* mainReference = nullptr;
};

class CpppAst_GlobalDestr : public CpppAst_GlobalInit {
  CPPP_NODE_KIND
  CpppAst_GlobalDestr() { initKind(); }
};

// ============================================================ declarations

// The declarations in order.
// Its sons are rebuilt from what its declarations leave to stand in it.
class CpppAst_DeclList : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(DeclList)
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  CpppRefList declarations;  // the outer pending declarations while the sons run
};

CPPP_PLAIN_NODE(ArgDeclList, CpppAst_DeclList)  // ArgDecl nodes
// AsmDecl nodes; after its rebuild the list itself stands in the outer list.
class CpppAst_AsmDeclList : public CpppAst_DeclList {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(AsmDeclList)
  void semPostAction(CpppSemContext& context) override;
};
CPPP_PLAIN_NODE(MembList, CpppAst_DeclList)     // member declarations

// DeclSpecList, DeclaratorList.
class CpppAst_ObjDecl : public CpppAst {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(ObjDecl)
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
};
// DeclSpecList, declarator. A copy keeps neither default argument nor
// address (the semantic stage's copy).
class CpppAst_ArgDecl : public CpppAst_ObjDecl {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(ArgDecl)
  CpppAst* copyTree() override;
};

// Head (FctDeclHead), constructor initializer list, body; the scopes are
// added later.
class CpppAst_FctDecl : public CpppAst_FctDeclBase {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CpppAst_FctDecl() { initKind(); }
  CpppAst_FctDecl(CpppAst* head, CpppAst* inits, CpppAst* body) : CpppAst_FctDecl() { addSon3(head, inits, body); }
  CpppAst_FctDecl* asFctDecl() override { return this; }
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  CpppAst* makePrototypeDecl() override;
  bool isGeneratedDefinition() const { return fctFlags[0] != 0; }
  bool isMainDefinition() const { return fctFlags[1] != 0; }

  // --- completion of the body (the work C++ leaves implicit) ---
  CpppAst* storeVirtualPointer(CpppSemContext& context);
  void initFromInitializer(CpppSemContext& context, CpppObjectInfo* member, CpppAst* initializer);
  void initByDefault(CpppSemContext& context, CpppObjectInfo* member);
  void copyMember(CpppSemContext& context, CpppObjectInfo* member);
  void checkInitializerList(CpppSemContext& context);
  void assignMembers(CpppSemContext& context);
  void copyClassParameters(CpppSemContext& context);
  void checkAbstractTypes(CpppSemContext& context, CpppObjectInfo* function);
  // Runs the completions above that the definition needs.
  void completeBody(CpppSemContext& context, CpppObjectInfo* function);
  // The first CtorInit of the list naming the member by a plain name.
  static CpppAst* findMemberInit(CpppAst* initializers, std::string_view memberName);

  CpppScope* previousScope = nullptr;
  CpppAst* initialisationList = nullptr;  // the statements built in front of a constructor's body
  CpppRefList functionEntries;
  CpppTypeInfo* savedReturnType = nullptr;
  uint8_t fctFlags[4] = {0, 0, 0, 0};  // generated definition, main definition, ...
};

// DeclSpecList, function declarator.
class CpppAst_FctDeclHead : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_FctDeclHead() { initKind(); }
  CpppAst_FctDeclHead(CpppAst* specifiers, CpppAst* declarator) : CpppAst_FctDeclHead() {
    addSon2(specifiers, declarator);
  }
  CpppAst_FctDeclHead* asFctDeclHead() override { return this; }
  void semPostAction(CpppSemContext& context) override;
  CpppScope* semNameScope(CpppScope* contextScope) override;
  CpppObjectInfo* getFctObject() override;
  CpppAst* makePrototypeDecl() override;
};

// The linkage singleton for "C" or "C++", the declaration it applies to.
class CpppAst_LinkageDecl : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_LinkageDecl() { initKind(); }
  // A text other than "C" and "C++" reports "Illegal linkage type", marks
  // the node erroneous and takes "C++".
  CpppAst_LinkageDecl(const char* linkage, CpppAst* declaration);
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  CpppAst* savedLinkage = nullptr;
};

// The assembler text; it stays where it was declared.
class CpppAst_AsmDecl : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(AsmDecl)
  void semPostAction(CpppSemContext& context) override;
};
CPPP_OUTPUT_NODE(PragmaCLine, CpppAst)    // one line passed to the C file
// PragmaCLine nodes; allowed only in the file scope.
class CpppAst_PragmaCLines : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(PragmaCLines)
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
};
// The declaration specifiers in order.
class CpppAst_DeclSpecList : public CpppAst {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(DeclSpecList)
  void semPreAction(CpppSemContext& context) override;     // friend with a class definition
  void semCollectDeclSpec(CpppDeclInfo& record) override;  // every son in order
};

// The declarators of one declaration.
class CpppAst_DeclaratorList : public CpppAst {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(DeclaratorList)
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;
};
CPPP_PLAIN_NODE(CtorInitList, CpppAst)    // CtorInit nodes

// Member or base name, argument list.
class CpppAst_CtorInit : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_CtorInit() { initKind(); }
  CpppAst_CtorInit(CpppAst* name, CpppAst* arguments) : CpppAst_CtorInit() { addSon2(name, arguments); }
  uint8_t used = 0;
  // The name was read as no type: a member's, or a class's that a
  // parameter hides, which then names no base.
  uint8_t namesNoType = 0;
};

// ============================================================ classes and enumerations

// The class name; the class type is added when the specifier is collected.
class CpppAst_ClassSpec : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_ClassSpec() { initKind(); }
  explicit CpppAst_ClassSpec(CpppAst* name) : CpppAst_ClassSpec() { addSon(name); }
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;  // the type in son 1
  void semCollectDeclSpec(CpppDeclInfo& record) override;  // names the class, then a type specifier
  bool isClassOrFriendSpec() override { return true; }
  CpppAst* refObject = EMPTY;
  intptr_t specWord = 0;
  uint8_t specFlags[2] = {0, 0};
  uint8_t headMark = 0;  // on a definition's head: the class gets no generated copy members (the "_ptom" record)
};

#define CPPP_CLASS_SPEC_NODE(Name, Base)                                      \
  class CpppAst_##Name : public Base {                                        \
    CPPP_NODE_KIND                                                            \
    CpppAst_##Name() { initKind(); }                                          \
    explicit CpppAst_##Name(CpppAst* name) : CpppAst_##Name() { addSon(name); } \
  };
CPPP_CLASS_SPEC_NODE(UnionSpec, CpppAst_ClassSpec)
#undef CPPP_CLASS_SPEC_NODE

// The head of a class definition: the name; the class type is added by the
// post-action. specWord holds the specifier list of the declaration the
// definition stands in.
class CpppAst_ClassDefSpec : public CpppAst_ClassSpec {
  CPPP_NODE_KIND
  CpppAst_ClassDefSpec() { initKind(); }
  explicit CpppAst_ClassDefSpec(CpppAst* name) : CpppAst_ClassDefSpec() { addSon(name); }
  void semPostAction(CpppSemContext& context) override;  // declares the class, enters its member scope
  void semCollectDeclSpec(CpppDeclInfo& record) override;  // the defined type
};

class CpppAst_UnionDefSpec : public CpppAst_ClassDefSpec {
  CPPP_NODE_KIND
  CpppAst_UnionDefSpec() { initKind(); }
  explicit CpppAst_UnionDefSpec(CpppAst* name) : CpppAst_UnionDefSpec() { addSon(name); }
};

// Head (ClassDefSpec), BaseSpecList, MembList.
class CpppAst_ClassDef : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_ClassDef() { initKind(); }
  CpppAst_ClassDef(CpppAst* head, CpppAst* bases, CpppAst* members) : CpppAst_ClassDef() {
    addSon3(head, bases, members);
  }
  CpppAst_ClassDef* asClassDef() override { return this; }
  void markClassDefinition() override { definitionInDeclaration = 1; }
  bool isClassOrFriendSpec() override { return true; }
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;  // son 0's
  void semPreAction(CpppSemContext& context) override;   // private default access and derivation
  void semPostAction(CpppSemContext& context) override;  // completeClass

  // --- completion (the class body has been processed) ---
  void completeClass(CpppSemContext& context);
  bool checkAnonymous(CpppSemContext& context, CpppTypeInfo* type);
  void declareAnonymousUnion(CpppSemContext& context, CpppTypeInfo* type);
  void definePureStub(CpppSemContext& context, CpppTypeInfo* type, CpppObjectInfo* function);
  // The implicit member functions, as function definitions.
  void defineDefaultConstructor(CpppSemContext& context, CpppTypeInfo* type);
  void defineCopyConstructor(CpppSemContext& context, CpppTypeInfo* type);
  void defineAssignment(CpppSemContext& context, CpppTypeInfo* type);
  void defineDestructor(CpppSemContext& context, CpppTypeInfo* type);
  // A class without a name of its own, standing alone in its declaration.
  bool isAnonymous();

  // --- the C writer's class lowering (Converter/output/ClassLowering.cpp) ---
  void cOutputNode(CpppOutput& writer) override;
  void collectBrowseInfo(CpppBrowseCollector& collector) override;
  void outputNestedClassNames(CpppOutput& writer, CpppAst* members);
  void outputNestedDefinitions(CpppOutput& writer, CpppAst* members, bool unmarked);
  void outputDataMembers(CpppOutput& writer, CpppAst* members, int32_t virtualCount, CpppTypeInfo* classType,
                         bool unmarked);
  void collectDataMemberBrowse(CpppAst* member, bool isStatic);
  void collectFunctionMemberBrowse(CpppAst* member);

  CpppScope* declaringScope = nullptr;
  CpppRefList memberList;            // enclosing class's member destructor calls
  CpppName outputName;
  uint8_t definitionInDeclaration = 0;
  uint8_t anonymousUnion = 0;
  CpppAst* anonymousHolder = nullptr;
};

#define CPPP_CLASS_DEF_NODE(Name)                                             \
  class CpppAst_##Name : public CpppAst_ClassDef {                            \
    CPPP_NODE_KIND                                                            \
    CpppAst_##Name() { initKind(); }                                          \
    CpppAst_##Name(CpppAst* head, CpppAst* bases, CpppAst* members) : CpppAst_##Name() { \
      addSon3(head, bases, members);                                          \
    }                                                                         \
    void semPreAction(CpppSemContext& context) override;                      \
    void semPostAction(CpppSemContext& context) override;                     \
  };
CPPP_CLASS_DEF_NODE(StructDef)
CPPP_CLASS_DEF_NODE(UnionDef)
#undef CPPP_CLASS_DEF_NODE

// The class definition, the ClassFcts list; the member scope added later.
class CpppAst_ClassBody : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_ClassBody() { initKind(); }
  CpppAst_ClassBody(CpppAst* definition, CpppAst* functions) : CpppAst_ClassBody() {
    addSon2(definition, functions);
  }
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;  // the definition's
  bool isClassOrFriendSpec() override { return true; }
  void markClassDefinition() override;                   // the definition's mark
  void semPreAction(CpppSemContext& context) override;   // member scope, access, member functions out
  void semPostAction(CpppSemContext& context) override;  // back to the scope and access before
  CpppScope* savedScope = nullptr;
  CpppScope* outerScope = nullptr;  // set when the body stands in a function definition's specifiers
  CpppAst* enclosingClassFunctions = nullptr;  // the context's outermost list when this body began
};

// Function definitions moved out of a class body. Those of a nested class
// are walked among the outermost class's, each in a list of its own that
// enters the nested member scope.
class CpppAst_ClassFcts : public CpppAst {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(ClassFcts)
  void semPreAction(CpppSemContext& context) override;   // source order; into a nested class's scope
  void semPostAction(CpppSemContext& context) override;  // back out
  CpppScope* memberScope = nullptr;  // the nested class's members, for a list of one of its functions
  CpppScope* savedScope = nullptr;
  bool holdsNested = false;          // the outermost list, given nested classes' functions
};

// BaseSpec nodes.
class CpppAst_BaseSpecList : public CpppAst {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(BaseSpecList)
  void semPostAction(CpppSemContext& context) override;  // one base at most; the class keeps the list
};

// Base class name, access singleton, derivation singleton; the base type is
// added when the base is recorded.
class CpppAst_BaseSpec : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_BaseSpec();
  CpppAst_BaseSpec(CpppAst* name, CpppAst* access, CpppAst* derivation);
  void semPostAction(CpppSemContext& context) override;  // the base type, inherited members
  CpppAst* access = nullptr;     // kept equal to son 1
  CpppTypeInfo* baseType;        // the undefined type at construction
  uint8_t isVirtual = 0;         // son 2 is the AccessSpec "virtual"
};

CPPP_PLAIN_NODE(FriendClassList, CpppAst)
CPPP_PLAIN_NODE(FriendOfClassList, CpppAst)

// The friend class's name.
class CpppAst_FriendClass : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_FriendClass() { initKind(); }
  explicit CpppAst_FriendClass(CpppAst* name) : CpppAst_FriendClass() { addSon(name); }
  CpppTypeInfo* friendType = nullptr;
};

// Enumeration name; its type added later (son 1).
class CpppAst_EnumSpec : public CpppAst {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(EnumSpec)
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;
  void semPostAction(CpppSemContext& context) override;
  bool isClassOrFriendSpec() override { return true; }
};

// Name, EnumList; the new type added later (son 2).
class CpppAst_EnumDef : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(EnumDef)
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;
  void semPostAction(CpppSemContext& context) override;
  bool isClassOrFriendSpec() override { return true; }
};
// Enumerator nodes.
class CpppAst_EnumList : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(EnumList)
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;
};
// Name, value or EmptyExpr.
class CpppAst_Enumerator : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT
  CPPP_SON_CONSTRUCTORS(Enumerator)
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;
};
// DeclSpecList, abstract declarator; the type once the declaration stage
// has turned it into one.
class CpppAst_NamedType : public CpppAst {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(NamedType)
  CpppTypeInfo* semTypeId(CpppScope* scope, bool inRootScope = false) override;  // the expression stage's
  void semPostAction(CpppSemContext& context) override;
};
// DeclSpecList (or a parenthesized type-id), declarator of the allocated type.
class CpppAst_NewType : public CpppAst {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(NewType)
  CpppTypeInfo* semNewType(CpppDeclInfo& record, CpppAst*& dimension) override;
};

// ============================================================ declarators

// Declarator, initializer (ExprList, SetIniter or EmptyExpr), `_at_` address
// (EmptyExpr when none).
class CpppAst_InitDeclarator : public CpppAst_Declarator {
  CPPP_NODE_KIND
  CpppAst_InitDeclarator() { initKind(); }
  CpppAst_InitDeclarator(CpppAst* declarator, CpppAst* initializer, CpppAst* address);
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;

  // --- initialisation of the declared object (the semantic stage) ---
  // Chooses the form of initialisation from the object's type and son 1,
  // checks it and rewrites it into C terms; sets the object's definition.
  void semSetIniter(CpppSemContext& context, CpppObjectInfo* object);
  // Construction of one class object; false when the constructor call has
  // no resolved type. byStatements is set when statements initialise it.
  bool initClassObject(CpppSemContext& context, CpppObjectInfo* object, CpppTypeInfo* type, CpppAst* name,
                       bool& byStatements);
  // The array-construction call of count objects of class element (from
  // the resolved address loopStart on when given, else from the object's
  // first element).
  void initClassArray(CpppSemContext& context, CpppObjectInfo* object, CpppTypeInfo* arrayType,
                      CpppTypeInfo* element, int32_t count, CpppAst* name, bool& byStatements,
                      CpppAst* loopStart = nullptr);
  // The one initializer checked and converted to the object's type.
  void initByExpression(CpppSemContext& context, CpppObjectInfo* object, CpppTypeInfo* type, CpppAst* name);
  // A string literal for a char array.
  void initCharArrayFromString(CpppSemContext& context, CpppObjectInfo* object, bool& byStatements,
                               CpppTypeInfo* arrayType);
  // The statement wrapped in a once-only test on a new static flag.
  // A local static object whose destruction was registered has its flag
  // already (the finaliser tests it): that flag guards it.
  static CpppAst* guardStaticInit(CpppAst* statement, CpppSemContext& context, CpppObjectInfo* object = nullptr);
  // An object of static storage whose initializer is not a constant (or a
  // reference) is initialised by an assignment in the module initialiser and
  // declared without a C initializer.
  void moveRunTimeInitialisation(CpppSemContext& context, CpppObjectInfo* object);

  // --- brace initializer lists (the semantic stage, BraceLists.cpp) ---
  struct BraceLevel;   // one brace level: its initializers and the next one to consume
  struct BraceTarget;  // the expression an element is stored through
  struct BraceFrame;   // an array or a class being filled, element by element
  class BraceWalk;     // the work stack of the frames of one brace list
  // The object initialised element by element from son 1's brace list;
  // false when the object cannot take a list (message given).
  bool initFromBraceList(CpppSemContext& context, CpppObjectInfo* object, CpppTypeInfo* type);
  // One element (of elementType, else the object's type) from the level's
  // next initializer; an array or aggregate opens a frame on the walk.
  bool initElement(BraceWalk& walk, const BraceTarget& target, BraceLevel& level, CpppTypeInfo* elementType,
                   CpppAst* output);
  // The next element of the array on top of the walk, or its completion.
  void initArrayElements(BraceWalk& walk, BraceFrame& frame);
  // True when the statements initialising the object need their own
  // once-only guard (a local static outside a brace list).
  bool guardedOnce(CpppObjectInfo* object);
  // The elements of a class array the list does not name, from `given` on.
  void constructRest(BraceWalk& walk, BraceFrame& frame, CpppTypeInfo* elementClass, int32_t given, int32_t count);
  // The next member of the aggregate on top of the walk, or its completion.
  void initMembers(BraceWalk& walk, BraceFrame& frame);
  // The next initializer taken as the element's own nested list, or the
  // enclosing list continued (brace elision).
  void initSubList(BraceWalk& walk, const BraceTarget& target, BraceLevel& level, CpppTypeInfo* elementType,
                   CpppAst* output);

  CpppRefList briefStatements;   // statement list of the brace-list lowering
  uint8_t braceListActive = 0;   // a brace list is being lowered
  uint8_t defaultFill = 0;
  uint8_t moduleInit = 1;
  uint8_t bitAddress = 0;
  uint8_t hasAddress = 0;        // son 2 is not EmptyExpr
};

// A declarator kind whose semDefine turns the record's type on the way to
// the declared name.
#define CPPP_DECLARATOR_NODE(Name, Base)                             \
  class CpppAst_##Name : public Base {                               \
    CPPP_NODE_KIND                                                   \
    CPPP_SON_CONSTRUCTORS(Name)                                      \
    CpppObjectInfo* semDefine(CpppDeclInfo& record) override;        \
  };
// The declarators a new-type-id is made of also build its type.
#define CPPP_NEW_DECLARATOR_NODE(Name, Base)                                        \
  class CpppAst_##Name : public Base {                                              \
    CPPP_NODE_KIND                                                                  \
    CPPP_SON_CONSTRUCTORS(Name)                                                     \
    CpppObjectInfo* semDefine(CpppDeclInfo& record) override;                       \
    CpppTypeInfo* semNewType(CpppDeclInfo& record, CpppAst*& dimension) override;   \
  };
CPPP_NEW_DECLARATOR_NODE(ArrayDeclarator, CpppAst_Declarator)          // declarator, element count
CPPP_DECLARATOR_NODE(EmptyArrayDeclarator, CpppAst_Declarator)     // declarator
CPPP_NEW_DECLARATOR_NODE(NewArrayDeclarator, CpppAst_ArrayDeclarator)  // declarator, element count
CPPP_NEW_DECLARATOR_NODE(PtrDeclarator, CpppAst_Declarator)            // declarator, qualifiers
CPPP_DECLARATOR_NODE(SpacePtrDeclarator, CpppAst_Declarator)       // declarator, qualifiers, memory space of the pointee
CPPP_DECLARATOR_NODE(AddrDeclarator, CpppAst_Declarator)           // declarator, qualifiers
CPPP_NEW_DECLARATOR_NODE(MemberPtrDeclarator, CpppAst_Declarator)      // declarator, class name, qualifiers
CPPP_DECLARATOR_NODE(PureDeclarator, CpppAst_Declarator)           // declarator of "= 0"
CPPP_DECLARATOR_NODE(BitDeclarator, CpppAst_Declarator)            // declarator, width
#undef CPPP_DECLARATOR_NODE
#undef CPPP_NEW_DECLARATOR_NODE

// Declarator, ArgDeclList, the qualifiers and attributes written after the
// parameters; son 3 the parameter scope once the pass has entered it.
class CpppAst_FctDeclarator : public CpppAst_Declarator {
  CPPP_NODE_KIND
  CPPP_SON_CONSTRUCTORS(FctDeclarator)
  int32_t isFctDecl() override;  // son 0's shape, a bare name counting as 2
  CpppObjectInfo* semDefine(CpppDeclInfo& record) override;
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
};

// ============================================================ specifiers and pragmas

// The 8051 function attributes with their number as son 0; each is
// recorded once per declaration.
#define CPPP_ATTRIBUTE_SPEC_NODE(Name)                               \
  class CpppAst_##Name : public CpppAst {                            \
    CPPP_NODE_KIND                                                   \
    CPPP_C_OUTPUT                                                    \
    CPPP_SON_CONSTRUCTORS(Name)                                      \
    void semCollectDeclSpec(CpppDeclInfo& record) override;          \
  };
CPPP_ATTRIBUTE_SPEC_NODE(TaskSpec)          // task number
CPPP_ATTRIBUTE_SPEC_NODE(RegisterBankSpec)  // register bank number
CPPP_ATTRIBUTE_SPEC_NODE(InterruptSpec)     // interrupt number
#undef CPPP_ATTRIBUTE_SPEC_NODE

// The pragma word as identifier; arguments as sons.
class CpppAst_Pragma : public CpppAst {
  CPPP_NODE_KIND
  CPPP_C_OUTPUT  // one routine for every pragma kind, chosen by the kind
  CpppAst_Pragma() { initKind(); }
  template <class... Args>
  explicit CpppAst_Pragma(const CpppIdent& word, Args*... args) : CpppAst_Pragma() {
    pragmaWord = word;
    (addSon(args), ...);
  }
  void printKind(std::ostream& out) override;
  // The checks of the kind, then the common keeping (see the semantic stage).
  void semPreAction(CpppSemContext& context) override;
  void semPostAction(CpppSemContext& context) override;
  bool isDiscarded() const { return pragmaFlags[0] != 0; }
  bool isOutsideFileScope() const { return pragmaFlags[1] != 0; }
  CpppIdent pragmaWord;
  uint8_t pragmaFlags[2] = {0, 0};  // discarded, outside the file scope
};

#define CPPP_PRAGMA_NODE(Name)                                                \
  class CpppAst_##Name : public CpppAst_Pragma {                              \
    CPPP_NODE_KIND                                                            \
    CpppAst_##Name() { initKind(); }                                          \
    template <class... Args>                                                  \
    explicit CpppAst_##Name(const CpppIdent& word, Args*... args) : CpppAst_##Name() { \
      pragmaWord = word;                                                      \
      (addSon(args), ...);                                                    \
    }                                                                         \
  };
CPPP_PRAGMA_NODE(UnknownPragma)
CPPP_PRAGMA_NODE(IllegalPragmaC)
CPPP_PRAGMA_NODE(PragmaCNotBegun)
CPPP_PRAGMA_NODE(FFPragma)
CPPP_PRAGMA_NODE(IVPragma)
CPPP_PRAGMA_NODE(MAXARGSPragma)
CPPP_PRAGMA_NODE(FilePragma)
CPPP_PRAGMA_NODE(PLPragma)
CPPP_PRAGMA_NODE(PWPragma)
CPPP_PRAGMA_NODE(ROMPragma)
CPPP_PRAGMA_NODE(WARNINGLEVELPragma)
CPPP_PRAGMA_NODE(OTPragma)
#undef CPPP_PRAGMA_NODE

// ============================================================ errors

// Stands in the tree for a part that failed to parse; permanent.
class CpppAst_ERROR : public CpppAst {
  CPPP_NODE_KIND
  CpppAst_ERROR() { initKind(); }
  void cOutputNode(CpppOutput&) override {}  // writes nothing, reports nothing
};
