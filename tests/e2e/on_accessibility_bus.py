#!/usr/bin/env python3
"""Runs a Qt program on a virtual X display whose session has an
accessibility bus, with Qt's accessibility on, as a screen reader would find
it: the program's events reach assistive technology. Exits with the
program's status, or 77 when a tool is missing.

Usage: on_accessibility_bus.py PROGRAM [ARGS...]"""
import subprocess
import sys

from desktop import Desktop, missing_tools

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def main():
    missing = missing_tools("Xvfb", "dbus-launch", LAUNCHER)
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return 77
    with Desktop(session_bus=True) as desk:
        desk.start([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(desk.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        return subprocess.run(sys.argv[1:], env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
