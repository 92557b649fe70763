// The preprocessor's run state and the routines its modules share.
//
// All state of a run lives in one `RunState` object reached through `S`;
// `pp_reset` replaces it with a fresh one, which frees every table, buffer
// and string of the previous run at once. Records that the hash tables chain
// together are owned by arenas (deques, so their addresses stay put) and die
// with the run state. Texts that may hold NUL bytes are `std::string`s.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "Converter/CppLib/pp.h"

namespace pp {

constexpr int kMaxLevels = 400;       // input stack depth limit
constexpr int kMacroBuckets = 1403;   // macro table
constexpr int kAssertBuckets = 37;    // assertion table
constexpr int kLineNameBuckets = 37;  // #line file names
constexpr int kIncludeBuckets = 61;   // include-file table and bracket cache
constexpr const char* kVersion = "2.2.1 (release)";

// Line numbers: #line may set 2147483647 and the lines after it count on,
// so they are kept wider than the largest number #line accepts.
using LineNumber = int64_t;
constexpr LineNumber kMaxLineDirective = 2147483647;

// ---- character classes ----
extern unsigned char idChar[256];     // letters, digits, '_', '$' (unless -$)
extern unsigned char idStart[256];    // letters, '_', '$'
extern unsigned char horSpace[256];   // blank, tab, vertical tab, form feed, CR
extern unsigned char anySpace[256];   // horizontal space and newline
// How the scanner's copy loop treats a character (one look-up per character).
// Runs of characters that start no quote, comment, directive or splice are
// copied at once: a third of the time on plain C text went to taking them
// one by one. Set with the other classes, since options change `idStart`.
enum RunClass : unsigned char {
  kRunBlank,    // horizontal space
  kRunToken,    // a character that starts nothing the scanner must look at
  kRunName,     // first character of a name
  kRunDigit,    // first character of a number
  kRunDot,      // '.', a number when a digit follows
  kRunNewline,  // '\n'
  kRunStop,     // anything else: quote, comment, directive, splice, NUL
};
extern unsigned char runClass[256];
void initCharClasses(bool dollarsInIdents);

// ---- output buffer ----
// The main output may keep only its last lines in `buf`: with `spoolable`
// set, complete lines are moved to a spool (an anonymous in-memory file) once
// 64 KB have gathered, and the final write sends the spool, then `buf`.
// Nothing reaches the output before that write.
constexpr size_t kSpoolChunk = 64u << 10;

struct OutputBuffer;
void pp_grow_output(OutputBuffer& op, size_t room);

struct OutputBuffer {
  char* buf = nullptr;  // start of the text (after the spooled part)
  size_t len = 0;       // write position
  size_t cap = 0;       // capacity
  LineNumber lineno = 0;  // line of the input the text has reached
  size_t mappedBytes = 0;  // size of the buffer's own mapping, 0 while on the heap
  bool spoolable = false;  // complete lines may move to the spool
  int spoolFd = -1;        // the spool, -1 until the first lines move there
  size_t spooled = 0;      // bytes in the spool, all before `buf`

  OutputBuffer() = default;
  explicit OutputBuffer(size_t capacity);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer();

  void reserve(size_t room) {
    if (cap - len <= room) pp_grow_output(*this, room);
  }
  void put(char c) {
    if (cap - len <= 1) pp_grow_output(*this, 1);
    buf[len++] = c;
  }
  void write(const char* p, size_t n) {
    reserve(n);
    if (n) std::memcpy(buf + len, p, n);
    len += n;
  }
  void write(std::string_view s) { write(s.data(), s.size()); }
  char last() const { return len ? buf[len - 1] : '\n'; }
  bool spill();            // moves the complete lines to the spool
  void dropSpool();
};

// ---- macro table ----
enum class NodeKind : uint8_t {
  Macro,
  DisabledMacro,  // a macro during its own expansion
  Line, Date, File, BaseFile, IncludeLevel, Version, SizeType, PtrdiffType, WcharType,
  UserLabelPrefix, RegisterPrefix, ImmediatePrefix, Time,
  Const,    // a built-in constant with a text value
  Defined,  // the "defined" operator, only while an #if condition is expanded
};

struct MacroRef {
  int nchars = 0;              // body characters before this reference
  int argno = 0;               // parameter number, 0 for the first
  uint8_t stringify = 0;       // 0 none; 1 "#", 2 "# ", 3 "%:", 4 "%: "
  uint8_t pasteBefore = 0;     // 0 none; 1 "##", 2 "## ", 3 "%:%:", 4 "%:%: "
  uint8_t pasteAfter = 0;      // 0 none; 1 "##", 2 " ##", 3 "%:%:", 4 " %:%:"
  bool rest = false;           // the reference is to the rest parameter
};

struct MacroDefinition {
  int nargs = -1;              // -1 for a macro without parameter list
  bool predefined = false;     // from -D or the built-in list
  std::string body;            // body text with the parameter references cut out
  LineNumber line = 0;         // line of the definition
  std::string file;            // nominal file name of the definition
  bool rest = false;           // the last parameter takes all remaining arguments
  std::vector<MacroRef> refs;  // references in body order
  std::string argnames;        // parameter names joined with ", "
  std::vector<std::string> params;
};

struct MacroNode {
  MacroNode* next = nullptr;   // next node of the bucket
  MacroNode* prev = nullptr;   // previous node of the bucket
  MacroNode** bucket = nullptr;
  NodeKind kind = NodeKind::Macro;
  MacroDefinition* defn = nullptr;  // of a macro
  std::string value;           // text of a constant
  std::string name;
};

// ---- conditionals and assertions ----
enum class IfKind : uint8_t { If, Ifdef, Ifndef, Else, Elif };

struct IfStackEntry {
  IfStackEntry* next = nullptr;  // outer entry
  std::string file;              // nominal name of the file where it began
  LineNumber lineno = 0;         // line of its directive
  int ifSucceeded = 0;           // groups already taken
  const MacroNode* unusedControlMacro = nullptr;
  std::string controlMacro;      // guard candidate, empty for none
  bool hasControlMacro = false;
  IfKind kind = IfKind::If;
};

using TokenList = std::vector<std::string>;

struct AssertionNode {
  AssertionNode* next = nullptr;
  AssertionNode* prev = nullptr;
  AssertionNode** bucket = nullptr;
  std::string name;
  std::vector<TokenList> answers;  // newest first
};

// ---- include chain ----
struct NameMapEntry {
  std::string from;
  std::string to;
};

struct IncludeDir {
  IncludeDir* next = nullptr;
  int cSystem = 0;                 // headers here are C system headers
  int folderFd = -1;               // the folder, opened for names relative to it;
                                   // -1 not yet, -2 never (closed with the run state)
  std::vector<NameMapEntry> nameMap;
  bool nameMapRead = false;
  struct stat st {};
  std::string name;                // empty for the current folder, else ends in '/'
};

struct DefaultIncludeEntry {
  std::string name;
  bool cxxOnly = false;
  bool cxxAware = true;
  bool included = false;
};

struct IncludeFile {
  IncludeFile* next = nullptr;
  std::string name;                // as opened
  bool hasGuard = false;           // false: no guard
  std::string guard;               // empty: never again; else the controlling macro
  bool depsListed = false;
  struct stat st {};
};

struct BracketCacheEntry {
  BracketCacheEntry* next = nullptr;
  std::string name;                // as written in the directive
  IncludeDir* dir = nullptr;
};

// ---- input stack ----
enum class LevelKind : uint8_t { File, Macro, Temp };

struct InputLevel {
  LevelKind kind = LevelKind::Temp;
  bool hasFname = false;
  std::string fname;           // file name as opened
  std::string nominal;         // as changed by #line (may hold NUL bytes)
  IncludeFile* inc = nullptr;
  IncludeDir* dir = nullptr;   // where the file was found (#include_next)
  LineNumber lineno = 0;
  std::string text;            // owned text of a level that is no file, ends in a NUL
  // A file's text lies in one of two places, each with room for a newline
  // and a NUL behind the file's bytes: a large file is mapped privately; a
  // small one is read into `readBuf`, which stays with this depth of the
  // stack for the next file, so that a read costs no allocation and no
  // zero-filling.
  std::shared_ptr<char> mapping;  // unmapped with the level
  std::unique_ptr<char[]> readBuf;
  size_t readCap = 0;          // capacity of `readBuf`
  char* fileText = nullptr;    // the file's bytes, in `mapping` or `readBuf` (set when read)
  size_t fileLen = 0;          // their number
  const char* buf = nullptr;   // start of the text
  const char* limit = nullptr; // end of the text (points at the final NUL)
  const char* p = nullptr;     // read position
  MacroNode* macro = nullptr;  // re-enabled when the level ends
  IfStackEntry* ifStackAtEntry = nullptr;
  uint8_t systemHeader = 0;    // 0 ordinary, 1 system, 2 C system header
  bool sawToken = false;       // something other than blanks/comments seen (guards)
  bool noGuard = false;        // main file, -include and -imacros files
  bool appendedNewline = false;
  int pendingLines = 0;        // lines of the directive being handled, not yet counted
  bool isFile() const { return kind == LevelKind::File; }
};

// ---- directive table ----
struct DirectiveEntry;
using DirectiveHandler = void (*)(const char* buf, const char* limit, OutputBuffer& op,
                                  const DirectiveEntry& kt);
enum class DirKind : uint8_t {
  Define, If, Ifdef, Ifndef, Endif, Else, Elif, Line, Include, IncludeNext, Import,
  Undef, Error, Warning, Pragma, Ident, Assert, Unassert,
};
struct DirectiveEntry {
  int length;
  const char* name;
  DirectiveHandler handler;
  DirKind kind;
};

// ---- options ----
struct Options {
  bool cplusplus = false;
  bool cplusplusComments = true;
  bool c89 = false;
  bool c9x = false;
  bool objc = false;
  bool lang_asm = false;
  bool lint = false;
  bool traditional = false;
  bool trigraphs = false;
  bool pedantic = false;
  bool pedanticErrors = false;
  bool inhibitWarnings = false;
  bool warningsAreErrors = false;
  bool warnTrigraphs = false;
  bool warnComments = false;
  bool warnStringify = false;
  bool warnUndef = false;
  bool warnImport = true;
  bool putOutComments = false;   // -C
  bool noLineDirectives = false; // -P
  bool printIncludeNames = false;// -H
  int dumpMacros = 0;            // 0 none, 1 -dM, 2 -dN, 3 -dD
  bool noOutput = false;         // -dM
  bool dumpIncludes = false;     // -dI
  bool debugOutput = false;      // -g3
  bool ifOutput = false;         // -ifoutput
  bool remap = false;
  int printDeps = 0;             // 0 none, 1 user files, 2 all files
  bool printDepsMissing = false; // -MG
  bool depsSuppressOutput = false;
  std::string depsFile;
  bool hasDepsFile = false;
  const char* depsMode = "a";
  std::string depsTarget;        // from the environment or -MT
  bool hasDepsTarget = false;    // environment target (rule head is target:)
  std::string mtTarget;
  bool hasMtTarget = false;
  std::string objectSuffix = ".o";
  bool ignoreSrcdir = false;     // -I- seen
  bool noStandardIncludes = false;
  bool noStandardCxxIncludes = false;
  bool hasIncludePrefix = false;
  std::string includePrefix;
  std::string userLabelPrefix;
  bool dollarsInIdents = true;
  bool verbose = false;
  bool hasInFname = false;
  std::string inFname;
  bool hasOutFname = false;
  std::string outFname;
};

// ---- the run state ----
struct RunState {
  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;
  ~RunState();

  Options opt;

  // input stack
  // Made as deep as the stack has been, not all 400 at once: the run state
  // then takes 17 KB instead of 97 KB, which a reset clears and gives back.
  // A deque keeps the address of every level while others are added.
  std::deque<InputLevel> levels;
  int top = -1;

  IfStackEntry* ifStack = nullptr;
  std::deque<IfStackEntry> ifArena;
  std::vector<IfStackEntry*> ifFree;

  MacroNode* macroTable[kMacroBuckets] = {};
  // Per first character of a name, bit (length % 64) is set once a macro of
  // that first character and length was installed (never cleared): most
  // names of a text fail this test and need no hash and no table look-up.
  uint64_t macroShapes[256] = {};
  std::deque<MacroNode> macroArena;
  std::deque<MacroDefinition> defnArena;

  AssertionNode* assertTable[kAssertBuckets] = {};
  std::deque<AssertionNode> assertArena;

  std::vector<std::string> lineNames[kLineNameBuckets];

  IncludeFile* includeTable[kIncludeBuckets] = {};
  std::deque<IncludeFile> includeArena;
  BracketCacheEntry* bracketCache[kIncludeBuckets] = {};
  std::deque<BracketCacheEntry> bracketArena;

  // include chain and its markers
  IncludeDir* includeHead = nullptr;
  IncludeDir* includeTail = nullptr;
  IncludeDir* firstBracket = nullptr;
  IncludeDir* firstSystem = nullptr;
  IncludeDir* systemHead = nullptr;   // -isystem list
  IncludeDir* systemTail = nullptr;
  IncludeDir* afterHead = nullptr;    // -idirafter, -iwithprefix list
  IncludeDir* afterTail = nullptr;
  std::deque<IncludeDir> dirArena;
  std::vector<DefaultIncludeEntry> defaultIncludes;
  std::vector<std::pair<std::string, std::vector<NameMapEntry>>> otherNameMaps;

  // output
  std::unique_ptr<OutputBuffer> outbuf;
  std::string depsBuffer;
  int depsColumn = 0;
  int outputFd = -1;
  FILE* outFile = nullptr;           // named output file
  std::string outName = "stdout";
  FILE* pcpFile = nullptr;
  bool pcpIsStdout = false;
  FILE* depsStream = nullptr;
  bool inIfCondition = false;        // -pcp notes and assertion tests
  bool suppressOutput = false;       // -dM, or an -imacros file being read
  bool cBlockOpened = false;         // a "#pragma C" line was just read: its block passes unchanged
  bool assertionTestsKept = false;

  // run
  ErrMsgChain* diagTail = nullptr;
  int errors = 0;
  bool haveTimestamp = false;
  struct tm timestamp {};
  int includeChangeCount = 0;
  int lastPrintedChangeCount = 0;
  bool doneInitializing = false;
  std::string progname = "cpp";
  std::string installInclude;        // CPP_INCL
  std::string wcharType = "int";
  int systemIncludeDepth = 0;
  bool importWarned = false;
  std::string baseFile;              // main file name
};

extern RunState* S;

// Joins texts (used instead of chains of operator+ on strings).
inline std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  size_t n = 0;
  for (std::string_view p : parts) n += p.size();
  out.reserve(n);
  for (std::string_view p : parts) out.append(p);
  return out;
}

// ---- entry (PpMain.cpp) ----
[[noreturn]] void exitRun(int status);  // unwinds to the entry with `status`
void* ppAlloc(size_t n);             // malloc that ends the run on exhaustion
std::string systemErrorText(int err);

// ---- options (PpOptions.cpp) ----
struct PendingOptions {
  std::vector<const char*> imacros, defines, undefs, asserts, assertOptions, includes;
};
void readOptions(int argc, char** argv, PendingOptions& pend);
void printHelp();

// ---- include chain (PpIncludeChain.cpp) ----
IncludeDir* pp_new_include_dir(IncludeDir* prev, std::string_view prefix, const char* name);
void pp_append_include_chain(IncludeDir* first, IncludeDir* last);
void pp_path_include(const char* list);
std::string_view pp_base_name(std::string_view name);
bool pp_absolute_name(std::string_view name);
size_t pp_simplify_file_name(std::string& name);
int pp_system_include_kind(std::string_view name);
std::string normalizeSeparators(std::string_view name);
void completeIncludeChain();
void listIncludeChain();

// ---- diagnostics (PpDiagnostics.cpp) ----
void pp_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void pp_warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void pp_error_with_line(LineNumber line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void pp_warning_with_line(LineNumber line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void pp_pedwarn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void pp_pedwarn_with_line(LineNumber line, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void pp_pedwarn_with_file_and_line(const char* file, size_t fileLen, LineNumber line, const char* fmt,
                                   ...) __attribute__((format(printf, 4, 5)));
void pp_error_from_errno(const char* name, int err);
void pp_perror_with_name(const char* name, int err);
[[noreturn]] void pp_fatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void pp_pfatal_with_name(const char* name, int err);
[[noreturn]] void pp_internal_error(const char* file, int line);
void pp_notice(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void diagWrite(std::string_view text);  // raw text on the diagnostic stream
void stdoutWrite(std::string_view text);
void flushDiagnostics();
bool inSystemHeader();

// ---- output (PpOutput.cpp) ----
void pp_output_line_marker(InputLevel* ip, OutputBuffer& op, bool conditional, int fileChange);
void pp_write_output();
void pp_quote_string(std::string& dst, std::string_view name);
void pp_deps_output(std::string_view name, int spacer);
size_t pp_quote_for_make(std::string* dst, std::string_view name);
void setupDependencies();
void writeDependencies();
void writeToFd(int fd, const char* p, size_t n, const std::string& name);
void ensureLineStart(OutputBuffer& op);

// ---- macros (PpMacros.cpp) ----
int pp_hash(const char* name, int len, int tableSize);
MacroNode* pp_install(const char* name, int len, NodeKind kind, MacroDefinition* defn,
                      std::string value, int hash);
MacroNode* pp_lookup(const char* name, int len, int hash);
void pp_delete_macro(MacroNode* node);
int pp_check_macro_name(const char* p, bool assertion);
void pp_do_define(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& kt);
void pp_do_define_option(const char* buf, const char* limit);
void pp_define_option(const char* text);
void pp_undef_option(const char* text);
void pp_special_symbol(MacroNode* node, OutputBuffer& op);
void pp_dump_all_macros();
void pp_dump_macro(std::string& out, const MacroNode* node);
void pp_init_builtins();
void pp_pcp_note(MacroNode* node, std::string_view name);
void pp_pass_through(OutputBuffer& op, const DirectiveEntry& kt, const char* buf, const char* limit);

// ---- directives (PpDirectives.cpp) ----
bool pp_handle_directive(InputLevel* ip, OutputBuffer& op);
void pp_skip_if_group(InputLevel* ip, bool anyGroupTaken, OutputBuffer& op);
void pp_directives_only(InputLevel* ip, OutputBuffer& op);
void pp_end_file_conditionals(InputLevel* ip);
void pp_assert_option(const char* text);
int pp_test_assertion(const char** pp, const char* limit);
const DirectiveEntry* findDirective(const char* name, int len);
void pp_do_undef(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& kt);
void pp_do_assert(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& kt);
void pp_do_unassert(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& kt);
bool restIsOnlyWhitespace(const char* p, const char* limit);
const char* skipCommentsAndBlanks(const char* p, const char* limit, int* newlines);

// ---- #if (ppexpr) ----
int32_t pp_eval_if_expression(const char* buf, int len);
int32_t pp_parse_expression(const char* text, bool warnUndefined);
int pp_parse_escape(const char** pp, int32_t mask);

// ---- scanning (PpScan.cpp) ----
void pp_rescan(OutputBuffer& op, bool outputMarks);
std::string pp_expand_to_temp(const char* buf, size_t len, bool outputMarks);
InputLevel* pushLevel(LevelKind kind);
void popLevel();
inline InputLevel* topLevel() { return &S->levels[S->top]; }
InputLevel* innermostFileLevel();  // the innermost level with a file name

// ---- include directives and files (PpInclude.cpp) ----
void pp_do_include(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& kt);
int pp_open_include_file(const std::string& name, IncludeDir* dir, bool importing,
                         IncludeFile** recordOut, int* errOut);
void pp_read_include_file(int fd, IncludeFile* inc, OutputBuffer& op, int systemHeader,
                          IncludeDir* dir, bool noGuard);
void pp_trigraphs(InputLevel* ip);
bool readFileText(int fd, const struct stat* known, std::string& text, size_t firstChunk,
                  int* errOut);
bool loadFileText(int fd, const struct stat* known, size_t firstChunk, InputLevel* lv,
                  int* errOut);
void finishFileText(InputLevel* ip);
void pp_remap_name(std::string& name, IncludeDir* dir);

}  // namespace pp
