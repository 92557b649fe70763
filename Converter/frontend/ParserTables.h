// The parse tables that bison computes from Grammar.y (written out through
// ParserTables.skel) and the action switch of the grammar. The tables use
// bison's comb-vector layout: pact/table/check give the shifts of a state,
// defact its default reduction (0: none), pgoto/defgoto the gotos. The
// engine (ParserEngine.cpp) is the only reader.
#pragma once

#include "Converter/frontend/ParseValue.h"

namespace CpppTables {

extern const int kFinalState;     // the state reached after end of input
extern const int kLastIndex;      // last index of table/check
extern const int kTokenCount;     // terminals, end of input and error included
extern const int kNonterminalCount;
extern const int kRuleCount;      // rule 0 is the augmented start rule
extern const int kStateCount;
extern const int kMaxTokenCode;
extern const int kPactNinf;       // pact value of a state that needs no lookahead
extern const int kTableNinf;

constexpr int kErrorSymbol = 1;   // internal number of the error token

int translateCode(int code);      // token code to terminal number (2: undefined)
int pact(int state);
int defact(int state);
int pgoto(int nonterminal);       // indexed from 0 (symbol - kTokenCount)
int defgoto(int nonterminal);
int table(int index);
int check(int index);
int ruleLhs(int rule);            // left-hand symbol number
int ruleLength(int rule);

// Runs the action of a rule: $k is valueTop[k - n] for a rule of length n;
// ruleValue holds $1 (or nothing) on entry.
void runGrammarAction(int rule, CpppParseValue* valueTop, CpppParseValue& ruleValue);

}  // namespace CpppTables
