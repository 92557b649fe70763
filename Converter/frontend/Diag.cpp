// The diagnostic collector; see Diag.h.
#include "Converter/frontend/Diag.h"

#include <algorithm>
#include <new>
#include <ostream>
#include <sstream>
#include <string_view>

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/Library.h"

// Assembles a message in a collector piece by piece and sends it out in one go. The sink's setters
// fill fields and return the sink, so they chain, and without a live collector they do nothing.
// Messages end in endMessage, which either adds a separator to held text or calls emit; emit
// prints, lists and records the line, marks the node and then resets the collector. That reset
// leaves the worst severity, the phase and the hold flag as they are, since they span messages.
void CpppDiag::reset() {
  text.clear();
  textStarted = false;
  node = EMPTY;
  position = CpppPosition();
  severity = 0;
}

const char* severityWord(int32_t severity) {
  switch (severity) {
    case 1: return "note ";
    case 2: return "warning ";
    case 4: return "fatal ";
    default: return "error ";
  }
}

CpppDiag* CpppDiagSink::live() const { return CpppRegistry::isLive(diag_) ? diag_ : nullptr; }

CpppDiagSink& CpppDiagSink::open(std::ostream& out) {
  diag_ = new (std::nothrow) CpppDiag(out);
  if (diag_) diag_->reset();
  return *this;
}

CpppDiagSink& CpppDiagSink::appendText(const std::string& text) {
  if (CpppDiag* d = live()) {
    d->textStarted = true;
    // The inner minimum keeps the unsigned subtraction from wrapping. With 1000 characters held
    // there is room for 23, so a piece of 40 gives its first 23 and the rest is dropped.
    std::size_t room = CpppDiag::kTextLimit - std::min(d->text.size(), CpppDiag::kTextLimit);
    d->text.append(text, 0, std::min(room, text.size()));
  }
  return *this;
}

CpppDiagSink& CpppDiagSink::atPosition(const CpppPosition& position) {
  if (CpppDiag* d = live()) d->position = position;
  return *this;
}

CpppDiagSink& CpppDiagSink::atNode(CpppAst* node) {
  if (CpppDiag* d = live()) {
    d->node = node ? node : EMPTY;
    // An explicit position wins whether it is set before or after the node; the node's start only
    // fills an empty one.
    if (d->position.empty() && node && node != EMPTY) d->position = node->beginPosition();
  }
  return *this;
}

CpppDiagSink& CpppDiagSink::setSeverity(int32_t severity) {
  if (CpppDiag* d = live()) d->severity = severity;
  return *this;
}

CpppDiagSink& CpppDiagSink::setCode(const std::string& code, int32_t number) {
  if (CpppDiag* d = live()) {
    d->codeText = code;
    d->number = number;
  }
  return *this;
}

CpppDiagSink& CpppDiagSink::setPhase(int32_t stage) {
  if (CpppDiag* d = live()) {
    if (stage == 1) d->semanticPhase = false;
    if (stage == 2) d->semanticPhase = true;
  }
  return *this;
}

// Sets the hold flag and not the severity; worstSeverity then answers 5, by which endMessage knows
// to hold the text back.
CpppDiagSink& CpppDiagSink::setFatal(bool flag) {
  if (CpppDiag* d = live()) d->hold = flag;
  return *this;
}

CpppDiagSink& CpppDiagSink::reset() {
  if (CpppDiag* d = live()) d->reset();
  return *this;
}

int32_t CpppDiagSink::worstSeverity() const {
  CpppDiag* d = live();
  if (!d) return 0;
  return d->hold ? 5 : d->worst;
}

CpppDiagSink& endMessage(CpppDiagSink& sink) {
  if (sink.worstSeverity() == 5) return sink.appendText("\n");
  return sink.emit();
}

CpppDiagSink& CpppDiagSink::emit() {
  CpppDiag* d = live();
  if (!d || !d->textStarted) return *this;
  // Held messages end in the newline that separated them.
  while (!d->text.empty() && d->text.back() == '\n') d->text.pop_back();
  if (d->text.empty()) {
    d->reset();
    return *this;
  }

  std::ostringstream line;
  if (!d->position.empty())
    d->position.print(line);
  else
    CpppPosition::mostRecent().print(line);
  line << ' ';
  // An unset severity becomes an error here, before the word is chosen and before the node is
  // judged for marking.
  if (d->severity == 0) d->severity = 3;
  // A message without a code (a syntax error, a refusal of our own) leaves
  // no empty field for it: "error : text", not "error  : text".
  const std::string_view word = severityWord(d->severity);
  int32_t number = d->number;
  if (!d->codeText.empty()) {
    line << word << d->codeText;
    d->codeText.clear();
  } else {
    line << word.substr(0, word.size() - 1);
  }
  // The number belongs to this message only; a later message without a
  // catalogue number must not record it again.
  d->number = 0;
  line << " : " << d->text;

  *d->sink << line.str() << '\n' << std::flush;

  CpppFrontendState& state = cpppState();
  // A message without a position of its own stays out of the listing; the most recent position
  // serves the printed line alone.
  if (!d->position.empty() && state.listing) state.listing->addMessage(d->position, line.str());
  if (d->severity > d->worst) d->worst = d->severity;

  MessageRecord record;
  bool isError = d->severity == 3 || d->severity == 4;
  record.kind = isError ? 1 : (d->severity == 1 || d->severity == 2 ? 0 : 2);
  record.file = d->position.empty() || !d->position.file() ? "" : d->position.file();
  record.line = d->position.empty() ? 0 : d->position.line();
  record.number = number;
  record.text = d->text;
  record.shown = true;
  state.messages.push_back(std::move(record));

  // Notes and warnings leave the node unmarked. For the rest the registry is asked first, as the
  // node may be gone since atNode stored it.
  bool marks = d->severity < 1 || d->severity > 2;
  if (marks && d->node && d->node != EMPTY && CpppRegistry::isLive(d->node)) {
    if (d->semanticPhase)
      d->node->markSemError();
    else
      d->node->markError();
    state.translationError = true;
  }
  d->reset();
  return *this;
}
