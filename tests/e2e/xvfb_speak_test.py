#!/usr/bin/env python3
"""The real windowed program on a virtual X display with a private PulseAudio
null sink. Ctrl+Return must start a playback stream and Ctrl+period end it
long before the text would have been spoken; a text spoken to its end must
close its stream by itself and leave the oscilloscope showing the whole
utterance at rest, the same picture --snapshot draws.

Usage: xvfb_speak_test.py VANTREL [--idle]. By default a silent keep-alive
stream keeps the sink busy; --idle leaves the program's stream alone on it."""
import array
import os
import re
import subprocess
import sys
import tempfile
import time
import wave

from desktop import Desktop, missing_tools, wait_until
from images import read_png

EXE = None
SKIP = 77
# About half a minute of speech, so only STOP can end the stream early.
LONG_TEXT = "This sentence keeps the voice talking for a good while. " * 6
# The default text, spoken when nothing is stored.
DEFAULT_TEXT = "Greetings, human. I am Vantrel, a completely synthesized voice."
# An idle null sink has rendered up to two seconds ahead when a stream
# connects, and plays it only after that; a busy one starts at once.
START_LAG = 2.0
# The stream must be gone this soon after the last sample was heard; far
# more than it needs, for a machine busy with other work.
CLOSE_WITHIN = 10.0
RATE = 44100


def stop_ends_the_stream(keepalive):
    with Desktop(keepalive=keepalive) as desk:
        desk.store_preferences("[General]\nlastText=" + LONG_TEXT + "\n")
        app = desk.open_window(EXE)
        # The update check asks the desktop's own server, not the maker's site.
        wait_until(lambda: desk.manifest.requests, 15, "the update check on the loopback server")
        if desk.manifest.requests != ["/updates/vantrel.json"]:
            raise AssertionError("unexpected update requests: %r" % desk.manifest.requests)
        if desk.app_streams():
            raise AssertionError("a stream played before anything was spoken")
        desk.key("ctrl+Return")
        wait_until(desk.app_streams, 30, "a playback stream on the sink")
        desk.key("ctrl+period")
        wait_until(lambda: not desk.app_streams(), 15, "STOP to end the stream")
        if app.poll() is not None:
            raise AssertionError("vantrel ended early: " + app.stderr.read().decode())


def spoken_length(work):
    """Seconds of audio in the default text, as --render reports them, and
    the seconds from its first sounding sample to its last."""
    path = os.path.join(work, "default.wav")
    out = subprocess.run([EXE, "--render", DEFAULT_TEXT, path], capture_output=True, text=True, check=True).stdout
    with wave.open(path) as wav:
        samples = array.array("h", wav.readframes(wav.getnframes()))
    return float(re.search(r"dur=([0-9.]+)s", out).group(1)), sounding_seconds(samples)


def sounding_seconds(samples):
    sounding = [i for i, x in enumerate(samples) if x != 0]
    return (sounding[-1] - sounding[0] + 1) / RATE if sounding else 0


class Monitor:
    """Records the sink's monitor: what the sink played, on the sink's own
    clock, however late the test looks."""

    def __init__(self, desk):
        self.path = os.path.join(desk.dir, "monitor.raw")
        self.out = open(self.path, "wb")
        self.parec = desk.start(["parec", "--device=vantrel_null.monitor", "--format=float32le",
                                 "--rate=%d" % RATE, "--channels=1", "--latency-msec=20"], stdout=self.out)

    def sounding_seconds(self):
        time.sleep(0.5)  # what the sink played last reaches the recording
        self.parec.terminate()
        self.parec.wait(timeout=10)
        self.out.close()
        samples = array.array("f")
        with open(self.path, "rb") as f:
            data = f.read()
        samples.frombytes(data[:len(data) // 4 * 4])
        return sounding_seconds(samples)


def snapshot_scope(work):
    """The oscilloscope as --snapshot draws the default text, clear of its
    rounded corners: a strip of its top edge, outline and graticule alone,
    to find it by, and the trace below."""
    path = os.path.join(work, "default.png")
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work)
    subprocess.run([EXE, "--snapshot", path, "--text", DEFAULT_TEXT], env=env, capture_output=True, check=True)
    shot = read_png(path)
    # The scope spans the width inside the 22-point padding and starts below
    # the title row; find its top edge by its outline.
    column = 600
    top = next(y for y in range(30, 200) if shot.pixel(column, y) != shot.pixel(column, 10))
    return shot.crop(40, top, 1120, 8), shot.crop(40, top + 20, 1120, 140)


def trace_heights(picture):
    """How many bright pixels of the trace each column holds."""
    return [sum(1 for y in range(picture.height) if picture.pixel(x, y)[1] > 120) for x in range(picture.width)]


def correlation(a, b):
    n = len(a)
    mean_a, mean_b = sum(a) / n, sum(b) / n
    cov = sum((x - mean_a) * (y - mean_b) for x, y in zip(a, b))
    var_a = sum((x - mean_a) ** 2 for x in a)
    var_b = sum((y - mean_b) ** 2 for y in b)
    return cov / (var_a * var_b) ** 0.5 if var_a and var_b else 0


def speaking_to_the_end(keepalive):
    with tempfile.TemporaryDirectory() as work:
        seconds, sounding = spoken_length(work)
        expected = snapshot_scope(work)
        with Desktop(keepalive=keepalive, screen_file=True) as desk:
            app = desk.open_window(EXE)
            monitor = Monitor(desk)
            desk.key("ctrl+Return")
            wait_until(desk.app_streams, 30, "a playback stream on the sink")
            lag = 0 if keepalive else START_LAG
            wait_until(lambda: not desk.app_streams(), seconds + lag + CLOSE_WITHIN,
                       "the stream to close by itself")
            # The stream closed by itself only once the sink had played all
            # of it: what the sink played is judged by its own recording, not
            # by a clock a busy machine may read late. A live rendering is
            # as long as the exact one within 2%.
            heard = monitor.sounding_seconds()
            print("heard %.2f s of sound; the text sounds for %.2f s" % (heard, sounding))
            if heard < 0.98 * sounding:
                raise AssertionError("the stream closed after %.2f s of sound, before its %.2f s were heard"
                                     % (heard, sounding))

            # At rest the scope shows the whole utterance: the picture
            # --snapshot draws for the same text, but for the level, for
            # SPEAK renders live and --snapshot exactly. Column by column the
            # trace rises and falls with the snapshot's.
            edge, trace = expected
            wanted = trace_heights(trace)

            def at_rest():
                screen = desk.screen()
                where = screen.find(edge, range(0, 120), range(0, 300))
                if where is None:
                    return None
                shown = trace_heights(screen.crop(where[0], where[1] + 20, trace.width, trace.height))
                likeness = correlation(shown, wanted)
                return (where, likeness) if likeness > 0.9 else None
            where, likeness = wait_until(at_rest, 5, "the oscilloscope to show the whole utterance at rest")
            print("scope at rest found at", where, "its trace like the snapshot's by %.3f" % likeness)
            if app.poll() is not None:
                raise AssertionError("vantrel ended early: " + app.stderr.read().decode())


def main():
    keepalive = "--idle" not in sys.argv[2:]
    missing = missing_tools("Xvfb", "pulseaudio", "pactl", "pacat", "parec", "xdotool")
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    for test in (stop_ends_the_stream, speaking_to_the_end):
        print("==", test.__name__, "(keep-alive stream)" if keepalive else "(idle sink)")
        test(keepalive)
    return 0


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv[1])
    sys.exit(main())
