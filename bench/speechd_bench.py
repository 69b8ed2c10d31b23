#!/usr/bin/python3
"""The speech service module against Debian's sd_espeak-ng, driven the same way.

  speechd_bench.py [--runs N] [--module PATH]

Over the module's own pipes, as Speech Dispatcher drives it:
  - first frame: from the end of a SPEAK (its closing dot) to the first 705
    audio frame, and to 701 BEGIN, for one sentence, eight sentences and a
    12 KB paragraph;
  - stop: from STOP to the 703 event.
Under a private Speech Dispatcher with a PulseAudio null sink:
  - request to BEGIN: from the client's SPEAK to its BEGIN callback, for the
    same three messages;
  - cancel to stop: from the client's CANCEL to its stop callback, and how
    long the sink kept sounding after the cancel (from its recorded monitor).

PATH is the module to time, build/sd_vantrel by default. Runs under Debian's
Python (python3-speechd); the packages are Debian's speech-dispatcher,
speech-dispatcher-espeak-ng, pulseaudio and pulseaudio-utils.
"""
import argparse
import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "speechd"))
from speech_service import Events, SpeechService, missing_tools  # noqa: E402
from speechd_support import Module, default_settings  # noqa: E402

ESPEAK = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
ESPEAK_CONF = "/etc/speech-dispatcher/modules/espeak-ng.conf"
SENTENCE = "The quick brown fox jumps over the lazy dog."
LONG = "This sentence keeps the voice talking for a good while, so that only a cancel can end it early. " * 3


def opening_of_gpl(size):
    """The opening of GPL-3 as one paragraph, up to its last sentence end
    within size bytes."""
    with open("/usr/share/common-licenses/GPL-3", encoding="utf-8") as f:
        text = " ".join(f.read().split())
    return text[:text.rfind(". ", 0, size) + 1]


MESSAGES = {
    "1 sentence": SENTENCE,
    "8 sentences": " ".join([SENTENCE, "It was a bright cold day in April.", "The clocks were striking thirteen.",
                             "Nobody answered the door.", "The kettle began to sing on the stove.",
                             "Somewhere a dog barked twice.", "Then the street was quiet again.",
                             "She closed the book and listened."]),
    "12 KB paragraph": opening_of_gpl(11985),
}


def figures(values):
    values = sorted(values)
    return "median %6.1f ms  p90 %6.1f ms  min %6.1f ms" % (
        statistics.median(values) * 1000, values[int(len(values) * 0.9) - 1] * 1000 if len(values) > 1 else
        values[0] * 1000, values[0] * 1000)


def settle(module):
    """Lets whatever a stopped message still had to say come out, and drops it."""
    time.sleep(0.2)
    while not module.items.empty():
        module.items.get()


def first_frame(module, text):
    """Seconds from the end of a SPEAK of text to its 701 BEGIN and to its
    first 705 frame; the rest of the message is stopped."""
    settle(module)
    module.set(default_settings())
    module.command("SPEAK")
    sent = module.send("<speak>%s</speak>\n.\n" % text)
    module.reply()
    began = framed = None
    while framed is None:
        when, item = module.next()
        if item[0] == "begin" and began is None:
            began = when
        elif item[0] == "frame":
            framed = when
        elif item[0] in ("stop", "end"):
            raise AssertionError("the message ended without audio")
    module.send("STOP\n")
    while module.next()[1][0] not in ("stop", "end"):
        pass
    return began - sent, framed - sent


def over_pipes(argv, runs):
    """First-frame and BEGIN times of each message and stop times of a
    module over its pipes."""
    first = {name: [] for name in MESSAGES}
    begin = {name: [] for name in MESSAGES}
    stop = []
    module = Module(argv)
    module.setup(default_settings())
    for run in range(runs + 1):
        for name, text in MESSAGES.items():
            began, framed = first_frame(module, text)
            if run > 0:  # the first round warms the module up
                begin[name].append(began)
                first[name].append(framed)
        settle(module)
        module.set(default_settings())
        module.message("<speak>%s</speak>" % LONG)
        frames = 0
        while frames < 10:
            frames += module.next()[1][0] == "frame"
        asked = module.send("STOP\n")
        while True:
            when, item = module.next()
            if item[0] in ("stop", "end"):
                break
        if run > 0:
            stop.append(when - asked)
    module.close()
    return first, begin, stop


def through_service(service, name, runs):
    import speechd
    client = service.client("bench-" + name)
    client.set_output_module(name)
    events = Events()
    begin = {message: [] for message in MESSAGES}
    cancel, late = [], []
    missing = 0
    for run in range(runs + 1):
        for message, text in MESSAGES.items():
            events.reset()
            asked = time.monotonic()
            client.speak(text, callback=events, event_types=events.types())
            deadline = asked + 10
            while events.time_of(speechd.CallbackType.BEGIN) is None and time.monotonic() < deadline:
                time.sleep(0.0005)
            began = events.time_of(speechd.CallbackType.BEGIN)
            client.cancel()
            events.wait(10)
            time.sleep(0.3)
            missing += began is None
            if run > 0 and began is not None:
                begin[message].append(began - asked)
        with service.record() as heard:
            events.reset()
            client.speak(LONG, callback=events, event_types=events.types())
            time.sleep(1.0)
            cancelled = time.monotonic()
            client.cancel()
            events.wait(10)
        stopped = events.time_of(speechd.CallbackType.CANCEL) or events.time_of(speechd.CallbackType.END)
        begun = events.time_of(speechd.CallbackType.BEGIN)
        span = heard.audible_span()
        time.sleep(0.5)  # nothing of the stopped message may reach the next one
        missing += begun is None
        if run > 0:
            cancel.append(stopped - cancelled)
            if span is not None and begun is not None:
                late.append(max(0.0, span - (cancelled - begun)))
    client.close()
    if missing:
        print("  %-10s messages without a BEGIN event: %d of %d" % (name, missing, (len(MESSAGES) + 1) * (runs + 1)))
    return begin, cancel, late


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--module", default=os.path.join(ROOT, "build", "sd_vantrel"))
    args = parser.parse_args()
    missing = missing_tools() + ([] if os.path.exists(ESPEAK) else ["speech-dispatcher-espeak-ng"])
    if missing:
        sys.exit("not installed: " + ", ".join(missing))

    modules = {"vantrel": [args.module, "/nonexistent/vantrel.conf"], "espeak-ng": [ESPEAK, ESPEAK_CONF]}
    print("Over the module's pipes (%d runs)" % args.runs)
    for name, argv in modules.items():
        first, begin, stop = over_pipes(argv, args.runs)
        for message in MESSAGES:
            print("  %-10s %-15s end of message to first 705 frame  %s" % (name, message, figures(first[message])))
            print("  %-10s %-15s end of message to 701 BEGIN        %s" % (name, message, figures(begin[message])))
        print("  %-10s STOP to 703                                        %s" % (name, figures(stop)))

    print("Through a private Speech Dispatcher and PulseAudio null sink")
    with SpeechService({"vantrel": args.module, "espeak-ng": ESPEAK}, {"espeak-ng": ESPEAK_CONF}) as service:
        for name in modules:
            begin, cancel, late = through_service(service, name, args.runs)
            for message in MESSAGES:
                print("  %-10s %-15s request to BEGIN   %s" % (name, message, figures(begin[message])))
            print("  %-10s cancel to stop event               %s" % (name, figures(cancel)))
            if late:
                print("  %-10s sink sounding after the cancel     %s" % (name, figures(late)))


if __name__ == "__main__":
    main()
