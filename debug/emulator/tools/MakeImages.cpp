// Build-time generator of the BINDATA resources: reads resources/images.txt
// (lines "NAME KIND SIZE", KIND firmware or monitor) and writes NAME.bin for
// each line into the output folder, in the image form of EmuIdentity.h. The
// images are not 8051 code: the virtual emulator only checks their header
// and sum.
//
//   tarvel-make-images <images.txt> <output folder>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "debug/emulator/EmuIdentity.h"

namespace {

std::vector<unsigned char> MakeImage(const std::string& name, std::size_t length) {
  std::vector<unsigned char> image(length);
  for (std::size_t i = 0; i < 4; ++i) image[i] = static_cast<unsigned char>(emulink::kImageMagic[i]);
  unsigned seed = 0;
  for (std::size_t i = 0; i < emulink::kImageNameSize; ++i) {
    unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
    image[4 + i] = c;
    seed += c;
  }
  image[20] = static_cast<unsigned char>(length >> 8);
  image[21] = static_cast<unsigned char>(length);
  for (std::size_t i = emulink::kImageHeader; i + 2 < length; ++i) image[i] = static_cast<unsigned char>(i * 7 + seed);
  uint16_t sum = emulink::ImageSum(image.data(), length - 2);
  image[length - 2] = static_cast<unsigned char>(sum >> 8);
  image[length - 1] = static_cast<unsigned char>(sum);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tarvel-make-images <images.txt> <output folder>\n";
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, kind;
    std::size_t size = 0;
    if (!(fields >> name >> kind >> size) || name.size() > emulink::kImageNameSize ||
        (kind != "firmware" && kind != "monitor") || size > 0xFFFF) {
      std::cerr << argv[1] << ": bad line: " << line << "\n";
      return 1;
    }
    std::vector<unsigned char> bytes;
    if (kind == "firmware") {
      std::size_t count = size - 4;
      bytes = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8), 0, 0};
      auto image = MakeImage(name, count);
      bytes.insert(bytes.end(), image.begin(), image.end());
    } else {
      bytes = MakeImage(name, size);
    }
    std::ofstream out(std::string(argv[2]) + "/" + name + ".bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << argv[2] << "/" << name << ".bin: cannot write\n";
      return 1;
    }
  }
  return 0;
}
