#!/usr/bin/env python3
"""ecpp-translate beside g++ -fsyntax-only -std=c++98 on generated sources.

Four kinds of source, each written at 10k, 100k and 300k lines (or the
sizes given with --sizes):

  classes    small classes with virtual functions, a constructor with
             initialisers, inline and out-of-class members, a user of each
  exprs      functions of long arithmetic, logical and conditional
             expressions with casts, array elements and compound assignments
  overloads  groups of overloads of one name (class pointers, arithmetic
             types, references) and calls that choose among them
  overloadset  groups of 2 001 overloads of one name, each taking a pointer
             to a class of its own, and a function of 500 calls among them
             (every call ranks all 2 001 candidates)
  firmware   the single-file programs of the run corpus joined into one
             file, each copy's names given a suffix of its own so they do
             not collide (programs with headers, conditionals or operator
             functions at file scope are left out, and those either
             compiler refuses alone; the count kept is printed)

Each file goes through the translator (C file written) and through g++ in
the same run, each side in a process of its own, the best of --runs runs:
processor seconds (user and system, from wait4 of the child, which also
counts the processes it waited for: g++'s cc1plus) and the peak resident
set (ru_maxrss), both as /usr/bin/time reports them. Printed: both sides, the ratios ours over g++, and the
microseconds and kilobytes per line of ours, so the growth with size shows
(equal per-line figures are linear). A refused file is marked; the exit
status is 0 whatever the figures: the run measures, it does not judge.

With --bad-inputs the run measures the pathological sources instead, each
once on both sides: 10 000-deep pointer types, a switch of 100 000 cases,
10 000 classes, a 5 MB source, a chain of 2 000 derived classes, an
enumeration of 100 000 enumerators, and classes nested 500, 1 000 and
2 000 deep. Printed: the translator's result, processor seconds and peak
memory, g++'s beside them, the size of the C file, and the first message
with the line it names.

usage: translate_peer_run.py [--sizes 10000,100000,300000] [--kinds K,...]
                             [--runs N] [--keep] BUILD-BIN-DIR WORK-DIR
       translate_peer_run.py --bad-inputs BUILD-BIN-DIR WORK-DIR
       translate_peer_run.py --write KIND LINES FILE
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
RUN = os.path.join(ROOT, "Converter", "semantics", "tests", "run")
PRELUDE = os.path.join(ROOT, "Converter", "semantics", "tests", "e2e", "gxx_prelude.h")


# ---------------------------------------------------------------- generators

def classes_unit(i):
    n = str(i)
    return ("class Shape" + n + " : public Shape {\n"
            " public:\n"
            "  Shape" + n + "(int a) : w(a), h(a + " + str(i % 7) + ") { }\n"
            "  virtual int area() const { return w * h; }\n"
            "  virtual void scale(int k);\n"
            "  int perimeter() const { return 2 * (w + h); }\n"
            " private:\n"
            "  int w;\n"
            "  int h;\n"
            "};\n"
            "void Shape" + n + "::scale(int k) { w = w * k; h = h + k; }\n"
            "int use" + n + "(Shape *s) { Shape" + n + " local(3); local.scale(2); "
            "return s->area() + local.perimeter() + local.area(); }\n")


CLASSES_HEAD = ("class Shape {\n public:\n  virtual ~Shape() { }\n  virtual int area() const = 0;\n"
                "  virtual void scale(int k) = 0;\n};\n")


def exprs_unit(i):
    n = str(i)
    return ("static int table" + n + "[4] = { 1, 2, 3, " + n + " % 100 };\n"
            "int expr" + n + "(int a, int b, unsigned int c) {\n"
            "  int x = (a + b) * (a - b) / (int)(c | 1u) + (a << 2) - (b >> 1);\n"
            "  long y = (long)x * 3 + (a ^ b) % 7 - (long)(c & 0xffu);\n"
            "  x += a > b ? a - b : b - a;\n"
            "  y = y * 2 + (x != 0 && a < b || !c) + ~a;\n"
            "  x = (int)(y >> 3) + table" + n + "[a & 3] * x - -b;\n"
            "  c ^= (unsigned int)x << (b & 7);\n"
            "  return x + (int)y + (c > 10u ? 1 : 0);\n"
            "}\n")


def overloads_unit(i):
    n = str(i)
    return ("struct Ka" + n + " { int v; };\n"
            "struct Kb" + n + " : Ka" + n + " { int w; };\n"
            "struct Kc" + n + " { int v; };\n"
            "int pick" + n + "(Ka" + n + " *p) { return p->v; }\n"
            "int pick" + n + "(Kc" + n + " *p) { return p->v + 1; }\n"
            "int pick" + n + "(int a) { return a; }\n"
            "int pick" + n + "(long a) { return (int)(a >> 1); }\n"
            "int pick" + n + "(char a, int b) { return a + b; }\n"
            "int pick" + n + "(const Kc" + n + " &r, int b) { return r.v * b; }\n"
            "int calls" + n + "() {\n"
            "  Kb" + n + " b; Kc" + n + " c; b.v = 1; c.v = 2;\n"
            "  return pick" + n + "(&b) + pick" + n + "(&c) + pick" + n + "(3) + pick" + n + "(4L) +\n"
            "         pick" + n + "('x', 1) + pick" + n + "(c, 2) + pick" + n + "(5, 6);\n"
            "}\n")


OVERLOADS_IN_A_SET = 2001
CALLS_IN_A_SET = 500


def overloadset_unit(i):
    g = "g" + str(i) + "_"
    pieces = ["struct %sT%d { int v; };\nint %sf(%sT%d *p) { return p->v + %d; }\n" % (g, k, g, g, k, k)
              for k in range(OVERLOADS_IN_A_SET)]
    pieces.append("int %scalls() {\n  int s = 0;\n" % g)
    for j in range(CALLS_IN_A_SET):
        k = (j * 37) % OVERLOADS_IN_A_SET
        pieces.append("  { %sT%d t; t.v = %d; s += %sf(&t); }\n" % (g, k, j, g))
    pieces.append("  return s;\n}\n")
    return "".join(pieces)


KEYWORDS = set("""asm auto bool break case catch char class const const_cast continue default delete do
double dynamic_cast else enum explicit export extern false float for friend goto if inline int long
mutable namespace new operator private protected public register reinterpret_cast return short signed
sizeof static static_cast struct switch template this throw true try typedef typeid typename union
unsigned using virtual void volatile wchar_t while printf strcmp sfr sbit sfr16 interrupt _at_ _task_
_priority_ main""".split())
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|[A-Za-z_][A-Za-z_0-9]*|'
                   r'[0-9][0-9A-Za-z.]*|\s+|.', re.S)


FILE_SCOPE_OPERATOR = re.compile(r"^[^ /].*[^:]\boperator\b", re.M)
# Stands for a copy's suffix in a renamed program until the copy is written.
MARK = "_Q9Zq"


def prelude_words():
    words = set()
    with open(PRELUDE) as f:
        for line in f:
            m = re.match(r"#define\s+(\w+)", line)
            if m:
                words.add(m.group(1))
    return words


def renamed(text, suffix, keep):
    """The program with every name of its own given the suffix; main becomes
    a function of its own too. Comments are dropped."""
    out = []
    for m in TOKEN.finditer(text):
        t = m.group(0)
        if t.startswith("//") or t.startswith("/*"):
            out.append(" ")
        elif (t[0].isalpha() or t[0] == "_") and not t.startswith("__") and t not in keep:
            out.append(t + suffix)
        elif t == "main":
            out.append("main" + suffix)
        else:
            out.append(t)
    return "".join(out)


def firmware_programs():
    found = []
    for name in sorted(os.listdir(RUN)):
        path = os.path.join(RUN, name)
        if not os.path.isfile(path) or not name.endswith((".c", ".cpp")):
            continue
        with open(path) as f:
            text = f.read()
        if "#" in re.sub(r'"(?:\\.|[^"\\\n])*"', "", text):
            continue  # headers or conditionals: the rename cannot see their names
        if FILE_SCOPE_OPERATOR.search(text):
            continue  # its operators would be candidates in every other copy's expressions
        found.append((name, text))
    return found


def firmware_parts(work, binaries):
    """The run programs whose renamed copy both compilers take alone."""
    keep = KEYWORDS | prelude_words()
    cache = os.path.join(work, "firmware_kept.txt")
    programs = firmware_programs()
    if os.path.exists(cache):
        with open(cache) as f:
            names = set(f.read().split())
        return [renamed(t, MARK, keep) for n, t in programs if n in names], len(programs)
    kept = []
    folder = os.path.join(work, "firmware_check")
    os.makedirs(folder, exist_ok=True)
    for name, text in programs:
        src = os.path.join(folder, "one.cpp")
        with open(src, "w") as f:
            f.write(renamed(text, "_0", keep))
        ours = subprocess.run([os.path.join(binaries, "ecpp-translate"), "-O:" + folder + "/", src],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        gxx = subprocess.run(gxx_command(src), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        if ours == 0 and gxx == 0:
            kept.append(name)
    with open(cache, "w") as f:
        f.write("\n".join(kept) + "\n")
    return firmware_parts(work, binaries)


def write_source(kind, lines, path, parts=None):
    pieces = []
    made = 0
    if kind == "classes":
        pieces.append(CLASSES_HEAD)
        made = CLASSES_HEAD.count("\n")
    unit = {"classes": classes_unit, "exprs": exprs_unit, "overloads": overloads_unit,
            "overloadset": overloadset_unit}.get(kind)
    i = 0
    while made < lines:
        if unit:
            piece = unit(i)
        else:
            piece = parts[i % len(parts)].replace(MARK, "_%d" % i) + "\n"
        made += piece.count("\n")
        pieces.append(piece)
        i += 1
    with open(path, "w") as f:
        f.write("".join(pieces))
    return made


def bad_inputs():
    """(name, source text) of each pathological input."""
    made = []
    made.append(("pointers10k", "int %sp;\nint main() { return 0; }\n" % ("*" * 10000)))
    cases = "".join("    case %d: r = %d; break;\n" % (i, i % 97) for i in range(100000))
    made.append(("switch100k", "int f(long v) {\n  int r = 0;\n  switch (v) {\n" + cases +
                 "  }\n  return r;\n}\nint main() { return f(7); }\n"))
    made.append(("classes10k", "".join("class K%d {\n public:\n  int v;\n  int get() const { return v; }\n};\n" % i
                                       for i in range(10000)) + "int main() { K9999 k; k.v = 1; return k.get(); }\n"))
    lines, size = [], 0
    i = 0
    while size < 5 * 1024 * 1024:
        line = "int g%d = %d; int h%d(int a) { return a * %d + g%d; }\n" % (i, i % 1000, i, i % 7, i)
        lines.append(line)
        size += len(line)
        i += 1
    made.append(("source5mb", "".join(lines) + "int main() { return h0(1); }\n"))
    chain = "class D0 { public: int v0; };\n" + "".join(
        "class D%d : public D%d { public: int v%d; };\n" % (i, i - 1, i) for i in range(1, 2000))
    made.append(("inherit2k", chain + "int main() { D1999 d; d.v0 = 1; return d.v0; }\n"))
    made.append(("enum100k", "enum Big {\n" + "".join("  E%d,\n" % i for i in range(100000)) + "  ELast\n};\n"
                 "int main() { return E5 == 5 ? 0 : 1; }\n"))
    for depth in (500, 1000, 2000):
        text = "".join("class C%d {\npublic:\n int v%d;\n int get%d() const { return v%d; }\n" % (i, i, i, i)
                       for i in range(depth)) + "};\n" * depth + "int main() { return 0; }\n"
        made.append(("nested%d" % depth, text))
    return made


def run_bad_inputs(binaries, work):
    translate = os.path.join(binaries, "ecpp-translate")
    print("%-12s %8s %8s %9s %8s %9s %9s  %s" % ("input", "result", "ours s", "ours MB", "g++ s", "g++ MB", "C MB",
                                                "first message"))
    for name, text in bad_inputs():
        folder = os.path.join(work, "bad_" + name)
        os.makedirs(folder, exist_ok=True)
        src = os.path.join(folder, name + ".cpp")
        with open(src, "w") as f:
            f.write(text)
        ours_t, ours_m, ours_ok = measure([translate, "-O:" + folder + "/", src], folder)
        with open(os.path.join(folder, "run.log")) as f:
            log = f.read().splitlines()
        message = next((l[len(src) + 1:] for l in log if l.startswith(src + ":")), "")
        result = next((l for l in log if l.startswith("result ")), "result ?")
        c_file = os.path.join(folder, name + "_out.c")
        c_size = os.path.getsize(c_file) / 1e6 if os.path.exists(c_file) else 0.0
        gxx_t, gxx_m, gxx_ok = measure(gxx_command(src), folder)
        print("%-12s %8s %8.3f %9.1f %8.3f %9.1f %9.1f  %s%s" % (
            name, result[7:], ours_t, ours_m / 1024.0, gxx_t, gxx_m / 1024.0, c_size, message[:90],
            "" if gxx_ok else "  (g++ refused)"), flush=True)
        for entry in os.listdir(folder):
            os.remove(os.path.join(folder, entry))
        os.rmdir(folder)


# ---------------------------------------------------------------- measuring

def gxx_command(path):
    return ["g++", "-fsyntax-only", "-std=c++98", "-w", "-x", "c++", "-include", PRELUDE, path]


def measure(command, folder):
    """Processor seconds and peak resident kilobytes of one run, and whether
    it succeeded. The run goes through /usr/bin/time: a child of this
    script would start its peak at this script's own resident memory."""
    figures = os.path.join(folder, "time.txt")
    with open(os.path.join(folder, "run.log"), "w") as log:
        status = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", figures] + command, stdout=log,
                                stderr=subprocess.STDOUT).returncode
    with open(figures) as f:
        user, system, peak = f.read().split()[-3:]
    return float(user) + float(system), int(peak), status == 0


def best(command, folder, runs):
    times, peaks, ok = [], [], True
    for _ in range(runs):
        t, m, good = measure(command, folder)
        times.append(t)
        peaks.append(m)
        ok = ok and good
    return min(times), min(peaks), ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="10000,100000,300000")
    parser.add_argument("--kinds", default="classes,exprs,overloads,overloadset,firmware")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", action="store_true", help="keep the generated sources")
    parser.add_argument("--write", nargs=3, metavar=("KIND", "LINES", "FILE"))
    parser.add_argument("--bad-inputs", action="store_true")
    parser.add_argument("dirs", nargs="*")
    args = parser.parse_args()
    if args.write:
        kind, lines, path = args.write
        parts = None
        if kind == "firmware":
            if len(args.dirs) != 2:
                sys.exit("--write firmware needs BUILD-BIN-DIR WORK-DIR to choose the programs")
            parts, _ = firmware_parts(args.dirs[1], args.dirs[0])
        write_source(kind, int(lines), path, parts)
        return
    if len(args.dirs) != 2:
        parser.error("BUILD-BIN-DIR and WORK-DIR are needed")
    binaries, work = args.dirs
    os.makedirs(work, exist_ok=True)
    if args.bad_inputs:
        run_bad_inputs(binaries, work)
        return
    translate = os.path.join(binaries, "ecpp-translate")
    print("%-10s %7s %9s %9s %7s %9s %9s %7s %8s %8s" % ("kind", "lines", "ours s", "g++ s", "time", "ours MB",
                                                        "g++ MB", "memory", "us/line", "KB/line"))
    for kind in args.kinds.split(","):
        parts = None
        if kind == "firmware":
            parts, total = firmware_parts(work, binaries)
            print("firmware: %d of %d run programs kept" % (len(parts), total))
        for size in [int(s) for s in args.sizes.split(",")]:
            folder = os.path.join(work, "%s_%d" % (kind, size))
            os.makedirs(folder, exist_ok=True)
            src = os.path.join(folder, "%s.cpp" % kind)
            lines = write_source(kind, size, src, parts)
            ours_t, ours_m, ours_ok = best([translate, "-O:" + folder + "/", src], folder, args.runs)
            gxx_t, gxx_m, gxx_ok = best(gxx_command(src), folder, args.runs)
            note = ("" if ours_ok else "  (ours refused)") + ("" if gxx_ok else "  (g++ refused)")
            print("%-10s %7d %9.3f %9.3f %7.2f %9.1f %9.1f %7.2f %8.2f %8.2f%s" % (
                kind, lines, ours_t, gxx_t, ours_t / gxx_t, ours_m / 1024.0, gxx_m / 1024.0, ours_m / gxx_m,
                ours_t * 1e6 / lines, ours_m / lines, note), flush=True)
            if not args.keep:
                for name in os.listdir(folder):
                    os.remove(os.path.join(folder, name))
                os.rmdir(folder)


if __name__ == "__main__":
    main()
