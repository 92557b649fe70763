// For IDE tests that run wrenfield as a user would: the script lines that
// make a project through the menus (New Project in WORK, Add Files from
// WORK/src, the SDCC tool set on the Make page) and build it with sdcc, and
// switch of a session to the emulator, wrenfield run on a script over a
// profile of the test's own, and the rows
// of the windows its print-bar verbs printed.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QString>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"

namespace ide {

// The script lines from the folder choice to the printed build output;
// `files` is the text typed into the Add Files dialog's name field.
inline QString MenuProjectScript(const QString& project, const QString& files) {
  return "choose-folder WORK\n"
         "resize 1270 980\n"
         "command 32885\n"
         "wait 300\n"
         "type " + project + "\n"
         "click ...\n"
         "wait 200\n"
         "click Create\n"
         "wait 500\n"
         "tree-item \"Source Files\" select\n"
         "command 32930\n"
         "wait 500\n"
         "type WORK/src/\n"
         "keys Return\n"
         "wait 300\n"
         "type " + files + "\n"
         "keys Return\n"
         "wait 500\n"
         "command 32931\n"
         "wait 300\n"
         "settings-page Make\n"
         "settings-control 2479 1\n"
         "click OK\n"
         "wait 300\n"
         "command 32800\n"
         "wait-build\n"
         "print-output Build\n";
}

// One window's rows as print-bar gives them: "bar NAME (N rows)", then N lines.
struct Bar {
  QString name;
  QStringList rows;
};

inline std::vector<Bar> Bars(const QString& printed) {
  std::vector<Bar> bars;
  const QStringList lines = printed.split('\n');
  const QRegularExpression head("^bar (.+) \\((\\d+) rows\\)$");
  for (int i = 0; i < lines.size(); ++i) {
    const QRegularExpressionMatch m = head.match(lines[i]);
    if (!m.hasMatch()) continue;
    Bar bar{m.captured(1), {}};
    const int n = m.captured(2).toInt();
    for (int r = 0; r < n && i + 1 < lines.size(); ++r) bar.rows << lines[++i];
    bars.push_back(bar);
  }
  return bars;
}

// A session started and switched to the emulator (Debug > Debug mode).
inline const char* const kToEmulator =
    "command 33017\n"
    "wait-idle\n"
    "command 33081\n"
    "wait 300\n"
    "dialog-control 2443 1\n"
    "click OK\n"
    "wait-idle\n";

// The first switch to the emulator: Debug > Debug mode, then Debug >
// Communication with COM1 chosen (autodetection off, 57600 baud), and the
// session stopped again.
inline QString FirstToEmulatorScript() {
  return QString(kToEmulator) +
         "command 33079\n"
         "wait 300\n"
         "dialog-control 2441 0\n"
         "dialog-control 2431 1\n"
         "dialog-control 2439 1\n"
         "click OK\n"
         "wait 300\n"
         "command 34108\n"
         "wait-idle\n";
}

// The registry file's COM1 is the emulator's terminal; COM2 to COM4 name
// no device.
inline void PortsToEmulator(const std::string& registry, const std::string& emulatorPath, const std::string& work) {
  qputenv("NORVANE_REGISTRY", QByteArray::fromStdString(registry));
  for (int port = 1; port <= 4; ++port)
    platform::RegistryWrite(portwell::kPortKey, "COM" + std::to_string(port), port == 1 ? emulatorPath : work + "no-such-tty");
  qunsetenv("NORVANE_REGISTRY");
}

struct WrenfieldRun {
  int exitCode = -1;  // -1 when wrenfield crashed or was killed
  QString printed;
};

// wrenfield on `script` (WORK replaced by `work` without its last '/', OUT
// by the build's screenshot folder), its profile in `config` and its
// registry file `registry`; killed after four minutes.
inline WrenfieldRun RunWrenfield(const std::string& work, QString script, const std::string& scriptPath,
                                 const std::string& config, const std::string& registry) {
  const std::string shots = std::string(BUILD_DIR) + "/ide-screens";
  std::filesystem::create_directories(shots);
  script.replace("WORK", QString::fromStdString(work).chopped(1)).replace("OUT", QString::fromStdString(shots));
  {
    std::filesystem::create_directories(std::filesystem::path(scriptPath).parent_path());
    std::ofstream(scriptPath, std::ios::binary) << script.toStdString();
  }
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(config));
  env.insert("NORVANE_REGISTRY", QString::fromStdString(registry));
  env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(WRENFIELD, {"--script", QString::fromStdString(scriptPath)});
  if (!p.waitForFinished(240000)) {
    p.kill();
    p.waitForFinished();
  }
  WrenfieldRun run;
  run.printed = QString::fromUtf8(p.readAll());
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return run;
}

}  // namespace ide
