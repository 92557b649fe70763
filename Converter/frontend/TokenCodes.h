// The token codes shared by the scanner, the token buffer, the name
// classification, the lookahead and the parser: 0 end of input, 1 to 255 a
// single character (its own code), 257 to 429 the codes below. Reserved
// words and pragma words are identifier-table entries that carry their code;
// the tables kReservedWords and kPragmaWords list them and
// enterReservedWords() enters them when the library loads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CpppTok {

enum : int32_t {
  EndOfInput = 0,

  // Reserved words.
  Asm = 257, Auto = 258, Break = 259, Case = 260, Catch = 261, Char = 262,
  ClassKey = 263,  // "class" after classification
  Const = 264, Continue = 265, Default = 266, Delete = 267, Do = 268, Double = 269,
  Enum = 270, Extern = 271, Alien = 272, At = 273, Small = 274, Compact = 275,
  Large = 276, Reentrant = 277, Float = 278, For = 279, Friend = 280, Goto = 281,
  Bdata = 282, Code = 283, Data = 284, Far = 285, Idata = 286, Near = 287,
  Pdata = 288, Xdata = 289, Inline = 290, Int = 291, Long = 292, Bool = 293,
  Bit = 294, Sbit = 295, Sfr = 296, Sfr16 = 297, New = 298, Operator = 299,
  Private = 300, Protected = 301, Public = 302, Register = 303, Return = 304,
  Short = 305, Signed = 306, Static = 307,
  StructKey = 308,  // "struct" after classification
  Switch = 309, Template = 310, This = 311, Throw = 312, Task = 313, Using = 314,
  Unused315 = 315,
  Interrupt = 316, Try = 317, Typedef = 318,
  UnionKey = 319,  // "union" after classification
  Unsigned = 320, Virtual = 321, Void = 322, Volatile = 323, While = 324,
  Explicit = 325,
  OperatorNew = 326,  // "new" directly after "operator"

  // Operators.
  MulAssign = 327, DivAssign = 328, ModAssign = 329, AddAssign = 330,
  SubAssign = 331, ShlAssign = 332, ShrAssign = 333, AndAssign = 334,
  XorAssign = 335, OrAssign = 336, OrOr = 337, AndAnd = 338, Equal = 339,
  NotEqual = 340, LessEqual = 341, GreaterEqual = 342, Shl = 343, Shr = 344,
  DotStar = 345, ArrowStar = 346, PlusPlus = 347, MinusMinus = 348,
  Sizeof = 349,
  Arrow = 352, Scope = 353, Ellipsis = 354,

  // Name classification of the token buffer.
  TypeName = 355,          // a class or typedef name
  EnumName = 356,
  TemplateName = 357,
  ConstructorName = 358,   // the class name used as constructor declarator
  ExternLinkage = 359,     // "extern" followed by a string literal
  TemplateClose = 360,
  ClassScope = 361,        // "::" after a class or template name
  DeclaratorParen = 362,   // "(" opening a parenthesised declarator
  InitializerParen = 363,  // "(" opening a constructor-style initializer
  QualEnumMarker = 364,
  QualTypeMarker = 365,
  MemberPointerMarker = 366,
  QualMemberMarker = 367,
  DeclaratorMarker = 368,
  ClassDefMarker = 369,
  AbstractDeclMarker = 370,
  NewParenMarker = 371,
  FunctionDefMarker = 372,
  OtherName = 373,         // names no type, or undeclared

  // Literals and texts made by the scanner.
  Integer = 374, Boolean = 375, Zero = 376, FloatLit = 377, String = 378,
  AsmBlock = 379, AsmLine = 380, Character = 381,
  If = 382, Else = 383,
  Identifier = 384,
  Class = 385, Struct = 386, Union = 387,
  Verbatim = 389,          // a line of "#pragma C" text, or an unknown pragma's rest
  PragmaModel = 390,       // SMALL, COMPACT or LARGE in a pragma's arguments
  PragmaEmphasis = 391,    // SPEED or SIZE in a pragma's arguments
  UnknownPragma = 392,
  PragmaStart = 393, PragmaEnd = 394, PragmaCStart = 395, PragmaCEnd = 396,

  // Pragma words.
  PragmaCode = 397, PragmaCompact = 398, PragmaDb = 399, PragmaDisable = 400,
  PragmaEject = 401, PragmaFf = 402, PragmaI2 = 403, PragmaIv = 404,
  PragmaNoiv = 405, PragmaLarge = 406, PragmaListinclude = 407,
  PragmaMaxargs = 408, PragmaNoam = 409, PragmaNoextend = 410, PragmaOj = 411,
  PragmaNooj = 412, PragmaOt = 413, PragmaOr = 414, PragmaPl = 415,
  PragmaPw = 416, PragmaParm51 = 417, PragmaParm251 = 418, PragmaPr = 419,
  PragmaNopr = 420, PragmaRegfile = 421, PragmaRom = 422, PragmaSave = 423,
  PragmaRestore = 424, PragmaSmall = 425, PragmaSymbols = 426,
  PragmaWarninglevel = 427, PragmaRegparms = 428, PragmaNoregparms = 429,
};

// The words that name a built-in type on their own.
inline bool isSimpleTypeKeyword(int32_t c) {
  switch (c) {
    case Char: case Double: case Float: case Int: case Long: case Bool: case Bit: case Sbit:
    case Sfr: case Sfr16: case Short: case Signed: case Unsigned: case Void:
      return true;
    default:
      return false;
  }
}

}  // namespace CpppTok

struct CpppWordCode {
  const char* word;
  int32_t code;
};

// The 71 reserved words (matched with their exact case; "__at_" and
// "__task_" are what the source words _at_ and _task_ become).
extern const CpppWordCode kReservedWords[71];
// The 33 pragma words (the first word after "#pragma" is upper-cased first).
extern const CpppWordCode kPragmaWords[33];

// Enters every reserved word and pragma word into the identifier table.
void enterReservedWords();
