"""A private desktop with a real screen reader, for the tests and benchmarks
of what Orca says through an output module (as /work's screen reader notes
describe it): Xvfb, a session bus, PulseAudio with only a null sink, the
accessibility bus, a private Speech Dispatcher logging at level 5 with one
output module as the default, and Orca. The Speech Dispatcher log is the
record of what Orca sent: every message as the module received it.
Needs Debian's orca, speech-dispatcher, pulseaudio, xvfb, xdotool, dbus and
at-spi2-core; run under /usr/bin/python3."""
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from speech_service import wait_until  # noqa: F401 (the tests take it from here too)

TOOLS = ("orca", "Xvfb", "xdotool", "dbus-daemon", "pulseaudio", "pactl", "parec", "speech-dispatcher", "gsettings")
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SENT = re.compile(r"Command sent to output module: \|(.*?)\| \(\d+\)$", re.S | re.M)


def missing_tools():
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER)
    return missing


class OrcaDesktop:
    """Use as a context manager; everything it started ends with it.
    module: the output module's program; name: what Speech Dispatcher calls it."""

    def __init__(self, module, name="vantrel", orca_settings=None):
        self.module, self.name = module, name
        self.orca_settings = orca_settings or {}
        self.processes = []

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="orca-desktop-")
        home, run = os.path.join(self.dir, "home"), os.path.join(self.dir, "run")
        os.makedirs(home)
        os.makedirs(run, mode=0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("DISPLAY", "WAYLAND", "DBUS_", "PULSE_", "SPEECHD_", "AT_SPI", "QT_"))}
        self.env.update(HOME=home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), NO_AT_BRIDGE="0", GTK_MODULES="gail:atk-bridge",
                        PULSE_RUNTIME_PATH=os.path.join(run, "pulse"),
                        PULSE_SERVER="unix:" + os.path.join(run, "pulse", "native"))
        try:
            self._start_display()
            self._start_bus(run)
            self._start_sound()
            self._start_accessibility()
            self._start_speech(run)
            self._start_orca(home)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start(self, argv, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def _start_display(self):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def _start_bus(self, run):
        address = "unix:path=" + os.path.join(run, "bus")
        self.start(["dbus-daemon", "--session", "--address=" + address, "--nofork", "--nopidfile"])
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        wait_until(lambda: os.path.exists(os.path.join(run, "bus")), 20, "the session bus")

    def _start_sound(self):
        self.start(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
                    "--disable-shm=yes", "--load=module-null-sink sink_name=vsink format=s16le rate=44100 channels=1",
                    "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-always-sink"])
        wait_until(lambda: subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0,
                   20, "PulseAudio")

    def _start_accessibility(self):
        for schema, key in (("org.gnome.desktop.interface", "toolkit-accessibility"),
                            ("org.gnome.desktop.a11y.applications", "screen-reader-enabled")):
            subprocess.run(["gsettings", "set", schema, key, "true"], env=self.env, capture_output=True)
        self.start([BUS_LAUNCHER, "--launch-immediately"])
        time.sleep(0.5)

    def _start_speech(self, run):
        modules, config, self.logs = (os.path.join(self.dir, d) for d in ("modules", "speechd", "logs"))
        for d in (modules, config, self.logs):
            os.makedirs(d)
        os.symlink(os.path.abspath(self.module), os.path.join(modules, "sd_" + self.name))
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('LogLevel 5\nLogDir "%s"\nDefaultModule %s\nDefaultVolume 100\nAudioOutputMethod "pulse"\n'
                    % (self.logs, self.name))
        os.makedirs(os.path.join(self.env["XDG_CONFIG_HOME"]), exist_ok=True)
        os.symlink(config, os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher"))
        socket = os.path.join(run, "speech-dispatcher", "speechd.sock")
        os.makedirs(os.path.dirname(socket), exist_ok=True)
        self.start(["speech-dispatcher", "-s", "-t", "0", "-C", config, "-m", modules, "-l", "5",
                    "-c", "unix_socket", "-S", socket])
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        wait_until(lambda: os.path.exists(socket), 20, "Speech Dispatcher's socket")

    def _start_orca(self, home):
        settings_dir = os.path.join(home, ".local", "share", "orca")
        os.makedirs(settings_dir)
        general = {"enableKeyEcho": True, "enableFunctionKeys": True, "enableActionKeys": True,
                   "enableEchoByCharacter": True, "speechServerFactory": "orca.speechdispatcherfactory",
                   "speechServerInfo": None, "firstStart": False}
        general.update(self.orca_settings)
        with open(os.path.join(settings_dir, "user-settings.conf"), "w") as f:
            json.dump({"general": general, "pronunciations": {}, "keybindings": {}, "profiles": {
                "default": {"profile": ["Default", "default"]}}}, f)
        self.orca = self.start(["orca", "--debug-file=" + os.path.join(self.dir, "orca.log")])
        # Orca has started speaking when its first message reaches the module.
        wait_until(lambda: self.sent(), 60, "Orca's first message to the module")

    def log(self):
        try:
            with open(os.path.join(self.logs, "speech-dispatcher.log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def sent(self):
        """Every message the module was sent, in order, as markup."""
        return SENT.findall(self.log())

    def focus(self, title):
        """Gives the keyboard to the window of that title (there is no window manager to do it)."""
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % title],
                                env=self.env, capture_output=True, text=True, check=True, timeout=60).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, check=True, timeout=30)

    def key(self, keys):
        subprocess.run(["xdotool", "key", keys], env=self.env, check=True, timeout=30)

    def __exit__(self, *exc):
        orca = getattr(self, "orca", None)
        if orca and orca.poll() is None:
            # Orca takes a signal when its main loop wakes: a key wakes it.
            orca.send_signal(signal.SIGTERM)
            subprocess.run(["xdotool", "key", "shift"], env=self.env, capture_output=True, timeout=10)
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
