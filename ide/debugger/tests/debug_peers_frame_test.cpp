// A firmware engineer's sessions in wrenfield under a real X server,
// against the peers. A project is made through the menus (New Project,
// Add Files of two C modules with a timer-0 handler and a global array, the
// SDCC tool set) and built with sdcc; a session sets a breakpoint in each
// module and, at each of eight stops, every row of the Registers, Watch,
// Variables, Stack, target and memory windows is compared with what
// pathwise-debug prints on the same program and with s51's registers and
// memory there. Then the IDE is started again on the project: the same
// watches at the same stop, the Debug page's options as they were set.
// In simulation, and on the virtual emulator on a pseudo-terminal (the
// emulator hardware is not here), where the program's handler leaves the
// serial halt mechanism free.
#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "libs/evaluate/tests/PeerMemory.h"
#include "platform/Registry.h"
#include "debug/serial/COMDriver.h"
#include "ide/debugger/tests/MenuProject.h"

namespace ide {

namespace {

const char* const kMain =
    "#include <8051.h>\n"
    "\n"
    "int total;\n"
    "unsigned char samples[8];\n"
    "volatile unsigned char ticks;\n"
    "\n"
    "int add(int a, int b);\n"
    "\n"
    "void timer0(void) __interrupt(1) {\n"
    "  TH0 = 0xFF;\n"
    "  ticks++;\n"
    "}\n"
    "\n"
    "void main(void) {\n"
    "  int i = 0;\n"
    "  TMOD = 0x21;\n"
    "  TH1 = 0xFD;\n"
    "  SCON = 0x50;\n"
    "  TH0 = 0xFF;\n"
    "  ET0 = 1;\n"
    "  EA = 1;\n"
    "  TR0 = 1;\n"
    "  TR1 = 1;\n"
    "  P1 = 0x54;\n"
    "  for (;;) {\n"
    "    total = add(total, i);\n"  // line 26
    "    samples[i & 7] = ticks;\n"
    "    i++;\n"
    "    P1 = (unsigned char)i;\n"
    "  }\n"
    "}\n";
const char* const kUtil =
    "int add(int a, int b) {\n"
    "  int s = a + b;\n"  // line 2
    "  return s;\n"
    "}\n";
constexpr int kStops = 8;
const QRegularExpression kScriptError("^script \\d+: error", QRegularExpression::MultilineOption);
const char* const kTargets[] = {"Ports", "Timer/Counter", "Serial Port", "Interrupts", "System"};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The windows at each stop: a stop's group starts at its Registers rows.
std::vector<std::map<QString, QStringList>> StopsOf(const std::vector<Bar>& bars) {
  std::vector<std::map<QString, QStringList>> stops;
  for (const Bar& b : bars) {
    if (b.name == "Registers") stops.emplace_back();
    if (!stops.empty()) stops.back()[b.name] = b.rows;
  }
  return stops;
}

unsigned Number(const QString& text, bool* ok = nullptr) { return text.trimmed().toUInt(ok, 0); }

// The first number of a value text: the hex of "0xFFFE (-2)", the first
// element of "{0x1, 0x2}".
unsigned FirstNumber(const QString& text) {
  QString first = text.trimmed();
  while (first.startsWith('{')) first.remove(0, 1);
  return Number(first.section(QRegularExpression("[ ,}]"), 0, 0));
}

// What pathwise-debug printed at one stop.
struct PeerStop {
  unsigned pc = 0;
  std::map<QString, unsigned> regs;
  std::map<QString, QString> values;     // print NAME: the text after "= "
  std::map<QString, unsigned> addresses;  // print NAME: its address
  QStringList frames;                     // stack: the procedures, innermost first
  QStringList locals;                     // locals: the names
  std::map<unsigned, unsigned> data, sfr, xdata;
};

std::vector<PeerStop> ToolStopsOf(const QString& printed) {
  std::vector<PeerStop> stops;
  const QRegularExpression stop("^stop 0x([0-9A-F]+) "), reg("([A-Z0-9]+)=([0-9A-F]+)");
  const QRegularExpression var("^var (\\S+) \\d+ \\w+ 0x([0-9A-F]+) .*= (.*)$"), missing("^var (\\S+) none ");
  const QRegularExpression frame("^frame \\d+ 0x[0-9A-F]+ (\\S+)"), local("^symbol ([^#]+)#");
  const QRegularExpression mem("^(data|sfr|xdata) ([0-9A-F]{4}):((?: [0-9A-F]{2})+)$");
  for (const QString& line : printed.split('\n')) {
    QRegularExpressionMatch m;
    if ((m = stop.match(line)).hasMatch()) {
      stops.emplace_back();
      stops.back().pc = m.captured(1).toUInt(nullptr, 16);
    } else if (stops.empty()) {
      continue;
    } else if (line.startsWith("regs ")) {
      for (auto it = reg.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch r = it.next();
        stops.back().regs[r.captured(1)] = r.captured(2).toUInt(nullptr, 16);
      }
    } else if ((m = var.match(line)).hasMatch()) {
      stops.back().values[m.captured(1)] = m.captured(3);
      stops.back().addresses[m.captured(1)] = m.captured(2).toUInt(nullptr, 16);
    } else if ((m = missing.match(line)).hasMatch()) {
      stops.back().values[m.captured(1)] = "none";
    } else if ((m = frame.match(line)).hasMatch()) {
      stops.back().frames << m.captured(1);
    } else if ((m = local.match(line)).hasMatch()) {
      stops.back().locals << m.captured(1);
    } else if ((m = mem.match(line)).hasMatch()) {
      std::map<unsigned, unsigned>& space =
          m.captured(1) == "data" ? stops.back().data : m.captured(1) == "sfr" ? stops.back().sfr : stops.back().xdata;
      unsigned at = m.captured(2).toUInt(nullptr, 16);
      for (const QString& b : m.captured(3).split(' ', Qt::SkipEmptyParts)) space[at++] = b.toUInt(nullptr, 16);
    }
  }
  return stops;
}

// The project's folder with the two sources (not yet a project), a
// profile folder that both starts of the IDE share, and the emulator's
// port names.
struct Work {
  TempFolder folder;
  std::string src, project, config, registry;
  Work() {
    src = folder.path + "src/";
    folder.Write("src/main.c", kMain);
    folder.Write("src/util.c", kUtil);
    project = folder.path + "demo/";
    config = folder.path + "config";
    registry = folder.path + "registry.ini";
  }
};

// wrenfield with `script` (WORK and OUT filled in) over the work's profile;
// the virtual emulator of the test serves the link meanwhile, on its own
// thread.
WrenfieldRun Wrenfield(const Work& work, const QString& script, const std::string& name) {
  return RunWrenfield(work.folder.path, script, work.folder.path + name, work.config, work.registry);
}

// The script of the first start: the project through the menus, built,
// a Debug page option set; a session (after a switch to the emulator
// through Debug > Communication and Debug > Debug mode when `emulator`),
// the emulator found on COM1 by autodetection, then COM1 chosen without it), the watches typed in, the windows shown, breakpoints in both modules and
// the rows of every window at each stop; then Stop Debug and Exit.
QString FirstScript(const QString& tag, bool emulator) {
  QString s = MenuProjectScript("demo", "\"\\\"main.c\\\" \\\"util.c\\\"\"") +
      "command 32951\n"
      "wait 300\n"
      "options-page Debug\n"
      "set-control 2476 250\n"
      "click OK\n"
      "wait 300\n";
  if (emulator) s += FirstToEmulatorScript();
  s += "command 33017\n"
       "wait-idle\n"
       "print-output Debug\n"
       "screenshot OUT/peers-" + tag + "-01-session-at-main.png\n"
       "goto-line 26\n"
       "command 33088\n"
       "open WORK/src/util.c\n"
       "goto-line 2\n"
       "command 33088\n";
  s += "watch-add total\n"
         "watch-add samples[2]\n"
         "watch-add i\n"
         "command 32973\n"
         "command 33084\n"
         "command 33086\n"
         "command 33073\n"
         "command \"Ports\"\n"
         "command \"Timer/Counter\"\n"
         "command \"Serial Port\"\n"
         "command \"Interrupts\"\n"
         "command \"System\"\n";
  for (int stop = 1; stop <= kStops; ++stop) {
    s += "command Go\n"
         "wait-idle\n"
         "print-bar Registers\n"
         "print-bar Watch 1\n"
         "print-bar Global\n"
         "print-bar Local\n"
         "print-bar Stack\n"
         "print-bar Stack Calls\n";
    for (const char* target : kTargets) s += QString("print-bar ") + target + "\n";
    s += "print-bar CPU\n"
         "select-tab Memory DATA\n"
         "print-bar DATA\n"
         "select-tab Memory XDATA\n"
         "print-bar XDATA\n";
    if (stop <= 2) s += QString("screenshot OUT/peers-%1-%2-stop-%3.png\n").arg(tag).arg(stop + 1).arg(stop);
  }
  s += "command 34108\n"
       "wait-idle\n"
       "quit\n";
  return s;
}

// The second start: the project reopened, a session (on the emulator
// again through Debug > Debug mode: the mode is no option the IDE keeps),
// the breakpoint at main.c:26 set again and run to three times (the first
// start's fifth stop, where total and i are no longer 0): the watch list
// as it was, with that stop's values.
QString RestartScript(const QString& tag, bool emulator) {
  return QString("open-project WORK/demo/demo.uv2\n"
                 "resize 1270 980\n"
                 "wait-idle\n") +
         (emulator ? QString(kToEmulator) + "command 34108\nwait-idle\n" : QString()) +
         "command 33017\n"
         "wait-idle\n"
         "print-output Debug\n"
         "print-bar Watch 1\n"
         "goto-line 26\n"
         "command 33088\n"
         "command Go\n"
         "command Go\n"
         "command Go\n"
         "wait-idle\n"
         "print-bar Registers\n"
         "print-bar Watch 1\n"
         "screenshot OUT/peers-" + tag + "-05-watches-after-restart.png\n"
         "command 34108\n"
         "wait-idle\n"
         "quit\n";
}

// pathwise-debug's commands: the two breakpoints, then at each stop the
// registers, the named values, the locals, the call chain and the memory.
QString PeerCommands(const QStringList& names) {
  QString at = "regs; locals; stack; mem data:0:0x80; mem sfr:0x80:0x80; mem xdata:0:0x40";
  for (const QString& n : names) at += "; print " + n;
  QString commands = "break main.c:26; break util.c:2";
  for (int stop = 0; stop < kStops; ++stop) commands += "; go; " + at;
  return commands;
}

// 8051 bit names of the chip header: the SFR and bit of each.
struct BitName {
  const char* name;
  unsigned sfr, bit;
};
constexpr BitName kBits[] = {
    {"IT0", 0x88, 0}, {"IE0", 0x88, 1}, {"IT1", 0x88, 2}, {"IE1", 0x88, 3}, {"TR0", 0x88, 4}, {"TF0", 0x88, 5},
    {"TR1", 0x88, 6}, {"TF1", 0x88, 7}, {"RI", 0x98, 0},  {"TI", 0x98, 1},  {"RB8", 0x98, 2}, {"TB8", 0x98, 3},
    {"REN", 0x98, 4}, {"SM2", 0x98, 5}, {"SM1", 0x98, 6}, {"SM0", 0x98, 7}, {"EX0", 0xA8, 0}, {"ET0", 0xA8, 1},
    {"EX1", 0xA8, 2}, {"ET1", 0xA8, 3}, {"ES", 0xA8, 4},  {"ET2", 0xA8, 5}, {"EA", 0xA8, 7},  {"PX0", 0xB8, 0},
    {"PT0", 0xB8, 1}, {"PX1", 0xB8, 2}, {"PT1", 0xB8, 3}, {"PS", 0xB8, 4},  {"PT2", 0xB8, 5}, {"P", 0xD0, 0},
    {"F1", 0xD0, 1},  {"OV", 0xD0, 2},  {"RS0", 0xD0, 3}, {"RS1", 0xD0, 4}, {"F0", 0xD0, 5},  {"AC", 0xD0, 6},
    {"CY", 0xD0, 7},  {"RXD", 0xB0, 0}, {"TXD", 0xB0, 1}, {"INT0", 0xB0, 2}, {"INT1", 0xB0, 3}, {"T0", 0xB0, 4},
    {"T1", 0xB0, 5},  {"WR", 0xB0, 6},  {"RD", 0xB0, 7}};

}  // namespace

class DebugPeersFrameTest : public QObject {
  Q_OBJECT

  // The whole course in one mode; `emulator` runs both starts of the IDE on
  // the virtual emulator, whose timers count on while the target is
  // halted: there the timer counts, their flags and what the handler
  // writes (ticks, samples) are compared with neither peer.
  void Course(bool emulator) {
    const QString tag = emulator ? "emu" : "sim";
    Work work;
    std::unique_ptr<tarvel::VirtualEmulator> virtualEmulator;
    if (emulator) {
      virtualEmulator = std::make_unique<tarvel::VirtualEmulator>(tarvel::VirtualOptions{});
      QVERIFY(virtualEmulator->Start());
      PortsToEmulator(work.registry, virtualEmulator->SlavePath(), work.folder.path);
    }
    const WrenfieldRun first = Wrenfield(work, FirstScript(tag, emulator), "first.script");
    const QString& out = first.printed;
    QVERIFY2(first.exitCode == 0 && !out.contains(kScriptError), qPrintable(out.right(3000)));
    // The project the menus made, with the SDCC tool set, built by sdcc.
    QVERIFY2(out.contains("demo - 0 error(s), 0 warning(s)."), qPrintable(out));
    QVERIFY(ReadText(work.project + "demo.uv2").find("main.c") != std::string::npos);
    QVERIFY(std::filesystem::exists(work.project + "demo.ihx"));
    QVERIFY2(out.contains(emulator ? "Mode: emulation" : "Mode: simulation"), qPrintable(out));

    const std::vector<std::map<QString, QStringList>> ide = StopsOf(Bars(out));
    QCOMPARE(static_cast<int>(ide.size()), kStops);
    // The names the Global list shows, printed by the peer as well.
    QStringList names{"total", "samples", "ticks", "i"};
    for (const QString& row : ide[0].at("Global")) names << row.section('\t', 0, 0);
    names.removeDuplicates();

    // pathwise-debug on the program the IDE built, with the same stops.
    QProcess peer;
    peer.setWorkingDirectory(QString::fromStdString(work.project));
    QStringList args;
    if (emulator) args << "--mode" << "emu" << "--virtual-emulator";
    peer.start(PATHWISE_DEBUG, args << "--commands" << PeerCommands(names) << "demo");
    QVERIFY(peer.waitForFinished(120000));
    const QString peerOut = QString::fromUtf8(peer.readAllStandardOutput());
    std::vector<PeerStop> tool = ToolStopsOf(peerOut);
    QCOMPARE(static_cast<int>(tool.size()), kStops + 1);  // the start-up stop first
    tool.erase(tool.begin());

    // s51 on the HEX file, to each stop's PC in turn.
    std::vector<unsigned> pcs;
    for (const PeerStop& t : tool) pcs.push_back(t.pc);
    TempFolder s51Folder;
    const std::vector<PeerMemory> s51 = RunS51To(work.project + "demo.ihx", pcs, s51Folder, true);
    QCOMPARE(static_cast<int>(s51.size()), kStops);

    // What the handler changes, and the timers, move in real time on the emulator.
    const unsigned ticksAt = tool[0].addresses.at("ticks"), samplesAt = tool[0].addresses.at("samples");
    auto timed = [&](unsigned space, unsigned address) {
      if (!emulator) return false;
      if (space == 'D') return address == ticksAt || (address >= samplesAt && address < samplesAt + 8);
      return address == 0x88 || (address >= 0x8A && address <= 0x8D);  // TCON, TL0, TL1, TH0, TH1
    };
    // On the emulator the monitor enables the interrupt of the halt
    // mechanism it took (one the program leaves free: INT0, INT1 or the
    // serial port) at high priority: s51 runs without it. pathwise-debug
    // sees it too.
    constexpr unsigned kHaltBits = 0x15;
    auto haltRegister = [](unsigned sfr) { return sfr == 0xA8 || sfr == 0xB8; };  // IE, IP
    auto sameAsS51 = [&](unsigned address, bool isBit, unsigned ours, int s51Value) {
      const unsigned peer = static_cast<unsigned>(s51Value);
      if (!emulator) return ours == peer;
      if (isBit) return haltRegister(address & 0xF8) && (1u << (address & 7) & kHaltBits) ? true : ours == peer;
      if (haltRegister(address)) return (ours & ~kHaltBits) == (peer & ~kHaltBits);
      return ours == peer;
    };
    std::set<QString> moduleSeen;
    for (int k = 0; k < kStops; ++k) {
      const auto& rows = ide[k];
      const PeerStop& t = tool[k];
      const PeerMemory& m = s51[k];
      const QString at = QString("stop %1 at 0x%2: ").arg(k + 1).arg(t.pc, 4, 16, QChar('0'));
      // Registers: "NAME\tADDRESS\tVALUE" after the tree's own row.
      std::map<QString, unsigned> regs;
      for (const QString& row : rows.at("Registers")) {
        const QStringList cells = row.split('\t');
        if (cells.size() == 3 && !cells[2].isEmpty()) regs[cells[0]] = Number(cells[2]);
      }
      const unsigned psw = static_cast<unsigned>(m.sfr[0xD0]);
      const std::map<QString, unsigned> fromS51 = {
          {"A", m.sfr[0xE0]}, {"B", m.sfr[0xF0]}, {"SP", m.sfr[0x81]}, {"PSW", psw},
          {"DPTR", static_cast<unsigned>(m.sfr[0x83] << 8 | m.sfr[0x82])}};
      for (const char* r : {"A", "B", "SP", "PSW", "DPTR", "PC", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"}) {
        QVERIFY2(regs.count(r) == 1, qPrintable(at + r));
        QVERIFY2(regs[r] == t.regs.at(r), qPrintable(at + r + " against pathwise-debug"));
        const unsigned peer = fromS51.count(r) ? fromS51.at(r)
                              : r[0] == 'R' ? static_cast<unsigned>(m.iram[(psw & 0x18) + (r[1] - '0')])
                                            : t.pc;
        QVERIFY2(regs[r] == peer, qPrintable(at + r + " against s51"));
      }
      QCOMPARE(regs["PC"], t.pc);
      moduleSeen.insert(t.pc == tool[0].pc ? "main" : "util");
      const bool inMain = t.frames.value(0) == "main";

      // Watch 1: a global int, an array element, a local of main.
      const QStringList watch = rows.at("Watch 1");
      QCOMPARE(watch.size(), 3);
      QCOMPARE(watch[0].section('\t', 0, 0), QString("total"));
      QCOMPARE(FirstNumber(watch[0].section('\t', 1)), FirstNumber(t.values.at("total")));
      if (!timed('D', samplesAt + 2)) {
        const unsigned element = static_cast<unsigned>(m.iram[samplesAt + 2]);
        QCOMPARE(Number(watch[1].section('\t', 1)), t.data.at(samplesAt + 2));
        QCOMPARE(Number(watch[1].section('\t', 1)), element);
      }
      if (inMain) QCOMPARE(FirstNumber(watch[2].section('\t', 1)), FirstNumber(t.values.at("i")));
      else QVERIFY2(watch[2].startsWith("i\t<no symbol") && t.values.at("i") == "none", qPrintable(at + watch[2]));

      // Variables, Global: the program's globals first, then the chip's SFRs and bits.
      const QStringList global = rows.at("Global");
      QVERIFY(global.size() > 3);
      QStringList firstNames;
      for (const QString& row : global.mid(0, 3)) firstNames << row.section('\t', 0, 0);
      QCOMPARE(firstNames, (QStringList{"total", "samples", "ticks"}));
      for (const QString& row : global) {
        const QString name = row.section('\t', 0, 0), value = row.section('\t', 1);
        QVERIFY2(t.values.count(name) == 1, qPrintable(at + row));
        const QString peer = t.values.at(name);
        if (value.startsWith("C:")) {  // a procedure: its code address
          QVERIFY2(Number(value.mid(2)) == t.addresses.at(name), qPrintable(at + row));
          continue;
        }
        const unsigned address = t.addresses.at(name);
        const bool isBit = std::any_of(std::begin(kBits), std::end(kBits), [&](const BitName& b) { return name == b.name; }) ||
                           QRegularExpression("^P\\d_\\d$").match(name).hasMatch();
        if (timed(name == "ticks" || name == "samples" ? 'D' : 'P', isBit ? (address & 0xF8) : address)) continue;
        QVERIFY2(FirstNumber(value) == FirstNumber(peer), qPrintable(at + row + " against pathwise-debug " + peer));
        // The value's (or first element's) low byte is the one at its address.
        const int s51Value = isBit ? m.Bit(address) : address < 0x80 ? m.iram[address] : m.sfr[address];
        QVERIFY2(sameAsS51(address, isBit, FirstNumber(value) & 0xFF, s51Value), qPrintable(at + row + " against s51"));
      }
      for (const BitName& b : kBits)  // the bit names stand where the chip header puts them
        if (t.addresses.count(b.name)) QCOMPARE(t.addresses.at(b.name), b.sfr + b.bit);

      // Variables, Local: the peer's locals, their values.
      const QStringList local = rows.at("Local");
      QCOMPARE(local.size(), t.locals.size());
      for (int r = 0; r < local.size(); ++r) {
        QCOMPARE(local[r].section('\t', 0, 0), t.locals[r]);
        QCOMPARE(FirstNumber(local[r].section('\t', 1).section(' ', 1)), FirstNumber(t.values.at(t.locals[r])));
      }

      // Stack: the bytes from SP down to the base above R7 of bank 0.
      const QStringList stack = rows.at("Stack");
      const unsigned sp = t.regs.at("SP");
      QCOMPARE(stack.size(), static_cast<int>(sp) - 7);
      for (int j = 0; j < stack.size(); ++j) {
        const unsigned byte = Number(stack[j].section('\t', 1));
        QCOMPARE(stack[j].section('\t', 0, 0), "-" + QString::number(j));
        QCOMPARE(byte, t.data.at(sp - j));
        QCOMPARE(byte, static_cast<unsigned>(m.iram[sp - j]));
      }
      // Stack Calls: main first (no caller), then one row a call, as the peer's frames.
      const QStringList calls = rows.at("Stack Calls");
      QCOMPARE(calls.size(), t.frames.size());
      QVERIFY2(calls[0].startsWith("\t") && Number(calls[0].section('\t', 1).section(' ', 0, 0)) == t.addresses.at("main"),
               qPrintable(at + calls[0]));
      for (int r = 1; r < calls.size(); ++r) {
        const QString callee = t.frames[t.frames.size() - 1 - r];
        QVERIFY2(Number(calls[r].section('\t', 1).section(' ', 0, 0)) == t.addresses.at(callee),
                 qPrintable(at + calls[r] + " " + callee));
      }

      // Each target window: "NAME(P:0xAA)\t0xVV".
      const QRegularExpression sfrRow("^(\\w+)\\(P:0x([0-9A-F]{2})\\)\t0x([0-9A-F]+)$");
      for (const char* target : kTargets) {
        const QStringList list = rows.at(target);
        QVERIFY2(!list.isEmpty(), target);
        for (const QString& row : list) {
          const QRegularExpressionMatch r = sfrRow.match(row);
          QVERIFY2(r.hasMatch(), qPrintable(at + row));
          const unsigned address = r.captured(2).toUInt(nullptr, 16), value = r.captured(3).toUInt(nullptr, 16);
          if (timed('P', address)) continue;
          QVERIFY2(value == t.sfr.at(address), qPrintable(at + row + " against pathwise-debug"));
          QVERIFY2(sameAsS51(address, false, value, m.sfr[address]), qPrintable(at + row + " against s51"));
        }
      }

      // The CPU window from the PC: its line marked "pc bp" (a breakpoint
      // stop), no other line marked pc.
      const QStringList cpu = rows.at("CPU");
      const QString pcLine = "C:" + QString("%1 ").arg(t.pc, 4, 16, QChar('0')).toUpper();
      int pcRows = 0;
      for (const QString& row : cpu) {
        const QString marks = row.section('\t', 0, 0), text = row.section('\t', 1);
        if (marks.startsWith("pc")) ++pcRows;
        if (text.startsWith(pcLine)) QVERIFY2(marks == "pc bp", qPrintable(at + row));
        else QVERIFY2(marks.isEmpty() || marks == "bp", qPrintable(at + row));
      }
      QCOMPARE(pcRows, 1);

      // The DATA and XDATA windows' first rows.
      const QRegularExpression memRow("^([DX]):([0-9A-F]{6})    ((?:[0-9A-F]{2} ){15}[0-9A-F]{2})    .{16}$");
      for (const char* space : {"DATA", "XDATA"}) {
        const QStringList list = rows.at(space);
        QVERIFY2(list.size() >= 4, space);
        for (const QString& row : list) {
          const QRegularExpressionMatch r = memRow.match(row);
          QVERIFY2(r.hasMatch(), qPrintable(at + row));
          unsigned address = r.captured(2).toUInt(nullptr, 16);
          for (const QString& b : r.captured(3).split(' ')) {
            const unsigned value = b.toUInt(nullptr, 16);
            const bool data = r.captured(1) == "D";
            if (!timed(data ? 'D' : 'X', address)) {
              QVERIFY2(value == (data ? t.data : t.xdata).at(address), qPrintable(at + row));
              // Above SP the emulator's monitor has pushed its own return
              // addresses at the halt; s51 has no monitor.
              if (!(emulator && data && address > sp))
                QVERIFY2(value == static_cast<unsigned>(data ? m.iram[address] : m.xram[address]), qPrintable(at + row));
            }
            ++address;
          }
        }
      }
    }
    QCOMPARE(moduleSeen.size(), std::size_t(2));  // stops in both modules

    // The IDE started again on the project: the watches as the first
    // start left them, with the values of the same stop.
    const WrenfieldRun second = Wrenfield(work, RestartScript(tag, emulator), "second.script");
    QVERIFY2(second.exitCode == 0 && !second.printed.contains(kScriptError), qPrintable(second.printed.right(3000)));
    QVERIFY2(second.printed.contains(emulator ? "Mode: emulation" : "Mode: simulation"), qPrintable(second.printed));
    const std::vector<Bar> again = Bars(second.printed);
    QCOMPARE(static_cast<int>(again.size()), 3);
    QStringList expressions;
    for (const QString& row : again[0].rows) expressions << row.section('\t', 0, 0);
    QCOMPARE(expressions, (QStringList{"total", "samples[2]", "i"}));
    const QStringList fifth = ide[4].at("Watch 1");
    QCOMPARE(fifth.value(2), QString("i\t0x2"));
    if (!emulator) QCOMPARE(again[2].rows, fifth);
    else QCOMPARE(again[2].rows.mid(0, 1) + again[2].rows.mid(2), fifth.mid(0, 1) + fifth.mid(2));
    // The Debug page's delay set in the first start: the second read it
    // back and saved it again at its exit.
    bool kept = false;
    for (const auto& f : std::filesystem::recursive_directory_iterator(work.config))
      if (f.is_regular_file()) kept = kept || ReadText(f.path().string()).find("PresentationDelay=250") != std::string::npos;
    QVERIFY(kept);
  }

 private slots:
  void InSimulation() { Course(false); }
  void OnTheVirtualEmulator() { Course(true); }
};

}  // namespace ide

int main(int argc, char** argv) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  QApplication app(argc, argv);
  ide::DebugPeersFrameTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "debug_peers_frame_test.moc"
