#!/usr/bin/python3
"""sd_vantrel under Debian's real Speech Dispatcher, installed as
`cmake --install` lays it out into a staging prefix, its audio going to a
private PulseAudio null sink recorded from the monitor: spd-say lists the
voices and speaks; the Python client sees the voices, a mark between two
sentences arriving between BEGIN and END, rate 80 shortening the speech, a
cancel ending it, a pause and a resume in the middle of a paragraph, and
speech beginning right after the request. Times are
printed; only generous bounds are asserted (bench/speechd_bench.py measures).

Usage (with Debian's /usr/bin/python3): speechd_e2e_test.py CMAKE BUILD_DIR"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from speech_service import Events, SpeechService, missing_tools  # noqa: E402

SKIP = 77
STOCK = ["CLASSIC", "DEEP THOUGHT", "SPRITE", "MODULATED", "TRANSFORMER", "INVADER", "ORACLE", "MICRO",
         "HARMONIZER", "CHOIR", "WHISPER", "DRONE"]
SENTENCES = "Greetings, human. I am Vantrel, a completely synthesized voice."
PARAGRAPH = ("The first sentence of this paragraph runs on for a while. "
             "The second sentence follows it at the same pace. The third sentence ends the paragraph.")
SERVICE = None
LONG = "This sentence keeps the voice talking for a good while, so that only a cancel can end it early. " * 3
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def install(cmake, build):
    """The staged install; the module and its configuration where the layout puts them."""
    stage = tempfile.mkdtemp(prefix="vantrel-stage-")
    subprocess.run([cmake, "--install", build, "--prefix", stage], check=True, capture_output=True)
    module = os.path.join(stage, "lib", "speech-dispatcher-modules", "sd_vantrel")
    conf = os.path.join(stage, "etc", "speech-dispatcher", "modules", "vantrel.conf")
    check(os.access(module, os.X_OK), "sd_vantrel installed in lib/speech-dispatcher-modules under the prefix")
    check(os.path.isfile(conf), "vantrel.conf installed in etc/speech-dispatcher/modules under the prefix")
    if os.path.isfile(conf):
        with open(conf) as f:
            lines = [line.strip() for line in f if line.strip()]
        check(lines and all(line.startswith("#") for line in lines), "vantrel.conf holds comments only")
    return module, conf


def speak_and_wait(client, events, text, ssml=False):
    import speechd
    events.reset()
    client.set_data_mode(speechd.DataMode.SSML if ssml else speechd.DataMode.TEXT)
    asked = time.monotonic()
    client.speak(text, callback=events, event_types=events.types())
    events.wait()
    return asked


def wait_for(events, kind, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if any(k == kind for _, k, _ in events.list):
            return True
        time.sleep(0.05)
    return False


def audible_segments(samples, gap=1.2, level=100):
    """Lengths in seconds of the stretches of sound parted by at least gap seconds of silence."""
    loud = [k for k, s in enumerate(samples) if abs(s) > level]
    segments, start = [], None
    for before, k in zip([None] + loud, loud):
        if before is None or k - before > gap * 44100:
            if start is not None:
                segments.append((before - start) / 44100)
            start = k
    if start is not None:
        segments.append((loud[-1] - start) / 44100)
    return segments


def pause_and_resume(client):
    """A pause in the middle of a paragraph holds it at the end of its
    sentence (the server's next mark); a resume speaks the rest, and the
    next message is heard. Debian's 0.11 server stalled for good when a
    pause ended without such a mark."""
    import speechd
    k = speechd.CallbackType
    events = Events()
    kinds = (k.BEGIN, k.END, k.CANCEL, k.PAUSE, k.RESUME)
    with SERVICE.record() as heard:
        client.set_data_mode(speechd.DataMode.TEXT)
        client.speak(PARAGRAPH, callback=events, event_types=kinds)
        time.sleep(0.8)
        client.pause()
        paused = wait_for(events, k.PAUSE, 30)
        check(paused, "a pause is reported at the end of the sentence")
        time.sleep(2)
        client.resume()
        ended = wait_for(events, k.END, 60)
        check(ended, "the resumed paragraph ends")
        order = [kind for _, kind, _ in events.list]
        check(order == [k.BEGIN, k.PAUSE, k.RESUME, k.END], "BEGIN, PAUSE, RESUME, END: %r" % order)
        time.sleep(2)
        after = Events()
        client.speak("And more speech after it.", callback=after, event_types=kinds)
        check(wait_for(after, k.END, 30), "a message after the resumed one is spoken to its end")
    segments = audible_segments(heard.samples)
    print("audible stretches (s): %s" % ", ".join("%.2f" % s for s in segments))
    check(len(segments) == 3, "speech, the pause, the rest of the paragraph, then the next message")
    if len(segments) == 3:
        # The first sentence before the pause, the other two after it: the
        # paragraph resumes where it paused, not from its start.
        check(1.2 * segments[0] < segments[1] < 2.1 * segments[0],
              "the rest of the paragraph, not the whole of it, after the resume")


def main():
    missing = missing_tools()
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    cmake, build = sys.argv[1:3]
    module, conf = install(cmake, build)
    if failures:
        return 1

    global SERVICE
    with SpeechService({"vantrel": module}, {"vantrel": conf}) as service:
        SERVICE = service
        env = service.env
        listed = subprocess.run(["spd-say", "-o", "vantrel", "-L"], env=env, capture_output=True, text=True,
                                timeout=30)
        # Rows of name, language and variant, the names right-aligned.
        rows = [line.split() for line in listed.stdout.splitlines()[1:]]
        check([" ".join(row[:-2]) for row in rows][:12] == STOCK and all(row[-2:] == ["en", "none"] for row in rows),
              "spd-say -o vantrel -L lists the stock voices, in English")

        with service.record() as heard:
            subprocess.run(["spd-say", "-o", "vantrel", "-w", "Hello"], env=env, timeout=30, check=True)
        check(heard.peak() > 3000, "spd-say -o vantrel Hello reaches the sink (peak %d)" % heard.peak())

        import speechd
        client = service.client()
        client.set_output_module("vantrel")
        voices = [v[0] for v in client.list_synthesis_voices()]
        check(voices[:12] == STOCK, "the client lists the 12 stock voices: %r" % voices[:12])

        events = Events()
        # A first message, so the figures below are of a running module.
        speak_and_wait(client, events, "Ready.")

        with service.record() as heard:
            asked = speak_and_wait(client, events,
                                   '<speak>Hello there.<mark name="between"/> How are you?</speak>', ssml=True)
        order = [(kind, mark) for _, kind, mark in events.list]
        check(order == [(speechd.CallbackType.BEGIN, None), (speechd.CallbackType.INDEX_MARK, "between"),
                        (speechd.CallbackType.END, None)], "the mark arrives between BEGIN and END: %r" % order)
        check(heard.peak() > 3000, "the speech reaches the sink (peak %d)" % heard.peak())
        begin = events.time_of(speechd.CallbackType.BEGIN) - asked
        print("request to BEGIN: %.1f ms" % (begin * 1000))
        check(begin < 1.0, "speech begins right after the request")

        lengths = {}
        for rate in (0, 80):
            client.set_rate(rate)
            speak_and_wait(client, events, SENTENCES)
            lengths[rate] = events.time_of(speechd.CallbackType.END) - events.time_of(speechd.CallbackType.BEGIN)
        client.set_rate(0)
        print("BEGIN to END at rate 0: %.2f s, at rate 80: %.2f s" % (lengths[0], lengths[80]))
        check(lengths[80] < lengths[0] * 0.6, "rate 80 shortens the speech")

        with service.record() as heard:
            events.reset()
            client.set_data_mode(speechd.DataMode.TEXT)
            client.speak(LONG, callback=events, event_types=events.types())
            time.sleep(1.0)
            cancelled = time.monotonic()
            client.cancel()
            events.wait(10)
        begun = events.time_of(speechd.CallbackType.BEGIN)
        stopped = events.time_of(speechd.CallbackType.CANCEL)
        check(stopped is not None, "a cancel ends the message with its stop event")
        span = heard.audible_span()
        if stopped is not None and span is not None:
            # The audio ran from BEGIN to the cancel and then on for as long as it took to stop.
            late = span - (cancelled - begun)
            print("cancel to stop event: %.1f ms; audio after the cancel: %.0f ms" %
                  ((stopped - cancelled) * 1000, late * 1000))
            check(late < 0.4, "the audio ends soon after the cancel")
        check(span is not None and span < 3.0, "the long message did not play on (%r s of audio)" % span)

        pause_and_resume(client)
        client.close()
        if failures:
            print(service.log("vantrel.log")[-2000:])
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
