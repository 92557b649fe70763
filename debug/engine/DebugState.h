// The session-wide values of the engine that belong to the debug-session
// object: the last constructed TDebugClass (the object call-backs reach)
// and the object of the inline-assembly call under way (the assembler's
// symbol call-back asks it). Each is cleared when its object is destroyed;
// a call-back without one answers "not found".
#pragma once

class TDebugClass;

namespace pathwise {

TDebugClass* LastDebugObject();
void SetLastDebugObject(TDebugClass* debug);
TDebugClass* InlineAsmObject();
void SetInlineAsmObject(TDebugClass* debug);
// Forgets debug wherever it is recorded (its destructor calls this).
void ForgetDebugObject(const TDebugClass* debug);

}  // namespace pathwise
