#!/usr/bin/env python3
"""Whole-process timings of vantrel against espeak-ng, in alternating runs.

  compare.py render  [--runs N] [--vantrel PATH]   --render of the first 6000 bytes of GPL-3
  compare.py startup [--runs N] [--vantrel PATH]   --phonemes hello against espeak-ng -q -x hello
  compare.py say     [--runs N] [--vantrel PATH]   GPL-3 in full through --say-file GPL-3 --out -
                                                   against espeak-ng --stdout -f GPL-3: time to the
                                                   first 0.1 s of audio, peak memory, wall and CPU
                                                   time per sample
  compare.py pace    [--vantrel PATH]              words per minute of the default voice on a page
                                                   of plain sentences at rate -100, 0, 50 and 100
  compare.py first   [--runs N] [--vantrel PATH]   one paragraph of about 150 B, 750 B, 2 KB and 12 KB
                                                   through --say TEXT --out - --raw, live and exact, and
                                                   the 12 KB one through --say-file, against espeak-ng:
                                                   time to the first 0.1 s of audio
  compare.py cost    [--runs N] [--vantrel PATH]   CPU time per sample of GPL-3 through --say-file,
                                                   live against exact

PATH is the vantrel executable to time, build/vantrel by default.

espeak-ng serves only as a yardstick here; it is installed on first use.
"""
import argparse
import os
import resource
import select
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
    """Wall time of one run of cmd, its output discarded. posix_spawn starts
    it without copying this interpreter first: a fork from Python costs
    about a millisecond, which would hide a program's own start-up time."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
        start = time.perf_counter()
        pid = os.posix_spawnp(cmd[0], cmd, os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - start
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        raise subprocess.CalledProcessError(os.waitstatus_to_exitcode(status), cmd)
    return elapsed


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


def first_audio_and_totals(cmd, header_bytes):
    """Runs cmd with its standard output read as it comes. Returns the
    seconds until 0.1 s of audio (after header_bytes of header) had arrived,
    the whole wall time, the child's CPU time (user + system), its peak
    resident memory in KiB and the number of samples it wrote."""
    first_bytes = header_bytes + 2 * 4410
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    fd = p.stdout.fileno()
    received, first = 0, None
    while True:
        select.select([fd], [], [])
        chunk = os.read(fd, 1 << 20)
        if not chunk:
            break
        received += len(chunk)
        if first is None and received >= first_bytes:
            first = time.perf_counter() - start
    p.wait()
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if p.returncode != 0:
        sys.exit("%s failed with status %d" % (cmd[0], p.returncode))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return first, wall, cpu, after.ru_maxrss, (received - header_bytes) // 2


def say(vantrel, runs):
    ours = [vantrel, "--say-file", GPL, "--out", "-"]
    theirs = ["espeak-ng", "--stdout", "-f", GPL]
    # ru_maxrss of RUSAGE_CHILDREN is the largest child so far: measure our
    # memory in a process tree that has run nothing larger.
    rss = peak_rss_kib(ours)
    a, b = [], []
    for _ in range(runs):
        a.append(first_audio_and_totals(ours, 44))
        b.append(first_audio_and_totals(theirs, 44))
    med = lambda runs_, k: statistics.median(r[k] for r in runs_)
    na, nb = a[0][4], b[0][4]
    print("GPL-3 (%d bytes), median of %d runs" % (os.path.getsize(GPL), runs))
    print("                      vantrel      espeak-ng")
    print("first 0.1 s of audio  %7.1f ms   %7.1f ms   (target <= 100 ms)" % (med(a, 0) * 1000, med(b, 0) * 1000))
    print("audio                 %7.1f s    %7.1f s" % (na / 44100, nb / 22050))
    print("wall time             %7.2f s    %7.2f s" % (med(a, 1), med(b, 1)))
    print("CPU time              %7.2f s    %7.2f s" % (med(a, 2), med(b, 2)))
    # The targets count samples; espeak-ng makes half as many per second
    # (22050 Hz), so per second of audio is shown too, the stricter measure.
    for what, k, target in (("wall", 1, 0.6), ("CPU", 2, 1.0)):
        per_sample = (med(a, k) / na) / (med(b, k) / nb)
        per_second = (med(a, k) / (na / 44100)) / (med(b, k) / (nb / 22050))
        print("%s time vantrel/espeak-ng: per sample %.3f (target <= %.1f), per second of audio %.3f" % (
            what, per_sample, target, per_second))
    print("peak memory %.1f MB (target <= 64 MB)" % (rss / 1024))


# Plain sentences of everyday words, as a screen reader meets them.
PAGE = (
    "The morning train was late again, so we walked along the river to the old bridge. "
    "A small boat drifted past with two children waving from the deck. "
    "My sister bought fresh bread and a jar of honey at the market near the station. "
    "We talked about the weather, the garden, and the book she had just finished. "
    "In the afternoon the sky turned grey and a cold wind came down from the hills. "
    "Everyone hurried home before the rain began to fall on the quiet streets. "
    "The lights came on one by one in the windows across the square. "
    "After dinner we played cards by the fire and listened to the storm outside. "
    "By midnight the clouds had gone and the stars were bright above the town. "
    "It was a simple day, but it is the one I remember best from that year."
)


def paragraph(size):
    """The opening of GPL-3 as one paragraph, cut after the last sentence that
    ends within size bytes."""
    with open(GPL, encoding="utf-8") as f:
        text = " ".join(f.read().split())
    cut = text.rfind(". ", 0, size)
    return text[:cut + 1]


def first(vantrel, runs):
    print("first 0.1 s of audio, process start included, median of %d runs" % runs)
    print("%9s   %12s %12s %12s" % ("paragraph", "live", "exact", "espeak-ng"))
    for size in (153, 765, 1938, 11985):
        text = paragraph(size)
        ways = [[vantrel, "--say", text, "--out", "-", "--raw", "--live"],
                [vantrel, "--say", text, "--out", "-", "--raw", "--exact"],
                ["espeak-ng", "--stdout", text]]
        times = [[] for _ in ways]
        for _ in range(runs):
            for k, cmd in enumerate(ways):
                times[k].append(first_audio_and_totals(cmd, 0 if k < 2 else 44)[0])
        print("%7d B   %9.1f ms %9.1f ms %9.1f ms" % ((len(text.encode()),) + tuple(
            statistics.median(t) * 1000 for t in times)))
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
        f.write(paragraph(11985) + "\n")
        f.flush()
        ours = [vantrel, "--say-file", f.name, "--out", "-"]
        theirs = ["espeak-ng", "--stdout", "-f", f.name]
        a, b = [], []
        for _ in range(runs):
            a.append(first_audio_and_totals(ours, 44)[0])
            b.append(first_audio_and_totals(theirs, 44)[0])
        print("--say-file of the 12 KB paragraph: vantrel %.1f ms, espeak-ng -f %.1f ms" % (
            statistics.median(a) * 1000, statistics.median(b) * 1000))


def cost(vantrel, runs):
    """Live rendering against exact, CPU per sample, GPL-3 in full."""
    results = {}
    for way in ("--live", "--exact"):
        runs_ = [first_audio_and_totals([vantrel, "--say-file", GPL, "--out", "-", way], 44) for _ in range(runs)]
        results[way] = statistics.median(r[2] / r[4] for r in runs_)
        print("%-8s CPU %.3f s per audio minute" % (way, results[way] * 44100 * 60))
    print("live/exact CPU per sample: %.3f (target <= 1.10)" % (results["--live"] / results["--exact"]))


def pace(vantrel):
    words = len(PAGE.split())
    print("a page of %d words in %d plain sentences, default voice" % (words, PAGE.count(".")))
    for rate in (-100, 0, 50, 100):
        r = subprocess.run([vantrel, "--say", PAGE, "--rate", str(rate), "--out", "-", "--raw"],
                           check=True, capture_output=True)
        minutes = len(r.stdout) / 2 / 44100 / 60
        note = " (target >= 600)" if rate == 100 else ""
        print("rate %4d: %5.0f words per minute%s" % (rate, words / minutes, note))
    r = subprocess.run(["espeak-ng", "--stdout", PAGE], check=True, capture_output=True)
    print("espeak-ng default: %5.0f words per minute" % (words / ((len(r.stdout) - 44) / 2 / 22050 / 60)))


def startup(vantrel, runs):
    a = [vantrel, "--phonemes", "hello"]
    b = ["espeak-ng", "-q", "-x", "hello"]
    ta, tb = alternate(a, b, runs)
    floor = statistics.median(timed(["true"]) for _ in range(runs))
    print("vantrel --phonemes hello  median %.2f ms" % (ta * 1000))
    print("espeak-ng -q -x hello     median %.2f ms" % (tb * 1000))
    print("ratio %.3f (target <= 0.25)" % (ta / tb))
    print("(starting any program here, true: %.2f ms)" % (floor * 1000))
    print("vantrel executable %.2f MB" % (os.path.getsize(vantrel) / 1e6))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["render", "startup", "say", "pace", "first", "cost"])
    parser.add_argument("--runs", type=int, default=None)
    parser.add_argument("--vantrel", default=VANTREL, help="executable to time (default: build/vantrel)")
    args = parser.parse_args()
    if not os.path.exists(args.vantrel):
        sys.exit("no executable at %s: build first (./scripts/build.sh)" % args.vantrel)
    ensure_espeak()
    if args.what == "render":
        render(args.vantrel, args.runs or 5)
    elif args.what == "say":
        say(args.vantrel, args.runs or 3)
    elif args.what == "pace":
        pace(args.vantrel)
    elif args.what == "first":
        first(args.vantrel, args.runs or 5)
    elif args.what == "cost":
        cost(args.vantrel, args.runs or 3)
    else:
        startup(args.vantrel, args.runs or 51)


if __name__ == "__main__":
    main()
