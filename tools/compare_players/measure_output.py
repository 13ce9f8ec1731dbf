#!/usr/bin/env python3
"""Measures prismplay's output over a corpus of modules: the figures that
docs/faithfulness.md quotes for the output level, the card's coupling and
the solo renders.

For every MOD, S3M and XM file under the given folders (the comparison
corpus that tools/module_corpus/fetch.sh unpacks; nothing of it is kept in
the repository):

- at the default settings (`prismplay --wav`): the clipped samples (at
  -32768 or 32767) and the peak, which must leave every module unclipped;
- at unity gain (`--gain 0`): the peak the card's sum reaches before the
  limiter, i.e. the headroom each module needs;
- the largest mean of the output, per side, over the 1 s windows in which
  the music is quiet (an AC level below -40 dBFS: notes have ended, and a
  stopped voice would hold its last sample as DC without the coupling
  high-pass), and for comparison over all windows (where loud low notes
  and drums give the high-pass's output a mean of their own).

On one module (--solo-file, or the first XM of ten played channels found) it renders every channel alone with --solo and compares the sum of
those renders with the full mix as a fitted SNR (the mix against the best
scaled sum).

    tools/compare_players/measure_output.py --prismplay build/release/src/apps/prismplay [DIR...]

Needs python3-numpy. A measurement aid run by hand, not a test: the corpus
is not in the repository. Exits 1 when a module clips at the default
settings, a 1 s mean reaches 1/1,000 of full scale or the solo sum misses
60 dB.
"""

import argparse
import math
import pathlib
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

EXTENSIONS = {".mod", ".s3m", ".xm"}
FULL_SCALE = 32768.0


def read_wav(path):
    with wave.open(str(path)) as w:
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, 2)
    return rate, data


def render(prismplay, module, out, *options):
    result = subprocess.run([prismplay, "--force", "--wav", str(out), *options, str(module)], capture_output=True, text=True,
                            timeout=1800)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.strip())
    peak = re.search(r"peak ([-+]?\d+\.\d) dBFS", result.stderr)
    return float(peak.group(1)) if peak else None


QUIET_AC = FULL_SCALE / 100  # -40 dBFS


def largest_second_means(rate, data):
    """The largest |mean| over quiet 1 s windows and over all of them."""
    seconds = len(data) // rate
    if seconds == 0:
        return 0.0, 0.0
    windows = data[: seconds * rate].astype(np.float64).reshape(seconds, rate, 2)
    means = np.abs(windows.mean(axis=1))
    quiet = windows.std(axis=1) < QUIET_AC
    quiet_mean = float(means[quiet].max()) if quiet.any() else 0.0
    return quiet_mean / FULL_SCALE, float(means.max()) / FULL_SCALE


def channels_of(prismplay, module):
    info = subprocess.run([prismplay, "--info", str(module)], capture_output=True, text=True).stdout
    played = re.search(r"(\d+) played", info)
    return int(played.group(1)) if played else 0


def fitted_snr_db(mix, approximation):
    mix = mix.astype(np.float64).ravel()
    approximation = approximation.astype(np.float64).ravel()
    n = min(len(mix), len(approximation))
    mix, approximation = mix[:n], approximation[:n]
    scale = np.dot(mix, approximation) / max(np.dot(approximation, approximation), 1e-12)
    error = mix - scale * approximation
    return 10 * math.log10(np.dot(mix, mix) / max(np.dot(error, error), 1e-12))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prismplay", required=True)
    parser.add_argument("--solo-file", help="the module for the solo-sum check (ten or more channels)")
    parser.add_argument("folders", nargs="*", default=["build/module-corpus/tree"])
    args = parser.parse_args()

    files = sorted(p for folder in args.folders for p in pathlib.Path(folder).rglob("*")
                   if p.is_file() and p.suffix.lower() in EXTENSIONS)
    if not files:
        sys.exit("measure_output: no modules found (run tools/module_corpus/fetch.sh)")
    failed = False
    print("| file | clipped | peak dBFS | peak at unity gain dBFS | largest 1 s mean, quiet / all windows |")
    print("|---|---|---|---|---|")
    worst_unity, worst_quiet, worst_mean, total_clipped, total_samples = -200.0, 0.0, 0.0, 0, 0
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "out.wav"
        for module in files:
            try:
                render(args.prismplay, module, out)
                rate, data = read_wav(out)
                unity = render(args.prismplay, module, pathlib.Path(tmp) / "unity.wav", "--gain", "0")
            except (RuntimeError, subprocess.TimeoutExpired) as error:
                print(f"| {module.name} | failed: {error} | | | |")
                continue
            clipped = int(np.count_nonzero((data == 32767) | (data == -32768)))
            peak = int(np.abs(data.astype(np.int32)).max()) if len(data) else 0
            peak_db = 20 * math.log10(peak / FULL_SCALE) if peak else -200.0
            quiet, mean = largest_second_means(rate, data)
            total_clipped += clipped
            total_samples += data.size
            worst_unity = max(worst_unity, unity if unity is not None else -200.0)
            worst_quiet = max(worst_quiet, quiet)
            worst_mean = max(worst_mean, mean)
            failed |= clipped > 0 or quiet >= 1e-3
            print(f"| {module.name} | {clipped} | {peak_db:.1f} | {unity:+.1f} | {quiet:.6f} / {mean:.6f} |")
        print()
        print(f"{len(files)} modules: {total_clipped} clipped of {total_samples} samples at the default level; "
              f"the loudest sum at unity gain peaks at {worst_unity:+.1f} dBFS; "
              f"largest 1 s mean {worst_quiet:.6f} of full scale in quiet windows, {worst_mean:.6f} in any")

        solo = pathlib.Path(args.solo_file) if args.solo_file else next(
            (f for f in files if f.suffix.lower() == ".xm" and channels_of(args.prismplay, f) == 10), None)
        if solo is None:
            print("no module of ten or more channels for the solo sum")
            return 1 if failed else 0
        channels = channels_of(args.prismplay, solo)
        render(args.prismplay, solo, out)
        _, mix = read_wav(out)
        total = np.zeros(mix.shape, dtype=np.float64)
        for channel in range(channels):
            render(args.prismplay, solo, out, "--solo", str(channel))
            _, part = read_wav(out)
            n = min(len(total), len(part))
            total[:n] += part[:n]
        snr = fitted_snr_db(mix, total)
        failed |= snr < 60
        print(f"solo sum of {solo.name} ({channels} channels) against its full mix: fitted SNR {snr:.1f} dB")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
