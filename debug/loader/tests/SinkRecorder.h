// A content sink for reader tests that keeps every block it is handed
// (space, address, bytes) and can answer with a chosen result.
#pragma once

#include <cstdint>
#include <vector>

#include "debug/loader/Loader.h"

struct SinkBlock {
  LOCATE space;
  uint32_t address;
  std::vector<unsigned char> bytes;
};

struct SinkRecorder {
  std::vector<SinkBlock> blocks;
  ERRORCODE answer = EC_OK;

  static SinkRecorder*& Active() {
    static SinkRecorder* active = nullptr;
    return active;
  }
  static ERRORCODE Sink(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) {
    SinkRecorder* self = Active();
    if (self == nullptr) return EC_FAIL;
    self->blocks.push_back({space, address, std::vector<unsigned char>(bytes, bytes + length)});
    return self->answer;
  }
  // Registers this recorder as the loader's content sink.
  void Install() {
    Active() = this;
    InitCallBackSymbolFunc(Sink);
  }
  ~SinkRecorder() {
    if (Active() == this) Active() = nullptr;
  }
};
