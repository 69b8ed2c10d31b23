"""Runs a test script's unittest cases and turns the result into the exit
status CTest reads: 1 when any case failed, SKIP when none failed but some
could not run on this machine, 0 only when every case ran and passed."""
import os
import sys
import unittest

SKIP = 77  # SKIP_RETURN_CODE of every whole-program test


def main():
    """The program under test is the first argument; the rest name the
    cases to run, as unittest takes them. Returns the exit status."""
    exe = os.path.abspath(sys.argv.pop(1))
    module = sys.modules["__main__"]
    module.EXE = exe
    result = unittest.main(module=module, exit=False, verbosity=2).result
    if result.failures or result.errors or result.unexpectedSuccesses or not result.testsRun:
        return 1
    return SKIP if result.skipped else 0
