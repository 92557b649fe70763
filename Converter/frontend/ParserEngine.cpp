// The automaton. Both stacks are fixed arrays of 151 entries (entry 0 is
// never popped; at most 150 states are held); the tables are bison's comb
// vectors. A state whose pact entry is the default marker reduces without
// reading a token; any other state reads one, shifts when the table says
// so, and otherwise takes its default reduction, or reports a syntax error
// when it has none.
//
// Error recovery counts down from 3 after an error: each shift lowers the
// count; a further error with the count at 1 or 2 unwinds the stacks to a
// state that shifts the error token, with the count at 3 (nothing shifted
// since the last recovery) it drops the offending token instead. Only a
// fresh error (count 0) is reported, so one broken construct gives one
// message.
#include "Converter/frontend/ParserEngine.h"

#include "Converter/frontend/Library.h"
#include "Converter/frontend/ParserTables.h"

namespace CpppEngine {

namespace {

struct EngineState {
  int states[kStackLimit + 1] = {};
  CpppParseValue values[kStackLimit + 1];
  int top = 0;                  // index of the current state
  int lookahead = -1;           // token code, -1 when none is read
  CpppParseValue lookaheadValue;
  CpppParseValue ruleValue;
  int errorCount = 0;
  int recoveryCountdown = 0;
  CpppAst* root = nullptr;
  CpppTokenSource* source = nullptr;
  CpppDiagSink sink;
};

EngineState& engine() {
  static EngineState e;
  return e;
}

// Reads a lookahead when none is there; false when the source asks to
// abandon the parse.
bool ensureLookahead(EngineState& e) {
  if (e.lookahead != -1) return true;
  int code = e.source->next(e.lookaheadValue);
  if (code == -2) return false;
  e.lookahead = code < 0 ? 0 : code;
  return true;
}

// The shift target of state on the terminal, or -1.
int shiftTarget(int state, int terminal) {
  int base = CpppTables::pact(state);
  if (base == CpppTables::kPactNinf) return -1;
  int index = base + terminal;
  if (index < 0 || index > CpppTables::kLastIndex || CpppTables::check(index) != terminal) return -1;
  int action = CpppTables::table(index);
  return action > 0 ? action : -1;
}

// The reduction the table gives for the terminal in state (> 0), or 0.
int tableReduction(int state, int terminal) {
  int base = CpppTables::pact(state);
  if (base == CpppTables::kPactNinf) return 0;
  int index = base + terminal;
  if (index < 0 || index > CpppTables::kLastIndex || CpppTables::check(index) != terminal) return 0;
  int action = CpppTables::table(index);
  return action < 0 && action != CpppTables::kTableNinf ? -action : 0;
}

int gotoState(int rule, int below) {
  int nonterminal = CpppTables::ruleLhs(rule) - CpppTables::kTokenCount;
  int index = CpppTables::pgoto(nonterminal) + below;
  if (index >= 0 && index <= CpppTables::kLastIndex && CpppTables::check(index) == below)
    return CpppTables::table(index);
  return CpppTables::defgoto(nonterminal);
}

// Pushes a state with ruleValue; false on overflow (reported).
bool push(EngineState& e, int state) {
  if (e.top + 1 > kStackLimit - 1) {
    reportSyntaxError("Parser stack overflow");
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
  e.top = 0;
  e.states[0] = 0;
  e.values[0] = CpppParseValue();

  for (;;) {
    int state = e.states[e.top];
    if (state == CpppTables::kFinalState) return 0;
    int rule = 0;
    bool error = false;
    if (CpppTables::pact(state) == CpppTables::kPactNinf) {
      rule = CpppTables::defact(state);
      error = rule == 0;
    } else {
      if (!ensureLookahead(e)) return 1;
      int terminal = CpppTables::translateCode(e.lookahead);
      int target = shiftTarget(state, terminal);
      if (target > 0) {
        e.ruleValue = e.lookaheadValue;
        e.lookahead = -1;
        if (e.recoveryCountdown > 0) --e.recoveryCountdown;
        if (!push(e, target)) return 1;
        continue;
      }
      rule = tableReduction(state, terminal);
      if (rule == 0) rule = CpppTables::defact(state);
      error = rule == 0;
    }

    if (!error) {
      int length = CpppTables::ruleLength(rule);
      CpppParseValue* valueTop = &e.values[e.top];
      e.ruleValue = length > 0 ? valueTop[1 - length] : CpppParseValue();
      CpppTables::runGrammarAction(rule, valueTop, e.ruleValue);
      e.top -= length;
      if (!push(e, gotoState(rule, e.states[e.top]))) return 1;
      continue;
    }

    // A syntax error.
    if (e.recoveryCountdown == 3) {
      if (e.lookahead == 0) return 1;
      e.lookahead = -1;
      continue;
    }
    if (e.recoveryCountdown == 0) {
      ++e.errorCount;
      reportSyntaxError("Syntax error");
    }
    e.recoveryCountdown = 3;
    for (;;) {
      int target = shiftTarget(e.states[e.top], CpppTables::kErrorSymbol);
      if (target > 0) {
        if (!push(e, target)) return 1;
        break;
      }
      if (e.top == 0) return 1;
      --e.top;
    }
  }
}

void reportSyntaxError(const char* message) {
  EngineState& e = engine();
  cpppState().translationError = true;
  std::string spelling = e.source ? e.source->spelling() : std::string();
  CpppPosition where = e.source ? e.source->position() : CpppPosition();
  CpppDiagSink sink = e.sink;
  sink.setSeverity(3);
  if (!where.empty()) sink.atPosition(where);
  sink << message << " near token `" << spelling << "'" << endMessage;
}

int errorCount() { return engine().errorCount; }

void setRoot(CpppAst* root) { engine().root = root; }
CpppAst* root() { return engine().root; }
void clearRoot() { engine().root = nullptr; }

}  // namespace CpppEngine
