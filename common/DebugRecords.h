// Result codes, memory spaces, vendor formats, language states, type codes
// and the plain records that the debugger libraries and the IDE exchange.
//
// Every enumeration is 32 bits wide and every Windows-era `long`/`DWORD`
// field is a fixed-width 32-bit integer, so "all ones" is 0xFFFFFFFF on
// every host. The enumerations have a fixed underlying type: a library may
// carry a value it adds itself (a device space, a device error) through the
// same type with a cast.
#pragma once

#include <cstddef>
#include <cstdint>

class TTypeElement;

// Result of every debug-table, loader, device and engine operation.
enum ERRORCODE : int32_t {
  EC_OK = 0,            // success
  EC_FAIL = 1,          // not found, no current element, refused, generic failure
  EC_NOMEMORY = 2,      // out of memory, or the table to refresh is empty
  EC_INCONSISTENT = 3,  // entry kind not 0..2, or a line that fits no line group
  EC_BADFORMAT = 4,     // wrong or truncated file, or unsupported vendor format
  EC_HEXRANGE = 5,      // an Intel HEX record addresses beyond 0xFFFF
  EC_NOFILE = 6,        // the file cannot be opened
  EC_COMMFAIL = 17,     // communication failure on the emulator link
  EC_OVERLAP = 19,      // a code range overlaps one already recorded; load goes on
  EC_NOANSWER = 22,     // the emulator gave no answer
  EC_HEXLOADED = 21,    // an Intel HEX file was loaded (success of a HEX load)
  EC_NOACCESS = 24,     // the space cannot be accessed now
  EC_HEXBUFFER = 26,    // an Intel HEX record does not fit the caller's buffer
  EC_NOVALUE = 28,      // no type, or a type that is no simple value or pointer
  EC_DEVICE = 34,       // the emulator reported a device error
};

// 8051 memory spaces as the debug tables name them. The device adds more.
enum LOCATE : int32_t {
  LOC_NONE = 0,       // none, or generic pointer (space held in the value)
  LOC_NUMBER = 1,     // a constant without storage
  LOC_DATA = 2,       // direct internal RAM
  LOC_BIT = 3,        // bit space
  LOC_DEFDATA = 4,    // data, the default space
  LOC_IDATA = 5,      // indirect internal RAM
  LOC_PDATA = 6,      // paged external RAM
  LOC_XDATA = 7,      // external RAM
  LOC_SFR = 10,       // special function registers
  LOC_SFRBIT = 11,    // SFR bit
  LOC_CODE = 13,      // code; every loaded content byte goes here
  LOC_CODEDUMP = 16,  // code dump space; its size is one code bank
  LOC_CODE2 = 33,     // a further code space accepted as code
};

// Producer and format of a program file; selects the reader.
enum VENDORFORMAT : int32_t {
  VF_KEIL = 0,          // OMF-51 of the Keil tools
  VF_IAR = 1,           // IAR UBROF
  VF_IAR_BANKED = 2,    // IAR UBROF with code banking
  VF_BSO_OMF = 3,       // OMF-51 of BSO/Tasking
  VF_INTEL = 4,         // OMF-51 of the Intel assembler and PL/M-51
  VF_MCC = 5,           // OMF-51 of MCC
  VF_METALINK = 6,      // OMF-51 of the Metalink assembler
  VF_OMF51 = 7,         // plain OMF-51
  VF_INTELHEX = 8,      // Intel HEX
  VF_BSO_IEEE = 10,     // IEEE-695 of BSO/Tasking
  VF_VENDOR13 = 13,     // no display name; tested by the load fix-up
  VF_2500AD = 15,       // 2500AD absolute file
  VF_OLD_BSO = 16,      // OMF-51 of the old BSO tools
  VF_OMF251 = 18,       // OMF-251
  VF_FRANKLIN = 19,     // OMF-51 of Franklin
  VF_VENDOR20 = 20,     // no display name; tested by the load fix-up
};

// Source-language state of the debugger front end.
enum LANGSTATE : int32_t {
  LS_C = 0,
  LS_PLM = 1,
  LS_ASM = 2,
};

// Language of one scope.
enum LANGUAGETYPE : int32_t {
  LT_NOTSET = 0,
  LT_C = 1,
  LT_PLM = 2,
  LT_ASM = 4,      // also the default main language of a program
  LT_LIBRARY = 5,  // library module
};

// What a reader closes when it ends a scope.
enum BLOCKTYPE : int32_t {
  BT_MODULE = 1,
  BT_BLOCK = 2,
  BT_PROCEDURE = 3,
};

// Number base of typed input.
enum EXPRFORMAT : int32_t {
  EF_HEX = 0,
  EF_DEC = 1,
};

// Number format of the debugger views.
enum VIEW_EXPRFORMAT : int32_t {
  VEF_HEX = 0,
  VEF_DEC = 1,
};

// Type code of a type element; below 28 predefined, 28 and above constructed.
enum TYPE : int32_t {
  T_UNTYPED = 0,         // assembler equate
  T_BIT = 1,
  T_CHAR = 2,
  T_UCHAR = 3,
  T_SHORT = 4,
  T_USHORT = 5,
  T_INT = 6,
  T_UINT = 7,
  T_LONG = 8,
  T_ULONG = 9,
  T_FLOAT_HOST = 10,     // float in host byte order
  T_FLOAT = 11,          // float in target byte order
  T_DOUBLE_HOST = 12,
  T_DOUBLE = 13,
  T_LDOUBLE_HOST = 14,
  T_LDOUBLE = 15,
  T_CODELABEL = 16,
  T_VOID = 18,
  T_INTFUNC = 19,        // interrupt function
  T_BYTE = 20,
  T_WORD = 21,
  T_DWORD = 22,
  T_CONST = 23,
  T_EQU = 24,
  T_FIRST_CONSTRUCTED = 28,
  T_ARRAY = 29,
  T_POINTER = 30,
  T_FUNCTION = 31,
  T_STRUCT = 32,
  T_UNION = 33,
  T_BITFIELD = 34,
  T_SPACED = 35,         // type qualified by a memory space
  T_ALIAS = 36,          // typedef
  T_TYPELIST = 39,       // OMF-251 field list
};

constexpr uint32_t kNoAddress = 0xFFFFFFFFu;  // "the file gives none"
constexpr std::size_t kNameLength = 256;       // symbol and scope names with NUL
constexpr std::size_t kFileNameLength = 261;   // file names: 260 characters + NUL

// One symbol as readers hand it in and queries hand it back.
struct SymbolInfo {
  char name[kNameLength];   // NUL-terminated
  uint32_t scope;           // owning scope id for a local, 0 for global; low 16 bits compare
  uint32_t symbolClass;     // 0 public, 1 local, 2 segment symbol
  LOCATE space;
  uint32_t address;
  TTypeElement* type;       // may be null
};

// Entry kinds of ElementInfo.
enum : int32_t {
  EK_SYMBOL = 0,
  EK_NEW_SCOPE = 1,
  EK_GLOBAL_SCOPE = 2,
};

// Scope kinds.
enum : int32_t {
  SK_GLOBAL = 0,
  SK_MODULE = 1,
  SK_BLOCK = 2,
  SK_PROCEDURE = 3,
};

// The scope part of an ElementInfo.
struct ScopeEntry {
  uint16_t scopeId;
  int32_t scopeKind;       // SK_*
  LANGUAGETYPE language;
  uint32_t start;          // kNoAddress when the file gives none
  uint32_t end;            // inclusive; kNoAddress when none
  char name[kNameLength];  // NUL-terminated, up to 255 characters
};

// What a reader hands to TSymbolTable::Add_New_Element.
struct ElementInfo {
  int32_t entryKind;  // EK_*
  union {
    ScopeEntry scope;    // entry kinds 1 and 2
    SymbolInfo symbol;   // entry kind 0
  };
};

struct LineInfo {
  uint16_t blockId;   // scope or block that owns the line
  uint16_t moduleId;
  uint32_t address;
  uint32_t line;      // comparisons within a module use the low 16 bits
};

struct FileInfo {
  uint16_t fileId;     // module id of the source; 0 for the program file itself
  uint16_t fileIndex;
  char name[kFileNameLength];
};

struct FrameInfo {
  uint32_t unused;  // not read by the frame table
  uint32_t start;
  uint32_t end;     // inclusive
};

// An address range; both all ones mean there is no range.
struct FRAME {
  uint32_t start;
  uint32_t end;
};

// Forms of Info_Union other than the symbol form.
struct ScopeForm {
  uint32_t scopeId;            // 16-bit id in a 32-bit slot
  int32_t scopeKind;
  LANGUAGETYPE language;
  uint32_t start;
  uint32_t end;
  char name[kNameLength];      // empty when the scope has none
  char fileName[kFileNameLength];  // empty when none
};

struct LineForm {
  uint16_t blockId;
  uint16_t moduleId;
  uint32_t address;
  uint32_t line;
};

struct FileForm {
  uint32_t fileId;  // 16-bit id in a 32-bit slot
  char name[kFileNameLength];
};

struct FrameForm {
  uint32_t unused;  // not written
  uint32_t start;
  uint32_t end;
};

constexpr std::size_t kTypePayloadSize = 272;

struct TypeForm {
  TYPE code;
  alignas(8) unsigned char payload[kTypePayloadSize];  // per-kind payload of the type
  uint16_t typeId;
};

// Every table query returns its result through this union; callers always
// pass a whole one.
union Info_Union {
  SymbolInfo symbol;
  ScopeForm scope;
  LineForm line;
  FileForm file;
  FrameForm frame;
  TypeForm type;
};

static_assert(sizeof(SymbolInfo) == 280, "SymbolInfo layout");
static_assert(offsetof(SymbolInfo, scope) == 256 && offsetof(SymbolInfo, type) == 272);
static_assert(sizeof(LineInfo) == 12 && offsetof(LineInfo, line) == 8);
static_assert(sizeof(FrameInfo) == 12 && sizeof(FRAME) == 8);
static_assert(offsetof(ScopeForm, name) == 20 && offsetof(ScopeForm, fileName) == 276);
static_assert(sizeof(Info_Union) >= sizeof(ScopeForm) && sizeof(Info_Union) >= sizeof(TypeForm));
static_assert(offsetof(ElementInfo, scope) == offsetof(ElementInfo, symbol));

// Debug controls owned by the emulator device; the loader reads words 6 and 7.
struct DebugControls {
  int32_t word[11];
};
static_assert(sizeof(DebugControls) == 44);
