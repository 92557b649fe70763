// What a loader fuzz target's load needs registered: a content sink that
// drops the code, debug controls, a plain target and a type table. The
// registrations are made before the tables and undone when they go.
#pragma once

#include "debug/loader/Loader.h"

inline ERRORCODE DropFuzzContent(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_OK; }

struct FuzzRegistrations {
  DebugControls controls{};
  FuzzRegistrations() {
    InitCallBackSymbolFunc(DropFuzzContent);
    Set_SYMB_Ref(&controls);
  }
  ~FuzzRegistrations() { ResetLoaderRegistrations(); }
  FuzzRegistrations(const FuzzRegistrations&) = delete;
  FuzzRegistrations& operator=(const FuzzRegistrations&) = delete;
};

struct FuzzTables : FuzzRegistrations {
  TBufferClass target;
  TTypeTable types{&target, VF_KEIL, LS_C};
};
