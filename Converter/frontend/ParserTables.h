// The parse tables of the EC++ grammar in the engine's packed encoding (all
// entries signed 16-bit), written by the table packer from bison's automaton
// (GrammarTables.h/.cpp in the build tree), and the action switch bison
// writes through ParserTables.skel. The engine (ParserEngine.cpp) is the
// only reader.
//
// - States below kFullStateCount are full. shiftIndex[s] is a position p in
//   shiftTable: from p on stand the terminals s shifts, descending, ended by
//   the first negative entry; the k-th one's target is ~shiftTable[p - 1 - k].
// - States below kDefaultStateCount also have a defaultReduction: a rule
//   (>= 0), or ~q, q a position in reductionExceptions, which holds
//   (terminal, rule) pairs; the first pair whose terminal is the lookahead or
//   negative gives the rule. Full states above them have no default.
// - A state s >= kFullStateCount is reduce-only: it reduces rule
//   s - kReduceOnlyOffset without looking at the lookahead.
// - ruleLength[r] is the length of rule r; gotoIndex[r] a position g in
//   gotoTable: ~gotoTable[g] is the default target, from g + 1 on stand the
//   from-states, descending, ended by the first negative entry; the k-th
//   one's (k from 1) target is ~gotoTable[g - k].
// - Rule 0 accepts, rule 1 is the forced error, rules kFirstActionRule up to
//   kFirstActionlessRule have an action; the others keep $$ = $1.
#pragma once

#include <cstdint>

#include "Converter/frontend/ParseValue.h"
#include "GrammarTables.h"

namespace CpppTables {

constexpr int kAcceptRule = 0;
constexpr int kErrorRule = 1;
constexpr int kFirstActionRule = 3;
constexpr int kErrorToken = 256;

extern const int16_t shiftIndex[kFullStateCount];
extern const int16_t shiftTable[kShiftTableSize];
extern const int16_t defaultReduction[kDefaultStateCount];
extern const int16_t reductionExceptions[kReductionExceptionsSize];
extern const int16_t ruleLength[kRuleCount];
extern const int16_t gotoIndex[kRuleCount];
extern const int16_t gotoTable[kGotoTableSize];

// Runs the action of a rule: $k is valueTop[k - n] for a rule of length n;
// ruleValue holds $1 (or nothing) on entry.
void runGrammarAction(int rule, CpppParseValue* valueTop, CpppParseValue& ruleValue);

}  // namespace CpppTables
