// CpppOutput: the C writer. Every node kind writes its C text through one
// writer, mostly by handing it an output template ("while( %0 ) %1") whose
// escapes stand for the node's sons, indentation and line breaks. The
// writer keeps the C file on the source's lines: text goes to the line of
// the node it comes from, blank lines catch up to it, and "#line"
// directives and "#pragma save nolines" regions are written only where the
// lines cannot be kept.
//
// No recursion follows the tree: a son written by a template, or asked for
// with CpppAst::cOutput, goes on the writer's work stack, and the rest of
// the template waits behind it. So while a node writes itself, every step
// it asks of the writer after its first son must also be queued: the
// writer's own operations (writeText, writeTemplate, newLine, ...) queue
// themselves once a son is pending, and a change of the writer's fields
// that must follow a son's text goes through then(). Steps asked for
// before the first son run at once.
//
// A step is a small record of plain fields; a queued text or a queued
// step of the caller stands in a slot of the writer's own, and a slot is
// used again once its step has run, so a warm writer queues without
// allocating.
//
// The text goes to a buffer of the writer's own, handed to the stream in
// blocks; temporary writers render into a buffer taken from a pool, so a
// rendering costs no stream and, once warm, no allocation.
//
// Process-wide state (CpppOutputState): the generated-code position and
// threshold, the writer options, the counters of generated names. Its
// reset runs with the library reset of every compile call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Converter/frontend/Ast.h"
#include "common/mangling/ClassPath.h"

// The options that steer the writer (set by the translator from its
// settings before a C file is written).
struct CpppOutputOptions {
  bool strip = false;          // "-STRIP": no line mapping at all
  bool lds = false;            // "-LDS": no nolines regions, no "/0" behind directives
  bool noDebugIncluded = false;   // "-NODBGINC": included files get no line information
  bool noDummyLocations = false;  // "-NODUMMYLOC": generated code gets no directive
  bool zeroLines = false;      // "-ZEROL": generated code gets "#line 0"
  int32_t optimisation = 0;    // the translator's "-OPT:" bits
  bool browse = false;         // "-BCLASS": the class lowering collects browse records
};

// What the class lowering asks of a generated helper function: the C name
// of the constructor or destructor it calls (also the suffix of the
// helper's name), the class's C type text, and the function type whose
// parameters beyond the hidden object pointer (and, for the copy helper,
// the source object) become the helper's extra parameters.
struct CpppHelperRequest {
  std::string functionName;             // K: "__ct__3FooFi"
  std::string classText;                // C: "struct _3Foo"
  CpppTypeInfo* functionType = nullptr; // null: no extra parameters
  bool prototypeOnly = false;           // the head and ";\n" only
};

struct CpppOutputState {
  CpppPosition generatedPosition;  // advanced by one line per generated synchronisation
  int64_t generatedThreshold = 0;  // main-file lines from here on are generated code
  CpppOutputOptions options;
  int32_t privateNameCounter = 0;  // "__private_N"
  int32_t argumentNameCounter = 0; // "_arg_N"
  int32_t resultTypeCounter = 0;   // "_Result_Type_N"
  int32_t localTypeCounter = 0;    // "_Local_Type_N"
};

// The writer's process-wide state, and its reset (also clears the parser's
// inline-assembler and dynamic-memory flags, which the prologue reads).
CpppOutputState& cpppOutputState();
void resetOutputState();

// The C text of a double: the shortest text that reads back as the same
// value, always a floating constant ("2.0", never "2").
std::string cFloatingConstant(double value);
// Appends a byte as CpppOutput::writeChar writes it.
void appendCharEscape(std::string& out, unsigned char byte);

// The statement modes (how declarations write themselves).
enum CpppStatementMode : int32_t {
  kStatementOrdinary = 0,     // an ordinary statement
  kStatementDeclarations = 1, // declaration pass: declarations without initialiser
  kStatementInitialise = 2,   // initialisation pass: the initialisations only
  kStatementDeclList = 3,     // file scope, members, parameters: with initialiser
  kStatementNoSemicolon = 4,  // declaration pass without the closing semicolon
};

class CpppOutput : public CpppTracked {
 public:
  // A writer on a stream (not owned); the text reaches it by flush() and
  // when the writer goes.
  explicit CpppOutput(std::ostream& stream);
  // A temporary writer: renders into a pooled buffer that text() reads.
  CpppOutput();
  ~CpppOutput() override;
  CpppOutput(const CpppOutput&) = delete;
  CpppOutput& operator=(const CpppOutput&) = delete;

  // --- writing ---
  // Interprets a template for a node (null: the empty template).
  void writeTemplate(const char* text, CpppAst* node);
  // Writes a text character by character as writeChar does; the four
  // allocation names become "malloc" and "free".
  void writeText(const char* text);
  void writeText(const std::string& text);
  void writeText(std::string_view text);
  void writeChar(unsigned char byte);
  void writeInt(int32_t value);
  void writeLong(int64_t value);
  void writeUnsigned(uint64_t value);
  // A double as a C floating constant that reads back as the same value.
  void writeDouble(double value);
  // Bytes straight to the output, without escapes or indentation.
  void writeRaw(const std::string& text);
  void newLine();
  void writeIndent();
  void catchUp(CpppAst* node, bool atEnd);
  void syncPosition(const CpppPosition& position);
  void syncToNode(CpppAst* node);
  std::string generatedCodeSyncText();
  // Nothing but indentation stands on the output's current line (true at
  // the start of the output). Reads the text written so far: ask it from a
  // step of the caller (then()) when sons are pending.
  bool atLineStart() const;
  // Writes a node through CpppAst::cOutput (queued behind pending steps).
  void writeNode(CpppAst* node);
  // Writes an operand; with bare set, an operator expression leaves out
  // its own parentheses (its parent found them unnecessary).
  void writeOperand(CpppAst* node, bool bare);
  // For an operator expression's cOutputNode: whether it was asked to
  // stand without its parentheses; reads and clears the request.
  bool takeBareRequest();

  // --- generated helpers of a class (queued behind pending steps) ---
  // "_opconstr_": returns a freshly constructed object.
  void writeOpConstr(const CpppHelperRequest& request);
  // "_ClassArrayInit_": runs the constructor over an array.
  void writeClassArrayInit(const CpppHelperRequest& request);
  // "_ClassArrayDest_": runs the destructor over an array, last element first.
  void writeClassArrayDest(const CpppHelperRequest& request);
  // "_ClassArrayCopy_": copy-constructs one array from another.
  void writeClassArrayCopy(const CpppHelperRequest& request);
  // Runs a step of the caller (a callable taking the writer) after the
  // steps queued before it; at once when nothing is pending.
  template <class Fn>
  void then(Fn&& step);
  // Runs item(out, node, i) from i = 0 while i < count, each after the
  // steps the one before queued; an item answers the index of the next
  // (i + 1, or further to skip items that would write nothing). So a long
  // list keeps a few steps queued rather than those of all its sons (a
  // program of 5000 functions queued 15 000, 4 MB, at once). A plain
  // function: a step per son costs no allocation.
  using EachItem = int32_t (*)(CpppOutput& out, CpppAst* node, int32_t index);
  void writeEach(CpppAst* node, int32_t count, EachItem item);

  // --- line state ---
  // A writer on the same output with this one's suppress flag, indentation,
  // main file and nolines state; restoreFrom copies those four back.
  std::unique_ptr<CpppOutput> clone();
  void restoreFrom(const CpppOutput& other);
  // For a temporary writer whose text is pasted where `other` stands now:
  // it starts on other's line, with its main file and nolines state, so
  // that it catches up and synchronises as other would. writeRendered
  // pastes such a writer's text and takes its line state back, so that the
  // lines after the piece keep their mapping.
  void continueFrom(const CpppOutput& other);
  void writeRendered(CpppOutput& rendering);

  // --- output ---
  // Hands the buffered text to the stream.
  void flush();
  // The text of a temporary writer.
  const std::string& text();

  // --- fields ---
  CpppPosition currentPosition;       // the source line the text now stands on
  int32_t indentLevel = 0;            // indentation steps at a line's start
  bool lastBlank = false;             // the last character written was white space
  bool indentPending = true;          // a line has begun, its indentation not written
  const char* mainFile = nullptr;     // file of the first synchronised position (borrowed)
  int64_t lastMainLine = 0;           // last synchronised line of the main file
  int32_t statementMode = kStatementOrdinary;
  int32_t typeMode = 3;               // 1: type texts are not written (scanning writer)
  int32_t nolinesState = 0;           // 1 while a "#pragma save nolines" region is open
  bool outermostClassWritten = false; // the outermost class of a nest is being written
  bool implicitThis = true;           // member references go through "this->"
  bool referenceMemberWritten = false;// a name wrote a reference member
  bool dataMemberWritten = true;      // a name wrote a data member of the current object
  bool noConst = false;               // const qualifiers are not written
  std::ostream* stream = nullptr;     // where the text goes (null for a temporary writer)
  std::string declarator;             // the pending declarator while a type is written
  // Function types whose result a typedef names while a declaration is
  // written (writeResultTypedefs); each writes the name for its result.
  std::vector<std::pair<CpppTypeInfo*, std::string>> resultTypedefs;
  // Types that typedefs in front of a function name, written by those
  // names in its body (localTypedefs); shared by the body's renderings.
  std::shared_ptr<const std::unordered_map<CpppTypeInfo*, std::string>> namedTypes;
  std::vector<CpppTypeInfo*> localTypes;  // the types of a body's automatic variables (scanning writer)
  // The virtual functions' types whose calls cast to a typedef's name
  // (virtualCallTypedefs), by that name; shared like namedTypes.
  std::shared_ptr<const std::unordered_map<CpppTypeInfo*, std::string>> virtualCallTypes;
  std::string memberPrefix;           // the access path in front of member names
  mangling::ClassPath classNames;     // the classes being written, outermost first (tail shared)
  bool outsideAssembler = true;       // cleared while inline assembler is written
  bool lineMapping = true;            // string literals quoted, "%n" mapped
  bool signatureMode = false;         // a type is rendered for a signature
  bool firstParameter = true;         // the first son of a parameter list is written
  bool suppress = false;              // no synchronisation, no indentation
  CpppIdent returnedObject;           // the object the return being written returns
  const CpppAst* discardedValue = nullptr;  // the value of the expression statement being written
  CpppRefList hoisted;                // declarations collected by a scanning writer
  std::unordered_set<std::string> automaticNames;  // C names of the automatic variables of the function written
  std::unordered_map<std::string, int32_t> nextNameSuffix;  // per automatic name met twice, the first "__n" not tried
  bool holdLine = false;              // the blank-line catch-up writes nothing (a block's later declarations)
  // Variables with a constant initialiser that their statement pass
  // initialises (their declaration was held on an earlier line).
  std::unordered_set<const CpppAst*> heldInitialisations;
  CpppRefList nestedMemberFunctions;  // held until the outermost class ends

 private:
  struct Sink;
  // A step to do; plain fields only, so the drain copies steps as bytes.
  struct Step {
    enum Kind : uint8_t { Template, Node, Text, Raw, Char, NewLine, Indent, CatchUp, Sync, SyncNode, Call, Each };
    explicit Step(Kind k) : kind(k) {}
    Kind kind;
    bool atEnd = false;
    bool bare = false;       // Node: the operand needs no parentheses of its own
    unsigned char byte = 0;  // Char: the byte
    int32_t sonIndex = 0;
    // Template: the offset to go on from; Each: the count; Text, Raw and
    // Call: the slot of the text or the call.
    uint32_t offset = 0;
    CpppPosition position;
    CpppAst* node = nullptr;
    union {
      const char* templateText = nullptr;
      EachItem each;  // Each: the item; sonIndex its index, offset the count
    };
  };
  // A queued step of the caller: the callable stands in the slot's bytes,
  // or, when it is larger, on the heap with its address in them. move
  // takes it to other bytes (null: the bytes copy as they are), destroy
  // ends it (null: nothing to do). No invoke: the slot is free.
  struct Call {
    static constexpr size_t kBytes = 64;
    alignas(std::max_align_t) unsigned char bytes[kBytes];
    void (*invoke)(void* callable, CpppOutput& out) = nullptr;
    void (*move)(void* to, void* from) = nullptr;
    void (*destroy)(void* callable) = nullptr;
    Call() = default;
    Call(Call&& other) noexcept;
    Call& operator=(Call&&) = delete;
    ~Call() {
      if (invoke && destroy) destroy(bytes);
    }
  };
  struct Spare;
  CpppOutput(Sink* sink, bool ownsSink);
  // What finished temporary writers left, kept for the next ones.
  static std::vector<Spare>& spares();

  // True when a step must wait in the frame behind a pending son.
  bool mustQueue() const { return collecting_ && stack_.size() > frameBase_; }
  void queue(const Step& step);
  void run(const Step& step);
  void drain();
  // Runs the first step asked for outside a drain, then drains what it queued.
  void startDrain();
  void finishDrain();
  void queueText(uint8_t kind, const char* text, size_t length);
  uint32_t takeTextSlot();
  uint32_t takeCallSlot();
  void queueCall(uint32_t slot);
  void runCall(uint32_t slot);
  // Interprets the template from offset; stops behind a son escape, with
  // the rest queued after the son. The son index carries over.
  void interpret(const char* text, size_t offset, int32_t sonIndex, CpppAst* node);
  void put(char c);
  void putRaw(const char* text, size_t length);
  void writeTextNow(const char* text, size_t length);
  void syncPositionNow(const CpppPosition& position);
  void writeLineDirective(const CpppPosition& position);
  void newLineNow();
  void catchUpNow(CpppAst* node, bool atEnd);
  void writeIndentNow();
  void writeSonNow(CpppAst* node, bool bare);
  void runEachItem(CpppAst* node, int32_t index, int32_t count, EachItem item);

  Sink* sink_;
  bool ownsSink_;
  bool draining_ = false;
  bool collecting_ = false;
  bool bareRequest_ = false;  // the node being started may leave out its parentheses
  // Steps still to run, the next one last. Those from frameBase_ on are the
  // ones the running step queued, in their order; once it has run they are
  // turned round, so the first of them runs next.
  std::vector<Step> stack_;
  size_t frameBase_ = 0;
  std::vector<std::string> texts_;   // texts of queued Text and Raw steps, by slot
  std::vector<uint32_t> freeTexts_;  // slots of texts_ free for the next text
  std::vector<Call> calls_;          // queued steps of the caller, by slot
  std::vector<uint32_t> freeCalls_;  // slots of calls_ free for the next one
};

template <class Fn>
void CpppOutput::then(Fn&& step) {
  using Callable = std::decay_t<Fn>;
  if (!mustQueue()) {
    if (draining_) {
      step(*this);
    } else {
      startDrain();
      step(*this);
      finishDrain();
    }
    return;
  }
  const uint32_t slot = takeCallSlot();
  Call& call = calls_[slot];
  if constexpr (sizeof(Callable) <= Call::kBytes && alignof(Callable) <= alignof(std::max_align_t)) {
    new (call.bytes) Callable(std::forward<Fn>(step));
    call.invoke = [](void* callable, CpppOutput& out) { (*static_cast<Callable*>(callable))(out); };
    if constexpr (std::is_trivially_copyable_v<Callable>) {
      call.move = nullptr;
      call.destroy = nullptr;
    } else {
      call.move = [](void* to, void* from) {
        new (to) Callable(std::move(*static_cast<Callable*>(from)));
        static_cast<Callable*>(from)->~Callable();
      };
      call.destroy = [](void* callable) { static_cast<Callable*>(callable)->~Callable(); };
    }
  } else {
    Callable* held = new Callable(std::forward<Fn>(step));
    std::memcpy(call.bytes, &held, sizeof held);
    call.invoke = [](void* callable, CpppOutput& out) {
      Callable* c;
      std::memcpy(&c, callable, sizeof c);
      (*c)(out);
    };
    call.move = nullptr;
    call.destroy = [](void* callable) {
      Callable* c;
      std::memcpy(&c, callable, sizeof c);
      delete c;
    };
  }
  queueCall(slot);
}
