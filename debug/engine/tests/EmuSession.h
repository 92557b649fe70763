// A debug session over the link to the virtual emulator of the tests: the
// emulator hardware is not here, so a virtual emulator answers the link on
// a real pseudo-terminal pair (COM1 of a registry file of the test's own),
// backed by the simulator. The session starts as the IDE's worker starts
// one on the emulator: log-in and reset, then the load.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/engine/DebugClass.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/loader/TargetAccess.h"
#include "libs/haltkeeper/Haltkeeper.h"
#include "libs/unweave/Unweave.h"
#include "libs/vaultcell/Vaultcell.h"
#include "platform/Registry.h"
#include "debug/serial/COMDriver.h"

struct EmuSession {
  TempFolder folder;
  std::unique_ptr<tarvel::VirtualEmulator> emulator;
  std::unique_ptr<TDebugClass> debug;

  // chip: the session's chip type code (the emulator's is options.chip).
  explicit EmuSession(tarvel::VirtualOptions options = {}, unsigned short chip = 1) {
    setenv("NORVANE_REGISTRY", (folder.path + "registry.ini").c_str(), 1);
    emulator = std::make_unique<tarvel::VirtualEmulator>(options);
    EXPECT_TRUE(emulator->Start());
    for (int port = 1; port <= 4; ++port)
      EXPECT_TRUE(platform::RegistryWrite(portwell::kPortKey, "COM" + std::to_string(port),
                                          port == 1 ? emulator->SlavePath() : folder.path + "no-such-tty"));
    debug = std::make_unique<TDebugClass>(DT_EMULATOR, folder.path);
    *debug->GetChip() = chip;
    debug->SetEMUMode(EM_EMULATOR);
    debug->SetSearchAllPorts(0);
    debug->SetRefParam();
    debug->Init();
    debug->InitSimulator();
    login = debug->InitICE();
    if (login == EC_OK) login = debug->Reset();
    debug->SetGoMode(0);
    debug->SetPCCounter(debug->ResetPCCounter());
    debug->PrepareLoad(0);
  }
  ~EmuSession() {
    debug.reset();
    emulator.reset();
    ResetLoaderRegistrations();
    ResetHaltkeeper();
    ResetUnweave();
    ResetVaultcell();
  }

  // CreateSourceLevelDebug and SLDLoadProgram of an Intel HEX or OMF-51
  // file; the load's result, with the code gathered for the emulator sent.
  ERRORCODE Load(const std::string& path, VENDORFORMAT vendor) {
    if (ERRORCODE e = debug->CreateSourceLevelDebug(); e != EC_OK) return e;
    debug->vendorFormat = vendor;
    std::vector<std::string> project{std::filesystem::path(path).parent_path().string() + "/"};
    ERRORCODE result = debug->SLDLoadProgram(path.c_str(), nullptr, 0, project);
    if (debug->GetLoadCode() != 0) debug->SetLoadCode(0);
    return result;
  }

  // The data records the relayed boot loader accepted, in order.
  std::vector<std::string> RelayedRecords() const {
    std::vector<std::string> records;
    for (const std::string& line : emulator->Log())
      if (line.rfind("isp relay :", 0) == 0 && line.size() > 19 && line.compare(17, 2, "00") == 0)
        records.push_back(line.substr(10));
    return records;
  }

  ERRORCODE login = EC_OK;
};
