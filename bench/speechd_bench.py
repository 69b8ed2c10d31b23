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


def side_by_side(times):
    """The two modules' times of one measure, taken in pairs (the same
    message, one right after the other): the median of vantrel's less
    espeak-ng's, and how many pairs vantrel was ahead in."""
    pairs = list(zip(times["vantrel"], times["espeak-ng"]))
    if not pairs:
        return "no pairs"
    ahead = sum(ours < theirs for ours, theirs in pairs)
    return "vantrel - espeak-ng: median %+5.1f ms, ahead in %d of %d" % (
        statistics.median(ours - theirs for ours, theirs in pairs) * 1000, ahead, len(pairs))


def in_turn(run):
    """The modules' order in a run: each goes first in every other run, so
    that neither always follows the other's message."""
    names = ["vantrel", "espeak-ng"]
    return names if run % 2 == 0 else names[::-1]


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


def stop_time(module):
    """Seconds from STOP in the middle of a long message to its 703."""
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
            return when - asked


def over_pipes(argvs, runs):
    """First-frame and BEGIN times of each message and stop times, the
    modules in turn over their own pipes."""
    first = {message: {name: [] for name in argvs} for message in MESSAGES}
    begin = {message: {name: [] for name in argvs} for message in MESSAGES}
    stop = {name: [] for name in argvs}
    modules = {name: Module(argv) for name, argv in argvs.items()}
    for module in modules.values():
        module.setup(default_settings())
    for run in range(runs + 1):
        for message, text in MESSAGES.items():
            for name in in_turn(run):
                began, framed = first_frame(modules[name], text)
                if run > 0:  # the first round warms the modules up
                    begin[message][name].append(began)
                    first[message][name].append(framed)
        for name in in_turn(run):
            stopped = stop_time(modules[name])
            if run > 0:
                stop[name].append(stopped)
    for module in modules.values():
        module.close()
    return first, begin, stop


def request_to_begin(client, events, text):
    """Seconds from the client's SPEAK to its BEGIN event, or None; the
    message is cancelled then."""
    import speechd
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
    return None if began is None else began - asked


def cancel_time(service, client, events):
    """Seconds from the client's CANCEL in the middle of a long message to
    its stop event, and how long the sink sounded after the cancel (None when
    it cannot be told); None, None without a BEGIN."""
    import speechd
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
    if begun is None:
        return None, None
    return stopped - cancelled, None if span is None else max(0.0, span - (cancelled - begun))


def through_service(service, names, runs):
    """Request-to-BEGIN and cancel times, the modules in turn through one
    Speech Dispatcher, a client for each."""
    clients = {}
    for name in names:
        clients[name] = service.client("bench-" + name)
        clients[name].set_output_module(name)
    events = Events()
    begin = {message: {name: [] for name in names} for message in MESSAGES}
    cancel = {name: [] for name in names}
    late = {name: [] for name in names}
    missing = {name: 0 for name in names}
    for run in range(runs + 1):
        for message, text in MESSAGES.items():
            for name in in_turn(run):
                began = request_to_begin(clients[name], events, text)
                missing[name] += began is None
                if run > 0 and began is not None:
                    begin[message][name].append(began)
        for name in in_turn(run):
            stopped, sounding = cancel_time(service, clients[name], events)
            missing[name] += stopped is None
            if run > 0 and stopped is not None:
                cancel[name].append(stopped)
                if sounding is not None:
                    late[name].append(sounding)
    for name, client in clients.items():
        client.close()
        if missing[name]:
            print("  %-10s messages without a BEGIN event: %d of %d" % (
                name, missing[name], (len(MESSAGES) + 1) * (runs + 1)))
    return begin, cancel, late


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--module", default=os.path.join(ROOT, "build", "sd_vantrel"))
    args = parser.parse_args()
    missing = missing_tools() + ([] if os.path.exists(ESPEAK) else ["speech-dispatcher-espeak-ng"])
    if missing:
        sys.exit("not installed: " + ", ".join(missing))

    argvs = {"vantrel": [args.module, "/nonexistent/vantrel.conf"], "espeak-ng": [ESPEAK, ESPEAK_CONF]}
    print("Over the module's pipes (%d runs, the modules in turn)" % args.runs)
    first, begin, stop = over_pipes(argvs, args.runs)
    for message in MESSAGES:
        for what, times in (("first 705 frame", first[message]), ("701 BEGIN      ", begin[message])):
            for name in argvs:
                print("  %-10s %-15s end of message to %s  %s" % (name, message, what, figures(times[name])))
            print("  %-26s end of message to %s  %s" % ("", what, side_by_side(times)))
    for name in argvs:
        print("  %-10s STOP to 703                                        %s" % (name, figures(stop[name])))

    print("Through a private Speech Dispatcher and PulseAudio null sink (the modules in turn)")
    with SpeechService({"vantrel": args.module, "espeak-ng": ESPEAK}, {"espeak-ng": ESPEAK_CONF}) as service:
        begin, cancel, late = through_service(service, list(argvs), args.runs)
    for message in MESSAGES:
        for name in argvs:
            print("  %-10s %-15s request to BEGIN   %s" % (name, message, figures(begin[message][name])))
        print("  %-26s request to BEGIN   %s" % ("", side_by_side(begin[message])))
    for name in argvs:
        print("  %-10s cancel to stop event               %s" % (name, figures(cancel[name])))
        if late[name]:
            print("  %-10s sink sounding after the cancel     %s" % (name, figures(late[name])))


if __name__ == "__main__":
    main()
