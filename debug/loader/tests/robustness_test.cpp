// Damaged files: every fixture cut at every byte offset, and bytes flipped
// with a fixed seed, loaded (and fixed up when the load succeeds) under the
// sanitizers. Only result codes may come back: no crash, no hang, no read
// or write past a buffer.
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "debug/loader/tests/LoadSession.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A built file with the records sdcc does not write: types, extended items,
// source names and a bank table.
std::vector<uint8_t> BuiltFile() {
  OmfPayload defs;
  defs.Byte(0x20).Word(2).Word(0).TypeIndex(4).Name("a").Word(0).TypeIndex(2).Name("b");
  defs.Byte(0x24).TypeIndex(0).Name("u");
  defs.Byte(0x25).Word(2).TypeIndex(0).TypeIndex(0);
  defs.Byte(0x21).TypeIndex(34).Byte(0x22).Byte(1).Word(4).TypeIndex(35).Byte(0x26).Byte(0).Byte(1).Byte(3);
  defs.Byte(0x27).TypeIndex(3).Byte(1).Byte(1).Byte(0x28).Byte(0).Byte(3).Byte(1).Bytes({0, 0, 0, 0}).TypeIndex(5);
  OmfPayload items;
  items.Byte(1).Byte(0).Byte(0x02).Word(0x30).TypeIndex(34).Name("u1").Byte(0).Byte(0x01).Word(0x10).TypeIndex(36).Name("arr");
  OmfPayload bank;
  bank.Byte(1).Byte(4).Byte(0x30).Byte(0xA0).Word(0xF000).Word(0x8000).Word(0xFFFF).Word(0x100).Word(8).Word(4);
  bank.Bytes(std::vector<uint8_t>(8 + 48, 1));
  OmfBuilder omf;
  omf.ModuleHeader("BUILT").Scope(0, "M").SourceName("M.C").Record(0x20, defs).Record(0x22, items);
  omf.Scope(2, "f").Scope(1, "").Scope(1, "b").Lines({{0, 0x100, 1}, {0x11, 0x8000, 2}}).Scope(4, "b").Scope(4, "");
  omf.Content(0x11, 0x8000, std::vector<uint8_t>(40, 0x22)).Scope(5, "f").Scope(3, "M").Record(0x2E, bank);
  omf.ModuleEnd("BUILT");
  return omf.file;
}

class Damaged : public LoadSession {
 protected:
  void LoadDamaged(const std::vector<uint8_t>& bytes, VENDORFORMAT vendor) {
    std::string path = Temp("damaged");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    NewLoader();
    ERRORCODE result = Load(path, vendor);
    if (result == EC_OK || result == EC_OVERLAP) loader->FixupSymbolTable();
    static const std::set<int> kResults = {EC_OK, EC_FAIL, EC_NOMEMORY, EC_INCONSISTENT, EC_BADFORMAT,
                                           EC_HEXRANGE, EC_OVERLAP, EC_HEXLOADED};
    EXPECT_TRUE(kResults.count(result) == 1) << "result " << result;
    seen.insert(result);
  }
  void Torture(const std::vector<uint8_t>& original, VENDORFORMAT vendor, unsigned seed) {
    ASSERT_FALSE(original.empty());
    for (std::size_t length = 0; length < original.size(); ++length)
      LoadDamaged(std::vector<uint8_t>(original.begin(), original.begin() + static_cast<long>(length)), vendor);
    std::mt19937 random(seed);
    for (int round = 0; round < 1500; ++round) {
      std::vector<uint8_t> bytes = original;
      int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      LoadDamaged(bytes, vendor);
    }
  }
  std::set<int> seen;
};

TEST_F(Damaged, SdccOmfFiles) {
  for (const char* fixture : {"tests/fixtures/onefile/counter.omf", "tests/fixtures/twomodule/main.omf"}) {
    SCOPED_TRACE(fixture);
    Torture(ReadBytes(Source(fixture)), VF_KEIL, 1234);
  }
  EXPECT_TRUE(seen.count(EC_BADFORMAT) == 1);  // truncations are caught as such
}

TEST_F(Damaged, BuiltOmfFileWithEveryRecordKind) {
  std::vector<uint8_t> built = BuiltFile();
  {
    std::string path = WriteOmf(OmfBuilder{.file = built});
    ASSERT_EQ(Load(path), EC_OK);  // the undamaged file loads
  }
  for (VENDORFORMAT vendor : {VF_KEIL, VF_BSO_OMF, VF_INTEL, VF_METALINK, VF_FRANKLIN}) {
    SCOPED_TRACE(vendor);
    Torture(built, vendor, 99 + vendor);
  }
}

TEST_F(Damaged, HexFiles) {
  for (const char* fixture : {"tests/fixtures/onefile/counter.ihx", "tests/fixtures/twomodule/main.ihx"}) {
    SCOPED_TRACE(fixture);
    Torture(ReadBytes(Source(fixture)), VF_INTELHEX, 4321);
    THexFormat hex;
    std::vector<unsigned char> memory(0x1000);
    for (unsigned cut : {0u, 1u, 5u, 40u, 200u}) {
      std::vector<uint8_t> bytes = ReadBytes(Source(fixture));
      bytes.resize(std::min<std::size_t>(cut, bytes.size()));
      std::string path = Temp("cut.hex");
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      EXPECT_EQ(hex.FillHexFileMem(path.c_str(), memory.data(), static_cast<unsigned short>(memory.size())),
                EC_BADFORMAT);
      EXPECT_EQ(hex.LoadHexDump(path.c_str(), LOC_CODE, nullptr), EC_BADFORMAT);
    }
  }
}

// Random bytes are no program under any vendor number: the OMF-51 readers
// refuse them at the first record (no module header, or a checksum that
// does not hold), the others with a result of their own; each in bounded
// time. A single changed byte of an sdcc file breaks its record's checksum.
TEST_F(Damaged, RandomFilesUnderEveryVendor) {
  std::mt19937 random(2026);
  std::vector<uint8_t> bytes(1 << 20);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  const std::set<VENDORFORMAT> omf = {VF_KEIL, VF_BSO_OMF, VF_INTEL, VF_MCC, VF_METALINK, VF_OMF51, VF_OLD_BSO,
                                      VF_FRANKLIN};
  for (int vendor = 0; vendor <= 20; ++vendor) {
    SCOPED_TRACE(vendor);
    for (std::size_t length : {std::size_t{1}, std::size_t{3}, std::size_t{100}, bytes.size()}) {
      seen.clear();
      LoadDamaged(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length)),
                  static_cast<VENDORFORMAT>(vendor));
      EXPECT_EQ(seen.count(EC_OK) + seen.count(EC_HEXLOADED), 0u) << "length " << length;
      if (omf.count(static_cast<VENDORFORMAT>(vendor)) != 0) { EXPECT_EQ(seen.count(EC_BADFORMAT), 1u) << length; }
    }
  }
  // A file of one module end record, checksum right: no module header.
  OmfBuilder end;
  end.ModuleEnd("E");
  seen.clear();
  LoadDamaged(end.file, VF_KEIL);
  EXPECT_EQ(seen, std::set<int>{EC_BADFORMAT});
  const std::vector<uint8_t> sdcc = ReadBytes(Source("tests/fixtures/onefile/counter.omf"));
  for (std::size_t at = 0; at < sdcc.size(); ++at) {
    std::vector<uint8_t> changed = sdcc;
    changed[at] = static_cast<uint8_t>(changed[at] + 1 + at % 250);
    seen.clear();
    LoadDamaged(changed, VF_KEIL);
    EXPECT_EQ(seen, std::set<int>{EC_BADFORMAT}) << "byte " << at;
  }
}

}  // namespace
