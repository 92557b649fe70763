// What each input of the semantic stage's fuzz targets starts with: the
// library reloaded every 64 inputs only (the translations between must
// leave it as the load did), an output that discards everything, and a
// diagnostics collector on it, with the translation's error flag cleared.
// The reload comes first: it deletes every registered object, and the
// collector is one.
#pragma once

#include <ostream>
#include <streambuf>

#include "Converter/frontend/Frontend.h"

class CpppFuzzRun {
  struct Reload {
    Reload() {
      static unsigned inputs = 0;
      if (inputs++ % 64 == 0) CpppLibrary::reload();
      cpppState().translationError = false;
    }
  };
  class DiscardingBuffer : public std::streambuf {
   protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  Reload reload_;
  DiscardingBuffer discard_;

 public:
  CpppFuzzRun() : out(&discard_), diag(out) {}

  std::ostream out;
  CpppDiag diag;
};
