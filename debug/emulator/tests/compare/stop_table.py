#!/usr/bin/env python3
"""The stop table: fourteen sdcc programs, each debugged by pathwise-debug in
simulation, on the virtual emulator with the halt mechanism the device picks
and on it with another the program leaves free, against s51.

The emulator hardware is not here: the virtual emulator (the simulator behind
the link protocol over a pseudo-terminal) stands in for it.

Each session breaks at a function, goes twice, clears the breakpoint and then
runs next, next, step, step, out and next; at every stop it prints the
registers, internal RAM, the SFRs, external RAM 0-0xFF, the stack's frames
and every global of the program. s51 then runs the same program with a
breakpoint at each stop's address in turn (one at a time, so each run ends at
exactly that stop) and dumps the same state.

Columns (one row per program and way):
  PC      the stops' addresses equal simulation's (s51 is driven to ours)
  regs    A, B, PSW, SP, DPTR, R0-R7 equal s51's at every stop
  iram    internal RAM 0 to SP equals s51's
  SFR     the SFRs s51 names (and DPL, DPH) equal s51's; on the emulator
          the bits the halt mechanism's set-up writes are left out, and stops
          where only timer counts differ are counted apart
  xram    the external RAM the program defines (sdcc's map) equals s51's
  cycles  12 x our cycles equal s51's ticks (the emulator counts none)
  steps   the stops of next/step/out (address, line, function, reason)
          equal simulation's; in simulation their state equals s51's
  stack   the frames equal simulation's; in simulation each frame's return
          address is the one s51's stack holds (iram equal up to SP)
  print   every global's printed value equals s51's memory: a byte variable's
          first byte, a bit its bit, a 16-bit SFR its two SFRs (the high
          byte's address in the address's high byte), a code table its
          first byte of code memory

Usage: stop_table.py BUILD_DIR [PROGRAM...]; prints a markdown table and the
differences under it.
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))))
EMU = os.path.join(ROOT, "debug/emulator/tests/fixtures/emu")
SIM = os.path.join(ROOT, "debug/simulator/tests/fixtures")

# name, folder, chip code (pathwise-debug --chip, None for its default),
# s51 type, the function to break in (or an address).
PROGRAMS = [
    ("emu_timer0", EMU, None, "8051", "timer0_isr"),
    ("emu_bank1", EMU, None, "8051", "ext0_isr"),
    ("emu_uart", EMU, None, "8051", "put"),
    ("emu_xlarge", EMU, None, "8051", 0x64),  # fill's loop: a patch at its entry covers it
    ("emu_structs", EMU, None, "8051", "sum_points"),
    ("emu_recur", EMU, None, "8051", "fact"),
    ("emu_fptr", EMU, None, "8051", "op_shl"),
    ("emu_bits", EMU, None, "8051", "toggle"),
    ("t2", SIM, "5", "8052", "timer2_isr"),
    ("int0", SIM, "4", "8051", "int0_isr"),
    ("emu_dispatch", EMU, None, "8051", "step"),
    ("nest", SIM, "4", "8051", "timer1_isr"),
    ("emu_strings", EMU, None, "8051", "str_len"),
    ("emu_sfr16", EMU, "5", "8052", "mix"),
]

SIMULATION = ("simulation", [], None)
PICKED = ["--mode", "emu", "--virtual-emulator"]
# The mechanisms tried for the second emulator way, in this order: HALTMECH
# and variant (0: chained to the program's handler), and their names.
OTHERS = [("5", "0", "5 (no vector)"), ("2", "0", "2 (external interrupt 1, chained)"),
          ("1", "0", "1 (external interrupt 0, chained)"), ("3", "0", "3 (timer 0, chained)"),
          ("4", "0", "4 (timer 1, chained)")]


# The bits each mechanism's set-up writes (IE, IP and TCON): the monitor's
# own, masked out of the emulator's SFR comparison.
MECHANISM_BITS = {"0": {0xA8: 0x10, 0xB8: 0x10}, "1": {0xA8: 0x81, 0xB8: 0x01, 0x88: 0x01},
                  "2": {0xA8: 0x84, 0xB8: 0x04, 0x88: 0x04}, "3": {0xA8: 0x82, 0xB8: 0x02, 0x88: 0x10},
                  "4": {0xA8: 0x88, 0xB8: 0x08, 0x88: 0x40}, "5": {}}
TIMER_COUNTS = {0x8A, 0x8B, 0x8C, 0x8D, 0xCC, 0xCD}  # TL0, TL1, TH0, TH1, TL2, TH2


def emulator_ways(build, program):
    """The mechanism the device picks for the program (tarvel-run names it;
    without a line the default, the serial interrupt, passed) and one other
    that the program leaves free."""
    name, folder = program[0], program[1]
    ihx = os.path.join(folder, name + ".ihx")
    tool = os.path.join(build, "bin/tarvel-run")

    def trial(extra):
        _, out = run([tool, "--mode", "emu", "--virtual-emulator", "--stops", "1", "--timeout", "1"] + extra + [ihx])
        return out

    m = re.search(r"^halt mechanism (\d+) \(([^)]*)\), which the program leaves free", trial([]), re.M)
    picked, picked_name = (m.group(1), m.group(2)) if m else ("0", "serial interrupt")
    ways = [("emulator, picked: %s %s" % (picked, picked_name), PICKED, picked)]
    for mech, variant, label in OTHERS:
        if mech == picked:
            continue
        extra = ["--halt-mech", mech, "--halt-variant", variant]
        if "is free: --halt-mech" not in trial(extra):
            ways.append(("emulator, other: " + label, PICKED + extra, mech))
            break
    return ways


def read(path):
    with open(path, errors="replace") as f:
        return f.read()


def function_address(cdb, name):
    m = re.search(r"^L:(?:G|F\w+)\$" + re.escape(name) + r"\$0\$0:([0-9A-F]+)$", cdb, re.M)
    return int(m.group(1), 16) if m else None


def globals_of(cdb):
    """The program's own variables: data, xdata, bit and code objects, and
    16-bit SFRs (the 8-bit SFRs and sbits come from the header)."""
    names = []
    for m in re.finditer(r"^S:(?:G|F\w+)\$(\w+)\$0_0\$0\(\{(\d+)\}([^)]*)\),(\w)", cdb, re.M):
        name, size, kind, space = m.group(1), int(m.group(2)), m.group(3), m.group(4)
        if kind.startswith("DF"):
            continue  # a function
        if space == "J" or (space == "I" and size != 2):
            continue
        if name not in names:
            names.append(name)
    return names


def defined_xdata(map_text):
    addresses = []
    for m in re.finditer(r"^(XSEG|XISEG) +([0-9A-F]{8}) +([0-9A-F]{8}) ", map_text, re.M):
        start, length = int(m.group(2), 16), int(m.group(3), 16)
        addresses += [a for a in range(start, start + length) if a < 256]
    return addresses


def parse_ours(out):
    """Our stops: the stop line and what follows it up to the next stop."""
    stops = []
    pieces = re.split(r"^(?=stop 0x)", out, flags=re.M)
    for piece in pieces:
        if not piece.startswith("stop 0x"):
            continue
        head = piece.split("\n", 1)[0]
        m = re.match(r"stop 0x([0-9A-F]+) (\S+) (\S+) reason=(\S+) cycles=(\S+)", head)
        if not m:
            continue
        s = {"pc": int(m.group(1), 16), "place": " ".join(m.group(1, 2, 3, 4)), "reason": m.group(4),
             "cycles": None if m.group(5) == "-" else int(m.group(5)), "iram": {}, "sfr": {}, "xram": {},
             "frames": [], "vars": []}
        r = re.search(r"^regs A=(\w+) B=(\w+) PSW=(\w+) SP=(\w+) DPTR=(\w+) PC=\w+ "
                      r"R0=(\w+) R1=(\w+) R2=(\w+) R3=(\w+) R4=(\w+) R5=(\w+) R6=(\w+) R7=(\w+)", piece, re.M)
        if r:
            s["regs"] = tuple(int(v, 16) for v in r.groups())
        for line in piece.split("\n"):
            mm = re.match(r"(idata|sfr|xdata) ([0-9A-F]+): ((?:[0-9A-F]{2} ?)+)", line)
            if mm:
                into = {"idata": s["iram"], "sfr": s["sfr"], "xdata": s["xram"]}[mm.group(1)]
                at = int(mm.group(2), 16)
                for byte in mm.group(3).split():
                    into[at] = int(byte, 16)
                    at += 1
            elif line.startswith("frame "):
                s["frames"].append(" ".join(line.split()[2:]))
            elif line.startswith("var "):
                s["vars"].append(line)
        stops.append(s)
    return stops


def parse_peer(out):
    stops = []
    blocks = re.split(r"(?=Simulated \d+ ticks)", out)
    total = 0
    for block in blocks[1:]:
        m = re.match(r"Simulated (\d+) ticks", block)
        total += int(m.group(1))
        s = {"ticks": total, "iram": {}, "sfr": {}, "xram": {}, "rom": {}}
        r = re.search(r"\n +R0 R1 R2 R3 R4 R5 R6 R7\n +((?:[0-9a-f]{2} ){7}[0-9a-f]{2})\n"
                      r"@R0 \w+ .  ACC= 0x(\w+) .*B= 0x(\w+)\n@R1 \w+ .  PSW= 0x(\w+) .*\nSP 0x(\w+) .*\n +DPTR= 0x(\w+)",
                      block)
        if r:
            rs = [int(v, 16) for v in r.group(1).split()]
            a, b, psw, sp, dptr = (int(r.group(i), 16) for i in range(2, 7))
            s["regs"] = tuple([a, b, psw, sp, dptr] + rs)
        section = None
        for line in block.split("\n"):
            if line.startswith("dump "):
                section = line.split()[1]
                continue
            mm = re.match(r"0x([0-9a-f]{2,4}) (\w+:)? *(?:0b[01]{8} 0x([0-9a-f]{2})|([0-9a-f]{2}) )", line)
            if not mm or section is None:
                continue
            at = int(mm.group(1), 16)
            value = int(mm.group(3) or mm.group(4), 16)
            if section == "sfr":
                if mm.group(2) or at in (0x82, 0x83):
                    s["sfr"][at] = value
            elif section == "iram":
                s["iram"][at] = value
            elif section in ("xram", "rom"):
                s[section][at] = value
        stops.append(s)
    return stops


def run(args, timeout=300):
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return p.returncode, p.stdout.decode(errors="replace")


def session(build, program, way_args):
    name, folder, chip, s51type, function = program
    cdb = read(os.path.join(folder, name + ".cdb"))
    at = function if isinstance(function, int) else function_address(cdb, function)
    idata = 128 if chip == "4" else 256  # the 8051 has no internal RAM above 0x7F
    dumps = "regs; mem idata:0:%d; mem sfr:0x80:128; mem xdata:0:256; stack; " % idata + "".join(
        "print %s; " % g for g in globals_of(cdb))
    script = dumps + "break 0x%X; go; %sgo; %sclear 0x%X; " % (at, dumps, dumps, at)
    for command in ["next", "next", "step", "step", "out", "next"]:
        script += command + "; " + dumps
    args = [os.path.join(build, "bin/pathwise-debug"), "--timeout", "3"]
    if chip:
        args += ["--chip", chip]
    args += way_args + ["--commands", script, os.path.join(folder, name + ".omf")]
    status, out = run(args)
    return status, out, parse_ours(out)


def code_addresses(stops):
    """The code addresses our prints read (the code tables)."""
    return sorted({int(m.group(1), 16) for s in stops for v in s["vars"]
                   for m in [re.match(r"var \w+ \S+ code 0x([0-9A-F]+) \S+ byte = ", v)] if m})


def peer(program, stops):
    name, folder, chip, s51type, function = program
    code = "".join("dump rom 0x%x 0x%x 1\n" % (a, a) for a in code_addresses(stops))
    with tempfile.TemporaryDirectory() as tmp:
        commands = 'file "%s"\n' % os.path.join(folder, name + ".ihx")
        for s in stops:
            commands += ("break 0x%04x\nrun\ninfo registers\ndump iram 0 0xff 1\ndump sfr 0x80 0xff 1\n"
                         "dump xram 0 0xff 1\n%sdelete\n" % (s["pc"], code))
        commands += "quit\n"
        path = os.path.join(tmp, "s51.cmd")
        with open(path, "w") as f:
            f.write(commands)
        _, out = run(["sh", "-c", "timeout 120 s51 -t %s -C '%s' < /dev/null" % (s51type, path)])
    return parse_peer(out)


def bit_value(peer_stop, address):
    byte = (0x20 + (address >> 3)) if address < 0x80 else (address & 0xF8)
    memory = peer_stop["iram"] if address < 0x80 else peer_stop["sfr"]
    if byte not in memory:
        return None
    return (memory[byte] >> (address & 7)) & 1


def compare(program, ours, sim, peers, xdata, is_sim, masks):
    """The cells of one row and the differences behind them."""
    cells, notes = {}, []
    n = min(len(ours), len(peers))

    def count(column, bad):
        cells[column] = "=" if not bad else "%d of %d differ" % (len(bad), n)
        for b in bad[:3]:
            notes.append("%s: %s" % (column, b))

    start = 1  # stop 0 is the start-up stop, before any breakpoint
    same_pcs = [o["pc"] for o in ours] == [s["pc"] for s in sim]
    cells["PC"] = "=" if same_pcs else "differ"
    if not same_pcs:
        notes.append("PC: ours %s, simulation %s" % ([hex(o["pc"]) for o in ours], [hex(s["pc"]) for s in sim]))
    bad = {"regs": [], "iram": [], "SFR": [], "xram": [], "cycles": [], "print": [], "timers": []}
    compared = {"bits": 0, "16-bit SFRs": 0, "code bytes": 0}  # prints of these kinds s51's memory answered
    for i in range(n):
        o, p = ours[i], peers[i]
        where = "stop %d at 0x%04X" % (i, o["pc"])
        if o.get("regs") != p.get("regs"):
            bad["regs"].append("%s ours %s s51 %s" % (where, o.get("regs"), p.get("regs")))
        sp = o.get("regs", (0, 0, 0, 7))[3]
        diff = [a for a in range(0, sp + 1) if o["iram"].get(a) != p["iram"].get(a)]
        if diff:
            bad["iram"].append("%s at %s" % (where, ", ".join("0x%02X ours %s s51 %s" % (
                a, o["iram"].get(a), p["iram"].get(a)) for a in diff[:6])))
        diff = [a for a in sorted(p["sfr"]) if a != 0x81 and o["sfr"].get(a) is not None and
                (o["sfr"][a] & ~masks.get(a, 0)) != (p["sfr"][a] & ~masks.get(a, 0))]
        if diff and all(a in TIMER_COUNTS for a in diff):
            bad["timers"].append(where)
        elif diff:
            bad["SFR"].append("%s at %s" % (where, ", ".join("0x%02X ours %s s51 %s" % (
                a, o["sfr"].get(a), p["sfr"].get(a)) for a in diff[:6])))
        diff = [a for a in xdata if o["xram"].get(a) != p["xram"].get(a)]
        if diff:
            bad["xram"].append("%s at %s" % (where, ", ".join("0x%02X" % a for a in diff[:6])))
        # A stop at the run's deadline (reason=timeout) comes after an
        # endless loop ran for the tool's whole time: its cycles are not s51's.
        if o["cycles"] is not None and o["reason"] != "timeout" and 12 * o["cycles"] != p["ticks"]:
            bad["cycles"].append("%s ours %d s51 %d" % (where, 12 * o["cycles"], p["ticks"]))
        for v in o["vars"]:
            m = re.match(r"var (\w+) \S+ (data|idata|xdata|bit|code) 0x([0-9A-F]+) \S+ .* = (0x[0-9A-F]+|\d+)$", v)
            if not m:
                continue
            space, address, value = m.group(2), int(m.group(3), 16), int(m.group(4), 0)
            if space == "bit":
                theirs = bit_value(p, address)
            elif space == "xdata":
                theirs = p["xram"].get(address)
            elif space == "code":
                theirs = p["rom"].get(address)
            elif address > 0xFF and space == "data":
                high, low = p["sfr"].get(address >> 8), p["sfr"].get(address & 0xFF)
                theirs = None if high is None or low is None else high << 8 | low
            elif address >= 0x80 and space == "data":
                theirs = p["sfr"].get(address)
            else:
                theirs = p["iram"].get(address)
            kind = "bits" if space == "bit" else "code bytes" if space == "code" else \
                "16-bit SFRs" if address > 0xFF and space == "data" else None
            if theirs is not None and kind:
                compared[kind] += 1
            if theirs is not None and theirs != value:
                bad["print"].append("%s %s=%#x s51 %#x" % (where, m.group(1), value, theirs))
    if any(compared.values()):
        notes.append("print: compared " + ", ".join("%d %s" % (n, k) for k, n in compared.items() if n))
    for column in ["regs", "iram", "SFR", "xram"]:
        count(column, bad[column])
    if bad["timers"]:
        cells["SFR"] += "; timer counts alone at %d" % len(bad["timers"])
    if masks:
        cells["SFR"] += " (mechanism's bits aside)"
    if is_sim:
        count("cycles", bad["cycles"])
    else:
        cells["cycles"] = "n/a"
    unprintable = sorted({re.match(r"var (\w+)", v).group(1) for o in ours for v in o["vars"]
                          if re.search(r"= -$|\(no such symbol\)|none", v)})
    count("print", bad["print"])
    if unprintable:
        cells["print"] += " (not printed: %s)" % ", ".join(unprintable)
    if len(ours) != len(peers):
        notes.append("s51 reached %d of our %d stops" % (len(peers), len(ours)))
    # Line steps: the stops after the two goes.
    steps = [i for i, o in enumerate(ours[:n]) if o["reason"] not in ("start-up", "breakpoint")]
    if is_sim:
        # Their state against s51's: registers, internal and external RAM.
        differ = [i for i in steps if ours[i].get("regs") != peers[i].get("regs") or any(
            ours[i]["iram"].get(a) != peers[i]["iram"].get(a) for a in range(ours[i].get("regs", (0, 0, 0, 7))[3] + 1))
            or any(ours[i]["xram"].get(a) != peers[i]["xram"].get(a) for a in xdata)]
        cells["steps"] = "=" if not differ else "%d of %d differ" % (len(differ), len(steps))
    else:
        bad_steps = [("ours %s simulation %s" % (o["place"], s["place"])) for o, s in zip(ours, sim)
                     if o["place"] != s["place"]]
        if len(ours) != len(sim):
            bad_steps.append("%d stops, simulation %d" % (len(ours), len(sim)))
        cells["steps"] = "=" if not bad_steps else "%d differ" % len(bad_steps)
        notes += ["steps: " + b for b in bad_steps[:3]]
        bad_frames = ["stop %d ours %s simulation %s" % (i, o["frames"], s["frames"])
                      for i, (o, s) in enumerate(zip(ours, sim)) if o["frames"] != s["frames"]]
        cells["stack"] = "=" if not bad_frames else "%d differ" % len(bad_frames)
        notes += ["stack: " + b for b in bad_frames[:3]]
        bad_vars = ["stop %d %s / %s" % (i, a, b) for i, (o, s) in enumerate(zip(ours, sim))
                    for a, b in zip(o["vars"], s["vars"]) if a != b]
        if bad_vars:
            cells["print"] += "; %d differ from simulation" % len(bad_vars)
            notes += ["print: " + b for b in bad_vars[:3]]
    if is_sim:
        cells["stack"] = "=" if not bad["iram"] else "see iram"
    return cells, notes


def main():
    build = sys.argv[1]
    chosen = [p for p in PROGRAMS if len(sys.argv) < 3 or p[0] in sys.argv[2:]]
    columns = ["PC", "regs", "iram", "SFR", "xram", "cycles", "steps", "stack", "print"]
    print("| program | way | stops | " + " | ".join(columns) + " |")
    print("|" + "---|" * (len(columns) + 3))
    details = []
    for program in chosen:
        name, folder = program[0], program[1]
        xdata = defined_xdata(read(os.path.join(folder, name + ".map"))) if os.path.exists(
            os.path.join(folder, name + ".map")) else []
        sim = None
        for way, args, mech in [SIMULATION] + emulator_ways(build, program):
            status, out, ours = session(build, program, args)
            if sim is None:
                sim = ours
            peers = peer(program, ours)
            cells, notes = compare(program, ours, sim, peers, xdata, sim is ours, MECHANISM_BITS.get(mech, {}))
            if status != 0:
                errors = sorted(set(re.findall(r"^(?:error|var) .*(?:\(no such symbol\)|result \d+.*)$", out, re.M)))
                details.append("- %s, %s: exit %d: %s" % (name, way, status, "; ".join(errors[:3]) or "no error line"))
            print("| %s | %s | %d | %s |" % (name, way, len(ours), " | ".join(cells.get(c, "") for c in columns)))
            sys.stdout.flush()
            for n in notes:
                details.append("- %s, %s: %s" % (name, way, n))
            picked = re.search(r"^halt mechanism .*$", out, re.M)
            if picked:
                details.append("- %s, %s: %s" % (name, way, picked.group(0)))
    print()
    print("\n".join(details))


if __name__ == "__main__":
    main()
