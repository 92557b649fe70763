// The values of an sdcc program's bit variables, 16-bit SFR and code table
// in wrenfield's Watch window under a real X server, in simulation and on
// the virtual emulator. A project is made
// through the menus (New Project, Add Files, the SDCC tool set) and built
// with sdcc; a session breaks in a function three times, and at each stop
// the Watch rows of `flag`, `other`, `TIMER0`, `table`, `table[2]` and
// `count` (and TH0, TL0) are compared with what pathwise-debug prints on the program the
// IDE built at the same stops (and the memory it reads there); then TIMER0
// is changed in the Watch window: TH0 and TL0 hold its two bytes, and the
// Variables window shows the new value.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/engine/tests/TempFolder.h"
#include "ide/debugger/tests/MenuProject.h"

namespace ide {

namespace {

const char* const kMain =
    "#include <8051.h>\n"
    "\n"
    "__bit flag;\n"
    "__bit other;\n"
    "__sfr16 __at(0x8C8A) TIMER0; /* TH0:TL0 */\n"
    "__code const unsigned char table[4] = {0x11, 0x22, 0x33, 0x44};\n"
    "volatile unsigned char count;\n"
    "\n"
    "void step(unsigned char i) {\n"
    "  flag = !flag;\n"
    "  other = flag ^ (i & 1);\n"
    "  TIMER0 = table[i & 3] | (unsigned int)count << 8;\n"
    "  count++;\n"  // line 13
    "}\n"
    "\n"
    "void main(void) {\n"
    "  unsigned char i;\n"
    "  for (i = 0;; i++)\n"
    "    step(i);\n"
    "}\n";
constexpr int kStops = 3;
const char* const kWatches[] = {"flag", "other", "TIMER0", "table", "table[2]", "count", "TH0", "TL0"};
const QRegularExpression kScriptError("^script \\d+: error", QRegularExpression::MultilineOption);

// The Watch 1 rows of each print-bar.
std::vector<QStringList> WatchRows(const QString& printed) {
  std::vector<QStringList> stops;
  for (const Bar& bar : Bars(printed))
    if (bar.name == "Watch 1") stops.push_back(bar.rows);
  return stops;
}

// What pathwise-debug printed at each stop: the print values and the code
// bytes it read.
struct PeerStop {
  std::map<QString, QString> values;  // the text after "= "
  std::map<QString, unsigned> addresses;
  std::map<unsigned, unsigned> code;
};

std::vector<PeerStop> PeerStops(const QString& printed) {
  std::vector<PeerStop> stops;
  const QRegularExpression var("^var (\\S+) \\d+ \\w+ 0x([0-9A-F]+) .*= (.*)$");
  const QRegularExpression mem("^code ([0-9A-F]{4}):((?: [0-9A-F]{2})+)$");
  for (const QString& line : printed.split('\n')) {
    QRegularExpressionMatch m;
    if (line.startsWith("stop 0x")) {
      stops.emplace_back();
    } else if (stops.empty()) {
      continue;
    } else if ((m = var.match(line)).hasMatch()) {
      stops.back().values[m.captured(1)] = m.captured(3);
      stops.back().addresses[m.captured(1)] = m.captured(2).toUInt(nullptr, 16);
    } else if ((m = mem.match(line)).hasMatch()) {
      unsigned at = m.captured(1).toUInt(nullptr, 16);
      for (const QString& b : m.captured(2).split(' ', Qt::SkipEmptyParts)) stops.back().code[at++] = b.toUInt(nullptr, 16);
    }
  }
  return stops;
}

unsigned Number(const QString& text, bool* ok) { return text.trimmed().toUInt(ok, 0); }

// The first start: the project through the menus, built with sdcc, a
// session, the watches typed in and the Watch window shown, a breakpoint at step's last line and the
// Watch rows at each of the stops; then Stop Debug and Exit.
QString Script(bool emulator) {
  QString s = MenuProjectScript("bits", "main.c") + (emulator ? FirstToEmulatorScript() : QString()) +
      "command 33017\n"
      "wait-idle\n"
      "print-output Debug\n"
      "goto-line 13\n"
      "command 33088\n";
  for (const char* watch : kWatches) s += QString("watch-add ") + watch + "\n";
  s += "command 32973\n";  // View > Watch
  for (int stop = 1; stop <= kStops; ++stop) {
    s += "command Go\n"
         "wait-idle\n"
         "print-bar Watch 1\n";
    if (stop == kStops) s += "screenshot OUT/sdcc-values-watch-" + QString(emulator ? "emu" : "sim") + ".png\n";
  }
  // TIMER0 (row 3) changed in the Watch window: both of its SFRs.
  s += "watch-set 3 0x4321\n"
       "wait 300\n"
       "print-bar Watch 1\n"
       "print-bar Global\n"
       "screenshot OUT/sdcc-values-watch-changed-" + QString(emulator ? "emu" : "sim") + ".png\n";

  s += "command 34108\n"
       "wait-idle\n"
       "quit\n";
  return s;
}

}  // namespace

class DebugSdccValuesFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void InSimulation() { Course(false); }
  void OnTheVirtualEmulator() { Course(true); }

 private:
  // On the emulator (the hardware is not here: the virtual emulator of the
  // test on a pseudo-terminal) the program's timers stay stopped, so every
  // value compares as in simulation.
  void Course(bool emulator) {
    TempFolder work;
    work.Write("src/main.c", kMain);
    std::unique_ptr<tarvel::VirtualEmulator> virtualEmulator;
    if (emulator) {
      virtualEmulator = std::make_unique<tarvel::VirtualEmulator>(tarvel::VirtualOptions{});
      QVERIFY(virtualEmulator->Start());
      PortsToEmulator(work.path + "registry.ini", virtualEmulator->SlavePath(), work.path);
    }
    const std::string project = work.path + "bits/";
    const WrenfieldRun ide =
        RunWrenfield(work.path, Script(emulator), work.path + "values.script", work.path + "config", work.path + "registry.ini");
    const QString& out = ide.printed;
    QVERIFY2(ide.exitCode == 0 && !out.contains(kScriptError),
             qPrintable(out.right(3000)));
    QVERIFY2(out.contains("bits - 0 error(s), 0 warning(s)."), qPrintable(out));
    QVERIFY2(out.contains(emulator ? "Mode: emulation" : "Mode: simulation"), qPrintable(out));
    const std::vector<QStringList> watch = WatchRows(out);
    QString shownRows;
    for (const QStringList& rows : watch) shownRows += rows.join(", ") + "\n";
    QCOMPARE(static_cast<int>(watch.size()), kStops + 1);

    // pathwise-debug on the program the IDE built, to the same stops.
    QString commands = "break main.c:13";
    for (int stop = 0; stop < kStops; ++stop)
      commands += "; go; print flag; print other; print TIMER0; print table; print count; print TH0; print TL0; "
                  "mem code:TABLE:4";
    QProcess peer;
    peer.setWorkingDirectory(QString::fromStdString(project));
    const QStringList mode = emulator ? QStringList{"--mode", "emu", "--virtual-emulator"} : QStringList{};
    peer.start(PATHWISE_DEBUG, QStringList{"--commands", "print table", "bits"});
    QVERIFY(peer.waitForFinished(60000));
    const std::vector<PeerStop> first = PeerStops(QString::fromUtf8(peer.readAllStandardOutput()));
    QVERIFY(!first.empty() && first[0].addresses.count("table") == 1);
    commands.replace("TABLE", "0x" + QString::number(first[0].addresses.at("table"), 16));
    peer.start(PATHWISE_DEBUG, mode + QStringList{"--commands", commands, "bits"});
    QVERIFY(peer.waitForFinished(60000));
    const QString peerOut = QString::fromUtf8(peer.readAllStandardOutput());
    std::vector<PeerStop> tool = PeerStops(peerOut);
    QCOMPARE(static_cast<int>(tool.size()), kStops + 1);  // the start-up stop first
    tool.erase(tool.begin());

    for (int k = 0; k < kStops; ++k) {
      const PeerStop& t = tool[static_cast<std::size_t>(k)];
      const QStringList& rows = watch[static_cast<std::size_t>(k)];
      const QString at = QString("stop %1: ").arg(k + 1);
      QCOMPARE(rows.size(), static_cast<int>(std::size(kWatches)));
      std::map<QString, unsigned> shown;
      QString table;  // the table's row shows it whole
      for (const QString& row : rows) {
        if (row.section('\t', 0, 0) == "table") {
          table = row.section('\t', 1);
          continue;
        }
        bool ok = false;
        shown[row.section('\t', 0, 0)] = Number(row.section('\t', 1).section(' ', 0, 0), &ok);
        QVERIFY2(ok, qPrintable(at + row + "\n" + out.right(2000)));
      }
      // The table whole, its bytes as the code memory the peer reads holds
      // them (the Watch adds a printable byte's character), as the peer
      // prints it.
      QString bytes, characters;
      const unsigned tableAt = t.addresses.at("table");
      for (unsigned i = 0; i < 4; ++i) {
        const unsigned byte = t.code.at(tableAt + i);
        const QString hex = "0x" + QString::number(byte, 16).toUpper();
        bytes += (i == 0 ? "" : ", ") + hex;
        characters += (i == 0 ? "" : ", ") + hex + (byte >= 0x20 && byte < 0x7F ? QString(" '%1'").arg(QChar(byte)) : "");
      }
      QCOMPARE(table, "{" + characters + "}");
      QCOMPARE(t.values.at("table"), "{" + bytes + "}");
      QCOMPARE(t.values.at("table"), QString("{0x11, 0x22, 0x33, 0x44}"));
      // The bits and the SFR pair as the peer prints them; table[2] as the
      // code memory the peer reads holds it.
      for (const char* name : {"flag", "other", "TIMER0", "count", "TH0", "TL0"}) {
        bool ok = false;
        const unsigned peerValue = Number(t.values.at(name), &ok);
        QVERIFY2(ok, qPrintable(at + name + " = " + t.values.at(name) + "\n" + peerOut));
        QVERIFY2(shown.at(name) == peerValue, qPrintable(at + name + "\n" + shownRows + peerOut));
      }
      QCOMPARE(shown.at("table[2]"), t.code.at(t.addresses.at("table") + 2));
      QCOMPARE(shown.at("table[2]"), 0x33u);
      // step ran k + 1 times: flag alternates, TIMER0 holds table[k] and
      // count k in its high byte.
      QCOMPARE(shown.at("flag"), (k + 1) % 2 == 1 ? 1u : 0u);
      QCOMPARE(shown.at("TIMER0"), static_cast<unsigned>((0x11 * (k + 1)) | k << 8));
    }
    // After the change: TH0 holds the high byte, TL0 the low one.
    const QStringList& changed = watch.back();
    QCOMPARE(changed.size(), static_cast<int>(std::size(kWatches)));
    QCOMPARE(changed[2], QString("TIMER0\t0x4321"));
    QCOMPARE(changed[6], QString("TH0\t0x43"));
    QCOMPARE(changed[7], QString("TL0\t0x21"));
    // The Variables window read the target again too.
    QStringList global;
    for (const Bar& bar : Bars(out))
      if (bar.name == "Global") global = bar.rows;
    QVERIFY2(global.contains("TIMER0\t0x4321"), qPrintable(global.join('\n')));
  }
};

}  // namespace ide

QTEST_GUILESS_MAIN(ide::DebugSdccValuesFrameTest)
#include "debug_sdcc_values_frame_test.moc"
