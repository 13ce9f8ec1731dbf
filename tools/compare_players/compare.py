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

With --envelopes it also renders each file with all three (prismplay
--wav, openmpt123, xmp) and compares prismplay's 10 ms loudness envelope
with each library's, every 5 s window aligned at its own best lag and
stretch (envelope.py): the median and lowest window correlation and the
median level difference go beside the row comparison, so that a change of
sound shows up beside a change of timing. That needs python3-numpy.

--prismplay-option passes an option on (e.g. --prismplay-option=--exact-tempo);
the summary then counts the files whose rows agree with a library and whose
time from the first row's start to the last row's is within 0.1 s of that
library's.

Not a test: the libraries disagree with each other on some files, and the
table is read by a person.
"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile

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


def render_wav(player, args, path, folder):
    out = pathlib.Path(folder) / f"{player}.wav"
    if player == "prismplay":
        cmd = [args.prismplay, *args.prismplay_option, "--force", "--wav", str(out), str(path)]
    elif player == "openmpt":
        cmd = ["openmpt123", "--batch", "--quiet", "--samplerate", "44100", "--no-float", "--force", "-o", str(out),
               str(path)]
    else:
        cmd = ["xmp", "-q", "-d", "wav", "-o", str(out), str(path)]
    result = run(cmd)
    return out if result.returncode == 0 and out.exists() else None


def envelope_cell(envelope, args, path, folder, other):
    """Median and lowest window correlation, median level difference."""
    ours = render_wav("prismplay", args, path, folder)
    theirs = render_wav(other, args, path, folder)
    if ours is None or theirs is None:
        return "render failed"
    result = envelope.summary(envelope.compare(envelope.envelope(ours), envelope.envelope(theirs)))
    if result is None:
        return "-"
    median, lowest, level = result
    return f"{median:.2f} (min {lowest:.2f}, {level:+.1f} dB)"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prismplay", required=True)
    parser.add_argument("--cache", default=str(pathlib.Path.home() / ".cache" / "prism-compare"))
    parser.add_argument("--packages", nargs="*", default=DEFAULT_PACKAGES)
    parser.add_argument("--files", nargs="*", help="compare these files instead of the packages' files")
    parser.add_argument("--details", help="write each mismatch's first differing rows here")
    parser.add_argument("--envelopes", action="store_true", help="compare 10 ms loudness envelopes too")
    parser.add_argument("--prismplay-option", action="append", default=[], help="an option for prismplay")
    args = parser.parse_args()
    if args.envelopes:
        sys.path.insert(0, str(HERE))
        import envelope  # noqa: E402 (needs numpy only with --envelopes)
    work = tempfile.TemporaryDirectory()

    cache = pathlib.Path(args.cache)
    cache.mkdir(parents=True, exist_ok=True)
    row_dump = build_row_dump(cache)
    files = [("(given)", pathlib.Path(f)) for f in args.files] if args.files else fetch(args.packages, cache)

    envelope_header = " envelope P~O | envelope P~X |" if args.envelopes else ""
    print("| package | file | rows P/O/X | P = O | P = X | O = X | first difference (P) | first to last row s P/O/X |"
          + envelope_header)
    print("|---|---|---|---|---|---|---|---|" + ("---|---|" if args.envelopes else ""))
    totals = {"files": 0, "po": 0, "px": 0, "ox": 0, "p_fail": 0, "po_len": 0, "px_len": 0, "po_same": 0,
              "px_same": 0}
    details = []
    for package, path in files:
        totals["files"] += 1
        p = run([args.prismplay, *args.prismplay_option, "--rows", "--loops", "1", str(path)])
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
        last = lambda r: f"{r[-1][0] - r[0][0]:.2f}" if r else "-"
        # From the first row: prismplay starts its first row on the tick that
        # ends the first row's countdown (speed ticks in), the libraries at 0.
        span = lambda r: r[-1][0] - r[0][0]
        same_length = lambda a, b: bool(a) and bool(b) and abs(span(a) - span(b)) <= 0.1
        totals["po_same"] += po == "yes"
        totals["px_same"] += px == "yes"
        totals["po_len"] += po == "yes" and same_length(pr, orr)
        totals["px_len"] += px == "yes" and same_length(pr, xr)
        envelope_cells = ""
        if args.envelopes:
            envelope_cells = " " + " | ".join(envelope_cell(envelope, args, path, work.name, other)
                                              for other in ("openmpt", "xmp")) + " |"
        print(f"| {package} | {path.name} | {len(ps)}/{len(os_)}/{len(xs)} | {yes(po)} | {yes(px)} | {yes(ox)} | "
              f"{describe(ps, at) if (po, px) != ('yes', 'yes') else '-'} | {last(pr)}/{last(orr)}/{last(xr)} |"
              + envelope_cells)
        if (po, px) != ("yes", "yes"):
            lo = max(0, (at or 0) - 3)
            details.append(f"== {package} {path}\n  prismplay: {ps[lo:lo + 8]}\n  openmpt:   {os_[lo:lo + 8]}\n"
                           f"  xmp:       {xs[lo:lo + 8]}\n")
    print()
    print(f"{totals['files']} files: prismplay = libopenmpt on {totals['po']}, prismplay = libxmp on {totals['px']}, "
          f"libopenmpt = libxmp on {totals['ox']} (counting agreement by pattern), "
          f"prismplay load failures {totals['p_fail']}")
    print(f"first to last row within 0.1 s, of the files whose rows agree: {totals['po_len']} of {totals['po_same']} "
          f"with libopenmpt, {totals['px_len']} of {totals['px_same']} with libxmp "
          f"(prismplay options: {' '.join(args.prismplay_option) or 'none'})")
    if args.details:
        pathlib.Path(args.details).write_text("".join(details))


if __name__ == "__main__":
    main()
