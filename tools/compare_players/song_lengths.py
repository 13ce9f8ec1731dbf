#!/usr/bin/env python3
"""Song lengths as prismplay measures them (prismplay --info --json) beside
libopenmpt's (openmpt123 --info), for every module given or for the
comparison corpus; run by hand.

    tools/compare_players/song_lengths.py build/release/src/apps/prismplay [MODULE...]

Prints one line per module (both lengths and the difference) and the median
and the count within 0.1 s.
"""
import json
import pathlib
import re
import statistics
import subprocess
import sys

CORPUS = pathlib.Path("/work/corpus/tree")


def prismplay_seconds(binary, module):
    result = subprocess.run([binary, "--info", "--json", str(module)], capture_output=True, text=True)
    if result.returncode != 0:
        return None
    return json.loads(result.stdout).get("length_seconds")


def openmpt_seconds(module):
    result = subprocess.run(["openmpt123", "--info", str(module)], capture_output=True, text=True)
    match = re.search(r"Duration\.*:\s*(?:(\d+):)?(\d+):(\d+(?:\.\d+)?)", result.stdout + result.stderr)
    if not match:
        return None
    hours = int(match.group(1) or 0)
    return hours * 3600 + int(match.group(2)) * 60 + float(match.group(3))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    binary = sys.argv[1]
    modules = [pathlib.Path(name) for name in sys.argv[2:]]
    if not modules:
        modules = sorted(p for p in CORPUS.rglob("*") if p.is_file() and p.suffix.lower() in (".mod", ".s3m", ".xm"))
    differences = []
    for module in modules:
        ours = prismplay_seconds(binary, module)
        theirs = openmpt_seconds(module)
        if ours is None or theirs is None:
            print(f"{'-':>9} {'-':>9} {'':>8}  {module}  (not measured)")
            continue
        difference = ours - theirs
        differences.append(abs(difference))
        print(f"{ours:9.3f} {theirs:9.3f} {difference:+8.3f}  {module}")
    if differences:
        close = sum(1 for d in differences if d <= 0.1)
        print(f"{len(differences)} modules: median difference {statistics.median(differences):.3f} s, "
              f"{close} within 0.1 s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
