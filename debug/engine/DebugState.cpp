// The debug-session object's session-wide values, in one place.
#include "debug/engine/DebugState.h"

namespace pathwise {
namespace {

TDebugClass* lastDebug = nullptr;
TDebugClass* inlineAsm = nullptr;

}  // namespace

TDebugClass* LastDebugObject() { return lastDebug; }
void SetLastDebugObject(TDebugClass* debug) { lastDebug = debug; }
TDebugClass* InlineAsmObject() { return inlineAsm; }
void SetInlineAsmObject(TDebugClass* debug) { inlineAsm = debug; }

// Only the addresses are compared and debug is not followed, so a destructor can call this. A slot
// holding another object keeps it, and a null debug changes nothing.
void ForgetDebugObject(const TDebugClass* debug) {
  if (lastDebug == debug) lastDebug = nullptr;
  if (inlineAsm == debug) inlineAsm = nullptr;
}

}  // namespace pathwise
