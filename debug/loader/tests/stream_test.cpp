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

// Views in place: inside the buffer, across its end (the unread bytes move
// to the front), longer than the buffer, mixed with reads and single
// characters, and past the end of the file.
TEST_F(Stream, ViewsGiveTheFileBytesInPlace) {
  std::string data(200000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  std::string path = WriteText(data, "view.bin");
  TObjFileStream stream;
  ASSERT_TRUE(stream.Open(path.c_str()));
  struct Step {
    char how;        // 'v' view, 'r' read, 'g' one character
    uint32_t count;
  } steps[] = {{'v', 3}, {'v', 50000}, {'v', 20000}, {'r', 10}, {'g', 1}, {'v', 90000}, {'v', 1}, {'g', 1}, {'v', 39984}};
  std::size_t at = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(at);
    if (step.how == 'v') {
      const unsigned char* bytes = stream.View(step.count);
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), step.count), data.substr(at, step.count));
    } else if (step.how == 'r') {
      std::string got(step.count, '\0');
      ASSERT_TRUE(stream.Read(got.data(), step.count));
      EXPECT_EQ(got, data.substr(at, step.count));
    } else {
      EXPECT_EQ(stream.Get(), static_cast<unsigned char>(data[at]));
    }
    at += step.count;
    EXPECT_EQ(stream.Tell(), at);
  }
  ASSERT_EQ(at, data.size());
  EXPECT_TRUE(stream.Eof());
  EXPECT_TRUE(stream.Good());
  EXPECT_EQ(stream.View(1), nullptr);  // nothing left
  EXPECT_FALSE(stream.Good());

  TObjFileStream shortFile;
  ASSERT_TRUE(shortFile.Open(WriteText("abcde", "short.bin").c_str()));
  ASSERT_NE(shortFile.View(2), nullptr);
  EXPECT_EQ(shortFile.View(4), nullptr);  // only 3 left
  EXPECT_FALSE(shortFile.Good());
  TObjFileStream closed;
  EXPECT_EQ(closed.View(1), nullptr);
}

// A byte put back with nothing buffered before it while the buffer is full.
TEST_F(Stream, UngetInFrontOfAFullBuffer) {
  std::string data(100000, 'x');
  std::string path = WriteText(data, "full.bin");
  TObjFileStream stream;
  ASSERT_TRUE(stream.Open(path.c_str()));
  ASSERT_TRUE(stream.Seek(0));
  ASSERT_EQ(stream.Get(), 'x');  // fills the whole buffer
  ASSERT_TRUE(stream.Seek(1));
  ASSERT_EQ(stream.Get(), 'x');
  ASSERT_TRUE(stream.Unget('a'));
  ASSERT_TRUE(stream.Unget('b'));  // in front of all that is buffered
  EXPECT_EQ(stream.Get(), 'b');
  EXPECT_EQ(stream.Get(), 'a');
  std::string rest(data.size() - 2, '\0');
  ASSERT_TRUE(stream.Read(rest.data(), static_cast<uint32_t>(rest.size())));
  EXPECT_EQ(rest, data.substr(2));
}

// A byte put back that is not the file's is read once; a seek back finds the
// file's own byte again, for a file read whole and for one read in pieces.
TEST_F(Stream, AnUngetByteDoesNotOutliveASeek) {
  for (std::size_t size : {std::size_t{1000}, std::size_t{TObjFileStream::kWholeFileLimit} + 1}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + i / 509);
    TObjFileStream stream;
    ASSERT_TRUE(stream.Open(WriteText(data, "unget.bin").c_str()));
    ASSERT_TRUE(stream.Seek(10));
    ASSERT_EQ(stream.Get(), static_cast<unsigned char>(data[10]));
    ASSERT_TRUE(stream.Unget(static_cast<unsigned char>(data[10] ^ 0xFF)));
    EXPECT_EQ(stream.Get(), static_cast<unsigned char>(data[10] ^ 0xFF));
    EXPECT_EQ(stream.Get(), static_cast<unsigned char>(data[11]));
    ASSERT_TRUE(stream.Seek(10));
    EXPECT_EQ(stream.Get(), static_cast<unsigned char>(data[10]));
    EXPECT_EQ(stream.Tell(), 11u);
  }
}

// A file above the size read whole goes in pieces: views across the pieces,
// a view longer than a piece, a seek and the end.
TEST_F(Stream, ALargeFileIsReadInPieces) {
  std::string data(std::size_t{TObjFileStream::kWholeFileLimit} + 70000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  TObjFileStream stream;
  ASSERT_TRUE(stream.Open(WriteText(data, "large.bin").c_str()));
  EXPECT_EQ(stream.fileSize, data.size());
  const unsigned char* bytes = stream.View(60000);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 60000), data.substr(0, 60000));
  bytes = stream.View(100000);  // across the piece and longer than it
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 100000), data.substr(60000, 100000));
  ASSERT_TRUE(stream.Seek(static_cast<uint32_t>(data.size() - 5)));
  std::string tail(5, '\0');
  ASSERT_TRUE(stream.Read(tail.data(), 5));
  EXPECT_EQ(tail, data.substr(data.size() - 5));
  EXPECT_TRUE(stream.Eof());
  EXPECT_EQ(stream.Get(), -1);
  EXPECT_FALSE(stream.Good());
}

}  // namespace
