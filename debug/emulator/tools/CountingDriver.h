// A serial driver that counts the requests written and the bytes that
// cross the line both ways, for the tools and benchmarks that report the
// link's traffic.
#pragma once

#include <cstdint>

#include "debug/serial/COMDriver.h"

class CountingDriver : public COMDriver {
 public:
  using COMDriver::COMDriver;
  bool WriteCOMPort(unsigned char* data, uint32_t count, uint32_t timeout) override {
    ++frames;
    bytes += count;
    return COMDriver::WriteCOMPort(data, count, timeout);
  }
  bool ReadCOMPort(unsigned char* buffer, uint32_t count, uint32_t timeout, uint32_t* countRead) override {
    uint32_t got = 0;
    bool ok = COMDriver::ReadCOMPort(buffer, count, timeout, &got);
    bytes += got;
    if (countRead != nullptr) *countRead = got;
    return ok;
  }
  uint64_t frames = 0;  // writes: one per request or boot-loader record
  uint64_t bytes = 0;
};
