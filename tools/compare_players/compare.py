#!/usr/bin/env python3
"""Compares the rows that prismplay plays with those of libopenmpt and libxmp.

For every MOD, S3M and XM file of a set of Debian packages (fetched with
`apt-get download` and unpacked with `dpkg-deb -x` into a cache folder;
nothing of them is kept in the repository), it lists the order, row and
speed of every row started during the first pass through the song, as
`prismplay --rows` prints them and as the two libraries play them
(row_dump.cpp, built here against libopenmpt-dev and libxmp-dev), and prints
a table of where the three agree.

    tools/compare_players/compare.py --prismplay build/release/src/apps/prismplay

Not a test: the libraries disagree with each other on some files, and the
table is read by a person.
"""

import argparse
import os
import pathlib
import subprocess
import sys

DEFAULT_PACKAGES = [
    "bugsquish", "tuxmath-data", "ironseed-data", "madbomber-data", "penguin-command", "pathogen",
    "pingus-data", "pachi-data", "rafkill-data", "fb-music-high", "vor", "ri-li-data", "pekka-kana-2-data",
]
EXTENSIONS = {".mod", ".s3m", ".xm"}
HERE = pathlib.Path(__file__).resolve().parent


def run(cmd, cwd=None, timeout=600):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout)


def build_row_dump(cache):
    binary = cache / "row_dump"
    source = HERE / "row_dump.cpp"
    if binary.exists() and binary.stat().st_mtime >= source.stat().st_mtime:
        return binary
    flags = run(["pkg-config", "--cflags", "--libs", "libopenmpt", "libxmp"])
    if flags.returncode != 0:
        sys.exit("compare: libopenmpt-dev and libxmp-dev are needed (apt-get install libopenmpt-dev libxmp-dev)")
    result = run(["g++", "-std=c++20", "-O2", str(source), "-o", str(binary)] + flags.stdout.split())
    if result.returncode != 0:
        sys.exit("compare: building row_dump failed:\n" + result.stderr)
    return binary


def fetch(packages, cache):
    debs = cache / "debs"
    tree = cache / "tree"
    debs.mkdir(parents=True, exist_ok=True)
    tree.mkdir(parents=True, exist_ok=True)
    files = []
    for package in packages:
        have = list(debs.glob(package + "_*.deb"))
        if not have:
            result = run(["apt-get", "download", package], cwd=debs)
            if result.returncode != 0:
                print(f"compare: cannot download {package}: {result.stderr.strip()}", file=sys.stderr)
                continue
            have = list(debs.glob(package + "_*.deb"))
        unpacked = tree / package
        if not unpacked.exists():
            unpacked.mkdir()
            for deb in have:
                run(["dpkg-deb", "-x", str(deb), str(unpacked)])
        for path in sorted(unpacked.rglob("*")):
            if path.is_file() and path.suffix.lower() in EXTENSIONS:
                files.append((package, path))
    return files


def rows_of(output):
    rows = []
    for line in output.splitlines():
        parts = line.split("\t")
        if len(parts) != 6:
            continue
        seconds, order, pattern, row, speed, tempo = parts
        rows.append((float(seconds), int(order), int(pattern), int(row), int(speed), int(tempo)))
    return rows


def sequence(rows, by_pattern=False):
    """Order (or pattern), row and speed of each row, consecutive repeats
    taken once. By pattern, a song whose order list lost its skip markers
    (S3M keeps only real orders) still lines up."""
    seq = []
    for _, order, pattern, row, speed, _ in rows:
        item = (pattern if by_pattern else order, row, speed)
        if not seq or seq[-1] != item:
            seq.append(item)
    return seq


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return None if len(a) == len(b) else min(len(a), len(b))


def describe(seq, at):
    if at is None:
        return "-"
    if at >= len(seq):
        return f"ends after {len(seq)} rows"
    order, row, speed = seq[at]
    return f"#{at}: order {order} row {row} speed {speed}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prismplay", required=True)
    parser.add_argument("--cache", default=str(pathlib.Path.home() / ".cache" / "prism-compare"))
    parser.add_argument("--packages", nargs="*", default=DEFAULT_PACKAGES)
    parser.add_argument("--files", nargs="*", help="compare these files instead of the packages' files")
    parser.add_argument("--details", help="write each mismatch's first differing rows here")
    args = parser.parse_args()

    cache = pathlib.Path(args.cache)
    cache.mkdir(parents=True, exist_ok=True)
    row_dump = build_row_dump(cache)
    files = [("(given)", pathlib.Path(f)) for f in args.files] if args.files else fetch(args.packages, cache)

    print("| package | file | rows P/O/X | P = O | P = X | O = X | first difference (P) | seconds P/O/X |")
    print("|---|---|---|---|---|---|---|---|")
    totals = {"files": 0, "po": 0, "px": 0, "ox": 0, "p_fail": 0}
    details = []
    for package, path in files:
        totals["files"] += 1
        p = run([args.prismplay, "--rows", "--loops", "1", str(path)])
        o = run([str(row_dump), "openmpt", str(path)])
        x = run([str(row_dump), "xmp", str(path)])
        if p.returncode != 0:
            totals["p_fail"] += 1
            print(f"| {package} | {path.name} | load failed: {p.stderr.strip()} | | | | | |")
            continue
        pr, orr, xr = rows_of(p.stdout), rows_of(o.stdout), rows_of(x.stdout)
        ps, os_, xs = sequence(pr), sequence(orr), sequence(xr)
        pp, op, xp = sequence(pr, True), sequence(orr, True), sequence(xr, True)
        agree = lambda a, b, ap, bp: "yes" if a == b else ("patterns" if ap == bp else "no")
        po, px, ox = agree(ps, os_, pp, op), agree(ps, xs, pp, xp), agree(os_, xs, op, xp)
        totals["po"] += po != "no"
        totals["px"] += px != "no"
        totals["ox"] += ox != "no"
        reference = os_ if ox != "no" or px == "no" else xs
        at = first_difference(ps, reference)
        yes = lambda b: b
        last = lambda r: f"{r[-1][0]:.1f}" if r else "-"
        print(f"| {package} | {path.name} | {len(ps)}/{len(os_)}/{len(xs)} | {yes(po)} | {yes(px)} | {yes(ox)} | "
              f"{describe(ps, at) if (po, px) != ('yes', 'yes') else '-'} | {last(pr)}/{last(orr)}/{last(xr)} |")
        if (po, px) != ("yes", "yes"):
            lo = max(0, (at or 0) - 3)
            details.append(f"== {package} {path}\n  prismplay: {ps[lo:lo + 8]}\n  openmpt:   {os_[lo:lo + 8]}\n"
                           f"  xmp:       {xs[lo:lo + 8]}\n")
    print()
    print(f"{totals['files']} files: prismplay = libopenmpt on {totals['po']}, prismplay = libxmp on {totals['px']}, "
          f"libopenmpt = libxmp on {totals['ox']} (counting agreement by pattern), "
          f"prismplay load failures {totals['p_fail']}")
    if args.details:
        pathlib.Path(args.details).write_text("".join(details))


if __name__ == "__main__":
    main()
