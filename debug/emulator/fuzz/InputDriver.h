// The serial driver of the link's fuzz targets: reads are served from the
// fuzzer's input until it runs out, writes are dropped, and the port always
// counts as connected. It stands in for the line, which cannot be driven at
// fuzzing speed. A read that does not wait (time-out 0) asks what has
// arrived already: the next input byte says how many bytes have, and they
// follow it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "debug/serial/COMDriver.h"

class InputDriver : public COMDriver {
 public:
  InputDriver(const uint8_t* data, std::size_t size) : COMDriver("/dev/null"), data_(data), size_(size) {}
  bool Connected() const override { return true; }
  bool WriteCOMPort(unsigned char*, uint32_t, uint32_t) override { return true; }
  bool ReadCOMPort(unsigned char* buffer, uint32_t count, uint32_t timeout, uint32_t* countRead) override {
    std::size_t n = std::min<std::size_t>(count, size_ - at_);
    if (timeout == 0) {
      // A read that does not wait: the next input byte says how many bytes have arrived.
      n = 0;
      if (at_ < size_) {
        const std::size_t arrived = data_[at_++];
        n = std::min<std::size_t>(arrived, std::min<std::size_t>(count, size_ - at_));
      }
    }
    if (n != 0) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    if (countRead) *countRead = static_cast<uint32_t>(n);
    return n == count;
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};
