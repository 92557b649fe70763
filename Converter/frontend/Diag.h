// Diagnostics: every message of the translator is assembled in one
// collector, CpppDiag, through a one-word holder, CpppDiagSink (node,
// position, severity, code, text, in stream style) and finished by the
// endMessage manipulator. Finishing formats one line (position, severity
// word, code, " : ", text), writes it to the driver's stream, appends a
// MessageRecord to the library's message list, attaches the line to the
// translation listing, keeps the worst severity, and marks the offending
// node: erroneous in the syntax phase (its sons go), semantic-error in the
// semantic phase.
//
// While the hold flag is set, finished messages are kept back as one
// pending text; the caller then drops them (reset) or clears the flag and
// emits them as one message.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "Converter/frontend/Position.h"
#include "Converter/frontend/Tracked.h"

class CpppAst;

class CpppDiag : public CpppTracked {
 public:
  explicit CpppDiag(std::ostream& out) : sink(&out) {}
  void reset();

  static constexpr std::size_t kTextLimit = 1023;  // characters kept per message

  std::ostream* sink;             // the driver's output stream
  int32_t worst = 0;              // highest severity emitted so far
  bool semanticPhase = false;     // false: syntax phase
  CpppAst* node = nullptr;        // the node the message is about (EMPTY: none)
  CpppPosition position;          // empty when none
  int32_t severity = 0;           // 0 unset, 1 note, 2 warning, 3 error, 4 fatal
  std::string text;               // the message text, at most kTextLimit characters
  bool textStarted = false;       // a text stream was made for this message
  bool hold = false;              // finished messages are held back
  int32_t number = 0;             // catalogue number
  std::string codeText;           // printed after the severity word
};

class CpppDiagSink {
 public:
  using Manipulator = CpppDiagSink& (*)(CpppDiagSink&);

  CpppDiagSink() = default;
  explicit CpppDiagSink(CpppDiag* diag) : diag_(diag) {}

  CpppDiagSink& open(std::ostream& out);
  CpppDiagSink& appendText(const std::string& text);
  CpppDiagSink& atPosition(const CpppPosition& position);
  CpppDiagSink& atNode(CpppAst* node);
  CpppDiagSink& atNode(CpppAst* node, int32_t severity) { return atNode(node).setSeverity(severity); }
  CpppDiagSink& setSeverity(int32_t severity);
  CpppDiagSink& setCode(const std::string& code, int32_t number);
  CpppDiagSink& apply(Manipulator manipulator) { return manipulator(*this); }
  CpppDiagSink& setPhase(int32_t stage);
  CpppDiagSink& setFatal(bool flag);
  CpppDiagSink& reset();
  CpppDiagSink& emit();
  int32_t worstSeverity() const;

  CpppDiagSink& operator<<(const std::string& text) { return appendText(text); }
  CpppDiagSink& operator<<(const char* text) { return appendText(text ? text : ""); }
  template <class T>
  CpppDiagSink& operator<<(const T& value) {  // numbers and anything a stream writes
    std::ostringstream text;
    text << value;
    return appendText(text.str());
  }
  CpppDiagSink& operator<<(Manipulator manipulator) { return manipulator(*this); }

  CpppDiag* diag() const { return diag_; }

 private:
  CpppDiag* live() const;  // the collector, when it exists and is registered
  CpppDiag* diag_ = nullptr;
};

// The manipulator that finishes a message.
CpppDiagSink& endMessage(CpppDiagSink& sink);

// The severity word with its trailing blank ("error " for unknown values).
const char* severityWord(int32_t severity);
