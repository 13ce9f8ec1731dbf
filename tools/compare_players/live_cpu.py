#!/usr/bin/env python3
"""CPU that live play takes: prismplay, openmpt123 and xmp each play the same
song for a while (prismplay through SDL's dummy audio driver, the others to
raw output paced at real time), and the user + system time of each, from
getrusage, is printed with the ratio to the lighter comparison player.

    tools/compare_players/live_cpu.py build/release/src/apps/prismplay SONG [SECONDS]
"""
import os
import resource
import subprocess
import sys
import time

RATE = 44100


def cpu_of(command, seconds, env=None, paced_stdout=False):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    if paced_stdout:
        # The comparison players have no dummy device: their raw output is
        # read at the pace a sound card would take it.
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        frame_bytes = 4
        start = time.monotonic()
        taken = 0
        while time.monotonic() - start < seconds:
            due = int((time.monotonic() - start) * RATE) * frame_bytes - taken
            if due > 0:
                chunk = process.stdout.read(due)
                if not chunk:
                    break
                taken += len(chunk)
            time.sleep(0.01)
        process.kill()
        process.wait()
    else:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=env)
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            process.terminate()
            process.wait()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    prismplay, song = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    figures = {
        "prismplay": cpu_of([prismplay, "--quiet", song], seconds, env=env),
        "openmpt123": cpu_of(["openmpt123", "--batch", "--quiet", "--stdout", "--no-float", "--samplerate", str(RATE), song],
                             seconds, paced_stdout=True),
        "xmp": cpu_of(["xmp", "--quiet", "-d", "file", "-o", "-", "-f", str(RATE), song], seconds, paced_stdout=True),
    }
    # Start-up (the length measured, the samples uploaded to the emulated
    # card) apart from steady play: a second, longer run gives the rate.
    longer = cpu_of([prismplay, "--quiet", song], seconds + 10, env=env)
    print(f"prismplay steady play: {(longer - figures['prismplay']) / 10 * seconds:.3f} s CPU per {seconds:.0f} s; "
          f"start-up about {max(0.0, 2 * figures['prismplay'] - longer):.3f} s")
    lighter = min(figures["openmpt123"], figures["xmp"])
    for name, cpu in figures.items():
        ratio = cpu / lighter if lighter > 0 else float("inf")
        print(f"{name:11s} {cpu:7.3f} s CPU over {seconds:.0f} s  ({ratio:.2f} x the lighter comparison player)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
