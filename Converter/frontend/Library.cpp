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

#include <vector>

CpppAst* EMPTY = nullptr;

namespace {

// The null node: permanent, kind "EMPTY", every operation the base default.
class CpppEmptySentinel : public CpppAst {
 public:
  CpppEmptySentinel() {
    kindName = CpppKindName::of(kKindEmpty);
    reserveSons(0, false);
    makePermanent();
  }
};

bool loaded = false;

struct Stage {
  void (*load)();
  void (*unload)();
};

// Made on first use and never destroyed, so a stage registering from its
// own static initialiser finds the list, and the unload at exit still finds
// it, whatever the order of the static initialisers and destructors.
std::vector<Stage>& stages() {
  static auto* list = new std::vector<Stage>;
  return *list;
}

// Loads the library when its image is loaded and unloads it when it goes.
struct LibraryLifetime {
  LibraryLifetime() { CpppLibrary::load(); }
  ~LibraryLifetime() { CpppLibrary::unload(); }
} lifetime;

}  // namespace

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
  for (const Stage& stage : stages())
    if (stage.load) stage.load();
}

void unload() {
  if (!loaded) return;
  const std::vector<Stage>& list = stages();
  for (auto stage = list.rbegin(); stage != list.rend(); ++stage)
    if (stage->unload) stage->unload();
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

void registerStage(void (*loadStep)(), void (*unloadStep)()) {
  stages().push_back({loadStep, unloadStep});
  if (loaded && loadStep) loadStep();
}

}  // namespace CpppLibrary
