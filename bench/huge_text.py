#!/usr/bin/env python3
"""--snapshot with a huge stored text: seconds and peak memory for ordinary
prose of 5 and 50 MB and for one unbroken word of 1 and 4 MB. Both must grow
linearly with the length.

  huge_text.py [--vantrel PATH]

The window's own first paint and typing in a 1 MB text are measured by
build/bench/TextBench."""
import argparse
import json
import os
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# /usr/bin/time reports the peak memory (Debian's "time" package).
SENTENCE = "The quick brown fox jumps over a lazy dog, and then it rests. "


def prose(size):
    paragraph = (SENTENCE * 10).strip() + "\n"
    return (paragraph * (size // len(paragraph) + 1))[:size]


def snapshot(exe, text):
    with tempfile.TemporaryDirectory() as home:
        os.makedirs(os.path.join(home, "vantrel"))
        with open(os.path.join(home, "vantrel", "preferences.json"), "w") as f:
            json.dump({"lastText": text}, f)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_RUNTIME_DIR=home)
        env.pop("DISPLAY", None)
        start = time.monotonic()
        r = subprocess.run(["/usr/bin/time", "-f", "%M", exe, "--snapshot", os.path.join(home, "shot.png")],
                           env=env, capture_output=True, text=True)
        seconds = time.monotonic() - start
        if r.returncode != 0:
            raise SystemExit("snapshot failed: " + r.stdout + r.stderr)
        return seconds, int(r.stderr.split()[-1]) / 1024  # peak resident kilobytes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vantrel", default=os.path.join(ROOT, "build", "vantrel"))
    args = parser.parse_args()
    for name, text in (("prose 5 MB", prose(5 << 20)), ("prose 50 MB", prose(50 << 20)),
                       ("word 1 MB", "x" * (1 << 20)), ("word 4 MB", "x" * (4 << 20))):
        seconds, peak = snapshot(os.path.abspath(args.vantrel), text)
        print("--snapshot, stored %-12s %7.1f s  peak %6.0f MB" % (name, seconds, peak))


if __name__ == "__main__":
    main()
