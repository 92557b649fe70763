/*
 * Checks lookup by id in the string table that TestStrings returns, through both forms of
 * LoadString and through FindString. The parameterized cases load into a 64-byte buffer and
 * compare the count, the text and the byte after the stated size, while a separate test walks the
 * table itself. The expected values mirror that table's contents, so the two must change together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Platform.h"

const platform::StringTable& TestStrings();

namespace {

using platform::LoadString;

struct LoadCase {
  uint32_t id;
  int bufferSize;
  int expectedCount;
  const char* expectedText;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << "id " << c.id << ", buffer " << c.bufferSize; }

class LoadStringCases : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadStringCases, CopiesTruncatesOrReportsMissing) {
  const LoadCase& c = GetParam();
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  int count = LoadString(TestStrings(), c.id, buffer, c.bufferSize);
  EXPECT_EQ(count, c.expectedCount);
  // With size 0 the buffer still holds 64 'x' and no NUL, so a string comparison would read past
  // its end.
  if (c.bufferSize > 0) {
    EXPECT_STREQ(buffer, c.expectedText);
  }
  // Size 64 is left out because buffer[64] lies outside the array; for size 6 the byte checked is
  // buffer[6].
  if (c.bufferSize > 0 && c.bufferSize < 64) {
    EXPECT_EQ(buffer[c.bufferSize], 'x') << "nothing past the buffer";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadStringCases,
    ::testing::Values(LoadCase{1, 64, 12, "Hello, world"},     // whole string
                      LoadCase{1, 6, 5, "Hello"},              // truncated to the buffer
                      LoadCase{1, 1, 0, ""},                   // room for the NUL only
                      LoadCase{1, 0, 0, ""},                   // no room at all: untouched
                      LoadCase{3, 64, 0, ""},                  // empty string reads as missing
                      LoadCase{99, 64, 0, ""},                 // missing id
                      LoadCase{0x10, 64, 7, "Sixteen"},        // hexadecimal id
                      LoadCase{4, 64, 3, "ABC"},               // \x escapes
                      LoadCase{2, 64, 40, "Tab\there and a quote \" and a backslash \\"}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
      // Id 1 occurs with four sizes, so the size is needed to keep the test names unique.
      return "Id" + std::to_string(info.param.id) + "Buffer" + std::to_string(info.param.bufferSize);
    });

TEST(StringTable, IsSortedAndFindsEveryEntry) {
  const platform::StringTable& table = TestStrings();
  ASSERT_EQ(table.count, 5u);
  // The comparison is strict, so a duplicate id fails as well.
  for (std::size_t i = 1; i < table.count; ++i) EXPECT_LT(table.entries[i - 1].id, table.entries[i].id);
  for (std::size_t i = 0; i < table.count; ++i)
    EXPECT_EQ(platform::FindString(table, table.entries[i].id), &table.entries[i]);
  EXPECT_EQ(LoadString(table, 1), "Hello, world");
  EXPECT_EQ(LoadString(table, 12345), "");
}

}  // namespace
