// The file table and the frame table: merges, overlaps and ranges at the top
// of the address space.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "debug/loader/tests/TableBuilders.h"

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Copies a chain in its own order, so one comparison checks the number, bounds and sorting of the
// ranges. A null chain gives an empty list.
Ranges Listed(const TFrameElement* chain) {
  Ranges ranges;
  for (; chain != nullptr; chain = chain->next) ranges.emplace_back(chain->start, chain->end);
  return ranges;
}

// The first field gets a conspicuous value because the results must not depend on it.
FrameInfo Frame(uint32_t start, uint32_t end) { return FrameInfo{0xDEADBEEF, start, end}; }

struct FrameCase {
  const char* name;
  Ranges added;          // all but the last must succeed
  ERRORCODE lastResult;
  Ranges expected;
};

TEST(FrameTable, MergesAndOverlaps) {
  // Both ends of a range belong to it, so 0x0000-0x00FF touches a range starting at 0x0100.
  // 0x0100-0x0180 touches it too, but would run into one starting at 0x0150 and is refused as a
  // whole. In the refused cases the expected list equals the list before the call. At the top,
  // 0xFFFFFFFF + 1 wraps to 0 in 32 bits, which must not count as touching a range at 0.
  const FrameCase cases[] = {
      {"touching ranges merge", {{0x0000, 0x00FF}, {0x0100, 0x01FF}}, EC_OK, {{0x0000, 0x01FF}}},
      {"a gap gives a second range", {{0x0000, 0x01FF}, {0x0300, 0x03FF}}, EC_OK, {{0x0000, 0x01FF}, {0x0300, 0x03FF}}},
      {"filling the gap merges all three",
       {{0x0000, 0x00FF}, {0x0100, 0x01FF}, {0x0300, 0x03FF}, {0x0200, 0x02FF}}, EC_OK, {{0x0000, 0x03FF}}},
      {"a range just before the first extends it", {{0x0100, 0x01FF}, {0x0000, 0x00FF}}, EC_OK, {{0x0000, 0x01FF}}},
      {"a range well before the first goes in front", {{0x0100, 0x01FF}, {0x0000, 0x007F}}, EC_OK,
       {{0x0000, 0x007F}, {0x0100, 0x01FF}}},
      {"a range just before the second starts it", {{0x0000, 0x00FF}, {0x0300, 0x03FF}, {0x0200, 0x02FF}}, EC_OK,
       {{0x0000, 0x00FF}, {0x0200, 0x03FF}}},
      {"a range between two is inserted", {{0x0000, 0x00FF}, {0x0300, 0x03FF}, {0x0180, 0x01FF}}, EC_OK,
       {{0x0000, 0x00FF}, {0x0180, 0x01FF}, {0x0300, 0x03FF}}},
      {"overlapping the end of the first", {{0x0000, 0x00FF}, {0x0080, 0x017F}}, EC_OVERLAP, {{0x0000, 0x00FF}}},
      {"extending the first would reach into the next",
       {{0x0000, 0x00FF}, {0x0150, 0x01FF}, {0x0100, 0x0180}}, EC_OVERLAP, {{0x0000, 0x00FF}, {0x0150, 0x01FF}}},
      {"same start as the first", {{0x0000, 0x00FF}, {0x0000, 0x0010}}, EC_OVERLAP, {{0x0000, 0x00FF}}},
      {"before the first and into it", {{0x0100, 0x01FF}, {0x0080, 0x0100}}, EC_OVERLAP, {{0x0100, 0x01FF}}},
      {"starting inside the last range", {{0x0000, 0x00FF}, {0x0300, 0x03FF}, {0x0380, 0x0480}}, EC_OVERLAP,
       {{0x0000, 0x00FF}, {0x0300, 0x03FF}}},
      {"an inverted range is refused", {{0x0000, 0x00FF}, {0x0300, 0x0200}}, EC_OVERLAP, {{0x0000, 0x00FF}}},
      {"the last address of the space is a range of its own",
       {{0x0000, 0x00FF}, {0xFFFFFFFF, 0xFFFFFFFF}}, EC_OK, {{0x0000, 0x00FF}, {0xFFFFFFFF, 0xFFFFFFFF}}},
      {"a range ending at the top does not wrap onto address 0",
       {{0x0000, 0x00FF}, {0xFFFFFF00, 0xFFFFFFFF}, {0xFFFFFE00, 0xFFFFFEFF}}, EC_OK,
       {{0x0000, 0x00FF}, {0xFFFFFE00, 0xFFFFFFFF}}},
      {"a top range before an existing range at 0 is an overlap, not a merge",
       {{0x0000, 0x00FF}, {0x0000, 0xFFFFFFFF}}, EC_OVERLAP, {{0x0000, 0x00FF}}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFrameTable table;
    for (std::size_t i = 0; i < c.added.size(); ++i) {
      ERRORCODE result = table.Add_New_Element(Frame(c.added[i].first, c.added[i].second));
      // Only the last range may give the case's own result; the earlier ones prepare the table and
      // have to succeed.
      EXPECT_EQ(result, i + 1 == c.added.size() ? c.lastResult : EC_OK);
    }
    EXPECT_EQ(Listed(table.First()), c.expected);
  }
}

TEST(FrameTable, ScopeChainsAndFinds) {
  TFrameTable table;
  TFrameElement* chain = nullptr;
  // With flag 1 the caller's chain is built and its head is written back through the pointer, so
  // it must start as null.
  ASSERT_EQ(table.Add_New_Element(Frame(0x100, 0x1FF), &chain, 1), EC_OK);
  ASSERT_EQ(table.Add_New_Element(Frame(0x200, 0x2FF), &chain, 1), EC_OK);
  EXPECT_EQ(table.First(), nullptr);  // the table's own list is untouched
  EXPECT_EQ(Listed(chain), (Ranges{{0x100, 0x2FF}}));
  EXPECT_EQ(chain->FindFrame(0x2FF), chain);
  EXPECT_EQ(chain->FindFrame(0x300), nullptr);
  // The table's own list never held this chain, so the test flushes it itself.
  TFrameElement::Flush(chain);

  ASSERT_EQ(table.Add_New_Element(Frame(0x8000, 0x80FF), &chain, 0), EC_OK);  // flag 0: the table's list
  Info_Union info{};
  info.frame.unused = 0x55;
  // Find_frame answers 0 for a hit and 1 for a miss. Return_frame_find then reports the result of
  // that last search, so the two calls belong together in this order.
  EXPECT_EQ(table.Find_frame(0x7FFF), 1);
  EXPECT_EQ(table.Return_frame_find(info), EC_FAIL);
  EXPECT_EQ(table.Find_frame(0x8010), 0);
  ASSERT_EQ(table.Return_frame_find(info), EC_OK);
  EXPECT_EQ(info.frame.start, 0x8000u);
  EXPECT_EQ(info.frame.end, 0x80FFu);
  EXPECT_EQ(info.frame.unused, 0x55u);  // not written
}

TEST(FileTable, EntriesKeepTheirOwnNames) {
  TFileTable table;
  ASSERT_EQ(table.Abs_file("/work/prog.omf"), EC_OK);
  {
    // The record ends with this block, before the names are compared, so the table's entries
    // cannot lean on its memory.
    FileInfo info{};
    info.fileId = 3;
    info.fileIndex = 7;
    std::strcpy(info.name, "MAIN.C");
    ASSERT_EQ(table.Add_New_Element(info), EC_OK);
    // This overwrites the buffer from which entry 3 was made and leaves no end mark, so the new
    // name has to be cut at kFileNameLength - 1 characters.
    std::memset(info.name, 'x', sizeof info.name);  // no terminator at all
    info.fileId = 4;
    ASSERT_EQ(table.Add_New_Element(info), EC_OK);
  }
  ASSERT_NE(table.FilePointer(3), nullptr);
  EXPECT_EQ(table.FilePointer(3)->name, "MAIN.C");
  EXPECT_EQ(table.FilePointer(4)->name.size(), kFileNameLength - 1);
  // The path given to Abs_file is the entry with id 0.
  EXPECT_EQ(table.FilePointer(0)->name, "/work/prog.omf");
  // Both added entries carry index 7, since only the id was changed in between; the search returns
  // the first of them.
  EXPECT_EQ(table.GetFilePtrByIndex(7), table.FilePointer(3));
  EXPECT_EQ(table.FilePointer(9), nullptr);
  Info_Union info{};
  EXPECT_EQ(table.Find_file_in_module(9), 1);
  EXPECT_EQ(table.Return_file_find(info), EC_FAIL);
  EXPECT_EQ(table.Find_file_in_module(3), 0);
  ASSERT_EQ(table.Return_file_find(info), EC_OK);
  EXPECT_EQ(info.file.fileId, 3u);
  EXPECT_STREQ(info.file.name, "MAIN.C");
  table.Restart();
  // After a restart the first entry is current, so a result is available without a new search.
  ASSERT_EQ(table.Return_file_find(info), EC_OK);
  EXPECT_EQ(info.file.fileId, 0u);
}

}  // namespace
