#!/usr/bin/env python3
"""Runs every case of a golden .jsonl file against the built vantrel.

Each case gives the arguments, the exact standard output and the exit
status; render cases also give the WAV's sample count and SHA-256, and some
the expected WAV file itself. A WAV whose hash differs still passes when no
16-bit sample differs from the expected file by more than 1.
"""
import hashlib
import json
import os
import struct
import subprocess
import sys
import tempfile


RENDER_CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "render.jsonl")


def load_cases(path=RENDER_CASES):
    """The cases of a golden .jsonl file, one a line."""
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def pcm16(data):
    return struct.unpack("<%dh" % ((len(data) - 44) // 2), data[44:])


def check_wav(case, wav_path, golden_dir):
    if not os.path.exists(wav_path):
        return "no WAV written"
    data = open(wav_path, "rb").read()
    if (len(data) - 44) // 2 != case["samples"]:
        return "%d samples, expected %d" % ((len(data) - 44) // 2, case["samples"])
    if hashlib.sha256(data).hexdigest() == case["wav_sha256"]:
        return None
    if "wav" not in case:
        return "WAV hash differs and no expected file to compare samples with"
    expected = open(os.path.join(golden_dir, case["wav"]), "rb").read()
    if data[:44] != expected[:44]:
        return "WAV header differs"
    worst = max(abs(a - b) for a, b in zip(pcm16(data), pcm16(expected)))
    return None if worst <= 1 else "a sample differs by %d" % worst


def main():
    exe, cases_file = os.path.abspath(sys.argv[1]), sys.argv[2]
    golden_dir = os.path.dirname(os.path.abspath(cases_file))
    failures = 0
    count = 0
    if not os.path.isfile(cases_file):
        print("FAIL: no case file %s" % cases_file)
        return 1
    cases = load_cases(cases_file)
    if not cases:
        print("FAIL: %s holds no case" % cases_file)
        return 1
    for case in cases:
        count += 1
        with tempfile.TemporaryDirectory() as scratch:
            env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=scratch)
            run = subprocess.run([exe] + case["args"], cwd=scratch, env=env,
                                 capture_output=True, timeout=300)
            problems = []
            if run.stdout.decode("utf-8", "replace") != case["stdout"]:
                problems.append("stdout %r, expected %r" % (run.stdout.decode("utf-8", "replace"), case["stdout"]))
            if run.returncode != case["status"]:
                problems.append("status %d, expected %d" % (run.returncode, case["status"]))
            if run.stderr:
                problems.append("wrote to stderr: %r" % run.stderr[:200])
            if "wav_sha256" in case:
                problem = check_wav(case, os.path.join(scratch, "out.wav"), golden_dir)
                if problem:
                    problems.append(problem)
        if problems:
            failures += 1
            print("FAIL %r: %s" % (case["args"], "; ".join(problems)))
    print("%d passed, %d failed" % (count - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
