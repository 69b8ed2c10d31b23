#!/usr/bin/python3
"""The window through the real accessibility bus, as a screen reader meets
it: the program on Xvfb in a private D-Bus session with its own AT-SPI bus,
read with Debian's pyatspi. Every control is named after its label, in
sentence case and in words where the screen shows capitals, the
sliders give their values as shown, labels are tied to their controls, and
the phoneme readout and the hint are text.

Usage: accessibility_test.py VANTREL (run by /usr/bin/python3, whose
modules pyatspi is)."""
import os
import subprocess
import sys
import time

from desktop import Desktop, missing_tools, wait_until

EXE = None
SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Spoken name, label shown, value shown and the parameter's value for the
# default voice, and the slider's range. The screen shows the theme's
# capitals; a screen reader says the names in sentence case and in words.
SLIDERS = [("Pitch", "PITCH", "110HZ", 110, 55, 330), ("Speed", "SPEED", "1.00X", 1.0, 0.5, 2),
           ("Glide", "GLIDE", "0.050S", 0.05, 0.01, 0.25), ("Vibrato", "VIBRATO", "0.020", 0.02, 0, 0.12),
           ("Vibrato rate", "VIB RATE", "5.5HZ", 5.5, 2, 30), ("Character", "CHARACTER", "1.00", 1.0, 0.7, 1.4),
           ("Drive", "DRIVE", "1.5", 1.5, 1, 6), ("Breath", "BREATH", "0.00", 0, 0, 1),
           ("Ring modulation", "RING MOD", "0.00", 0, 0, 1), ("Ring frequency", "RING HZ", "40HZ", 40, 15, 100),
           ("Flange", "FLANGE", "0.00", 0, 0, 1), ("Monotone", "MONOTONE", "0.00", 0, 0, 1),
           ("Sibilance", "SIBILANCE", "0.50", 0.5, 0, 1)]
DEFAULT_TEXT = "Greetings, human. I am Vantrel, a completely synthesized voice."


def walk(node, depth=0):
    yield node
    if depth > 30:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def labelled_by(pyatspi, node):
    return [relation.getTarget(i).name for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def check(pyatspi, app):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    nodes = list(walk(app))
    by_role = {}
    for node in nodes:
        by_role.setdefault(node.getRole(), []).append(node)

    editors = [n for n in by_role.get(pyatspi.ROLE_TEXT, []) if n.name == "Text to speak"]
    expect(len(editors) == 1, "one text editor named Text to speak, found %r"
           % [n.name for n in by_role.get(pyatspi.ROLE_TEXT, [])])
    if editors:
        text = editors[0].queryText()
        expect(text.getText(0, -1) == DEFAULT_TEXT, "the editor's text: %r" % text.getText(0, -1))

    sliders = {n.name: n for n in by_role.get(pyatspi.ROLE_SLIDER, [])}
    expect(sorted(sliders) == sorted(s[0] for s in SLIDERS), "slider names: %r" % sorted(sliders))
    for name, label, shown, value, low, high in SLIDERS:
        slider = sliders.get(name)
        if slider is None:
            continue
        v = slider.queryValue()
        expect(abs(v.currentValue - value) < 1e-9, "%s reads %r, not %r" % (name, v.currentValue, value))
        expect((v.minimumValue, v.maximumValue) == (low, high),
               "%s ranges %r to %r" % (name, v.minimumValue, v.maximumValue))
        try:
            told = pyatspi.Atspi.Value.get_text(slider)
        except Exception as error:  # the bus may not carry the value's text
            told = "(%s)" % error
        expect(shown in (told, slider.description),
               "%s tells %r, described %r, not %r" % (name, told, slider.description, shown))
        expect(label in labelled_by(pyatspi, slider), "%s is labelled by %r" % (name, labelled_by(pyatspi, slider)))

    # A drop-down reads out its entry as its name; the preset menu tells what
    # it is for in its description, the harmony menu by its label.
    combos = by_role.get(pyatspi.ROLE_COMBO_BOX, [])
    expect(sorted((n.name, n.description) for n in combos) == [("OFF", ""), ("PRESET", "Voice preset")],
           "drop-downs: %r" % [(n.name, n.description) for n in combos])
    harmony = [n for n in combos if n.name == "OFF"]
    expect(harmony and labelled_by(pyatspi, harmony[0]) == ["HARMONY"], "the HARMONY menu's label")

    labels = [n.name for n in by_role.get(pyatspi.ROLE_LABEL, [])]
    expect(any(name.startswith("G R IY T IH NG Z  //  HH Y UW M AX N") for name in labels),
           "the phoneme readout as text, among %r" % labels)
    expect("Ctrl+Return to speak" in labels, "the hint as text, among %r" % labels)

    buttons = {n.name for n in by_role.get(pyatspi.ROLE_PUSH_BUTTON, [])}
    for name in ("Speak", "Stop", "Export WAV", "Save voice"):
        expect(name in buttons, "a button %s among %r" % (name, sorted(buttons)))
    return failures


def main():
    missing = missing_tools("Xvfb", "xdotool", "dbus-launch", LAUNCHER)
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi")
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    with Desktop(session_bus=True) as desk:
        desk.start([LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # This process reads the bus of that session.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = desk.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        desk.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        import pyatspi
        desk.store_preferences("")
        desk.open_window(EXE)

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.name.lower() == "vantrel":
                    return app
            return None
        app = wait_until(application, 30, "the window on the accessibility bus")
        failures = []
        for _ in range(20):  # the tree fills in as the window is built
            failures = check(pyatspi, app)
            if not failures:
                break
            time.sleep(0.5)
        for failure in failures:
            print("FAIL:", failure)
        return 1 if failures else 0


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv[1])
    sys.exit(main())
