// A flat host on a registered plain 80C51 (or another chip), reset, with
// helpers to place an instruction at the PC and step it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "debug/simulator/tests/FlatHost.h"

template <typename Host = FlatHost>
class SimFixtureOf : public ::testing::Test {
 protected:
  void SetUp() override { UseChip(4, 2); }
  void TearDown() override { ResetGlimmerModuleState(); }

  void UseChip(uint16_t code, uint8_t timers, uint16_t flags = 0) {
    chip = MakeChip(code, timers, flags);
    Set_SIM_Ref(&chip);
    host = std::make_unique<Host>();
    host->SimReset();
  }

  // Places `bytes` at the PC and steps once.
  void Step(std::initializer_list<uint8_t> bytes) {
    host->Poke(static_cast<uint16_t>(host->pc), bytes);
    host->SimStep();
  }

  uint8_t& A() { return host->Sfr(0xE0); }
  uint8_t& B() { return host->Sfr(0xF0); }
  uint8_t& Psw() { return host->Sfr(0xD0); }
  uint8_t& Sp() { return host->Sfr(0x81); }
  bool Cy() { return (Psw() & 0x80) != 0; }
  bool Ac() { return (Psw() & 0x40) != 0; }
  bool Ov() { return (Psw() & 0x04) != 0; }

  ChipInfo chip{};
  std::unique_ptr<Host> host;
};

using SimFixture = SimFixtureOf<>;
