// Behaviour kept with the node classes: the family defaults, the names
// (identifier, bound object, copying), the special constructors, the
// printing overrides and the specifier printing.
#include "Converter/frontend/Nodes.h"

#include <ostream>
#include <string>

#include "Converter/frontend/Library.h"
#include "Converter/frontend/NodeCast.h"
#include "Converter/frontend/Specifiers.h"

// ---------------------------------------------------------------- families

CpppAst* CpppAst_Expr::copyTree() {
  // The base copy may answer this very node, which already has its type. Any other copy that is an
  // expression gets the same type handle, shared and not cloned.
  CpppAst* copy = CpppAst::copyTree();
  if (copy != this)
    if (auto* e = cpppNodeAs<CpppAst_Expr>(copy)) e->typeHandle = typeHandle;
  return copy;
}

// Callers get the undefined type in place of a null handle, so an expression not yet typed can be
// asked as well.
CpppTypeInfo* CpppAst_Expr::semExprType() {
  return typeHandle ? typeHandle : cpppState().hooks.undefinedType;
}

// The fallback for expression kinds without a resolver of their own: it leaves a trace on the
// verbose stream, if there is one, and settles on the undefined type so that later steps find a
// type set.
CpppAst* CpppAst_Expr::semExprResolve(CpppResolveRequest&) {
  if (std::ostream* out = cpppVerbose()) {
    *out << "SEMERR: semExprResolve called for " << kindName << " at ";
    beginPos.print(*out);
    *out << '\n';
  }
  typeHandle = cpppState().hooks.undefinedType;
  return this;
}

void CpppAst_Expr::semSetType(CpppTypeInfo* type) {
  // Null leaves the present type alone; resetting it takes semClearType, which drops the error
  // flag too.
  if (type) typeHandle = type;
}

void CpppAst_Expr::semClearType() {
  typeHandle = nullptr;
  semError = false;
}

CpppAst* CpppAst_Expr::semClassObject() { return CpppSpec::emptyExpr; }

CpppAst* CpppAst_OperExpr::proposeOperator(CpppMatch& match, CpppResolveRequest&) {
  // The hook may be unset; the null result alone then tells that no operator is proposed.
  if (auto none = cpppState().hooks.setNoMatch) none(match);
  return nullptr;
}

void CpppAst_Name::semFixDeclSpec(CpppDeclInfo&) {}
int32_t CpppAst_Name::isFctDecl() { return 1; }


// ---------------------------------------------------------------- names

CpppAst_SimpleName::CpppAst_SimpleName(const CpppIdent& ident, CpppAst* object, CpppAst* type)
    : CpppAst_SimpleName() {
  identifier = ident;
  refObject = object;
  // EMPTY stands for an absent type, so only a real type node is asked for its handle. Both nodes
  // also become sons, the object as son 0 and the type as son 1, the places setRefObject and
  // copyTree rely on.
  if (type && type != EMPTY) typeHandle = type->asTypeInfo();
  addSon2(object, type);
}

void CpppAst_SimpleName::printKind(std::ostream& out) {
  out << kindName;
  if (identifier.empty())
    out << " UNDEFINED";
  else
    out << ' ' << identifier.text();
}

void CpppAst_SimpleName::printName(std::ostream& out) {
  if (identifier.empty())
    out << kindName << " UNDEFINED";
  else
    out << identifier.text();
}

const CpppNameExtras CpppAst_SimpleName::kNoExtras;

void CpppAst_SimpleName::setRefObject(CpppAst* object) {
  refObject = object;
  // Null or EMPTY changes only the field; a son 0 set earlier stays in the tree.
  if (!object || object == EMPTY) return;
  if (sonCount() == 0)
    addSon(object);
  else
    setSon(0, object);
}

CpppAst* CpppAst_SimpleName::newNode() {
  // Only the identifier passes through the constructor; the bound object and the extras follow in
  // copyTree.
  CpppAst* fresh = new CpppAst_SimpleName(identifier);
  copyShape(fresh);
  return fresh;
}

CpppAst* CpppAst_SimpleName::copyTree() {
  // Son 1 of the copy is set below, so the sons (object and type nodes, at
  // most two) are copied here and not left to a running copy.
  SeparateCopy separate;
  CpppAst* copy = CpppAst_Name::copyTree();
  auto* name = cpppNodeAs<CpppAst_SimpleName>(copy);
  if (!name || copy == this) return copy;
  name->refObject = refObject;
  CpppAst* secondRef = extrasOrDefaults().secondRef;
  // The copy's extras are touched only when one of the four values is set, so copying a plain name
  // does not ask for a record of its own.
  if (extras_ && (secondRef || extras_->viaBaseStruct || extras_->viaThis || extras_->viaThisDeref)) {
    CpppNameExtras& copied = name->extras();
    copied.secondRef = secondRef;
    copied.viaBaseStruct = extras_->viaBaseStruct;
    copied.viaThis = extras_->viaThis;
    copied.viaThisDeref = extras_->viaThisDeref;
  }
  // The copy's son 1 becomes the node secondRef points to, not the duplicate made by the base
  // copy, so field and son agree. A name without sons gets the field alone, since the node would
  // otherwise land in slot 0.
  if (secondRef && secondRef != EMPTY) {  // mirrored into son 1
    if (name->sonCount() >= 2)
      name->setSon(1, secondRef);
    else if (name->sonCount() == 1)
      name->addSon(secondRef);
  }
  return copy;
}

CpppAst* CpppAst_OperatorName::newNode() {
  // The copy is a plain simple name: it keeps the identifier but no longer answers to this class
  // in a cast. Joined names are copied the same way.
  CpppAst* fresh = new CpppAst_SimpleName(identifier);
  copyShape(fresh);
  return fresh;
}

CpppAst* CpppAst_JoinedName::newNode() {
  CpppAst* fresh = new CpppAst_SimpleName(identifier);
  copyShape(fresh);
  return fresh;
}

void CpppAst_PrivateName::takePrivateIdentifier() {
  // The counter is raised before use and shared through the state, so with the counter at 4 the
  // name becomes "_4private_5" and the next one ends in 6.
  int32_t number = ++cpppState().privateNameCounter;
  identifier.setConcat("_4private_", std::to_string(number).c_str());
  identifier.setGenerated(true);
}

CpppAst* declaredNameBelow(CpppAst* node, CpppAst* stop, CpppAst* stopName) {
  while (node) {
    // The stop node is tested before its kind, so the walk never descends into it and the caller's
    // stopName stands in for whatever it declares.
    if (node == stop) return stopName;
    if (cpppNodeAs<CpppAst_Declarator>(node))
      node = node->son(0);
    else if (cpppNodeAs<CpppAst_QualName>(node))
      node = node->son(1);
    else if (cpppNodeAs<CpppAst_RootQualName>(node))
      node = node->son(0);
    else
      return node->getSimpleName();
  }
  return nullptr;
}

void CpppAst_QualName::printName(std::ostream& out) {
  son(0)->printName(out);
  out << "::";
  son(1)->printName(out);
}

void CpppAst_RootQualName::printName(std::ostream& out) {
  out << "::";
  son(0)->printName(out);
}

// ---------------------------------------------------------------- expressions

// A call takes the shared count 1 and passes over the serial number a
// count of its own would have taken, so that dumps number the nodes alike.
CpppAst_CallExpr::CpppAst_CallExpr() {
  // Both branches must advance the serial numbers equally, and the count must be settled before
  // initKind runs.
  if (CpppSpec::singleElementCount) {
    elementCount = CpppSpec::singleElementCount;
    ++cpppState().nextSerial;
  } else {
    elementCount = new CpppAst_Integer(1);
  }
  initKind();
}

// The count is held in a field and not added as a son here, so it is handed to deleteNode
// separately; that may be the shared count or one made by the constructor.
CpppAst_CallExpr::~CpppAst_CallExpr() { deleteNode(elementCount); }

void CpppAst_Integer::printKind(std::ostream& out) { out << kindName << ' ' << value; }
void CpppAst_Boolean::printKind(std::ostream& out) { out << kindName << ' ' << value; }
void CpppAst_Float::printKind(std::ostream& out) { out << kindName << ' ' << value; }
void CpppAst_Character::printKind(std::ostream& out) { out << kindName << ' ' << value; }

void CpppAst_String::printKind(std::ostream& out) {
  out << kindName << ' ' << wide << ' ' << text.size() << ' ';
  for (unsigned char c : text) {
    if (c >= 32 && c <= 126) {
      out << static_cast<char>(c);
    } else {
      // Three octal digits hold any byte: 10 gives 1 + 2 as \012, and 255 gives \377. The unsigned
      // loop variable keeps bytes above 127 from turning negative in the shifts. A backslash in
      // the text is printable and comes out single.
      char octal[5] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                       static_cast<char>('0' + (c & 7)), '\0'};
      out << octal;
    }
  }
}

// ---------------------------------------------------------------- statements and program

CpppAst_ReturnStmt::CpppAst_ReturnStmt() : returnDeclaration(EMPTY) { initKind(); }

CpppAst_Program::CpppAst_Program() : mainDefinition(EMPTY) { initKind(); }

// The generated declarations are released here by hand; mainDefinition is left alone.
CpppAst_Program::~CpppAst_Program() { deleteNode(generatedDeclarations); }

CpppAst_GlobalInit::CpppAst_GlobalInit() : statements(new CpppAst_StmtList()) { initKind(); }

CpppAst_GlobalInit::~CpppAst_GlobalInit() { deleteNode(statements); }

void CpppAst_GlobalInit::prependStatement(CpppAst* statement) {
  // Each statement goes in front of the earlier ones, so prepending a and then b leaves b, a.
  if (!statement || statement == EMPTY) return;
  statements->prependSon(statement);
}

// ---------------------------------------------------------------- declarations

CpppAst_LinkageDecl::CpppAst_LinkageDecl(const char* linkage, CpppAst* declaration) : CpppAst_LinkageDecl() {
  std::string text = linkage ? linkage : "";
  bool known = text == "C" || text == "C++";
  // The sons are added even for an unknown or null linkage, which counts as C++, so the node has
  // its full shape when the error is reported.
  addSon2(text == "C" ? CpppSpec::linkageC : CpppSpec::linkageCxx, declaration);
  if (!known) {
    // The error flag is set here only when no reporting hook is installed; the node is marked in
    // both cases.
    if (auto report = cpppState().hooks.reportSyntaxError)
      report("Illegal linkage type");
    else
      cpppState().translationError = true;
    markError();
  }
}

CpppAst_BaseSpec::CpppAst_BaseSpec() : baseType(cpppState().hooks.undefinedType) { initKind(); }

CpppAst_BaseSpec::CpppAst_BaseSpec(CpppAst* name, CpppAst* accessSpec, CpppAst* derivation) : CpppAst_BaseSpec() {
  addSon3(name, accessSpec, derivation);
  access = accessSpec;
  // Virtual derivation is recognised by the identity of the shared specifier node, so an
  // equal-looking node made elsewhere would not count.
  isVirtual = derivation == CpppSpec::accessVirtual ? 1 : 0;
}

CpppAst_InitDeclarator::CpppAst_InitDeclarator(CpppAst* declarator, CpppAst* initializer, CpppAst* address)
    : CpppAst_InitDeclarator() {
  addSon3(declarator, initializer, address);
  // An absent address can arrive as null, EMPTY or the shared empty expression; all three must
  // give 0.
  hasAddress = address && address != EMPTY && address != CpppSpec::emptyExpr ? 1 : 0;
}

void CpppAst_Pragma::printKind(std::ostream& out) { out << kindName << ' ' << pragmaWord.text(); }

// A copy turns into an ordinary function body, and no shape is carried over to it.
CpppAst* CpppAst_EmptyFunction::newNode() { return new CpppAst_FctBody(); }

// ---------------------------------------------------------------- specifiers

void CpppAst_Specifier::printKind(std::ostream& out) { out << kindName << ' ' << text; }
