// Robustness of the UBROF, IEEE-695 and 2500AD readers: every builder-made
// sample is loaded cut at each byte offset and with bytes changed at random
// (a fixed seed, so a failure repeats). Each load must end with one of the
// readers' result codes; the tables it leaves are fixed up and dumped, so a
// broken table shows under the sanitizers as well. A crash, a read past a
// buffer or a hang fails the test.
#include <random>
#include <set>
#include <sstream>

#include "debug/loader/tests/VendorSamples.h"
#include "debug/loader/tests/VendorSession.h"

namespace {

struct Sample {
  const char* name;
  VENDORFORMAT vendor;
  std::vector<uint8_t> bytes;
};

std::vector<Sample> Samples() {
  return {{"UBROF", VF_IAR, samples::UbrofProgram().file},
          {"banked UBROF", VF_IAR_BANKED, samples::UbrofBankedProgram().file},
          {"IEEE-695", VF_BSO_IEEE, samples::IeeeProgram().Build()},
          {"2500AD", VF_2500AD, samples::Ad2500Program().file}};
}

class VendorRobustness : public VendorSession {
 protected:
  // Loads the bytes, checks the result is one a reader gives, and walks the tables.
  void LoadAndWalk(const std::vector<uint8_t>& bytes, VENDORFORMAT vendor, const std::string& what) {
    static const std::set<int> kResults = {EC_OK, EC_FAIL, EC_NOMEMORY, EC_INCONSISTENT, EC_BADFORMAT, EC_OVERLAP};
    NewLoader();
    ERRORCODE result = LoadBytes(bytes, vendor);
    EXPECT_TRUE(kResults.count(result) == 1) << what << ": result " << result;
    if (result == EC_OK || result == EC_OVERLAP) loader->FixupSymbolTable();
    std::ostringstream out;
    DumpTables(*loader, out);
  }
};

TEST_F(VendorRobustness, EveryTruncationIsAFormatError) {
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    NewLoader();
    ASSERT_EQ(LoadBytes(sample.bytes, sample.vendor), EC_OK);
    for (std::size_t length = 0; length < sample.bytes.size(); ++length) {
      std::vector<uint8_t> cut(sample.bytes.begin(), sample.bytes.begin() + static_cast<long>(length));
      NewLoader();
      EXPECT_EQ(LoadBytes(cut, sample.vendor), EC_BADFORMAT) << "cut at " << length;
    }
  }
}

TEST_F(VendorRobustness, ChangedBytesGiveOnlyResultCodes) {
  std::mt19937 random(20261216);
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    std::uniform_int_distribution<std::size_t> at(0, sample.bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> count(1, 4);
    for (int round = 0; round < 1500; ++round) {
      std::vector<uint8_t> changed = sample.bytes;
      for (int n = count(random); n > 0; --n) changed[at(random)] = static_cast<uint8_t>(value(random));
      LoadAndWalk(changed, sample.vendor, "round " + std::to_string(round));
    }
    // Every single byte set to each of a few telling values.
    for (std::size_t i = 0; i < sample.bytes.size(); ++i)
      for (uint8_t v : {0x00, 0x7F, 0x80, 0xFF}) {
        std::vector<uint8_t> changed = sample.bytes;
        changed[i] = v;
        LoadAndWalk(changed, sample.vendor, "byte " + std::to_string(i) + " = " + std::to_string(v));
      }
  }
}

TEST_F(VendorRobustness, EachReaderRefusesTheOthersFiles) {
  for (const Sample& file : Samples())
    for (const Sample& reader : Samples()) {
      bool sameFormat = (file.vendor == VF_IAR || file.vendor == VF_IAR_BANKED)
                            ? (reader.vendor == VF_IAR || reader.vendor == VF_IAR_BANKED)
                            : file.vendor == reader.vendor;
      if (sameFormat) continue;
      SCOPED_TRACE(std::string(file.name) + " read as " + reader.name);
      NewLoader();
      ERRORCODE result = LoadBytes(file.bytes, reader.vendor);
      EXPECT_NE(result, EC_OK);
      EXPECT_NE(result, EC_OVERLAP);
    }
}

}  // namespace
