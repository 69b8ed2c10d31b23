#!/usr/bin/env python3
"""The largest texts the command line carries: the longest single argument
the kernel passes, a long render and the memory it takes, a text beyond
what one rendering may hold, and running out of memory."""
import json
import os
import resource
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import runner

EXE = None
# MAX_ARG_STRLEN: one argument may hold 128 KiB, its terminating NUL included.
LONGEST_ARGUMENT = 128 * 1024 - 1
SENTENCE = "The quick brown fox jumps over a lazy dog."
PROSE = ("Vantrel reads ordinary English prose aloud, one clause after another, "
         "with numbers like 1999 read out and acronyms such as NASA spelled. ")


def longest_text():
    """SENTENCE as often as the longest argument holds it, padded with blanks."""
    count = LONGEST_ARGUMENT // (len(SENTENCE) + 1)
    text = " ".join([SENTENCE] * count)
    return text + " " * (LONGEST_ARGUMENT - len(text)), count


def run(args, cwd):
    return subprocess.run([EXE] + args, cwd=cwd, env=dict(os.environ, HOME=cwd, XDG_CONFIG_HOME=cwd),
                          capture_output=True, timeout=600)


def run_measured(args, cwd):
    """Runs the program from a fresh wrapper process, so that the wrapper's
    children are the program alone; returns status, stdout, stderr and the
    program's peak resident memory in bytes."""
    wrapper = ("import json, resource, subprocess, sys\n"
               "r = subprocess.run(sys.argv[1:], capture_output=True)\n"
               "peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024\n"
               "print(json.dumps([r.returncode, r.stdout.decode(), r.stderr.decode(), peak]))\n")
    r = subprocess.run([sys.executable, "-c", wrapper, EXE] + args, cwd=cwd, capture_output=True,
                       timeout=600, check=True)
    return json.loads(r.stdout)


class Limits(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def test_longest_argument_is_transcribed_whole(self):
        text, count = longest_text()
        self.assertEqual(len(text.encode()), LONGEST_ARGUMENT)
        one = run(["--phonemes", SENTENCE], self.cwd)
        self.assertEqual(one.returncode, 0)
        r = run(["--phonemes", text], self.cwd)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertTrue(r.stdout == one.stdout * count, "not %d copies of %r" % (count, one.stdout))

    def test_long_render_stays_within_its_memory(self):
        text = (PROSE * (30000 // len(PROSE) + 1))[:30000]
        status, out, err, peak = run_measured(["--render", text, "long.wav"], self.cwd)
        self.assertEqual((status, err), (0, ""), out)
        self.assertTrue(out.startswith("wrote long.wav  dur="), out)
        with open(os.path.join(self.cwd, "long.wav"), "rb") as f:
            header = f.read(44)
            f.seek(0, os.SEEK_END)
            size = f.tell()
        samples = struct.unpack("<I", header[40:44])[0] // 2
        self.assertEqual(size, 44 + 2 * samples)
        self.assertGreater(samples, 30 * 60 * 44100, "30 KB of prose last more than half an hour")
        limit = 16 * samples + 40 * 1000 * 1000
        self.assertLessEqual(peak, limit, "peak %.0f MB, allowed %.0f MB" % (peak / 1e6, limit / 1e6))

    def test_text_beyond_an_hour_is_refused(self):
        r = run(["--render", longest_text()[0], "long.wav"], self.cwd)
        self.assertEqual(r.stdout, b"error: the text is too long: one rendering is limited to 60 minutes of audio\n")
        self.assertEqual((r.returncode, r.stderr), (1, b""))
        self.assertEqual(os.listdir(self.cwd), [])


class OutOfMemory(unittest.TestCase):
    """Every mode that synthesises, run out of address space mid-work: one
    line "error: out of memory" where the mode prints its errors, status 1,
    and no file left behind. The limit is what the program holds at rest
    plus a margin far below what the work needs."""

    def setUp(self):
        libraries = subprocess.run(["ldd", EXE], capture_output=True, text=True).stdout
        if "libasan" in libraries or "libtsan" in libraries:
            self.skipTest("a sanitizer reserves more address space than any limit leaves")
        self.dir = tempfile.TemporaryDirectory()
        self.cwd = self.dir.name
        self.at_rest = self.address_space_at_rest()

    def tearDown(self):
        self.dir.cleanup()

    def address_space_at_rest(self):
        """The program's address space once started, waiting for its input."""
        p = subprocess.Popen([EXE, "--say-file", "-", "--out", "-"], cwd=self.cwd, stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(600):
                with open("/proc/%d/wchan" % p.pid) as f:
                    if "pipe" in f.read():
                        break
                time.sleep(0.05)
            with open("/proc/%d/status" % p.pid) as f:
                return next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))
        finally:
            p.stdin.close()
            p.wait(60)

    def run_limited(self, args, margin, stdin=None):
        limit = self.at_rest + margin
        return subprocess.run([EXE] + args, cwd=self.cwd, input=stdin, capture_output=True, timeout=600,
                              env=dict(os.environ, HOME=self.cwd, XDG_CONFIG_HOME=self.cwd),
                              preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))

    def test_every_mode_reports_it_and_leaves_no_file(self):
        paragraph = (PROSE * (4000 // len(PROSE)))  # one utterance of about 4 KB: some 200 MB to render
        long_text = (PROSE * (30000 // len(PROSE) + 1))[:30000]  # well over a gigabyte at once
        mb = 1000 * 1000
        cases = [
            (["--render", long_text, "out.wav"], None, 200 * mb, "stdout"),
            (["--say", paragraph, "--out", "out.wav"], None, 60 * mb, "stderr"),
            (["--say-file", "-", "--out", "out.wav"], paragraph.encode(), 60 * mb, "stderr"),
            (["--say-file", "-", "--out", "-", "--raw", "--exact"], paragraph.encode(), 60 * mb, "stderr"),
        ]
        for args, stdin, margin, stream in cases:
            with self.subTest(args=[a[:20] for a in args]):
                r = self.run_limited(args, margin, stdin)
                self.assertEqual(r.returncode, 1, r.stderr[-300:])
                message = r.stdout if stream == "stdout" else r.stderr
                self.assertEqual(message, b"error: out of memory\n")
                if stream == "stdout":
                    self.assertEqual(r.stderr, b"")
                self.assertEqual(os.listdir(self.cwd), [])
        # Rendered live, the same paragraph needs a few blocks of memory, not the utterance's.
        r = self.run_limited(["--say-file", "-", "--out", "-", "--raw"], 60 * mb, paragraph.encode())
        self.assertEqual((r.returncode, r.stderr), (0, b""))


if __name__ == "__main__":
    sys.exit(runner.main())
