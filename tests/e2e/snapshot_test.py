#!/usr/bin/env python3
"""--snapshot of the built vantrel on a machine without any display: the PNG
it writes, the line it prints, and the preferences it must leave alone."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

EXE = None
PREFERENCES = b"[General]\nlastText=Text from an earlier run.\n"


def tree(root):
    """Every file under root with its bytes."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


class Snapshot(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.home = self.dir.name
        self.config = os.path.join(self.home, "config")
        os.makedirs(os.path.join(self.config, "vantrel"))
        with open(os.path.join(self.config, "vantrel", "vantrel.conf"), "wb") as f:
            f.write(PREFERENCES)

    def tearDown(self):
        self.dir.cleanup()

    def run_snapshot(self, args):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.home)
        before = tree(self.config)
        r = subprocess.run([EXE, "--snapshot"] + args, cwd=self.home, env=env,
                           capture_output=True, timeout=120)
        self.assertEqual(r.stderr, b"", "nothing may reach standard error")
        self.assertEqual(tree(self.config), before, "the preferences must stay untouched")
        return r

    def test_writes_the_window_as_png(self):
        r = self.run_snapshot(["shot.png", "--text", "Testing one two three.", "--preset", "deep thought"])
        self.assertEqual(r.stdout, b"wrote shot.png (1240x880)\n")
        self.assertEqual(r.returncode, 0)
        with open(os.path.join(self.home, "shot.png"), "rb") as f:
            png = f.read()
        self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
        length, kind, width, height = struct.unpack(">I4sII", png[8:24])
        self.assertEqual(kind, b"IHDR")
        self.assertEqual((width, height), (1240, 880))

    def test_unwritable_path_fails(self):
        r = self.run_snapshot(["missing/shot.png"])
        self.assertTrue(r.stdout.startswith(b"error: "), r.stdout)
        self.assertEqual(r.stdout.count(b"\n"), 1)
        self.assertEqual(r.returncode, 1)


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
