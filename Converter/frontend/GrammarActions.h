// The grammar actions' helpers (namespace pa): each builds one node shape
// of the syntax tree or keeps the declaration contexts in step. Grammar.y
// calls them from its rule actions; the comment above each names the rules.
#pragma once

#include <new>

#include "Converter/frontend/DeclContext.h"
#include "Converter/frontend/ParseValue.h"
#include "Converter/frontend/ParserNodes.h"

// The listing's calls from the parse (the C writer's listing supplies them):
// the nesting calls of the grammar actions, and the scanner's note of each
// line marker that moves the source position (from, to, and the flag number
// after the name, 0 when there is none), by which the listing follows
// included files.
struct CpppNestingHooks {
  void (*enterNesting)() = nullptr;
  void (*leaveNesting)() = nullptr;
  void (*incNestLevel)(const CpppPosition& position) = nullptr;
  void (*decNestLevel)(const CpppPosition& position) = nullptr;
  void (*noteSourceLine)(const CpppPosition& from, const CpppPosition& to, int32_t flag) = nullptr;
};
extern CpppNestingHooks cpppNestingHooks;

namespace pa {

// A new node of kind T with the given sons (null when allocation fails).
template <class T, class... Sons>
CpppAst* make(Sons... sons) {
  return new (std::nothrow) T(sons...);
}

CpppAst* append(CpppAst* list, CpppAst* element);
// A list that a right-recursive rule built by appending, last element
// first, put into source order once (prepending each element would move
// the whole list every time).
CpppAst* inSourceOrder(CpppAst* list);
CpppAst* at(CpppAst* node, const CpppPosition& position);  // widens the node's range
CpppAst* errorNode();
CpppAst* privateName();
CpppAst* processed(CpppAst* node);
// The "( expression-list )" of a declarator: direct initialisation, in
// which explicit constructors may be used (processed, like the list).
CpppAst* directInitializer(CpppAst* list);
CpppAst* op(const char* spelling);
CpppAst* prim(const char* keyword);

// translation_unit: declaration_seq
CpppAst* program(CpppAst* declarations);
// declaration / member_declaration ending in ";"
CpppAst* objDecl(CpppAst* specifiers, CpppAst* declarators);
// decl_specifier: "typedef"
CpppAst* typedefSpecifier();
// elaborated_type_specifier with a new identifier
template <class T>
CpppAst* elaborated(CpppAst* identifier) {
  CpppDeclContext::declareClassName(identifier);
  return make<T>(identifier);
}
// enumerator
CpppAst* enumerator(CpppAst* identifier, CpppAst* value);
// linkage_specification
CpppAst* linkage(CpppAst* linkageText, CpppAst* declarations);
// asm_declaration, asm_lines
CpppAst* asmLine(CpppAst* text, const CpppPosition& asmKeyword);
CpppAst* asmBlock(CpppAst* lines, const CpppPosition& asmKeyword);
CpppAst* asmText(CpppAst* text);
// init_declarator_list, member_declarator_list: declares each declarator
CpppAst* declared(CpppAst* list, CpppAst* declarator);
// initializer: "=" assignment_expression
CpppAst* assignInitializer(CpppAst* expression);
// member_declarator: declarator "=" constant_expression. A lone literal 0
// written as the one digit is the pure specifier; anything else is the
// initializer of a (static const) member, which the declaration checks judge.
CpppAst* memberInitialised(CpppAst* declarator, CpppAst* expression);
// mem_initializer: IDENTIFIER "(" argument_list_opt ")"
CpppAst* memberInitializer(CpppAst* name, CpppAst* arguments);
// function_declarator_end
void functionDeclaratorEnd(CpppAst* declarator);
// parameter_declaration_clause with "...", parameter_declaration(_list)
CpppAst* appendEllipsis(CpppAst* parameters);
CpppAst* parameterDeclared(CpppAst* list, CpppAst* parameter);
CpppAst* parameter(CpppAst* specifiers, CpppAst* declarator, CpppAst* defaultValue);
// The "=" of a default argument has been read; the argument ends when its
// parameter is made.
void defaultArgumentStart();
// function_definition, function_body(_start)
CpppAst* functionDefinition(CpppAst* specifiers, CpppAst* declarator, CpppAst* inits, CpppAst* body);
void functionBodyStart(const CpppPosition& openBrace);
CpppAst* functionBody(CpppAst* statements, const CpppPosition& openBrace, const CpppPosition& closeBrace);
// member_item: an access label; the member list holds the singleton
// without owning it
CpppAst* accessLabel(CpppAst* protection);
// class_head, class_body_start, class_specifier
CpppAst* classHeadNode(CpppAst* spec, CpppAst* definition, CpppAst* bases, const CpppPosition& key);
template <class Spec, class Def>
CpppAst* classHead(CpppAst* name, bool newName, CpppAst* bases, const CpppPosition& key) {
  if (newName) CpppDeclContext::declareClassName(name);
  return classHeadNode(make<Spec>(name), make<Def>(), bases, key);
}
void classBodyStart(CpppAst* classHead);
CpppAst* classBody(CpppAst* definition, CpppAst* members);
// compound_statement, block_start
void blockStart();
CpppAst* compound(CpppAst* statements);
// selection_statement
CpppAst* ifStmt(CpppAst* condition, CpppAst* then, const CpppPosition& ifKeyword);
CpppAst* ifElseStmt(CpppAst* condition, CpppAst* then, CpppAst* otherwise, const CpppPosition& ifKeyword,
                    const CpppPosition& elseKeyword);
// expressions
CpppAst* binary(const char* spelling, CpppAst* left, CpppAst* right);
CpppAst* unary(const char* spelling, CpppAst* operand);
CpppAst* postfix(const char* spelling, CpppAst* operand);
// postfix_expression: postfix_expression "(" argument_list_opt ")"
// The call holds its argument list alone, so the resolution may free the
// list it empties.
CpppAst* call(CpppAst* callee, CpppAst* arguments);
CpppAst* newExpression(CpppAst* keyword, CpppAst* type, CpppAst* placement, CpppAst* initializer);
CpppAst* rootedKeyword(const char* spelling);  // "::" "new" / "::" "delete"
CpppAst* plainKeyword(const char* spelling);   // "new" / "delete"
CpppAst* thisName();
// pragma_line, pragma_c_block
template <class T, class... Args>
CpppAst* pragma(const char* name, const CpppPosition& position, Args... args) {
  return at(make<T>(CpppIdent(name), args...), position);
}
CpppAst* unknownPragma(CpppAst* word, CpppAst* text, const CpppPosition& position);

}  // namespace pa
