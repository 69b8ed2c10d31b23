#!/usr/bin/python3
"""Orca through sd_vantrel against Orca through Debian's sd_espeak-ng, on the
same private desktop (tests/speechd/orca_desktop.py), in one run:
  - key echo: from a function key (F5) to the first audible sample;
  - caret echo: from an arrow key in a text entry to the first audible sample;
  - say-all stop: from a key pressed during Orca's say-all to the last
    audible sample.
The clock starts before xdotool sends the key (xdotool itself takes some
30-45 ms, in both columns alike). Audible: above -50 dBFS, in the null
sink's monitor, each block stamped with the monotonic clock on arrival.

  orca_bench.py [--runs N] [--module PATH] [--before PATH]

PATH is sd_vantrel, build/sd_vantrel by default; --before adds the column of
another build of it (an earlier version, to compare). Runs under Debian's Python;
needs orca, speech-dispatcher, speech-dispatcher-espeak-ng, pulseaudio,
pulseaudio-utils, xvfb and xdotool.
"""
import argparse
import array
import os
import statistics
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "speechd"))
from orca_desktop import OrcaDesktop, missing_tools  # noqa: E402

ESPEAK = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
RATE = 44100
AUDIBLE = 104  # -50 dBFS of 16-bit full scale
TEXT = ("The quick brown fox jumps over the lazy dog while the screen reader keeps reading this line aloud, "
        "word after word, so that a key can stop it in the middle of what it says. ") * 3


class Monitor:
    """The null sink's monitor: (arrival time, samples) blocks."""

    def __init__(self, env):
        self.proc = subprocess.Popen(["parec", "-d", "vsink.monitor", "--raw", "--format=s16le", "--rate=%d" % RATE,
                                      "--channels=1", "--latency-msec=5"], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.blocks = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            data = self.proc.stdout.read1(4096)
            if not data:
                return
            now = time.monotonic()
            samples = array.array("h")
            samples.frombytes(data[:len(data) // 2 * 2])
            with self.lock:
                self.blocks.append((now, samples))

    def loud_times(self, since):
        """The times of the audible samples after since."""
        with self.lock:
            blocks = list(self.blocks)
        out = []
        for arrived, samples in blocks:
            start = arrived - len(samples) / RATE
            if arrived < since:
                continue
            out += [start + k / RATE for k, s in enumerate(samples) if abs(s) > AUDIBLE and start + k / RATE >= since]
        return out

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def quiet(monitor, seconds=0.4, limit=15):
    """Waits until the sink has been silent for a while."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if not monitor.loud_times(time.monotonic() - seconds):
            return
        time.sleep(0.1)


def first_sound(monitor, since, limit=3):
    deadline = since + limit
    while time.monotonic() < deadline:
        loud = monitor.loud_times(since)
        if loud:
            return loud[0] - since
        time.sleep(0.02)
    return None


def measure(module, name, runs):
    settings = {"enableModifierKeys": False}
    results = {"key echo": [], "caret echo": [], "say-all stop": []}
    with OrcaDesktop(module, name, settings) as desktop:
        desktop.start(["/usr/bin/python3", os.path.join(ROOT, "tests", "speechd", "reading_window.py"), TEXT])
        desktop.focus("Reading")
        monitor = Monitor(desktop.env)
        time.sleep(3)
        desktop.key("Home")
        for _ in range(runs):
            for kind, key in (("key echo", "F5"), ("caret echo", "Right")):
                quiet(monitor)
                since = time.monotonic()
                desktop.key(key)
                heard = first_sound(monitor, since)
                if heard is not None:
                    results[kind].append(heard)
            # Say-all (the desktop layout's KP_Add), then a key while it speaks.
            quiet(monitor)
            desktop.key("KP_Add")
            if first_sound(monitor, time.monotonic(), 5) is None:
                continue
            time.sleep(1.0)
            since = time.monotonic()
            desktop.key("Shift_L")
            time.sleep(1.5)
            loud = monitor.loud_times(since)
            results["say-all stop"].append(loud[-1] - since if loud else 0.0)
            desktop.key("Home")
        monitor.close()
    return results


def show(values):
    if not values:
        return "no figure"
    values = sorted(values)
    return "%5.0f ms (p90 %4.0f, n %d)" % (statistics.median(values) * 1000,
                                          values[max(0, int(len(values) * 0.9) - 1)] * 1000, len(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--module", default=os.path.join(ROOT, "build", "sd_vantrel"))
    parser.add_argument("--before")
    args = parser.parse_args()
    modules = [args.module, ESPEAK] + ([args.before] if args.before else [])
    missing = missing_tools() + [p for p in modules if not os.access(p, os.X_OK)]
    if missing:
        sys.exit("not installed: " + ", ".join(missing))
    columns = [("sd_vantrel", measure(args.module, "vantrel", args.runs)),
               ("sd_espeak-ng", measure(ESPEAK, "espeak-ng", args.runs))]
    if args.before:
        columns.append(("sd_vantrel before", measure(args.before, "vantrel", args.runs)))
    print("%-14s" % "median" + "".join("%-30s" % name for name, _ in columns))
    for kind in columns[0][1]:
        print("%-14s" % kind + "".join("%-30s" % show(figures[kind]) for _, figures in columns))


if __name__ == "__main__":
    main()
