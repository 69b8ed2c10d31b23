#!/usr/bin/env python3
"""What the Vantrel library itself makes of a markup text, spoken as the
module speaks it (live, read for listeners): its samples written to OUTPUT as
16-bit little-endian, then one line "NAME SAMPLE" per mark on standard output.
With "exact" after OUTPUT, it is rendered the exact way instead, and the one
line printed is "first SECONDS": how long the first chunk took, which is the
time the exact way needs to render the first utterance whole.
Usage: engine_speech.py LIBVANTREL VOICE MARKUP OUTPUT [exact]

Run as a process of its own, so that a library built with sanitizers can be
loaded with their runtimes preloaded (LD_PRELOAD) without the test's own
interpreter running under them."""
import ctypes
import sys
import time

VANTREL_SSML, VANTREL_LIVE, VANTREL_FULL_READING = 1, 4, 8
VANTREL_EVENT_MARK = 3


class Event(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("text_offset", ctypes.c_size_t), ("text_length", ctypes.c_size_t),
                ("sample", ctypes.c_uint64), ("name", ctypes.c_char_p)]


class Chunk(ctypes.Structure):
    _fields_ = [("samples", ctypes.POINTER(ctypes.c_int16)), ("sample_count", ctypes.c_size_t),
                ("events", ctypes.POINTER(Event)), ("event_count", ctypes.c_size_t)]


def main(library, voice, markup, output, way="live"):
    lib = ctypes.CDLL(library)
    lib.vantrel_new.restype = ctypes.c_void_p
    lib.vantrel_set_voice.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    lib.vantrel_start.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint]
    lib.vantrel_next.argtypes = [ctypes.c_void_p, ctypes.POINTER(Chunk)]
    lib.vantrel_free.argtypes = [ctypes.c_void_p]
    engine = lib.vantrel_new()
    if lib.vantrel_set_voice(engine, voice.encode()) != 0:
        sys.exit("no voice " + voice)
    text = markup.encode()
    flags = VANTREL_SSML | VANTREL_FULL_READING | (VANTREL_LIVE if way == "live" else 0)
    started = time.monotonic()
    if lib.vantrel_start(engine, text, len(text), flags) != 0:
        sys.exit("vantrel_start failed")
    chunk = Chunk()
    with open(output, "wb") as out:
        while lib.vantrel_next(engine, ctypes.byref(chunk)) == 1:
            if way == "exact":
                print("first", time.monotonic() - started)
                break
            out.write(ctypes.string_at(chunk.samples, 2 * chunk.sample_count))
            for k in range(chunk.event_count):
                event = chunk.events[k]
                if event.type == VANTREL_EVENT_MARK:
                    print(event.name.decode(), event.sample)
    lib.vantrel_free(engine)


if __name__ == "__main__":
    main(*sys.argv[1:6])
