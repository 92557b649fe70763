// Bodies of the grammar actions' helpers. Lists are built by appending to
// the list node of the first element; the declaration contexts follow the
// constructs as the rules reduce (a name is declared as soon as its
// declarator is reduced, before the next declarator is read).
#include "Converter/frontend/GrammarActions.h"

#include "Converter/frontend/MemberTypeScan.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/ParserEngine.h"
#include "Converter/frontend/TokenBuffer.h"

// Turns reduced grammar rules into syntax-tree nodes and, on the way, opens and closes the
// declaration contexts that decide how later names are classified. Most helpers just build a node;
// those for declarators, functions, classes and blocks also change the current context, so they
// depend on being called in source order. What a start helper pushes, the helper that finishes the
// construct pops. Where a change of context alters what names already read ahead mean, the token
// buffer is reopened. The nesting hooks are optional, and each is tested for null before its call.
CpppNestingHooks cpppNestingHooks;

namespace pa {

CpppAst* append(CpppAst* list, CpppAst* element) {
  if (list) list->addSon(element);
  return list;
}

CpppAst* inSourceOrder(CpppAst* list) {
  if (!list || list->error) return list;
  // Swaps the ends and moves inward: of five sons, 0 and 4 change places, then 1 and 3, and son 2
  // stays. An empty list starts with high at -1, so the loop does not run.
  for (int32_t low = 0, high = list->sonCount() - 1; low < high; ++low, --high) {
    CpppAst* first = list->son(low);
    CpppAst* last = list->son(high);
    list->setSon(low, last);
    list->setSon(high, first);
  }
  return list;
}

CpppAst* at(CpppAst* node, const CpppPosition& position) {
  // Permanent nodes keep their range, because they are not tied to one place in the source.
  if (node && !node->permanent && !position.empty()) node->extendPosition(position);
  return node;
}

CpppAst* errorNode() { return make<CpppAst_ERROR>(); }

CpppAst* privateName() { return make<CpppAst_PrivateName>(); }

CpppAst* processed(CpppAst* node) {
  if (node) node->processedMark = 1;
  return node;
}

CpppAst* directInitializer(CpppAst* list) {
  if (list) list->marks().explicitAllowed = 1;
  return processed(list);
}

CpppAst* op(const char* spelling) { return CpppParserNodes::operatorName(spelling); }

CpppAst* prim(const char* keyword) { return CpppParserNodes::primitiveType(keyword); }

CpppAst* program(CpppAst* declarations) {
  CpppAst* root = make<CpppAst_Program>(declarations);
  CpppEngine::setRoot(root);
  return root;
}

CpppAst* objDecl(CpppAst* specifiers, CpppAst* declarators) {
  CpppAst* node = make<CpppAst_ObjDecl>(specifiers, declarators);
  // The typedef flag is cleared last, at the end of the declaration, so in "typedef int A, B;" it
  // still stands when B is declared.
  CpppDecl::noteTypedefClasses(specifiers, declarators);
  CpppDeclContext::setTypedef(false);
  return node;
}

CpppAst* typedefSpecifier() {
  CpppDeclContext::setTypedef(true);
  return CpppSpec::specTypedef;
}

CpppAst* enumerator(CpppAst* identifier, CpppAst* value) {
  // The value has been parsed by now, so a use of the same name inside it was read before this
  // declaration.
  CpppDeclContext::declareEnumerator(identifier);
  return make<CpppAst_Enumerator>(identifier, value);
}

CpppAst* linkage(CpppAst* linkageText, CpppAst* declarations) {
  auto* text = dynamic_cast<CpppAst_String*>(linkageText);
  return new (std::nothrow) CpppAst_LinkageDecl(text ? text->text.c_str() : "", declarations);
}

CpppAst* asmLine(CpppAst* text, const CpppPosition& asmKeyword) {
  CpppParserNodes::usesAsm = true;
  return at(CpppParserNodes::makeAsmDecl(text), asmKeyword);
}

CpppAst* asmBlock(CpppAst* lines, const CpppPosition& asmKeyword) {
  CpppParserNodes::usesAsm = true;
  return at(lines, asmKeyword);
}

// Leaves usesAsm alone, unlike asmLine and asmBlock, which set it themselves.
CpppAst* asmText(CpppAst* text) { return CpppParserNodes::makeAsmDecl(text); }

CpppAst* declared(CpppAst* list, CpppAst* declarator) {
  CpppDeclContext::declareDeclarator(declarator);
  return list;
}

CpppAst* assignInitializer(CpppAst* expression) {
  CpppAst* list = make<CpppAst_ExprList>(expression);
  // Passes the mark on from the expression, so code that meets the list sees it as it would the
  // expression; newExpression does the same with its initializer.
  if (list && expression && expression->processedMark) list->processedMark = 1;
  return list;
}

CpppAst* memberInitialised(CpppAst* declarator, CpppAst* expression) {
  auto* literal = dynamic_cast<CpppAst_Integer*>(expression);
  if (literal && literal->zeroToken) return make<CpppAst_PureDeclarator>(declarator);
  return make<CpppAst_InitDeclarator>(declarator, assignInitializer(expression), CpppSpec::emptyExpr);
}

CpppAst* memberInitializer(CpppAst* name, CpppAst* arguments) {
  auto* init = new (std::nothrow) CpppAst_CtorInit(name, arguments);
  if (init) init->namesNoType = 1;
  return init;
}

// The order matters. The name is declared, the parameters kept and the typedef flag cleared while
// the context around the function is still current; then the declarator's scope is entered and the
// body's context pushed inside it. Two pops answer this later: functionBody's first, then
// functionDefinition's.
void functionDeclaratorEnd(CpppAst* declarator) {
  CpppDeclContext::declareDeclarator(declarator);
  CpppDecl::keepDefinitionParameters(declarator);
  CpppDeclContext::setTypedef(false);
  CpppDeclContext::enterDeclaratorScope(declarator);
  bool classifiedAhead = CpppDecl::enterMemberBody();
  // The body's context starts here, so the constructor initializers see the
  // parameters too (a parameter named like a type hides it in m(Count + 1)).
  CpppDeclContext::push(4);
  // The call stands left of the || so that it runs in any case; the other way round, a true
  // classifiedAhead would skip it and the parameters would not be declared in the body.
  classifiedAhead = CpppDecl::declareDefinitionParameters() || classifiedAhead;
  // The initializers were classified ahead, outside the body and before the
  // parameters were declared in it.
  if (classifiedAhead) CpppParser::tokenBuffer().reopen();
}

// The ellipsis takes the shape of an ordinary parameter, with "..." as its type, a private name
// and an empty initializer list, so the parameter list holds it like its other elements.
CpppAst* appendEllipsis(CpppAst* parameters) {
  CpppAst* specifiers = make<CpppAst_DeclSpecList>(prim("..."));
  CpppAst* declarator = make<CpppAst_InitDeclarator>(privateName(), make<CpppAst_ExprList>(), CpppSpec::emptyExpr);
  return append(parameters, make<CpppAst_ArgDecl>(specifiers, declarator));
}

CpppAst* parameterDeclared(CpppAst* list, CpppAst* parameter) {
  // Son 1 is the declarator that parameter() put after the specifiers.
  if (parameter) CpppDeclContext::declareDeclarator(parameter->son(1));
  CpppDeclContext::setTypedef(false);
  return list;
}

void defaultArgumentStart() {
  if (CpppDecl::enterDefaultArgument()) CpppParser::tokenBuffer().reopen();
}

CpppAst* parameter(CpppAst* specifiers, CpppAst* declarator, CpppAst* defaultValue) {
  // The names after the argument (the next parameter's type) see only what
  // is declared above.
  if (defaultValue && CpppDecl::leaveDefaultArgument()) CpppParser::tokenBuffer().reopen();
  // Without a default value the declarator gets an empty list, not a null son.
  CpppAst* defaults = defaultValue ? make<CpppAst_ExprList>(defaultValue) : make<CpppAst_ExprList>();
  return make<CpppAst_ArgDecl>(specifiers, make<CpppAst_InitDeclarator>(declarator, defaults, CpppSpec::emptyExpr));
}

CpppAst* functionDefinition(CpppAst* specifiers, CpppAst* declarator, CpppAst* inits, CpppAst* body) {
  CpppDecl::leaveMemberHead();
  CpppAst* node = make<CpppAst_FctDecl>(make<CpppAst_FctDeclHead>(specifiers, declarator), inits, body);
  CpppDeclContext::pop();
  return node;
}

// Ends at the opening brace the special view that functionDeclaratorEnd opened for the constructor
// initializers.
void functionBodyStart(const CpppPosition& openBrace) {
  CpppDecl::leaveMemberHead();
  if (cpppNestingHooks.incNestLevel) cpppNestingHooks.incNestLevel(openBrace);
}

CpppAst* functionBody(CpppAst* statements, const CpppPosition& openBrace, const CpppPosition& closeBrace) {
  CpppDeclContext::pop();
  // The range is widened twice, to take in both braces as well as the statements.
  CpppAst* body = at(at(make<CpppAst_FctBody>(statements), openBrace), closeBrace);
  if (cpppNestingHooks.decNestLevel) cpppNestingHooks.decNestLevel(closeBrace);
  return body;
}

CpppAst* accessLabel(CpppAst* protection) {
  if (protection) protection->setShared();
  return protection;
}

CpppAst* classHeadNode(CpppAst* spec, CpppAst* definition, CpppAst* bases, const CpppPosition& key) {
  // The specifier must come first and the bases second: classBodyStart finds the class name as the
  // first son of son 0, and classBody adds the members after them.
  if (definition) definition->addSon2(spec, bases);
  return at(definition, key);
}

void classBodyStart(CpppAst* classHead) {
  CpppAst* name = classHead ? classHead->son(0)->son(0) : nullptr;
  CpppDeclContext::enterDeclaratorScope(name);
  // The push comes before enterClass, which works on the current context and so needs the class
  // body's own to be there.
  CpppDeclContext::push(5);
  CpppDeclContext::enterClass(classHead);
  // The member types the body declares below their uses in member bodies.
  CpppParser::tokenBuffer().memberTypes().bodyStarts();
}

CpppAst* classBody(CpppAst* definition, CpppAst* members) {
  if (definition) definition->addSon(members);
  CpppAst* body = make<CpppAst_ClassBody>(definition, make<CpppAst_ClassFcts>());
  CpppDeclContext::pop();
  return body;
}

// The hook runs before the push, and compound undoes the two in reverse: it pops the context,
// builds the node and then calls leaveNesting.
void blockStart() {
  if (cpppNestingHooks.enterNesting) cpppNestingHooks.enterNesting();
  CpppDeclContext::push(3);
}

CpppAst* compound(CpppAst* statements) {
  CpppDeclContext::pop();
  CpppAst* node = make<CpppAst_CmpdStmt>(statements);
  if (cpppNestingHooks.leaveNesting) cpppNestingHooks.leaveNesting();
  return node;
}

// Wraps a branch whatever it is, so an if statement's branches are compound statements throughout;
// a branch already in braces becomes a block within a block. No context is pushed for the added
// block.
static CpppAst* wrapBranch(CpppAst* statement) {
  return make<CpppAst_CmpdStmt>(make<CpppAst_StmtList>(statement));
}

CpppAst* ifStmt(CpppAst* condition, CpppAst* then, const CpppPosition& ifKeyword) {
  return at(make<CpppAst_IfStmt>(make<CpppAst_TestExpr>(condition), wrapBranch(then)), ifKeyword);
}

CpppAst* ifElseStmt(CpppAst* condition, CpppAst* then, CpppAst* otherwise, const CpppPosition& ifKeyword,
                    const CpppPosition& elseKeyword) {
  auto* node = new (std::nothrow)
      CpppAst_IfElseStmt(make<CpppAst_TestExpr>(condition), wrapBranch(then), wrapBranch(otherwise));
  // The node keeps the address of the position record as an integer, not a copy, so the record
  // must last as long as elseWord is read.
  if (node) node->elseWord = reinterpret_cast<intptr_t>(elseKeyword.record());
  return at(node, ifKeyword);
}

CpppAst* binary(const char* spelling, CpppAst* left, CpppAst* right) {
  return make<CpppAst_BinaryExpr>(op(spelling), left, right);
}

CpppAst* unary(const char* spelling, CpppAst* operand) { return make<CpppAst_UnaryExpr>(op(spelling), operand); }

// x++ becomes a binary expression with a literal 0 on the right, after the dummy int argument of
// C++'s postfix operators. That tells it from ++x, which unary builds with one operand.
CpppAst* postfix(const char* spelling, CpppAst* operand) {
  return make<CpppAst_BinaryExpr>(op(spelling), operand, CpppParserNodes::makeIntegerLiteral("0"));
}

CpppAst* call(CpppAst* callee, CpppAst* arguments) {
  CpppAst* node = make<CpppAst_CallExpr>(op("()"), callee, arguments);
  if (node) static_cast<CpppAst_CallExpr*>(node)->ownsArguments = 1;
  return node;
}

CpppAst* newExpression(CpppAst* keyword, CpppAst* type, CpppAst* placement, CpppAst* initializer) {
  CpppAst* node = make<CpppAst_New>(keyword, type, placement, initializer);
  if (node && initializer && initializer->processedMark) node->processedMark = 1;
  return node;
}

// The root-qualified name marks the "::" before the keyword; plainKeyword returns the bare
// operator name. Both note that the program uses new or delete.
CpppAst* rootedKeyword(const char* spelling) {
  CpppParserNodes::usesNewDelete = true;
  return make<CpppAst_RootQualName>(op(spelling));
}

CpppAst* plainKeyword(const char* spelling) {
  CpppParserNodes::usesNewDelete = true;
  return op(spelling);
}

CpppAst* thisName() { return make<CpppAst_SimpleName>(CpppIdent("this")); }

CpppAst* unknownPragma(CpppAst* word, CpppAst* text, const CpppPosition& position) {
  CpppIdent name = word ? word->getIdentifier() : CpppIdent("unknown");
  if (text) return at(make<CpppAst_UnknownPragma>(name, word, text), position);
  return at(make<CpppAst_UnknownPragma>(name, word), position);
}

}  // namespace pa
