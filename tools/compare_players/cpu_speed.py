#!/usr/bin/env python3
"""Render speed in music seconds per CPU second: prismplay --wav against
libxmp and libopenmpt, each library through its own API (ctypes), all with
linear interpolation at 44.1 kHz, one pass through each song, on the same
files in the same run. A measurement aid run by hand, not a test: the
libraries are used for comparison only.

  tools/compare_players/cpu_speed.py [--cli] PRISMPLAY FILE...   [RUNS=3 in the environment]

prismplay's CPU time is its process's user + system time (starting,
loading, the player, the card, resampling and the WAV file it writes to a
temporary folder, written and synced); the libraries' is this process's
time around their render loop into memory, which leaves out what a program
costs to start and to write its file. With --cli the comparison is program
against program instead: the libraries' own command-line players (xmp and
openmpt123), each timed as prismplay is, writing a 16-bit WAV file of one
pass through the song with linear interpolation. Per file the median of
RUNS runs; at the end the medians of the ratios over all files."""

import ctypes
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time
import wave

RATE = 44100
BLOCK_FRAMES = 16384

xmp = ctypes.CDLL("libxmp.so.4")
xmp.xmp_create_context.restype = ctypes.c_void_p
xmp.xmp_load_module.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
xmp.xmp_start_player.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xmp.xmp_set_player.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xmp.xmp_play_buffer.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xmp.xmp_end_player.argtypes = [ctypes.c_void_p]
xmp.xmp_release_module.argtypes = [ctypes.c_void_p]
xmp.xmp_free_context.argtypes = [ctypes.c_void_p]
XMP_PLAYER_INTERP = 2
XMP_INTERP_LINEAR = 1

mpt = ctypes.CDLL("libopenmpt.so.0")
mpt.openmpt_module_create_from_memory2.restype = ctypes.c_void_p
mpt.openmpt_module_create_from_memory2.argtypes = [ctypes.c_void_p, ctypes.c_size_t] + [ctypes.c_void_p] * 7
mpt.openmpt_module_set_render_param.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int32]
mpt.openmpt_module_set_repeat_count.argtypes = [ctypes.c_void_p, ctypes.c_int32]
mpt.openmpt_module_read_interleaved_stereo.restype = ctypes.c_size_t
mpt.openmpt_module_read_interleaved_stereo.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_size_t,
                                                        ctypes.c_void_p]
mpt.openmpt_module_destroy.argtypes = [ctypes.c_void_p]
OPENMPT_INTERPOLATIONFILTER_LENGTH = 3


def cpu():
    return time.process_time()


def libxmp_run(path):
    buffer = ctypes.create_string_buffer(BLOCK_FRAMES * 4)
    start = cpu()
    context = xmp.xmp_create_context()
    if xmp.xmp_load_module(context, path.encode()) != 0:
        xmp.xmp_free_context(context)
        return None
    xmp.xmp_start_player(context, RATE, 0)
    xmp.xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR)
    frames = 0
    # Loop argument 1: the call fails once the song has played through once.
    while xmp.xmp_play_buffer(context, buffer, BLOCK_FRAMES * 4, 1) == 0:
        frames += BLOCK_FRAMES
    xmp.xmp_end_player(context)
    xmp.xmp_release_module(context)
    xmp.xmp_free_context(context)
    return frames / RATE, cpu() - start


def libopenmpt_run(path):
    data = open(path, "rb").read()
    buffer = (ctypes.c_int16 * (BLOCK_FRAMES * 2))()
    start = cpu()
    module = mpt.openmpt_module_create_from_memory2(data, len(data), None, None, None, None, None, None, None)
    if not module:
        return None
    mpt.openmpt_module_set_render_param(module, OPENMPT_INTERPOLATIONFILTER_LENGTH, 2)
    mpt.openmpt_module_set_repeat_count(module, 0)
    frames = 0
    while True:
        got = mpt.openmpt_module_read_interleaved_stereo(module, RATE, BLOCK_FRAMES, buffer)
        if got == 0:
            break
        frames += got
    mpt.openmpt_module_destroy(module)
    return frames / RATE, cpu() - start


def child_run(command, out):
    """A player program's music seconds and its process's CPU seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0 or not os.path.exists(out):
        return None
    with wave.open(out) as w:
        music = w.getnframes() / w.getframerate()
    # Removed here, outside the measured process: otherwise the next run's
    # replacing it would count the old file's deletion as its own work.
    os.remove(out)
    return music, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def prismplay_run(prismplay, path, folder):
    out = os.path.join(folder, "p.wav")
    return child_run([prismplay, "--force", "--wav", out, "--rate", str(RATE), path], out)


def xmp_cli_run(path, folder):
    out = os.path.join(folder, "x.wav")
    return child_run(["xmp", "-q", "-i", "linear", "-f", str(RATE), "-d", "wav", "-o", out, path], out)


def openmpt123_run(path, folder):
    out = os.path.join(folder, "o.wav")
    return child_run(["openmpt123", "--batch", "--quiet", "--samplerate", str(RATE), "--no-float", "--filter", "2",
                      "--force", "-o", out, path], out)


def speed(runs, render):
    results = [render() for _ in range(runs)]
    if any(r is None for r in results):
        return None
    return results[0][0], statistics.median(music / max(seconds, 1e-6) for music, seconds in results)


def main():
    arguments = sys.argv[1:]
    cli = bool(arguments) and arguments[0] == "--cli"
    if cli:
        arguments = arguments[1:]
    if len(arguments) < 2 or arguments[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if arguments and arguments[0] in ("-h", "--help") else 2
    prismplay, files = arguments[0], arguments[1:]
    runs = int(os.environ.get("RUNS", "3"))
    over_xmp, over_mpt = [], []
    names = ("xmp", "openmpt123") if cli else ("libxmp", "libopenmpt")
    print(f"{'file':30} {'music_s':>8} {'prismplay':>10} {names[0]:>9} {names[1]:>10} {'/xmp':>6} {'/mpt':>6}")
    with tempfile.TemporaryDirectory() as folder:
        for index, path in enumerate(files):
            p = speed(runs, lambda: prismplay_run(prismplay, path, folder))
            if cli:
                x = speed(runs, lambda: xmp_cli_run(path, folder))
                m = speed(runs, lambda: openmpt123_run(path, folder))
            else:
                x = speed(runs, lambda: libxmp_run(path))
                m = speed(runs, lambda: libopenmpt_run(path))
            name = os.path.basename(path)[:30]
            if p is None or x is None or m is None:
                print(f"{name:30} skipped: a player could not render it", flush=True)
                continue
            over_xmp.append(p[1] / x[1])
            over_mpt.append(p[1] / m[1])
            print(f"{name:30} {p[0]:8.1f} {p[1]:9.0f}x {x[1]:8.0f}x {m[1]:9.0f}x {over_xmp[-1]:6.2f} "
                  f"{over_mpt[-1]:6.2f}   [{index + 1}/{len(files)}]", flush=True)
    if over_xmp:
        print(f"median over {len(over_xmp)} files: {statistics.median(over_xmp):.2f}x {names[0]}, "
              f"{statistics.median(over_mpt):.2f}x {names[1]}; lowest against {names[0]} {min(over_xmp):.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
