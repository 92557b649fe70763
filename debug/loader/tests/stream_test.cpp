// The object-file input stream: its own position and size, reads across its
// buffer, putting a byte back, and files that cannot be opened.
#include <fstream>

#include "debug/loader/tests/LoadSession.h"

namespace {

using Stream = LoadSession;

TEST_F(Stream, PositionSizeReadsAndUnget) {
  std::string data(200000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13);
  std::string path = WriteText(data, "stream.bin");
  TObjFileStream stream;
  ASSERT_TRUE(stream.Open(path.c_str()));
  EXPECT_EQ(stream.fileSize, data.size());
  EXPECT_FALSE(stream.Eof());
  std::string got(70000, '\0');
  ASSERT_TRUE(stream.Read(got.data(), 70000));  // across the 64 KB buffer
  EXPECT_EQ(got, data.substr(0, 70000));
  EXPECT_EQ(stream.Tell(), 70000u);
  int c = stream.Get();
  EXPECT_EQ(c, static_cast<unsigned char>(data[70000]));
  ASSERT_TRUE(stream.Unget(0x5A));
  EXPECT_EQ(stream.Tell(), 70000u);
  EXPECT_EQ(stream.Get(), 0x5A);
  ASSERT_TRUE(stream.Skip(100));
  EXPECT_EQ(stream.Get(), static_cast<unsigned char>(data[70101]));
  ASSERT_TRUE(stream.Seek(5));
  // Putting a byte back right after a seek, with nothing buffered before it.
  EXPECT_EQ(stream.Get(), static_cast<unsigned char>(data[5]));
  ASSERT_TRUE(stream.Seek(6));
  ASSERT_TRUE(stream.Unget(0x33));
  EXPECT_EQ(stream.Get(), 0x33);
  EXPECT_EQ(stream.Get(), static_cast<unsigned char>(data[6]));
  ASSERT_TRUE(stream.Seek(static_cast<uint32_t>(data.size())));
  EXPECT_TRUE(stream.Eof());
  EXPECT_EQ(stream.Get(), -1);  // reading at the end fails the stream
  EXPECT_FALSE(stream.Good());
  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
}

TEST_F(Stream, FilesThatCannotBeOpened) {
  TObjFileStream missing;
  EXPECT_FALSE(missing.Open(Temp("missing.bin").c_str()));
  EXPECT_EQ(missing.fileSize, 0u);
  EXPECT_TRUE(missing.Eof());
  TObjFileStream folder;
  EXPECT_FALSE(folder.Open(::testing::TempDir().c_str()));
  TObjFileStream twice;
  std::string path = WriteText("abc", "twice.bin");
  ASSERT_TRUE(twice.Open(path.c_str()));
  EXPECT_FALSE(twice.Open(path.c_str()));  // already open
  char buffer[8];
  TObjFileStream closed;
  EXPECT_FALSE(closed.Read(buffer, 1));
}

}  // namespace
