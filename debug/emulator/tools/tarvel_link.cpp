// tarvel-link: drives the host side of the emulator link against a port,
// one line per operation. The port is made "COM1" through a registry file
// of the tool's own (NORVANE_REGISTRY set to a temporary file), so the
// user's registry is never touched.
//
//   tarvel-link --port PATH [--allow-firmware-update] OP...
//   OP: sync | version | status | write SPACE ADDR HEX | read SPACE ADDR LEN
//       | isp-write ADDR HEX | clock HZ
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "debug/emulator/EmuLink.h"
#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"

namespace {

// The link as the tool uses it: the device's parts are plain here (no
// forced erase, device kind 0, the clock sent as the space-34 write).
class ToolLink : public CTarvelEmu {
 public:
  using CTarvelEmu::CTarvelEmu;
  int GetEraseForce() override { return 0; }
  int GetDevice() override { return 0; }
  unsigned char SetFrequency() override { return 0; }
};

// Only the low byte is shown, so a value of 0x134 would print as 0x34.
std::string Hex2(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", v & 0xFF);
  return text;
}

// Base 0 lets the prefix choose the radix: "34", "0x22" and "042" all give 34. The whole text must
// be consumed, so "12z" fails. No range is checked here; the callers bound addresses and lengths.
bool ParseNumber(const std::string& text, unsigned long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtoul(text.c_str(), &end, 0);
  return *end == 0;
}

// Appends to out, and a bad pair leaves the earlier bytes there, so callers drop the vector on
// false. Empty text succeeds with no bytes, which is why the write operation tests for that
// itself.
bool ParseHex(const std::string& text, std::vector<unsigned char>& out) {
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned long v = 0;
    // Both digits are tested first because strtoul alone would take a pair such as "+5" or " 5".
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return false;
    v = std::strtoul(text.substr(i, 2).c_str(), nullptr, 16);
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

std::string HexText(const unsigned char* bytes, std::size_t n) {
  std::string text;
  char pair[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

int Usage() {
  std::cerr << "usage: tarvel-link --port PATH [--allow-firmware-update] OP...\n"
               "  OP: sync | version | status | write SPACE ADDR HEX | read SPACE ADDR LEN\n"
               "      | isp-write ADDR HEX | clock HZ\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port;
  bool allowUpdate = false;
  int first = 1;
  // Options come before the operations: the first word that is not an option ends the loop and
  // becomes the first operation. A trailing --port without its value ends it too.
  for (; first < argc; ++first) {
    std::string arg = argv[first];
    if (arg == "--port" && first + 1 < argc) port = argv[++first];
    else if (arg == "--allow-firmware-update") allowUpdate = true;
    else break;
  }
  if (port.empty() || first >= argc) return Usage();

  // A writable array, since mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/tarvel-link-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("tarvel-link: temporary folder");
    return 1;
  }
  std::string registry = std::string(folder) + "/registry.ini";
  // Must come before the registry write and the opening of the port, so that both use the tool's
  // own file.
  setenv("NORVANE_REGISTRY", registry.c_str(), 1);
  std::string error;
  // 0 is success, 1 a failed setup, 2 a usage error and 3 an operation with a nonzero result. Only
  // 0 and 3 let the operation loop go on.
  int status = 0;
  if (!platform::RegistryWrite(portwell::kPortKey, "COM1", port, &error)) {
    std::cerr << "tarvel-link: " << error << "\n";
    status = 1;
  }
  {
    // The inner block destroys the link before the folder that holds this path is removed.
    ToolLink link(std::string(folder) + "/debugger.rtf");
    link.SetUpdateConsent(allowUpdate);
    if (status == 0 && !link.InitPort(1, 57600)) {
      std::cerr << "tarvel-link: cannot open " << port << ": " << link.Driver().LastError() << "\n";
      status = 1;
    }
    // i stands on the operation's word; each branch skips its own operands and ++i then moves to
    // the next operation.
    for (int i = first; i < argc && (status == 0 || status == 3); ++i) {
      std::string op = argv[i];
      // True when n operands follow. If they are missing, the branch is not taken and the word
      // ends in the usage error below.
      auto need = [&](int n) { return i + n < argc; };
      unsigned result = 0;
      if (op == "sync") {
        result = link.SendCheckSync_WithISPSync();
        if (auto id = link.UpdateNeeded())
          std::cout << "sync update-needed " << HexText(&id->first, 1) << HexText(&id->second, 1) << " result " << Hex2(result) << "\n";
        else
          std::cout << "sync result " << Hex2(result) << "\n";
      } else if (op == "version") {
        INFOINFO info{};
        result = link.ReadVersion(reinterpret_cast<unsigned char*>(&info));
        // Bounded by the field size, as a name that fills its field has no terminator.
        std::string name(info.name, strnlen(info.name, sizeof info.name));
        std::string version(info.version, strnlen(info.version, sizeof info.version));
        std::cout << "version " << name << " " << version << " probe " << unsigned(info.probe) << " clock "
                  << unsigned(info.clockSynth) << " result " << Hex2(result) << "\n";
      } else if (op == "status") {
        result = link.ReadStatus();
        std::cout << "status " << Hex2(link.Status()) << " result " << Hex2(result) << "\n";
      } else if (op == "write" && need(3)) {
        unsigned long space = 0, address = 0;
        std::vector<unsigned char> bytes;
        // The last byte may be 0xFFFF: two bytes at 0xFFFE pass, three do not.
        if (!ParseNumber(argv[i + 1], space) || !ParseNumber(argv[i + 2], address) || !ParseHex(argv[i + 3], bytes) ||
            bytes.empty() || address + bytes.size() > 0x10000)
          {
          // Operations are parsed only when reached, so earlier ones have already run. Leaving by
          // break, not return, still removes the folder.
          status = Usage();
          break;
        }
        // The end address is inclusive: 4 bytes at 0x100 end at 0x103.
        result = link.WriteSpace(static_cast<LOCATE>(space), static_cast<uint16_t>(address),
                                 static_cast<uint16_t>(address + bytes.size() - 1), bytes.data());
        std::cout << "write " << argv[i + 1] << " " << argv[i + 2] << " " << argv[i + 3] << " result " << Hex2(result) << "\n";
        i += 3;
      } else if (op == "read" && need(3)) {
        unsigned long space = 0, address = 0, length = 0;
        if (!ParseNumber(argv[i + 1], space) || !ParseNumber(argv[i + 2], address) || !ParseNumber(argv[i + 3], length) ||
            length == 0 || address + length > 0x10000)
          {
          status = Usage();
          break;
        }
        // Starts as zeros and is printed even when the read fails, so the bytes mean something
        // only with a result of 0x00.
        std::vector<unsigned char> buffer(length);
        result = link.ReadSpace(static_cast<LOCATE>(space), static_cast<uint16_t>(address),
                                static_cast<uint16_t>(address + length - 1), buffer.data());
        char at[16];
        std::snprintf(at, sizeof at, "0x%04lX", address);
        std::cout << "read " << argv[i + 1] << " " << at << " " << HexText(buffer.data(), length) << " result "
                  << Hex2(result) << "\n";
        i += 3;
      } else if (op == "isp-write" && need(2)) {
        unsigned long address = 0;
        std::vector<unsigned char> bytes;
        if (!ParseNumber(argv[i + 1], address) || !ParseHex(argv[i + 2], bytes) || address + bytes.size() > 0x10000)
          {
          status = Usage();
          break;
        }
        // The sequence is terminated whether or not the write succeeds, but not when it failed to
        // start.
        int isp = link.StartISPSequence();
        if (isp == 0) {
          isp = link.ISP_WriteData(static_cast<uint16_t>(address), bytes.data(), static_cast<uint16_t>(bytes.size()), 1);
          link.TerminateSlaveISP();
        }
        char at[16];
        std::snprintf(at, sizeof at, "0x%04lX", address);
        std::cout << "isp-write " << at << " " << bytes.size() << " result " << isp << "\n";
        result = isp == 0 ? 0 : 1;
        i += 2;
      } else if (op == "clock" && need(1)) {
        // Only computes and prints the word; nothing is sent over the link. Text that is not a
        // number becomes 0.
        float hz = std::strtof(argv[i + 1], nullptr);
        auto word = emulink::ComputeClockWord(hz, emulink::kReference);
        if (word) {
          char text[96];
          std::snprintf(text, sizeof text, "clock %s word 0x%08X bits %u actual %d", argv[i + 1], word->word,
                        word->bits, word->actual);
          std::cout << text << "\n";
        } else {
          std::cout << "clock " << argv[i + 1] << " none\n";
          result = 1;
        }
        i += 1;
      } else {
        status = Usage();
        break;
      }
      // A later success does not clear this, so one failed operation decides the exit status while
      // the rest still run.
      if (result != 0) status = 3;
    }
  }
  // The error_code overload does not throw, and a failed removal leaves the exit status as it is.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status == 3 ? 1 : status;
}
