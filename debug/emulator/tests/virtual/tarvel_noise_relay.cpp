// tarvel-noise-relay: a noisy serial line between two pseudo-terminals, for
// the tests of the emulator link against line faults.
//
//   tarvel-noise-relay --device PATH --rate FRACTION [--seed N]
//
// Opens PATH (the terminal of a virtual emulator), makes a pseudo-terminal
// pair of its own and prints "pty SLAVE"; the host opens SLAVE. Every byte
// that crosses, either way, is with probability FRACTION dropped,
// duplicated or sent with one bit flipped (each a third of the time), from
// a generator seeded with N, so a run can be repeated. Serves until
// standard input ends or SIGTERM comes, then prints "faults N bytes N".
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t terminated = 0;
void OnTerm(int) { terminated = 1; }

int Usage() {
  std::cerr << "usage: tarvel-noise-relay --device PATH --rate FRACTION [--seed N]\n";
  return 2;
}

bool Raw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Writes all of bytes, waiting while the terminal is full (not past a
// SIGTERM: a side that never reads again must not hold the relay).
bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !terminated) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 50);
    } else {
      return false;
    }
  }
  return true;
}

struct Noise {
  double rate;
  std::mt19937_64 random;
  unsigned long faults = 0, bytes = 0;

  std::vector<unsigned char> Pass(const unsigned char* in, std::size_t count) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<unsigned char> out;
    out.reserve(count + 8);
    for (std::size_t i = 0; i < count; ++i) {
      ++bytes;
      if (chance(random) >= rate) {
        out.push_back(in[i]);
        continue;
      }
      ++faults;
      switch (random() % 3) {
        case 0: break;  // dropped
        case 1: out.push_back(in[i]), out.push_back(in[i]); break;
        default: out.push_back(static_cast<unsigned char>(in[i] ^ (1u << (random() % 8)))); break;
      }
    }
    return out;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string device;
  double rate = -1;
  unsigned long long seed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--device") device = argv[++i];
    else if (arg == "--rate") rate = std::strtod(argv[++i], nullptr);
    else if (arg == "--seed") seed = std::strtoull(argv[++i], nullptr, 0);
    else return Usage();
  }
  if (device.empty() || rate < 0 || rate > 1) return Usage();
  struct sigaction action {};
  action.sa_handler = OnTerm;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int emulator = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (emulator < 0 || !Raw(emulator)) {
    std::perror(("tarvel-noise-relay: " + device).c_str());
    return 1;
  }
  int master = -1, slave = -1;
  char name[256];
  if (openpty(&master, &slave, name, nullptr, nullptr) != 0 || !Raw(slave)) {
    std::perror("tarvel-noise-relay: openpty");
    return 1;
  }
  // The slave stays open here so the master sees no hang-up between the
  // host's opens.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::cout << "pty " << name << std::endl;

  Noise toEmulator{rate, std::mt19937_64(seed)}, toHost{rate, std::mt19937_64(seed * 7919 + 13)};
  unsigned char buffer[512];
  while (!terminated) {
    pollfd p[3] = {{master, POLLIN, 0}, {emulator, POLLIN, 0}, {0, POLLIN, 0}};
    int ready = poll(p, 3, 200);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (p[2].revents & (POLLIN | POLLHUP)) {
      if (read(0, buffer, sizeof buffer) <= 0) break;
    }
    if (p[0].revents & POLLIN) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0 && !WriteAll(emulator, toEmulator.Pass(buffer, static_cast<std::size_t>(n)))) break;
    }
    if (p[1].revents & POLLIN) {
      ssize_t n = read(emulator, buffer, sizeof buffer);
      if (n > 0 && !WriteAll(master, toHost.Pass(buffer, static_cast<std::size_t>(n)))) break;
    }
    // A host that closed its end: wait for the next open without spinning.
    if ((p[0].revents & POLLHUP) && !(p[0].revents & POLLIN)) poll(nullptr, 0, 20);
  }
  std::cout << "faults " << toEmulator.faults + toHost.faults << " bytes " << toEmulator.bytes + toHost.bytes
            << std::endl;
  return 0;
}
