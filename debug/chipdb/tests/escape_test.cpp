/*
 * Checks the escape notation of the string table from both sides. Fixed cases pin down how single
 * escapes decode, and a round trip ties the two functions together: what the encoder writes, the
 * decoder must turn back into the same bytes, zeros included. The decoder works in place on a
 * buffer and returns the new length.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "debug/chipdb/Escape.h"

namespace {

using ledgerly::DecodeEscapes;
using ledgerly::EncodeEscapes;

std::string Decode(std::string text) {
  text.resize(DecodeEscapes(text.data(), text.size()));
  return text;
}

struct DecodeCase {
  const char* text;
  std::string bytes;
};

TEST(DecodeEscapes, Notation) {
  const DecodeCase cases[] = {
      {"\\xAE\\0\\0", std::string("\xAE\0\0", 3)},
      {"abc", "abc"},
      {"\\b\\v\\f", "\x08\x0B\x0C"},
      {"\\x41\\x42", "AB"},
      {"\\x1FF", "\xFF"},              // digits taken modulo 256
      {"\\x7", "\x07"},
      {"\\x", std::string(1, '\0')},   // no digits: a zero byte
      {"\\x\\x41", std::string("\0A", 2)},
      {"A\\", "A\\"},                  // trailing backslash stays
      {"\\", "\\"},
      {"\\q", "\\q"},                  // unknown escape: backslash, then q read normally
      {"\\\\0", std::string("\\\0", 2)},
      {"\\0A", std::string("\0A", 2)}, // \0 takes one character only
      {"\\x4G1\\0", std::string("\x41\0", 2)},  // non-digits in the run are skipped
      {"", ""},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(Decode(c.text), c.bytes) << "text " << c.text;
}

TEST(EncodeEscapes, RoundTripsEveryByteAndNeverStartsWithABlank) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Decode(EncodeEscapes(all)), all);

  // The fixed seed repeats the same byte strings on each run. About a quarter of the bytes are
  // forced to capital letters, so that A to F often follow a hex escape.
  std::mt19937 random(51);
  for (int round = 0; round < 500; ++round) {
    std::string bytes(random() % 40, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? 'A' + random() % 26 : random() % 256);
    std::string text = EncodeEscapes(bytes);
    ASSERT_EQ(Decode(text), bytes) << "text " << text;
    if (!text.empty()) {
      EXPECT_NE(text[0], ' ');
    }
  }
}

TEST(EncodeEscapes, KeepsPrintableTextShortButEscapesAfterHex) {
  EXPECT_EQ(EncodeEscapes("C515C"), "C515C");
  EXPECT_EQ(EncodeEscapes(std::string("\xAE\0\0", 3)), "\\xAE\\0\\0");
  // A hex escape takes the digits that follow it, so "\x01A" would decode to the single byte 0x1A;
  // the letter is therefore escaped too. After \0 it can stay.
  EXPECT_EQ(EncodeEscapes("\x01" "A"), "\\x01\\x41");
  EXPECT_EQ(EncodeEscapes(std::string("\0A", 2)), "\\0A");
  EXPECT_EQ(EncodeEscapes("a\\b"), "a\\x5C\\x62");
}

}  // namespace
