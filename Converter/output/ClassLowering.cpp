// The C text of a class, struct or union definition. The class semantics
// has already laid the class out (the generated members _base_struct and
// _vfptr, the implicitly declared special members, the virtual indices,
// the helper requests); this writes that layout and names it:
//   1. nested definitions and static data members (so that every struct
//      is complete before it is used as a member type);
//   2. the struct: C type name, "{", the data members (or a filler), "};",
//      then the static data members of the class's own type;
//   3. the prototypes of the member functions, each with its helpers;
//   4. nested classes' in-class definitions (outermost class only), then
//      this class's own;
//   5. the prototypes and helpers of the implicitly declared members;
//   6. the virtual table, a static array of void pointers;
//   7. two line breaks.
// It also fills the browse database when "-BCLASS" is on.
//
// The writer runs sons from a work stack, so a nested definition written
// here runs after this routine returns. Everything that depends on this
// class's place in the nest (its names, the names of its member functions,
// the browse records) is therefore made at once, while the writer's
// class-name list holds this class; the list is given back, and the
// outermost-class flag cleared, by steps queued behind the sons.
#include <string>
#include <vector>

#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/output/Browse.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/DeclarationServices.h"
#include "Converter/output/Naming.h"
#include "Converter/output/NodeServices.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"

namespace {

// --- the parts of a definition ---

CpppAst* classNameNode(CpppAst_ClassDef* definition) {
  CpppAst* head = definition->son(0);
  if (CpppAst* name = head->getSimpleName()) return name;
  CpppAst* name = head->son(0)->getSimpleName();
  return name ? name : EMPTY;
}

CpppAst_Type_Class* classTypeOf(CpppAst_ClassDef* definition) {
  CpppTypeInfo* type = definition->son(0)->son(1)->asTypeInfo();
  if (!type || !type->isClassOrUnion()) return nullptr;
  return static_cast<CpppAst_Type_Class*>(type);
}

CpppAst_Object_Class* classObjectOf(CpppAst* nameNode) {
  CpppAst* referred = nameNode->getRefObject();
  CpppObjectInfo* object = referred ? referred->asObjectInfo() : nullptr;
  if (!object || (object->kind != kObjectClass && object->kind != kObjectUnion)) return nullptr;
  return static_cast<CpppAst_Object_Class*>(object);
}

bool headMarked(CpppAst_ClassDef* definition) {
  auto* head = cpppNodeAs<CpppAst_ClassSpec>(definition->son(0));
  return head && head->headMark != 0;
}

// 0 class, 1 struct, 2 union, as the browse records give the kind.
int32_t classKindOf(CpppAst_ClassDef* definition, bool isUnion) {
  if (isUnion || isKind(definition, "UnionDef")) return 2;
  return isKind(definition, "StructDef") ? 1 : 0;
}

bool browseOn() { return cpppOutputState().options.browse; }

// The C type name without its key word: the class's browse key.
std::string browseKey(const std::string& cType) {
  if (cType.rfind("struct ", 0) == 0) return cType.substr(7);
  if (cType.rfind("union ", 0) == 0) return cType.substr(6);
  return cType;
}

int32_t lineOf(const CpppPosition& position) { return static_cast<int32_t>(position.line()); }
std::string fileOf(const CpppPosition& position) { return position.file() ? position.file() : ""; }

// The word of a member's access specifier.
std::string accessWord(CpppObjectInfo* member) {
  CpppAst* access = member->access;
  if (access == CpppSpec::protectPrivate || access == CpppSpec::accessPrivate) return "private";
  if (access == CpppSpec::protectProtected || access == CpppSpec::accessProtected) return "protected";
  if (access == CpppSpec::protectPublic || access == CpppSpec::accessPublic) return "public";
  if (CpppAst_Specifier* spec = access ? access->asSpecifier() : nullptr) return spec->text;
  return "";
}

bool hasCLinkage(CpppObjectInfo* object) { return object && object->linkage == CpppSpec::linkageC; }

// --- names ---

// The C names of one class.
struct ClassNaming {
  std::string path;   // the mangled path name
  std::string cType;  // "struct _3Foo"
  CpppName cName;     // the same text: the name map's record, which the names given it share
  size_t pushed = 0;  // entries pushed onto the class-name list
};

// Steps 1 to 3 of the naming: the class-name list (pushed, or the saved
// path of a class named before), the path name and the C type name from
// the name map.
ClassNaming nameClass(CpppOutput& out, CpppAst_Object_Class* object, const CpppIdent& identifier, CpppScope* scope,
                      bool isUnion) {
  ClassNaming naming;
  const bool named = object && object->hasOutputName();
  if (!named) {
    std::string prefix = scope ? scope->blockPrefix() : std::string();
    if (!prefix.empty()) {
      out.classNames.push(prefix);
      ++naming.pushed;
    }
    out.classNames.push(identifier.outputText());
    ++naming.pushed;
    if (object) object->savedClassNames = out.classNames;
  } else {
    // The saved path holds the enclosing classes already: it takes the
    // place of the list rather than being appended to it.
    out.classNames = object->savedClassNames;
  }
  const bool cLinkage = hasCLinkage(object);
  naming.path = cLinkage ? std::string(identifier.outputText()) : qualifiedName(out.classNames);
  const int kind = isUnion ? (cLinkage ? 2 : 0) : (cLinkage ? 3 : 1);
  naming.cName = nameMap().cNameFor(naming.path, kind);
  naming.cType = naming.cName.text();
  return naming;
}

void assignNameNode(CpppAst* node, const CpppName& cName) {
  if (auto* name = cpppNodeAs<CpppAst_SimpleName>(node)) name->assignOutputName(cName);
}

// The type's own name node and code string.
void nameClassType(CpppAst_Type_Class* type, const ClassNaming& naming) {
  if (!type) return;
  assignNameNode(type->son(0), naming.cName);
  type->setCodeString(naming.path);
}

// --- member functions ---

// What a member function is, read before its identifier takes its C name
// (the constructor and destructor tests read the name text).
enum class Role { constructor, destructor, conversion, operatorFunction, other };

Role roleOf(CpppAst_Object_Function* function) {
  if (function->isClassConstructorName() || function->isUnionConstructorName()) return Role::constructor;
  if (function->isDestructor()) return Role::destructor;
  if (function->isConversion()) return Role::conversion;
  if (function->isOperator() || isOperatorName(function->identifier.text())) return Role::operatorFunction;
  return Role::other;
}

int cNameKind(Role role) {
  switch (role) {
    case Role::constructor:
      return 14;
    case Role::destructor:
      return 15;
    case Role::conversion:
      return 16;
    case Role::operatorFunction:
      return 17;
    case Role::other:
      return 18;
  }
  return 18;
}

// The name a member function's mangled name is built on.
std::string baseName(CpppAst_Object_Function* function, Role role) {
  switch (role) {
    case Role::constructor:
      return "__ct";
    case Role::destructor:
      return "__dt";
    case Role::conversion: {
      CpppTypeInfo* type = function->type->stripRefAndQual();
      return conversionBaseName(type->baseType ? type->baseType->getTypeCode() : std::string());
    }
    case Role::operatorFunction:
      return operatorCode(function->identifier.text());
    case Role::other:
      break;
  }
  return function->identifier.text();
}

// Names a member function by the name map: the mangled name becomes its
// code string; a name already in the map is reused (and the function
// marked as named), any other made with the kind. `qualified` adds the
// const, volatile and interrupt qualification of the type.
void nameMemberFunction(CpppAst_Object_Function* function, const std::string& qualifier, const std::string& base,
                        int kind, bool qualified) {
  CpppTypeInfo* type = function->type->stripRefAndQual();
  const bool isConst = qualified && type->isConst();
  const bool isVolatile = qualified && type->isVolatile();
  const bool interrupt = qualified && functionInterruptSpec(type) != nullptr;
  const std::string code = function->parameterTypeCode();
  const std::string mangled = type->kind == kTypeStaticMemberFunction
                                  ? staticMemberFunctionName(qualifier, base, code, isConst, isVolatile, interrupt)
                                  : memberFunctionName(qualifier, base, code, isConst, isVolatile, interrupt);
  if (const CpppName* existing = nameMap().find(mangled)) {
    function->namedFlag = 1;
    function->assignOutputName(*existing);
    return;
  }
  function->assignOutputName(nameMap().cNameFor(mangled, kind));
}

CpppHelperRequest helperRequest(CpppAst_Object_Function* function, const std::string& cType, bool withType) {
  CpppHelperRequest request;
  request.functionName = function->identifier.text();
  request.classText = cType;
  request.functionType = withType ? function->type : nullptr;
  return request;
}

// The helpers a special member's request bits ask for, in their order.
void writeHelpers(CpppOutput& out, CpppAst_Object_Function* function, Role role, bool copyConstructor,
                  const std::string& cType, bool unmarked) {
  using F = CpppAst_Object_Function;
  const uint8_t bits = function->helperRequests;
  if (role == Role::destructor) {
    if ((bits & F::kRequestArrayDestroy) && !function->doesNothing) out.writeClassArrayDest(helperRequest(function, cType, false));
    return;
  }
  if (role != Role::constructor) return;
  if (unmarked && (bits & F::kRequestTemporary)) out.writeOpConstr(helperRequest(function, cType, true));
  if (unmarked && (bits & F::kRequestArrayInit)) out.writeClassArrayInit(helperRequest(function, cType, true));
  if (copyConstructor && (bits & F::kRequestArrayCopy)) out.writeClassArrayCopy(helperRequest(function, cType, true));
}

CpppAst_Object_Function* functionObject(CpppAst* node) {
  CpppObjectInfo* object = node->asObjectInfo();
  if (!object || object->kind != kObjectFunction) return nullptr;
  return cpppNodeAs<CpppAst_Object_Function>(object);
}

CpppAst_Object_Variable* variableObject(CpppAst* node) {
  CpppObjectInfo* object = node->asObjectInfo();
  if (!object || object->kind != kObjectVariable) return nullptr;
  return cpppNodeAs<CpppAst_Object_Variable>(object);
}

// Whether a static data member is an object or an array of objects of the
// class that declares it: C takes its declaration only after the struct,
// since an array of an incomplete struct is no type there.
bool ofOwnClass(CpppAst_Object_Variable* variable, CpppTypeInfo* cls) {
  CpppTypeInfo* type = variable->type ? variable->type->stripRefAndQual() : nullptr;
  if (!cls || !type || variable->type->isReference()) return false;
  while (type->isArray()) type = type->baseType->stripRefAndQual();
  return type == cls;
}

bool isDataMemberStorage(CpppAst* storage) {
  return storage == CpppSpec::storageField || storage == CpppSpec::storageAnonMember ||
         storage == CpppSpec::storageAnonHolder;
}

// The types of the data members the struct holds.
std::vector<CpppTypeInfo*> dataMemberTypes(CpppAst* members) {
  std::vector<CpppTypeInfo*> types;
  for (int32_t i = 0; i < members->sonCount(); ++i)
    if (CpppAst_Object_Variable* variable = variableObject(members->son(i)))
      if (isDataMemberStorage(variable->storageClass())) types.push_back(variable->type);
  return types;
}

// Writes a node under statement mode 1, the mode restored afterwards.
void writeAsDeclaration(CpppOutput& out, CpppAst* node) {
  const int32_t saved = out.statementMode;
  out.then([](CpppOutput& o) { o.statementMode = kStatementDeclarations; });
  out.writeNode(node);
  out.then([saved](CpppOutput& o) { o.statementMode = saved; });
}

// The object's text in signature mode, rendered apart under the class's
// names (a static data member takes its C name from them). The rendering
// leaves a static data member's first declaration to the real writer.
std::string signatureText(CpppAst* node, const mangling::ClassPath& classNames) {
  CpppOutput rendering;
  rendering.signatureMode = true;
  rendering.statementMode = kStatementDeclarations;
  rendering.classNames = classNames;
  auto* variable = cpppNodeAs<CpppAst_Object_Variable>(node);
  const uint8_t declared = variable ? variable->staticMemberFixed : 0;
  rendering.writeNode(node);
  if (variable) variable->staticMemberFixed = declared;
  std::string text = rendering.text();
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The state of one class being written, shared by the routines below.
struct ClassContext {
  CpppAst_Type_Class* type = nullptr;
  mangling::ClassPath names;  // the class-name list while the class is written
  std::string cType;
  std::string key;
  bool unmarked = true;
};

// The key of the class being written, for its members' browse records
// (set by cOutputNode for the duration of its synchronous part).
const ClassContext* currentClass = nullptr;

// The prototypes, then the helpers, of the member functions declared in
// the class; functions declared with `_task_` or `interrupt` get their
// browse record only.
void outputMemberFunctions(CpppOutput& out, CpppAst_ClassDef* definition, CpppAst* members, const ClassContext& cls) {
  const std::string qualifier = qualifiedName(out.classNames);
  for (int32_t i = 0; i < members->sonCount(); ++i) {
    CpppAst_Object_Function* function = functionObject(members->son(i));
    if (!function) continue;
    if (browseOn()) definition->collectFunctionMemberBrowse(function);
    if (!isEmptyExpression(function->taskSpec()) || !isEmptyExpression(function->interruptSpec())) continue;
    const Role role = roleOf(function);
    nameMemberFunction(function, qualifier, baseName(function, role), cNameKind(role), true);
    out.writeNode(function);
    writeHelpers(out, function, role, function->copyConstructorFlag != 0, cls.cType, cls.unmarked);
  }
}

// The implicitly declared special members the class semantics entered in
// the class scope: named without qualification, prototype and helpers, in
// the order the class completion declares them (assignment, copy
// constructor, default constructor, destructor), not in the scope's order:
// a copy constructor or assignment declared at its first use stands last
// there.
void outputImplicitMembers(CpppOutput& out, CpppAst_Type_Class* type, const ClassContext& cls) {
  CpppScope* scope = type ? type->classScope() : nullptr;
  if (!scope) return;
  const std::string qualifier = qualifiedName(out.classNames);
  CpppObjectInfo* destructor = type->generatedDestructor ? scope->declaredDestructor() : nullptr;
  for (CpppObjectInfo* member : {type->generatedAssignmentObject, type->generatedCopyConstructor,
                                 type->generatedDefaultConstructorObject, destructor}) {
    CpppAst_Object_Function* function = member ? functionObject(member) : nullptr;
    if (!function || !function->writtenInC()) continue;
    Role role;
    std::string base;
    int kind;
    if (function->generatedCopyConstructor || function->generatedDefaultConstructor) {
      role = Role::constructor, base = "__ct", kind = 14;
    } else if (function->generatedDestructor) {
      role = Role::destructor, base = "__dt", kind = 15;
    } else if (function->generatedAssignment) {
      role = Role::operatorFunction, base = operatorCode(function->identifier.text()), kind = 19;
    } else {
      continue;
    }
    nameMemberFunction(function, qualifier, base, kind, false);
    out.writeNode(function);
    if (role == Role::destructor) {
      writeHelpers(out, function, role, false, cls.cType, cls.unmarked);
    } else if (role == Role::constructor) {
      using F = CpppAst_Object_Function;
      const uint8_t bits = function->helperRequests;
      // Only the bits that belong to the kind of constructor it is.
      if (function->generatedDefaultConstructor) {
        if (cls.unmarked && (bits & F::kRequestTemporary)) out.writeOpConstr(helperRequest(function, cls.cType, true));
        if (cls.unmarked && (bits & F::kRequestArrayInit) && !function->doesNothing)
          out.writeClassArrayInit(helperRequest(function, cls.cType, true));
      }
      if (function->generatedCopyConstructor) {
        // A cast to the class makes its copy in an expression (Port(timer)).
        if (cls.unmarked && (bits & F::kRequestTemporary)) out.writeOpConstr(helperRequest(function, cls.cType, true));
        if (bits & F::kRequestArrayCopy) out.writeClassArrayCopy(helperRequest(function, cls.cType, true));
      }
    }
  }
}

// The function at a virtual index: the class's own entry, or, where the
// class leaves it to its base (an entry that is no function), the base's.
CpppObjectInfo* virtualEntry(CpppAst_Type_Class* type, int32_t index) {
  for (CpppAst_Type_Class* cls = type; cls;) {
    CpppRefListIter it;
    if (const CpppAst_Type_Class::VirtualTable* table = cls->virtualTableIfAny()) it.startCopy(table->vector);
    for (int32_t i = 0; it.valid() && i < index; ++i) it.next();
    CpppObjectInfo* function = it.valid() && it.current() ? it.current()->asObjectInfo() : nullptr;
    if (function) function = function->finalSource();
    if (function && function->kind == kObjectFunction) return function;
    CpppAst* bases = cls->baseList;
    auto* spec = bases && isKind(bases, "BaseSpecList") && bases->sonCount() > 0
                     ? cpppNodeAs<CpppAst_BaseSpec>(bases->son(0))
                     : nullptr;
    CpppTypeInfo* base = spec && spec->baseType ? spec->baseType->stripRefAndQual() : nullptr;
    cls = base && base->isClass() && base != cls ? static_cast<CpppAst_Type_Class*>(base) : nullptr;
  }
  return nullptr;
}

// "static void * _VTBL_3Foo[] = { f, 0, g };": one entry per virtual
// index, 0 where neither the class nor a base has a function there.
void outputVirtualTable(CpppOutput& out, CpppAst_Type_Class* type) {
  const int32_t count = type->virtualCount;
  if (count < 1) return;
  out.writeText(std::string("static void * ") + type->virtualTable().name.text() + "[]");
  out.writeTemplate(" = {%n%t%n", EMPTY);
  for (int32_t index = 0; index < count; ++index) {
    CpppObjectInfo* function = virtualEntry(type, index);
    if (function)
      out.writeText(function->identifier.text());
    else
      out.writeInt(0);
    if (index + 1 < count) out.writeTemplate(",%n", EMPTY);
  }
  out.writeTemplate("%T%n};%n", EMPTY);
}

// Whether a class defined inside this one, at any depth, has member
// functions, whose prototypes may name this class. (A work list, so the
// nesting sets no recursion depth.)
bool hasNestedFunctions(CpppAst* members) {
  std::vector<CpppAst*> lists{members};
  bool nested = false;
  while (!lists.empty()) {
    CpppAst* list = lists.back();
    lists.pop_back();
    for (int32_t i = 0; i < list->sonCount(); ++i) {
      CpppAst* member = list->son(i);
      if (isKind(member, "ClassDef") || isKind(member, "UnionDef") || isKind(member, "StructDef")) {
        if (member->sonCount() > 2) lists.push_back(member->son(2));
      } else if (nested && (functionObject(member) || isKind(member, "FctDecl"))) {
        return true;
      }
    }
    nested = true;
  }
  return false;
}

}  // namespace

void CpppAst_ClassDef::cOutputNode(CpppOutput& out) {
  const bool marked = headMarked(this);
  if (!outputFlag || (marked && !CpppTranslation::memberPointersUsed) || out.statementMode == kStatementInitialise)
    return;
  if (out.typeMode == 1) {
    out.hoisted.append(this);
    return;
  }
  const mangling::ClassPath entryNames = out.classNames;
  const bool outermost = !out.outermostClassWritten;
  if (outermost) {
    out.outermostClassWritten = true;
    out.nestedMemberFunctions.clear();
  }

  // Names.
  CpppAst* nameNode = classNameNode(this);
  CpppAst_Type_Class* type = classTypeOf(this);
  CpppAst_Object_Class* object = classObjectOf(nameNode);
  const CpppIdent identifier = nameNode->getIdentifier();
  const bool isUnion = type ? type->isUnion() : isKind(this, "UnionDef");
  CpppScope* scope = object ? object->scope : declaringScope;
  const ClassNaming naming = nameClass(out, object, identifier, scope, isUnion);
  assignNameNode(nameNode, naming.cName);
  nameClassType(type, naming);
  // Only a class that has a table (virtual functions, or references to
  // it) names it.
  if (CpppAst_Type_Class::VirtualTable* table = type ? type->virtualTableIfAny() : nullptr) {
    const std::string tag = naming.cType.size() > 7 ? naming.cType.substr(7) : std::string();
    table->name = CpppName(("_VTBL_" + tag).c_str());
  }
  if (object && !object->hasOutputName()) {
    object->assignOutputName(naming.cName);
  }

  ClassContext cls;
  cls.type = type;
  cls.names = out.classNames;
  cls.cType = naming.cType;
  cls.key = browseKey(naming.cType);
  cls.unmarked = !marked;
  const ClassContext* enclosing = currentClass;
  currentClass = &cls;

  if (browseOn() && cls.unmarked)
    addBrowseClass(cls.key, identifier.outputText(), classKindOf(this, isUnion), fileOf(beginPosition()),
                   lineOf(beginPosition()), lineOf(endPosition()));

  // The references to the virtual table take its name.
  if (CpppAst_Type_Class::VirtualTable* table = type ? type->virtualTableIfAny() : nullptr) {
    CpppRefListIter it;
    for (it.start(table->references); it.valid(); it.next()) {
      CpppAst* reference = it.current();
      // "this->" stands for the member function's this parameter, under
      // its C name.
      std::string text = reference->getIdentifier().text();
      if (text.rfind("this->", 0) == 0) text = nameMap().cNameFor(parameterName("this", "arg"), 8).text() + text.substr(4);
      assignNameNode(reference, CpppName((text + table->name.text()).c_str()));
    }
    table->references.clear();
  }

  CpppAst* members = son(2);
  outputNestedClassNames(out, members);
  // The prototypes of a nested class's members may name this class, whose
  // struct follows theirs: its tag is declared first, at file scope, or C
  // would take each such name for a new struct of the prototype's own.
  if (hasNestedFunctions(members)) {
    out.writeText(naming.cType);
    out.writeTemplate(";%n", EMPTY);
  }
  outputNestedDefinitions(out, members, cls.unmarked);

  out.catchUp(this, false);
  // The members' result typedefs go in front of the struct (none can
  // stand inside it).
  const CpppResultTypedefs typedefs = writeResultTypedefs(out, dataMemberTypes(members), this);
  pushResultTypedefs(out, typedefs);
  out.writeText(naming.cType);
  out.writeTemplate("{%n%t%n", EMPTY);
  outputDataMembers(out, members, type ? type->virtualCount : 0, type, cls.unmarked);
  out.writeTemplate("%T%n};%n", EMPTY);
  popResultTypedefs(out, typedefs);
  for (int32_t i = 0; i < members->sonCount(); ++i) {
    CpppAst_Object_Variable* variable = variableObject(members->son(i));
    if (!variable || !ofOwnClass(variable, type)) continue;
    CpppAst* storage = variable->storageClass();
    if (storage == CpppSpec::storageExtern || storage == CpppSpec::storageGlobal) writeAsDeclaration(out, variable);
  }

  outputMemberFunctions(out, this, members, cls);

  if (outermost) {
    out.then([](CpppOutput& o) {
      std::vector<CpppAst*> deferred;
      CpppRefListIter it;
      for (it.start(o.nestedMemberFunctions); it.valid(); it.next()) deferred.push_back(it.current());
      o.nestedMemberFunctions.clear();
      for (CpppAst* node : deferred) o.writeNode(node);
      o.then([](CpppOutput& w) { w.outermostClassWritten = false; });
    });
  }
  for (int32_t i = 0; i < members->sonCount(); ++i) {
    CpppAst* member = members->son(i);
    if (!isKind(member, "FctDecl")) continue;
    if (outermost)
      out.writeNode(member);
    else
      out.nestedMemberFunctions.append(member);
  }

  outputImplicitMembers(out, type, cls);
  if (type && !isUnion) outputVirtualTable(out, type);
  out.writeTemplate("%n%n", EMPTY);
  // The queued steps still see this class on the list; the last of them
  // gives the list back.
  out.then([entryNames](CpppOutput& o) { o.classNames = entryNames; });
  currentClass = enclosing;
}

void CpppAst_ClassDef::outputNestedClassNames(CpppOutput& out, CpppAst* members) {
  for (int32_t i = 0; i < members->sonCount(); ++i) {
    CpppObjectInfo* object = members->son(i)->asObjectInfo();
    if (object && (object->kind == kObjectClass || object->kind == kObjectUnion)) object->cOutputNode(out);
  }
}

void CpppAst_ClassDef::outputNestedDefinitions(CpppOutput& out, CpppAst* members, bool unmarked) {
  for (int32_t i = 0; i < members->sonCount(); ++i) {
    CpppAst* member = members->son(i);
    if (isKind(member, "ClassDef") || isKind(member, "UnionDef") || isKind(member, "StructDef") ||
        isKind(member, "EnumDef")) {
      out.writeNode(member);
      continue;
    }
    CpppAst_Object_Variable* variable = variableObject(member);
    if (!variable) continue;
    CpppAst* storage = variable->storageClass();
    if (storage != CpppSpec::storageExtern && storage != CpppSpec::storageGlobal) continue;
    if (browseOn() && unmarked) collectDataMemberBrowse(variable, true);
    if (!ofOwnClass(variable, classTypeOf(this))) writeAsDeclaration(out, variable);
  }
}

void CpppAst_ClassDef::outputDataMembers(CpppOutput& out, CpppAst* members, int32_t virtualCount,
                                         CpppTypeInfo* classType, bool unmarked) {
  int32_t written = 0;
  for (int32_t i = 0; i < members->sonCount(); ++i) {
    CpppAst_Object_Variable* variable = variableObject(members->son(i));
    if (!variable) continue;
    CpppAst* storage = variable->storageClass();
    if (!isDataMemberStorage(storage)) continue;
    if (browseOn() && unmarked) collectDataMemberBrowse(variable, false);
    writeAsDeclaration(out, variable);
    ++written;
    // A member of an anonymous union is reached through the field that
    // holds the union in the enclosing class.
    if (storage == CpppSpec::storageAnonMember && anonymousHolder) {
      CpppAst_Object_Variable* holder = variableObject(anonymousHolder);
      if (!holder) continue;
      out.then([variable, holder](CpppOutput& now) {
        std::string path = anonymousHolderName(holder, now) + "." + variable->identifier.outputText();
        variable->identifier.rebind(CpppName(path.c_str()));
      });
    }
  }
  bool hasBases = false;
  if (classType && classType->isClassOrUnion()) {
    CpppAst* bases = static_cast<CpppAst_Type_Class*>(classType)->baseList;
    hasBases = bases && isKind(bases, "BaseSpecList") && bases->sonCount() > 0;
  }
  if (written == 0 && virtualCount == 0 && !hasBases) out.writeTemplate("char _DUMMY;%n", EMPTY);
}

void CpppAst_ClassDef::collectDataMemberBrowse(CpppAst* member, bool isStatic) {
  CpppObjectInfo* object = member->asObjectInfo();
  if (!object || !currentClass) return;
  const std::string name = object->identifier.outputText();
  if (name == "_DUMMY" || name == "_base_struct" || name == "_vfptr") return;
  addBrowseDataMember(currentClass->key, name, signatureText(object, currentClass->names),
                      fileOf(object->beginPosition()), lineOf(object->beginPosition()), lineOf(object->endPosition()),
                      accessWord(object), isStatic ? "yes" : "no");
}

void CpppAst_ClassDef::collectFunctionMemberBrowse(CpppAst* member) {
  CpppObjectInfo* object = member->asObjectInfo();
  if (!object || !currentClass) return;
  addBrowseFunctionMember(currentClass->key, signatureText(object, currentClass->names),
                          fileOf(object->beginPosition()), lineOf(object->beginPosition()),
                          lineOf(object->endPosition()), accessWord(object));
}

void CpppAst_ClassDef::collectBrowseInfo(CpppBrowseCollector&) {
  if (!browseOn()) return;
  const std::string name = classNameNode(this)->getIdentifier().text();
  addBrowseClass(name, name, classKindOf(this, false), fileOf(beginPosition()), lineOf(beginPosition()),
                 lineOf(endPosition()));
}

// A class named apart from its definition (nested, or declared before it
// is defined): its C name, no text.
void CpppAst_Object_Class::cOutputNode(CpppOutput& out) {
  if (out.statementMode == kStatementInitialise) return;
  if (out.typeMode == 1) {
    out.hoisted.append(this);
    return;
  }
  if (hasOutputName() || declarationMark) return;
  const ClassNaming naming = nameClass(out, this, identifier, scope, kind == kObjectUnion);
  assignOutputName(naming.cName);
  if (type && type->isClassOrUnion()) nameClassType(static_cast<CpppAst_Type_Class*>(type), naming);
  out.classNames.truncate(out.classNames.size() - naming.pushed);
}

void CpppAst_Object_Union::cOutputNode(CpppOutput& out) { CpppAst_Object_Class::cOutputNode(out); }
