#!/usr/bin/env python3
"""--snapshot of the built vantrel on a machine without any display: the
picture it writes, the line it prints, and the preferences it must leave
alone."""
import glob
import os
import subprocess
import sys
import tempfile
import unittest

from images import read_png
import runner
from faults import check_failed_writes, run_on_small_disk, walk

EXE = None
PREFERENCES = b"[General]\nlastText=Text from an earlier run.\n"

# What the window looks like at 1240 x 880, as the layout draws it.
BACKGROUND = (5, 8, 7)      # bgColor, 0.02 0.03 0.027
PANEL = (10, 15, 12)        # panelColor, 0.04 0.06 0.047
SCOPE = (40, 80, 1200, 440)  # inside the oscilloscope's frame: left, top, right, bottom
EDITOR_TEXT = (30, 478, 600, 500)  # the first line of the text editor
READOUT = (22, 580, 600, 596)      # the phoneme readout under it, two lines high
TITLE = (22, 28, 150, 50)          # "VANTREL"


def is_phosphor(pixel):
    """The trace's green (0.23, 1.0, 0.55) at full strength."""
    r, g, b = pixel
    return g >= 200 and r < g / 2 and b < g * 0.7


def is_green_text(pixel):
    r, g, b = pixel
    return g >= 100 and g > 2 * r and g > b


def count(image, box, predicate):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right) if predicate(image.pixel(x, y)))


def close_to(pixel, colour):
    return all(abs(a - b) <= 2 for a, b in zip(pixel, colour))


def tree(root):
    """Every file under root with its bytes."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


class SnapshotCase(unittest.TestCase):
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

    def picture(self, args):
        r = self.run_snapshot(["shot.png"] + args)
        self.assertEqual(r.stdout, b"wrote shot.png (1240x880)\n")
        self.assertEqual(r.returncode, 0)
        return read_png(os.path.join(self.home, "shot.png"))


class Snapshot(SnapshotCase):
    def test_the_picture_shows_the_window_with_its_trace(self):
        image = self.picture(["--text", "Testing one two three.", "--preset", "deep thought"])
        self.assertEqual((image.width, image.height), (1240, 880))
        for corner in ((2, 2), (1237, 2), (2, 877), (1237, 877)):
            self.assertTrue(close_to(image.pixel(*corner), BACKGROUND), "background at %s" % (corner,))
        self.assertTrue(close_to(image.pixel(1100, 540), PANEL), "the editor's panel")
        self.assertGreater(count(image, TITLE, is_phosphor), 100, "the title")
        self.assertGreater(count(image, EDITOR_TEXT, is_green_text), 200, "the text in the editor")
        self.assertGreater(count(image, READOUT, is_green_text), 100, "the phoneme readout")

        # The trace: its resting line in the silence after the speech, and
        # the speech itself reaching far above and below it in many columns.
        left, top, right, bottom = SCOPE
        tail = [y for y in range(top, bottom) if is_phosphor(image.pixel(right - 20, y))]
        self.assertTrue(tail, "no trace line after the speech")
        self.assertLessEqual(max(tail) - min(tail), 3, "the resting trace is one thin line")
        rest = tail[0]
        loud = [x for x in range(left, right)
                if any(is_phosphor(image.pixel(x, y)) for y in range(top, bottom) if abs(y - rest) > 60)]
        self.assertGreater(len(loud), 100, "the speech swings far from the resting line")
        self.assertLess(len(loud), (right - left) * 3 // 4, "the speech leaves silence around it")

    def test_silence_draws_a_flat_trace_and_no_text(self):
        image = self.picture(["--text", ""])
        left, top, right, bottom = SCOPE
        lit = [(x, y) for x in range(left, right, 4) for y in range(top, bottom) if is_phosphor(image.pixel(x, y))]
        self.assertGreater(len(lit), (right - left) // 4 * 9 // 10, "the resting line crosses the screen")
        rows = {y for _, y in lit}
        self.assertLessEqual(max(rows) - min(rows), 3, "silence swings nowhere")
        self.assertEqual(count(image, EDITOR_TEXT, is_green_text), 0, "an empty editor")
        self.assertEqual(count(image, READOUT, is_green_text), 0, "an empty readout")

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

class SnapshotFaults(SnapshotCase):
    """Write failures; some need root to set up and are skipped without it."""

    def test_unwritable_paths_fail(self):
        check_failed_writes(self, self.home, lambda path, prefix: self.run_snapshot([path], prefix), "stdout")

    def test_full_disk_keeps_the_old_picture(self):
        old = b"\x89PNG an older picture" + bytes(30000)
        done = run_on_small_disk(self.home, 64 * 1024, {"shot.png": old},
                                 [EXE, "--snapshot", "disk/shot.png", "--text", "Testing one two three."])
        if done is None:
            self.skipTest("this machine cannot mount a small file system")
        run, left = done
        self.assertEqual(sorted(left), ["shot.png"], "a temporary was left behind")
        self.assertTrue(left["shot.png"] == old, "the old picture was damaged")
        self.assertEqual((run.returncode, run.stderr), (1, b""))
        self.assertEqual(run.stdout, b"error: disk/shot.png: No space left on device\n")


if __name__ == "__main__":
    sys.exit(runner.main())
