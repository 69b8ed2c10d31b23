#!/usr/bin/env python3
"""The window at rest: CPU share of the whole process and wakeups of its main
thread over a stretch of seconds with nothing happening, once before anything
is spoken and once after the default text has been spoken to its end.

  window_at_rest.py [--seconds S] [--idle] [--vantrel PATH]

The window runs on a private Xvfb display with a private PulseAudio null sink
(tests/e2e/desktop.py); --idle leaves the sink without a keep-alive stream.
A wakeup is a context switch of the main thread: each time it slept and ran
again. Goal: at most 0.5% of a core and 10 wakeups a second."""
import argparse
import os
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from desktop import Desktop, wait_until  # noqa: E402


def sample(pid):
    """CPU seconds of the process and context switches of its main thread."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    switches = 0
    with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    return ticks / os.sysconf("SC_CLK_TCK"), switches


def measure(pid, seconds):
    cpu0, sw0 = sample(pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    cpu1, sw1 = sample(pid)
    elapsed = time.monotonic() - t0
    return 100 * (cpu1 - cpu0) / elapsed, (sw1 - sw0) / elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--idle", action="store_true")
    parser.add_argument("--vantrel", default=os.path.join(ROOT, "build", "vantrel"))
    args = parser.parse_args()
    with Desktop(keepalive=not args.idle) as desk:
        app = desk.open_window(os.path.abspath(args.vantrel))
        time.sleep(2)  # start-up and the first paint
        before = measure(app.pid, args.seconds)
        desk.key("ctrl+Return")
        wait_until(desk.app_streams, 30, "the playback stream")
        try:
            wait_until(lambda: not desk.app_streams(), 20, "the end of playback")
        except AssertionError:
            print("the playback stream stayed open")
        time.sleep(1)
        after = measure(app.pid, args.seconds)
    for name, (cpu, wakeups) in (("before speaking", before), ("after speaking", after)):
        print("%-16s %5.2f%% of a core  %6.1f main-thread wakeups/s" % (name, cpu, wakeups))


if __name__ == "__main__":
    main()
