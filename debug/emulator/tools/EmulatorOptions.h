// The device and emulator options the developer tools share (tarvel-run,
// pathwise-debug): the mode, chip and vendor format; the virtual emulator in the process and its options, the
// device paths of the COM ports, the port search and the consent to a
// firmware update, the halt mechanism and a run's bound; and their set-up before a session: the virtual emulator
// started, the ports written into the tool's own registry file.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "debug/emulator/TarvelDevice.h"
#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"

namespace tool_options {

// A whole unsigned number of the base (0: as C writes it).
inline bool Number(const std::string& text, unsigned long& out, int base = 0) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(text.c_str(), &end, base);
  return errno == 0 && *end == 0;
}

// The value after option argv[i] into out, moving i to it; false at the end.
inline bool NextValue(int argc, char** argv, int& i, std::string& out) {
  if (i + 1 >= argc) return false;
  out = argv[++i];
  return true;
}

// --mode sim|emu, --chip CODE, --vendor N.
struct DeviceOptions {
  bool emulator = false;
  unsigned short chip = 5;
  std::optional<int> vendor;
};

// Takes argv[i] (and its value) when it is a device option: 1 taken, 0 not
// one of them, -1 malformed.
inline int ParseDeviceOption(int argc, char** argv, int& i, DeviceOptions& options, std::string& error) {
  std::string arg = argv[i], text;
  unsigned long n = 0;
  if (arg != "--mode" && arg != "--chip" && arg != "--vendor") return 0;
  bool valid = NextValue(argc, argv, i, text);
  if (valid && arg == "--mode") {
    valid = text == "sim" || text == "emu";
    options.emulator = text == "emu";
  } else if (valid && arg == "--chip") {
    valid = Number(text, n) && n <= 0xFFFF;
    options.chip = static_cast<unsigned short>(n);
  } else if (valid) {
    valid = Number(text, n) && n <= 0x7FFFFFFF;
    options.vendor = static_cast<int>(n);
  }
  if (!valid) error = "bad " + arg + " '" + text + "'";
  return valid ? 1 : -1;
}

// The vendor format: --vendor's, else Intel HEX for ".ihx" and ".hex"
// files and OMF-51 for the others.
inline VENDORFORMAT VendorOf(const DeviceOptions& options, const std::string& file) {
  if (options.vendor) return static_cast<VENDORFORMAT>(*options.vendor);
  std::string ext = std::filesystem::path(file).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ihx" || ext == ".hex" ? VF_INTELHEX : VF_KEIL;
}

struct EmulatorOptions {
  bool virtualEmulator = false;
  tarvel::VirtualOptions virtualOptions;
  std::string virtualLog;
  std::map<int, std::string> ports;  // COM number → device path
  bool searchAll = false;
  bool allowUpdate = false;
  std::optional<int> haltMech;       // --halt-mech N: HALTMECH 0 to 6
  std::optional<int> haltVariant;    // --halt-variant N: 1 the monitor's own vector, 0 chained
  unsigned long maxInstructions = 0;  // --max-instructions N: a run's bound (emulator: microseconds); 0 none
};

// KEY=VALUE of --virtual-option: chip=CODE, boot-loader=IDHEX,
// clock-synth=0|1, baud=RATE, fault=KIND[:ARG], log=FILE.
inline bool ParseVirtualOption(const std::string& text, EmulatorOptions& options) {
  std::size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  std::string key = text.substr(0, eq), value = text.substr(eq + 1);
  unsigned long n = 0;
  tarvel::VirtualOptions& v = options.virtualOptions;
  if (key == "chip" && Number(value, n)) v.chip = static_cast<int>(n);
  else if (key == "boot-loader" && value.size() == 4 && Number(value, n, 16)) {
    v.bootLoader = true;
    v.identity[0] = static_cast<unsigned char>(n >> 8);
    v.identity[1] = static_cast<unsigned char>(n);
  } else if (key == "clock-synth" && (value == "0" || value == "1")) v.clockSynth = value == "1";
  else if (key == "baud" && Number(value, n)) v.baud = static_cast<uint32_t>(n);
  else if (key == "fault") {
    tarvel::FaultSpec fault;
    if (!tarvel::ParseFault(value, fault)) return false;
    v.faults.push_back(fault);
  } else if (key == "log" && !value.empty()) options.virtualLog = value;
  else return false;
  return true;
}

// Takes argv[i] (and its value, moving i) when it is an emulator option:
// 1 taken, 0 not one of them, -1 malformed (error says why).
inline int ParseEmulatorOption(int argc, char** argv, int& i, EmulatorOptions& options, std::string& error) {
  std::string arg = argv[i];
  auto value = [&](std::string& out) { return NextValue(argc, argv, i, out); };
  std::string text;
  unsigned long n = 0;
  if (arg == "--halt-mech" || arg == "--halt-variant" || arg == "--max-instructions") {
    const bool valid = value(text) && Number(text, n) &&
                       (arg == "--halt-mech" ? n <= 6 : arg == "--halt-variant" ? n <= 1 : n > 0);
    if (!valid) {
      error = "bad " + arg + " '" + text + "'";
      return -1;
    }
    if (arg == "--halt-mech") options.haltMech = static_cast<int>(n);
    else if (arg == "--halt-variant") options.haltVariant = static_cast<int>(n);
    else options.maxInstructions = n;
  } else if (arg == "--virtual-emulator") options.virtualEmulator = true;
  else if (arg == "--search-all-ports") options.searchAll = true;
  else if (arg == "--allow-firmware-update") options.allowUpdate = true;
  else if (arg == "--virtual-option") {
    if (!value(text) || !ParseVirtualOption(text, options)) {
      error = "bad --virtual-option '" + text + "'";
      return -1;
    }
  } else if (arg == "--port") {
    if (!value(text) || text.empty()) {
      error = "--port expects a path";
      return -1;
    }
    options.ports[1] = text;
  } else if (arg == "--port-map") {
    std::size_t eq = value(text) ? text.find('=') : std::string::npos;
    if (eq == std::string::npos || !Number(text.substr(0, eq), n) || n < 1 || n > 99 || eq + 1 == text.size()) {
      error = "--port-map expects N=PATH, got '" + text + "'";
      return -1;
    }
    options.ports[static_cast<int>(n)] = text.substr(eq + 1);
  } else {
    return 0;
  }
  return 1;
}

// Walks the arguments of a tool: the device and emulator options are taken
// here, every other one is handed to `own`(i), which answers as
// ParseDeviceOption does (1 taken, 0 unknown, -1 malformed with error set).
// false with the reason.
template <class Own>
bool ParseArguments(int argc, char** argv, DeviceOptions& device, EmulatorOptions& emulator, std::string& error,
                    Own own) {
  for (int i = 1; i < argc; ++i) {
    int taken = ParseDeviceOption(argc, argv, i, device, error);
    if (taken == 0) taken = ParseEmulatorOption(argc, argv, i, emulator, error);
    if (taken == 0) taken = own(i);
    if (taken == 0) error = "unexpected argument '" + std::string(argv[i]) + "'";
    if (taken <= 0) return false;
  }
  return true;
}

// The registry file in folder, the virtual emulator started (kept in
// emulator) and the ports written; false with the reason.
inline bool SetUpPorts(const EmulatorOptions& options, const std::string& folder,
                       std::unique_ptr<tarvel::VirtualEmulator>& emulator, std::string& error) {
  setenv("NORVANE_REGISTRY", (folder + "/registry.ini").c_str(), 1);
  std::map<int, std::string> ports = options.ports;
  if (options.virtualEmulator) {
    emulator = std::make_unique<tarvel::VirtualEmulator>(options.virtualOptions);
    if (!options.virtualLog.empty()) emulator->SetLogFile(options.virtualLog);
    if (!emulator->Start()) {
      error = std::string("openpty: ") + std::strerror(errno);
      return false;
    }
    ports[1] = emulator->SlavePath();
  }
  for (const auto& [number, path] : ports)
    if (!platform::RegistryWrite(portwell::kPortKey, "COM" + std::to_string(number), path, &error)) return false;
  return true;
}

// The port search and the firmware consent of the device.
inline void ApplyTo(const EmulatorOptions& options, CTarvelDevice& device) {
  device.SetSearchAllPorts(options.searchAll ? 1 : 0);
  device.SetFirmwareConsent(options.allowUpdate);
  if (options.haltMech) device.SetHaltMech(static_cast<HaltMechOp>(*options.haltMech));
  if (options.haltVariant) device.SetHaltVariant(*options.haltVariant);
}

// The line on the halt mechanism after a reset or a run's vector checks:
// the one the device picked because none was set, or, for a run the checks
// refuse, the free one to set; empty when there is nothing to say.
inline std::string HaltMechNote(CTarvelDevice& device, ERRORCODE check) {
  if (tarveldevice::RefusesRun(check)) {
    int mech = 0, variant = 0;
    device.FreeHaltMech(mech, variant);
    return "halt mechanism " + std::to_string(mech) + " (" + CTarvelDevice::HaltMechName(mech, variant) +
           ") is free: --halt-mech " + std::to_string(mech) + " --halt-variant " + std::to_string(variant);
  }
  if (!device.HaltMechPicked()) return "";
  const int mech = static_cast<int>(device.GetHaltMech());
  return "halt mechanism " + std::to_string(mech) + " (" +
         CTarvelDevice::HaltMechName(mech, device.GetHaltVariant()) + "), which the program leaves free";
}

// Why a halt on the emulator did not stop the target: the halt is the
// mechanism's interrupt, which the chip takes only while the program lets
// it in (a program that ends with EA cleared, or never sets it under the
// serial mechanism, cannot be halted, only stopped at a breakpoint).
inline std::string HaltNotTaken(CTarvelDevice& device) {
  const int mech = static_cast<int>(device.GetHaltMech());
  return "the target did not stop at the halt: the halt mechanism's interrupt (" +
         CTarvelDevice::HaltMechName(mech, device.GetHaltVariant()) +
         ") was not taken, the program keeping it disabled (EA or its enable bit clear)";
}

// Why a run on the emulator stopped at the program's own LCALL 0.
inline std::string OwnCallOfZeroNote(uint16_t address) {
  char text[160];
  std::snprintf(text, sizeof text,
                "the target stopped at the program's own LCALL 0 at 0x%04X: the emulator takes every LCALL 0 "
                "written into code for a breakpoint's",
                static_cast<unsigned>(address));
  return text;
}

}  // namespace tool_options
