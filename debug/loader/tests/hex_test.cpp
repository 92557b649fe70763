// Intel HEX: the program load, the load into a space in blocks, the fill of
// a host buffer and the writer, with files made and read back by objcopy.
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "debug/loader/tests/LoadSession.h"
#include "debug/loader/tests/RunProgram.h"

namespace {

// Binary mode keeps the CR LF line ends, which the comparisons with expected HEX text include. A
// file that cannot be opened reads as empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A data record with its checksum.
std::string DataRecord(uint16_t address, const std::vector<uint8_t>& data, uint8_t type = 0) {
  char head[16];
  std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
  std::string text = head;
  // Both address bytes enter the sum separately. One byte 0x01 at address 0 gives 1 + 0 + 0 + 0 +
  // 1 = 2, and so the checksum 0xFE.
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  for (uint8_t byte : data) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    text += hex;
    sum += byte;
  }
  char check[3];
  // The outer mask matters when the sum's low byte is 0: 0x100 would need three digits and not fit
  // the buffer, while the masked value prints as 00.
  std::snprintf(check, sizeof check, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return text + check + "\r\n";
}

const std::string kEnd = ":00000001FF\r\n";

// objcopy's HEX file of a binary placed at start, less the start-address
// record it adds; false when objcopy fails.
bool ObjcopyHex(const std::string& binary, uint32_t start, std::string& text) {
  std::string path = ::testing::TempDir() + "/objcopy-" + std::to_string(::getpid()) + ".hex";
  // A raw binary has no addresses of its own, so objcopy is told to shift it from 0 to the start
  // address.
  if (RunProgram({"objcopy", "-I", "binary", "-O", "ihex", "--change-addresses", std::to_string(start), binary, path}) != 0)
    return false;
  text.clear();
  std::istringstream lines(ReadAll(path));
  // getline removes the LF but leaves the CR, so adding the LF back restores each kept line
  // exactly.
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, 9, ":04000003") != 0 && line.compare(0, 9, ":04000005") != 0) text += line + "\n";
  std::remove(path.c_str());
  return true;
}

// Blocks as the sink received them.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& Blocks() {
  // The sink has no parameter for a test object, so the blocks go into one list that lives as long
  // as the process.
  static std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks;
  return blocks;
}
ERRORCODE RecordingSink(LOCATE, uint32_t address, int32_t length, unsigned char* bytes) {
  // The bytes are copied, so the record stays valid whatever the caller does with its buffer after
  // the call.
  Blocks().emplace_back(address, std::vector<uint8_t>(bytes, bytes + length));
  return EC_OK;
}

class Hex : public LoadSession {
 protected:
  void SetUp() override {
    LoadSession::SetUp();
    // The list outlasts a single test, so blocks from an earlier one have to be removed.
    Blocks().clear();
  }
  ERRORCODE LoadHex(const std::string& text) {
    // The path string is a temporary that ends with this statement, so the load on the next line
    // relies on the format object having kept its own copy.
    THexFormat hex(loader.get(), WriteText(text, "prog.hex").c_str());
    return hex.LoadHexFile();
  }
};

struct HexFileCase {
  const char* name;
  std::string text;
  ERRORCODE result;
};

TEST_F(Hex, LoadHexFileLimitsAndErrors) {
  std::vector<uint8_t> sixteen(16, 0x11), seventeen(17, 0x22);
  std::string wrongChecksum = DataRecord(0x0100, {1, 2, 3});
  // The text ends with CR LF, so the third character from the end is the last checksum digit.
  // Choosing between 0 and 1 guarantees that it changes.
  wrongChecksum[wrongChecksum.size() - 3] = wrongChecksum[wrongChecksum.size() - 3] == '0' ? '1' : '0';
  std::string badDigit = DataRecord(0x0100, {0xAB, 0xCD});
  // Nine characters come before the data: the colon, two for the count, four for the address and
  // two for the type. Position 10 is therefore the second data digit, and position 3 below is the
  // first address digit.
  badDigit[10] = 'G';
  std::string badHeader = DataRecord(0x0100, {0xAB});
  badHeader[3] = 'Z';
  // 16 bytes at 0xFFF0 end exactly at the 64 KB limit; a 17th would lie at 0x10000. A segment
  // value counts 16 bytes, so 0x1000 gives the base 0x10000, which is too high, and 0x0F00 gives
  // 0xF000, which still fits. A linear value is the upper half of the address, so 1 is already too
  // high.
  const HexFileCase cases[] = {
      {"16 bytes at 0xFFF0", DataRecord(0xFFF0, sixteen) + kEnd, EC_OK},
      {"17 bytes at 0xFFF0", DataRecord(0xFFF0, seventeen) + kEnd, EC_HEXRANGE},
      {"a segment base of 0x10000", DataRecord(0, {0x10, 0x00}, 2) + DataRecord(0, {1}) + kEnd, EC_HEXRANGE},
      {"a linear base of 0x10000", DataRecord(0, {0x00, 0x01}, 4) + DataRecord(0, {1}) + kEnd, EC_HEXRANGE},
      {"a segment base that stays below 64 KB", DataRecord(0, {0x0F, 0x00}, 2) + DataRecord(0, {1}) + kEnd, EC_OK},
      {"record type 3", DataRecord(0, {0, 0, 0, 0}, 3) + kEnd, EC_BADFORMAT},
      {"a wrong checksum", wrongChecksum + kEnd, EC_BADFORMAT},
      {"no end record", DataRecord(0x0100, {1, 2}), EC_BADFORMAT},
      {"a non-hex data digit", badDigit + kEnd, EC_BADFORMAT},
      {"a non-hex header digit", badHeader + kEnd, EC_BADFORMAT},
      {"cut inside a record", DataRecord(0x0100, {1, 2, 3}).substr(0, 12), EC_BADFORMAT},
      {"LF line ends", ":0100000042BD\n:00000001FF\n", EC_OK},
      {"an empty file", "", EC_BADFORMAT},
      {"a short extended record", DataRecord(0, {0x10}, 2) + kEnd, EC_BADFORMAT},
  };
  for (const HexFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadHex(c.text), c.result);
  }
  // The cases above left bytes in the shared image, so it is cleared before single bytes are
  // checked.
  TheCodeImage().Clear();
  ASSERT_EQ(LoadHex(DataRecord(0xFFF0, sixteen) + kEnd), EC_OK);
  EXPECT_EQ(TheCodeImage().bytes[0xFFFF], 0x11);
  // The byte just below the record still has the value of a cleared image.
  EXPECT_EQ(TheCodeImage().bytes[0xFFEF], 0xFF);
}

TEST_F(Hex, EveryReaderSaysAMissingFileCannotBeOpened) {
  std::string missing = Temp("missing.hex");
  THexFormat hex(loader.get(), missing.c_str());
  EXPECT_EQ(hex.LoadHexFile(), EC_NOFILE);
  EXPECT_EQ(hex.LoadHexDump(missing.c_str(), LOC_CODE, nullptr), EC_NOFILE);
  unsigned char memory[16];
  EXPECT_EQ(hex.FillHexFileMem(missing.c_str(), memory, sizeof memory), EC_NOFILE);
  EXPECT_EQ(Load(missing, VF_INTELHEX), EC_NOFILE);
}

// A record whose bytes do not add up to 0 with its checksum was damaged:
// every reader refuses the file instead of loading the wrong bytes.
TEST_F(Hex, EveryReaderRefusesAWrongChecksum) {
  // Alters the checksum digit in front of the CR, so it needs a record that ends with CR LF.
  auto damaged = [](std::string record) {
    std::size_t last = record.find('\r') - 1;
    record[last] = record[last] == '0' ? '1' : '0';
    return record;
  };
  // The addresses stay within the limits of all three readers, so only the checksum can cause a
  // refusal. The damaged segment record, for example, would give the harmless base 0x0010 * 16 =
  // 0x100. The lower-case record adds up to 0xE2, and 0xE2 + 0x1E = 0x100.
  const HexFileCase cases[] = {
      {"a data record", DataRecord(0x0100, {1, 2, 3}) + damaged(DataRecord(0x0103, {4})) + kEnd, EC_BADFORMAT},
      {"a segment record", damaged(DataRecord(0, {0x00, 0x10}, 2)) + DataRecord(0, {1}) + kEnd, EC_BADFORMAT},
      {"a linear record", damaged(DataRecord(0, {0x00, 0x00}, 4)) + DataRecord(0, {1}) + kEnd, EC_BADFORMAT},
      {"the end record", DataRecord(0x0100, {1}) + ":00000001FE\r\n", EC_BADFORMAT},
      {"lower-case digits that add up", ":0300300002337a1e\r\n" + kEnd, EC_OK},
  };
  InitCallBackSymbolFunc(RecordingSink);
  for (const HexFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = WriteText(c.text, "checksum.hex");
    THexFormat hex(loader.get(), path.c_str());
    EXPECT_EQ(hex.LoadHexFile(), c.result);
    EXPECT_EQ(hex.LoadHexDump(path.c_str(), LOC_XDATA, nullptr), c.result);
    // 0x200 bytes cover the highest address used, 0x0103, so a result cannot come from a buffer
    // that is too small.
    std::vector<unsigned char> memory(0x200);
    EXPECT_EQ(hex.FillHexFileMem(path.c_str(), memory.data(), static_cast<unsigned short>(memory.size())), c.result);
  }
}

TEST_F(Hex, ProgramLoadResults) {
  std::string path = WriteText(DataRecord(0, {1, 2, 3}) + DataRecord(0, {4, 5}) + kEnd, "overlap.hex");
  EXPECT_EQ(Load(path, VF_INTELHEX), EC_HEXLOADED);  // overlapping records too
  // The later record wins: it replaces the bytes 1 and 2 at addresses 0 and 1 with 4 and 5.
  EXPECT_EQ(TheCodeImage().bytes[0], 4);
  NewLoader();
  TheCodeImage().Clear();
  // Success for a program load is EC_HEXLOADED, not the EC_OK of LoadHexFile. It is returned here
  // although the file does not exist.
  EXPECT_EQ(Load(Temp("missing.hex"), VF_INTELHEX, 1), EC_HEXLOADED);  // symbols only: nothing is read
  EXPECT_EQ(TheCodeImage().delivered, 0u);
}

TEST_F(Hex, LoadHexDumpGathersBlocksAndSplitsLongRecords) {
  InitCallBackSymbolFunc(RecordingSink);
  std::vector<uint8_t> a(16, 0xA0), b(16, 0xB0), c(16, 0xC0);
  // The first two records meet at 0x0010 and become one block of 32 bytes; the jump to 0x0100
  // starts a second one.
  std::string text = DataRecord(0x0000, a) + DataRecord(0x0010, b) + DataRecord(0x0100, c) + kEnd;
  THexFormat hex;
  ASSERT_EQ(hex.LoadHexDump(WriteText(text, "dump.hex").c_str(), LOC_XDATA, nullptr), EC_OK);
  ASSERT_EQ(Blocks().size(), 2u);
  EXPECT_EQ(Blocks()[0].first, 0x0000u);
  EXPECT_EQ(Blocks()[0].second.size(), 32u);
  EXPECT_EQ(Blocks()[1].first, 0x0100u);
  EXPECT_EQ(Blocks()[1].second.size(), 16u);

  Blocks().clear();
  std::vector<uint8_t> big(200);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(hex.LoadHexDump(WriteText(DataRecord(0x2000, big) + kEnd, "big.hex").c_str(), LOC_CODE, nullptr), EC_OK);
  std::vector<uint8_t> joined;
  // Follows the address at which the next block must begin, so a gap, an overlap or a wrong order
  // between the parts is noticed.
  uint32_t expected = 0x2000;
  for (auto& [address, bytes] : Blocks()) {
    EXPECT_EQ(address, expected);
    EXPECT_LE(bytes.size(), 128u);
    expected += static_cast<uint32_t>(bytes.size());
    joined.insert(joined.end(), bytes.begin(), bytes.end());
  }
  EXPECT_EQ(joined, big);  // nothing of a record longer than a block is lost

  Blocks().clear();
  // The linear value 2 gives the base 0x20000, so offset 0x0010 lands at 0x20010. The type 3
  // record is passed over here, while LoadHexFile refuses it.
  std::string other = DataRecord(0, {0x00, 0x02}, 4) + DataRecord(0x0010, {7}) + DataRecord(0, {1}, 3) + kEnd;
  ASSERT_EQ(hex.LoadHexDump(WriteText(other, "linear.hex").c_str(), LOC_CODE, nullptr), EC_OK);
  ASSERT_EQ(Blocks().size(), 1u);
  EXPECT_EQ(Blocks()[0].first, 0x20010u);
  Blocks().clear();
  EXPECT_EQ(hex.LoadHexDump(WriteText(DataRecord(0, {1, 2}), "cut.hex").c_str(), LOC_CODE, nullptr), EC_BADFORMAT);
  EXPECT_TRUE(Blocks().empty());  // the gathered block is dropped on a read failure
}

TEST_F(Hex, FillHexFileMemStaysInsideTheBuffer) {
  THexFormat hex;
  std::vector<uint8_t> sixteen(16, 0x5A);
  std::vector<unsigned char> memory(0x100 + 8, 0xEE);  // 8 guard bytes past the declared size
  // 0xF0 + 16 is exactly the size 0x100 and fits; the same record at 0xF1 would need one byte
  // more.
  EXPECT_EQ(hex.FillHexFileMem(WriteText(DataRecord(0xF0, sixteen) + kEnd, "f0.hex").c_str(), memory.data(), 0x100), EC_OK);
  EXPECT_EQ(memory[0xFF], 0x5A);
  EXPECT_EQ(memory[0x100], 0xEE);
  EXPECT_EQ(hex.FillHexFileMem(WriteText(DataRecord(0xF1, sixteen) + kEnd, "f1.hex").c_str(), memory.data(), 0x100),
            EC_HEXBUFFER);
  EXPECT_EQ(memory[0x100], 0xEE);
  // Banked data is refused, not written over low addresses.
  std::fill(memory.begin(), memory.end(), 0xEE);
  // The segment value 0x1000 puts the data at 0x10000, whose low 16 bits are 0. A reader that
  // dropped the base would write to the start of the buffer.
  std::string banked = DataRecord(0, {0x10, 0x00}, 2) + DataRecord(0x0000, {1, 2, 3}) + kEnd;
  EXPECT_EQ(hex.FillHexFileMem(WriteText(banked, "banked.hex").c_str(), memory.data(), 0x100), EC_HEXBUFFER);
  EXPECT_EQ(memory[0], 0xEE);
  std::string typed = DataRecord(0, {0, 0, 0, 0}, 3) + DataRecord(0x10, {9}) + kEnd;
  EXPECT_EQ(hex.FillHexFileMem(WriteText(typed, "typed.hex").c_str(), memory.data(), 0x100), EC_OK);  // type 3 passed over
  EXPECT_EQ(memory[0x10], 9);
}

TEST_F(Hex, SaveHexDumpRecordsAndExtendedAddresses) {
  THexFormat hex;
  std::vector<unsigned char> bytes(20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(0x80 + i);
  std::string path = Temp("saved.hex");
  // A record ends at a 64 KB boundary and the next base comes first.
  ASSERT_EQ(hex.SaveHexDump(path.c_str(), bytes.data(), 0x20000 - 8, 20), 1);
  std::vector<uint8_t> below(bytes.begin(), bytes.begin() + 8), above(bytes.begin() + 8, bytes.end());
  // The run starts at 0x1FFF8: base 0x10000 with offset 0xFFF8 takes 8 bytes, and the other 12
  // follow at offset 0 of base 0x20000. The first base record adds up to 2 + 2 + 0x10 = 0x14,
  // hence its checksum 0xEC.
  EXPECT_EQ(ReadAll(path), ":020000021000EC\r\n" + DataRecord(0xFFF8, below) + ":020000022000DC\r\n" +
                               DataRecord(0x0000, above) + kEnd);
  ASSERT_EQ(hex.SaveHexDump(path.c_str(), bytes.data(), 0, 20), 1);
  std::vector<uint8_t> first(bytes.begin(), bytes.begin() + 16), rest(bytes.begin() + 16, bytes.end());
  // A record holds at most 16 bytes, so 20 become 16 and 4. At base 0 no base record is written.
  EXPECT_EQ(ReadAll(path), DataRecord(0, first) + DataRecord(0x10, rest) + kEnd);
  // A segment value has 16 bits: from 1 MB on the base goes in extended
  // linear records, after the segment base is set back to 0.
  ASSERT_EQ(hex.SaveHexDump(path.c_str(), bytes.data(), 0x100000 - 8, 20), 1);
  // Segment and linear bases add up, so a segment base left at 0xF0000 would move the data from
  // 0x100000 to 0x1F0000.
  EXPECT_EQ(ReadAll(path), ":02000002F0000C\r\n" + DataRecord(0xFFF8, below) + ":020000020000FC\r\n" +
                               ":020000040010EA\r\n" + DataRecord(0x0000, above) + kEnd);
  // An empty run still gives a complete file, made of the end record alone.
  ASSERT_EQ(hex.SaveHexDump(path.c_str(), bytes.data(), 0, 0), 1);
  EXPECT_EQ(ReadAll(path), kEnd);
  EXPECT_EQ(hex.SaveHexDump((::testing::TempDir() + "/no/such/folder/x.hex").c_str(), bytes.data(), 0, 20), 0);
  // The function takes the digits without the colon, and its length counts characters: 12 digits
  // are 6 bytes.
  EXPECT_EQ(THexFormat::CalcChecksum("020000021000", 12), 0xEC);
  EXPECT_EQ(THexFormat::CalcChecksum("00000001", 8), 0xFF);
}

TEST_F(Hex, SavedFilesReadBackByObjcopy) {
  std::vector<unsigned char> bytes(1000);
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  std::string path = Temp("objcopy.hex");
  THexFormat hex;
  ASSERT_EQ(hex.SaveHexDump(path.c_str(), bytes.data(), 0, static_cast<unsigned short>(bytes.size())), 1);
  std::string binary = Temp("objcopy.bin");
  ASSERT_EQ(RunProgram({"objcopy", "-I", "ihex", "-O", "binary", path, binary}), 0);
  std::string back = ReadAll(binary);
  EXPECT_EQ(back, std::string(bytes.begin(), bytes.end()));
}

// Where both write the same records (runs that start on a 64 KB boundary),
// the writer's file equals objcopy's byte for byte, less the start-address
// record objcopy adds; and every reader puts the bytes back where they were.
TEST_F(Hex, SavedFilesMatchObjcopyAndLoadBackAtTheirAddresses) {
  std::vector<unsigned char> bytes(40);
  std::mt19937 random(3);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  std::string binary = Temp("run.bin");
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // objcopy opens it.
  std::ofstream(binary, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  InitCallBackSymbolFunc(RecordingSink);
  // The starts cover a file without a base, bases below 1 MB, bases from 1 MB on and the last 64
  // KB of the 32-bit space.
  for (uint32_t start : {0x0u, 0x20000u, 0xF0000u, 0x100000u, 0x1230000u, 0xFFFF0000u}) {
    SCOPED_TRACE(start);
    THexFormat hex;
    std::string ours = Temp("ours.hex");
    ASSERT_EQ(hex.SaveHexDump(ours.c_str(), bytes.data(), start, static_cast<unsigned short>(bytes.size())), 1);
    std::string expected;
    ASSERT_TRUE(ObjcopyHex(binary, start, expected));
    EXPECT_EQ(ReadAll(ours), expected);

    Blocks().clear();
    ASSERT_EQ(hex.LoadHexDump(ours.c_str(), LOC_XDATA, nullptr), EC_OK);
    // 40 bytes in a row are written as three records, but they fit one gathered block.
    ASSERT_EQ(Blocks().size(), 1u);
    EXPECT_EQ(Blocks()[0].first, start);
    EXPECT_TRUE(Blocks()[0].second == std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
}

// The bytes of a HEX file by address, as the Intel format defines them: the
// segment and linear bases add up, and a record's 16-bit offset wraps inside
// its base. Decodes objcopy's files as well as ours.
std::map<uint32_t, uint8_t> DecodeStrictly(const std::string& text) {
  std::map<uint32_t, uint8_t> image;
  uint32_t segment = 0, linear = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != ':') continue;
    // Reads the byte at position i, counted in digit pairs after the colon: 0 is the count, 1 and
    // 2 the offset, 3 the type, and the data starts at 4.
    auto byte = [&](std::size_t i) { return static_cast<uint32_t>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); };
    uint32_t count = byte(0), offset = byte(1) << 8 | byte(2), type = byte(3);
    // The offset wraps inside its base: two bytes at offset 0xFFFF go to 0xFFFF and 0 of that
    // base. A writer that let a record run over a 64 KB boundary would therefore produce a
    // different map.
    if (type == 0)
      for (uint32_t i = 0; i < count; ++i) image[linear + segment + ((offset + i) & 0xFFFF)] = static_cast<uint8_t>(byte(4 + i));
    else if (type == 2)
      segment = (byte(4) << 8 | byte(5)) * 16;
    else if (type == 4)
      linear = (byte(4) << 8 | byte(5)) << 16;
    else if (type == 1)
      break;
  }
  return image;
}

// Runs around the 64 KB and 1 MB boundaries, written by SaveHexDump, must
// come back at their addresses through our reader, through objcopy's reader
// and through a strict reading of the format, and equal objcopy's own file
// less its start-address record.
TEST_F(Hex, SavedRunsAcrossBaseBoundariesAgreeWithObjcopy) {
  struct RunCase {
    uint32_t start;
    unsigned short count;
  };
  // The runs end at, start at or cross the boundaries. {0xFFF0, 16} ends exactly at 64 KB,
  // {0xFFFF, 2} leaves one byte on each side, and {0xF8000, 0x9000} runs up to 0x101000 and so
  // changes from segment to linear records on the way.
  const RunCase cases[] = {
      {0xFFF0, 16},  {0xFFF8, 20},  {0xFFF9, 16},  {0xFFFF, 2},      {0x10000, 20},     {0x10008, 40},
      {0x1FFF8, 20}, {0xFFFF0, 40}, {0xFFFF0, 300}, {0xFFFF8, 20},   {0x100000, 20},    {0x10FFF8, 20},
      {0x1FFF8, 0x2000}, {0xF8000, 0x9000}, {0x123FFF1, 33},
  };
  std::mt19937 random(5);
  InitCallBackSymbolFunc(RecordingSink);
  for (const RunCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.start << " count " << std::dec << c.count);
    std::vector<unsigned char> bytes(c.count);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    std::string ours = Temp("run.hex"), binary = Temp("run.bin"), back = Temp("back.bin");
    THexFormat hex;
    ASSERT_EQ(hex.SaveHexDump(ours.c_str(), bytes.data(), c.start, c.count), 1);
    std::map<uint32_t, uint8_t> expected;
    for (std::size_t i = 0; i < bytes.size(); ++i) expected[c.start + static_cast<uint32_t>(i)] = bytes[i];

    Blocks().clear();
    ASSERT_EQ(hex.LoadHexDump(ours.c_str(), LOC_XDATA, nullptr), EC_OK);
    std::map<uint32_t, uint8_t> loaded;
    // emplace reports false for an address that is already there, so a byte delivered twice fails
    // here even if its value is the same.
    for (auto& [address, block] : Blocks())
      for (std::size_t i = 0; i < block.size(); ++i) EXPECT_TRUE(loaded.emplace(address + i, block[i]).second);
    EXPECT_TRUE(loaded == expected);
    EXPECT_TRUE(DecodeStrictly(ReadAll(ours)) == expected);

    // objcopy's binary starts at the lowest address it was given.
    ASSERT_EQ(RunProgram({"objcopy", "-I", "ihex", "-O", "binary", ours, back}), 0);
    // Equal content also shows that the run has no holes, since a hole would make the binary
    // longer than the data.
    EXPECT_TRUE(ReadAll(back) == std::string(bytes.begin(), bytes.end()));

    std::ofstream(binary, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string theirText;
    ASSERT_TRUE(ObjcopyHex(binary, c.start, theirText));
    // objcopy's own file goes through the same decoder, which checks the decoder as well as the
    // writer.
    EXPECT_TRUE(DecodeStrictly(theirText) == expected);
    EXPECT_EQ(ReadAll(ours), theirText);
  }
}

TEST_F(Hex, AFileAbove64KBMadeByObjcopyLoadsIntoItsSpace) {
  // 0x18000 bytes are one and a half times 64 KB, so the file cannot do without an extended
  // address record.
  std::vector<unsigned char> bytes(0x18000);
  std::mt19937 random(11);
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
  std::string binary = Temp("big.bin");
  std::ofstream(binary, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  std::string path = Temp("big.hex");
  ASSERT_EQ(RunProgram({"objcopy", "-I", "binary", "-O", "ihex", binary, path}), 0);
  InitCallBackSymbolFunc(RecordingSink);
  THexFormat hex(loader.get(), path.c_str());
  ASSERT_EQ(hex.LoadHexDump(path.c_str(), LOC_CODE, nullptr), EC_OK);
  std::vector<unsigned char> image(bytes.size(), 0);
  for (auto& [address, block] : Blocks()) {
    // A block outside the image has to stop the test here, before the copy below writes past its
    // end.
    ASSERT_LE(address + block.size(), image.size());
    std::copy(block.begin(), block.end(), image.begin() + address);
  }
  EXPECT_TRUE(image == bytes);
  EXPECT_EQ(hex.LoadHexFile(), EC_HEXRANGE);  // the program load keeps to 64 KB
}

}  // namespace
