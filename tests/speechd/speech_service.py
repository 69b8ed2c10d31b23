"""A private Speech Dispatcher for tests and benchmarks: its own PulseAudio
whose only output is a null sink (recorded from its monitor), its own
configuration directory and socket, and the output modules of a folder.
Needs Debian's speech-dispatcher, pulseaudio, pulseaudio-utils and
python3-speechd (run under /usr/bin/python3)."""
import array
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

SAMPLE_RATE = 44100
TOOLS = ("speech-dispatcher", "pulseaudio", "pactl", "parec", "spd-say")


def missing_tools():
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    try:
        import speechd  # noqa: F401
    except ImportError:
        missing.append("python3-speechd")
    return missing


def wait_until(predicate, seconds, what):
    """The predicate's first true value within the time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Recording:
    """The null sink's monitor, recorded while the with-block runs."""

    def __init__(self, service):
        self.service = service
        self.samples = array.array("h")

    def __enter__(self):
        self.proc = subprocess.Popen(["parec", "-d", "vantrel_null.monitor", "--raw", "--format=s16le",
                                      "--rate=%d" % SAMPLE_RATE, "--channels=1", "--latency-msec=10"],
                                     env=self.service.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.data = bytearray()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        time.sleep(0.3)  # the stream connected and running
        return self

    def _read(self):
        while True:
            chunk = self.proc.stdout.read1(65536)
            if not chunk:
                return
            self.data += chunk

    def __exit__(self, *exc):
        time.sleep(0.3)
        self.proc.terminate()
        self.proc.wait()
        self.reader.join()
        self.samples.frombytes(bytes(self.data[:len(self.data) // 2 * 2]))

    def audible_span(self, level=100):
        """Seconds from the first to the last sample above level, or None."""
        loud = [k for k, s in enumerate(self.samples) if abs(s) > level]
        return (loud[-1] - loud[0]) / SAMPLE_RATE if loud else None

    def peak(self):
        return max(map(abs, self.samples), default=0)


class SpeechService:
    def __init__(self, modules, configs=None):
        """modules: output module name -> its program (sd_NAME); configs: name -> its configuration file.
        modules None: the system's own modules and configuration, as an installed Speech Dispatcher has them."""
        self.work = tempfile.mkdtemp(prefix="speechd-")
        self.modules = modules
        self.configs = configs or {}
        self.procs = []

    def __enter__(self):
        home, run = os.path.join(self.work, "home"), os.path.join(self.work, "run")
        os.makedirs(home)
        os.makedirs(run, mode=0o700)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("PULSE_", "SPEECHD_"))}
        self.env.update(HOME=home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        PULSE_RUNTIME_PATH=os.path.join(run, "pulse"),
                        PULSE_SERVER="unix:" + os.path.join(run, "pulse", "native"))
        self._start(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
                     "--disable-shm=yes", "--load=module-null-sink sink_name=vantrel_null",
                     "--load=module-native-protocol-unix", "--log-target=file:" + self.path("pulse.log")])
        wait_until(lambda: subprocess.run(["pactl", "info"], env=self.env, capture_output=True).returncode == 0,
                   20, "PulseAudio")

        self.socket = self.path("speechd.sock")
        self.address = "unix_socket:" + self.socket
        self.env["SPEECHD_ADDRESS"] = self.address
        self._start(["speech-dispatcher", "-s", "-t", "0"] + self._private_setup() +
                    ["-c", "unix_socket", "-S", self.socket])
        wait_until(lambda: os.path.exists(self.socket), 20, "Speech Dispatcher's socket")
        return self

    def _private_setup(self):
        """The arguments for a configuration directory and module folder of the service's own."""
        if self.modules is None:
            return []
        # The modules' folder, as Speech Dispatcher looks for sd_* programs in it.
        module_dir = self.path("modules")
        os.makedirs(module_dir)
        for name, program in self.modules.items():
            os.symlink(os.path.abspath(program), os.path.join(module_dir, "sd_" + name))
        config = self.path("config")
        os.makedirs(os.path.join(config, "modules"))
        for name, path in self.configs.items():
            shutil.copy(path, os.path.join(config, "modules", name + ".conf"))
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('LogLevel 3\nLogDir "%s"\nDefaultVolume 100\n' % self.path("log"))
        os.makedirs(self.path("log"))
        return ["-C", config, "-m", module_dir]

    def _start(self, argv):
        self.procs.append(subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))

    def path(self, name):
        return os.path.join(self.work, name)

    def client(self, name="test"):
        import speechd
        client = speechd.SSIPClient(name, address=self.address, autospawn=False)
        # The client's own handler is private; the stand-in takes its place
        # where the connection's reader thread calls it.
        client._callback_handler = EarlyEvents()
        client._conn.set_callback(client._callback_handler)
        return client

    def record(self):
        return Recording(self)

    def log(self, name):
        try:
            with open(os.path.join(self.path("log"), name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        shutil.rmtree(self.work, ignore_errors=True)


class EarlyEvents:
    """The client's callback handler, keeping the events that come before
    their message's callback is known. Debian's client learns a message's
    number from the server's reply to SPEAK and only then adds its callback;
    an event read before that (a quick module's BEGIN, when the client's
    thread is slow to run) is dropped, whichever module speaks. Kept events
    go to the callback when it is added, with the time they arrived."""

    def __init__(self):
        self._lock = threading.Lock()
        self._callbacks = {}
        self._early = {}

    def __call__(self, msg_id, client_id, type, **kwargs):
        arrived = time.monotonic()
        # Under the lock, so that kept events go out before later ones.
        with self._lock:
            if msg_id in self._callbacks:
                self._deliver(self._callbacks[msg_id], arrived, type, kwargs)
            else:
                self._early.setdefault(msg_id, []).append((arrived, type, kwargs))

    def add_callback(self, msg_id, callback, event_types):
        with self._lock:
            self._callbacks[msg_id] = (callback, event_types)
            for event in self._early.pop(msg_id, []):
                self._deliver(self._callbacks[msg_id], *event)

    @staticmethod
    def _deliver(registered, arrived, type, kwargs):
        callback, types = registered
        if types is None or type in types:
            callback(type, arrived=arrived, **kwargs)


class Events:
    """A message's callbacks with their times, for one message at a time."""

    def __init__(self):
        import speechd
        self.kinds = speechd.CallbackType
        self.list = []
        self.done = threading.Event()

    def __call__(self, kind, index_mark=None, arrived=None):
        self.list.append((arrived or time.monotonic(), kind, index_mark))
        if kind in (self.kinds.END, self.kinds.CANCEL):
            self.done.set()

    def types(self):
        k = self.kinds
        return (k.BEGIN, k.END, k.CANCEL, k.INDEX_MARK)

    def reset(self):
        self.list = []
        self.done.clear()

    def wait(self, seconds=30):
        if not self.done.wait(seconds):
            raise AssertionError("the message did not end within %s s: %r" % (seconds, self.list))

    def time_of(self, kind):
        return next((when for when, k, _ in self.list if k == kind), None)
