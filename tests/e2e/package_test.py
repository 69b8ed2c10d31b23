#!/usr/bin/env python3
"""Debian's packages of Vantrel, as scripts/package.sh builds them into a folder.

  package_test.py EXE PROBE PACKAGES [CLASS ...]

EXE is the build's executable, PROBE the documents probe of the build,
PACKAGES the folder of the packages.

Lint: Debian's own checks (lintian, desktop-file-validate, appstreamcli)
and what a packager checks by hand: the split, the control fields, the
library's symbols and trigger, stripped programs with their debug symbols,
the system's ICU, the documentation of each package.
Unpacked: the packages unpacked into a folder and run from there.
Installed (root only): installed on this machine with apt-get, used as a
user, a developer and Speech Dispatcher use them, then purged; the machine
is left as it was found.
Executable: the build's executable needs no Qt."""
import glob
import gzip
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
from unittest import mock

import runner

EXE = PROBE = PACKAGES = None
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
VERSION = "1.3.0"
TRIPLET = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True,
                         text=True).stdout.strip()
LIBDIR = "usr/lib/" + TRIPLET
NAMES = ("vantrel", "libvantrel1", "libvantrel-dev", "speech-dispatcher-vantrel")
# What each package must hold (it may hold more: documents, copyright).
LAYOUT = {
    "vantrel": ["usr/bin/vantrel", LIBDIR + "/vantrel/libvantrel_gui.so",
                "usr/share/applications/vantrel.desktop",
                "usr/share/icons/hicolor/scalable/apps/vantrel.svg",
                "usr/share/metainfo/example.vantrel.Vantrel.metainfo.xml", "usr/share/man/man1/vantrel.1.gz",
                "usr/share/vantrel/Docs/Vantrel Manual.html", "usr/share/vantrel/Docs/Vantrel AI Guide.md"],
    "libvantrel1": [LIBDIR + "/libvantrel.so.1", LIBDIR + "/libvantrel.so." + VERSION],
    "libvantrel-dev": ["usr/include/vantrel.h", LIBDIR + "/libvantrel.so", LIBDIR + "/pkgconfig/vantrel.pc",
                       "usr/share/doc/libvantrel-dev/examples/speak.c"],
    "speech-dispatcher-vantrel": ["usr/lib/speech-dispatcher-modules/sd_vantrel",
                                  "etc/speech-dispatcher/modules/vantrel.conf"],
}
# The programs and libraries, each linking the system's ICU.
ELF_FILES = {"vantrel": ["usr/bin/vantrel", LIBDIR + "/vantrel/libvantrel_gui.so"],
             "libvantrel1": [LIBDIR + "/libvantrel.so." + VERSION],
             "speech-dispatcher-vantrel": ["usr/lib/speech-dispatcher-modules/sd_vantrel"]}
# A saved voice as the window stores it: SPRITE's values under another name.
SAVED_VOICE = ('{"customPresets": {"My Sprite": {"pitch": 235, "speed": 1.2, '
               '"glide": 0.03, "vibDepth": 0.04, "character": 1.28}}}\n')
RENDERED_HELLO = b"wrote out.wav  dur=1.59s peak=0.950 rms=0.1916\n"


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=600, **kw)


def deb(name):
    paths = glob.glob(os.path.join(PACKAGES, "%s_%s_*.deb" % (name, VERSION)))
    assert len(paths) == 1, "one package %s in %s: %r" % (name, PACKAGES, paths)
    return paths[0]


def dbgsym(name):
    paths = glob.glob(os.path.join(PACKAGES, "%s-dbgsym_%s_*.*deb" % (name, VERSION)))
    assert len(paths) == 1, "one package %s-dbgsym in %s: %r" % (name, PACKAGES, paths)
    return paths[0]


def field(path, name):
    return run(["dpkg-deb", "-f", path, name]).stdout.decode().strip()


def contents(path):
    """The package's paths (without "./"), directories ending in "/", and its symbolic links."""
    listing = run(["dpkg-deb", "-c", path]).stdout.decode().splitlines()
    paths, links = [], {}
    for line in listing:
        mode, name = line.split()[0], line.split(None, 5)[5]
        if mode.startswith("l"):
            name, target = name.split(" -> ")
            links[name[2:]] = target
        paths.append(name[2:])
    return [p for p in paths if p], links


def control_file(path, name):
    with tempfile.TemporaryDirectory() as d:
        subprocess.run(["dpkg-deb", "-e", path, d], check=True)
        target = os.path.join(d, name)
        if not os.path.exists(target):
            return None
        with open(target) as f:
            return f.read()


def needed(path):
    return re.findall(r"\(NEEDED\).*\[(.*)\]", run(["readelf", "-d", path]).stdout.decode())


def build_id(path):
    return re.search(r"Build ID: ([0-9a-f]+)", run(["readelf", "-n", path]).stdout.decode()).group(1)


def png_size(path):
    with open(path, "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])


def unpack_all(into):
    for name in NAMES:
        subprocess.run(["dpkg-deb", "-x", deb(name), into], check=True)


class Lint(unittest.TestCase):
    def test_lintian_finds_no_error_and_no_warning(self):
        files = [deb(name) for name in NAMES] + [dbgsym(name) for name in NAMES if name != "libvantrel-dev"]
        r = run(["lintian", "--display-info", "--pedantic", "--fail-on", "none"] + files)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        tags = r.stdout.decode().splitlines()
        print("\nlintian's remarks that are allowed:\n" + "\n".join(tags), file=sys.stderr)
        self.assertEqual([tag for tag in tags if tag[:2] in ("E:", "W:")], [])

    def test_desktop_metadata_validates_without_remarks(self):
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["dpkg-deb", "-x", deb("vantrel"), root], check=True)
            r = run(["desktop-file-validate", os.path.join(root, "usr/share/applications/vantrel.desktop")])
            self.assertEqual((r.returncode, r.stdout), (0, b""), "no error, warning or hint")
            r = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                     os.path.join(root, "usr/share/metainfo/example.vantrel.Vantrel.metainfo.xml")])
            print("\nappstreamcli:\n" + r.stdout.decode(), file=sys.stderr)
            self.assertEqual(r.returncode, 0, r.stdout)
            self.assertEqual(re.findall(r"^[EW]: .*", r.stdout.decode(), re.M), [])

    def test_metainfo(self):
        """Screenshots are those the package carries, the newest release is this version, and
        it names what the packages provide."""
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["dpkg-deb", "-x", deb("vantrel"), root], check=True)
            info = ET.parse(os.path.join(root, "usr/share/metainfo/example.vantrel.Vantrel.metainfo.xml")).getroot()
            images = info.findall("screenshots/screenshot/image")
            self.assertGreaterEqual(len(images), 1)
            for image in images:
                self.assertTrue(image.text.startswith("https://vantrel.example/apps/vantrel/screenshots/"), image.text)
                shipped = os.path.join(root, "usr/share/vantrel/Docs/screenshots", image.text.rsplit("/", 1)[1])
                self.assertTrue(os.path.exists(shipped), shipped)
                self.assertEqual(png_size(shipped), (int(image.get("width")), int(image.get("height"))))
            self.assertEqual(info.find("releases/release").get("version"), VERSION)
            self.assertIsNotNone(info.find("releases/release/description"))
            self.assertEqual([p.text for p in info.find("provides")], ["vantrel", "libvantrel.so.1"])
            self.assertIsNotNone(info.find("content_rating"))

    def test_each_package_holds_its_part_and_no_file_is_in_two(self):
        owner = {}
        for name in NAMES:
            paths, _ = contents(deb(name))
            for path in LAYOUT[name] + ["usr/share/doc/%s/copyright" % name, "usr/share/doc/%s/changelog.gz" % name]:
                self.assertIn(path, paths, name)
            for path in paths:
                if not path.endswith("/"):
                    self.assertNotIn(path, owner, "%s in %s and %s" % (path, owner.get(path), name))
                    owner[path] = name
        _, links = contents(deb("libvantrel-dev"))
        self.assertEqual(links[LIBDIR + "/libvantrel.so"], "libvantrel.so.1")

    def test_control_fields(self):
        exact = "libvantrel1 (= %s)" % VERSION
        for name in NAMES:
            path = deb(name)
            self.assertEqual((field(path, "Package"), field(path, "Version"), field(path, "Source")),
                             (name, VERSION, "vantrel"))
            synopsis, _, extended = field(path, "Description").partition("\n")
            self.assertTrue(synopsis and len(extended.split()) > 15, "short and extended description: " + name)
        depends = field(deb("vantrel"), "Depends")
        # Found by shlibdeps from the programs, and the plugins loaded at run time.
        for package in ("libqt6widgets6", "libqt6multimedia6", "libicu72", "qt6-qpa-plugins"):
            self.assertIn(package, depends)
        self.assertIn("libicu72", field(deb("libvantrel1"), "Depends"))
        self.assertIn(exact, field(deb("libvantrel-dev"), "Depends").split(", "))
        speechd = deb("speech-dispatcher-vantrel")
        self.assertTrue({exact, "speech-dispatcher"} <= set(field(speechd, "Depends").split(", ")))
        self.assertEqual(field(speechd, "Enhances"), "speech-dispatcher")
        self.assertEqual(control_file(speechd, "conffiles"), "/etc/speech-dispatcher/modules/vantrel.conf\n")

    def test_library_symbols_shlibs_and_ldconfig_trigger(self):
        library = deb("libvantrel1")
        with tempfile.TemporaryDirectory() as root:
            subprocess.run(["dpkg-deb", "-x", library, root], check=True)
            exported = run(["nm", "-D", "--defined-only", os.path.join(root, LIBDIR, "libvantrel.so.1")])
        exported = sorted(line.split()[2] for line in exported.stdout.decode().splitlines() if " T " in line)
        symbols = control_file(library, "symbols").splitlines()
        self.assertEqual(symbols[0], "libvantrel.so.1 libvantrel1 #MINVER#")
        listed = sorted(line.split()[0].split("@")[0] for line in symbols[1:] if line.startswith(" "))
        self.assertEqual(listed, exported, "every exported function, and only those, in the symbols file")
        self.assertEqual(control_file(library, "shlibs"), "libvantrel 1 libvantrel1 (>= %s)\n" % VERSION)
        self.assertEqual(control_file(library, "triggers"), "activate-noawait ldconfig\n")
        for name in NAMES:
            for script in ("preinst", "postinst", "prerm", "postrm"):
                self.assertIsNone(control_file(deb(name), script), "%s has a %s" % (name, script))

    def test_programs_stripped_with_their_symbols_in_dbgsym_and_the_systems_icu(self):
        with tempfile.TemporaryDirectory() as root:
            for name, files in ELF_FILES.items():
                subprocess.run(["dpkg-deb", "-x", deb(name), root], check=True)
                subprocess.run(["dpkg-deb", "-x", dbgsym(name), root], check=True)
                for path in files:
                    binary = os.path.join(root, path)
                    self.assertIn(", stripped", run(["file", "-L", binary]).stdout.decode(), path)
                    self.assertIn("libicuuc.so.72", needed(binary), path)
                    ident = build_id(binary)
                    debug = os.path.join(root, "usr/lib/debug/.build-id", ident[:2], ident[2:] + ".debug")
                    self.assertTrue(os.path.exists(debug), "debug symbols of " + path)
                    defined = run(["nm", "--defined-only", debug]).stdout.decode()
                    self.assertRegex(defined, r" [Tt] \w", "the symbol table of " + path)
                    # No copy of ICU inside: neither its data nor its C functions (named with its version).
                    self.assertIsNone(re.search(r" [TtDdRrBb] (icudt72_dat|u_\w+_72)$", defined, re.M), path)

    def test_documentation_of_each_package(self):
        with tempfile.TemporaryDirectory() as root:
            unpack_all(root)
            for name in NAMES:
                doc = os.path.join(root, "usr/share/doc", name)
                with open(os.path.join(doc, "copyright")) as f:
                    copyright = f.read()
                self.assertTrue(copyright.startswith(
                    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"), name)
                with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
                    self.assertTrue(f.readline().startswith("vantrel (%s) " % VERSION), name)
            with gzip.open(os.path.join(root, "usr/share/man/man1/vantrel.1.gz"), "rt") as f:
                self.assertTrue(f.read().startswith(".TH VANTREL 1 "))


class Unpacked(unittest.TestCase):
    """The packages unpacked into a folder, the programs run from there."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = os.path.join(cls.tmp.name, "root")
        unpack_all(cls.root)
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

    def test_runs_from_the_unpacked_tree(self):
        r = self.vantrel("--help")
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"--render TEXT PATH", r.stdout)
        r = self.vantrel("--render", "Hello, world.", "out.wav")
        self.assertEqual(r.stdout, RENDERED_HELLO)
        r = self.vantrel("--snapshot", "shot.png", "--text", "Installed.")
        self.assertEqual((r.returncode, r.stdout), (0, b"wrote shot.png (1240x880)\n"))
        self.assertEqual(png_size(os.path.join(self.home, "shot.png")), (1240, 880))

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

    def test_speech_dispatcher_finds_the_module(self):
        """The unpacked module where Debian's Speech Dispatcher looks for modules,
        found and listing its voices with no configuration of its own."""
        modules = os.path.join(self.root, "usr", "lib", "speech-dispatcher-modules")
        self.assertTrue(os.access(os.path.join(modules, "sd_vantrel"), os.X_OK))
        sys.path.insert(0, os.path.join(HERE, "..", "speechd"))
        from speech_service import SpeechService
        # Installed, the library is in the loader's own folder; unpacked, it is shown the way.
        with mock.patch.dict(os.environ, LD_LIBRARY_PATH=os.path.join(self.root, LIBDIR)):
            with SpeechService({"vantrel": os.path.join(modules, "sd_vantrel")}) as service:
                r = run(["spd-say", "-O"], env=service.env)
                self.assertIn(b"vantrel", r.stdout)
                r = run(["spd-say", "-o", "vantrel", "-L"], env=service.env)
                self.assertIn(b"DEEP THOUGHT", r.stdout)


def installed_packages():
    r = run(["dpkg-query", "-W", "-f", "${Package} ${db:Status-Status}\n"])
    return {line.split()[0] for line in r.stdout.decode().splitlines() if line.split()[1:] != ["not-installed"]}


class Installed(unittest.TestCase):
    """Installed with apt-get as a user would, used, then purged. Everything
    runs in one test so that the purge follows whatever happened before it."""

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("installing packages needs root")
        already = installed_packages() & set(NAMES)
        if already:
            self.skipTest("already on this machine, and left alone: " + ", ".join(sorted(already)))
        for tool in ("apt-get", "strace", "Xvfb", "xdotool", "pulseaudio", "cc", "pkg-config", "spd-say"):
            if not shutil.which(tool):
                self.skipTest(tool + " is missing (scripts/install-deps.sh installs it)")
        self.work = tempfile.TemporaryDirectory()
        self.home = os.path.join(self.work.name, "home")
        os.makedirs(os.path.join(self.home, ".config", "vantrel"))
        with open(os.path.join(self.home, ".config", "vantrel", "preferences.json"), "w") as f:
            f.write(SAVED_VOICE)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_LIBRARY_PATH", "PKG_CONFIG_PATH")}
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"))

    def tearDown(self):
        if hasattr(self, "work"):
            self.work.cleanup()

    def apt_get(self, *args):
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        r = run(["apt-get", "-y", "-q", "--no-install-recommends"] + list(args), env=env)
        self.assertEqual(r.returncode, 0, r.stdout.decode()[-3000:] + r.stderr.decode())

    def test_install_use_and_purge(self):
        before = installed_packages()
        self.apt_get("install", *[deb(name) for name in NAMES])
        brought = installed_packages() - before
        try:
            self.assertEqual(brought & set(NAMES), set(NAMES))
            paths = set()
            for name in NAMES:
                paths |= {path for path in run(["dpkg-query", "-L", name]).stdout.decode().splitlines()
                          if path.startswith("/") and path != "/."}
            self.check_installed()
        finally:
            self.apt_get("purge", *sorted(brought))
        self.assertEqual(installed_packages() & brought, set(), "purged, configuration included")
        # What is left is a folder that other packages share.
        left = sorted(path for path in paths if os.path.lexists(path))
        owned = run(["dpkg-query", "-S"] + left).stdout.decode() if left else ""
        shared = {line.split(": ", 1)[1] for line in owned.splitlines() if ": " in line}
        self.assertEqual([path for path in left if not (os.path.isdir(path) and path in shared)], [])
        self.assertEqual(self.ldconfig_knows(), "")

    @staticmethod
    def ldconfig_knows():
        cache = run(["ldconfig", "-p"]).stdout.decode().splitlines()
        return "\n".join(line for line in cache if "libvantrel.so" in line)

    def check_installed(self):
        r = run(["/usr/bin/vantrel", "--phonemes", "hello"], env=self.env)
        self.assertEqual((r.returncode, r.stdout), (0, b"HH EH L OW [.]\n"))
        r = run(["/usr/bin/vantrel", "--render", "Hello, world.", "out.wav"], env=self.env, cwd=self.work.name)
        self.assertEqual(r.stdout, RENDERED_HELLO)
        # The trigger ran ldconfig: the loader knows the library by its soname.
        self.assertRegex(self.ldconfig_knows(),
                         r"(?m)^\tlibvantrel\.so\.1 \(.*\) => (/usr)?/lib/%s/libvantrel\.so\.1$" % TRIPLET)
        self.check_example_program()
        self.check_window_stays_off_the_network()
        self.check_speech_dispatcher_finds_the_module()

    def check_example_program(self):
        """The library's example, built with pkg-config against the system's paths, writes
        the samples the command line renders."""
        self.assertEqual(run(["pkg-config", "--variable=libdir", "vantrel"], env=self.env).stdout.decode().strip(),
                         "/" + LIBDIR)
        flags = run(["pkg-config", "--cflags", "--libs", "vantrel"], env=self.env).stdout.decode().split()
        speak = os.path.join(self.work.name, "speak")
        r = run(["cc", "/usr/share/doc/libvantrel-dev/examples/speak.c", "-o", speak] + flags, env=self.env)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        self.assertRegex(run(["ldd", speak]).stdout.decode(),
                         r"libvantrel\.so\.1 => (/usr)?/lib/%s/libvantrel\.so\.1 " % TRIPLET)
        r = run([speak, "Hello, world.", "speak.wav"], env=self.env, cwd=self.work.name)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"world", r.stdout)
        with open(os.path.join(self.work.name, "speak.wav"), "rb") as a, \
                open(os.path.join(self.work.name, "out.wav"), "rb") as b:
            self.assertEqual(a.read()[44:], b.read()[44:])

    def check_window_stays_off_the_network(self):
        """The installed window, traced from its start until it has been shown for a few
        seconds, opens no internet socket: not even a name lookup."""
        sys.path.insert(0, HERE)
        from desktop import Desktop
        with Desktop(keepalive=False) as desktop:
            trace = os.path.join(self.work.name, "trace")
            tracer = desktop.start(["strace", "-f", "-qq", "-o", trace, "-e", "trace=%network", "/usr/bin/vantrel"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window = desktop.xdotool("search", "--sync", "--onlyvisible", "--name", "^Vantrel$").split()[0]
            pid = int(desktop.xdotool("getwindowpid", window))
            time.sleep(3)
            os.kill(pid, signal.SIGTERM)
            tracer.wait(timeout=60)
        with open(trace) as f:
            calls = f.read()
        families = sorted(set(re.findall(r"\bAF_[A-Z0-9]+", calls)))
        print("\nsocket families the window used: %s" % ", ".join(families), file=sys.stderr)
        self.assertIn("AF_UNIX", families, "the trace saw the window talk to the display")
        self.assertEqual([f for f in families if f.startswith("AF_INET")], [])

    def check_speech_dispatcher_finds_the_module(self):
        """Speech Dispatcher with the system's modules and configuration lists the module and its
        voices; the module, through the library, reads the window's saved voices."""
        sys.path.insert(0, os.path.join(HERE, "..", "speechd"))
        from speech_service import SpeechService
        with SpeechService(None) as service:
            r = run(["spd-say", "-O"], env=service.env)
            self.assertIn("vantrel", r.stdout.decode().split(), r.stdout)
            self.assertIn("DEEP THOUGHT", run(["spd-say", "-o", "vantrel", "-L"], env=service.env).stdout.decode())
        module = "/usr/lib/speech-dispatcher-modules/sd_vantrel"
        r = run([module, "/etc/speech-dispatcher/modules/vantrel.conf"], input=b"INIT\nLIST VOICES\nQUIT\n",
                env=self.env)
        self.assertIn("200-My Sprite\ten\tnone\n", r.stdout.decode())


class Executable(unittest.TestCase):
    def test_executable_needs_no_qt(self):
        needed = run(["readelf", "-d", EXE]).stdout.decode()
        self.assertIn("NEEDED", needed)
        self.assertNotIn("Qt", needed)
        resolved = run(["ldd", EXE]).stdout.decode()
        self.assertIn("libc.so", resolved)
        self.assertNotIn("Qt", resolved)


if __name__ == "__main__":
    PROBE, PACKAGES = (os.path.abspath(sys.argv.pop(2)) for _ in range(2))
    sys.exit(runner.main())
