#!/usr/bin/env python3
"""sd_vantrel over its pipes, as Speech Dispatcher drives it: the handshake,
settings, voices, messages with marks, characters, keys, stop, pause, quit
and a closed pipe. The audio of the 705 frames and the marks are checked
against what the library itself makes of the same markup, spoken as the
module speaks (live, read for listeners), from its first audible sample on.

Usage: module_protocol_test.py SD_VANTREL LIBVANTREL [PRELOAD]
(PRELOAD: the sanitizer runtimes a sanitized library needs loaded first)"""
import array
import os
import xml.sax.saxutils
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from speechd_support import SAMPLE_RATE, Module, default_settings, from_first_audible, samples_of  # noqa: E402

MODULE, LIBRARY = sys.argv[1:3]
PRELOAD = sys.argv[3] if len(sys.argv) > 3 else ""
STOCK = ["CLASSIC", "DEEP THOUGHT", "SPRITE", "MODULATED", "TRANSFORMER", "INVADER", "ORACLE", "MICRO",
         "HARMONIZER", "CHOIR", "WHISPER", "DRONE"]
SHORT = "Hello, human."
LONG = "This sentence keeps the voice talking for a good while, so that only a stop can end it early. " * 4
WORK = tempfile.mkdtemp()
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def start(settings=None):
    module = Module([MODULE, "/nonexistent/vantrel.conf"], env=dict(os.environ, HOME=WORK))
    module.setup(default_settings() if settings is None else settings)
    return module


def kinds(events):
    return [item[0] for _, item in events]


def engine_speech(markup, voice, path, *way):
    """What engine_speech.py prints for markup."""
    env = dict(os.environ, HOME=WORK, XDG_CONFIG_HOME=os.path.join(WORK, "none"))
    if PRELOAD:
        # The interpreter itself is no sanitized program: its leaks are not ours.
        env.update(LD_PRELOAD=PRELOAD, ASAN_OPTIONS="detect_leaks=0")
    return subprocess.run([sys.executable, os.path.join(HERE, "engine_speech.py"), LIBRARY, voice, markup, path]
                          + list(way), env=env, capture_output=True, text=True, check=True).stdout


def library(text, voice="CLASSIC"):
    """The samples of a text (markup, or plain words) as the library speaks it
    in a voice, and where it places the marks."""
    markup = text if text.startswith("<speak>") else "<speak>%s</speak>" % text
    path = os.path.join(WORK, "library.raw")
    out = engine_speech(markup, voice, path)
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    marks = {name: int(sample) for name, sample in (line.rsplit(" ", 1) for line in out.splitlines())}
    return samples, marks


def spoken(text, voice="CLASSIC"):
    """What the module's audio must be: the library's, from the first audible sample."""
    return from_first_audible(library(text, voice)[0])


def test_handshake_and_voices():
    module = Module([MODULE, "/nonexistent/vantrel.conf"], env=dict(os.environ, HOME=WORK))
    init = module.command("INIT")
    check(init[-1] == "299 OK LOADED SUCCESSFULLY" and init[0].startswith("299-"), "INIT: %r" % init)
    check(module.block("AUDIO", ["audio_output_method=server"]) ==
          (["207 OK RECEIVING AUDIO SETTINGS"], ["203 OK AUDIO INITIALIZED"]), "AUDIO server")
    check(module.block("AUDIO", ["audio_output_method=alsa"])[1][-1] == "300 MODULE ERROR",
          "AUDIO with the module's own output is refused")
    check(module.block("LOGLEVEL", ["log_level=3"])[1] == ["203 OK LOGLEVEL SET"], "LOGLEVEL")
    check(module.command("FROBNICATE") == ["300 ERR UNKNOWN COMMAND"], "unknown command")
    voices = module.command("LIST VOICES")
    check(voices[-1] == "200 OK VOICE LIST SENT", "LIST VOICES ends with its OK line")
    rows = [line[4:].split("\t") for line in voices[:-1]]
    check([row[0] for row in rows[:12]] == STOCK, "the 12 stock voices first, in table order: %r" % rows[:12])
    check(all(line.startswith("200-") and row[1:] == ["en", "none"] for line, row in zip(voices, rows)),
          "every voice listed as name, en, none")
    # STOP with nothing spoken is no error and says nothing.
    module.send("STOP\n")
    check(module.command("SET")[0] == "203 OK RECEIVING SETTINGS", "STOP when idle says nothing")
    module.send(".\n")
    module.reply()
    module.close()


def test_settings_errors():
    module = start()
    check(module.set(["rate=500"]) == ["303 ERROR INVALID PARAMETER OR VALUE"], "rate out of range")
    check(module.set(["voice=robot"]) == ["303 ERROR INVALID PARAMETER OR VALUE"], "unknown voice type")
    check(module.set(["no equals sign"]) == ["302 ERROR BAD SYNTAX"], "a line that is not name=value")
    check(module.set(["pitch_range=3", "language=fr", "future_setting=1"]) == ["203 OK SETTINGS RECEIVED"],
          "settings the module has no use for are accepted")
    check(module.message("a\nb", "CHAR")[1] == ["305 DATA MORE THAN ONE LINE"], "CHAR of two lines")
    check(module.message("", "SPEAK")[1] == ["301 ERROR CANT SPEAK"], "an empty message")
    module.close()


def test_marks_and_samples():
    module = start()
    markup = '<speak>Hello there.<mark name="__spd_0"/> How are you?<mark name="__spd_1"/></speak>'
    opened, speaking, _ = module.message(markup)
    check(opened == ["202 OK RECEIVING MESSAGE"] and speaking == ["200 OK SPEAKING"], "SPEAK replies")
    events = module.events()
    order = [k for k in kinds(events) if k != "frame"]
    check(order == ["begin", "mark", "mark", "end"], "BEGIN, the marks, END: %r" % order)
    check(kinds(events)[1] == "frame", "audio follows BEGIN at once")
    frames = [item for _, item in events if item[0] == "frame"]
    check(all(f[2]["bits"] == 16 and f[2]["num_channels"] == 1 and f[2]["sample_rate"] == SAMPLE_RATE and
              f[2]["big_endian"] == 0 and f[2]["num_samples"] == f[2]["decoded"] == len(f[1]) for f in frames),
          "frame headers match their data")
    check(max(len(f[1]) for f in frames) <= 882, "frames of at most 20 ms")

    heard = samples_of(events)
    expected, places = library(markup)
    audible = from_first_audible(expected)
    check(heard == audible, "the frames are the library's samples from the first audible one "
          "(%d samples against %d)" % (len(heard), len(audible)))
    check(len(heard) > 0 and abs(heard[0]) >= 33, "the first sample handed over is audible")

    # Each mark comes after exactly the audio before it.
    lead_in = len(expected) - len(audible)
    before, count = {}, 0
    for _, item in events:
        if item[0] == "frame":
            count += len(item[1])
        elif item[0] == "mark":
            before[item[1]] = count
    check(before == {name: sample - lead_in for name, sample in places.items()},
          "marks after exactly the audio before them: %r against %r" % (before, places))
    module.close()


def saved_voices_home():
    """A home whose window preferences hold one saved voice: SPRITE's values under another name."""
    home = os.path.join(WORK, "saved")
    os.makedirs(os.path.join(home, ".config", "vantrel"), exist_ok=True)
    with open(os.path.join(home, ".config", "vantrel", "preferences.json"), "w") as f:
        f.write('{"customPresets": {"My Sprite": {"pitch": 235, "speed": 1.2, '
                '"glide": 0.03, "vibDepth": 0.04, "character": 1.28}}}\n')
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))


def test_voices_by_name_and_type():
    module = Module([MODULE, "/nonexistent/vantrel.conf"], env=saved_voices_home())
    module.setup()
    voices = module.command("LIST VOICES")
    check(voices[12:] == ["200-My Sprite\ten\tnone", "200 OK VOICE LIST SENT"],
          "the saved voice listed after the stock ones: %r" % voices[12:])
    module.set(default_settings(synthesis_voice="my sprite"))
    module.message("<speak>%s</speak>" % SHORT)
    check(samples_of(module.events()) == spoken(SHORT, "SPRITE"),
          "the saved voice chosen by name speaks as its values (SPRITE)")
    cases = [
        (dict(synthesis_voice="choir"), "CHOIR"),
        (dict(voice="female1"), "SPRITE"),
        (dict(voice="male2", synthesis_voice="NoSuchVoice"), "DEEP THOUGHT"),
        (dict(voice="male1"), "CLASSIC"),
    ]
    for settings, preset in cases:
        check(module.set(default_settings(**settings)) == ["203 OK SETTINGS RECEIVED"], "SET %r" % settings)
        module.message("<speak>%s</speak>" % SHORT)
        check(samples_of(module.events()) == spoken(SHORT, preset), "%r speaks as %s" % (settings, preset))
    module.close()


def test_characters_and_keys():
    module = start()
    cases = [("CHAR", "a", "ay"), ("CHAR", "b", "bee"), ("KEY", "shift_b", "shift bee")]
    for command, body, words in cases:
        module.message(body, command)
        events = module.events()
        check(kinds(events)[0] == "begin" and kinds(events)[-1] == "end", "%s %s: BEGIN ... END" % (command, body))
        check(samples_of(events) == spoken(words), "%s %s sounds as %r" % (command, body, words))
    module.message("space", "CHAR")
    check(len(samples_of(module.events())) > SAMPLE_RATE // 10, "CHAR space is spoken")

    # A capital letter: as it is, after the word "capital", or at a raised pitch.
    heard = {}
    for mode in ("none", "spell", "icon"):
        module.set(default_settings(cap_let_recogn=mode))
        module.message("B", "CHAR")
        heard[mode] = samples_of(module.events())
    check(heard["none"] == spoken("bee"), "CHAR B sounds as 'bee'")
    check(heard["spell"] == spoken("capital bee"), "with cap_let_recogn spell, CHAR B sounds as 'capital bee'")
    check(heard["icon"] != heard["none"] and abs(len(heard["icon"]) - len(heard["none"])) < SAMPLE_RATE // 10,
          "with cap_let_recogn icon, CHAR B is the same letter, sounding otherwise")

    # Punctuation read out only in the modes that name it; the percent sign of
    # a number is the reading's own in every mode.
    heard = {}
    for mode in ("none", "some", "all"):
        module.set(default_settings(punctuation_mode=mode))
        module.message("<speak>Yes * no, 50%.</speak>")
        heard[mode] = samples_of(module.events())
    check(heard["none"] == spoken("Yes no, 50 percent."), "punctuation none")
    check(heard["some"] == spoken("Yes star no, 50 percent."), "punctuation some names the star")
    check(len(heard["all"]) > len(heard["some"]), "punctuation all names the comma and the dot too")
    module.set(default_settings())
    module.message("message", "SOUND_ICON")
    check(kinds(module.events())[-1] == "end", "SOUND_ICON")
    module.close()


def test_prosody():
    module = start()
    lengths = {}
    for rate in ("0", "80"):
        module.set(default_settings(rate=rate))
        module.message("<speak>%s</speak>" % SHORT)
        lengths[rate] = len(samples_of(module.events()))
    check(lengths["80"] < lengths["0"] * 2 // 3, "rate 80 shortens the speech: %r" % lengths)
    module.set(default_settings(volume="-50"))
    module.message("<speak>%s</speak>" % SHORT)
    quiet = samples_of(module.events())
    loud = spoken(SHORT)
    check(0 < max(map(abs, quiet)) < max(map(abs, loud)) * 0.6, "volume -50 is quieter")
    module.close()


def interrupt(module, body, command):
    """Sends a message, the command once it is speaking; what came after the command."""
    module.message(body)
    frames = 0
    while frames < 10:
        _, item = module.next()
        frames += item[0] == "frame"
    asked = module.send(command + "\n")
    after = []
    while True:
        when, item = module.next()
        if when > asked:
            after.append(item)
        if item[0] in ("end", "stop", "pause"):
            return after, when - asked


def test_stop_pause_and_next_message():
    # A stop ends the message at once; a pause at the server's next mark
    # (Speech Dispatcher resumes from there), one of the caller's own marks
    # not being one; a pause with no such mark ahead ends as a stop.
    module = start()
    marked = ('<speak>The first sentence, <mark name="mine"/>with a mark of its own.<mark name="__spd_0"/> '
              'The second one.<mark name="__spd_1"/> </speak>')
    cases = [
        ("STOP", "<speak>%s</speak>" % LONG, "stop"),
        ("PAUSE", marked, "pause"),
        ("PAUSE", "<speak>%s</speak>" % (SHORT * 3), "stop"),
    ]
    for command, body, event in cases:
        after, took = interrupt(module, body, command)
        names = [item[0] if item[0] != "mark" else item[1] for item in after]
        check(names[-1] == event, "%s ends the message with %s: %r" % (command, event, names[-2:]))
        if command == "STOP":
            check(names.count("frame") <= 6, "STOP: little audio after it (%d frames)" % names.count("frame"))
            check(took < 1.0, "STOP answered within a second (%.3f s)" % took)
        elif event == "pause":
            check([n for n in names if n != "frame"] == ["mine", "__spd_0", "pause"],
                  "PAUSE: on to the server's next mark, which ends it: %r" % [n for n in names if n != "frame"])
        else:
            check(names.count("frame") > 6, "PAUSE without a mark of the server's ahead: spoken to the end")
        # The next message works at once.
        _, speaking, _ = module.message("<speak>Next.</speak>")
        check(speaking == ["200 OK SPEAKING"], "a message right after %s is taken" % command)
        check(kinds(module.events())[-1] == "end", "and spoken to its end")
    module.close()


def test_long_paragraph_heard_at_once():
    # A paragraph of 12 KB, one utterance: its first audio frame comes long
    # before the library, asked for it the exact way, has it rendered whole.
    # Both are measured here, one after the other, on the same machine.
    with open("/usr/share/common-licenses/GPL-3", encoding="utf-8") as f:
        words = " ".join(f.read().split())
    markup = "<speak>%s</speak>" % xml.sax.saxutils.escape(words[:words.rfind(". ", 0, 12000) + 1])
    module = start()
    module.message("<speak>%s</speak>" % SHORT)  # the first message warms the module up
    module.events()
    module.command("SPEAK")
    sent = module.send(markup + "\n.\n")
    module.reply()
    while True:
        when, item = module.next()
        if item[0] in ("frame", "end", "stop"):
            break
    heard = when - sent
    module.send("STOP\n")
    while module.next()[1][0] not in ("stop", "end"):
        pass
    module.close()
    first = engine_speech(markup, "CLASSIC", os.path.join(WORK, "exact.raw"), "exact").split()
    rendered = float(first[1])
    check(item[0] == "frame", "the paragraph is heard: %r" % (item,))
    check(heard < rendered, "first frame after %.3f s, before the whole render's %.3f s" % (heard, rendered))


def test_quit_and_closed_pipe():
    module = start()
    module.message("<speak>%s</speak>" % LONG)
    module.next()
    module.send("QUIT\n")
    rest = []
    while True:
        _, item = module.next()
        rest.append(item)
        if item[0] in ("reply", "closed"):
            break
    check(rest[-1] == ("reply", ["210 OK QUIT"]), "QUIT answered: %r" % rest[-1:])
    check(module.proc.wait(timeout=5) == 0, "QUIT ends the module with status 0")

    module = start()
    module.message("<speak>%s</speak>" % LONG)
    module.next()
    module.proc.stdin.close()
    module.proc.stdout.close()
    try:
        status = module.proc.wait(timeout=5)
    except Exception:
        module.proc.kill()
        status = "hung"
    module._err.join(5)
    check(status == 0, "a closed pipe ends the module quietly (status %r)" % status)
    check(module.stderr == b"", "nothing on standard error: %r" % module.stderr[:200])


def main():
    tests = [test_handshake_and_voices, test_settings_errors, test_marks_and_samples, test_voices_by_name_and_type,
             test_characters_and_keys, test_prosody, test_stop_pause_and_next_message, test_long_paragraph_heard_at_once,
             test_quit_and_closed_pipe]
    failed = 0
    for test in tests:
        print("--", test.__name__)
        before = len(failures)
        test()
        failed += len(failures) > before
    print("%d passed, %d failed" % (len(tests) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
