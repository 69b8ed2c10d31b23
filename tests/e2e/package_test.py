#!/usr/bin/env python3
"""Builds the Debian package, unpacks it and runs the program from the
unpacked tree: --help, --render, --snapshot, the documents as the installed
program finds them, the desktop entry and the metainfo. Also checks that the
executable itself needs no Qt library."""
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD = PROBE = None


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=600, **kw)


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        out = os.path.join(cls.tmp.name, "pkg")
        r = run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(BUILD, "CPackConfig.cmake")])
        assert r.returncode == 0, r.stdout.decode() + r.stderr.decode()
        debs = glob.glob(os.path.join(out, "vantrel_*.deb"))
        assert len(debs) == 1, debs
        cls.deb = debs[0]
        cls.root = os.path.join(cls.tmp.name, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        cls.exe = os.path.join(cls.root, "usr", "bin", "vantrel")
        cls.home = os.path.join(cls.tmp.name, "home")
        os.mkdir(cls.home)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def vantrel(self, *args):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.home)
        r = run([self.exe] + list(args), cwd=self.home, env=env)
        self.assertEqual(r.stderr, b"")
        return r

    def test_layout(self):
        for path in ("usr/bin/vantrel", "usr/share/applications/vantrel.desktop",
                     "usr/share/icons/hicolor/scalable/apps/vantrel.svg",
                     "usr/share/metainfo/example.vantrel.Vantrel.metainfo.xml",
                     "usr/share/man/man1/vantrel.1",
                     "usr/share/vantrel/Docs/Vantrel Manual.html",
                     "usr/share/vantrel/Docs/Vantrel AI Guide.md"):
            self.assertTrue(os.path.exists(os.path.join(self.root, path)), path)
        self.assertEqual(len(glob.glob(os.path.join(self.root, "usr/lib*/**/vantrel/libvantrel_gui.so"), recursive=True)), 1)

    def test_dependencies_are_declared(self):
        depends = run(["dpkg-deb", "-f", self.deb, "Depends"]).stdout.decode()
        for package in ("libqt6widgets6", "libqt6multimedia6", "libicu72", "qt6-qpa-plugins"):
            self.assertIn(package, depends)

    def test_runs_from_the_unpacked_tree(self):
        r = self.vantrel("--help")
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"--render TEXT PATH", r.stdout)
        r = self.vantrel("--render", "Hello, world.", "out.wav")
        self.assertEqual(r.stdout, b"wrote out.wav  dur=1.59s peak=0.950 rms=0.1916\n")
        r = self.vantrel("--snapshot", "shot.png", "--text", "Installed.")
        self.assertEqual((r.returncode, r.stdout), (0, b"wrote shot.png (1240x880)\n"))
        with open(os.path.join(self.home, "shot.png"), "rb") as f:
            self.assertEqual(struct.unpack(">II", f.read(24)[16:24]), (1240, 880))

    def test_documents_found_by_the_installed_program(self):
        probe = os.path.join(self.root, "usr", "bin", "docs_probe")
        shutil.copy(PROBE, probe)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        out = run([probe], env=env).stdout.decode().splitlines()
        docs = os.path.join(self.root, "usr", "share", "vantrel", "Docs")
        self.assertEqual(os.path.realpath(out[0].split(" ", 1)[1]), os.path.realpath(docs))
        self.assertTrue(out[1].endswith("/Vantrel Manual.html"), out)
        self.assertTrue(out[2].endswith("/Vantrel AI Guide.md"), out)
        os.remove(probe)

    def test_desktop_entry_and_metainfo_validate(self):
        share = os.path.join(self.root, "usr", "share")
        r = run(["desktop-file-validate", os.path.join(share, "applications", "vantrel.desktop")])
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertNotIn(b"error", r.stdout)
        r = run(["appstreamcli", "validate", "--no-net",
                 os.path.join(share, "metainfo", "example.vantrel.Vantrel.metainfo.xml")])
        self.assertEqual(r.returncode, 0, r.stdout)


    def test_speech_dispatcher_finds_the_module(self):
        """The unpacked module where Debian's Speech Dispatcher looks for modules,
        found and listing its voices with no configuration of its own."""
        modules = os.path.join(self.root, "usr", "lib", "speech-dispatcher-modules")
        self.assertTrue(os.access(os.path.join(modules, "sd_vantrel"), os.X_OK))
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "speechd"))
        from speech_service import SpeechService
        with SpeechService({"vantrel": os.path.join(modules, "sd_vantrel")}) as service:
            r = run(["spd-say", "-O"], env=service.env)
            self.assertIn(b"vantrel", r.stdout)
            r = run(["spd-say", "-o", "vantrel", "-L"], env=service.env)
            self.assertIn(b"DEEP THOUGHT", r.stdout)


class Executable(unittest.TestCase):
    def test_executable_needs_no_qt(self):
        exe = os.path.join(BUILD, "vantrel")
        needed = run(["readelf", "-d", exe]).stdout.decode()
        self.assertIn("NEEDED", needed)
        self.assertNotIn("Qt", needed)
        resolved = run(["ldd", exe]).stdout.decode()
        self.assertIn("libc.so", resolved)
        self.assertNotIn("Qt", resolved)


if __name__ == "__main__":
    BUILD, PROBE = os.path.abspath(sys.argv.pop(1)), os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
