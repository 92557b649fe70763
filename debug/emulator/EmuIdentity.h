// What the host and the emulator firmware both know: the 12-byte answer to
// the synchronisation probe, the identity record the firmware reports, and
// the header of the firmware and monitor images carried as resources. The
// virtual emulator of the tests includes this header too, so the two sides
// cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emulink {

// The firmware's answer to the one-byte order 00.
inline constexpr unsigned char kIdentAnswer[12] = {'N', 'V', 'T', 'A', 'R', 'V', 'E', 'L', 0x51, 0x0C, 0xA5, 0x3C};

// The identity record (INFOINFO) the firmware returns to the version order.
inline constexpr char kIdentName[10] = {'T', 'A', 'R', 'V', 'E', 'L', 0, 0, 0, 0};
inline constexpr char kIdentVersion[5] = {'V', '2', '.', '1', '4'};
inline constexpr uint8_t kIdentProbe = 0x31;  // probe code reported at byte 35

// Images carried as resources. A firmware resource is a 32-bit little-endian
// byte count followed by an image; a monitor resource is an image. An image:
//   bytes 0-3   "NVIM"
//   bytes 4-19  the resource name, zero-padded
//   bytes 20-21 the image length, big-endian
//   ...         filler bytes (i * 7 + seed) & 0xFF, seed the sum of the name
//   last two    the 16-bit sum of every earlier image byte, big-endian
inline constexpr char kImageMagic[4] = {'N', 'V', 'I', 'M'};
inline constexpr std::size_t kImageHeader = 22;
inline constexpr std::size_t kImageNameSize = 16;

// The sum the last two bytes of an image hold.
inline uint16_t ImageSum(const unsigned char* image, std::size_t lengthWithoutSum) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < lengthWithoutSum; ++i) sum += image[i];
  return static_cast<uint16_t>(sum);
}

// True when `image` of `length` bytes is a well-formed image; `name` (17
// bytes) receives its name.
inline bool CheckImage(const unsigned char* image, std::size_t length, char* name) {
  if (length < kImageHeader + 2) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (image[i] != static_cast<unsigned char>(kImageMagic[i])) return false;
  if (((std::size_t(image[20]) << 8) | image[21]) != length) return false;
  uint16_t sum = ImageSum(image, length - 2);
  if (image[length - 2] != (sum >> 8) || image[length - 1] != (sum & 0xFF)) return false;
  for (std::size_t i = 0; i < kImageNameSize; ++i) name[i] = static_cast<char>(image[4 + i]);
  name[kImageNameSize] = 0;
  return true;
}

}  // namespace emulink
