// tarvel-virtual: the virtual emulator as a program of its own, for the
// developer tools and for trying the host side by hand.
//
//   tarvel-virtual [--chip CODE] [--boot-loader IDHEX] [--clock-synth]
//                  [--baud RATE] [--trace-bank] [--fault KIND[:ARG]]...
//                  [--log FILE]
//
// CODE is a chip type code of the chip database (the 80C51 without it);
// --trace-bank makes trace points three bytes long. Prints "pty PATH"
// first, serves until standard input ends or SIGTERM comes, then prints
// "frames N".
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"

namespace {

volatile sig_atomic_t terminated = 0;
void OnTerm(int) { terminated = 1; }

int Usage() {
  std::cerr << "usage: tarvel-virtual [--chip CODE] [--boot-loader IDHEX] [--clock-synth] [--baud RATE]"
               " [--trace-bank] [--fault KIND[:ARG]]... [--log FILE]\n";
  return 2;
}

bool Number(const char* text, uint32_t& out) {
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 0);
  if (end == text || *end != 0 || value > 0xFFFFFFFFul) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tarvel::VirtualOptions options;
  std::string logPath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    uint32_t value = 0;
    if (arg == "--chip" && hasValue && Number(argv[i + 1], value)) {
      if (value > 0xFFFF || !tarvel::VirtualEmulator::KnownChip(static_cast<int>(value))) {
        std::cerr << "tarvel-virtual: no chip of type code " << argv[i + 1] << " in the chip database\n";
        return 2;
      }
      options.chip = static_cast<int>(value), ++i;
    } else if (arg == "--boot-loader" && hasValue && std::strlen(argv[i + 1]) == 4 &&
               Number((std::string("0x") + argv[i + 1]).c_str(), value)) {
      options.bootLoader = true;
      options.identity[0] = static_cast<unsigned char>(value >> 8);
      options.identity[1] = static_cast<unsigned char>(value);
      ++i;
    } else if (arg == "--clock-synth") {
      options.clockSynth = true;
    } else if (arg == "--trace-bank") {
      options.traceBank = true;
    } else if (arg == "--baud" && hasValue && Number(argv[i + 1], value) && value != 0) {
      options.baud = value, ++i;
    } else if (arg == "--fault" && hasValue) {
      tarvel::FaultSpec fault;
      if (!tarvel::ParseFault(argv[++i], fault)) {
        std::cerr << "tarvel-virtual: unknown fault " << argv[i] << "\n";
        return 2;
      }
      options.faults.push_back(fault);
    } else if (arg == "--log" && hasValue) {
      logPath = argv[++i];
    } else {
      return Usage();
    }
  }
  struct sigaction action {};
  action.sa_handler = OnTerm;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  tarvel::VirtualEmulator emulator(options);
  if (!logPath.empty()) emulator.SetLogFile(logPath);
  if (!emulator.Start()) {
    std::perror("tarvel-virtual: openpty");
    return 1;
  }
  std::cout << "pty " << emulator.SlavePath() << std::endl;
  while (!terminated) {
    pollfd p{0, POLLIN, 0};
    int ready = poll(&p, 1, 200);
    if (ready > 0) {
      char buffer[256];
      ssize_t n = read(0, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
  }
  emulator.Stop();
  std::cout << "frames " << emulator.Frames() << std::endl;
  return 0;
}
