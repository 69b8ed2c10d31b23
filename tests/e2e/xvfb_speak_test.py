#!/usr/bin/env python3
"""The real windowed program on a virtual X display with a private PulseAudio
null sink. Ctrl+Return must start a playback stream and Ctrl+period end it
long before the text would have been spoken; a text spoken to its end must
close its stream by itself and leave the oscilloscope showing the whole
utterance at rest, the same picture --snapshot draws.

Usage: xvfb_speak_test.py VANTREL [--idle]. By default a silent keep-alive
stream keeps the sink busy; --idle leaves the program's stream alone on it."""
import os
import re
import subprocess
import sys
import tempfile
import time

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
# The stream must be gone this soon after the last sample was heard.
CLOSE_WITHIN = 2.0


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
    """Seconds of audio in the default text, as --render reports them."""
    out = subprocess.run([EXE, "--render", DEFAULT_TEXT, os.path.join(work, "default.wav")],
                         capture_output=True, text=True, check=True).stdout
    return float(re.search(r"dur=([0-9.]+)s", out).group(1))


def snapshot_scope(work):
    """The oscilloscope as --snapshot draws the default text: a crop of the
    PNG around the middle of the screen, clear of its rounded corners."""
    path = os.path.join(work, "default.png")
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=work)
    subprocess.run([EXE, "--snapshot", path, "--text", DEFAULT_TEXT], env=env, capture_output=True, check=True)
    shot = read_png(path)
    # The scope spans the width inside the 22-point padding and starts below
    # the title row; find its top edge by its outline.
    column = 600
    top = next(y for y in range(30, 200) if shot.pixel(column, y) != shot.pixel(column, 10))
    return shot.crop(40, top + 20, 1160, 140)


def speaking_to_the_end(keepalive):
    with tempfile.TemporaryDirectory() as work:
        seconds = spoken_length(work)
        expected = snapshot_scope(work)
        with Desktop(keepalive=keepalive, screen_file=True) as desk:
            app = desk.open_window(EXE)
            desk.key("ctrl+Return")
            wait_until(desk.app_streams, 30, "a playback stream on the sink")
            appeared = time.monotonic()
            lag = 0 if keepalive else START_LAG
            wait_until(lambda: not desk.app_streams(), seconds + lag + CLOSE_WITHIN + 5,
                       "the stream to close by itself")
            closed = time.monotonic() - appeared
            print("stream open for %.2f s of %.2f s of audio" % (closed, seconds))
            if closed > seconds + lag + CLOSE_WITHIN:
                raise AssertionError("the stream stayed open %.2f s for %.2f s of audio" % (closed, seconds))
            if closed < seconds - 0.1:
                raise AssertionError("the stream closed after %.2f s, before its %.2f s were heard"
                                     % (closed, seconds))

            # At rest the scope shows the whole utterance, the same picture
            # --snapshot draws for the same text.
            def at_rest():
                return desk.screen().find(expected, range(0, 120), range(0, 300))
            where = wait_until(at_rest, 3, "the oscilloscope to show the whole utterance at rest")
            print("scope at rest found at", where)
            if app.poll() is not None:
                raise AssertionError("vantrel ended early: " + app.stderr.read().decode())


def main():
    keepalive = "--idle" not in sys.argv[2:]
    missing = missing_tools("Xvfb", "pulseaudio", "pactl", "pacat", "xdotool")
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
