// The table packer: reads the LALR(1) automaton bison computed from
// Grammar.y (bison --xml) and the list of rules that have an action (written
// by ParserTables.skel), and writes the parse tables in the engine's packed
// encoding:
//
//   pack-parser-tables AUTOMATON.xml ACTIONS.rules TABLES.h TABLES.cpp
//
// The automaton is bison's, unchanged, except at the end of input: bison
// shifts end of input into a state of its own and accepts there; here the
// state after translation_unit accepts by reducing rule 0 when the lookahead
// is end of input (any other lookahead is the forced-error rule 1), so that
// extra state is dropped.
//
// Rules. 0 is accept, 1 the forced error, 2 unused; the grammar's rules
// follow in four groups: rules with an action and without a reduce-only
// state, rules with an action and a reduce-only state, rules without an
// action with a reduce-only state, rules without either; then 490, the
// augmented start rule, and 491, unused. So the rules that carry actions are
// one range and the rules with reduce-only states another, and a reduce-only
// state can stand for its rule by a fixed offset. Within a group the rules
// go from the last nonterminal of the grammar to the first, each one's
// alternatives in the order written; this puts the empty declaration list,
// whose reduce-only state is the start state, last among the action rules.
//
// States. A state that shifts nothing and reduces one rule whatever the
// lookahead is reduce-only: its number is the rule's number plus the offset.
// All such states of one rule share that number, except that at most one of
// them may have gotos of its own (an empty rule's state is the state its
// goto leaves from); further ones stay full states with a default reduction.
// Full states with a reduction come first (they have a defaultReduction
// entry), then the shift-only ones, each group in bison's order.
//
// Default reductions are bison's choice: where bison has a default, it is
// the default; bison's explicit reductions become (terminal, rule) exception
// pairs; a state where bison has explicit reductions and no default (a state
// that shifts the error token) ends its pairs with the forced-error rule. So
// the packed tables detect each syntax error in the state where bison's do.
//
// Before writing anything, the packer decodes its own tables the way the
// engine does and compares every action and goto with bison's automaton; a
// difference is a fatal error. Errors go to stderr with exit status 1.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Converter/frontend/tools/XmlReader.h"

namespace {

struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr int kAcceptRule = 0;
constexpr int kErrorRule = 1;
constexpr int kFirstGrammarRule = 3;
constexpr int kEndCode = 0;
constexpr int kErrorCode = 256;

// Bison's automaton as read from the XML report (bison's numbers).
struct BisonRule {
  std::string lhs;
  int length = 0;
  bool hasAction = false;
};

struct BisonState {
  std::map<int, int> shifts;                 // token code -> target
  std::map<std::string, int> gotos;          // nonterminal -> target
  std::map<int, int> reductions;             // token code -> rule (explicit)
  std::optional<int> defaultRule;            // bison rule; -1 for accept
};

struct Automaton {
  std::vector<BisonRule> rules;              // index: bison rule number
  std::vector<std::string> nonterminals;     // in grammar order, $accept first
  std::vector<BisonState> states;
};

int toInt(const std::string& text) {
  size_t used = 0;
  int value = std::stoi(text, &used);
  if (used != text.size()) throw PackError("not a number: " + text);
  return value;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Automaton readAutomaton(const std::string& xmlPath, const std::string& actionsPath) {
  std::unique_ptr<XmlElement> root = parseXml(readFile(xmlPath));
  Automaton a;
  const XmlElement& grammar = root->requiredChild("grammar");

  std::map<std::string, int> codeOf;
  for (const auto& t : grammar.requiredChild("terminals").children)
    codeOf[t->required("name")] = toInt(t->required("token-number"));
  for (const auto& n : grammar.requiredChild("nonterminals").children) a.nonterminals.push_back(n->required("name"));

  for (const auto& r : grammar.requiredChild("rules").children) {
    int number = toInt(r->required("number"));
    if (number != static_cast<int>(a.rules.size())) throw PackError("rules out of order at " + std::to_string(number));
    BisonRule rule;
    rule.lhs = r->requiredChild("lhs").text;
    for (const auto& s : r->requiredChild("rhs").children)
      if (s->name == "symbol") ++rule.length;
    a.rules.push_back(rule);
  }

  // ACTIONS.rules lists bison's case numbers, which are rule number + 1.
  std::istringstream actions(readFile(actionsPath));
  std::string word, number;
  while (actions >> word) {
    if (word != "action" || !(actions >> number)) throw PackError("malformed action list " + actionsPath);
    int rule = toInt(number) - 1;
    if (rule < 1 || rule >= static_cast<int>(a.rules.size())) throw PackError("action for no rule: " + number);
    a.rules[rule].hasAction = true;
  }

  auto terminalCode = [&](const std::string& name) {
    auto it = codeOf.find(name);
    if (it == codeOf.end()) throw PackError("unknown terminal " + name);
    return it->second;
  };
  for (const auto& s : root->requiredChild("automaton").children) {
    if (toInt(s->required("number")) != static_cast<int>(a.states.size())) throw PackError("states out of order");
    BisonState state;
    const XmlElement& actionsElement = s->requiredChild("actions");
    for (const auto& t : actionsElement.requiredChild("transitions").children) {
      int target = toInt(t->required("state"));
      if (t->required("type") == "shift") state.shifts[terminalCode(t->required("symbol"))] = target;
      else state.gotos[t->required("symbol")] = target;
    }
    for (const auto& e : actionsElement.requiredChild("errors").children)
      state.reductions[terminalCode(e->required("symbol"))] = -2;  // made an error by %nonassoc
    for (const auto& r : actionsElement.requiredChild("reductions").children) {
      if (r->required("enabled") != "true") continue;
      const std::string& ruleText = r->required("rule");
      int rule = ruleText == "accept" ? -1 : toInt(ruleText);
      if (r->required("symbol") == "$default") state.defaultRule = rule;
      else state.reductions[terminalCode(r->required("symbol"))] = rule;
    }
    a.states.push_back(std::move(state));
  }
  return a;
}

// The packed tables and how bison's numbers map onto them.
struct Packed {
  std::vector<int> ruleOf;                   // bison rule -> packed rule
  std::vector<int> stateOf;                  // bison state -> packed state (-1: dropped)
  int fullStates = 0, defaultStates = 0, stateCount = 0;
  int reduceOnlyOffset = 0, startState = 0, firstActionlessRule = 0;
  std::vector<int> shiftIndex, shiftTable, defaultReduction, reductionExceptions;
  std::vector<int> ruleLength, gotoIndex, gotoTable;
};

constexpr int kRuleCountExtra = 5;  // rules 0, 1, 2 before the grammar, 490 and 491 after it

Packed pack(Automaton& a) {
  const int grammarRules = static_cast<int>(a.rules.size()) - 1;  // bison's rule 0 is $accept
  const int ruleCount = grammarRules + kRuleCountExtra;
  const int startRule = ruleCount - 2;
  Packed p;

  // The final state accepts at end of input instead of shifting it.
  int finalState = -1, acceptState = -1;
  for (size_t s = 0; s < a.states.size(); ++s) {
    auto end = a.states[s].shifts.find(kEndCode);
    if (end == a.states[s].shifts.end()) continue;
    if (finalState >= 0) throw PackError("more than one state shifts end of input");
    finalState = static_cast<int>(s);
    acceptState = end->second;
  }
  if (finalState < 0 || a.states[acceptState].defaultRule != -1 || !a.states[acceptState].shifts.empty())
    throw PackError("no accepting state after end of input");
  BisonState& final = a.states[finalState];
  final.shifts.erase(kEndCode);
  if (!final.reductions.empty() || final.defaultRule) throw PackError("the final state reduces");
  final.reductions[kEndCode] = -1;

  // Reduce-only candidates: shift nothing, reduce one rule on any lookahead.
  auto reduceOnly = [&](int s) {
    const BisonState& st = a.states[s];
    return s != acceptState && st.shifts.empty() && st.reductions.empty() && st.defaultRule && *st.defaultRule > 0;
  };
  std::vector<int> reduceOnlyOf(a.states.size(), -1);  // bison rule for a reduce-only state
  std::set<int> rulesWithReduceOnly;
  std::set<int> rulesWithGotoState;
  for (size_t s = 0; s < a.states.size(); ++s) {
    if (!reduceOnly(static_cast<int>(s))) continue;
    int rule = *a.states[s].defaultRule;
    if (!a.states[s].gotos.empty()) {
      if (rulesWithGotoState.count(rule)) continue;  // stays a full state
      rulesWithGotoState.insert(rule);
    }
    reduceOnlyOf[s] = rule;
    rulesWithReduceOnly.insert(rule);
  }

  // Rule numbers.
  std::map<std::string, int> nonterminalIndex;
  for (size_t i = 0; i < a.nonterminals.size(); ++i) nonterminalIndex[a.nonterminals[i]] = static_cast<int>(i);
  std::vector<int> order;
  for (int r = 1; r <= grammarRules; ++r) order.push_back(r);
  auto group = [&](int r) {
    bool action = a.rules[r].hasAction, reduceOnlyState = rulesWithReduceOnly.count(r) > 0;
    return action ? (reduceOnlyState ? 1 : 0) : (reduceOnlyState ? 2 : 3);
  };
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    if (group(x) != group(y)) return group(x) < group(y);
    int nx = nonterminalIndex.at(a.rules[x].lhs), ny = nonterminalIndex.at(a.rules[y].lhs);
    if (nx != ny) return nx > ny;
    return x < y;
  });
  p.ruleOf.assign(a.rules.size(), -1);
  p.ruleOf[0] = startRule;
  int firstReduceOnlyRule = -1, lastReduceOnlyRule = -1;
  p.firstActionlessRule = kFirstGrammarRule + grammarRules;
  for (size_t i = 0; i < order.size(); ++i) {
    int packed = kFirstGrammarRule + static_cast<int>(i);
    p.ruleOf[order[i]] = packed;
    if (group(order[i]) >= 2) p.firstActionlessRule = std::min(p.firstActionlessRule, packed);
    if (group(order[i]) == 1 || group(order[i]) == 2) {
      if (firstReduceOnlyRule < 0) firstReduceOnlyRule = packed;
      lastReduceOnlyRule = packed;
    }
  }
  auto packedRule = [&](int bisonRule) {
    if (bisonRule == -1) return kAcceptRule;
    if (bisonRule == -2) return kErrorRule;
    return p.ruleOf[bisonRule];
  };

  // State numbers.
  std::vector<int> withReduction, shiftOnly;
  for (size_t s = 0; s < a.states.size(); ++s) {
    if (static_cast<int>(s) == acceptState || reduceOnlyOf[s] >= 0) continue;
    const BisonState& st = a.states[s];
    if (st.reductions.empty() && !st.defaultRule) shiftOnly.push_back(static_cast<int>(s));
    else withReduction.push_back(static_cast<int>(s));
  }
  p.defaultStates = static_cast<int>(withReduction.size());
  p.fullStates = p.defaultStates + static_cast<int>(shiftOnly.size());
  p.stateOf.assign(a.states.size(), -1);
  for (size_t i = 0; i < withReduction.size(); ++i) p.stateOf[withReduction[i]] = static_cast<int>(i);
  for (size_t i = 0; i < shiftOnly.size(); ++i) p.stateOf[shiftOnly[i]] = p.defaultStates + static_cast<int>(i);
  p.reduceOnlyOffset = p.fullStates - firstReduceOnlyRule;
  for (size_t s = 0; s < a.states.size(); ++s)
    if (reduceOnlyOf[s] >= 0) p.stateOf[s] = p.ruleOf[reduceOnlyOf[s]] + p.reduceOnlyOffset;
  p.stateCount = lastReduceOnlyRule + p.reduceOnlyOffset + 1;
  p.startState = p.stateOf[0];
  if (p.stateCount > INT16_MAX || ruleCount > INT16_MAX) throw PackError("too many states or rules for 16 bits");

  // Shift lists: target complements, then the descending terminals. Index 0
  // is the empty list; identical lists are stored once; a final -1 ends the
  // last one.
  p.shiftTable.push_back(-1);
  p.shiftIndex.assign(p.fullStates, 0);
  std::map<std::vector<std::pair<int, int>>, int> storedLists;
  for (int s = 0; s < static_cast<int>(a.states.size()); ++s) {
    int packed = p.stateOf[s];
    if (packed < 0 || packed >= p.fullStates) continue;
    std::vector<std::pair<int, int>> list;  // (terminal, target), descending terminals
    for (auto it = a.states[s].shifts.rbegin(); it != a.states[s].shifts.rend(); ++it)
      list.emplace_back(it->first, p.stateOf[it->second]);
    if (list.empty()) continue;
    auto known = storedLists.find(list);
    if (known != storedLists.end()) {
      p.shiftIndex[packed] = known->second;
      continue;
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) p.shiftTable.push_back(~it->second);
    int position = static_cast<int>(p.shiftTable.size());
    for (const auto& [terminal, target] : list) p.shiftTable.push_back(terminal);
    storedLists[list] = position;
    p.shiftIndex[packed] = position;
  }
  p.shiftTable.push_back(-1);

  // Default reductions and exception pairs, per state with a reduction.
  p.defaultReduction.assign(p.defaultStates, 0);
  for (int s : withReduction) {
    const BisonState& st = a.states[s];
    int otherwise = st.defaultRule ? packedRule(*st.defaultRule) : kErrorRule;
    if (st.reductions.empty()) {
      p.defaultReduction[p.stateOf[s]] = otherwise;
      continue;
    }
    p.defaultReduction[p.stateOf[s]] = ~static_cast<int>(p.reductionExceptions.size());
    for (auto it = st.reductions.rbegin(); it != st.reductions.rend(); ++it) {
      p.reductionExceptions.push_back(it->first);
      p.reductionExceptions.push_back(packedRule(it->second));
    }
    p.reductionExceptions.push_back(-1);
    p.reductionExceptions.push_back(otherwise);
  }

  // Rule lengths and gotos. Rules 0 and 490 belong to the augmented start
  // symbol; its list is stored last and never read (acceptance returns before
  // any goto), and the unused rules 1, 2 and 491 point at it too.
  p.ruleLength.assign(ruleCount, 0);
  p.gotoIndex.assign(ruleCount, 0);
  for (size_t r = 1; r < a.rules.size(); ++r) p.ruleLength[p.ruleOf[r]] = a.rules[r].length;
  p.ruleLength[kAcceptRule] = 1;
  p.ruleLength[startRule] = 2;
  std::map<std::string, std::map<int, int>> gotosOf;  // nonterminal -> from -> target
  for (size_t s = 0; s < a.states.size(); ++s)
    for (const auto& [symbol, target] : a.states[s].gotos) {
      if (p.stateOf[s] < 0) throw PackError("a goto from a dropped state");
      auto [it, fresh] = gotosOf[symbol].emplace(p.stateOf[s], p.stateOf[target]);
      if (!fresh && it->second != p.stateOf[target]) throw PackError("merged states disagree on a goto on " + symbol);
    }
  std::map<std::string, int> listOf;
  for (size_t n = 1; n < a.nonterminals.size(); ++n) {
    const std::string& symbol = a.nonterminals[n];
    const std::map<int, int>& targets = gotosOf[symbol];
    if (targets.empty()) throw PackError("no goto on " + symbol);
    std::map<int, int> uses;
    for (const auto& [from, target] : targets) ++uses[target];
    int byDefault = std::max_element(uses.begin(), uses.end(), [](const auto& x, const auto& y) {
                      return x.second < y.second;
                    })->first;
    std::vector<std::pair<int, int>> others;  // descending from-states
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
      if (it->second != byDefault) others.emplace_back(it->first, it->second);
    for (auto it = others.rbegin(); it != others.rend(); ++it) p.gotoTable.push_back(~it->second);
    listOf[symbol] = static_cast<int>(p.gotoTable.size());
    p.gotoTable.push_back(~byDefault);
    for (const auto& [from, target] : others) p.gotoTable.push_back(from);
  }
  int acceptList = static_cast<int>(p.gotoTable.size());
  p.gotoTable.push_back(~p.stateOf[finalState]);
  for (size_t r = 1; r < a.rules.size(); ++r) p.gotoIndex[p.ruleOf[r]] = listOf.at(a.rules[r].lhs);
  for (int r : {kAcceptRule, kErrorRule, 2, startRule, ruleCount - 1}) p.gotoIndex[r] = acceptList;
  return p;
}

// Decodes the packed tables as the engine does and compares with bison.
void verify(const Automaton& a, const Packed& p, int finalState) {
  std::set<int> codes = {kEndCode, kErrorCode, 1, 255};
  for (const BisonState& st : a.states) {
    for (const auto& [code, target] : st.shifts) codes.insert(code);
    for (const auto& [code, rule] : st.reductions) codes.insert(code);
  }
  auto fail = [](int state, const std::string& what) {
    throw PackError("packed tables differ from the automaton in state " + std::to_string(state) + ": " + what);
  };
  for (int s = 0; s < static_cast<int>(a.states.size()); ++s) {
    int packed = p.stateOf[s];
    if (packed < 0) continue;
    const BisonState& st = a.states[s];
    if (packed >= p.fullStates) {
      if (packed - p.reduceOnlyOffset != p.ruleOf[*st.defaultRule]) fail(s, "reduce-only rule");
      continue;
    }
    for (int code : codes) {
      // Expected: shift target (>= 0), or -1 - packed rule.
      int expected;
      auto shift = st.shifts.find(code);
      auto reduction = st.reductions.find(code);
      if (shift != st.shifts.end()) expected = p.stateOf[shift->second];
      else if (reduction != st.reductions.end())
        expected = -1 - (reduction->second == -1 ? kAcceptRule : reduction->second == -2 ? kErrorRule
                                                                                         : p.ruleOf[reduction->second]);
      else if (st.defaultRule) expected = -1 - p.ruleOf[*st.defaultRule];
      else expected = -1 - kErrorRule;
      if (code == kEndCode && s == finalState) expected = -1 - kAcceptRule;

      int actual = -1 - kErrorRule;
      int q = p.shiftIndex[packed];
      bool shifted = false;
      for (int k = 0;; ++k) {
        int entry = p.shiftTable.at(q + k);
        if (entry < 0 || code >= entry) {
          if (entry == code) {
            actual = ~p.shiftTable.at(q - 1 - k);
            shifted = true;
          }
          break;
        }
      }
      if (!shifted && packed < p.defaultStates) {
        int d = p.defaultReduction[packed];
        if (d >= 0) {
          actual = -1 - d;
        } else {
          for (int e = ~d;; e += 2) {
            int terminal = p.reductionExceptions.at(e);
            if (terminal == code || terminal < 0) {
              actual = -1 - p.reductionExceptions.at(e + 1);
              break;
            }
          }
        }
      }
      // In a state with a positive default bison reduces on every lookahead
      // it does not shift, as the packed state does.
      if (actual != expected) fail(s, "token " + std::to_string(code));
    }
  }
  for (size_t s = 0; s < a.states.size(); ++s)
    for (const auto& [symbol, target] : a.states[s].gotos) {
      int from = p.stateOf[s];
      int rule = -1;
      for (size_t r = 1; r < a.rules.size(); ++r)
        if (a.rules[r].lhs == symbol) rule = p.ruleOf[r];
      int g = p.gotoIndex[rule];
      int state = ~p.gotoTable.at(g);
      for (int k = 1;; ++k) {
        int entry = p.gotoTable.at(g + k);
        if (entry < 0 || from >= entry) {
          if (entry == from) state = ~p.gotoTable.at(g - k);
          break;
        }
      }
      if (state != p.stateOf[target]) fail(static_cast<int>(s), "goto on " + symbol);
    }
}

void writeArray(std::ostream& out, const char* name, const std::vector<int>& values) {
  out << "const int16_t " << name << "[" << values.size() << "] = {";
  for (size_t i = 0; i < values.size(); ++i) out << (i % 12 == 0 ? "\n   " : "") << ' ' << values[i] << ',';
  out << "\n};\n\n";
}

void writeOutputs(const Automaton& a, const Packed& p, const std::string& headerPath, const std::string& sourcePath) {
  std::ofstream h(headerPath);
  h << "// Generated by the table packer from bison's automaton of Grammar.y; do not edit.\n"
       "#pragma once\n\n#include <cstdint>\n\nnamespace CpppTables {\n\n"
    << "inline constexpr int kRuleCount = " << p.ruleLength.size() << ";\n"
    << "inline constexpr int kNonterminalCount = " << a.nonterminals.size() - 1 << ";  // $accept not counted\n"
    << "inline constexpr int kFirstActionlessRule = " << p.firstActionlessRule << ";\n"
    << "inline constexpr int kDefaultStateCount = " << p.defaultStates << ";\n"
    << "inline constexpr int kFullStateCount = " << p.fullStates << ";\n"
    << "inline constexpr int kStateCount = " << p.stateCount << ";\n"
    << "inline constexpr int kReduceOnlyOffset = " << p.reduceOnlyOffset << ";\n"
    << "inline constexpr int kStartState = " << p.startState << ";\n"
    << "inline constexpr int kShiftTableSize = " << p.shiftTable.size() << ";\n"
    << "inline constexpr int kReductionExceptionsSize = " << p.reductionExceptions.size() << ";\n"
    << "inline constexpr int kGotoTableSize = " << p.gotoTable.size() << ";\n\n"
    << "// Bison's case number in the action switch (its rule number + 1) to the\n// packed rule number.\n"
    << "inline constexpr int16_t kPackedRuleOfCase[" << a.rules.size() + 1 << "] = {\n    -1,";
  for (size_t r = 0; r < a.rules.size(); ++r) h << (r % 12 == 11 ? "\n   " : "") << ' ' << p.ruleOf[r] << ',';
  h << "\n};\n\n}  // namespace CpppTables\n";
  if (!h) throw PackError("cannot write " + headerPath);

  std::ofstream c(sourcePath);
  c << "// Generated by the table packer from bison's automaton of Grammar.y; do not edit.\n"
       "#include \"Converter/frontend/ParserTables.h\"\n\nnamespace CpppTables {\n\n";
  writeArray(c, "shiftIndex", p.shiftIndex);
  writeArray(c, "shiftTable", p.shiftTable);
  writeArray(c, "defaultReduction", p.defaultReduction);
  writeArray(c, "reductionExceptions", p.reductionExceptions);
  writeArray(c, "ruleLength", p.ruleLength);
  writeArray(c, "gotoIndex", p.gotoIndex);
  writeArray(c, "gotoTable", p.gotoTable);
  c << "}  // namespace CpppTables\n";
  if (!c) throw PackError("cannot write " + sourcePath);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: pack-parser-tables AUTOMATON.xml ACTIONS.rules TABLES.h TABLES.cpp\n";
    return 1;
  }
  try {
    Automaton automaton = readAutomaton(argv[1], argv[2]);
    Automaton original = automaton;
    Packed packed = pack(automaton);
    int finalState = -1;
    for (size_t s = 0; s < original.states.size(); ++s)
      if (original.states[s].shifts.count(kEndCode)) finalState = static_cast<int>(s);
    verify(automaton, packed, finalState);
    writeOutputs(automaton, packed, argv[3], argv[4]);
  } catch (const std::exception& e) {
    std::cerr << "pack-parser-tables: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
