// The parse sequence around the engine: the token buffer is made on first
// use and reset by every begin; contexts 1 (outermost) and 2 (file scope)
// are entered by begin and left by end.
#include "Converter/frontend/Parser.h"

#include <memory>
#include <new>

#include "Converter/frontend/CellPool.h"
#include "Converter/frontend/DeclContext.h"
#include "Converter/frontend/Fault.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/ParserEngine.h"
#include "Converter/frontend/ParserNodes.h"
#include "Converter/frontend/Scanner.h"
#include "Converter/frontend/TokenBuffer.h"

namespace {

constexpr uint32_t kParseSerialBase = 0x10000;

struct Session {
  std::unique_ptr<CpppTokenBuffer> buffer;
  CpppDiagSink sink;
  bool open = false;
  bool outOfMemory = false;         // the parse was abandoned for memory
  std::size_t exhaustedAtBegin = 0;  // CpppNodeCells::exhaustedTakes then
};

Session& session() {
  static Session s;
  return s;
}

void prepare(CpppDiagSink sink) {
  Session& s = session();
  s.sink = sink;
  s.sink.setPhase(1);
  cpppState().parseSink = s.sink;
  // Nodes of every parse are numbered from the same base, so a file's
  // stable dump is the same whatever was parsed before it.
  cpppState().nextSerial = kParseSerialBase;
  // The shared operator names are made without a position: a node takes
  // the current token's, which may still be the last unit's.
  cpppState().tokenPosition = CpppPosition();
  CpppParser::makeOperatorNames();
  CpppParser::tokenBuffer().reset();
  CpppEngine::clearRoot();
  cpppState().privateNameCounter = 0;
  cpppState().hooks.reportSyntaxError = &CpppParser::reportSyntaxError;
  CpppDecl::reset();
  CpppDecl::enterNewContext(1);
  CpppDecl::enterNewContext(2);
  s.open = true;
  s.outOfMemory = false;
  s.exhaustedAtBegin = CpppNodeCells::exhaustedTakes();
}

}  // namespace

CpppTokenBuffer& CpppParser::tokenBuffer() {
  Session& s = session();
  if (!s.buffer) s.buffer = std::make_unique<CpppTokenBuffer>();
  return *s.buffer;
}

bool CpppParser::begin(CpppDiagSink sink, const char* fileName, int descriptor) {
  prepare(sink);
  if (CpppScanner::openScannerInput(fileName, descriptor)) return true;
  CpppDiagSink report = session().sink;
  report.setSeverity(3);
  report << "Cannot read the source file '" << (fileName ? fileName : "") << "'" << endMessage;
  cpppState().translationError = true;
  session().open = false;
  return false;
}

void CpppParser::beginText(CpppDiagSink sink, const std::string& text, const char* fileName) {
  prepare(sink);
  CpppScanner::openText(text, fileName);
}

int CpppParser::parse() {
  Session& s = session();
  if (!s.open) return 1;
  int result = 1;
  std::string internal;
  try {
    result = CpppEngine::run(tokenBuffer(), s.sink);
  } catch (const CppComp::InternalError& fault) {
    internal = std::string("Internal error: ") + fault.what();
  } catch (const std::bad_alloc&) {
    internal = "Internal error: out of memory";
    s.outOfMemory = true;
  }
  if (!internal.empty()) {
    CpppDiagSink report = s.sink;
    report.setSeverity(3);
    report.atPosition(CpppScanner::currentSourcePosition());
    report << internal << endMessage;
    cpppState().translationError = true;
    return 1;
  }
  // An internal fault (a token over the scanner's limit, a record index
  // below 0) abandoned the parse: it is a diagnostic, not the end.
  const std::string& fault = tokenBuffer().fault();
  if (!fault.empty()) {
    CpppDiagSink report = s.sink;
    report.setSeverity(3);
    report.atPosition(CpppScanner::currentSourcePosition());
    report << fault << endMessage;
    cpppState().translationError = true;
    result = 1;
  }
  return result;
}

bool CpppParser::ranOutOfMemory() {
  const Session& s = session();
  return s.outOfMemory || CpppNodeCells::exhaustedTakes() != s.exhaustedAtBegin;
}

void CpppParser::end() {
  CpppScanner::closeInput();
  CpppDecl::leaveContext();
  CpppDecl::leaveContext();
  // The contexts, bindings and pair tables serve the parse alone: emptied
  // now, their memory serves the semantic pass and the C writer instead of
  // staying to the next parse (3.7 MB of the peak of 10k lines of overload
  // sets). The name nodes' recorded contexts are never read after it.
  CpppDecl::reset();
  cpppState().hooks.reportSyntaxError = nullptr;
  cpppState().parseSink = CpppDiagSink();
  session().open = false;
}

static int finish(CpppParser& holder) {
  int result = CpppParser::parse();
  CpppParser::end();
  if (result == 0) holder.root = CpppEngine::root();
  return result;
}

int CpppParser::parseFile(CpppParser& holder, CpppDiagSink sink, const char* fileName, int descriptor) {
  if (!begin(sink, fileName, descriptor)) {
    end();
    return 1;
  }
  return finish(holder);
}

int CpppParser::parseText(CpppParser& holder, CpppDiagSink sink, const std::string& text, const char* fileName) {
  beginText(sink, text, fileName);
  return finish(holder);
}
