#!/usr/bin/env python3
"""sd_vantrel over its pipes, as Speech Dispatcher drives it: the handshake,
settings, voices, messages with marks, characters, keys, stop, pause, quit
and a closed pipe. The audio of the 705 frames is checked against the render
mode's WAV of the same text from the first audible
sample on; the marks against where the engine's own library places them.

Usage: module_protocol_test.py SD_VANTREL VANTREL LIBVANTREL [PRELOAD]
(PRELOAD: the sanitizer runtimes a sanitized library needs loaded first)"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from speechd_support import (SAMPLE_RATE, Module, default_settings, from_first_audible, render,  # noqa: E402
                             samples_of)

MODULE, VANTREL, LIBRARY = sys.argv[1:4]
PRELOAD = sys.argv[4] if len(sys.argv) > 4 else ""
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


def engine_marks(markup):
    """Where the library itself places the marks of a markup text, in samples."""
    env = dict(os.environ)
    if PRELOAD:
        # The interpreter itself is no sanitized program: its leaks are not ours.
        env.update(LD_PRELOAD=PRELOAD, ASAN_OPTIONS="detect_leaks=0")
    out = subprocess.run([sys.executable, os.path.join(HERE, "engine_marks.py"), LIBRARY, markup], env=env,
                         capture_output=True, text=True, check=True).stdout
    return {name: int(sample) for name, sample in (line.rsplit(" ", 1) for line in out.splitlines())}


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
    expected = render(VANTREL, "Hello there. How are you?", workdir=WORK)
    audible = from_first_audible(expected)
    check(heard == audible, "the frames are the render mode's samples from the first audible one "
          "(%d samples against %d)" % (len(heard), len(audible)))
    check(len(heard) > 0 and abs(heard[0]) >= 33, "the first sample handed over is audible")

    # Each mark comes after exactly the audio before it.
    lead_in = len(expected) - len(audible)
    places = engine_marks(markup)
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
    with open(os.path.join(home, ".config", "vantrel", "vantrel.conf"), "w") as f:
        f.write('[General]\ncustomPresets="@ByteArray({\\"My Sprite\\": {\\"pitch\\": 235, \\"speed\\": 1.2, '
                '\\"glide\\": 0.03, \\"vibDepth\\": 0.04, \\"character\\": 1.28}})"\n')
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))


def test_voices_by_name_and_type():
    module = Module([MODULE, "/nonexistent/vantrel.conf"], env=saved_voices_home())
    module.setup()
    voices = module.command("LIST VOICES")
    check(voices[12:] == ["200-My Sprite\ten\tnone", "200 OK VOICE LIST SENT"],
          "the saved voice listed after the stock ones: %r" % voices[12:])
    # Texts are checked against the render mode in the same voice: the module
    # reads for listeners, which reads these words as the render mode does.
    module.set(default_settings(synthesis_voice="my sprite"))
    module.message("<speak>%s</speak>" % SHORT)
    check(samples_of(module.events()) == from_first_audible(render(VANTREL, SHORT, "SPRITE", WORK)),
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
        check(samples_of(module.events()) == from_first_audible(render(VANTREL, SHORT, preset, WORK)),
              "%r speaks as %s" % (settings, preset))
    module.close()


def test_characters_and_keys():
    module = start()
    cases = [("CHAR", "a", "ay"), ("CHAR", "b", "bee"), ("KEY", "shift_b", "shift bee")]
    for command, body, words in cases:
        module.message(body, command)
        events = module.events()
        check(kinds(events)[0] == "begin" and kinds(events)[-1] == "end", "%s %s: BEGIN ... END" % (command, body))
        check(samples_of(events) == from_first_audible(render(VANTREL, words, workdir=WORK)),
              "%s %s sounds as %r" % (command, body, words))
    module.message("space", "CHAR")
    check(len(samples_of(module.events())) > SAMPLE_RATE // 10, "CHAR space is spoken")

    # A capital letter: as it is, after the word "capital", or at a raised pitch.
    heard = {}
    for mode in ("none", "spell", "icon"):
        module.set(default_settings(cap_let_recogn=mode))
        module.message("B", "CHAR")
        heard[mode] = samples_of(module.events())
    check(heard["none"] == from_first_audible(render(VANTREL, "bee", workdir=WORK)), "CHAR B sounds as 'bee'")
    check(heard["spell"] == from_first_audible(render(VANTREL, "capital bee", workdir=WORK)),
          "with cap_let_recogn spell, CHAR B sounds as 'capital bee'")
    check(heard["icon"] != heard["none"] and abs(len(heard["icon"]) - len(heard["none"])) < SAMPLE_RATE // 10,
          "with cap_let_recogn icon, CHAR B is the same letter, sounding otherwise")

    # Punctuation read out only in the modes that name it; the percent sign of
    # a number is the reading's own in every mode.
    heard = {}
    for mode in ("none", "some", "all"):
        module.set(default_settings(punctuation_mode=mode))
        module.message("<speak>Yes * no, 50%.</speak>")
        heard[mode] = samples_of(module.events())
    check(heard["none"] == from_first_audible(render(VANTREL, "Yes no, 50 percent.", workdir=WORK)),
          "punctuation none")
    check(heard["some"] == from_first_audible(render(VANTREL, "Yes star no, 50 percent.", workdir=WORK)),
          "punctuation some names the star")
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
    loud = from_first_audible(render(VANTREL, SHORT, "CLASSIC", WORK))
    check(0 < max(map(abs, quiet)) < max(map(abs, loud)) * 0.6, "volume -50 is quieter")
    module.close()


def test_stop_pause_and_next_message():
    module = start()
    for command, event in (("STOP", "stop"), ("PAUSE", "pause")):
        module.message("<speak>%s</speak>" % LONG)
        frames = 0
        while frames < 10:
            _, item = module.next()
            frames += item[0] == "frame"
        asked = module.send(command + "\n")
        after = []  # what came out after the command was sent
        while True:
            when, item = module.next()
            if when > asked:
                after.append(item[0])
            if item[0] in ("end", "stop", "pause"):
                break
        check(after[-1] == event, "%s ends the message with %s: %r" % (command, event, after[-1]))
        check(after.count("frame") <= 6, "%s: little audio after it (%d frames)" % (command, after.count("frame")))
        check(when - asked < 1.0, "%s answered within a second (%.3f s)" % (command, when - asked))
        # The next message works at once.
        _, speaking, _ = module.message("<speak>Next.</speak>")
        check(speaking == ["200 OK SPEAKING"], "a message right after %s is taken" % command)
        check(kinds(module.events())[-1] == "end", "and spoken to its end")
    module.close()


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
             test_characters_and_keys, test_prosody, test_stop_pause_and_next_message, test_quit_and_closed_pipe]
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
