// The front end's library-wide state, in one place: the verbose switch and
// its stream, the translation's error flag, the counters (text-dump pass,
// private names, node serial numbers), the message list, and the hooks
// through which later stages (types, semantics, listing) supply what the
// node base calls but does not own. CpppLibrary::load makes the identifier
// table with the reserved words, the message catalogue, EMPTY and the
// specifier singletons; unload deletes every registered object. A static
// object runs load when the library is loaded and unload when it goes away;
// tests call CpppLibrary::reload to start again from a clean library.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Converter/frontend/Diag.h"
#include "Converter/frontend/MessageList.h"
#include "Converter/frontend/Position.h"

class CpppAst;
class CpppTypeInfo;
class CpppDeclInfo;
class CpppSemContext;
class CpppMatch;

// The translation listing as the diagnostics see it (the C writer's listing
// implements it).
class CpppListingHooks {
 public:
  virtual ~CpppListingHooks() = default;
  virtual void addMessage(const CpppPosition& position, const std::string& line) = 0;
};

// Behaviour of node-base operations that belongs to the later stages.
struct CpppStageHooks {
  CpppTypeInfo* undefinedType = nullptr;  // the type that stands for no type
  void (*collectDeclSpec)(CpppAst* specifier, CpppDeclInfo& record) = nullptr;
  void (*wrapTemporaries)(CpppAst* statement, CpppSemContext& context) = nullptr;
  void (*setNoMatch)(CpppMatch& match) = nullptr;           // match kind 10
  void (*reportSyntaxError)(const char* text) = nullptr;    // the parser's error routine
  // The const type of a literal: the primitive type a keyword names
  // ("int", "unsigned long", "char", "long double", ...), its null-constant
  // twin when nullForm is set.
  CpppAst* (*literalType)(const char* keyword, bool nullForm) = nullptr;
  // The type of a string literal: an array of char (of unsigned short when
  // wide) with that many elements.
  CpppAst* (*stringType)(bool wide, int32_t elements) = nullptr;
};

struct CpppFrontendState {
  bool verbose = false;                 // the translator's debug mode
  std::ostream* verboseOut = nullptr;   // where verbose reports go
  bool translationError = false;        // set by error diagnostics
  int32_t dumpPass = 0;                 // text-dump pass counter
  int32_t privateNameCounter = 0;       // "_4private_" numbering
  uint32_t nextSerial = 0;              // serial number of the next node
  bool stableDumpIds = false;           // dumps print serial numbers, not addresses
  CpppPosition tokenPosition;           // the scanner's current token position
  MessageList messages;                 // emitted diagnostics, oldest first
  CpppListingHooks* listing = nullptr;  // translation listing, when one is open
  CpppDiagSink parseSink;               // the running parse's messages (none between parses)
  CpppStageHooks hooks;
};

// Inline: nodes, tokens and the semantic walk read it millions of times a
// unit, and the call's frame around the first-use test cost 12 instructions
// each (callgrind: 59 M on a 100k-line unit).
inline CpppFrontendState& cpppState() {
  static CpppFrontendState state;
  return state;
}

// The verbose stream when the verbose switch is on, else null.
std::ostream* cpppVerbose();

namespace CpppLibrary {
void load();
void unload();
void reload();  // unload, then load; also resets the state above
bool isLoaded();

// A later stage's own load and unload steps. load runs every registered
// load step after the front end's own state exists, in registration order;
// unload runs the unload steps in reverse order before the registry deletes
// what is left. A stage registered while the library is loaded is loaded at
// once.
void registerStage(void (*loadStep)(), void (*unloadStep)());
}  // namespace CpppLibrary
