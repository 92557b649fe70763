// Library lifetime and library-wide state; see Library.h.
//
// Every piece of load-time state is reached through a pointer or a
// function-local static, so the order in which the static initialisers of the
// library's files run does not matter.
#include "Converter/frontend/Library.h"

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/Ident.h"
#include "Converter/frontend/MessageCatalogue.h"
#include "Converter/frontend/Position.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/frontend/TokenCodes.h"
#include "Converter/frontend/Tracked.h"

CpppAst* EMPTY = nullptr;

namespace {

// The null node: permanent, kind "EMPTY", every operation the base default.
class CpppEmptySentinel : public CpppAst {
 public:
  CpppEmptySentinel() {
    kindName = "EMPTY";
    reserveSons(0, false);
    makePermanent();
  }
};

bool loaded = false;

// Loads the library when its image is loaded and unloads it when it goes.
struct LibraryLifetime {
  LibraryLifetime() { CpppLibrary::load(); }
  ~LibraryLifetime() { CpppLibrary::unload(); }
} lifetime;

}  // namespace

CpppFrontendState& cpppState() {
  static CpppFrontendState state;
  return state;
}

std::ostream* cpppVerbose() {
  CpppFrontendState& state = cpppState();
  return state.verbose ? state.verboseOut : nullptr;
}

namespace CpppLibrary {

void load() {
  if (loaded) return;
  CpppIdentTable::global();
  enterReservedWords();
  buildMessageCatalogue();
  EMPTY = new CpppEmptySentinel();
  makeSpecifiers();
  loaded = true;
}

void unload() {
  if (!loaded) return;
  CpppRegistry::cleanup();
  forgetSpecifiers();
  EMPTY = nullptr;
  CpppIdentTable::destroyGlobal();
  destroyMessageCatalogue();
  CpppPosition::resetCache();
  loaded = false;
}

void reload() {
  unload();
  cpppState() = CpppFrontendState();
  load();
}

bool isLoaded() { return loaded; }

}  // namespace CpppLibrary
