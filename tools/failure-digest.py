#!/usr/bin/env python3
"""The failed tests of the last CTest run, each with its first failed checks.

    tools/failure-digest.py <LastTest.log> [most lines]

A CI log is often read only at its end, where CTest names a failed test but not why it
failed; this prints, last in the run, each failed test's name and the first lines of
GoogleTest's failure reports (file and line, what was expected, what came), shortened.
"""
import re
import sys

FAILURE = re.compile(r":\d+: Failure$|^Failure$|^unknown file: Failure")
# Lines after a failure line that still belong to its report.
REPORT_LINES = 4
WIDTH = 200


def failed_tests(log_text):
    """(name, output lines) of every test whose block ends in a failure or time-out."""
    blocks = log_text.split("\n----------------------------------------------------------\n")
    name, output = None, []
    for block in blocks:
        testing = re.search(r"^\d+/\d+ Testing: (.+)$", block, re.M)
        if testing:
            name, output = testing.group(1), []
        if block.startswith("Running main()") or "<end of output>" in block:
            output = block.split("\n<end of output>")[0].splitlines()
        if name and re.match(r"Test (Failed|Timeout)|\*\*\*", block.strip()):
            yield name, output
            name = None


def digest(output):
    lines = []
    for i, line in enumerate(output):
        if FAILURE.search(line):
            lines.extend(output[i:i + 1 + REPORT_LINES])
    if not lines:
        lines = output[-REPORT_LINES:]
    return [l if len(l) <= WIDTH else l[:WIDTH] + "..." for l in lines]


def main():
    most = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    try:
        text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    except OSError:
        return 0
    printed = []
    for name, output in failed_tests(text):
        printed.append("failed: " + name)
        printed.extend("  " + l for l in digest(output))
    if printed:
        print("\n".join(printed[:most]))
        if len(printed) > most:
            print("  ... (%d lines more in %s)" % (len(printed) - most, sys.argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
