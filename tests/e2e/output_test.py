#!/usr/bin/env python3
"""The files --render and --snapshot write, under the faults a careless
script or a hostile user brings: kills in the middle of a write, two
writers at once, standard output as the target, paths that are not UTF-8
or hold control characters, symbolic links, FIFOs. An existing file keeps
its old content unless the whole new one is in place, and nothing else is
ever left in the folder."""
import os
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

import runner
from faults import signal_while_writing

EXE = None
SENTENCE = "The quick brown fox jumps over a lazy dog. "
# Long enough that writing it takes a while: about 80 s of audio, 7 MB.
LONG = SENTENCE * 20
# Longer still, so that an old file is never extended by the new one.
OTHER_LONG = "Pack my box with five dozen liquor jugs. " * 30


class OutputFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = self.dir.name
        self.env = dict(os.environ, HOME=self.cwd, XDG_CONFIG_HOME=self.cwd, XDG_RUNTIME_DIR=self.cwd)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        self.out = os.path.join(self.cwd, "out")
        os.mkdir(self.out)
        self.renders = {}

    def tearDown(self):
        self.dir.cleanup()

    def start(self, args, **options):
        options.setdefault("stdout", subprocess.PIPE)
        options.setdefault("stderr", subprocess.PIPE)
        return subprocess.Popen([EXE] + args, cwd=self.cwd, env=self.env, **options)

    def run_program(self, args, **options):
        p = self.start(args, **options)
        out, err = p.communicate(timeout=300)
        return p.returncode, out, err

    def render(self, text):
        """The WAV the program writes for text to a fresh path of its own."""
        if text not in self.renders:
            path = os.path.join(self.cwd, "expected-%d.wav" % len(self.renders))
            status, out, _ = self.run_program(["--render", text, path])
            self.assertEqual(status, 0, out)
            with open(path, "rb") as f:
                self.renders[text] = f.read()
            os.unlink(path)
        return self.renders[text]

    def contents(self, folder=None):
        folder = folder or self.out
        found = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                found[name] = f.read()
        return found

    def assertHolds(self, expected, folder=None):
        """folder holds exactly expected ({name: bytes}), compared without
        dumping megabytes into the failure message."""
        found = self.contents(folder)
        self.assertEqual(sorted(found), sorted(expected), "files in the folder")
        for name, content in expected.items():
            self.assertTrue(found[name] == content, "%s: %d bytes, not the %d expected"
                            % (name, len(found[name]), len(content)))

    def test_a_kill_in_the_middle_of_the_write_keeps_the_old_file(self):
        old = self.render(OTHER_LONG)
        target = os.path.join(self.out, "out.wav")

        def killed_by_the_file_size_limit():
            # The kernel kills the writer with SIGXFSZ at the first byte past
            # 1 MB; no handler runs, just as for SIGKILL.
            limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
            p = self.start(["--render", LONG, target], preexec_fn=limit)
            p.communicate(timeout=300)
            return p.returncode == -signal.SIGXFSZ

        def killed_while_a_file_is_open():
            p = self.start(["--render", LONG, target])
            caught = signal_while_writing(p, self.out, signal.SIGKILL)
            p.communicate(timeout=300)
            return caught and p.returncode == -signal.SIGKILL

        for kill in (killed_by_the_file_size_limit, killed_while_a_file_is_open):
            with self.subTest(kill.__name__):
                with open(target, "wb") as f:
                    f.write(old)
                self.assertTrue(kill(), "the writer was not killed while writing")
                self.assertHolds({"out.wav": old})

    def test_concurrent_renders_leave_one_complete_render(self):
        long_wav, short_wav = self.render(LONG), self.render("Hello there.")
        target = os.path.join(self.out, "out.wav")
        # One writer held in the middle of its write while another writes
        # the same path from start to end; then the first goes on.
        held = self.start(["--render", LONG, target])
        self.assertTrue(signal_while_writing(held, self.out, signal.SIGSTOP), "the first writer was not caught")
        try:
            status, out, _ = self.run_program(["--render", "Hello there.", target])
            self.assertEqual(status, 0, out)
        finally:
            os.kill(held.pid, signal.SIGCONT)
        out, _ = held.communicate(timeout=300)
        self.assertEqual(held.returncode, 0, out)
        self.assertHolds({"out.wav": long_wav})

        # Four writers let loose at once: the last complete one wins.
        texts = [LONG, "Hello there.", LONG, "Hello there."]
        for p in [self.start(["--render", text, target]) for text in texts]:
            p.communicate(timeout=300)
            self.assertEqual(p.returncode, 0)
        self.assertIn(self.contents()["out.wav"], (long_wav, short_wav), "a mixture of two renders")
        self.assertEqual(os.listdir(self.out), ["out.wav"])

    def test_standard_output_as_the_target(self):
        wav = self.render("Hello, world.")
        captured = os.path.join(self.cwd, "captured")
        for path in ("/dev/stdout", "/proc/self/fd/1", "/dev/fd/1"):
            with self.subTest(path=path):
                # redirected to a file: the WAV alone, no summary over it
                with open(captured, "wb") as f:
                    status, _, err = self.run_program(["--render", "Hello, world.", path], stdout=f)
                self.assertEqual((status, err), (0, b""))
                with open(captured, "rb") as f:
                    self.assertTrue(f.read() == wav, "standard output is not the WAV alone")
                # a pipe
                status, out, err = self.run_program(["--render", "Hello, world.", path])
                self.assertEqual((status, err), (0, b""))
                self.assertTrue(out == wav, "standard output is not the WAV alone")
        # appending, as the shell's >> asks
        with open(captured, "wb") as f:
            f.write(b"before\n")
        with open(captured, "ab") as f:
            self.assertEqual(self.run_program(["--render", "Hello, world.", "/dev/stdout"], stdout=f)[0], 0)
        with open(captured, "rb") as f:
            self.assertTrue(f.read() == b"before\n" + wav)
        # the file standard output goes to, named by its own path
        with open(captured, "wb") as f:
            self.assertEqual(self.run_program(["--render", "Hello, world.", captured], stdout=f)[0], 0)
        with open(captured, "rb") as f:
            self.assertTrue(f.read() == wav)
        # errors still reach the user, on standard error
        with open("/dev/full", "wb") as full:
            status, out, err = self.run_program(["--render", "hi", "/dev/stdout"], stdout=full)
        self.assertEqual(status, 1)
        self.assertEqual(err, b"error: /dev/stdout: No space left on device\n")

    def test_snapshot_to_standard_output(self):
        shot = os.path.join(self.cwd, "shot.png")
        status, out, _ = self.run_program(["--snapshot", shot, "--text", "Hello."])
        self.assertEqual((status, out), (0, b"wrote %s (1240x880)\n" % shot.encode()))
        with open(shot, "rb") as f:
            png = f.read()
        status, out, err = self.run_program(["--snapshot", "/dev/stdout", "--text", "Hello."])
        self.assertEqual((status, err), (0, b""))
        self.assertTrue(out == png, "standard output is not the PNG alone")

    def test_paths_are_bytes(self):
        wav = self.render("Hello.")
        unrelated = "\ufffd.wav".encode()  # what the old clean-up turned b"\xe9.wav" into
        with open(os.path.join(self.out, unrelated.decode()), "wb") as f:
            f.write(b"unrelated")
        latin1 = os.path.join(self.out.encode(), b"caf\xe9")
        os.mkdir(latin1)
        cases = [(b"out/\xe9.wav", b"out/\\xE9.wav"), (b"out/caf\xe9/x.wav", b"out/caf\\xE9/x.wav"),
                 ("out/naïve ☃.wav".encode(), "out/naïve ☃.wav".encode())]
        for path, shown in cases:
            with self.subTest(path=path):
                status, out, err = self.run_program(["--render", "Hello.", path])
                self.assertEqual((status, err), (0, b""))
                self.assertTrue(out.startswith(b"wrote " + shown + b"  dur="), out)
                with open(os.path.join(self.cwd.encode(), path), "rb") as f:
                    self.assertTrue(f.read() == wav)
        with open(os.path.join(self.out.encode(), unrelated), "rb") as f:
            self.assertEqual(f.read(), b"unrelated")
        status, out, _ = self.run_program(["--snapshot", b"out/caf\xe9/s.png", "--text", "Hi."])
        self.assertEqual((status, out), (0, b"wrote out/caf\\xE9/s.png (1240x880)\n"))
        self.assertTrue(os.path.isfile(os.path.join(latin1, b"s.png")))

    def test_messages_name_the_path_and_escape_control_characters(self):
        status, out, _ = self.run_program(["--render", "Hi.", "out/a\nwrote b.wav"])
        self.assertEqual(status, 0)
        self.assertEqual(out.count(b"\n"), 1, out)
        self.assertTrue(out.startswith(b"wrote out/a\\x0Awrote b.wav  dur="), out)
        self.assertTrue(os.path.isfile(os.path.join(self.out, "a\nwrote b.wav")))
        for mode in (["--render", "Hi."], ["--snapshot"]):
            with self.subTest(mode=mode[0]):
                status, out, _ = self.run_program(mode + ["missing\x1b[2J\x7f\u0085/x"])
                self.assertEqual(status, 1)
                self.assertEqual(out, b"error: missing\\x1B[2J\\x7F\\xC2\\x85/x: No such file or directory\n")

    def test_symbolic_links_are_followed(self):
        wav = self.render("Hello.")
        os.mkdir(os.path.join(self.out, "real"))
        os.symlink("real/target.wav", os.path.join(self.out, "dangling.wav"))
        os.symlink("../real/kept.wav", os.path.join(self.out, "real", "hop.wav"))
        os.symlink("real/hop.wav", os.path.join(self.out, "chain.wav"))
        kept = os.path.join(self.out, "real", "kept.wav")
        with open(kept, "wb") as f:
            f.write(b"old content")
        os.chmod(kept, 0o640)
        for link, target in (("dangling.wav", "real/target.wav"), ("chain.wav", "real/kept.wav")):
            with self.subTest(link=link):
                status, out, _ = self.run_program(["--render", "Hello.", "out/" + link])
                self.assertEqual(status, 0, out)
                self.assertTrue(os.path.islink(os.path.join(self.out, link)))
                with open(os.path.join(self.out, target), "rb") as f:
                    self.assertTrue(f.read() == wav)
        self.assertEqual(stat.S_IMODE(os.stat(kept).st_mode), 0o640, "the old file's permissions")
        self.assertEqual(sorted(os.listdir(os.path.join(self.out, "real"))), ["hop.wav", "kept.wav", "target.wav"])
        # the snapshot behaves alike
        os.symlink("real/shot.png", os.path.join(self.out, "shot.png"))
        status, out, _ = self.run_program(["--snapshot", "out/shot.png", "--text", "Hi."])
        self.assertEqual((status, out), (0, b"wrote out/shot.png (1240x880)\n"))
        self.assertTrue(os.path.islink(os.path.join(self.out, "shot.png")))
        self.assertTrue(os.path.isfile(os.path.join(self.out, "real", "shot.png")))

    def test_a_fifo_is_written_in_order(self):
        wav = self.render(LONG)
        fifo = os.path.join(self.out, "pipe")
        os.mkfifo(fifo)
        received = []

        def read_all():
            with open(fifo, "rb") as f:
                received.append(f.read())

        reader = threading.Thread(target=read_all)
        reader.start()
        status, out, _ = self.run_program(["--render", LONG, fifo])
        reader.join(60)
        self.assertEqual(status, 0, out)
        self.assertTrue(received and received[0] == wav, "the FIFO did not carry the WAV in order")
        self.assertEqual(os.listdir(self.out), ["pipe"])


if __name__ == "__main__":
    sys.exit(runner.main())
