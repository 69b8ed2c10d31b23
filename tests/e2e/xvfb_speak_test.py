#!/usr/bin/env python3
"""The real windowed program on a virtual X display: Ctrl+Return in its
window must start a playback stream on a private PulseAudio null sink, and
Ctrl+period must end it long before the text would have been spoken."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

EXE = None
SKIP = 77
# About half a minute of speech, so only STOP can end the stream early.
LONG_TEXT = "This sentence keeps the voice talking for a good while. " * 6


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def start_xvfb(env):
    """Starts Xvfb on a free display number of its own choosing."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                             "-screen", "0", "1280x1024x24"],
                            pass_fds=(write_end,), env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        raise AssertionError("Xvfb did not start")
    return xvfb, ":" + number


def start_pulse(env, log):
    pulse = subprocess.Popen(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                              "--disallow-exit", "--disable-shm=yes",
                              "--load=module-null-sink sink_name=vantrel_null",
                              "--load=module-native-protocol-unix",
                              "--log-target=file:" + log], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0,
               20, "PulseAudio")
    return pulse


def sink_inputs(env):
    r = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=env, capture_output=True, text=True)
    return [line for line in r.stdout.splitlines() if line.strip()]


def main():
    for tool in ("Xvfb", "pulseaudio", "pactl", "xdotool"):
        if not shutil.which(tool):
            print("skipped: " + tool + " is not installed")
            return SKIP
    work = tempfile.mkdtemp()
    home, run = os.path.join(work, "home"), os.path.join(work, "run")
    os.makedirs(home)
    os.makedirs(run, mode=0o700)
    os.makedirs(os.path.join(home, ".config", "vantrel"))
    with open(os.path.join(home, ".config", "vantrel", "vantrel.conf"), "w") as f:
        f.write("[General]\nlastText=" + LONG_TEXT + "\n")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PULSE_SERVER")}
    env.update(HOME=home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               PULSE_RUNTIME_PATH=os.path.join(run, "pulse"),
               PULSE_SERVER="unix:" + os.path.join(run, "pulse", "native"))
    started = []
    try:
        xvfb, display = start_xvfb(env)
        started.append(xvfb)
        env["DISPLAY"] = display
        started.append(start_pulse(env, os.path.join(work, "pulse.log")))

        app = subprocess.Popen([EXE], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        started.append(app)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vantrel$"],
                               env=env, capture_output=True, text=True, timeout=60)
        window = found.stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True, timeout=30)
        if sink_inputs(env):
            raise AssertionError("a stream played before anything was spoken")
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+Return"], env=env, check=True, timeout=30)
        wait_until(lambda: sink_inputs(env), 30, "a playback stream on the sink")
        print("playback stream:", sink_inputs(env)[0])
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+period"], env=env, check=True, timeout=30)
        wait_until(lambda: not sink_inputs(env), 15, "STOP to end the stream")
        if app.poll() is not None:
            raise AssertionError("vantrel ended early: " + app.stdout.read().decode())
        return 0
    finally:
        for process in reversed(started):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv[1])
    sys.exit(main())
