"""A private desktop for the end-to-end tests of the window: an X display of
Xvfb, a PulseAudio server with only a null sink (optionally kept busy by a
silent stream), a session bus, a home folder of its own, and on the loopback
interface the update manifest the window asks for (VANTREL_UPDATE_URL), so
that no test reaches the network."""
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import time


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def missing_tools(*tools):
    return [tool for tool in tools if not shutil.which(tool)]


class ManifestServer(http.server.ThreadingHTTPServer):
    """Answers every request with a manifest naming no newer version and
    keeps the paths asked for."""

    def __init__(self):
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                body = b'{"version": "0"}'
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def url(self):
        return "http://127.0.0.1:%d/updates/vantrel.json" % self.server_address[1]

    def stop(self):
        self.shutdown()
        self.server_close()


class Desktop:
    """Use as a context manager; everything it started ends with it."""

    def __init__(self, keepalive=True, screen_file=False, session_bus=False):
        self.keepalive, self.screen_file, self.session_bus = keepalive, screen_file, session_bus
        self.processes = []

    def __enter__(self):
        self.dir = tempfile.mkdtemp()
        self.home = os.path.join(self.dir, "home")
        run = os.path.join(self.dir, "run")
        os.makedirs(os.path.join(self.home, ".config", "vantrel"))
        os.makedirs(run, mode=0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PULSE_SERVER",
                                 "DBUS_SESSION_BUS_ADDRESS", "QT_ACCESSIBILITY")}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        PULSE_RUNTIME_PATH=os.path.join(run, "pulse"),
                        PULSE_SERVER="unix:" + os.path.join(run, "pulse", "native"))
        self.manifest = ManifestServer()
        self.env["VANTREL_UPDATE_URL"] = self.manifest.url()
        try:
            self._start_xvfb()
            self._start_pulse()
            if self.session_bus:
                self._start_bus()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if getattr(self, "bus_pid", None):
            try:
                os.kill(self.bus_pid, 15)
            except ProcessLookupError:
                pass
        self.manifest.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def store_preferences(self, text):
        with open(os.path.join(self.home, ".config", "vantrel", "vantrel.conf"), "w") as f:
            f.write(text)

    def _start_xvfb(self):
        """Xvfb on a free display number of its own choosing."""
        read_end, write_end = os.pipe()
        args = ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"]
        if self.screen_file:
            args += ["-fbdir", self.dir]
        xvfb = self.start(args, pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def screen(self):
        from images import read_xwd
        return read_xwd(os.path.join(self.dir, "Xvfb_screen0"))

    def _start_pulse(self):
        self.start(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
                    "--disable-shm=yes", "--load=module-null-sink sink_name=vantrel_null",
                    "--load=module-native-protocol-unix", "--log-target=file:" + os.path.join(self.dir, "pulse.log")],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.pactl("info").returncode == 0, 20, "PulseAudio")
        if self.keepalive:
            # As with-pulse.sh: a silent stream keeps the sink's blocks short.
            self.start(["pacat", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                        "--latency-msec=20", "/dev/zero"])
            time.sleep(0.2)
            self.pactl("suspend-sink", "vantrel_null", "1")
            self.pactl("suspend-sink", "vantrel_null", "0")
            self.background_streams = wait_until(lambda: len(self.sink_inputs()), 10, "the keep-alive stream")
        else:
            self.background_streams = 0

    def _start_bus(self):
        out = subprocess.run(["dbus-launch", "--sh-syntax"], env=self.env, capture_output=True, text=True,
                             check=True).stdout
        for line in out.splitlines():
            if line.startswith("DBUS_SESSION_BUS_ADDRESS="):
                self.env["DBUS_SESSION_BUS_ADDRESS"] = line.split("=", 1)[1].rstrip(";").strip("'")
            elif line.startswith("DBUS_SESSION_BUS_PID="):
                self.bus_pid = int(line.split("=", 1)[1].rstrip(";"))

    def pactl(self, *args):
        return subprocess.run(["pactl"] + list(args), env=self.env, capture_output=True, text=True)

    def sink_inputs(self):
        return [line for line in self.pactl("list", "short", "sink-inputs").stdout.splitlines() if line.strip()]

    def app_streams(self):
        return len(self.sink_inputs()) - self.background_streams

    def xdotool(self, *args, timeout=60):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True,
                              check=True, timeout=timeout).stdout

    def open_window(self, exe):
        """Starts the window and gives it the keyboard; returns the process."""
        app = self.start([exe], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        window = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^Vantrel$").split()[0]
        self.xdotool("windowfocus", "--sync", window, timeout=30)
        return app

    def key(self, keys):
        self.xdotool("key", "--clearmodifiers", keys, timeout=30)
