#!/usr/bin/env python3
"""Whole-process timings of vantrel against espeak-ng, in alternating runs.

  compare.py render  [--runs N] [--vantrel PATH]   --render of the first 6000 bytes of GPL-3
  compare.py startup [--runs N] [--vantrel PATH]   --phonemes hello against espeak-ng -q -x hello

PATH is the vantrel executable to time, build/vantrel by default.

espeak-ng serves only as a yardstick here; it is installed on first use.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VANTREL = os.path.join(ROOT, "build", "vantrel")
GPL = "/usr/share/common-licenses/GPL-3"


def ensure_espeak():
    if shutil.which("espeak-ng"):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "espeak-ng"], check=True, env=env,
                   stdout=subprocess.DEVNULL)


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def alternate(a, b, runs):
    ta, tb = [], []
    for _ in range(runs):
        ta.append(timed(a))
        tb.append(timed(b))
    return statistics.median(ta), statistics.median(tb)


def wav_samples(path):
    return (os.path.getsize(path) - 44) // 2


def peak_rss_kib(cmd):
    """Peak resident memory of one run of cmd, in KiB."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return max(before, after)


def render(vantrel, runs):
    text = open(GPL, "rb").read()[:6000].decode("utf-8", "replace").replace("\n", " ")
    with tempfile.TemporaryDirectory() as d:
        ours, theirs = os.path.join(d, "vantrel.wav"), os.path.join(d, "espeak.wav")
        a = [vantrel, "--render", text, ours]
        b = ["espeak-ng", "-w", theirs, text]
        # Memory first, in a fresh process tree, before the timing runs.
        rss = peak_rss_kib(a)
        ta, tb = alternate(a, b, runs)
        na, nb = wav_samples(ours), wav_samples(theirs)
    audio = na / 44100
    print("vantrel   median %.3f s for %d samples (%.1f s of audio, %.0fx real time)" % (ta, na, audio, audio / ta))
    print("espeak-ng median %.3f s for %d samples" % (tb, nb))
    print("wall-time ratio vantrel/espeak-ng: %.3f" % (ta / tb))
    print("per-sample ratio vantrel/espeak-ng: %.3f (target <= 1.0)" % ((ta / na) / (tb / nb)))
    limit = 16 * na / 1024 + 40 * 1024
    print("peak memory %.1f MB (target <= %.1f MB: 16 bytes per sample + 40 MB)" % (rss / 1024, limit / 1024))


def startup(vantrel, runs):
    a = [vantrel, "--phonemes", "hello"]
    b = ["espeak-ng", "-q", "-x", "hello"]
    ta, tb = alternate(a, b, runs)
    print("vantrel --phonemes hello  median %.2f ms" % (ta * 1000))
    print("espeak-ng -q -x hello     median %.2f ms" % (tb * 1000))
    print("ratio %.3f (target <= 0.25)" % (ta / tb))
    print("vantrel executable %.2f MB" % (os.path.getsize(vantrel) / 1e6))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["render", "startup"])
    parser.add_argument("--runs", type=int, default=None)
    parser.add_argument("--vantrel", default=VANTREL, help="executable to time (default: build/vantrel)")
    args = parser.parse_args()
    if not os.path.exists(args.vantrel):
        sys.exit("no executable at %s: build first (./scripts/build.sh)" % args.vantrel)
    ensure_espeak()
    if args.what == "render":
        render(args.vantrel, args.runs or 5)
    else:
        startup(args.vantrel, args.runs or 51)


if __name__ == "__main__":
    main()
