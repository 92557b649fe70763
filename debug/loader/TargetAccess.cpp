// Base answers of the target-access interface, its guarded forwards, and the
// library-wide registrations of a debug session. The registrations are the
// loader's only process-wide values besides the tables' own and the cache of
// element chunks (ElementPool.cpp); they live here.
#include "debug/loader/TargetAccess.h"

// Gives a target interface whose base operations report failure or neutral values, so a device or
// engine overrides what it can serve. The guarded forwards first ask the virtual IsSpaceOnTheFly
// and GetCommErr, then pass the request on to the virtual block operation. The registrations sit
// in one record reached through Registered(); the setters replace its pointers and the getters
// hand them out unchanged. DeliverContent takes a loaded block to whichever sink is registered at
// that moment, so the sink has to be set before a load begins.
ERRORCODE TBufferClass::ReadBlock(LOCATE, uint32_t, int32_t, unsigned char*, short) { return EC_FAIL; }
ERRORCODE TBufferClass::WriteBlock(LOCATE, uint32_t, int32_t, unsigned char*, short) { return EC_FAIL; }
ERRORCODE TBufferClass::FillBlock(LOCATE, uint32_t, int32_t, unsigned char) { return EC_FAIL; }
int32_t TBufferClass::HereSizeMem(LOCATE) { return 0; }
int TBufferClass::IsSpaceOnTheFly(LOCATE, int) { return 0; }
int TBufferClass::GetCommErr() { return 1; }
unsigned short TBufferClass::SLDFindModuleID(char*) { return 0xFFFF; }
unsigned short TBufferClass::SLDFindModuleInScopeID(char*, unsigned short) { return 0xFFFF; }
ERRORCODE TBufferClass::FindLocalSymbol(char*, unsigned short, Info_Union&) { return EC_FAIL; }
ERRORCODE TBufferClass::FindSymbol(char*, Info_Union&, char&) { return EC_FAIL; }
int TBufferClass::SetLineValue(uint32_t*, uint32_t, int, int) { return 0; }
LOCATE TBufferClass::RetMemorySpaceType(char) { return LOC_DEFDATA; }
char TBufferClass::RetMemorySpaceCh(LOCATE) { return ' '; }
LANGSTATE TBufferClass::RetLangType() { return LS_C; }
VIEW_EXPRFORMAT TBufferClass::RetExprFrmt() { return VEF_HEX; }
int TBufferClass::CalcBitAddr(LOCATE, uint32_t, uint32_t, LOCATE*, uint32_t*) { return 0; }
unsigned char TBufferClass::GetUserBankNumber() { return 0; }
int TBufferClass::IsBankEnable() { return 0; }

ERRORCODE TBufferClass::ReadControlBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer,
                                         short bit) {
  // The link is asked about after the space has been accepted. On a plain base object
  // IsSpaceOnTheFly gives 0, so the answer is EC_NOACCESS and not the EC_FAIL of ReadBlock.
  if (IsSpaceOnTheFly(space, 1) == 0 || GetCommErr() != 0) return EC_NOACCESS;
  return ReadBlock(space, address, length, buffer, bit);
}

ERRORCODE TBufferClass::WriteControlBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer,
                                          short bit) {
  if (IsSpaceOnTheFly(space, 2) == 0 || GetCommErr() != 0) return EC_NOACCESS;
  return WriteBlock(space, address, length, buffer, bit);
}

ERRORCODE TBufferClass::FillControlBlock(LOCATE space, uint32_t address, int32_t length, unsigned char value) {
  if (IsSpaceOnTheFly(space, 2) == 0 || GetCommErr() != 0) return EC_NOACCESS;
  return FillBlock(space, address, length, value);
}

namespace {

struct Registrations {
  ContentSink sink = nullptr;
  DebugControls* controls = nullptr;
  UpdateCallback update = nullptr;
  TBufferClass* access = nullptr;
  TTypeTable* typeTable = nullptr;
};

// The record is built on the first call, so a registration made while another file's globals are
// being constructed still finds it ready.
Registrations& Registered() {
  static Registrations registrations;
  return registrations;
}

}  // namespace

void InitCallBackSymbolFunc(ContentSink sink) { Registered().sink = sink; }
void Set_SYMB_Ref(DebugControls* controls) { Registered().controls = controls; }
void SetUpdateRef(UpdateCallback callback) { Registered().update = callback; }
// The casts undo a conversion to void*, so callers must pass pointers converted from exactly
// TBufferClass* and TTypeTable*. Both values are replaced together; a null argument clears its
// entry.
void SetAccessPtr(void* accessObject, void* typeTable) {
  Registered().access = static_cast<TBufferClass*>(accessObject);
  Registered().typeTable = static_cast<TTypeTable*>(typeTable);
}

ContentSink RegisteredContentSink() { return Registered().sink; }
DebugControls* RegisteredDebugControls() { return Registered().controls; }
UpdateCallback RegisteredUpdateCallback() { return Registered().update; }
TBufferClass* RegisteredAccessObject() { return Registered().access; }
TTypeTable* RegisteredTypeTable() { return Registered().typeTable; }

ERRORCODE DeliverContent(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) {
  ContentSink sink = Registered().sink;
  if (sink == nullptr) return EC_FAIL;
  return sink(space, address, length, bytes);
}

// Assigns a fresh record, which sets the five pointers to null. The objects they pointed to are
// not deleted.
void ResetLoaderRegistrations() { Registered() = Registrations{}; }
