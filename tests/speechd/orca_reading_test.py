#!/usr/bin/python3
"""Orca speaking through sd_vantrel on a private desktop (orca_desktop.py):
function keys echoed, and a paragraph with every kind of token of the
listener cases, in a text entry announced when it takes the focus and on a
button announced when Tab moves there. The
Speech Dispatcher log (level 5) is the record of what Orca sent; each
message, with the punctuation mode Orca set for it, is read as the module
reads it (module_reading), and must give the words the table of listener
cases (tests/core/listener_cases.jsonl) gives for its tokens. With VANTREL,
the Vantrel window too: its controls, met with Tab, are read as words.

Usage (with Debian's /usr/bin/python3):
    orca_reading_test.py SD_VANTREL MODULE_READING [VANTREL]"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from orca_desktop import OrcaDesktop, missing_tools, wait_until  # noqa: E402

SKIP = 77
CASES = os.path.join(os.path.dirname(HERE), "core", "listener_cases.jsonl")
# One token (or phrase) of each kind, all of them cases of the table.
TOKENS = ["F10", "2nd", "10am", "110HZ", "v1.3.0", "mp3", "x86_64", "caf\u00e9", "\u041f\u0440\u0438\u0432\u0435\u0442",
          "\u00a35", "\u20ac20", "10:45", "3.5%", "1/2", "-5", "in 1999", "Dr. Smith", "Chapter IV", "NASA", "HTML",
          "john.smith@example.com", "1,234,567", "20\u00b0C", "1 kg", "21st", "\U0001F600"]
KEYS = {"F10": "F ten .", "F5": "F five ."}
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def words(reading):
    """The words of a reading, without the clause ends."""
    return [w for w in reading.split() if w not in (".", ",", "?", "!")]


def contains(haystack, needle):
    return any(haystack[k:k + len(needle)] == needle for k in range(len(haystack) - len(needle) + 1))


def speaks(sent):
    """The SPEAK messages with the punctuation mode set before each."""
    mode, out = "none", []
    for k, item in enumerate(sent):
        if item.startswith("punctuation_mode=") or "\npunctuation_mode=" in item:
            mode = item.split("punctuation_mode=", 1)[1].split("\n", 1)[0]
        if item == "SPEAK\n" and k + 1 < len(sent):
            out.append((mode, sent[k + 1]))
    return out


def read(tool, mode, markup):
    return subprocess.run([tool, mode, markup], capture_output=True, text=True, check=True).stdout.strip()


def window_controls(desktop, vantrel, tool):
    """The window's controls as Orca announces them: in words, as their
    names are written in sentence case, never spelled letter by letter."""
    before = len(speaks(desktop.sent()))
    desktop.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    desktop.start([vantrel])
    desktop.focus("Vantrel")
    controls = (["speak", "push", "button"], ["export", "wav"], ["preset"], ["save", "voice"], ["delete", "voice"],
                ["speed", "slider"], ["pitch", "slider"])

    def heard(since):
        out = []
        for mode, markup in speaks(desktop.sent())[since:]:
            out += [w for w in words(read(tool, mode, markup)) if w != "tab"]
        return out

    try:
        wait_until(lambda: contains(heard(before), ["text", "to", "speak"]), 60,
                   "Orca's announcement of the text to speak")
    except AssertionError:
        print("heard instead:", " ".join(heard(before)))
        raise
    met = []
    for _ in range(6):
        since = len(speaks(desktop.sent()))
        desktop.key("Tab")
        wait_until(lambda: heard(since), 10, "the announcement of the control Tab moved to")
        met += heard(since)
    print("the window's controls, as heard:", " ".join(met))
    named = [c for c in controls if contains(met, c)]
    check(len(named) >= 2, "Tab meets the window's controls, named in words: %r" % named)
    spelled = [w for w in heard(before) if w in ("ess", "tee", "pee", "vee", "double")]
    check(not spelled, "no control's name spelled letter by letter: %r" % spelled)


def main():
    missing = missing_tools()
    try:
        import gi
        gi.require_version("Gtk", "3.0")
    except (ImportError, ValueError):
        missing.append("GTK 3 for Python")
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    module, tool = sys.argv[1:3]
    vantrel = sys.argv[3] if len(sys.argv) > 3 else None
    with open(CASES, encoding="utf-8") as f:
        table = {c["text"]: c["words"] for c in map(json.loads, filter(str.strip, f))}
    # Orca announces an entry's selected text, whose end GTK gives in bytes:
    # the letters beyond ASCII go on the button.
    ascii = [t for t in TOKENS if t.isascii()]
    paragraphs = [" ".join(ascii), " ".join(t for t in TOKENS if not t.isascii())]

    with OrcaDesktop(module) as desktop:
        desktop.start(["/usr/bin/python3", os.path.join(HERE, "reading_window.py")] + paragraphs)
        desktop.focus("Reading")
        heard = []
        for k, (paragraph, key) in enumerate(zip(paragraphs, (None, "Tab"))):
            # The entry takes the focus, then the button: Orca announces each with its text.
            if key:
                desktop.key(key)
            first = paragraph.split()[0]
            found = wait_until(lambda: [s for s in speaks(desktop.sent()) if first in s[1]], 60,
                               "Orca's announcement of " + first)
            mode, markup = found[0]
            reading = read(tool, mode, markup)
            print("Orca sent, punctuation %s: %s\nread: %s" % (mode, markup, reading))
            heard += words(reading)
        for token in TOKENS:
            expected = words(table[token])
            check(contains(heard, expected), "the paragraph's %r is read %r" % (token, " ".join(expected)))

        for key, expected in KEYS.items():
            before = len(speaks(desktop.sent()))
            desktop.key(key)
            echoed = wait_until(lambda: speaks(desktop.sent())[before:], 20, "the echo of " + key)
            reading = read(tool, *echoed[0])
            check(reading == expected, "key %s echoed as %r (%r)" % (key, reading, echoed[0][1]))
        if vantrel:
            window_controls(desktop, vantrel, tool)
        time.sleep(0.5)
        log = desktop.log()
        check("module vantrel" in log.lower() or "sd_vantrel" in log, "Speech Dispatcher spoke through sd_vantrel")
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
