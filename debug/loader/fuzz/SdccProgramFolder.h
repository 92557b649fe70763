// The folder of the fuzz targets of sdcc's side files: a copy of a real
// sdcc program of tests/fixtures (sdccbits by default), one per process,
// removed when the process ends, with one of its files written from the
// input and the program then loaded and fixed up as the debugger loads it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "debug/loader/Loader.h"
#include "debug/loader/fuzz/FuzzTables.h"

class SdccProgramFolder {
 public:
  // `kept`: the fixture's files copied; `written`: the one the input becomes.
  SdccProgramFolder(const std::string& tag, std::initializer_list<const char*> kept, std::string written,
                    const std::string& fixtureName = "sdccbits")
      : written_(std::move(written)) {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder_ = std::string(base) + "/loader_fuzz_" + std::to_string(::getpid()) + "_" + tag;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    const std::string fixture = std::string(LOADER_SOURCE_DIR) + "/tests/fixtures/" + fixtureName + "/";
    for (const char* name : kept)
      std::filesystem::copy_file(fixture + name, folder_ + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing, error);
  }
  ~SdccProgramFolder() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  SdccProgramFolder(const SdccProgramFolder&) = delete;
  SdccProgramFolder& operator=(const SdccProgramFolder&) = delete;

  // The input as the written file, then main.omf loaded and fixed up.
  void LoadWith(const uint8_t* data, size_t size) const {
    {
      std::ofstream out(folder_ + "/" + written_, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
      if (!out) return;
    }
    FuzzTables tables;
    TLoader loader(&tables.types);
    const std::string program = folder_ + "/main.omf";
    ERRORCODE result = loader.LoadPGM(program.c_str(), nullptr, VF_KEIL, 0, LS_C);
    if (result == EC_OK || result == EC_OVERLAP) loader.FixupSymbolTable();
  }

 private:
  std::string folder_;
  std::string written_;
};
