#!/bin/sh
# Runs the frame test that opens, builds and closes damaged and foreign
# project files, and prints its rows as a Markdown table: each file's size
# and FNV-1a hash before and after, and every message shown (the project
# folder written as P/, the start's warning about the missing Keil
# installation left out). Usage: scripts/project-file-safety-table.sh BUILD_TREE
set -e
tree=${1:-build-test}
QT_QPA_PLATFORM=offscreen "$tree/bin/ide_project_build_commands_tests" \
  damagedOrForeignProjectFilesKeepTheirBytesThroughOpenBuildAndClose 2>&1 | python3 -c '
import re, sys
print("| Case | .uv2 before -> after | .opt before -> after | .sdcc before -> after | Same | Messages shown |")
print("|---|---|---|---|---|---|")
for line in sys.stdin:
    if not line.startswith("ROW "):
        if line.startswith(("FAIL", "Totals")): print(line.strip(), file=sys.stderr)
        continue
    parts = [p.strip() for p in line[4:].rstrip("\n").split(" | ")]
    case, files, shown = parts[0], parts[1:4], parts[4:]
    same = all(f.split(" -> ")[0].split(" ", 1)[1] == f.split(" -> ")[1] for f in files)
    cells = [f.split(" ", 1)[1].replace(" -> ", " &rarr; ") for f in files]
    shown = [re.sub(r"/tmp/build-commands-\d+/traffic/", "P/", s) for s in shown
             if not s.startswith("No Keil uVision2 installation")]
    print("| %s | %s | %s | %s | %s | %s |" % (case, cells[0], cells[1], cells[2], "yes" if same else "NO",
          "<br>".join(s.replace("|", "\\|") for s in shown)))
'
