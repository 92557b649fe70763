// For IDE tests that run wrenfield as a user would: the script lines that
// make a project through the menus (New Project in WORK, Add Files from
// WORK/src, the SDCC tool set on the Make page) and build it with sdcc, and
// wrenfield run on a script over a profile of the test's own, and the rows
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
