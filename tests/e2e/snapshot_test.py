#!/usr/bin/env python3
"""--snapshot of the built vantrel on a machine without any display: the PNG
it writes, the line it prints, and the preferences it must leave alone."""
import glob
import os
import struct
import subprocess
import sys
import tempfile
import unittest

from faults import failing_writes, walk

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

    def run_snapshot(self, args, prefix=(), env=None):
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env = dict(base, **(env or {}))
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.home)
        before = tree(self.config)
        r = subprocess.run(list(prefix) + [EXE, "--snapshot"] + args, cwd=self.home, env=env,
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

    def fontconfig(self, name, folders):
        """A private fontconfig setup with the system's rules and only the
        given font folders; returns the environment to run under it."""
        conf = os.path.join(self.home, name + ".conf")
        with open(conf, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                    + "".join("<dir>%s</dir>\n" % folder for folder in folders)
                    + "<cachedir>%s</cachedir>\n" % os.path.join(self.home, name + "-cache")
                    + "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n")
        return {"FONTCONFIG_FILE": conf}

    def test_same_picture_whatever_monospace_means(self):
        # Noto Sans Mono takes over the generic "monospace" where it is
        # installed; the window names its face and must not change with it.
        noto = glob.glob("/usr/share/fonts/truetype/noto/NotoSansMono-*.ttf")
        self.assertTrue(noto, "fonts-noto-mono is not installed (scripts/install-deps.sh installs it)")
        dejavu = "/usr/share/fonts/truetype/dejavu"
        pictures = {}
        for name, folders, monospace in (("dejavu", [dejavu], b"DejaVu Sans Mono"),
                                         ("noto", [dejavu, os.path.dirname(noto[0])], b"Noto Sans Mono")):
            env = self.fontconfig(name, folders)
            resolved = subprocess.run(["fc-match", "-f", "%{family}", "monospace"], capture_output=True,
                                      env=dict(os.environ, **env)).stdout
            self.assertTrue(resolved.startswith(monospace), (name, resolved))
            r = self.run_snapshot([name + ".png"], env=env)
            self.assertEqual(r.returncode, 0, r.stdout)
            with open(os.path.join(self.home, name + ".png"), "rb") as f:
                pictures[name] = f.read()
        self.assertEqual(pictures["dejavu"], pictures["noto"], "the picture depends on what monospace means")

    def test_damaged_preferences_fall_back(self):
        whole = (b'[General]\nlastParams="@ByteArray({\\"pitch\\": 200, \\"speed\\": 1.5})"\n'
                 b"lastText=Text from an earlier run.\n")
        damaged = {
            "binary garbage": bytes(range(256)) * 16,
            "cut inside a line": whole[:40],
            "huge, zero and negative values":
                b'[General]\nlastParams="@ByteArray({\\"pitch\\": 1e308, \\"speed\\": 0, '
                b'\\"drive\\": -1e308, \\"vibRate\\": -5})"\n',
            "not JSON numbers": b'[General]\nlastParams="@ByteArray({\\"pitch\\": 1e999, \\"speed\\": \\"NaN\\"})"\n',
        }
        for name, content in damaged.items():
            with self.subTest(name):
                with open(os.path.join(self.config, "vantrel", "vantrel.conf"), "wb") as f:
                    f.write(content)
                r = self.run_snapshot(["shot.png"])
                self.assertEqual(r.stdout, b"wrote shot.png (1240x880)\n")
                self.assertEqual(r.returncode, 0)

    def test_unwritable_paths_fail(self):
        for path, prefix in failing_writes(self.home):
            with self.subTest(path=path):
                if prefix is None:
                    self.skipTest("this machine cannot set up that fault")
                before = sorted(walk(self.home))
                r = self.run_snapshot([path], prefix)
                self.assertTrue(r.stdout.startswith(b"error: "), r.stdout)
                self.assertEqual(r.stdout.count(b"\n"), 1, r.stdout)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(sorted(walk(self.home)), before, "a partial file was left behind")


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
