#!/usr/bin/env python3
"""The C library as another program's developer meets it: `cmake --install`
into a staged prefix, which is then moved (the tree must not care where it
lies), and examples/speak.c built with nothing but
`cc example.c $(pkg-config --cflags --libs vantrel)` and PKG_CONFIG_PATH
pointing into the tree (and, in a sanitizer build, EXAMPLE_CFLAGS, the
sanitizer's own flags, which its library needs). The example's WAV must be the golden render of its
text, its word lines those of the text."""
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import golden

BUILD = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEXT = "Hello, world."


def golden_sha256(text):
    for case in golden.load_cases():
        if case["args"][1] == text and case["args"][4] == "CLASSIC":
            return case["wav_sha256"]
    raise LookupError(text)


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        staged = os.path.join(cls.tmp.name, "staged")
        r = subprocess.run(["cmake", "--install", BUILD, "--prefix", staged], capture_output=True, timeout=600)
        assert r.returncode == 0, r.stdout.decode() + r.stderr.decode()
        cls.prefix = os.path.join(cls.tmp.name, "moved", "elsewhere")
        os.makedirs(os.path.dirname(cls.prefix))
        shutil.move(staged, cls.prefix)
        cls.work = os.path.join(cls.tmp.name, "work")
        os.mkdir(cls.work)
        shutil.copy(os.path.join(ROOT, "examples", "speak.c"), os.path.join(cls.work, "example.c"))
        pcs = glob.glob(os.path.join(cls.prefix, "**", "vantrel.pc"), recursive=True)
        assert len(pcs) == 1, pcs
        env = {k: v for k, v in os.environ.items() if not k.startswith("PKG_CONFIG")}
        env.update(PKG_CONFIG_PATH=os.path.dirname(pcs[0]), HOME=cls.work, XDG_CONFIG_HOME=cls.work)
        cls.env = env

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def sh(self, script, env=None):
        r = subprocess.run(["sh", "-c", script], cwd=self.work, env=env or self.env, capture_output=True,
                           timeout=300)
        self.assertEqual(r.returncode, 0, r.stdout.decode() + r.stderr.decode())
        return r.stdout.decode()

    def test_pc_file_finds_the_moved_tree(self):
        libdir = self.sh("pkg-config --variable=libdir vantrel").strip()
        self.assertEqual(os.path.realpath(libdir),
                         os.path.realpath(os.path.dirname(glob.glob(os.path.join(self.prefix, "**", "libvantrel.so.1"),
                                                                    recursive=True)[0])))
        self.assertIn(os.path.realpath(self.prefix), os.path.realpath(
            self.sh("pkg-config --cflags vantrel").strip()[2:]))

    def check_example(self, run_prefix, name):
        out = self.sh(run_prefix + "./%s '%s' out-%s.wav" % (name, TEXT, name))
        with open(os.path.join(self.work, "out-%s.wav" % name), "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), golden_sha256(TEXT))
        lines = out.splitlines()
        self.assertEqual([line.split(" ", 1)[1].strip(",.") for line in lines], ["Hello", "world"])
        times = [float(line.split("s ", 1)[0]) for line in lines]
        self.assertTrue(0 < times[0] < times[1] < 1.6, times)

    def test_example_with_the_library_path(self):
        self.sh("cc $EXAMPLE_CFLAGS example.c $(pkg-config --cflags --libs vantrel) -o speak")
        self.check_example('LD_LIBRARY_PATH="$(pkg-config --variable=libdir vantrel)" ', "speak")

    def test_example_says_why_a_voice_is_refused(self):
        self.sh("cc $EXAMPLE_CFLAGS example.c $(pkg-config --cflags --libs vantrel) -o speak-voice")
        r = subprocess.run(["sh", "-c", 'LD_LIBRARY_PATH="$(pkg-config --variable=libdir vantrel)" '
                            "./speak-voice 'Hi.' out-voice.wav 'no such voice'"],
                           cwd=self.work, env=self.env, capture_output=True, timeout=300)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (1, b"", b"no such voice: unknown voice\n"))
        self.assertFalse(os.path.exists(os.path.join(self.work, "out-voice.wav")))

    def test_example_with_an_rpath(self):
        self.sh('cc $EXAMPLE_CFLAGS example.c $(pkg-config --cflags --libs vantrel) -Wl,-rpath,"$(pkg-config --variable=libdir vantrel)"'
                " -o speak-rpath")
        self.check_example("", "speak-rpath")


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(1 if result.failures or result.errors or not result.testsRun else 0)
