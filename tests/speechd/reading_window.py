#!/usr/bin/python3
"""A window for the screen reader to read: a text entry holding the text of
the first argument (taking the focus), then a button labelled with the
second. GTK 3, as Orca's own dependencies bring it."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    window = Gtk.Window(title="Reading")
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    entry = Gtk.Entry()
    entry.set_width_chars(200)  # Orca reads what the entry shows
    entry.set_text(sys.argv[1] if len(sys.argv) > 1 else "")
    box.pack_start(entry, False, False, 0)
    box.pack_start(Gtk.Button(label=sys.argv[2] if len(sys.argv) > 2 else "Done"), False, False, 0)
    window.add(box)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    entry.grab_focus()
    Gtk.main()


if __name__ == "__main__":
    main()
