// Start-up and the boot loaders against the virtual emulator: the
// synchronisation, the consent-guarded firmware update (the records, the
// flash afterwards), the relayed boot loader's rate search, the monitor
// placement, and the data records compared with objcopy's Intel HEX output.
#include <pty.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "debug/emulator/EmuIdentity.h"
#include "debug/emulator/tests/LinkFixture.h"

namespace linktest {
namespace {

using tarvel::Fault;

// The checksum makes the bytes of a record add up to zero modulo 256. For the jump, 03 + 00 + 00 +
// 00 + 02 + 12 + 0C is 0x23, and 0x100 - 0x23 gives the closing DD.
TEST(DataRecord, TextsOfTheBootLoader) {
  const unsigned char jump[] = {0x02, 0x12, 0x0C};
  EXPECT_EQ(emulink::DataRecord(0, jump, 3), ":0300000002120CDD");
  unsigned char sixteen[16];
  for (int i = 0; i < 16; ++i) sixteen[i] = static_cast<unsigned char>(0xF0 + i);
  std::string record = emulink::DataRecord(0xFFF0, sixteen, 16);
  // One colon, then two digits for each of 21 bytes: the length, two address bytes, the type,
  // sixteen data bytes and the checksum, so 1 + 42 characters.
  EXPECT_EQ(record.size(), 43u);
  EXPECT_EQ(record.substr(0, 9), ":10FFF000");
  unsigned sum = 0;
  // Starts behind the colon and takes the checksum in as well, which is why the low byte of the
  // sum must come out as zero.
  for (std::size_t i = 1; i < record.size(); i += 2) sum += std::stoul(record.substr(i, 2), nullptr, 16);
  EXPECT_EQ(sum & 0xFF, 0u);
}

// The relay's rate search walks this chain, and 0 ends it. 115200 is not a step of the chain, so
// it gives 0 just as the lowest rate does.
TEST(PrevBaud, RatesStepDown) {
  const std::pair<unsigned, unsigned> cases[] = {{57600, 38400}, {38400, 28800}, {28800, 19200},
                                                 {19200, 9600},  {9600, 0},      {115200, 0}};
  for (auto [rate, next] : cases) EXPECT_EQ(CTarvelEmu::PrevBaud(rate), next) << rate;
}

TEST(BinData, ResourcesHaveTheirSizesAndValidImages) {
  // The sizes include a four-byte count in front of the image: TarvelEMU has 10439 bytes, so its
  // count must read 10435.
  const std::pair<const char*, std::size_t> firmware[] = {{"TarvelEMU", 10439}, {"TarvelCGEMU", 10673}, {"TarvelEMUTIG", 10987}};
  char name[emulink::kImageNameSize + 1];
  for (auto [resource, size] : firmware) {
    const emulink::BinData* bytes = emulink::FindBinData(resource);
    ASSERT_NE(bytes, nullptr) << resource;
    EXPECT_EQ(bytes->size, size);
    // The count is stored low byte first. The top byte is widened to unsigned before its shift,
    // since a value of 0x80 or more would otherwise reach the sign bit of an int.
    uint32_t count = bytes->data[0] | (bytes->data[1] << 8) | (bytes->data[2] << 16) | (uint32_t(bytes->data[3]) << 24);
    EXPECT_EQ(count, size - 4);
    // CheckImage takes the image without its count and fills in the name compared next, so a
    // failure here has to end the test.
    ASSERT_TRUE(emulink::CheckImage(bytes->data + 4, count, name));
    EXPECT_STREQ(name, resource);
  }
  for (const char* monitor : {"TarvelMON", "TarvelMONTIG"}) {
    const emulink::BinData* bytes = emulink::FindBinData(monitor);
    ASSERT_NE(bytes, nullptr);
    // The monitors carry no count in front, so the whole resource is handed to CheckImage.
    EXPECT_EQ(bytes->size, 2048u);
    EXPECT_TRUE(emulink::CheckImage(bytes->data, bytes->size, name));
  }
  EXPECT_EQ(emulink::FindBinData("TarvelXYZ"), nullptr);
}

TEST_F(LinkTest, FirmwareBlockIsTheResourceThenErasedFlash) {
  Connect();
  // Filled with zeros so that the 0xFF bytes found behind the image can only come from
  // Download_Firmware.
  std::vector<unsigned char> block(CTarvelEmu::kFirmwareBlock, 0);
  ASSERT_EQ(link_->Download_Firmware(block.data(), "TarvelEMU", block.size()), 0);
  const emulink::BinData* bytes = emulink::FindBinData("TarvelEMU");
  // The resource goes into the block whole, with its four count bytes at the start.
  EXPECT_TRUE(std::equal(bytes->data, bytes->data + bytes->size, block.begin()));
  EXPECT_TRUE(std::all_of(block.begin() + static_cast<std::ptrdiff_t>(bytes->size), block.end(), [](unsigned char b) { return b == 0xFF; }));
  EXPECT_EQ(link_->Download_Firmware(block.data(), "NoSuchImage", block.size()), 3);
}

TEST_F(LinkTest, RunningFirmwareAnswersTheSync) {
  Connect();
  EXPECT_EQ(link_->ISP_Sync(), 0);
  EXPECT_EQ(link_->SendCheckSync_WithISPSync(), 0);
  EXPECT_TRUE(Lines("erase").empty());
}

// Without consent the synchronisation only reports: it returns 0x20 and keeps the boot loader's
// two identity bytes in UpdateNeeded, for the caller to ask about. The flash must stay byte for
// byte as it was.
TEST_F(LinkTest, NoConsentNoErase) {
  tarvel::VirtualOptions options;
  options.bootLoader = true;
  options.identity[0] = 0x05, options.identity[1] = 0x01;
  Connect(options);
  // Held by value, so it still has the old contents when it is compared after the synchronisation.
  auto flashBefore = emulator_->Flash();
  EXPECT_EQ(link_->SendCheckSync_WithISPSync(), 0x20);
  ASSERT_TRUE(link_->UpdateNeeded().has_value());
  EXPECT_EQ(link_->UpdateNeeded()->first, 0x05);
  EXPECT_EQ(link_->UpdateNeeded()->second, 0x01);
  EXPECT_TRUE(Lines("erase").empty());
  EXPECT_TRUE(Lines("isp").empty());
  EXPECT_EQ(emulator_->Flash(), flashBefore);
}

// The two identity bytes a boot loader reports, and the firmware image the link must pick for
// them.
struct UpdateCase {
  unsigned char first, second;
  const char* image;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UpdateCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.image; }

class FirmwareUpdate : public LinkTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(FirmwareUpdate, WritesTheChosenImagePadded) {
  const UpdateCase& c = GetParam();
  tarvel::VirtualOptions options;
  options.bootLoader = true;
  options.identity[0] = c.first, options.identity[1] = c.second;
  Connect(options);
  link_->SetUpdateConsent(true);
  // With consent given beforehand, this one call does the whole update and returns 0 only once the
  // new firmware runs.
  ASSERT_EQ(link_->SendCheckSync_WithISPSync(), 0);
  EXPECT_FALSE(link_->UpdateNeeded().has_value());
  EXPECT_EQ(emulator_->Mode(), "firmware");
  auto records = Lines("isp own ");
  // One identity record, then 768 records of 16 bytes: 768 * 16 = 0x3000, which fills the flash
  // below the identity. The last data record therefore starts at 0x2FF0.
  ASSERT_EQ(records.size(), 1u + 768u);
  char identity[40];
  // Two data bytes at 0x3000, type 00. The text is 21 characters long and leaves out the checksum,
  // so the comparison cuts the record at the same place.
  std::snprintf(identity, sizeof identity, "isp own :02300000%02X%02X", c.first, c.second);
  EXPECT_EQ(records[0].substr(0, 21), identity);
  EXPECT_EQ(records[1].substr(0, 17), "isp own :10000000");
  EXPECT_EQ(records.back().substr(0, 17), "isp own :102FF000");
  EXPECT_EQ(Lines("erase full own").size(), 1u);
  EXPECT_EQ(Lines("erase bsb own").size(), 1u);
  auto flash = emulator_->Flash();
  const emulink::BinData* bytes = emulink::FindBinData(c.image);
  ASSERT_NE(bytes, nullptr);
  EXPECT_TRUE(std::equal(bytes->data, bytes->data + bytes->size, flash.begin()));
  // The padding must reach right up to 0x3000, where the identity bytes written by the first
  // record follow.
  EXPECT_TRUE(std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(bytes->size), flash.begin() + 0x3000,
                          [](unsigned char b) { return b == 0xFF; }));
  EXPECT_EQ(flash[0x3000], c.first);
  EXPECT_EQ(flash[0x3001], c.second);
  EXPECT_EQ(link_->CheckSyncPattern(), 0);
}

// The image names serve as test names, which googletest wants unique and made of letters, digits
// or underscores. A new case with an image already listed would need another name.
INSTANTIATE_TEST_SUITE_P(Identities, FirmwareUpdate,
                         ::testing::Values(UpdateCase{0x05, 0x01, "TarvelEMUTIG"}, UpdateCase{0x00, 0x01, "TarvelCGEMU"},
                                           UpdateCase{0x09, 0x03, "TarvelEMU"}),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.image); });

TEST_F(LinkTest, RefusedRecordEndsTheUpdate) {
  tarvel::VirtualOptions options = WithFault(Fault::Refuse);
  options.bootLoader = true;
  Connect(options);
  link_->SetUpdateConsent(true);
  EXPECT_EQ(link_->SendCheckSync_WithISPSync(), 0x20);
  // The first data record, sent again at each try, and nothing after it.
  const std::vector<std::string> refused = Lines("refuse own");
  // With no refused record the expected list holds empty strings, so the comparison fails cleanly
  // instead of indexing an empty vector.
  EXPECT_EQ(refused, std::vector<std::string>(CTarvelEmu::kRecordTries, refused.empty() ? "" : refused[0]));
  EXPECT_EQ(emulator_->Mode(), "boot-loader");
}

// Consent is given here, so the absence of an erase shows that the failed synchronisation alone
// holds the update back.
TEST_F(LinkTest, BootLoaderWithoutEchoIsNoBootLoader) {
  tarvel::VirtualOptions options = WithFault(Fault::Garbage);
  options.bootLoader = true;
  Connect(options);
  link_->SetUpdateConsent(true);
  EXPECT_EQ(link_->ISP_Sync(), 0xFF);
  EXPECT_EQ(link_->SendCheckSync_WithISPSync(), 0x20);
  EXPECT_TRUE(Lines("erase").empty());
}

// The identity answer is played by the test on the master side: the
// virtual emulator always answers with an "=".
TEST_F(LinkTest, IdentityAnswers) {
  // On a failed answer the two identity bytes are expected to stay at the zeros the test sets
  // before the call.
  struct Case {
    std::string answer;
    int result;
    unsigned char first, second;
  };
  const Case cases[] = {
      {std::string(40, '.') + "=0903" + std::string(5, '.'), 0, 0x09, 0x03},  // "=" the 41st character
      {std::string(41, '.') + "=0501" + std::string(4, '.'), 1, 0, 0},        // "=" past the first 41
      {std::string(50, '.'), 1, 0, 0},                                          // no "=" at all
      {"=05", 1, 0, 0},                                                         // cut after the "="
      {"=0G01" + std::string(45, '.'), 1, 0, 0},                                // not hexadecimal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Maps COM8 to the slave side of the pseudo-terminal, so the link's InitPort(8, ...) opens it
    // and the test plays the device on the master. This must come before InitPort.
    ASSERT_TRUE(platform::RegistryWrite(portwell::kPortKey, "COM8", name));
    TestLink link(new RecordingDriver(dir_ + "/trace8.rtf"));
    ASSERT_EQ(link.InitPort(8, 57600), 1);
    // ISP_GetID sends its request and waits for the answer in one call, so the answering side
    // needs a thread of its own. It takes the whole request first, as a read may return only part
    // of it.
    std::thread device([&] {
      char request[21];
      std::size_t got = 0;
      while (got < sizeof request) {
        ssize_t n = read(master, request + got, sizeof request - got);
        if (n <= 0) return;
        got += static_cast<std::size_t>(n);
      }
      // Five data bytes at address 0, type 04. The bytes before the checksum add up to 0x6A, which
      // makes the checksum 96.
      EXPECT_EQ(std::string(request, 21), ":05000004300030010096");
      ASSERT_EQ(write(master, c.answer.data(), c.answer.size()), static_cast<ssize_t>(c.answer.size()));
    });
    unsigned char first = 0, second = 0;
    EXPECT_EQ(link.ISP_GetID(first, second), c.result);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    // The thread uses master and the case by reference, so it has to end before the descriptors
    // are closed and the loop moves on.
    device.join();
    link.ClosePort();
    close(master);
    close(slave);
  }
}

// A limit of 1 baud lies below every rate of the chain, so the search tries 57600, 38400, 28800,
// 19200 and 9600 and then gives up with 1. Five tries need only four rate changes, with the codes
// 4 down to 1.
TEST_F(LinkTest, RelayAnsweringNowhereTriesFiveRates) {
  Connect(WithFault(Fault::RelayMaxBaud, 1));
  EXPECT_EQ(link_->StartISPSequence(), 1);
  EXPECT_EQ(Lines("> 8C").size(), 5u);
  auto rates = Lines("> 0E");
  const char* expected[] = {"> 0E 01 00 04", "> 0E 01 00 03", "> 0E 01 00 02", "> 0E 01 00 01"};
  ASSERT_EQ(rates.size(), 4u) << ::testing::PrintToString(emulator_->Log());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rates[i], expected[i]);
}

TEST_F(LinkTest, RelayFoundAtALowerRate) {
  Connect(WithFault(Fault::RelayMaxBaud, 19200));
  ASSERT_EQ(link_->StartISPSequence(), 0);
  // 19200 is the fourth rate of the chain, so the search stops at its fourth try.
  EXPECT_EQ(Lines("> 8C").size(), 4u);
  EXPECT_EQ(link_->ispBaud, 19200);
  EXPECT_EQ(emulator_->Mode(), "relay");
  const unsigned char bytes[] = {0xDE, 0xAD};
  EXPECT_EQ(link_->ISP_WriteData(0x0100, bytes, 2, 1), 0);
  // Ending the session has to undo the search too: the firmware runs again and the relay is back
  // at its starting rate, while the bytes written stay in memory.
  link_->TerminateSlaveISP();
  EXPECT_EQ(Lines("mode firmware", 1).size(), 1u);
  EXPECT_EQ(Lines("> 0E 01 00 05", 1).size(), 1u);  // back to 57600
  EXPECT_EQ(emulator_->RelayBaud(), 57600u);
  EXPECT_EQ(emulator_->Memory(1)[0x100], 0xDE);
  EXPECT_EQ(emulator_->Memory(1)[0x101], 0xAD);
}

// 17 tells an emulator that does not answer at all from a relayed boot loader that was found at no
// rate, which gives 1.
TEST_F(LinkTest, RelayWithoutAnswerFails17) {
  Connect(WithFault(Fault::Silence));
  EXPECT_EQ(link_->StartISPSequence(), 17);
}

// With the flag set, starting the session programs 11.0592 MHz and ending it programs 12 MHz
// again, hence two frequency sets. The flag itself is left set for the next session.
TEST_F(LinkTest, ClockFlagProgramsTheBootLoaderClockAndRestoresTheCrystal) {
  Connect();
  link_->ispClockFlag = 1;
  ASSERT_EQ(link_->StartISPSequence(), 0);
  auto word = emulink::ComputeClockWord(11059200.0f, emulink::kReference);
  ASSERT_TRUE(word);
  EXPECT_EQ(emulator_->ClockBits(), word->bits);
  link_->TerminateSlaveISP();
  EXPECT_EQ(link_->ispClockFlag, 1);
  auto crystal = emulink::ComputeClockWord(12000000.0f, emulink::kReference);
  EXPECT_EQ(emulator_->ClockBits(), crystal->bits);
  auto bytes = emulator_->ClockWord();
  ASSERT_EQ(bytes.size(), 4u);
  // The emulator holds the clock word high byte first.
  EXPECT_EQ(uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3], crystal->word);
  EXPECT_EQ(link_->frequencySets, 2);
}

TEST_F(LinkTest, MonitorPlacedWithItsResetJump) {
  Connect();
  ASSERT_EQ(link_->SendMonitorToSlave(0x0400), 0);
  auto code = emulator_->Memory(1);
  const emulink::BinData* monitor = emulink::FindBinData("TarvelMON");
  // The image is compared in two parts around byte 47, which holds the high byte of the load
  // address (0x04 for 0x0400) and so differs from the resource.
  EXPECT_TRUE(std::equal(monitor->data, monitor->data + 47, code.begin() + 0x400));
  EXPECT_EQ(code[0x400 + 47], 0x04);  // the page, written over the image
  EXPECT_TRUE(std::equal(monitor->data + 48, monitor->data + 1600, code.begin() + 0x400 + 48));
  // Of the 2048 bytes of the resource only the first 1600 are sent, so the byte behind them is
  // still zero.
  EXPECT_EQ(code[0x400 + 1600], 0);
  // An 8051 LJMP to 0x040C, the load address plus 0x0C, placed at the reset address.
  EXPECT_EQ(code[0], 0x02);
  EXPECT_EQ(code[1], 0x04);
  EXPECT_EQ(code[2], 0x0C);
  // 1600 bytes in records of 16 make 100, with two more records beside them.
  EXPECT_EQ(Lines("isp relay ").size(), 100u + 2u);
  EXPECT_EQ(Lines("> 83", 1).size(), 1u);
  EXPECT_EQ(emulator_->Mode(), "firmware");
}

// A refused record must not leave the target in its boot loader: the call fails with 1, yet the
// firmware is back as after a good placement.
TEST_F(LinkTest, MonitorRefusedLeavesTheBootLoader) {
  Connect(WithFault(Fault::Refuse));
  EXPECT_EQ(link_->SendMonitorToSlave(0x0400), 1);
  EXPECT_EQ(Lines("mode firmware", 1).size(), 1u);
}

TEST_F(LinkTest, ResetAddressWithForcedErase) {
  Connect();
  // The forced erase first writes FF FF FF over the three bytes at address 0, then the jump in a
  // record of its own. For 0x0800 the jump is 02 08 0C, and 03 + 02 + 08 + 0C = 0x19 gives the
  // checksum E7.
  link_->eraseForce = 1;
  EXPECT_EQ(link_->SendResetAddress(0x0800), 0);
  auto records = Lines("isp relay ");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], "isp relay :03000000FFFFFF00");
  EXPECT_EQ(records[1], "isp relay :0300000002080CE7");
}

TEST_F(LinkTest, BadRecordsAreRefused) {
  tarvel::VirtualOptions options;
  options.bootLoader = true;
  Connect(options);
  // The first has a checksum one too high (01 + 03 + 07 = 0x0B needs F5), the second a digit that
  // is not hexadecimal in its data, and the third such a digit in its length, where the refusal
  // must come without the rest of a record.
  const char* cases[] = {":0100000307F6", ":01000003G7F5", ":0G"};
  for (const char* record : cases) {
    SCOPED_TRACE(record);
    std::vector<unsigned char> bytes(record, record + std::strlen(record));
    ASSERT_TRUE(link_->Driver().WriteCOMPort(bytes.data(), static_cast<uint32_t>(bytes.size()), 0));
    // Starts at zero so that a missing answer cannot pass for the X.
    unsigned char answer = 0;
    uint32_t got = 0;
    EXPECT_TRUE(link_->Driver().ReadCOMPort(&answer, 1, 1000, &got));
    EXPECT_EQ(answer, 'X');
  }
  EXPECT_TRUE(Lines("erase").empty());
}

// objcopy as the peer: the records of a block at an address are its type-00
// records for the same bytes at the same address.
std::vector<std::string> ObjcopyRecords(const std::string& dir, const std::vector<unsigned char>& bytes, unsigned address) {
  std::string bin = dir + "/block.bin", hex = dir + "/block.hex";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // objcopy reads it.
  std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string command = "objcopy -I binary -O ihex --change-addresses " + std::to_string(address) + " " + bin + " " + hex;
  // EXPECT rather than ASSERT, because googletest's ASSERT macros cannot be used in a function
  // that returns a value.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> records;
  std::ifstream in(hex);
  std::string line;
  while (std::getline(in, line)) {
    // Lines of the hex file may end in CR LF, and getline removes only the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The type stands behind the colon, two length digits and four address digits. The size test
    // comes first because substr throws when it starts past the end of a line.
    if (line.size() >= 9 && line.substr(7, 2) == "00") records.push_back(line);
  }
  return records;
}

TEST_F(LinkTest, RecordsMatchObjcopy) {
  Connect();
  // A fixed seed gives the same blocks at each run, so a failure can be repeated.
  std::mt19937 random(20261217);
  ASSERT_EQ(link_->StartISPSequence(), 0);
  for (int block = 0; block < 6; ++block) {
    // 1 to 70 bytes, so a block may fill several records and end in a short one.
    std::size_t size = 1 + random() % 70;
    // The last byte lies at 0xFFFE at most, so no block wraps past 64 KB and the address fits the
    // 16-bit parameter.
    unsigned address = random() % (0x10000 - size);
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    SCOPED_TRACE(address);
    // All six blocks share one boot loader session, so the log is emptied to keep the records of
    // earlier blocks out of the comparison.
    emulator_->ClearLog();
    ASSERT_EQ(link_->ISP_WriteData(static_cast<uint16_t>(address), bytes.data(), static_cast<uint16_t>(size), 1), 0);
    std::vector<std::string> sent;
    // Drops the ten characters of the log prefix and leaves the bare record from its colon on.
    for (const std::string& line : Lines("isp relay ")) sent.push_back(line.substr(10));
    EXPECT_EQ(sent, ObjcopyRecords(dir_, bytes, address));
  }
  link_->TerminateSlaveISP();
}

}  // namespace
}  // namespace linktest
