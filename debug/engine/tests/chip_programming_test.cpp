// Programming the loaded code into the chip through the emulator's boot
// loader, on the virtual emulator of the tests (the emulator hardware is
// not here): the records the relayed boot loader accepted, the chip's code
// afterwards, and the failures of the boot loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "debug/engine/tests/EmuSession.h"

namespace {

// One Intel HEX data record and the end record, for bytes at 0.
std::string HexFile(const std::vector<unsigned char>& bytes) {
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 16) {
    const std::size_t n = std::min<std::size_t>(16, bytes.size() - at);
    unsigned sum = static_cast<unsigned>(n + (at >> 8) + (at & 0xFF));
    char field[16];
    std::snprintf(field, sizeof field, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(at));
    text += field;
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(field, sizeof field, "%02X", bytes[at + i]);
      text += field;
      sum += bytes[at + i];
    }
    std::snprintf(field, sizeof field, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    text += field;
  }
  return text + ":00000001FF\n";
}

// The record the boot loader must accept for 16 bytes at address.
std::string Record(uint16_t address, const std::vector<unsigned char>& bytes) {
  std::string text;
  char field[12];
  std::snprintf(field, sizeof field, ":10%04X00", address);
  text = field;
  unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
  for (unsigned char b : bytes) {
    std::snprintf(field, sizeof field, "%02X", b);
    text += field;
    sum += b;
  }
  std::snprintf(field, sizeof field, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return text + field;
}

struct Programmed {
  EmuSession session;
  std::vector<unsigned char> program;

  explicit Programmed(std::vector<unsigned char> bytes) : program(std::move(bytes)) {
    EXPECT_EQ(session.login, EC_OK);
    EXPECT_EQ(session.Load(session.folder.Write("p.ihx", HexFile(program)), VF_INTELHEX), EC_HEXLOADED);
    session.emulator->ClearLog();
  }
  // The 16 bytes of the chip's code at address the programming should write
  // (0xFF beyond the program: erased code).
  std::vector<unsigned char> Expected(uint16_t address) {
    std::vector<unsigned char> bytes(16, 0xFF);
    for (std::size_t i = 0; i < 16; ++i)
      if (address + i < program.size()) bytes[i] = program[address + i];
    if (address == 0) {
      // The reset jump into the monitor page, at offset 0x0C.
      bytes[0] = 0x02;
      bytes[1] = static_cast<unsigned char>(session.debug->GetMonAddr() >> 8);
      bytes[2] = 0x0C;
    }
    return bytes;
  }
};

TEST(ChipProgramming, OneRecordPerSixteenBytesUpToTheLastLoadedByte) {
  struct Case {
    const char* name;
    std::size_t lastNonZero;
    std::size_t records;
  };
  const Case cases[] = {{"last byte at 0x0005", 0x05, 1}, {"last byte at 0x0010", 0x10, 2},
                        {"last byte at 0x002F", 0x2F, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> program(c.lastNonZero + 1, 0);
    program[0] = 0x02, program[1] = 0x00, program[2] = 0x03;  // LJMP 0003
    program[3] = 0x80, program[4] = 0xFE;                     // SJMP $
    program[c.lastNonZero] = 0x5A;
    Programmed p(program);
    ASSERT_EQ(p.session.debug->WriteDataToChip(nullptr, nullptr), EC_OK);
    std::vector<std::string> expected;
    for (std::size_t r = 0; r < c.records; ++r)
      expected.push_back(Record(static_cast<uint16_t>(r * 16), p.Expected(static_cast<uint16_t>(r * 16))));
    EXPECT_EQ(p.session.RelayedRecords(), expected);
    EXPECT_EQ(p.session.emulator->Mode(), "firmware");
    // The chip's code is the program, and the link serves the firmware
    // again: the code reads back.
    unsigned char back[4] = {};
    ASSERT_EQ(p.session.debug->ReadBlock(LOC_CODE, 3, 2, back, -1), EC_OK);
    EXPECT_EQ(back[0], 0x80);
    EXPECT_EQ(back[1], 0xFE);
  }
}

TEST(ChipProgramming, CodeTheEmulatorKeptFromBeforeTheLoadIsNotProgrammed) {
  // A byte high in the emulator's code memory that no write of this session
  // placed (a program of an earlier session): the program ends at 0x0005.
  const std::vector<unsigned char> program = {0x02, 0x00, 0x03, 0x80, 0xFE, 0x01};
  Programmed p(program);
  p.session.emulator->PokeMemory(1, 0x4000, {0x5A});
  ASSERT_EQ(p.session.debug->CodeEndAdrs(), 5);
  ASSERT_EQ(p.session.debug->WriteDataToChip(nullptr, nullptr), EC_OK);
  EXPECT_EQ(p.session.RelayedRecords(), std::vector<std::string>{Record(0, p.Expected(0))});
}

TEST(ChipProgramming, TheEraseFlagWritesABlankRecordAndThenTheProgram) {
  std::vector<unsigned char> program = {0x02, 0x00, 0x03, 0x80, 0xFE, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0x44};
  Programmed p(program);
  p.session.debug->SetEraseForce(1);
  ASSERT_EQ(p.session.debug->WriteDataToChip(nullptr, nullptr), EC_OK);
  const std::vector<unsigned char> blank(16, 0xFF);
  EXPECT_EQ(p.session.RelayedRecords(), (std::vector<std::string>{Record(0, blank), Record(0, p.Expected(0)),
                                                                  Record(16, blank), Record(16, p.Expected(16))}));
  std::vector<unsigned char> code = p.session.emulator->Memory(1);
  EXPECT_EQ(std::vector<unsigned char>(code.begin() + 3, code.begin() + 17),
            std::vector<unsigned char>(program.begin() + 3, program.end()));
}

TEST(ChipProgramming, BootLoaderFailures) {
  struct Case {
    const char* name;
    tarvel::FaultSpec fault;
    ERRORCODE result;
    std::size_t written;  // times the boot loader wrote the first record
  };
  const Case cases[] = {
      // The chip's boot loader never answers the start: nothing is written.
      {"no boot loader", {tarvel::Fault::RelayMaxBaud, 0}, EC_COMMFAIL, 0},
      // A record the boot loader refuses at every try ends the programming;
      // the emulator leaves the boot loader for its firmware.
      {"a refused record", {tarvel::Fault::Refuse, 0}, EC_FAIL, 0},
      // Records whose answers never come: sent again, then the link's
      // failure, not the boot loader's refusal.
      {"no answer to the records", {tarvel::Fault::MuteRecords, 0}, EC_COMMFAIL, CTarvelEmu::kRecordTries},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Programmed p({0x02, 0x00, 0x03, 0x80, 0xFE, 0x01});
    p.session.emulator->AddFault(c.fault);
    EXPECT_EQ(p.session.debug->WriteDataToChip(nullptr, nullptr), c.result);
    EXPECT_EQ(p.session.RelayedRecords(), std::vector<std::string>(c.written, Record(0, p.Expected(0))));
    EXPECT_EQ(p.session.emulator->Mode(), "firmware");
  }
}

// A record the line spoilt reaches the boot loader with a wrong checksum
// and is refused: it is sent again, and the chip ends up holding the
// program, every record accepted once and in order.
TEST(ChipProgramming, ARecordTheLineSpoiltIsSentAgain) {
  for (uint32_t spoilt : {0u, 1u, 2u}) {
    SCOPED_TRACE(spoilt);
    std::vector<unsigned char> program(0x30);
    for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<unsigned char>(0x11 * i + 1);
    Programmed p(program);
    p.session.emulator->AddFault({tarvel::Fault::SpoilRecord, spoilt});
    ASSERT_EQ(p.session.debug->WriteDataToChip(nullptr, nullptr), EC_OK);
    const std::vector<std::string> log = p.session.emulator->Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "spoil record"), log.end()) << "the fault was taken";
    EXPECT_EQ(p.session.RelayedRecords(),
              (std::vector<std::string>{Record(0, p.Expected(0)), Record(16, p.Expected(16)), Record(32, p.Expected(32))}));
    const std::vector<unsigned char> code = p.session.emulator->Memory(1);
    for (uint16_t at : {0, 16, 32})
      EXPECT_EQ(std::vector<unsigned char>(code.begin() + at, code.begin() + at + 16), p.Expected(at)) << at;
    EXPECT_EQ(p.session.emulator->Mode(), "firmware");
  }
}

}  // namespace
