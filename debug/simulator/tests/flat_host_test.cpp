// The flat test host's own memory map, on which every other test and the
// benchmark rely: where each space and address lands, which accesses it
// refuses (error 24) or rejects (length 0: error 1), and the 64 KB wrap of
// code and external data.
#include <gtest/gtest.h>

#include "debug/simulator/tests/FlatHost.h"

namespace {

// Names the four backing stores of the host that a byte access can end up in, independently of the
// space the access named.
enum class Lands { Data, Sfr, XData, Code };

// One row of the byte map: an access to address in space must reach the byte at offset at of the
// store lands. The two differ where an address wraps, as with xdata 0x10005, which lands at
// 0x0005.
struct Mapped {
  LOCATE space;
  uint32_t address;
  Lands lands;
  uint16_t at;  // data or SFR address, or 16-bit xdata/code address
};

// Returns a reference into the host's own storage, so a test can check or plant a byte without
// going through the block calls it is testing.
uint8_t& Target(FlatHost& host, const Mapped& m) {
  switch (m.lands) {
    case Lands::Data: return host.Data(static_cast<uint8_t>(m.at));
    case Lands::Sfr: return host.Sfr(static_cast<uint8_t>(m.at));
    case Lands::XData: return host.XData(m.at);
    case Lands::Code: return host.Code(m.at);
  }
  // Reached only if lands holds none of the four enumerators; a reference must be returned even
  // then.
  return host.Data(0);
}

TEST(FlatHostMap, EveryByteSpaceLandsWhereItsRuleSays) {
  const Mapped cases[] = {
      {LOC_DATA, 0x00, Lands::Data, 0x00},     {LOC_DATA, 0x7F, Lands::Data, 0x7F},
      {LOC_DATA, 0x80, Lands::Sfr, 0x80},      {LOC_DATA, 0xFF, Lands::Sfr, 0xFF},
      {LOC_DEFDATA, 0x80, Lands::Data, 0x80},  {LOC_DEFDATA, 0xFF, Lands::Data, 0xFF},
      {LOC_IDATA, 0xC0, Lands::Data, 0xC0},    {LOC_SFR, 0x80, Lands::Sfr, 0x80},
      {LOC_SFR, 0xE0, Lands::Sfr, 0xE0},       {LOC_XDATA, 0x1234, Lands::XData, 0x1234},
      {LOC_XDATA, 0x10005, Lands::XData, 0x0005}, {LOC_PDATA, 0x34, Lands::XData, 0x34},
      {LOC_CODE, 0xFFFF, Lands::Code, 0xFFFF}, {LOC_CODE, 0x100FE, Lands::Code, 0x00FE},
  };
  for (const Mapped& m : cases) {
    SCOPED_TRACE(testing::Message() << "space " << m.space << " address 0x" << std::hex << m.address);
    // A fresh host for each row keeps a byte left by an earlier row from satisfying this one.
    FlatHost host;
    uint8_t value = 0x5A;
    ASSERT_EQ(host.HereWriteBlock(m.space, m.address, 1, &value), EC_OK);
    EXPECT_EQ(Target(host, m), 0x5A);
    // Planting a value other than the one written proves that the read fetches the stored byte.
    Target(host, m) = 0xC3;
    uint8_t read = 0;
    ASSERT_EQ(host.HereReadBlock(m.space, m.address, 1, &read), EC_OK);
    EXPECT_EQ(read, 0xC3);
  }
}

// One row of the bit map. Below 0x80 the byte is 0x20 + bit / 8, so bit 0x7F is mask 0x80 of 0x2F;
// from 0x80 up it is the bit number with its low three bits cleared, so 0x99 is mask 0x02 of SFR
// 0x98.
struct MappedBit {
  uint32_t bit;
  bool sfr;
  uint8_t byte, mask;
};

TEST(FlatHostMap, BitsOfBothSpacesShareTheirBytes) {
  const MappedBit cases[] = {
      {0x00, false, 0x20, 0x01}, {0x7F, false, 0x2F, 0x80}, {0x80, true, 0x80, 0x01},
      {0xD7, true, 0xD0, 0x80},  {0x99, true, 0x98, 0x02},  {0xFF, true, 0xF8, 0x80},
  };
  // Both spaces run the whole table, so the bit number alone, not the space, chooses between RAM
  // and SFR.
  for (LOCATE space : {LOC_BIT, LOC_SFRBIT}) {
    for (const MappedBit& b : cases) {
      SCOPED_TRACE(testing::Message() << "space " << space << " bit 0x" << std::hex << b.bit);
      FlatHost host;
      uint8_t& byte = b.sfr ? host.Sfr(b.byte) : host.Data(b.byte);
      // Every other bit starts set, so setting the bit must give 0xFF and any disturbed neighbour
      // shows.
      byte = static_cast<uint8_t>(~b.mask);
      uint8_t value = 2;  // any nonzero value sets the bit
      ASSERT_EQ(host.HereWriteBlock(space, b.bit, 1, &value), EC_OK);
      EXPECT_EQ(byte, 0xFF);
      uint8_t read = 0;
      ASSERT_EQ(host.HereReadBlock(space, b.bit, 1, &read), EC_OK);
      EXPECT_EQ(read, 1);
      value = 0;
      ASSERT_EQ(host.HereWriteBlock(space, b.bit, 1, &value), EC_OK);
      EXPECT_EQ(byte, static_cast<uint8_t>(~b.mask)) << "only its own bit cleared";
      ASSERT_EQ(host.HereReadBlock(space, b.bit, 1, &read), EC_OK);
      EXPECT_EQ(read, 0);
    }
  }
}

// One access that must fail, with the error expected from both reading and writing.
struct Refused {
  LOCATE space;
  uint32_t address;
  int32_t length;
  ERRORCODE error;
};

// Two rows start at a valid address and fail only through their length: data 0xFF with length 2
// runs on to 0x100, and SFR bit 0xD7 is accepted alone but not as a pair.
TEST(FlatHostMap, RefusesWhatLiesOutsideItsSpaces) {
  const Refused cases[] = {
      {LOC_SFR, 0x7F, 1, EC_NOACCESS},     {LOC_DATA, 0x100, 1, EC_NOACCESS},
      {LOC_DEFDATA, 0x100, 1, EC_NOACCESS}, {LOC_DATA, 0xFF, 2, EC_NOACCESS},
      {LOC_BIT, 0x100, 1, EC_NOACCESS},    {LOC_SFRBIT, 0xD7, 2, EC_NOACCESS},
      {LOC_NONE, 0x00, 1, EC_NOACCESS},    {LOC_CODE2, 0x00, 1, EC_NOACCESS},
      {LOC_CODE, 0x00, 0, EC_FAIL},        {LOC_SFR, 0xE0, -1, EC_FAIL},
  };
  for (const Refused& r : cases) {
    SCOPED_TRACE(testing::Message() << "space " << r.space << " address 0x" << std::hex << r.address << " length "
                                    << std::dec << r.length);
    FlatHost host;
    uint8_t buffer[2] = {0x11, 0x22};
    EXPECT_EQ(host.HereReadBlock(r.space, r.address, r.length, buffer), r.error);
    EXPECT_EQ(host.HereWriteBlock(r.space, r.address, r.length, buffer), r.error);
  }
}

TEST(FlatHostMap, BlocksCoverConsecutiveBytesAndWrapCodeAtSixtyFourK) {
  FlatHost host;
  host.Poke(0xFFFE, {0x01, 0x02});
  host.Code(0x0000) = 0x03;
  // Three bytes from 0xFFFE touch 0xFFFE, 0xFFFF and then 0x0000.
  uint8_t fetch[3] = {};
  ASSERT_EQ(host.HereReadBlock(LOC_CODE, 0xFFFE, 3, fetch), EC_OK);
  EXPECT_EQ(fetch[0], 0x01);
  EXPECT_EQ(fetch[1], 0x02);
  EXPECT_EQ(fetch[2], 0x03);
  uint8_t bytes[2] = {0xAA, 0xBB};
  ASSERT_EQ(host.HereWriteBlock(LOC_DATA, 0x7F, 2, bytes), EC_OK);
  EXPECT_EQ(host.Data(0x7F), 0xAA);
  EXPECT_EQ(host.Sfr(0x80), 0xBB) << "a direct block crosses from RAM into the SFRs";
}

}  // namespace
