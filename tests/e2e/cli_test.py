#!/usr/bin/env python3
"""Command-line behaviour of the built vantrel: dispatch order, flag values,
presets, render errors, help and version, arguments that are not UTF-8, and
standard output that fails."""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

import runner
from faults import check_failed_writes

EXE = None
STOCK = ("CLASSIC, DEEP THOUGHT, SPRITE, MODULATED, TRANSFORMER, INVADER, "
         "ORACLE, MICRO, HARMONIZER, CHOIR, WHISPER, DRONE")


def run(args, cwd, exe=True):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(HOME=cwd, XDG_CONFIG_HOME=cwd, XDG_RUNTIME_DIR=cwd, QT_QPA_PLATFORM="")
    return subprocess.run(([EXE] if exe else []) + args, cwd=cwd, env=env, capture_output=True, timeout=120)


class Scratch(unittest.TestCase):
    """Each case runs in a scratch folder of its own."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = self.dir.name

    def tearDown(self):
        self.dir.cleanup()


class Cli(Scratch):
    def out(self, args, status=0):
        r = run(args, self.cwd)
        self.assertEqual(r.stderr, b"", "nothing may reach standard error")
        self.assertEqual(r.returncode, status, r.stdout)
        return r.stdout.decode("utf-8")

    def exists(self, name):
        return os.path.exists(os.path.join(self.cwd, name))

    def test_dispatch_order(self):
        # --phonemes last has no text: render mode runs.
        out = self.out(["--render", "hi", "a.wav", "--phonemes"])
        self.assertTrue(out.startswith("wrote a.wav  dur="), out)
        self.assertTrue(self.exists("a.wav"))
        # --phonemes wins over --render wherever it stands; no file is written.
        self.assertEqual(self.out(["--render", "hi", "b.wav", "--phonemes", "hello"]), "HH EH L OW [.]\n")
        self.assertFalse(self.exists("b.wav"))
        # a flag's value is positional, even when it looks like a flag
        self.assertEqual(self.out(["--phonemes", "--render", "x", "c.wav"]), self.out(["--phonemes", "render"]))
        self.assertFalse(self.exists("c.wav"))
        # only the first --phonemes counts
        self.assertEqual(self.out(["--phonemes", "a", "--phonemes", "hello"]), "AX [.]\n")
        # --render wins over --snapshot
        self.assertTrue(self.out(["--snapshot", "s.png", "--render", "hi", "d.wav"]).startswith("wrote d.wav"))
        self.assertFalse(self.exists("s.png"))

    def test_phoneme_mode_edges(self):
        self.assertEqual(self.out(["--phonemes", ""]), "")
        self.assertEqual(self.out(["--phonemes", "?!,"]), "")
        self.assertEqual(self.out(["--phonemes", "'"]), " [.]\n")
        self.assertEqual(self.out(["--phonemes", "Hi there. Why?"]), "HH IH _ DH EH R [.]\nW AY [?]\n")

    def test_flags_without_values_fall_through_to_the_window(self):
        # No display here: the window cannot open and says so on standard
        # error, naming every mode that needs none, status 1.
        for args in (["--render", "only-text"], ["--snapshot"], ["--phonemes"], []):
            r = run(args, self.cwd)
            self.assertEqual((r.returncode, r.stdout), (1, b""), args)
            self.assertTrue(r.stderr.startswith(b"error: no display"), r.stderr)
            self.assertTrue(r.stderr.endswith(b"the headless modes --phonemes, --render, --snapshot, --say, "
                                              b"--say-file and --voices need none\n"), r.stderr)

    def test_presets(self):
        for name in ("classic", "Classic", "deep thought", "wHiSpEr"):
            self.assertTrue(self.out(["--render", "hi", "p.wav", "--preset", name]).startswith("wrote p.wav"), name)
        # first --preset wins; a first one without a value means the default voice
        self.assertTrue(self.out(["--render", "hi", "p.wav", "--preset", "choir", "--preset", "nope"]).startswith("wrote"))
        default = self.out(["--render", "hi", "q.wav"])
        self.assertEqual(self.out(["--render", "hi", "q.wav", "--preset"]), default)
        cases = [(" classic", " CLASSIC"), ("classic ", "CLASSIC "), ("robot", "ROBOT"), ("straße", "STRASSE")]
        for value, shown in cases:
            out = self.out(["--render", "hi", "u.wav", "--preset", value], status=1)
            self.assertEqual(out, "unknown preset %s; available: %s\n" % (shown, STOCK))
            self.assertFalse(self.exists("u.wav"))

    def test_render_summary_and_file(self):
        out = self.out(["--render", "Hello, world.", "w.wav"])
        self.assertEqual(out, "wrote w.wav  dur=1.59s peak=0.950 rms=0.1916\n")
        self.assertEqual(os.path.getsize(os.path.join(self.cwd, "w.wav")), 44 + 2 * 70296)
        # an empty text still renders 0.2 s of silence
        self.assertEqual(self.out(["--render", "", "e.wav"]), "wrote e.wav  dur=0.20s peak=0.000 rms=0.0000\n")

    def test_help_and_version(self):
        self.assertEqual(self.out(["--version"]), "vantrel 1.3.0\n")
        self.assertIn("--render TEXT PATH", self.out(["--help"]))
        # they only stand in for the window: the modes keep their meaning
        self.assertEqual(self.out(["--phonemes", "a", "--version"]), "AX [.]\n")

    def test_arguments_that_are_not_utf8(self):
        r = subprocess.run([EXE, "--phonemes", b"caf\xe9 \xff\xfe ok"], capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, b"")
        self.assertTrue(r.stdout.endswith(b"[.]\n"), r.stdout)
        # a text that is not UTF-8 still renders; a preset name that is not
        # UTF-8 is unknown, shown with its bad bytes replaced
        out = self.out(["--render", b"caf\xe9 \xff\xfe ok", "t.wav"])
        self.assertTrue(out.startswith("wrote t.wav  dur="), out)
        self.assertTrue(self.exists("t.wav"))
        out = self.out(["--render", "hi", "p.wav", "--preset", b"cl\xe1ssic\xff"], status=1)
        self.assertEqual(out, "unknown preset CL\ufffdSSIC\ufffd; available: %s\n" % STOCK)
        self.assertFalse(self.exists("p.wav"))


class CliFaults(Scratch):
    """Write failures; some need root to set up and are skipped without it."""

    def test_render_write_failures(self):
        check_failed_writes(self, self.cwd, lambda path, prefix: run(
            prefix + [EXE, "--render", "hello there, how are you today", path], self.cwd, exe=False), "stdout")

    def test_full_disk_keeps_an_existing_file(self):
        # A 16 KiB file system holding a file of 8 KiB: the new WAV does not
        # fit, so the write must fail before any old byte is replaced.
        disk = os.path.join(self.cwd, "small")
        os.mkdir(disk)
        script = ('mount -t tmpfs -o size=16k tmpfs small && head -c 8192 /dev/urandom > small/out.wav '
                  '&& cp small/out.wav before && "$@"; status=$?; cmp -s before small/out.wav || echo changed; '
                  'exit $status')
        r = run(["unshare", "-m", "sh", "-c", script, "sh", EXE, "--render", "hello there, how are you", "small/out.wav"],
                self.cwd, exe=False)
        if b"mount" in r.stderr or b"unshare" in r.stderr:
            self.skipTest("this machine cannot mount a small file system")
        self.assertEqual((r.returncode, r.stderr), (1, b""))
        self.assertEqual(r.stdout, b"error: small/out.wav: No space left on device\n")


class StandardOutput(Scratch):
    """Standard output that cannot take what is written: a failure (status 1,
    the reason on standard error), except a reader that went away, which
    ends the run quietly."""

    def run_with_stdout(self, args, stdout, **options):
        r = subprocess.run([EXE] + args, cwd=self.cwd, stdout=stdout, stderr=subprocess.PIPE,
                           env=dict(os.environ, HOME=self.cwd, XDG_CONFIG_HOME=self.cwd), timeout=120, **options)
        return r.returncode, r.stderr.decode()

    def test_failed_writes_are_failures(self):
        cases = [(["--phonemes", "hello"], "No space left on device"), (["--help"], "No space left on device"),
                 (["--version"], "No space left on device"), (["--render", "hi", "out.wav"], "No space left on device")]
        with open("/dev/full", "wb") as full:
            for args, reason in cases:
                with self.subTest(args=args):
                    status, err = self.run_with_stdout(args, full)
                    self.assertEqual((status, err), (1, "error: cannot write to standard output: %s\n" % reason))
        # the render itself succeeded: its file is complete
        with open(os.path.join(self.cwd, "out.wav"), "rb") as f:
            wav = f.read()
        self.assertEqual(struct.unpack("<I", wav[40:44])[0], len(wav) - 44)

    def test_closed_standard_output(self):
        for args in (["--phonemes", "hello"], ["--version"], ["--help"]):
            with self.subTest(args=args):
                # the shell's >&-: descriptor 1 is not open at all
                status, err = self.run_with_stdout(args, None, preexec_fn=lambda: os.close(1))
                self.assertEqual((status, err), (1, "error: cannot write to standard output: Bad file descriptor\n"))

    def test_closed_pipe_ends_quietly(self):
        text = "Hello there, how are you? " * 4000  # far more than a pipe holds
        for ignored in (False, True):
            with self.subTest(sigpipe_ignored=ignored):
                read_end, write_end = os.pipe()
                os.close(read_end)
                setup = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None
                status, err = self.run_with_stdout(["--phonemes", text], write_end, preexec_fn=setup)
                os.close(write_end)
                self.assertEqual(err, "")
                self.assertEqual(status, 1 if ignored else -signal.SIGPIPE)


if __name__ == "__main__":
    sys.exit(runner.main())
