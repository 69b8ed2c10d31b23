"""Shared by the module's tests and its benchmark: a client that drives an
output module over its pipes as Speech Dispatcher does, decoding its events
and 705 audio frames independently of the module's code, and WAV reading."""
import array
import os
import queue
import subprocess
import threading
import time

SAMPLE_RATE = 44100
AUDIBLE = 33  # above -60 dBFS of 16-bit full scale (32768 * 10^-3 = 32.8)
ESCAPE = 0x7D


def unescape(data):
    """HDLC: 0x7D, then the byte with its bit 5 inverted."""
    parts = data.split(bytes([ESCAPE]))
    out = bytearray(parts[0])
    for part in parts[1:]:
        if not part:
            raise AssertionError("an escape byte with nothing after it")
        out.append(part[0] ^ 0x20)
        out += part[1:]
    return bytes(out)


def wav_samples(path):
    """The 16-bit samples of a plain PCM WAV (the data chunk, wherever it is)."""
    with open(path, "rb") as f:
        data = f.read()
    at = 12
    while at + 8 <= len(data):
        size = int.from_bytes(data[at + 4:at + 8], "little")
        if data[at:at + 4] == b"data":
            samples = array.array("h")
            samples.frombytes(data[at + 8:at + 8 + size])
            return samples
        at += 8 + size + (size & 1)
    raise AssertionError("no data chunk in " + path)


def from_first_audible(samples):
    for k, s in enumerate(samples):
        if abs(s) >= AUDIBLE:
            return samples[k:]
    return samples[:0]


def dot_escape(text):
    return "\n".join("." + line if line.startswith(".") else line for line in text.split("\n"))


class Module:
    """An output module process and what it has said, as timed events:
    ("reply", lines), ("begin",), ("frame", samples, header), ("mark", name),
    ("end",), ("stop",), ("pause",)."""

    def __init__(self, argv, env=None):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        self.items = queue.Queue()
        self.stderr = b""
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self._err = threading.Thread(target=self._read_stderr, daemon=True)
        self._err.start()

    def _read_stderr(self):
        self.stderr = self.proc.stderr.read()

    def _read(self):
        out = self.proc.stdout
        pending = []
        header = {}
        while True:
            try:
                line = out.readline()
            except (OSError, ValueError):  # the test closed the pipe itself
                line = b""
            if not line:
                self.items.put((time.monotonic(), ("closed",)))
                return
            now = time.monotonic()
            if not line.endswith(b"\n"):
                raise AssertionError("unterminated line %r" % line[:80])
            code, sep = line[:3], line[3:4]
            if code == b"705":
                if line.startswith(b"705-AUDIO\0"):
                    data = unescape(line[len(b"705-AUDIO\0"):-1])
                    samples = array.array("h")
                    samples.frombytes(data)
                    header["decoded"] = len(samples)
                elif line == b"705 AUDIO\n":
                    self.items.put((now, ("frame", samples, dict(header))))
                    header = {}
                else:
                    key, _, value = line[4:-1].partition(b"=")
                    header[key.decode()] = int(value)
                continue
            if code == b"700":
                if sep == b"-":
                    mark = line[4:-1].decode()
                else:
                    self.items.put((now, ("mark", mark)))
                continue
            events = {b"701": "begin", b"702": "end", b"703": "stop", b"704": "pause"}
            if code in events and sep == b" ":
                self.items.put((now, (events[code],)))
                continue
            pending.append(line[:-1].decode(errors="replace"))
            if sep != b"-":
                self.items.put((now, ("reply", pending)))
                pending = []

    def send(self, text):
        """Writes to the module; the time just before, as its answer may be read before the write returns."""
        sent = time.monotonic()
        self.proc.stdin.write(text.encode() if isinstance(text, str) else text)
        self.proc.stdin.flush()
        return sent

    def next(self, timeout=10):
        try:
            return self.items.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("the module said nothing for %s s" % timeout)

    def reply(self, timeout=10):
        """The next reply's lines; events before it are a fault."""
        _, item = self.next(timeout)
        if item[0] != "reply":
            raise AssertionError("expected a reply, got %r" % (item[:1],))
        return item[1]

    def command(self, line):
        self.send(line + "\n")
        return self.reply()

    def block(self, command, lines):
        opened = self.command(command)
        self.send("".join(line + "\n" for line in lines) + ".\n")
        return opened, self.reply()

    def message(self, body, command="SPEAK"):
        """Sends a message; the module's two replies and the time its text was complete."""
        opened = self.command(command)
        sent = self.send(dot_escape(body) + "\n.\n")
        return opened, self.reply(), sent

    def events(self, timeout=30):
        """The events of one message up to its last (END, STOP or PAUSE), timed."""
        out = []
        while True:
            when, item = self.next(timeout)
            out.append((when, item))
            if item[0] in ("end", "stop", "pause", "closed"):
                return out

    def setup(self, settings=()):
        assert self.command("INIT")[-1] == "299 OK LOADED SUCCESSFULLY"
        assert self.block("AUDIO", ["audio_output_method=server"])[1] == ["203 OK AUDIO INITIALIZED"]
        if settings:
            self.set(settings)

    def set(self, settings):
        opened, done = self.block("SET", settings)
        return done

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def samples_of(events):
    out = array.array("h")
    for _, item in events:
        if item[0] == "frame":
            out.extend(item[1])
    return out


def default_settings(**changes):
    """A SET block as Speech Dispatcher sends it before every message."""
    settings = {"pitch": "0", "pitch_range": "0", "rate": "0", "volume": "0", "punctuation_mode": "none",
                "spelling_mode": "off", "cap_let_recogn": "none", "voice": "male1", "language": "en-US",
                "synthesis_voice": "NULL"}
    settings.update(changes)
    return ["%s=%s" % item for item in settings.items()]
