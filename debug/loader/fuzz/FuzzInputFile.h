// The file a loader fuzz target hands to the readers: one per process, in
// /dev/shm when it can be written (no disk in the loop), else in /tmp,
// removed when the process ends. Write puts one input in it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

class FuzzInputFile {
 public:
  explicit FuzzInputFile(const char* suffix) {
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ = std::string(folder) + "/loader_fuzz_" + std::to_string(::getpid()) + suffix;
  }
  ~FuzzInputFile() { std::remove(path_.c_str()); }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  // False when the file cannot be written.
  bool Write(const uint8_t* data, size_t size) const {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, out) == size;
    return std::fclose(out) == 0 && ok;
  }
  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
};
