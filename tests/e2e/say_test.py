#!/usr/bin/env python3
"""The pipeline modes of the built vantrel: --say, --say-file and --voices.
Audio written to a file or standard output is checked against the golden
renders and against --render of the same text; playback through a private
PulseAudio null sink (the Playback cases, run inside tests/gui/with-pulse.sh);
input that arrives while the program runs; every refusal and failure."""
import hashlib
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import golden
import runner
from faults import check_failed_writes, signal_while_writing

EXE = None
HERE = os.path.dirname(os.path.abspath(__file__))
STOCK = ["CLASSIC", "DEEP THOUGHT", "SPRITE", "MODULATED", "TRANSFORMER", "INVADER",
         "ORACLE", "MICRO", "HARMONIZER", "CHOIR", "WHISPER", "DRONE"]
STREAM_HEADER_SIZES = (0xFFFFFFFF, 0xFFFFFFFF)
# A guard against a hang, far above what any case needs; never a speed check.
HANG = 60
# How long a player is stopped while it plays, as a loaded machine may do.
HELD_UP = 0.3
# What makes --say render as --render does: exactly, in the render mode's reading.
AS_RENDER = ["--exact", "--reading", "plain"]


def header_sizes(wav):
    return struct.unpack("<I", wav[4:8])[0], struct.unpack("<I", wav[40:44])[0]


class Scratch(unittest.TestCase):
    """Each case runs in a scratch folder of its own, with a private
    preferences store."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = self.dir.name
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(HOME=self.cwd, XDG_CONFIG_HOME=self.cwd)
        self.env.setdefault("PULSE_SERVER", "unix:/nonexistent/pulse/native")

    def tearDown(self):
        self.dir.cleanup()

    def run_exe(self, args, stdin=None, prefix=(), **options):
        options.setdefault("capture_output", True)
        return subprocess.run(list(prefix) + [EXE] + args, cwd=self.cwd, env=self.env, input=stdin,
                              timeout=300, **options)

    def audio(self, args, stdin=None):
        """Standard output of a run that must succeed silently."""
        r = self.run_exe(args, stdin)
        self.assertEqual((r.returncode, r.stderr), (0, b""), args)
        return r.stdout

    def rendered(self, text, preset=None):
        """The samples --render gives for text, as bytes."""
        args = ["--render", text, "r.wav"] + (["--preset", preset] if preset else [])
        r = self.run_exe(args)
        self.assertEqual(r.returncode, 0, r.stdout)
        with open(os.path.join(self.cwd, "r.wav"), "rb") as f:
            return f.read()[44:]

    def samples(self, wav):
        """The data of a WAV streamed to standard output."""
        self.assertEqual(wav[:4] + wav[8:16], b"RIFFWAVEfmt ")
        self.assertEqual(header_sizes(wav), STREAM_HEADER_SIZES)
        return wav[44:]


class Say(Scratch):
    def test_every_golden_render(self):
        # One paragraph gives exactly the samples of --render: to a file the
        # whole WAV (sizes patched in) is the golden one, to standard output
        # the same data behind a stream header, and --raw the data alone.
        for case in golden.load_cases():
            text, preset = case["args"][1], case["args"][4]
            with self.subTest(text=text[:30], preset=preset):
                voice = ["--voice", preset.lower()] + AS_RENDER
                self.audio(["--say", text, "--out", "say.wav"] + voice)
                with open(os.path.join(self.cwd, "say.wav"), "rb") as f:
                    wav = f.read()
                self.assertEqual(hashlib.sha256(wav).hexdigest(), case["wav_sha256"])
                self.assertEqual(len(wav), 44 + 2 * case["samples"])
                self.assertEqual(self.samples(self.audio(["--say", text, "--out", "-"] + voice)), wav[44:])
                self.assertEqual(self.audio(["--say", text, "--out", "-", "--raw"] + voice), wav[44:])

    def test_paragraphs_and_lines_from_files_and_standard_input(self):
        one, two, three = "Good morning.", "How are you, friend?", "Fine, thanks."
        r1, r2, r3 = (self.rendered(t) for t in (one, two, three))
        joined = self.rendered("%s\n%s" % (one, two))
        text = "%s\n%s\n \n\n%s\n" % (one, two, three)  # a blank line of spaces, then an empty one
        with open(os.path.join(self.cwd, "in.txt"), "w") as f:
            f.write(text)
        cases = [
            (["--say", text], None, joined + r3),
            (["--say-file", "in.txt"], None, joined + r3),
            (["--say-file", "-"], text.encode(), joined + r3),
            (["--say-file", "in.txt", "--lines"], None, r1 + r2 + r3),
            (["--say-file", "-", "--lines"], text.encode(), r1 + r2 + r3),
            (["--say", "\n\n  \n"], None, b""),  # nothing to say: a header alone
        ]
        for args, stdin, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.samples(self.audio(args + ["--out", "-"] + AS_RENDER, stdin)), expected)
                self.assertEqual(self.audio(args + ["--out", "-", "--raw"] + AS_RENDER, stdin), expected)

    def test_text_that_is_not_utf8(self):
        text = b"caf\xe9 \xff ok."
        self.assertEqual(self.audio(["--say-file", "-", "--out", "-", "--raw"] + AS_RENDER, text),
                         self.rendered(text))

    def test_voice_and_prosody(self):
        text = "Speak slowly and clearly."
        plain = self.audio(["--say", text, "--out", "-", "--raw"] + AS_RENDER)
        self.assertEqual(plain, self.rendered(text))
        self.assertEqual(self.audio(["--say", text, "--out", "-", "--raw", "--voice", "Deep Thought"] + AS_RENDER),
                         self.rendered(text, "DEEP THOUGHT"))
        self.assertEqual(self.audio(["--say", text, "--out", "-", "--raw", "--rate", "+0", "--pitch", "0",
                                     "--volume", "-0"] + AS_RENDER), plain)
        silent = self.audio(["--say", text, "--out", "-", "--raw", "--volume", "-100"] + AS_RENDER)
        self.assertEqual(silent, bytes(len(plain)))
        fast = self.audio(["--say", text, "--out", "-", "--raw", "--rate", "100"])
        slow = self.audio(["--say", text, "--out", "-", "--raw", "--rate", "-100"])
        self.assertLess(len(fast), len(plain) / 2)
        self.assertGreater(len(slow), len(plain) * 1.5)

    def test_options_joined_to_their_values(self):
        text = "Speak slowly and clearly."
        apart = self.audio(["--say", text, "--rate", "50", "--voice", "choir", "--out", "-", "--raw"])
        self.assertEqual(self.audio(["--say=" + text, "--rate=50", "--voice=choir", "--out=-", "--raw"]), apart)
        self.assertNotEqual(apart, self.audio(["--say", text, "--out", "-", "--raw"]))
        # the last value counts
        self.assertEqual(self.audio(["--say", text, "--rate", "10", "--rate=50", "--voice", "drone",
                                     "--voice=choir", "--out", "-", "--raw"]), apart)

    def test_exact_rendering_to_a_file_is_that_of_render(self):
        text = "Greetings, human. I am Vantrel, a completely synthesized voice."
        for args in (["--exact", "--reading", "plain"], ["--reading=plain", "--live", "--exact"]):
            with self.subTest(args=args):
                self.audio(["--say", text, "--out", "exact.wav"] + args)
                with open(os.path.join(self.cwd, "exact.wav"), "rb") as f:
                    self.assertEqual(f.read()[44:], self.rendered(text))

    def test_ssml_one_document_per_paragraph(self):
        r1, r2 = self.rendered("One."), self.rendered("Two.")
        cases = [
            ("<speak>One.</speak>", r1),
            ("<speak>One.</speak>\n\n<speak>Two.</speak>", r1 + r2),
            # a document across a blank line is two broken ones, read as text
            ("<speak>One.\n\nTwo.</speak>", r1 + r2),
            # a document's own paragraphs are utterances, as in the library
            ("<speak><p>One.</p><p>Two.</p></speak>", r1 + r2),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(self.audio(["--say", text, "--ssml", "--out", "-", "--raw"]), expected)
        # with --lines every line is a document
        lines = b"<speak>One.</speak>\n<speak>Two.</speak>\n"
        self.assertEqual(self.audio(["--say-file", "-", "--ssml", "--lines", "--out", "-", "--raw"], lines), r1 + r2)
        # a pause: the tags are not spoken, the break is heard as silence
        paused = self.audio(["--say", '<speak>One.<break time="700ms"/></speak>', "--ssml", "--out", "-", "--raw"])
        self.assertEqual(len(paused) // 2 - len(r1) // 2, round(0.7 * 44100))

    def test_voices(self):
        out = self.audio(["--voices"])
        self.assertEqual(out.decode().splitlines(), STOCK)

    def test_dispatch(self):
        # --phonemes, --render and --snapshot come first, wherever they stand
        r = self.run_exe(["--say", "hi", "--out", "-", "--render", "hello", "a.wav"])
        self.assertTrue(r.stdout.startswith(b"wrote a.wav  dur="), r.stdout)
        self.assertEqual(self.run_exe(["--voices", "--phonemes", "hello"]).stdout, b"HH EH L OW [.]\n")
        # --say, --say-file and --voices exclude each other; --help wins over them
        r = self.run_exe(["--say-file", "missing", "--say", "hi", "--out", "-", "--raw"])
        self.assertEqual((r.returncode, r.stdout), (2, b""))
        self.assertEqual(r.stderr, b"error: --say-file and --say cannot be combined (see --help)\n")
        self.assertIn(b"--render TEXT PATH", self.audio(["--voices", "--help"]))
        self.assertIn(b"--render TEXT PATH", self.audio(["--say", "hi", "--help"]))


class SavedVoices(Scratch):
    """Saved voices written into the private store by the window's own
    preferences code (the save_voice helper)."""

    def save(self, name, stock):
        helper = os.environ.get("VANTREL_SAVE_VOICE")
        if not helper or not os.path.exists(helper):
            self.skipTest("the window's preferences code is not built here")
        subprocess.run([helper, name, stock], env=self.env, check=True, timeout=60)

    def test_saved_voices_listed_and_spoken(self):
        self.save("MY DEEP", "deep thought")
        self.save("ÉCHO", "choir")
        self.save("CLASSIC", "drone")          # under a stock name: the stock voice keeps the name
        self.save(b"TWO\nLINES", "sprite")     # a name that would break the list
        out = self.audio(["--voices"]).decode().splitlines()
        self.assertEqual(out, STOCK + ["MY DEEP", "TWO\\x0ALINES", "ÉCHO"])
        text = "Saved voices speak too."
        for name, stock in (("my deep", "DEEP THOUGHT"), ("écho", "CHOIR"), ("classic", "CLASSIC")):
            with self.subTest(name=name):
                self.assertEqual(self.audio(["--say", text, "--voice", name, "--out", "-", "--raw"] + AS_RENDER),
                                 self.rendered(text, stock))

    def test_damaged_store_lists_the_stock_voices_and_says_why(self):
        folder = os.path.join(self.cwd, "vantrel")
        os.mkdir(folder)
        store = os.path.join(folder, "preferences.json")
        with open(store, "w") as f:
            f.write('{"customPresets": {"BROKEN": ')
        r = self.run_exe(["--voices"])
        self.assertEqual((r.returncode, r.stdout.decode().splitlines()), (0, STOCK))
        self.assertIn(b"warning: saved voices left out: " + store.encode() + b" is not a preferences file",
                      r.stderr)
        r = self.run_exe(["--say", "x", "--voice", "broken", "--out", "-"])
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"warning: saved voices left out: ", r.stderr)
        self.assertIn(b'error: unknown voice "broken"', r.stderr)


class Streaming(Scratch):
    """Input that arrives while the program runs."""

    def read_exactly(self, pipe, size):
        data = b""
        deadline = time.monotonic() + HANG
        while len(data) < size:
            ready, _, _ = select.select([pipe], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                self.fail("only %d of %d bytes arrived" % (len(data), size))
            chunk = os.read(pipe.fileno(), size - len(data))
            if not chunk:
                self.fail("output ended after %d of %d bytes" % (len(data), size))
            data += chunk
        return data

    def nothing_more(self, pipe, seconds):
        ready, _, _ = select.select([pipe], [], [], seconds)
        return not ready

    def test_each_utterance_is_spoken_as_soon_as_its_end_arrives(self):
        first, second = self.rendered("First line."), self.rendered("Second line.")
        for split, ends in (("--lines", (b"First line.\n", b"Second line.\n")),
                            (None, (b"First line.\n\n", b"Second line.\n\n"))):
            with self.subTest(split=split):
                args = [EXE, "--say-file", "-", "--out", "-", "--raw"] + AS_RENDER + ([split] if split else [])
                p = subprocess.Popen(args, cwd=self.cwd, env=self.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                try:
                    p.stdin.write(ends[0][:-1])
                    p.stdin.flush()
                    # the utterance has not ended yet: nothing is spoken
                    self.assertTrue(self.nothing_more(p.stdout, 0.3))
                    p.stdin.write(ends[0][-1:])
                    p.stdin.flush()
                    self.assertEqual(self.read_exactly(p.stdout, len(first)), first)
                    p.stdin.write(ends[1])
                    p.stdin.flush()
                    self.assertEqual(self.read_exactly(p.stdout, len(second)), second)
                    self.assertIsNone(p.poll(), "the program ended before its input did")
                    p.stdin.close()
                    self.assertEqual(p.wait(HANG), 0)
                    self.assertEqual(p.stdout.read(), b"")
                    self.assertEqual(p.stderr.read(), b"")
                finally:
                    p.kill()
                    p.wait()
                    p.stdout.close()
                    p.stderr.close()

    def first_audio_seconds(self, args):
        """Seconds from the start of a run to its first 0.1 s of raw audio."""
        started = time.monotonic()
        p = subprocess.Popen([EXE] + args, cwd=self.cwd, env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        try:
            self.read_exactly(p.stdout, 2 * 4410)
            return time.monotonic() - started
        finally:
            p.kill()
            p.wait()
            p.stdout.close()

    def test_a_file_read_ahead_sounds_as_its_paragraphs_said_alone(self):
        # From a regular file the next paragraph is read while one is spoken,
        # and begun by the engine while the last of the one before is
        # finished; from a pipe it is not. Either way each paragraph sounds
        # as it does said on its own.
        paragraphs = [
            "The river had risen in the night, and by morning the lower road was under water. "
            "We walked along the ridge instead, past the old mill and the orchard.",
            "Nobody had seen the ferryman since Tuesday. His boat was tied at the landing, half "
            "full of rain, and the lantern still hung from its hook.",
            "Yes.",
            "My sister said he had gone to the city to see his daughter; my father said he would "
            "be back before the harvest, as he always was.",
        ]
        alone = b"".join(self.audio(["--say", p, "--out", "-", "--raw", "--live"]) for p in paragraphs)
        text = "\n\n".join(paragraphs) + "\n"
        with open(os.path.join(self.cwd, "book.txt"), "w") as f:
            f.write(text)
        for args, stdin in ((["--say-file", "book.txt"], None), (["--say-file", "-"], text.encode()),
                            (["--say", text], None)):
            with self.subTest(args=args):
                self.assertEqual(self.audio(args + ["--out", "-", "--raw", "--live"], stdin), alone)

    def test_a_long_paragraph_is_heard_before_its_render_could_finish(self):
        # Live, the first audio of a long paragraph comes before the exact
        # way, timed in the same run, has rendered it whole; runs alternate
        # so that a busy machine slows both alike.
        with open("/usr/share/common-licenses/GPL-3", encoding="utf-8") as f:
            words = " ".join(f.read().split())
        text = words[:words.rfind(". ", 0, 4000) + 1]
        live, exact = [], []
        for _ in range(3):
            live.append(self.first_audio_seconds(["--say", text, "--out", "-", "--raw", "--live"]))
            exact.append(self.first_audio_seconds(["--say", text, "--out", "-", "--raw", "--exact"]))
        live.sort()
        exact.sort()
        self.assertLess(live[1], exact[1], "live %r, exact %r" % (live, exact))

    def peak_memory(self, args, stdin):
        """The peak resident memory in bytes of a run to its end."""
        wrapper = ("import resource, subprocess, sys\n"
                   "subprocess.run(sys.argv[1:], stdin=sys.stdin, stdout=subprocess.DEVNULL, check=True)\n"
                   "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024)\n")
        r = subprocess.run([sys.executable, "-c", wrapper, EXE] + args, cwd=self.cwd, env=self.env, input=stdin,
                           capture_output=True, timeout=300, check=True)
        return int(r.stdout)

    def test_an_endless_line_is_spoken_in_bounded_memory(self):
        # yes 'word ' | tr -d '\n' | vantrel --say-file - --lines: the first
        # 4096 bytes are cut at their last word gap and spoken while the
        # writer goes on, in the memory of that one utterance.
        first = " ".join(["word"] * 819)  # 4094 bytes
        args = ["--say-file", "-", "--lines", "--out", "-", "--raw"] + AS_RENDER
        expected = self.rendered(first)[:10 * 2 * 44100]
        p = subprocess.Popen([EXE] + args, cwd=self.cwd, env=self.env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)

        def write_forever():
            try:
                while True:
                    p.stdin.write(b"word " * 1000)
            except (BrokenPipeError, ValueError):
                pass

        writer = threading.Thread(target=write_forever, daemon=True)
        writer.start()
        try:
            audio = self.read_exactly(p.stdout, len(expected))
            with open("/proc/%d/status" % p.pid) as f:
                peak = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmHWM:"))
        finally:
            p.kill()
            p.wait()
            writer.join()
            p.stdin.close()
            p.stdout.close()
        self.assertEqual(audio, expected)
        one = self.peak_memory(args, (first + "\n").encode())
        print("peak resident memory: endless line %.0f MB, its first utterance alone %.0f MB"
              % (peak / 1e6, one / 1e6))
        self.assertLess(peak, 1.5 * one + 32e6)

    def test_closed_pipe_ends_at_once(self):
        # `| head -c 1000`: the reader goes away while the license is still
        # being spoken; the program ends at its next write, quietly.
        for ignored in (False, True):
            with self.subTest(sigpipe_ignored=ignored):
                setup = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None
                p = subprocess.Popen([EXE, "--say-file", "/usr/share/common-licenses/GPL-3", "--out", "-"],
                                     cwd=self.cwd, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=setup)
                self.assertEqual(len(self.read_exactly(p.stdout, 1000)), 1000)
                p.stdout.close()
                try:
                    status = p.wait(HANG)
                finally:
                    p.kill()
                self.assertEqual(status, 1 if ignored else -signal.SIGPIPE)
                self.assertEqual(p.stderr.read(), b"")
                p.stderr.close()


class SayErrors(Scratch):
    """Refusals come before any output; failures leave nothing behind."""

    def refused(self, args, message, stdin=None, status=1):
        r = self.run_exe(args, stdin)
        self.assertEqual((r.returncode, r.stdout), (status, b""), args)
        self.assertEqual(r.stderr.decode(), "error: %s\n" % message, args)

    def test_refused_before_any_output(self):
        # Status 2 for a command line that cannot be understood (each case of
        # it is in CommandLineTest), 1 for what cannot be done.
        os.mkdir(os.path.join(self.cwd, "folder"))
        number = "a whole number from -100 to 100"
        cases = [
            (["--say"], "--say needs a text (see --help)", 2),
            (["--say", "hi", "--rate", "101"], '--rate takes %s, not "101" (see --help)' % number, 2),
            (["--say", "hi", "--rate", "9" * 30], '--rate takes %s, not "%s" (see --help)' % (number, "9" * 30), 2),
            (["--say", "hi", "--rat", "5"], "unknown option: --rat (see --help)", 2),
            (["--say", "hi", "--raw"], "--raw needs --out: the sound server takes no raw samples from here "
                                       "(see --help)", 2),
            (["--say", "hi", "--voice", "robot"], 'unknown voice "robot" (vantrel --voices lists them)', 1),
            (["--say", "hi", "--voice", "classic "], 'unknown voice "classic " (vantrel --voices lists them)', 1),
            # every voice named is checked, though the last one speaks
            (["--say", "hi", "--voice", "robot", "--voice", "choir"],
             'unknown voice "robot" (vantrel --voices lists them)', 1),
            (["--say-file", "missing.txt"], "missing.txt: No such file or directory", 1),
            (["--say-file", "folder"], "folder: Is a directory", 1),
            (["--say-file", b"bad\xff\n.txt"], "bad\\xFF\\x0A.txt: No such file or directory", 1),
        ]
        for args, message, status in cases:
            outs = [[]] if "--out" in args or "--raw" in args else [["--out", "-"], ["--out", "new.wav"]]
            for out in outs:
                with self.subTest(args=args, out=out):
                    self.refused(out + args, message, status=status)
                    self.assertFalse(os.path.exists(os.path.join(self.cwd, "new.wav")))

    def test_no_sound_server(self):
        self.env["PULSE_SERVER"] = "unix:/nonexistent/pulse/native"
        self.refused(["--say", "hi"], "cannot reach the sound server: Connection refused")

    def test_closed_standard_input(self):
        r = self.run_exe(["--say-file", "-", "--out", "-"], stdin=None, preexec_fn=lambda: os.close(0))
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, b"error: cannot read standard input: Bad file descriptor\n")

    def test_failed_output_files_leave_nothing_behind(self):
        check_failed_writes(self, self.cwd, lambda path, prefix: self.run_exe(
            ["--say", "hello there, how are you today", "--out", path], prefix=prefix), "stderr")

    def test_failed_standard_output(self):
        with open("/dev/full", "wb") as full:
            r = self.run_exe(["--say", "hi", "--out", "-"], stdout=full, stderr=subprocess.PIPE, capture_output=False)
        self.assertEqual((r.returncode, r.stderr), (1, b"error: cannot write to standard output: No space left on device\n"))

    def test_interrupted_file_keeps_the_old_one(self):
        old = b"the old content"
        target = os.path.join(self.cwd, "out.wav")
        with open(target, "wb") as f:
            f.write(old)
        text = "A long text to be interrupted. " * 200
        p = subprocess.Popen([EXE, "--say", text, "--out", "out.wav"], cwd=self.cwd, env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        caught = signal_while_writing(p, self.cwd, signal.SIGINT)
        out, err = p.communicate(timeout=HANG)
        if not caught:
            self.skipTest("the run ended before it could be interrupted")
        self.assertEqual((p.returncode, out, err), (-signal.SIGINT, b"", b""))
        self.assertEqual(sorted(os.listdir(self.cwd)), ["out.wav"])
        with open(target, "rb") as f:
            self.assertEqual(f.read(), old)


class Playback(Scratch):
    """Speech through the private null sink of tests/gui/with-pulse.sh,
    recorded from its monitor."""

    def setUp(self):
        super().setUp()
        if "PULSE_SERVER" not in os.environ:
            self.skipTest("no private sound server (run inside tests/gui/with-pulse.sh)")
        self.env["PULSE_SERVER"] = os.environ["PULSE_SERVER"]
        self.recording = os.path.join(self.cwd, "monitor.raw")
        self.recorder = subprocess.Popen(
            ["parec", "-d", "vantrel_null.monitor", "--format=s16le", "--rate=44100", "--channels=1", "--raw",
             "--latency-msec=20", self.recording], env=self.env, stderr=subprocess.DEVNULL)
        time.sleep(0.3)

    def tearDown(self):
        self.recorder.kill()
        self.recorder.wait()
        super().tearDown()

    def recorded(self):
        """The samples the sink has played so far."""
        time.sleep(0.3)  # what the recorder still holds
        with open(self.recording, "rb") as f:
            data = f.read()
        return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])

    def our_streams(self):
        out = subprocess.run(["pactl", "list", "sink-inputs"], env=self.env, capture_output=True,
                             check=True).stdout.decode()
        return out.count('application.name = "vantrel"')

    def wait_for(self, condition, what):
        deadline = time.monotonic() + HANG
        while not condition():
            if time.monotonic() > deadline:
                self.fail("no " + what)
            time.sleep(0.02)

    def streamed(self, text):
        """The samples of text as a pipe is given them."""
        streamed = self.audio(["--say", text, "--out", "-", "--raw"])
        return struct.unpack("<%dh" % (len(streamed) // 2), streamed)

    def assert_heard_whole(self, expected):
        """The recording holds the sounding part of expected, unbroken."""
        # the sink mixes in silence from the keep-alive stream: the words
        # come through unchanged
        got = self.recorded()
        first = next(i for i, s in enumerate(expected) if s)
        start = next(i for i, s in enumerate(got) if s)
        span = expected[first:len(expected) - 1]
        self.assertGreater(len(got) - start, len(span))
        worst = max(abs(a - b) for a, b in zip(span, got[start:start + len(span)]))
        self.assertLessEqual(worst, 1)

    def test_plays_what_is_rendered(self):
        # what the sound server is given is what a pipe is given: the live
        # rendering in the reading for listeners
        text = "Hello from the null sink. It plays what a pipe would have."
        expected = self.streamed(text)
        p = subprocess.Popen([EXE, "--say", text], cwd=self.cwd, env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        self.wait_for(lambda: self.our_streams() == 1 or p.poll() is not None, "sink input")
        out, err = p.communicate(timeout=HANG)
        self.assertEqual((p.returncode, out, err), (0, b"", b""))
        self.assertEqual(self.our_streams(), 0)
        self.assert_heard_whole(expected)

    def test_plays_on_while_the_program_is_held_up(self):
        # a busy machine may give the program no time for a moment: what the
        # sound server holds carries the speech over it
        text = "A busy machine stopped me for a moment. The sound server played on, and nothing was lost."
        expected = self.streamed(text)
        p = subprocess.Popen([EXE, "--say", text], cwd=self.cwd, env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        self.wait_for(lambda: any(self.recorded()) or p.poll() is not None, "audio")
        time.sleep(0.5)
        p.send_signal(signal.SIGSTOP)
        time.sleep(HELD_UP)
        p.send_signal(signal.SIGCONT)
        out, err = p.communicate(timeout=HANG)
        self.assertEqual((p.returncode, out, err), (0, b"", b""))
        self.assert_heard_whole(expected)

    def test_each_line_is_played_before_the_pipe_closes(self):
        p = subprocess.Popen([EXE, "--say-file", "-", "--lines"], cwd=self.cwd, env=self.env,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            p.stdin.write(b"A line from the log.\n")
            p.stdin.flush()
            self.wait_for(lambda: any(self.recorded()), "audio while the pipe is open")
            self.assertIsNone(p.poll())
            p.stdin.close()
            self.assertEqual(p.wait(HANG), 0)
        finally:
            p.kill()
            p.wait()
            p.stdout.close()
            p.stderr.close()

    def test_interrupt_stops_at_once(self):
        text = "This sentence is read again and again until someone stops it. " * 40
        p = subprocess.Popen([EXE, "--say", text], cwd=self.cwd, env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        self.wait_for(lambda: any(self.recorded()), "audio")
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(timeout=HANG)
        self.assertEqual((p.returncode, out, err), (-signal.SIGINT, b"", b""))
        self.assertEqual(self.our_streams(), 0)
        # nothing more is heard: the recording ends in silence
        heard = len(self.recorded())
        time.sleep(0.5)
        after = self.recorded()[heard:]
        self.assertFalse(any(after), "audio went on after the interrupt")


if __name__ == "__main__":
    sys.exit(runner.main())
