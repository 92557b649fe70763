// What the compile-driver tests share: argument vectors for Convert and
// Converter, captured standard streams and the message records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Converter/ErrMsg.h"
#include "Converter/driver/Convert.h"

namespace drivertest {

using Args = std::vector<std::string>;

// A vector of char pointers over `args` with "quillon" as element 0.
class Argv {
 public:
  explicit Argv(const Args& args) : texts_{"quillon"} {
    texts_.insert(texts_.end(), args.begin(), args.end());
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// A Convert call with its result and what it wrote on both streams.
struct Call {
  int result = 0;
  std::string out;
  std::string err;
};

// Convert over `args` (after "quillon"), both streams captured.
inline Call convert(const Args& args) {
  Argv argv(args);
  Call call;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  call.result = Convert(argv.argc(), argv.argv(), false);
  call.err = ::testing::internal::GetCapturedStderr();
  call.out = ::testing::internal::GetCapturedStdout();
  return call;
}

// The arguments with the host back end (cc, ar) chosen first.
inline Args host(Args args) {
  args.insert(args.begin(), "-BE:VC60");
  return args;
}

}  // namespace drivertest
