// The automaton over the packed tables (ParserTables.h). Both stacks are
// vectors that grow as the parse needs: entry 0 holds a copy of the start
// state and is never popped, and a parse holds at most kStackLimit states
// (ordinary firmware code, an else-if chain of 30 branches or 70 member
// initialisers, needs more than 150). Each step looks at the
// top state: a reduce-only state reduces its rule at once; a full state
// reads a lookahead when it shifts anything, walks its descending shift list
// and shifts on a match; otherwise a state with a default reduction reduces
// (its default rule, or the rule its exception pairs give for the
// lookahead), and a state without one has a syntax error. The forced-error
// rule 1 is a syntax error too; reducing rule 0 accepts.
//
// Error recovery counts down from 3 after an error: each shift lowers the
// count; a further error with the count at 1 or 2 unwinds the stacks to a
// state that shifts the error token, with the count at 3 (nothing shifted
// since the last recovery) it drops the offending token instead. Only a
// fresh error (count 0) is reported, so one broken construct gives one
// message.
#include "Converter/frontend/ParserEngine.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Converter/frontend/Library.h"
#include "Converter/frontend/ParserTables.h"
#include "Converter/frontend/Scanner.h"

namespace CpppEngine {

namespace {

using namespace CpppTables;

constexpr std::size_t kInitialStackSize = 256;

// A direct-mapped memo of the table walks below, keyed by the pair the walk
// looks up; entries are never wrong, only replaced. (The descending lists
// of the expression nonterminals are long: the walks were about half of the
// automaton's own instructions on a 65 536-entry table.)
struct WalkMemo {
  static constexpr int kBits = 12;
  static constexpr std::size_t kSize = std::size_t{1} << kBits;
  struct Entry {
    uint32_t key = UINT32_MAX;  // (first << 16) | second; no pair gives all ones
    int32_t answer = 0;
  };
  Entry entries[kSize];
  // The walk's answer for the pair, walked only when the slot holds another.
  int answer(int first, int second, int (*walk)(int, int)) {
    uint32_t key = (static_cast<uint32_t>(first) << 16) | static_cast<uint32_t>(second & 0xFFFF);
    Entry& entry = entries[(key * 2654435761u) >> (32 - kBits)];
    if (entry.key != key) {
      entry.answer = walk(first, second);
      entry.key = key;
    }
    return entry.answer;
  }
};
static_assert(kRuleCount < 32768 && kStateCount < 65536, "a memo key holds a rule or state in 16 bits");

struct EngineState {
  std::vector<int> states;      // kept between parses, so they grow once
  std::vector<CpppParseValue> values;
  int top = 0;                  // index of the current state
  int lookahead = -1;           // token code, -1 when none is read
  CpppParseValue lookaheadValue;
  CpppParseValue ruleValue;
  int errorCount = 0;
  int recoveryCountdown = 0;
  CpppAst* root = nullptr;
  CpppTokenSource* source = nullptr;
  CpppDiagSink sink;
  WalkMemo shifts;  // shiftTarget by (state, terminal)
  WalkMemo gotos;   // gotoTarget by (rule, state)
};

EngineState& engine() {
  static EngineState e;
  return e;
}

// Reads a lookahead when none is there; false when the source asks to
// abandon the parse.
inline bool ensureLookahead(EngineState& e) {
  if (e.lookahead != -1) return true;
  int code = CpppParser::nextToken();
  if (code == -2) return false;
  e.lookahead = code < 0 ? 0 : code;
  return true;
}

// The target of the full state on the terminal, or -1 when it does not
// shift it. The list ends with a negative entry, which no terminal passes.
inline int walkShifts(int state, int terminal) {
  const int16_t* list = &shiftTable[shiftIndex[state]];
  int k = 0;
  while (terminal < list[k]) ++k;
  return list[k] == terminal ? ~list[-1 - k] : -1;
}

inline int shiftTarget(EngineState& e, int state, int terminal) { return e.shifts.answer(state, terminal, walkShifts); }

// The rule the exception pairs at position ~entry give for the lookahead.
inline int exceptionRule(int entry, int terminal) {
  const int16_t* pair = &reductionExceptions[~entry];
  while (pair[0] != terminal && pair[0] >= 0) pair += 2;
  return pair[1];
}

inline int walkGotos(int rule, int from) {
  const int16_t* list = &gotoTable[gotoIndex[rule]];
  int k = 1;
  while (from < list[k]) ++k;
  return list[k] == from ? ~list[-k] : ~list[0];
}

inline int gotoTarget(EngineState& e, int rule, int from) { return e.gotos.answer(rule, from, walkGotos); }

// Doubles both stacks; false when the limit is reached or memory is out.
bool growStacks(EngineState& e) {
  std::size_t size = e.states.size();
  if (size > static_cast<std::size_t>(kStackLimit)) return false;
  std::size_t wanted = std::min(2 * size, static_cast<std::size_t>(kStackLimit) + 1);
  try {
    e.states.resize(wanted);
    e.values.resize(wanted);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Pushes a state with ruleValue; false on overflow (reported).
inline bool push(EngineState& e, int state) {
  if (static_cast<std::size_t>(e.top + 1) >= e.states.size() && !growStacks(e)) {
    CpppParser::reportSyntaxError("Parser stack overflow");
    return false;
  }
  ++e.top;
  e.states[e.top] = state;
  e.values[e.top] = e.ruleValue;
  return true;
}

}  // namespace

int run(CpppTokenSource& source, CpppDiagSink sink) {
  EngineState& e = engine();
  e.source = &source;
  e.sink = sink;
  e.errorCount = 0;
  e.recoveryCountdown = 0;
  e.lookahead = -1;
  e.lookaheadValue = CpppParseValue();
  e.ruleValue = CpppParseValue();
  if (e.states.size() < kInitialStackSize) {
    e.states.resize(kInitialStackSize);
    e.values.resize(kInitialStackSize);
  }
  e.states[0] = kStartState;
  e.values[0] = CpppParseValue();
  e.top = 1;
  e.states[1] = kStartState;
  e.values[1] = e.ruleValue;

  for (;;) {
    int state = e.states[e.top];
    int rule;
    if (state >= kFullStateCount) {
      rule = state - kReduceOnlyOffset;
    } else {
      if (shiftTable[shiftIndex[state]] >= 0) {
        if (!ensureLookahead(e)) return 1;
        int target = shiftTarget(e, state, e.lookahead);
        if (target >= 0) {
          e.ruleValue = e.lookaheadValue;
          e.lookahead = -1;
          if (e.recoveryCountdown > 0) --e.recoveryCountdown;
          if (!push(e, target)) return 1;
          continue;
        }
      }
      if (state >= kDefaultStateCount) {
        rule = kErrorRule;
      } else {
        rule = defaultReduction[state];
        if (rule < 0) {
          if (!ensureLookahead(e)) return 1;
          rule = exceptionRule(rule, e.lookahead);
        }
      }
    }

    if (rule == kAcceptRule) return 0;
    if (rule != kErrorRule) {
      int length = ruleLength[rule];
      CpppParseValue* valueTop = &e.values[e.top];
      e.ruleValue = length > 0 ? valueTop[1 - length] : CpppParseValue();
      if (rule >= kFirstActionRule && rule < kFirstActionlessRule) runGrammarAction(rule, valueTop, e.ruleValue);
      e.top -= length;
      if (!push(e, gotoTarget(e, rule, e.states[e.top]))) return 1;
      continue;
    }

    // A syntax error.
    if (e.recoveryCountdown == 3) {
      if (!ensureLookahead(e) || e.lookahead == 0) return 1;
      e.lookahead = -1;
      continue;
    }
    if (e.recoveryCountdown == 0) {
      ++e.errorCount;
      CpppParser::reportSyntaxError("Syntax error");
    }
    e.recoveryCountdown = 3;
    for (;;) {
      if (e.top == 0) return 1;
      int top = e.states[e.top];
      int target = top < kFullStateCount ? shiftTarget(e, top, kErrorToken) : -1;
      if (target >= 0) {
        if (!push(e, target)) return 1;
        break;
      }
      --e.top;
    }
  }
}

}  // namespace CpppEngine

int CpppParser::nextToken() {
  CpppEngine::EngineState& e = CpppEngine::engine();
  return e.source ? e.source->nextToken(e.lookaheadValue) : 0;
}

void CpppParser::reportSyntaxError(const char* message) {
  // A grammar action that could not make its node leaves a tree the next
  // tokens do not fit: the error is the exhausted memory's, not the source's.
  if (ranOutOfMemory()) throw std::bad_alloc();
  CpppEngine::EngineState& e = CpppEngine::engine();
  cpppState().translationError = true;
  std::string spelling = e.source ? e.source->spelling() : std::string();
  // A token that ends a line (a pragma's end) is shown escaped, so that the
  // message stays one line.
  std::string shown;
  for (char c : spelling) {
    if (c == '\n') shown += "\\n";
    else if (c == '\r') shown += "\\r";
    else shown += c;
  }
  spelling = shown;
  CpppPosition where = e.source ? e.source->position() : CpppPosition();
  CpppDiagSink sink = e.sink;
  sink.setSeverity(3);
  if (!where.empty()) sink.atPosition(where);
  // A C++ construct that Embedded C++ lacks is named after the error.
  const char* construct = where.empty() ? nullptr : CpppScanner::absentConstructOnLine(where, spelling);
  if (e.lookahead == 0)
    sink << message << " at end of file";
  else
    sink << message << " near token `" << spelling << "'";
  if (construct) sink << " : Embedded C++ does not support " << construct;
  sink << endMessage;
}

namespace CpppEngine {

int errorCount() { return engine().errorCount; }

void setRoot(CpppAst* root) { engine().root = root; }
CpppAst* root() { return engine().root; }
void clearRoot() { engine().root = nullptr; }

}  // namespace CpppEngine
