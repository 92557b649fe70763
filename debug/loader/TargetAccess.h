// The target-access interface through which the loader reaches target memory
// and the debugger's symbol and language answers, the content sink that takes
// every loaded block, and the other values a debug session registers with
// the loader (debug controls, progress callback, access object, type table).
#pragma once

#include <cstdint>

#include "common/DebugRecords.h"

class TTypeTable;

// Implemented by the device (memory) and the debugger engine (symbols,
// language); every operation of this base answers "nothing there".
class TBufferClass {
 public:
  TBufferClass() = default;
  TBufferClass(const TBufferClass&) = default;
  TBufferClass& operator=(const TBufferClass&) = default;
  virtual ~TBufferClass() = default;

  // Memory. `bit` is -1 for a byte access, 0..7 for one bit of the byte.
  virtual ERRORCODE ReadBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit);
  virtual ERRORCODE WriteBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit);
  virtual ERRORCODE FillBlock(LOCATE space, uint32_t address, int32_t length, unsigned char value);
  virtual int32_t HereSizeMem(LOCATE space);
  // mode 1 read, 2 write, 3 asked without a direction
  virtual int IsSpaceOnTheFly(LOCATE space, int mode);
  virtual int GetCommErr();

  // Symbols and lines.
  virtual unsigned short SLDFindModuleID(char* moduleName);
  virtual unsigned short SLDFindModuleInScopeID(char* name, unsigned short scopeId);
  virtual ERRORCODE FindLocalSymbol(char* name, unsigned short scopeId, Info_Union& info);
  virtual ERRORCODE FindSymbol(char* name, Info_Union& info, char& kind);
  virtual int SetLineValue(uint32_t* address, uint32_t lineNumber, int moduleId, int useGivenModule);

  // Spaces, language and number format.
  virtual LOCATE RetMemorySpaceType(char letter);
  virtual char RetMemorySpaceCh(LOCATE space);
  virtual LANGSTATE RetLangType();
  virtual VIEW_EXPRFORMAT RetExprFrmt();
  virtual int CalcBitAddr(LOCATE space, uint32_t byteAddress, uint32_t bit, LOCATE* bitSpace, uint32_t* bitAddress);

  // Code banking.
  virtual unsigned char GetUserBankNumber();
  virtual int IsBankEnable();

  // Guarded forwards: 24 without touching the target when the space is not
  // accessible now or the link is in error.
  ERRORCODE ReadControlBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit);
  ERRORCODE WriteControlBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer, short bit);
  ERRORCODE FillControlBlock(LOCATE space, uint32_t address, int32_t length, unsigned char value);

  TBufferClass* GetBufferClassPtr() { return this; }
};

// Stores the bytes at the address of the space in the target; 0, or an error
// that stops the load.
using ContentSink = ERRORCODE (*)(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes);
using UpdateCallback = ERRORCODE (*)(int32_t progress);

void InitCallBackSymbolFunc(ContentSink sink);
void Set_SYMB_Ref(DebugControls* controls);
void SetUpdateRef(UpdateCallback callback);
void SetAccessPtr(void* accessObject, void* typeTable);

// What has been registered (null when nothing is).
ContentSink RegisteredContentSink();
DebugControls* RegisteredDebugControls();
UpdateCallback RegisteredUpdateCallback();
TBufferClass* RegisteredAccessObject();
TTypeTable* RegisteredTypeTable();

// Hands one block to the content sink; 1 when no sink is registered, so a
// load without a sink is refused instead of losing its code.
ERRORCODE DeliverContent(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes);

// Forgets everything registered (tests, and the end of a debug session).
void ResetLoaderRegistrations();
