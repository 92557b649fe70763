#!/usr/bin/env python3
"""Mutation run of the EC++ translator over the run corpus.

Each mutant is one program of Converter/semantics/tests/run/ (the single
.cpp files and lang/) with one to three token mutations chosen by a fixed
seed: mostly a token replaced by another of its class from the same file
(a name by a name, a number by a number, an operator by an operator), a
specifier word left out or a number changed; sometimes a token deleted,
doubled, swapped with the next, replaced by any operator, or a word
inserted. Every mutant goes through the sanitizer ecpp-translate under a
time limit, through g++ -fsyntax-only as C++98, and, when the translator
accepts it, its C file through cc -std=c89 -fsyntax-only. The run prints
the figures and keeps every mutant of a finding in WORK/findings/KIND/:

  crash      the translator died of a signal or a sanitizer report
  hang       the translator did not end within the time limit
  accepted   g++ refuses the mutant and the translator accepts it
  bad-c      the translator accepts the mutant and cc refuses its C file
  refused    g++ accepts the mutant and the translator refuses it (EC++
             refuses some C++ by design: these are for reading, not faults)

usage: mutation_run.py [--count N] [--seed S] [--jobs J] [--timeout SECONDS]
                       BUILD-BIN-DIR WORK-DIR
BUILD-BIN-DIR holds ecpp-translate (and the ecpp beside it); the figures
go to standard output. The exit status is 0 whatever was found: the run
measures, it does not judge.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
RUN = os.path.join(ROOT, "Converter", "semantics", "tests", "run")
PRELUDE = os.path.join(ROOT, "Converter", "semantics", "tests", "e2e", "gxx_prelude.h")

TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/|[A-Za-z_][A-Za-z_0-9]*|[0-9][0-9A-Za-z.]*|"(?:\\.|[^"\\\n])*"|'
    r"'(?:\\.|[^'\\\n])*'|<<=|>>=|->\*|\.\.\.|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^]=|\S",
    re.S)
OPERATORS = ["+", "-", "*", "/", "%", "&", "|", "^", "~", "!", "=", "<", ">", "<=", ">=", "==", "!=", "&&",
             "||", "<<", ">>", "+=", "-=", "++", "--", "->", ".", ",", ";", "(", ")", "{", "}", "[", "]", "?",
             ":", "::"]
WORDS = ["const", "static", "virtual", "inline", "&", "*", "unsigned", "int", "void", "return", "class",
         "public:", "private:", "operator", "explicit", "friend", "typedef", "0", "this"]
# The memory words and attributes the run programs may use, defined away
# for the host C compiler as the end-to-end runner does.
C_DEFINES = ["-D%s=" % w for w in ("data", "idata", "pdata", "xdata", "bdata", "code", "far", "near", "small",
                                   "compact", "large", "reentrant", "alien")] + ["-Dbit=_Bool"]


def programs():
    found = []
    for folder in (RUN, os.path.join(RUN, "lang")):
        for name in sorted(os.listdir(folder)):
            if name.endswith(".cpp"):
                found.append(os.path.join(folder, name))
    return found


def lines_of_tokens(text):
    """The source as lines of tokens, comments left out (a comment's line
    breaks are kept, so preprocessor lines stay on lines of their own)."""
    lines = [[]]
    at = 0
    for match in TOKEN.finditer(text):
        lines[-1:] = _split_breaks(lines[-1], text[at:match.start()])
        token = match.group(0)
        if token.startswith("//") or token.startswith("/*"):
            lines.extend([] for _ in range(token.count("\n")))
        else:
            lines[-1].append(token)
        at = match.end()
    return lines


def _split_breaks(current, gap):
    result = [current]
    result.extend([] for _ in range(gap.count("\n")))
    return result


def token_class(token):
    if re.match(r"[A-Za-z_]", token):
        return "word"
    if re.match(r"[0-9]", token):
        return "number"
    if token[0] in "\"'":
        return "literal"
    return "operator"


SPECIFIERS = {"const", "static", "virtual", "inline", "&", "*", "unsigned", "public", "private", "protected",
              "explicit", "friend", "volatile", "signed", "long", "short"}
NUMBERS = ["0", "1", "2", "7", "255", "256", "32767", "70000", "0x7f", "1.5"]


def mutate(lines, rng):
    """Applies one mutation (sometimes two or three); returns the new lines
    and the names of what was done, each with its line. Most mutations keep
    the program well formed (a token replaced by one of its own class, a
    specifier left out, a number changed), some break it outright."""
    def places():
        return [(i, j) for i, line in enumerate(lines) if not (line and line[0] == "#") for j in range(len(line))]

    every = [token for line in lines for token in line if not (line and line[0] == "#")]
    by_class = {}
    for token in every:
        by_class.setdefault(token_class(token), []).append(token)
    done = []
    for _ in range(rng.choice((1, 1, 1, 1, 2, 3))):
        spots = places()
        if not spots:
            break
        i, j = rng.choice(spots)
        line = lines[i]
        kind = rng.choice(("same-class", "same-class", "same-class", "specifier", "number", "operator", "delete",
                           "double", "swap", "insert"))
        if kind == "same-class":
            line[j] = rng.choice(by_class[token_class(line[j])])
        elif kind == "specifier":
            candidates = [(a, b) for a, b in spots if lines[a][b] in SPECIFIERS]
            if not candidates:
                continue
            a, b = rng.choice(candidates)
            del lines[a][b]
            i = a
        elif kind == "number":
            candidates = [(a, b) for a, b in spots if token_class(lines[a][b]) == "number"]
            if not candidates:
                continue
            a, b = rng.choice(candidates)
            lines[a][b] = rng.choice(NUMBERS)
            i = a
        elif kind == "operator":
            line[j] = rng.choice(OPERATORS)
        elif kind == "delete":
            del line[j]
        elif kind == "double":
            line.insert(j, line[j])
        elif kind == "swap" and j + 1 < len(line):
            line[j], line[j + 1] = line[j + 1], line[j]
        else:
            kind = "insert"
            line.insert(j, rng.choice(WORDS))
        done.append("%s@%d" % (kind, i + 1))
    return lines, done


def run(command, timeout, env=None, cwd=None):
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, env=env,
                              cwd=cwd)
        return done.returncode, done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return None, ""


def check(index, source, text, work, binaries, timeout):
    folder = os.path.join(work, "m%04d" % index)
    os.makedirs(folder, exist_ok=True)
    name = os.path.join(folder, "mutant.cpp")
    with open(name, "w") as out:
        out.write(text)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "exitcode=86:detect_leaks=1"
    env["UBSAN_OPTIONS"] = "halt_on_error=1:exitcode=87:print_stacktrace=1"
    code, output = run([os.path.join(binaries, "ecpp-translate"), "-O:" + folder + "/", name], timeout, env)
    verdict = {"index": index, "source": os.path.basename(source), "folder": folder}
    if code is None:
        verdict["translator"] = "hang"
    elif code < 0 or code in (86, 87) or "Sanitizer" in output or "runtime error:" in output:
        verdict["translator"] = "crash"
        verdict["output"] = output[-2000:]
    else:
        verdict["translator"] = "accepted" if code == 0 else "refused"
        if code != 0:
            verdict["output"] = output[:1000]
    gcode, goutput = run(["g++", "-std=c++98", "-fsyntax-only", "-fno-exceptions", "-fno-rtti", "-w", "-include",
                          PRELUDE, "-x", "c++", name], timeout)
    verdict["gxx"] = "hang" if gcode is None else ("accepted" if gcode == 0 else "refused")
    verdict["gxx_output"] = goutput[:1000]
    if verdict["translator"] == "accepted":
        cfile = os.path.join(folder, "mutant_out.c")
        if os.path.exists(cfile):
            ccode, coutput = run(["cc", "-std=c89", "-fsyntax-only", "-w", "-x", "c"] + C_DEFINES + [cfile], timeout)
            verdict["cc"] = "accepted" if ccode == 0 else "refused"
            verdict["cc_output"] = coutput[:1000]
        else:
            verdict["cc"] = "no C file"
    return verdict


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=54)
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("binaries")
    parser.add_argument("work")
    options = parser.parse_args()
    rng = random.Random(options.seed)
    sources = programs()
    os.makedirs(options.work, exist_ok=True)
    jobs = []
    for index in range(options.count):
        source = rng.choice(sources)
        with open(source) as f:
            lines = lines_of_tokens(f.read())
        lines, names = mutate(lines, rng)
        text = "".join(" ".join(line) + "\n" for line in lines)
        jobs.append((index, source, text, names))
    verdicts = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        futures = [pool.submit(check, index, source, text, options.work, options.binaries, options.timeout)
                   for index, source, text, names in jobs]
        for future, job in zip(futures, jobs):
            verdict = future.result()
            verdict["mutations"] = " ".join(job[3])
            verdicts.append(verdict)

    def kind_of(v):
        if v["translator"] in ("crash", "hang"):
            return v["translator"]
        if v["translator"] == "accepted" and v["gxx"] == "refused":
            return "accepted"
        if v.get("cc") == "refused" or v.get("cc") == "no C file":
            return "bad-c"
        if v["translator"] == "refused" and v["gxx"] == "accepted":
            return "refused"
        return None

    counts = {}
    findings = {}
    for v in verdicts:
        key = (v["translator"], v["gxx"])
        counts[key] = counts.get(key, 0) + 1
        kind = kind_of(v)
        if kind:
            findings.setdefault(kind, []).append(v)
    print("mutants %d (seed %d, %d programs)" % (len(verdicts), options.seed, len(sources)))
    for translator in ("accepted", "refused", "crash", "hang"):
        for gxx in ("accepted", "refused", "hang"):
            if (translator, gxx) in counts:
                print("  translator %-8s g++ %-8s %5d" % (translator, gxx, counts[(translator, gxx)]))
    cc_checked = [v for v in verdicts if "cc" in v]
    print("C files given to cc -std=c89: %d, refused: %d" %
          (len(cc_checked), sum(1 for v in cc_checked if v["cc"] != "accepted")))
    for kind in ("crash", "hang", "accepted", "bad-c", "refused"):
        found = findings.get(kind, [])
        print("%-9s %d" % (kind, len(found)))
        keep = os.path.join(options.work, "findings", kind)
        for v in found:
            os.makedirs(keep, exist_ok=True)
            target = os.path.join(keep, "m%04d_%s" % (v["index"], v["source"]))
            shutil.copy(os.path.join(v["folder"], "mutant.cpp"), target)
            with open(target + ".txt", "w") as note:
                note.write("from %s, mutations %s\n" % (v["source"], v["mutations"]))
                for field in ("output", "gxx_output", "cc_output"):
                    if v.get(field):
                        note.write("--- %s\n%s\n" % (field, v[field]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
