// The writer core: the work stack that stands in for recursion over the
// tree, the template interpreter, the low-level writers, line
// synchronisation and blank-line catch-up, and the process-wide state.
//
// A step is one thing to do: run a template from an offset, write a node,
// write a text, synchronise, or a step of the caller. The drain loop pops
// a step, runs it, and turns the steps it queued on top of the stack (its
// frame) round, so they run in their order before the rest. A step asked
// for while the frame is empty runs at once, so a node's text before its
// first son costs no queueing.
#include "Converter/output/CWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <ostream>

#include "Converter/frontend/Library.h"
#include "Converter/frontend/ParserNodes.h"

namespace {

// The buffer is handed to the stream once it holds this much.
constexpr size_t kFlushSize = 64 * 1024;
// The longest gap the blank-line catch-up fills with blank lines; a longer
// one gets a line directive.
constexpr int64_t kCatchUpBlankLines = 16;

// The largest step vector and the most text and call slots kept for the
// next temporary writer.
constexpr size_t kKeptSteps = 256;
constexpr size_t kKeptSlots = 64;

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool sameFile(const char* a, const char* b) { return a && b && (a == b || std::strcmp(a, b) == 0); }

// A '*' right behind a '/' (a division by a dereferenced reference
// member, "a/ *(this->r)") would open a comment: a blank goes between.
void separateFromSlash(std::string& buffer, char next) {
  if (next == '*' && !buffer.empty() && buffer.back() == '/') buffer.push_back(' ');
}

}  // namespace

CpppOutputState& cpppOutputState() {
  static CpppOutputState state;
  return state;
}

void resetOutputState() {
  cpppOutputState() = CpppOutputState();
  CpppParserNodes::usesAsm = false;
  CpppParserNodes::usesNewDelete = false;
}

struct CpppOutput::Sink {
  std::ostream* stream = nullptr;
  std::string buffer;
  bool flushedAtLineStart = true;  // the text handed to the stream ends a line (or indentation)
};


CpppOutput::Call::Call(Call&& other) noexcept
    : invoke(other.invoke), move(other.move), destroy(other.destroy) {
  if (!invoke) return;
  if (move) {
    move(bytes, other.bytes);
  } else {
    std::memcpy(bytes, other.bytes, kBytes);
  }
  other.invoke = nullptr;
}

CpppOutput::CpppOutput(std::ostream& out) : CpppOutput(new Sink, true) {
  sink_->stream = &out;
  stream = &out;
}

// What a finished temporary writer leaves to the next one.
struct CpppOutput::Spare {
  std::unique_ptr<Sink> sink;
  std::vector<Step> stack;
  std::vector<std::string> texts;
  std::vector<uint32_t> freeTexts;
  std::vector<Call> calls;
  std::vector<uint32_t> freeCalls;
};

std::vector<CpppOutput::Spare>& CpppOutput::spares() {
  static thread_local std::vector<Spare> spare;
  return spare;
}

// A temporary writer takes the buffer, step vector and slots a finished
// one left: writers made for one parameter or type each grew theirs from
// nothing.
CpppOutput::CpppOutput() : CpppOutput(nullptr, true) {
  std::vector<Spare>& pool = spares();
  if (pool.empty()) {
    sink_ = new Sink;
    return;
  }
  Spare& spare = pool.back();
  sink_ = spare.sink.release();
  stack_ = std::move(spare.stack);
  texts_ = std::move(spare.texts);
  freeTexts_ = std::move(spare.freeTexts);
  calls_ = std::move(spare.calls);
  freeCalls_ = std::move(spare.freeCalls);
  pool.pop_back();
}

CpppOutput::CpppOutput(Sink* sink, bool ownsSink) : sink_(sink), ownsSink_(ownsSink) {}

CpppOutput::~CpppOutput() {
  if (!ownsSink_) return;
  if (sink_->stream) {
    flush();
    delete sink_;
    return;
  }
  // Kept only when nothing waits in them and they are not large.
  const bool idle = stack_.empty() && freeTexts_.size() == texts_.size() && freeCalls_.size() == calls_.size();
  if (!idle || stack_.capacity() > kKeptSteps || texts_.size() > kKeptSlots || calls_.size() > kKeptSlots) {
    delete sink_;
    return;
  }
  sink_->buffer.clear();
  sink_->flushedAtLineStart = true;
  spares().push_back(Spare{std::unique_ptr<Sink>(sink_), std::move(stack_), std::move(texts_), std::move(freeTexts_), std::move(calls_),
                           std::move(freeCalls_)});
}

void CpppOutput::flush() {
  if (sink_->stream && !sink_->buffer.empty()) {
    sink_->flushedAtLineStart = atLineStart();
    sink_->stream->write(sink_->buffer.data(), static_cast<std::streamsize>(sink_->buffer.size()));
    sink_->buffer.clear();
  }
}

const std::string& CpppOutput::text() { return sink_->buffer; }

bool CpppOutput::atLineStart() const {
  const std::string& buffer = sink_->buffer;
  for (size_t i = buffer.size(); i > 0; --i) {
    if (buffer[i - 1] == ' ') continue;
    return buffer[i - 1] == '\n';
  }
  return sink_->flushedAtLineStart;
}

// ---------------------------------------------------------------- the work stack

void CpppOutput::startDrain() {
  draining_ = collecting_ = true;
  frameBase_ = stack_.size();
}

void CpppOutput::finishDrain() {
  drain();
  draining_ = collecting_ = false;
  frameBase_ = 0;
}

void CpppOutput::queue(const Step& step) {
  if (!draining_) {
    startDrain();
    run(step);
    finishDrain();
    return;
  }
  if (mustQueue() || step.kind == Step::Node) {
    stack_.push_back(step);
    return;
  }
  run(step);
}

// The step is taken off the stack before it runs: what it queues goes on
// top, and is turned round behind it into the order of running.
void CpppOutput::drain() {
  static_assert(std::is_trivially_copyable_v<Step>, "steps are copied as bytes");
  std::reverse(stack_.begin() + static_cast<std::ptrdiff_t>(frameBase_), stack_.end());
  while (!stack_.empty()) {
    const Step step = stack_.back();
    stack_.pop_back();
    frameBase_ = stack_.size();
    run(step);
    std::reverse(stack_.begin() + static_cast<std::ptrdiff_t>(frameBase_), stack_.end());
  }
}

// A slot of `slots` for the next queued item: a freed one, else a new one.
template <class Slots>
static uint32_t TakeSlot(std::vector<uint32_t>& freed, Slots& slots) {
  if (!freed.empty()) {
    uint32_t slot = freed.back();
    freed.pop_back();
    return slot;
  }
  slots.emplace_back();
  return static_cast<uint32_t>(slots.size() - 1);
}

uint32_t CpppOutput::takeTextSlot() { return TakeSlot(freeTexts_, texts_); }

uint32_t CpppOutput::takeCallSlot() { return TakeSlot(freeCalls_, calls_); }

void CpppOutput::queueCall(uint32_t slot) {
  Step step(Step::Call);
  step.offset = slot;
  stack_.push_back(step);
}

// The call leaves its slot before it runs: it may queue calls of its own.
void CpppOutput::runCall(uint32_t slot) {
  Call call(std::move(calls_[slot]));
  freeCalls_.push_back(slot);
  call.invoke(call.bytes, *this);
}

void CpppOutput::run(const Step& step) {
  switch (step.kind) {
    case Step::Template: interpret(step.templateText, step.offset, step.sonIndex, step.node); break;
    case Step::Node: writeSonNow(step.node, step.bare); break;
    case Step::Text:
      writeTextNow(texts_[step.offset].data(), texts_[step.offset].size());
      freeTexts_.push_back(step.offset);
      break;
    case Step::Raw:
      putRaw(texts_[step.offset].data(), texts_[step.offset].size());
      freeTexts_.push_back(step.offset);
      break;
    case Step::Char:
      appendCharEscape(sink_->buffer, step.byte);
      lastBlank = indentPending = false;
      break;
    case Step::NewLine: newLineNow(); break;
    case Step::Indent: writeIndentNow(); break;
    case Step::CatchUp: catchUpNow(step.node, step.atEnd); break;
    case Step::Sync: syncPositionNow(step.position); break;
    case Step::SyncNode: {
      CpppAst* node = step.node;
      if (node != EMPTY && !node->beginPosition().empty()) {
        syncPositionNow(node->beginPosition());
        break;
      }
      CpppOutputState& state = cpppOutputState();
      state.generatedPosition.nextLine();
      if (node != EMPTY) {
        node->beginPos = state.generatedPosition;
        node->endPos = state.generatedPosition;
      }
      syncPositionNow(state.generatedPosition);
      break;
    }
    case Step::Call: runCall(step.offset); break;
    case Step::Each: runEachItem(step.node, step.sonIndex, static_cast<int32_t>(step.offset), step.each); break;
  }
}

// The bare request holds only while the node starts: a node that does not
// take it leaves it to no other.
void CpppOutput::writeSonNow(CpppAst* node, bool bare) {
  if (!node || node->error || node->semError) return;
  bareRequest_ = bare;
  node->cOutputNode(*this);
  bareRequest_ = false;
}

bool CpppOutput::takeBareRequest() {
  bool bare = bareRequest_;
  bareRequest_ = false;
  return bare;
}

// ---------------------------------------------------------------- the public steps

void CpppOutput::writeTemplate(const char* text, CpppAst* node) {
  Step step(Step::Template);
  step.templateText = text ? text : "";
  step.node = node ? node : EMPTY;
  if (step.node != EMPTY && step.node->error) step.templateText = " *ERROR* ";
  // The catch-up to the node comes before anything of the template.
  Step catchUpStep(Step::CatchUp);
  catchUpStep.node = step.node;
  queue(catchUpStep);
  queue(step);
}

void CpppOutput::writeNode(CpppAst* node) { writeOperand(node, false); }

void CpppOutput::writeOperand(CpppAst* node, bool bare) {
  Step step(Step::Node);
  step.node = node;
  step.bare = bare;
  queue(step);
}

void CpppOutput::writeText(const char* text) {
  if (!text) return;
  queueText(Step::Text, text, std::strlen(text));
}

void CpppOutput::writeText(const std::string& text) { queueText(Step::Text, text.data(), text.size()); }

void CpppOutput::writeText(std::string_view text) { queueText(Step::Text, text.data(), text.size()); }

void CpppOutput::writeRaw(const std::string& text) { queueText(Step::Raw, text.data(), text.size()); }

// A text waits in a slot of the writer's texts while sons are pending.
void CpppOutput::queueText(uint8_t kind, const char* text, size_t length) {
  if (mustQueue()) {
    Step step(static_cast<Step::Kind>(kind));
    step.offset = takeTextSlot();
    texts_[step.offset].assign(text, length);
    stack_.push_back(step);
    return;
  }
  if (kind == Step::Raw) {
    putRaw(text, length);
  } else {
    writeTextNow(text, length);
  }
}

void CpppOutput::writeChar(unsigned char byte) {
  Step step(Step::Char);
  step.byte = byte;
  queue(step);
}

void CpppOutput::writeInt(int32_t value) { writeLong(value); }

void CpppOutput::writeLong(int64_t value) { writeText(std::to_string(value)); }

void CpppOutput::writeUnsigned(uint64_t value) { writeText(std::to_string(value)); }

void CpppOutput::writeDouble(double value) { writeText(cFloatingConstant(value)); }

void CpppOutput::newLine() { queue(Step(Step::NewLine)); }

void CpppOutput::writeIndent() { queue(Step(Step::Indent)); }

void CpppOutput::catchUp(CpppAst* node, bool atEnd) {
  Step step(Step::CatchUp);
  step.node = node ? node : EMPTY;
  step.atEnd = atEnd;
  queue(step);
}

void CpppOutput::syncPosition(const CpppPosition& position) {
  Step step(Step::Sync);
  step.position = position;
  queue(step);
}

void CpppOutput::syncToNode(CpppAst* node) {
  Step step(Step::SyncNode);
  step.node = node ? node : EMPTY;
  queue(step);
}

void CpppOutput::writeEach(CpppAst* node, int32_t count, EachItem item) {
  if (count <= 0) return;
  Step step(Step::Each);
  step.node = node;
  step.sonIndex = 0;
  step.offset = static_cast<uint32_t>(count);
  step.each = item;
  queue(step);
}

// The step of item `index` runs the item, then puts the step of the next
// one behind the steps the item queued. That goes into the frame even when
// the item queued nothing, so that a run of such items is a loop of the
// drain, not a recursion.
void CpppOutput::runEachItem(CpppAst* node, int32_t index, int32_t count, EachItem item) {
  int32_t following = item(*this, node, index);
  if (following >= count) return;
  Step next(Step::Each);
  next.node = node;
  next.sonIndex = following;
  next.offset = static_cast<uint32_t>(count);
  next.each = item;
  stack_.push_back(next);
}

std::string CpppOutput::generatedCodeSyncText() {
  CpppOutput rendering;
  rendering.mainFile = mainFile;
  rendering.nolinesState = nolinesState;
  rendering.syncToNode(EMPTY);
  std::string text = rendering.text();
  // The region the generated text opened stays open in this writer.
  then([state = rendering.nolinesState](CpppOutput& out) { out.nolinesState = state; });
  return text;
}

std::unique_ptr<CpppOutput> CpppOutput::clone() {
  std::unique_ptr<CpppOutput> copy(new CpppOutput(sink_, false));
  copy->stream = stream;
  copy->restoreFrom(*this);
  return copy;
}

void CpppOutput::restoreFrom(const CpppOutput& other) {
  suppress = other.suppress;
  indentLevel = other.indentLevel;
  mainFile = other.mainFile;
  nolinesState = other.nolinesState;
}

void CpppOutput::continueFrom(const CpppOutput& other) {
  currentPosition = other.currentPosition;
  mainFile = other.mainFile;
  lastMainLine = other.lastMainLine;
  nolinesState = other.nolinesState;
  lastBlank = other.lastBlank;
  indentPending = other.indentPending;
}

void CpppOutput::writeRendered(CpppOutput& rendering) {
  writeRaw(rendering.text());
  const CpppPosition position = rendering.currentPosition;
  const char* file = rendering.mainFile;
  const int64_t line = rendering.lastMainLine;
  const int32_t nolines = rendering.nolinesState;
  const bool blank = rendering.lastBlank;
  const bool pending = rendering.indentPending;
  then([=](CpppOutput& o) {
    o.currentPosition = position;
    if (!o.mainFile) o.mainFile = file;
    o.lastMainLine = line;
    o.nolinesState = nolines;
    o.lastBlank = blank;
    o.indentPending = pending;
  });
}

// ---------------------------------------------------------------- templates

void CpppOutput::interpret(const char* text, size_t offset, int32_t sonIndex, CpppAst* node) {
  for (size_t i = offset; text[i]; ++i) {
    char c = text[i];
    if (c != '%') {
      if (isWhite(c) && lastBlank) continue;
      if (indentPending) writeIndentNow();
      separateFromSlash(sink_->buffer, c);
      put(c);
      indentPending = false;
      lastBlank = isWhite(c);
      continue;
    }
    char escape = text[++i];
    if (!escape) return;
    if ((escape >= '0' && escape <= '9') || escape == 'i') {
      if (escape != 'i') sonIndex = escape - '0';
      if (sonIndex < node->sonCount()) {
        // The son first, then the rest of this template.
        Step son(Step::Node);
        son.node = node->son(sonIndex);
        stack_.push_back(son);
        if (text[i + 1]) {
          Step rest(Step::Template);
          rest.templateText = text;
          rest.offset = static_cast<uint32_t>(i + 1);
          rest.sonIndex = sonIndex;
          rest.node = node;
          stack_.push_back(rest);
        }
        return;
      }
      if (std::ostream* out = cpppVerbose())
        *out << "OUTERR: attempt to output son " << sonIndex << " of " << node->kindName << '\n';
      continue;
    }
    switch (escape) {
      case 't': ++indentLevel; break;
      case 'T': --indentLevel; break;
      case 'n': newLineNow(); break;
      case 'I':
        if (indentPending) writeIndentNow();
        break;
      case 'e': syncPositionNow(node->beginPosition()); break;
      case '$': writeTextNow("_", 1); break;
      default: break;  // an unknown escape is dropped with its percent sign
    }
  }
}

// ---------------------------------------------------------------- characters

void CpppOutput::put(char c) {
  sink_->buffer.push_back(c);
  if (sink_->stream && sink_->buffer.size() >= kFlushSize) flush();
}

void CpppOutput::putRaw(const char* text, size_t length) {
  sink_->buffer.append(text, length);
  if (sink_->stream && sink_->buffer.size() >= kFlushSize) flush();
}

void appendCharEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case 10: out += "\\n"; return;
    case 9: out += "\\t"; return;
    case 8: out += "\\b"; return;
    case 13: out += "\\r"; return;
    case 12: out += "\\f"; return;
    default: break;
  }
  if (byte >= 32 && byte <= 126) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  char octal[4] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                   static_cast<char>('0' + (byte & 7))};
  out.append(octal, 4);
}

// The allocation functions of lowered new and delete expressions are the C
// library's.
static const char* allocationName(const char* text, size_t length) {
  if (length < 11 || text[0] != 'o') return nullptr;  // every text goes through here
  auto is = [&](const char* name) { return length == std::strlen(name) && std::memcmp(text, name, length) == 0; };
  if (is("operatornew") || is("operatornew_array")) return "malloc";
  if (is("operatordelete") || is("operatordelete_array")) return "free";
  return nullptr;
}

// Whether the eight bytes at `text` are all printable (32 to 126). A byte
// below 32 borrows into its top bit when 32 is taken from it; a byte above
// 126 sets its top bit when 1 is added (or has it set already). A false
// answer only sends the bytes through the test of one at a time.
static bool allPrintable(const char* text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  uint64_t word;
  std::memcpy(&word, text, sizeof word);
  const uint64_t below = (word - 32 * kOnes) & ~word & kTops;
  const uint64_t above = ((word + kOnes) | word) & kTops;
  return (below | above) == 0;
}

void CpppOutput::writeTextNow(const char* text, size_t length) {
  if (indentPending) writeIndentNow();
  if (length > 0) separateFromSlash(sink_->buffer, text[0]);
  if (const char* name = allocationName(text, length)) {
    putRaw(name, std::strlen(name));
  } else {
    // Runs of printable characters are appended whole: a character at a
    // time was the largest cost of the writer itself (callgrind). The run
    // is found eight bytes at a time while none of them needs an escape.
    size_t i = 0;
    while (i < length) {
      size_t start = i;
      while (i + 8 <= length && allPrintable(text + i)) i += 8;
      while (i < length && static_cast<unsigned char>(text[i]) >= 32 && static_cast<unsigned char>(text[i]) <= 126) ++i;
      if (i > start) sink_->buffer.append(text + start, i - start);
      if (i < length) appendCharEscape(sink_->buffer, static_cast<unsigned char>(text[i++]));
    }
    if (sink_->stream && sink_->buffer.size() >= kFlushSize) flush();
  }
  lastBlank = indentPending = false;
}

std::string cFloatingConstant(double value) {
  if (std::isnan(value)) return "(0.0/0.0)";
  if (std::isinf(value)) return value > 0 ? "(1.0/0.0)" : "(-1.0/0.0)";
  char text[64];
  // The shortest text that reads back as the same double.
  auto result = std::to_chars(text, text + sizeof text, value);
  std::string out(text, result.ptr);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// ---------------------------------------------------------------- lines

void CpppOutput::writeIndentNow() {
  if (!suppress)
    for (int32_t i = 0; i < indentLevel; ++i) putRaw("    ", 4);
  lastBlank = indentPending = false;
}

void CpppOutput::newLineNow() {
  const CpppOutputOptions& options = cpppOutputState().options;
  bool write = (!options.lds && nolinesState == 1) || !lineMapping || (!suppress && options.strip);
  if (!write) return;
  put('\n');
  currentPosition.nextLine();
  lastBlank = false;
  indentPending = true;
}

void CpppOutput::catchUpNow(CpppAst* node, bool atEnd) {
  if (cpppOutputState().options.strip || currentPosition.empty() || holdLine) return;
  const CpppPosition& target = atEnd ? node->endPosition() : node->beginPosition();
  if (target.empty() || !sameFile(target.file(), currentPosition.file())) return;
  int64_t difference = target.line() - currentPosition.line();
  if (difference <= 0) return;
  if (difference <= kCatchUpBlankLines) {
    sink_->buffer.append(static_cast<size_t>(difference), '\n');
  } else {
    // A long gap (a "#line" far ahead, say) is a line directive, so the C
    // file does not grow with the line number.
    writeLineDirective(target);
  }
  writeIndentNow();
  lastBlank = true;
  indentPending = false;
  currentPosition = target;
}

// The file name of a line directive, with '\' and '"' escaped.
static void putDirectiveFile(std::string& out, const char* file) {
  out.push_back('"');
  for (const char* p = file ? file : ""; *p; ++p) {
    if (*p == '\\' || *p == '"') out.push_back('\\');
    out.push_back(*p);
  }
  out.push_back('"');
}

// "\n#line N "FILE" /0\n" (without the /0 under -LDS): the next line is
// line N of FILE.
void CpppOutput::writeLineDirective(const CpppPosition& position) {
  std::string& out = sink_->buffer;
  out += "\n#line ";
  out += std::to_string(position.line());
  out += ' ';
  putDirectiveFile(out, position.file());
  out += cpppOutputState().options.lds ? " \n" : " /0\n";
}

void CpppOutput::syncPositionNow(const CpppPosition& position) {
  CpppOutputState& state = cpppOutputState();
  const CpppOutputOptions& options = state.options;
  if (options.strip || suppress || position.empty() || position == currentPosition) return;
  bool generated = sameFile(position.file(), mainFile) && position.line() >= state.generatedThreshold;
  std::string& out = sink_->buffer;
  bool directive = true;
  if (!options.lds) {
    bool included = options.noDebugIncluded && mainFile && !currentPosition.empty() &&
                    !sameFile(position.file(), mainFile);
    if (included || generated) {
      if (nolinesState != 1) {
        out += "\n#pragma save nolines\n";
        nolinesState = 1;
      }
    } else if (nolinesState == 1) {
      out += "\n#pragma restore\n";
      nolinesState = 0;
    }
    if (nolinesState == 1 && options.noDummyLocations) directive = false;
  }
  if (directive) {
    if (options.zeroLines && generated) {
      out += "\n#line 0\n";
    } else if (!currentPosition.empty() && sameFile(position.file(), currentPosition.file()) &&
               position.line() == currentPosition.line() + 1) {
      out += '\n';
    } else {
      writeLineDirective(position);
    }
  }
  currentPosition = position;
  if (!mainFile) mainFile = position.file();
  if (sameFile(position.file(), mainFile)) lastMainLine = position.line();
  writeIndentNow();
  lastBlank = true;
  indentPending = false;
  if (sink_->stream && out.size() >= kFlushSize) flush();
}
