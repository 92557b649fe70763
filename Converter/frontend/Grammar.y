/* The EC++ grammar with the 8051 extensions. Bison computes its LALR(1)
   automaton and writes the action switch through the skeleton
   ParserTables.skel; the table packer (tools/TablePacker.cpp) turns bison's
   automaton into the packed tables, and the engine that runs them is
   ParserEngine.cpp, with its own error recovery. The rule numbering puts the
   rules with an action first; the single-name alternatives of the qualified
   names and of nested_name_specifier belong there, so they have an explicit
   action ($$ = $1), and so does every empty rule: a rule without an action
   passes on its first symbol's value, which an empty rule does not have, so
   the empty comma_opt sets an empty value of its own. The lookahead scanner
   has classified names and inserted marker tokens before the parser sees
   them, so the grammar only checks the shapes the markers announce.

   Conflicts (411 shift/reduce): the 400 of binary_expression are settled by
   the eleven precedence levels below; after the type of a new expression
   written without parentheses "*" belongs to the type (NEW_TYPE_END, three
   states, ranked below "*"), so "new Shape *[n]" allocates an array of
   pointers and "new int * 2" is an error, as in C++; a default argument
   meeting "," ends the argument (DEFAULT_ARG_END, two states), so that
   "void f(int a = 1, int b);" parses; the six left to the default shift
   are "else" (it attaches to the nearest "if"), "[" after "operator new"
   and "operator delete", ")" after "(void", and "*" and "&" after the type
   of a conversion function named in an expression (a.operator char *():
   the type is the longest one, as in C++). Unreachable states are
   kept, so the automaton is the whole LALR(1) one. Every action value is a
   CpppParseValue: .node for tree nodes, .pos for keyword positions. */

%code top {
#include "Converter/frontend/GrammarActions.h"
}

%define api.value.type {CpppParseValue}

%token ASM 257 AUTO 258 BREAK 259 CASE 260 CATCH 261 CHAR 262 CLASS 263
%token CONST 264 CONTINUE 265 DEFAULT 266 DELETE 267 DO 268 DOUBLE 269
%token ENUM 270 EXTERN 271 ALIEN 272 AT 273 SMALL 274 COMPACT 275 LARGE 276
%token REENTRANT 277 FLOAT 278 FOR 279 FRIEND 280 GOTO 281 BDATA 282
%token CODE 283 DATA 284 FAR 285 IDATA 286 NEAR 287 PDATA 288 XDATA 289
%token INLINE 290 INT 291 LONG 292 BOOL 293 BIT 294 SBIT 295 SFR 296
%token SFR16 297 NEW 298 OPERATOR 299 PRIVATE 300 PROTECTED 301 PUBLIC 302
%token REGISTER 303 RETURN 304 SHORT 305 SIGNED 306 STATIC 307 STRUCT 308
%token SWITCH 309 TEMPLATE 310 THIS 311 THROW 312 TASK 313 USING 314
%token INTERRUPT 316 TRY 317 TYPEDEF 318 UNION 319 UNSIGNED 320 VIRTUAL 321
%token VOID 322 VOLATILE 323 WHILE 324 EXPLICIT 325 OPERATOR_NEW 326
%token MUL_ASSIGN 327 DIV_ASSIGN 328 MOD_ASSIGN 329 ADD_ASSIGN 330
%token SUB_ASSIGN 331 SHL_ASSIGN 332 SHR_ASSIGN 333 AND_ASSIGN 334
%token XOR_ASSIGN 335 OR_ASSIGN 336 OROR 337 ANDAND 338 EQ 339 NE 340
%token LE 341 GE 342 SHL 343 SHR 344 DOTSTAR 345 ARROWSTAR 346 PLUSPLUS 347
%token MINUSMINUS 348 SIZEOF 349 ARROW 352 SCOPE 353 ELLIPSIS 354
%token CLASS_NAME 355 TYPE_NAME 356 CONSTRUCTOR_NAME 358 LINKAGE_EXTERN 359
%token NESTED_SCOPE 361 ABSTRACT_LPAREN 362 INIT_LPAREN 363
%token QUALIFIED_TYPE_START 364 QUALIFIED_CLASS_START 365
%token MEMBER_POINTER_START 366 QUALIFIED_ID_START 367 DECLARATOR_START 368
%token CLASS_BODY_START 369 ABSTRACT_DECLARATOR_START 370
%token NEW_PLACEMENT_START 371 FUNCTION_DEFINITION_START 372
%token IDENTIFIER 373 INTEGER_LITERAL 374 BOOLEAN_LITERAL 375 ZERO_LITERAL 376
%token FLOATING_LITERAL 377 STRING_LITERAL 378 ASM_LINE 379 ASM_TEXT 380
%token CHARACTER_LITERAL 381 IF 382 ELSE 383
%token PRAGMA_TEXT 389 PRAGMA_ROM_ARGUMENT 390 PRAGMA_OT_ARGUMENT 391
%token PRAGMA_UNKNOWN 392 PRAGMA 393 PRAGMA_END 394 PRAGMA_C_BEGIN 395
%token PRAGMA_C_END 396
%token P_CODE 397 P_COMPACT 398 P_DB 399 P_DISABLE 400 P_EJECT 401 P_FF 402
%token P_I2 403 P_IV 404 P_NOIV 405 P_LARGE 406 P_LISTINCLUDE 407
%token P_MAXARGS 408 P_NOAM 409 P_NOEXTEND 410 P_OJ 411 P_NOOJ 412 P_OT 413
%token P_OR 414 P_PL 415 P_PW 416 P_PARM51 417 P_PARM251 418 P_PR 419
%token P_NOPR 420 P_REGFILE 421 P_ROM 422 P_SAVE 423 P_RESTORE 424
%token P_SMALL 425 P_SYMBOLS 426 P_WARNINGLEVEL 427 P_REGPARMS 428
%token P_NOREGPARMS 429

%precedence ','
%precedence DEFAULT_ARG_END
%left OROR
%left ANDAND
%left '|'
%left '^'
%left '&'
%left EQ NE
%left '<' '>' LE GE
%left SHL SHR
%left '+' '-'
%precedence NEW_TYPE_END
%left '*' '/' '%'
%left DOTSTAR ARROWSTAR

%expect 6
%define lr.keep-unreachable-state true
%start translation_unit

%%

translation_unit
  : declaration_seq                   { $$.node = pa::program($1.node); }
  ;

declaration_seq
  : declaration_seq error             { $$.node = pa::append($1.node, pa::errorNode()); }
  | declaration_seq declaration       { $$.node = pa::append($1.node, $2.node); }
  | %empty                            { $$.node = pa::make<CpppAst_DeclList>(); }
  ;

declaration
  : decl_specifiers_opt init_declarator_list_opt ';'  { $$.node = pa::objDecl($1.node, $2.node); }
  | asm_declaration
  | pragma_line
  | function_definition
  | linkage_specification
  ;

decl_specifiers_opt
  : decl_specifier_seq
  | %empty                            { $$.node = pa::make<CpppAst_DeclSpecList>(); }
  ;

decl_specifier_seq
  : decl_specifier_seq decl_specifier { $$.node = pa::append($1.node, $2.node); }
  | decl_specifier                    { $$.node = pa::make<CpppAst_DeclSpecList>($1.node); }
  ;

decl_specifier
  : TYPEDEF                           { $$.node = pa::typedefSpecifier(); }
  | FRIEND                            { $$.node = CpppSpec::specFriend; }
  | storage_class_specifier
  | type_specifier
  | function_specifier
  ;

storage_class_specifier
  : EXTERN                            { $$.node = CpppSpec::storageExtern; }
  | EXTERN ALIEN                      { $$.node = CpppSpec::storageExternAlien; }
  | STATIC                            { $$.node = CpppSpec::storageStatic; }
  | REGISTER                          { $$.node = CpppSpec::storageRegister; }
  | AUTO                              { $$.node = CpppSpec::storageAuto; }
  ;

function_specifier
  : EXPLICIT                          { $$.node = CpppSpec::specExplicit; }
  | VIRTUAL                           { $$.node = CpppSpec::specVirtual; }
  | INLINE                            { $$.node = CpppSpec::specInline; }
  ;

type_specifier
  : simple_type_specifier
  | class_specifier
  | enum_specifier
  | elaborated_type_specifier
  | cv_qualifier
  | memory_space_specifier
  ;

memory_space_specifier
  : XDATA                             { $$.node = CpppSpec::memXdata; }
  | PDATA                             { $$.node = CpppSpec::memPdata; }
  | NEAR                              { $$.node = CpppSpec::memNear; }
  | IDATA                             { $$.node = CpppSpec::memIdata; }
  | FAR                               { $$.node = CpppSpec::memFar; }
  | DATA                              { $$.node = CpppSpec::memData; }
  | CODE                              { $$.node = CpppSpec::memCode; }
  | BDATA                             { $$.node = CpppSpec::memBdata; }
  ;

simple_type_specifier
  : SFR16                             { $$.node = pa::prim("sfr16"); }
  | SFR                               { $$.node = pa::prim("sfr"); }
  | SBIT                              { $$.node = pa::prim("sbit"); }
  | BIT                               { $$.node = pa::prim("bit"); }
  | VOID                              { $$.node = pa::prim("void"); }
  | DOUBLE                            { $$.node = pa::prim("double"); }
  | FLOAT                             { $$.node = pa::prim("float"); }
  | UNSIGNED                          { $$.node = CpppSpec::primUnsigned; }
  | SIGNED                            { $$.node = CpppSpec::primSigned; }
  | LONG                              { $$.node = CpppSpec::primLong; }
  | BOOL                              { $$.node = pa::prim("bool"); }
  | INT                               { $$.node = pa::prim("int"); }
  | SHORT                             { $$.node = CpppSpec::primShort; }
  | CHAR                              { $$.node = pa::prim("char"); }
  | class_type_name
  | qualified_type_name
  ;

elaborated_type_specifier
  : ENUM type_name                    { $$.node = pa::at(pa::make<CpppAst_EnumSpec>($2.node), $1.pos); }
  | UNION class_type_name             { $$.node = pa::at(pa::make<CpppAst_UnionSpec>($2.node), $1.pos); }
  | UNION IDENTIFIER                  { $$.node = pa::at(pa::elaborated<CpppAst_UnionSpec>($2.node), $1.pos); }
  | STRUCT class_type_name            { $$.node = pa::at(pa::make<CpppAst_ClassSpec>($2.node), $1.pos); }
  | STRUCT IDENTIFIER                 { $$.node = pa::at(pa::elaborated<CpppAst_ClassSpec>($2.node), $1.pos); }
  | CLASS class_type_name             { $$.node = pa::at(pa::make<CpppAst_ClassSpec>($2.node), $1.pos); }
  | CLASS IDENTIFIER                  { $$.node = pa::at(pa::elaborated<CpppAst_ClassSpec>($2.node), $1.pos); }
  ;

cv_qualifier
  : VOLATILE                          { $$.node = CpppSpec::specVolatile; }
  | CONST                             { $$.node = CpppSpec::specConst; }
  ;

cv_qualifier_seq_opt
  : cv_qualifier_seq_opt cv_qualifier { $$.node = pa::append($1.node, $2.node); }
  | %empty                            { $$.node = pa::make<CpppAst_DeclSpecList>(); }
  ;

class_name
  : CLASS_NAME
  ;

type_name
  : TYPE_NAME
  ;

qualified_type_name
  : QUALIFIED_TYPE_START class_name NESTED_SCOPE nested_type_name
                                      { $$.node = pa::make<CpppAst_QualName>($2.node, $4.node); }
  | type_name                         { $$ = $1; /* a single name stands alone */ }
  ;

nested_type_name
  : class_name NESTED_SCOPE nested_type_name
                                      { $$.node = pa::make<CpppAst_QualName>($1.node, $3.node); }
  | type_name                         { $$ = $1; /* a single name stands alone */ }
  ;

class_type_name
  : SCOPE qualified_class_name        { $$.node = pa::at(pa::make<CpppAst_RootQualName>($2.node), $1.pos); }
  | qualified_class_name
  ;

qualified_class_name
  : QUALIFIED_CLASS_START class_name NESTED_SCOPE nested_class_name
                                      { $$.node = pa::make<CpppAst_QualName>($2.node, $4.node); }
  | class_name                        { $$ = $1; /* a single name stands alone */ }
  ;

nested_class_name
  : class_name NESTED_SCOPE nested_class_name
                                      { $$.node = pa::make<CpppAst_QualName>($1.node, $3.node); }
  | class_name                        { $$ = $1; /* a single name stands alone */ }
  ;

nested_name_specifier
  : nested_name_specifier class_name NESTED_SCOPE
                                      { $$.node = pa::make<CpppAst_QualName>($1.node, $2.node); }
  | class_name NESTED_SCOPE           { $$ = $1; /* the first class name stands alone */ }
  ;

member_pointer_prefix
  : SCOPE MEMBER_POINTER_START nested_name_specifier '*'
                                      { $$.node = pa::at(pa::make<CpppAst_RootQualName>($3.node), $1.pos); }
  | MEMBER_POINTER_START nested_name_specifier '*'
                                      { $$.node = $2.node; }
  ;

enum_specifier
  : ENUM tag_name_opt enum_body_start '{' enumerator_list_opt '}'
                                      { $$.node = pa::at(pa::make<CpppAst_EnumDef>($2.node, $5.node), $1.pos); }
  ;

tag_name_opt
  : IDENTIFIER
  | %empty                            { $$.node = pa::privateName(); }
  ;

enum_body_start
  : %empty                            { CpppDeclContext::declareEnumName($0.node); }
  ;

enumerator_list_opt
  : enumerator_list comma_opt
  | %empty                            { $$.node = pa::make<CpppAst_EnumList>(); }
  ;

enumerator_list
  : enumerator_list ',' enumerator    { $$.node = pa::append($1.node, $3.node); }
  | enumerator                        { $$.node = pa::make<CpppAst_EnumList>($1.node); }
  ;

enumerator
  : IDENTIFIER                        { $$.node = pa::enumerator($1.node, CpppSpec::emptyExpr); }
  | IDENTIFIER '=' constant_expression
                                      { $$.node = pa::enumerator($1.node, $3.node); }
  ;

comma_opt
  : ','
  | %empty                            { $$ = CpppParseValue(); /* no first symbol to pass on */ }
  ;

linkage_specification
  : LINKAGE_EXTERN STRING_LITERAL declaration
                                      { $$.node = pa::linkage($1.node, pa::make<CpppAst_DeclList>($3.node)); }
  | LINKAGE_EXTERN STRING_LITERAL '{' linkage_body_opt '}'
                                      { $$.node = pa::linkage($1.node, $4.node); }
  ;

linkage_body_opt
  : linkage_body
  | %empty                            { $$.node = pa::make<CpppAst_DeclList>(); }
  ;

linkage_body
  : linkage_body error                { $$.node = pa::append($1.node, pa::errorNode()); }
  | linkage_body declaration          { $$.node = pa::append($1.node, $2.node); }
  | declaration                       { $$.node = pa::make<CpppAst_DeclList>($1.node); }
  ;

asm_declaration
  : ASM ASM_TEXT                      { $$.node = pa::asmLine($2.node, $1.pos); }
  | ASM '{' asm_lines '}'             { $$.node = pa::asmBlock($3.node, $1.pos); }
  ;

asm_lines
  : asm_lines ASM_LINE                { $$.node = pa::append($1.node, pa::asmText($2.node)); }
  | %empty                            { $$.node = pa::make<CpppAst_AsmDeclList>(); }
  ;

init_declarator_list_opt
  : DECLARATOR_START init_declarator_list
                                      { $$.node = $2.node; }
  | %empty                            { $$.node = pa::make<CpppAst_DeclaratorList>(); }
  ;

init_declarator_list
  : init_declarator_list ',' init_declarator
                                      { $$.node = pa::declared(pa::append($1.node, $3.node), $3.node); }
  | init_declarator                   { $$.node = pa::declared(pa::make<CpppAst_DeclaratorList>($1.node), $1.node); }
  ;

init_declarator
  : declarator absolute_address       { $$.node = pa::make<CpppAst_InitDeclarator>($1.node, CpppSpec::emptyExpr, $2.node); }
  | declarator initializer_opt        { $$.node = pa::make<CpppAst_InitDeclarator>($1.node, $2.node, CpppSpec::emptyExpr); }
  ;

initializer_opt
  : initializer
  | %empty                            { $$.node = pa::processed(pa::make<CpppAst_ExprList>()); }
  ;

absolute_address
  : AT constant_expression            { $$.node = $2.node; }
  ;

initializer
  : INIT_LPAREN expression_list ')'   { $$.node = pa::directInitializer($2.node); }
  | '=' '{' '}'                       { $$.node = pa::make<CpppAst_SetIniter>(pa::make<CpppAst_EmptyExpr>()); }
  | '=' '{' initializer_list comma_opt '}'
                                      { $$.node = pa::make<CpppAst_SetIniter>($3.node); }
  | '=' assignment_expression         { $$.node = pa::assignInitializer($2.node); }
  ;

initializer_list
  : initializer_list error            { $$.node = pa::append($1.node, pa::errorNode()); }
  | initializer_list ',' initializer_clause
                                      { $$.node = pa::append($1.node, $3.node); }
  | initializer_clause                { $$.node = pa::make<CpppAst_ExprList>($1.node); }
  ;

initializer_clause
  : '{' '}'                           { $$.node = pa::make<CpppAst_SetIniter>(pa::make<CpppAst_EmptyExpr>()); }
  | '{' initializer_list comma_opt '}'
                                      { $$.node = pa::make<CpppAst_SetIniter>($2.node); }
  | assignment_expression
  ;

declarator
  : member_pointer_prefix cv_qualifier_seq_opt declarator
                                      { $$.node = pa::make<CpppAst_MemberPtrDeclarator>($3.node, $1.node, $2.node); }
  | '&' cv_qualifier_seq_opt declarator
                                      { $$.node = pa::make<CpppAst_AddrDeclarator>($3.node, $2.node); }
  | '*' pointer_qualifier_seq_opt declarator
                                      { $$.node = pa::make<CpppAst_PtrDeclarator>($3.node, $2.node); }
  | direct_declarator
  ;

// A memory space after "*" says where the pointer itself lives
// (char xdata * data p): it stands in the pointer's qualifier list.
pointer_qualifier_seq_opt
  : pointer_qualifier_seq_opt cv_qualifier
                                      { $$.node = pa::append($1.node, $2.node); }
  | pointer_qualifier_seq_opt memory_space_specifier
                                      { $$.node = pa::append($1.node, $2.node); }
  | %empty                            { $$.node = pa::make<CpppAst_DeclSpecList>(); }
  ;

// A memory space before the "*" of a parenthesised declarator is the space
// of what the pointer points at: void (code * reset)(void).
space_pointer_declarator
  : memory_space_specifier '*' pointer_qualifier_seq_opt declarator
                                      { $$.node = pa::make<CpppAst_SpacePtrDeclarator>($4.node, $3.node, $1.node); }
  ;

direct_declarator
  : direct_declarator parameter_scope_start parameter_clause function_attributes
                                      { $$.node = pa::make<CpppAst_FctDeclarator>($1.node, $3.node, $4.node); }
  | '(' declarator ')'                { $$.node = $2.node; }
  | '(' space_pointer_declarator ')'  { $$.node = $2.node; }
  | direct_declarator '[' ']'         { $$.node = pa::make<CpppAst_EmptyArrayDeclarator>($1.node); }
  | direct_declarator '[' constant_expression ']'
                                      { $$.node = pa::make<CpppAst_ArrayDeclarator>($1.node, $3.node); }
  | declarator_name
  ;

declarator_name
  : declarator_id
  | qualified_class_name
  ;

declarator_id
  : unqualified_declarator_id
  | qualified_declarator_id
  ;

unqualified_declarator_id
  : CONSTRUCTOR_NAME                  { $$.node = pa::make<CpppAst_ConstructorName>($1.node); }
  | '~' class_name                    { $$.node = pa::make<CpppAst_DestructorName>($2.node); }
  | IDENTIFIER
  | operator_function_id
  | conversion_function_id
  ;

qualified_declarator_id
  : QUALIFIED_ID_START nested_name_specifier unqualified_declarator_id
                                      { $$.node = pa::make<CpppAst_QualName>($2.node, $3.node); }
  ;

parameter_scope_start
  : %empty                            { CpppDeclContext::enterDeclaratorScope($0.node); }
  ;

function_attributes
  : function_attributes REENTRANT     { $$.node = pa::append($1.node, CpppSpec::specReentrant); }
  | function_attributes interrupt_attribute
                                      { $$.node = pa::append($1.node, $2.node); }
  | function_attributes register_bank_attribute
                                      { $$.node = pa::append($1.node, $2.node); }
  | function_attributes memory_model_attribute
                                      { $$.node = pa::append($1.node, $2.node); }
  | function_attributes task_attribute
                                      { $$.node = pa::append($1.node, $2.node); }
  | function_attributes cv_qualifier  { $$.node = pa::append($1.node, $2.node); }
  | %empty                            { $$.node = pa::make<CpppAst_DeclSpecList>(); }
  ;

task_attribute
  : TASK task_number                  { $$.node = pa::at(pa::make<CpppAst_TaskSpec>($2.node), $1.pos); }
  ;

task_number
  : INTEGER_LITERAL
  | ZERO_LITERAL
  ;

memory_model_attribute
  : COMPACT                           { $$.node = CpppSpec::modelCompact; }
  | LARGE                             { $$.node = CpppSpec::modelLarge; }
  | SMALL                             { $$.node = CpppSpec::modelSmall; }
  ;

register_bank_attribute
  : USING register_bank_number        { $$.node = pa::at(pa::make<CpppAst_RegisterBankSpec>($2.node), $1.pos); }
  ;

register_bank_number
  : INTEGER_LITERAL
  | ZERO_LITERAL
  ;

interrupt_attribute
  : INTERRUPT interrupt_number        { $$.node = pa::at(pa::make<CpppAst_InterruptSpec>($2.node), $1.pos); }
  ;

interrupt_number
  : INTEGER_LITERAL
  | ZERO_LITERAL
  ;

parameter_clause
  : parameter_clause_open VOID ')'    { CpppDeclContext::pop(); $$.node = pa::make<CpppAst_ArgDeclList>(); }
  | parameter_clause_open parameter_declaration_clause ')'
                                      { CpppDeclContext::pop(); $$.node = $2.node; }
  ;

parameter_clause_open
  : '('                               { CpppDeclContext::push(6); }
  ;

parameter_declaration_clause
  : parameter_declaration_list ',' ELLIPSIS
                                      { $$.node = pa::appendEllipsis($1.node); }
  | parameter_declaration_list_opt ELLIPSIS
                                      { $$.node = pa::appendEllipsis($1.node); }
  | parameter_declaration_list_opt
  ;

parameter_declaration_list_opt
  : parameter_declaration_list
  | %empty                            { $$.node = pa::make<CpppAst_ArgDeclList>(); }
  ;

parameter_declaration_list
  : parameter_declaration_list ',' parameter_declaration
                                      { $$.node = pa::parameterDeclared(pa::append($1.node, $3.node), $3.node); }
  | parameter_declaration             { $$.node = pa::parameterDeclared(pa::make<CpppAst_ArgDeclList>($1.node), $1.node); }
  ;

parameter_declaration
  : decl_specifier_seq DECLARATOR_START declarator
                                      { $$.node = pa::parameter($1.node, $3.node, nullptr); }
  | decl_specifier_seq abstract_declarator_opt
                                      { $$.node = pa::parameter($1.node, $2.node, nullptr); }
  | decl_specifier_seq abstract_declarator_opt '=' default_argument_open expression %prec DEFAULT_ARG_END
                                      { $$.node = pa::parameter($1.node, $2.node, $5.node); }
  | decl_specifier_seq DECLARATOR_START declarator '=' default_argument_open expression %prec DEFAULT_ARG_END
                                      { $$.node = pa::parameter($1.node, $3.node, $6.node); }
  ;

// A member function's default argument sees the whole class, as its body
// does.
default_argument_open
  : %empty                            { pa::defaultArgumentStart(); $$ = CpppParseValue(); }
  ;

type_id
  : type_specifier_seq abstract_declarator_opt
                                      { $$.node = pa::make<CpppAst_NamedType>($1.node, $2.node); }
  ;

type_specifier_seq
  : type_specifier_seq type_specifier { $$.node = pa::append($1.node, $2.node); }
  | type_specifier                    { $$.node = pa::make<CpppAst_DeclSpecList>($1.node); }
  ;

abstract_declarator_opt
  : abstract_declarator
  | %empty                            { $$.node = pa::privateName(); }
  ;

abstract_declarator
  : ABSTRACT_DECLARATOR_START abstract_declarator_body
                                      { $$.node = $2.node; }
  ;

abstract_declarator_body
  : member_pointer_prefix cv_qualifier_seq_opt abstract_declarator_body_opt
                                      { $$.node = pa::make<CpppAst_MemberPtrDeclarator>($3.node, $1.node, $2.node); }
  | '&' cv_qualifier_seq_opt abstract_declarator_body_opt
                                      { $$.node = pa::make<CpppAst_AddrDeclarator>($3.node, $2.node); }
  | '*' pointer_qualifier_seq_opt abstract_declarator_body_opt
                                      { $$.node = pa::make<CpppAst_PtrDeclarator>($3.node, $2.node); }
  | direct_abstract_declarator
  ;

abstract_declarator_body_opt
  : abstract_declarator_body
  | %empty                            { $$.node = pa::privateName(); }
  ;

direct_abstract_declarator
  : nested_abstract_declarator_opt parameter_clause cv_qualifier_seq_opt
                                      { $$.node = pa::make<CpppAst_FctDeclarator>($1.node, $2.node, $3.node); }
  | abstract_array_declarator
  ;

abstract_array_declarator
  : abstract_array_declarator '[' constant_expression ']'
                                      { $$.node = pa::make<CpppAst_ArrayDeclarator>($1.node, $3.node); }
  | nested_abstract_declarator_opt '[' ']'
                                      { $$.node = pa::make<CpppAst_EmptyArrayDeclarator>($1.node); }
  | nested_abstract_declarator_opt '[' constant_expression ']'
                                      { $$.node = pa::make<CpppAst_ArrayDeclarator>($1.node, $3.node); }
  ;

nested_abstract_declarator_opt
  : ABSTRACT_LPAREN abstract_declarator_body ')'
                                      { $$.node = $2.node; }
  | ABSTRACT_LPAREN memory_space_specifier '*' pointer_qualifier_seq_opt abstract_declarator_body_opt ')'
                                      { $$.node = pa::make<CpppAst_SpacePtrDeclarator>($5.node, $4.node, $2.node); }
  | %empty                            { $$.node = pa::privateName(); }
  ;

function_definition
  : FUNCTION_DEFINITION_START function_definition_start decl_specifiers_opt DECLARATOR_START declarator function_declarator_end ctor_initializer_opt function_body
                                      { $$.node = pa::functionDefinition($3.node, $5.node, $7.node, $8.node); }
  ;

function_definition_start
  : %empty                            { CpppDeclContext::push(3); }
  ;

// The declaration of a for-init is a block of its own, which ends with the
// loop.
for_scope_start
  : %empty                            { CpppDeclContext::push(3); CpppDecl::currentDeclContext()->forInit = true; }
  ;

function_declarator_end
  : %empty                            { pa::functionDeclaratorEnd($0.node); }
  ;

ctor_initializer_opt
  : ':' error                         { $$.node = pa::errorNode(); }
  | ':' mem_initializer_list          { $$.node = pa::inSourceOrder($2.node); }
  | %empty                            { $$.node = pa::make<CpppAst_CtorInitList>(); }
  ;

mem_initializer_list
  : mem_initializer                   { $$.node = pa::make<CpppAst_CtorInitList>($1.node); }
  | mem_initializer ',' mem_initializer_list
                                      { $$.node = pa::append($3.node, $1.node); }
  ;

mem_initializer
  : IDENTIFIER '(' argument_list_opt ')'
                                      { $$.node = pa::memberInitializer($1.node, $3.node); }
  | class_type_name '(' argument_list_opt ')'
                                      { $$.node = pa::make<CpppAst_CtorInit>($1.node, $3.node); }
  ;

function_body
  : '{' function_body_start statement_seq_opt '}'
                                      { $$.node = pa::functionBody($3.node, $1.pos, $4.pos); }
  ;

function_body_start
  : %empty                            { pa::functionBodyStart($0.pos); }
  ;

class_specifier
  : CLASS_BODY_START class_head '{' class_body_start member_specification_opt '}'
                                      { $$.node = pa::classBody($2.node, $5.node); }
  ;

class_head
  : UNION class_type_name base_clause_opt
                                      { $$.node = pa::classHead<CpppAst_UnionDefSpec, CpppAst_UnionDef>($2.node, false, $3.node, $1.pos); }
  | UNION tag_name_opt base_clause_opt
                                      { $$.node = pa::classHead<CpppAst_UnionDefSpec, CpppAst_UnionDef>($2.node, true, $3.node, $1.pos); }
  | STRUCT class_type_name base_clause_opt
                                      { $$.node = pa::classHead<CpppAst_ClassDefSpec, CpppAst_StructDef>($2.node, false, $3.node, $1.pos); }
  | STRUCT tag_name_opt base_clause_opt
                                      { $$.node = pa::classHead<CpppAst_ClassDefSpec, CpppAst_StructDef>($2.node, true, $3.node, $1.pos); }
  | CLASS class_type_name base_clause_opt
                                      { $$.node = pa::classHead<CpppAst_ClassDefSpec, CpppAst_ClassDef>($2.node, false, $3.node, $1.pos); }
  | CLASS tag_name_opt base_clause_opt
                                      { $$.node = pa::classHead<CpppAst_ClassDefSpec, CpppAst_ClassDef>($2.node, true, $3.node, $1.pos); }
  ;

base_clause_opt
  : ':' base_specifier_list           { $$.node = $2.node; }
  | %empty                            { $$.node = pa::make<CpppAst_BaseSpecList>(); }
  ;

base_specifier_list
  : base_specifier_list ',' base_specifier
                                      { $$.node = pa::append($1.node, $3.node); }
  | base_specifier                    { $$.node = pa::make<CpppAst_BaseSpecList>($1.node); }
  ;

base_specifier
  : access_keyword virtual_keyword class_type_name
                                      { $$.node = pa::make<CpppAst_BaseSpec>($3.node, $1.node, CpppSpec::accessVirtual); }
  | access_keyword class_type_name    { $$.node = pa::make<CpppAst_BaseSpec>($2.node, $1.node, CpppSpec::accessNonVirtual); }
  | virtual_keyword access_keyword class_type_name
                                      { $$.node = pa::make<CpppAst_BaseSpec>($3.node, $2.node, CpppSpec::accessVirtual); }
  | virtual_keyword class_type_name   { $$.node = pa::make<CpppAst_BaseSpec>($2.node, CpppSpec::accessPrivate, CpppSpec::accessVirtual); }
  | class_type_name                   { $$.node = pa::make<CpppAst_BaseSpec>($1.node, CpppSpec::accessImplicit, CpppSpec::accessNonVirtual); }
  ;

virtual_keyword
  : VIRTUAL                           { $$.node = CpppSpec::accessVirtual; }
  ;

access_keyword
  : PUBLIC                            { $$.node = CpppSpec::accessPublic; }
  | PROTECTED                         { $$.node = CpppSpec::accessProtected; }
  | PRIVATE                           { $$.node = CpppSpec::accessPrivate; }
  ;

class_body_start
  : %empty                            { pa::classBodyStart($-1.node); }
  ;

member_specification_opt
  : error                             { $$.node = pa::make<CpppAst_MembList>(pa::errorNode()); }
  | member_specification
  | %empty                            { $$.node = pa::make<CpppAst_MembList>(); }
  ;

member_specification
  : member_specification error        { $$.node = pa::append($1.node, pa::errorNode()); }
  | member_specification member_item  { $$.node = pa::append($1.node, $2.node); }
  | member_item                       { $$.node = pa::make<CpppAst_MembList>($1.node); }
  ;

member_item
  : PUBLIC ':'                        { $$.node = pa::accessLabel(CpppSpec::protectPublic); }
  | PROTECTED ':'                     { $$.node = pa::accessLabel(CpppSpec::protectProtected); }
  | PRIVATE ':'                       { $$.node = pa::accessLabel(CpppSpec::protectPrivate); }
  | member_declaration
  ;

member_declaration
  : qualified_declarator_id ';'
  | function_definition
  | decl_specifiers_opt member_declarator_list_opt ';'
                                      { $$.node = pa::objDecl($1.node, $2.node); }
  ;

member_declarator_list_opt
  : DECLARATOR_START member_declarator_list
                                      { $$.node = $2.node; }
  | %empty                            { $$.node = pa::make<CpppAst_DeclaratorList>(); }
  ;

member_declarator_list
  : member_declarator_list ',' member_declarator
                                      { $$.node = pa::declared(pa::append($1.node, $3.node), $3.node); }
  | member_declarator                 { $$.node = pa::declared(pa::make<CpppAst_DeclaratorList>($1.node), $1.node); }
  ;

member_declarator
  : IDENTIFIER ':' constant_expression
                                      { $$.node = pa::make<CpppAst_BitDeclarator>($1.node, $3.node); }
  | ':' constant_expression           { $$.node = pa::make<CpppAst_BitDeclarator>(pa::privateName(), $2.node); }
  | declarator '=' constant_expression
                                      { $$.node = pa::memberInitialised($1.node, $3.node); }
  | declarator
  ;

operator_function_id
  : OPERATOR operator_symbol          { $$.node = $2.node; }
  ;

operator_symbol
  : OPERATOR_NEW                      { $$.node = pa::op("new"); }
  | OPERATOR_NEW '[' ']'              { $$.node = pa::op("new_array"); }
  | DELETE                            { $$.node = pa::op("delete"); }
  | DELETE '[' ']'                    { $$.node = pa::op("delete_array"); }
  | DOTSTAR                           { $$.node = pa::op(".*"); }
  | '[' ']'                           { $$.node = pa::op("[]"); }
  | '(' ')'                           { $$.node = pa::op("()"); }
  | ARROW                             { $$.node = pa::op("->"); }
  | ARROWSTAR                         { $$.node = pa::op("->*"); }
  | ','                               { $$.node = pa::op(","); }
  | MINUSMINUS                        { $$.node = pa::op("--"); }
  | PLUSPLUS                          { $$.node = pa::op("++"); }
  | OROR                              { $$.node = pa::op("||"); }
  | ANDAND                            { $$.node = pa::op("&&"); }
  | GE                                { $$.node = pa::op(">="); }
  | LE                                { $$.node = pa::op("<="); }
  | NE                                { $$.node = pa::op("!="); }
  | EQ                                { $$.node = pa::op("=="); }
  | SHR_ASSIGN                        { $$.node = pa::op(">>="); }
  | SHL_ASSIGN                        { $$.node = pa::op("<<="); }
  | SHR                               { $$.node = pa::op(">>"); }
  | SHL                               { $$.node = pa::op("<<"); }
  | OR_ASSIGN                         { $$.node = pa::op("|="); }
  | AND_ASSIGN                        { $$.node = pa::op("&="); }
  | XOR_ASSIGN                        { $$.node = pa::op("^="); }
  | MOD_ASSIGN                        { $$.node = pa::op("%="); }
  | DIV_ASSIGN                        { $$.node = pa::op("/="); }
  | MUL_ASSIGN                        { $$.node = pa::op("*="); }
  | SUB_ASSIGN                        { $$.node = pa::op("-="); }
  | ADD_ASSIGN                        { $$.node = pa::op("+="); }
  | '>'                               { $$.node = pa::op(">"); }
  | '<'                               { $$.node = pa::op("<"); }
  | '='                               { $$.node = pa::op("="); }
  | '!'                               { $$.node = pa::op("!"); }
  | '~'                               { $$.node = pa::op("~"); }
  | '|'                               { $$.node = pa::op("|"); }
  | '&'                               { $$.node = pa::op("&"); }
  | '^'                               { $$.node = pa::op("^"); }
  | '%'                               { $$.node = pa::op("%"); }
  | '/'                               { $$.node = pa::op("/"); }
  | '*'                               { $$.node = pa::op("*"); }
  | '-'                               { $$.node = pa::op("-"); }
  | '+'                               { $$.node = pa::op("+"); }
  ;

conversion_function_id
  : OPERATOR conversion_type_id       { $$.node = pa::make<CpppAst_ConversionName>($2.node); }
  ;

conversion_type_id
  : type_specifier_seq conversion_declarator_opt
                                      { $$.node = pa::make<CpppAst_NamedType>($1.node, $2.node); }
  ;

conversion_declarator_opt
  : conversion_declarator
  | %empty                            { $$.node = pa::privateName(); }
  ;

conversion_declarator
  : '*' cv_qualifier_seq_opt          { $$.node = pa::make<CpppAst_PtrDeclarator>(pa::privateName(), $2.node); }
  | '&' cv_qualifier_seq_opt          { $$.node = pa::make<CpppAst_AddrDeclarator>(pa::privateName(), $2.node); }
  | member_pointer_prefix cv_qualifier_seq_opt
                                      { $$.node = pa::make<CpppAst_MemberPtrDeclarator>(pa::privateName(), $1.node, $2.node); }
  ;

statement
  : error                             { $$.node = pa::errorNode(); }
  | labeled_statement
  | simple_statement
  | compound_statement
  | selection_statement
  | iteration_statement
  | jump_statement
  ;

labeled_statement
  : DEFAULT ':' statement             { $$.node = pa::at(pa::make<CpppAst_DefaultStmt>($3.node), $1.pos); }
  | CASE constant_expression ':' statement
                                      { $$.node = pa::at(pa::make<CpppAst_CaseStmt>($2.node, $4.node), $1.pos); }
  | IDENTIFIER ':' statement          { $$.node = pa::make<CpppAst_LabelStmt>($1.node, $3.node); }
  ;

simple_statement
  : declaration_or_expression_statement
  ;

declaration_or_expression_statement
  : declaration                       { $$.node = pa::make<CpppAst_DeclStmt>($1.node); }
  | expression ';'                    { $$.node = pa::make<CpppAst_ExprStmt>($1.node); }
  ;

compound_statement
  : '{' block_start statement_seq_opt '}'
                                      { $$.node = pa::compound($3.node); }
  ;

block_start
  : %empty                            { pa::blockStart(); }
  ;

statement_seq_opt
  : statement_seq
  | %empty                            { $$.node = pa::make<CpppAst_StmtList>(); }
  ;

statement_seq
  : statement_seq statement           { $$.node = pa::append($1.node, $2.node); }
  | statement                         { $$.node = pa::make<CpppAst_StmtList>($1.node); }
  ;

selection_statement
  : IF '(' expression ')' statement   { $$.node = pa::ifStmt($3.node, $5.node, $1.pos); }
  | IF '(' expression ')' statement ELSE statement
                                      { $$.node = pa::ifElseStmt($3.node, $5.node, $7.node, $1.pos, $6.pos); }
  | SWITCH '(' expression ')' statement
                                      { $$.node = pa::at(pa::make<CpppAst_SwitchStmt>(pa::make<CpppAst_SwitchExpr>($3.node), $5.node), $1.pos); }
  ;

iteration_statement
  : FOR '(' for_scope_start for_init_statement expression_opt ';' expression_opt ')' statement
                                      { CpppDeclContext::pop(); $$.node = pa::at(pa::make<CpppAst_ForStmt>($4.node, pa::make<CpppAst_TestExpr>($5.node), pa::make<CpppAst_ExprStmt>($7.node), $9.node), $1.pos); }
  | DO statement WHILE '(' expression ')' ';'
                                      { $$.node = pa::at(pa::make<CpppAst_DoStmt>($2.node, pa::make<CpppAst_TestExpr>($5.node)), $1.pos); }
  | WHILE '(' expression ')' statement
                                      { $$.node = pa::at(pa::make<CpppAst_WhileStmt>(pa::make<CpppAst_TestExpr>($3.node), $5.node), $1.pos); }
  ;

for_init_statement
  : simple_statement
  ;

jump_statement
  : GOTO IDENTIFIER ';'               { $$.node = pa::at(pa::make<CpppAst_GotoStmt>($2.node), $1.pos); }
  | RETURN expression ';'             { $$.node = pa::at(pa::make<CpppAst_ReturnStmt>($2.node), $1.pos); }
  | RETURN ';'                        { $$.node = pa::at(pa::make<CpppAst_ReturnStmt>(CpppSpec::emptyExpr), $1.pos); }
  | CONTINUE ';'                      { $$.node = pa::at(pa::make<CpppAst_ContinueStmt>(), $1.pos); }
  | BREAK ';'                         { $$.node = pa::at(pa::make<CpppAst_BreakStmt>(), $1.pos); }
  ;

expression
  : expression ',' assignment_expression
                                      { $$.node = pa::make<CpppAst_CommaExpr>(pa::op(","), $1.node, $3.node); }
  | assignment_expression
  ;

expression_opt
  : expression
  | %empty                            { $$.node = CpppSpec::emptyExpr; }
  ;

constant_expression
  : conditional_expression
  ;

assignment_expression
  : conditional_expression '=' assignment_expression        { $$.node = pa::binary("=", $1.node, $3.node); }
  | conditional_expression MUL_ASSIGN assignment_expression { $$.node = pa::binary("*=", $1.node, $3.node); }
  | conditional_expression DIV_ASSIGN assignment_expression { $$.node = pa::binary("/=", $1.node, $3.node); }
  | conditional_expression MOD_ASSIGN assignment_expression { $$.node = pa::binary("%=", $1.node, $3.node); }
  | conditional_expression ADD_ASSIGN assignment_expression { $$.node = pa::binary("+=", $1.node, $3.node); }
  | conditional_expression SUB_ASSIGN assignment_expression { $$.node = pa::binary("-=", $1.node, $3.node); }
  | conditional_expression SHL_ASSIGN assignment_expression { $$.node = pa::binary("<<=", $1.node, $3.node); }
  | conditional_expression SHR_ASSIGN assignment_expression { $$.node = pa::binary(">>=", $1.node, $3.node); }
  | conditional_expression AND_ASSIGN assignment_expression { $$.node = pa::binary("&=", $1.node, $3.node); }
  | conditional_expression XOR_ASSIGN assignment_expression { $$.node = pa::binary("^=", $1.node, $3.node); }
  | conditional_expression OR_ASSIGN assignment_expression  { $$.node = pa::binary("|=", $1.node, $3.node); }
  | conditional_expression
  ;

conditional_expression
  : binary_expression '?' expression ':' conditional_expression
                                      { $$.node = pa::make<CpppAst_IfThenExpr>(pa::op("?:"), $1.node, $3.node, $5.node); }
  | binary_expression
  ;

binary_expression
  : binary_expression OROR binary_expression      { $$.node = pa::make<CpppAst_BoolExpr>(pa::op("||"), $1.node, $3.node); }
  | binary_expression ANDAND binary_expression    { $$.node = pa::make<CpppAst_BoolExpr>(pa::op("&&"), $1.node, $3.node); }
  | binary_expression '|' binary_expression       { $$.node = pa::binary("|", $1.node, $3.node); }
  | binary_expression '^' binary_expression       { $$.node = pa::binary("^", $1.node, $3.node); }
  | binary_expression '&' binary_expression       { $$.node = pa::binary("&", $1.node, $3.node); }
  | binary_expression EQ binary_expression        { $$.node = pa::binary("==", $1.node, $3.node); }
  | binary_expression NE binary_expression        { $$.node = pa::binary("!=", $1.node, $3.node); }
  | binary_expression '<' binary_expression       { $$.node = pa::binary("<", $1.node, $3.node); }
  | binary_expression '>' binary_expression       { $$.node = pa::binary(">", $1.node, $3.node); }
  | binary_expression LE binary_expression        { $$.node = pa::binary("<=", $1.node, $3.node); }
  | binary_expression GE binary_expression        { $$.node = pa::binary(">=", $1.node, $3.node); }
  | binary_expression SHL binary_expression       { $$.node = pa::binary("<<", $1.node, $3.node); }
  | binary_expression SHR binary_expression       { $$.node = pa::binary(">>", $1.node, $3.node); }
  | binary_expression '+' binary_expression       { $$.node = pa::binary("+", $1.node, $3.node); }
  | binary_expression '-' binary_expression       { $$.node = pa::binary("-", $1.node, $3.node); }
  | binary_expression '*' binary_expression       { $$.node = pa::binary("*", $1.node, $3.node); }
  | binary_expression '/' binary_expression       { $$.node = pa::binary("/", $1.node, $3.node); }
  | binary_expression '%' binary_expression       { $$.node = pa::binary("%", $1.node, $3.node); }
  | binary_expression DOTSTAR binary_expression   { $$.node = pa::make<CpppAst_PtrMemRefExpr>(pa::op(".*"), $1.node, $3.node); }
  | binary_expression ARROWSTAR binary_expression { $$.node = pa::make<CpppAst_PtrMemPtrExpr>(pa::op("->*"), $1.node, $3.node); }
  | cast_expression
  ;

cast_expression
  : '(' type_id ')' cast_expression   { $$.node = pa::make<CpppAst_Cast>($2.node, $4.node); }
  | unary_expression
  ;

unary_expression
  : SIZEOF '(' type_id ')'            { $$.node = pa::make<CpppAst_SizeofType>($3.node); }
  | SIZEOF unary_expression           { $$.node = pa::make<CpppAst_Sizeof>($2.node); }
  | '~' cast_expression               { $$.node = pa::unary("~", $2.node); }
  | '!' cast_expression               { $$.node = pa::unary("!", $2.node); }
  | '-' cast_expression               { $$.node = pa::unary("-", $2.node); }
  | '+' cast_expression               { $$.node = pa::unary("+", $2.node); }
  | '&' cast_expression               { $$.node = pa::make<CpppAst_AddrExpr>(pa::op("&"), $2.node); }
  | '*' cast_expression               { $$.node = pa::unary("*", $2.node); }
  | MINUSMINUS unary_expression       { $$.node = pa::unary("--", $2.node); }
  | PLUSPLUS unary_expression         { $$.node = pa::unary("++", $2.node); }
  | new_expression
  | delete_expression
  | postfix_expression
  ;

new_expression
  : new_keyword new_placement_opt new_type new_initializer_opt
                                      { $$.node = pa::newExpression($1.node, $3.node, $2.node, $4.node); }
  ;

new_keyword
  : SCOPE NEW                         { $$.node = pa::rootedKeyword("new"); }
  | NEW                               { $$.node = pa::plainKeyword("new"); }
  ;

new_placement_opt
  : NEW_PLACEMENT_START '(' expression_list ')'
                                      { $$.node = $3.node; }
  | %empty                            { $$.node = pa::make<CpppAst_ExprList>(); }
  ;

new_type
  : '(' type_id ')'                   { $$.node = pa::make<CpppAst_NewType>($2.node, pa::privateName()); }
  | type_specifier_seq new_declarator_opt
                                      { $$.node = pa::make<CpppAst_NewType>($1.node, $2.node); }
  ;

new_declarator_opt
  : new_declarator
  | %empty %prec NEW_TYPE_END         { $$.node = pa::privateName(); }
  ;

new_declarator
  : member_pointer_prefix cv_qualifier_seq_opt new_declarator_opt
                                      { $$.node = pa::make<CpppAst_MemberPtrDeclarator>($3.node, $1.node, $2.node); }
  | '*' cv_qualifier_seq_opt new_declarator_opt
                                      { $$.node = pa::make<CpppAst_PtrDeclarator>($3.node, $2.node); }
  | direct_new_declarator
  ;

direct_new_declarator
  : direct_new_declarator '[' constant_expression ']'
                                      { $$.node = pa::make<CpppAst_ArrayDeclarator>($1.node, $3.node); }
  | new_array_bound
  ;

new_array_bound
  : '[' expression ']'                { $$.node = pa::make<CpppAst_NewArrayDeclarator>(pa::privateName(), $2.node); }
  ;

new_initializer_opt
  : '(' new_argument_list ')'         { $$.node = pa::processed($2.node); }
  | '(' ')'                           { $$.node = pa::processed(pa::make<CpppAst_ExprList>()); }
  | %empty                            { $$.node = pa::make<CpppAst_ExprList>(); }
  ;

new_argument_list
  : new_argument_list error           { $$.node = pa::append($1.node, pa::errorNode()); }
  | new_argument_list ',' assignment_expression
                                      { $$.node = pa::append($1.node, $3.node); }
  | assignment_expression             { $$.node = pa::make<CpppAst_ExprList>($1.node); }
  ;

delete_expression
  : delete_keyword '[' ']' cast_expression
                                      { $$.node = pa::make<CpppAst_DeleteArray>($1.node, $4.node); }
  | delete_keyword cast_expression    { $$.node = pa::make<CpppAst_Delete>($1.node, $2.node); }
  ;

delete_keyword
  : SCOPE DELETE                      { $$.node = pa::rootedKeyword("delete"); }
  | DELETE                            { $$.node = pa::plainKeyword("delete"); }
  ;

postfix_expression
  : postfix_expression MINUSMINUS     { $$.node = pa::postfix("--", $1.node); }
  | postfix_expression PLUSPLUS       { $$.node = pa::postfix("++", $1.node); }
  | postfix_expression ARROW id_expression
                                      { $$.node = pa::make<CpppAst_MemPtrExpr>(pa::op("->"), $1.node, $3.node); }
  | postfix_expression '.' id_expression
                                      { $$.node = pa::make<CpppAst_MemRefExpr>(pa::op("."), $1.node, $3.node); }
  // A destructor called by name: a class's, or a type's that is no class
  // (a typedef of a scalar), whose call ends nothing.
  | postfix_expression ARROW '~' destructor_type_name
                                      { $$.node = pa::make<CpppAst_MemPtrExpr>(pa::op("->"), $1.node, pa::make<CpppAst_DestructorName>($4.node)); }
  | postfix_expression '.' '~' destructor_type_name
                                      { $$.node = pa::make<CpppAst_MemRefExpr>(pa::op("."), $1.node, pa::make<CpppAst_DestructorName>($4.node)); }
  | simple_type_specifier '(' argument_list_opt ')'
                                      { $$.node = pa::make<CpppAst_ConstructExpr>(pa::op("construct"), $1.node, $3.node); }
  | postfix_expression '(' argument_list_opt ')'
                                      { $$.node = pa::call($1.node, $3.node); }
  | postfix_expression '[' expression ']'
                                      { $$.node = pa::make<CpppAst_IndexExpr>(pa::op("[]"), $1.node, $3.node); }
  | primary_expression
  ;

destructor_type_name
  : class_name
  | type_name
  ;

argument_list_opt
  : expression_list
  | %empty                            { $$.node = pa::make<CpppAst_ExprList>(); }
  ;

expression_list
  : expression_list ',' assignment_expression
                                      { $$.node = pa::append($1.node, $3.node); }
  | assignment_expression             { $$.node = pa::make<CpppAst_ExprList>($1.node); }
  ;

primary_expression
  : '(' expression ')'                { $$.node = $2.node; }
  | SCOPE qualified_id                { $$.node = pa::make<CpppAst_RootQualName>($2.node); }
  | SCOPE operator_function_id        { $$.node = pa::make<CpppAst_RootQualName>($2.node); }
  | SCOPE IDENTIFIER                  { $$.node = pa::make<CpppAst_RootQualName>($2.node); }
  | THIS                              { $$.node = pa::thisName(); }
  | literal
  | id_expression
  ;

id_expression
  : qualified_id
  | unqualified_id
  ;

unqualified_id
  : IDENTIFIER
  | operator_function_id
  | conversion_function_id
  ;

qualified_id
  : QUALIFIED_ID_START nested_name_specifier '~' class_name
                                      { $$.node = pa::make<CpppAst_QualName>($2.node, pa::make<CpppAst_DestructorName>($4.node)); }
  | QUALIFIED_ID_START nested_name_specifier unqualified_id
                                      { $$.node = pa::make<CpppAst_QualName>($2.node, $3.node); }
  ;

literal
  : INTEGER_LITERAL
  | ZERO_LITERAL
  | CHARACTER_LITERAL
  | FLOATING_LITERAL
  | STRING_LITERAL
  | BOOLEAN_LITERAL
  ;

pragma_line
  : PRAGMA P_CODE PRAGMA_END          { $$.node = pa::pragma<CpppAst_Pragma>("code", $1.pos); }
  | PRAGMA P_COMPACT PRAGMA_END       { $$.node = pa::pragma<CpppAst_Pragma>("compact", $1.pos); }
  | PRAGMA P_DB PRAGMA_END            { $$.node = pa::pragma<CpppAst_Pragma>("db", $1.pos); }
  | PRAGMA P_DISABLE PRAGMA_END       { $$.node = pa::pragma<CpppAst_Pragma>("disable", $1.pos); }
  | PRAGMA P_EJECT PRAGMA_END         { $$.node = pa::pragma<CpppAst_Pragma>("eject", CpppPosition()); }
  | PRAGMA P_I2 PRAGMA_END            { $$.node = pa::pragma<CpppAst_Pragma>("i2", $1.pos); }
  | PRAGMA P_LARGE PRAGMA_END         { $$.node = pa::pragma<CpppAst_Pragma>("large", $1.pos); }
  | PRAGMA P_LISTINCLUDE PRAGMA_END   { $$.node = pa::pragma<CpppAst_Pragma>("listinclude", $1.pos); }
  | PRAGMA P_NOAM PRAGMA_END          { $$.node = pa::pragma<CpppAst_Pragma>("noam", $1.pos); }
  | PRAGMA P_NOEXTEND PRAGMA_END      { $$.node = pa::pragma<CpppAst_Pragma>("noextend", $1.pos); }
  | PRAGMA P_NOIV PRAGMA_END          { $$.node = pa::pragma<CpppAst_Pragma>("noiv", $1.pos); }
  | PRAGMA P_NOOJ PRAGMA_END          { $$.node = pa::pragma<CpppAst_Pragma>("nooj", $1.pos); }
  | PRAGMA P_NOPR PRAGMA_END          { $$.node = pa::pragma<CpppAst_Pragma>("nopr", $1.pos); }
  | PRAGMA P_NOREGPARMS PRAGMA_END    { $$.node = pa::pragma<CpppAst_Pragma>("noregparms", $1.pos); }
  | PRAGMA P_OR PRAGMA_END            { $$.node = pa::pragma<CpppAst_Pragma>("or", $1.pos); }
  | PRAGMA P_PARM251 PRAGMA_END       { $$.node = pa::pragma<CpppAst_Pragma>("parm251", $1.pos); }
  | PRAGMA P_PARM51 PRAGMA_END        { $$.node = pa::pragma<CpppAst_Pragma>("parm51", $1.pos); }
  | PRAGMA P_REGPARMS PRAGMA_END      { $$.node = pa::pragma<CpppAst_Pragma>("regparms", $1.pos); }
  | PRAGMA P_RESTORE PRAGMA_END       { $$.node = pa::pragma<CpppAst_Pragma>("restore", $1.pos); }
  | PRAGMA P_SAVE PRAGMA_END          { $$.node = pa::pragma<CpppAst_Pragma>("save", $1.pos); }
  | PRAGMA P_SMALL PRAGMA_END         { $$.node = pa::pragma<CpppAst_Pragma>("small", $1.pos); }
  | PRAGMA P_SYMBOLS PRAGMA_END       { $$.node = pa::pragma<CpppAst_Pragma>("symbols", $1.pos); }
  | PRAGMA P_FF '(' INTEGER_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_FFPragma>("ff", $1.pos, $4.node); }
  | PRAGMA P_IV '(' INTEGER_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_IVPragma>("IV", $1.pos, $4.node); }
  | PRAGMA P_MAXARGS '(' INTEGER_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_MAXARGSPragma>("MAXARGS", $1.pos, $4.node); }
  | PRAGMA P_PL '(' INTEGER_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_PLPragma>("pl", $1.pos, $4.node); }
  | PRAGMA P_PW '(' INTEGER_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_PWPragma>("pw", $1.pos, $4.node); }
  | PRAGMA P_WARNINGLEVEL '(' INTEGER_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_WARNINGLEVELPragma>("warninglevel", $1.pos, $4.node); }
  | PRAGMA P_OT '(' INTEGER_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_OTPragma>("ot", $1.pos, $4.node); }
  | PRAGMA P_OT '(' INTEGER_LITERAL ',' PRAGMA_OT_ARGUMENT ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_OTPragma>("ot", $1.pos, $4.node, $6.node); }
  | PRAGMA P_OJ '(' STRING_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_FilePragma>("oj", $1.pos, $4.node); }
  | PRAGMA P_PR '(' STRING_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_FilePragma>("pr", $1.pos, $4.node); }
  | PRAGMA P_REGFILE '(' STRING_LITERAL ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_FilePragma>("regfile", $1.pos, $4.node); }
  | PRAGMA P_ROM '(' PRAGMA_ROM_ARGUMENT ')' PRAGMA_END
                                      { $$.node = pa::pragma<CpppAst_ROMPragma>("ROM", $1.pos, $4.node); }
  | PRAGMA PRAGMA_UNKNOWN PRAGMA_TEXT PRAGMA_END
                                      { $$.node = pa::unknownPragma($2.node, $3.node, $1.pos); }
  | PRAGMA PRAGMA_UNKNOWN PRAGMA_END  { $$.node = pa::unknownPragma($2.node, nullptr, $1.pos); }
  | PRAGMA error                      { $$.node = pa::pragma<CpppAst_UnknownPragma>("unknown", $1.pos); }
  | pragma_c_block
  ;

pragma_c_block
  : PRAGMA_C_BEGIN pragma_c_lines PRAGMA_C_END
                                      { $$.node = pa::at($2.node, $1.pos); }
  | PRAGMA_C_BEGIN error              { $$.node = pa::pragma<CpppAst_IllegalPragmaC>("Illegal Pragma C ", $1.pos); }
  | PRAGMA_C_END                      { $$.node = pa::pragma<CpppAst_PragmaCNotBegun>("Pragma C not begun", $1.pos); }
  ;

pragma_c_lines
  : pragma_c_lines PRAGMA_TEXT        { $$.node = pa::append($1.node, pa::make<CpppAst_PragmaCLine>($2.node)); }
  | %empty                            { $$.node = pa::make<CpppAst_PragmaCLines>(); }
  ;

%%
