#!/usr/bin/python3
"""The touch interface's answers: how long the main program's interface thread took to
answer each touch and what the touch set going, over the touch interface tests' tour.

Each run plays the tour, its tests K at a time (K test programs at once, each with its
own main program on its own simulated touch monitor): the first on the checkout's
display and Wine prefix, every other on a test machine of its own
(tools/test-machine.sh, build/<preset>/machines/answers-<n>, made at the first run and
kept), as the simulated devices are machine-wide. The programs trace the answer of
every outermost piece of their interface thread's work over 1 ms
(TAPDECK_ANSWER_TRACE_MS): its whole time less the own time of the dispatching waits
inside it, where the thread was free for whatever came. The tests print their
programs' traces (PALMORA_ECHO_PROGRAM_TRACE), kept under
build/<preset>/bench/touch-answers/run-<n>/.

For each run it prints the machine's load average before and after, the touches the
programs handled, the count of answers, their median, 99th percentile and longest, and
every answer over 38 ms with its message. The programs' start (the monitor's
selection) and their quit are not answers to a touch: they are told apart, as is a
piece the quit ran inside. It never fails on a time; it fails when a run could not be
made (no build, no display, a test program that did not run).

  shell/core/app/main/tests/bench/touch-answers.py [--runs N] [--at-a-time K] [--tests FILTER]
                                                   [--build win64|win32]
  (defaults: 1 run, 8 at a time, the tests of TapdeckTouchInterface but the keyboard
  start's, whose stand-in holds the keyboard program's start on purpose, the win64
  build's; tools/test.sh names win32 where the tests run the shipped 32-bit build)

Needs the build, the display up (tools/display.sh start) and the simulated drivers
installed in the checkout's prefix (tools/wine-run.sh build/win64/bin/simdevices.exe
install; the drivers are the x86_64 build's for either), and no test using them
meanwhile.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[6]
# The simulated devices' drivers and their installer, which the test machines get.
DRIVERS_BIN = ROOT / "build" / "win64" / "bin"
BUILD = PROGRAM = TEST_FOLDER = None


def use_build(preset):
    """The build whose tour is played, its test program and the folder CTest runs it in."""
    global BUILD, PROGRAM, TEST_FOLDER
    BUILD = ROOT / "build" / preset
    PROGRAM = BUILD / "bin" / "tapdeck_program_tests.exe"
    TEST_FOLDER = BUILD / "shell" / "core" / "app" / "main"

DEFAULT_TESTS = "TapdeckTouchInterface.*-*TheInterfaceAnswersWhileTheKeyboardProgramStarts*"
ANSWER_LIMIT_MS = "1"
LONG_MS = 38.0

ANSWER = re.compile(r"^tapdeck: \S+ answer: (?P<what>.*) took (?P<ms>[0-9.]+) ms \(whole (?P<whole>[0-9.]+) ms "
                    r"less (?P<waiting>[0-9.]+) ms of dispatching waits, counters (?P<start>-?\d+) to (?P<end>-?\d+)\)$")
TOUCH_END = re.compile(r"^tapdeck: \S+ touch end at ")
# The program's start, and its quit: from the line that says it quits on, all it does
# is its end.
STARTED = re.compile(r"^tapdeck: \S+ started: ")
QUITTING = re.compile(r"^tapdeck: \S+ (?!answer: |slow handling: ).*(quitting|quit waits for )")
# The monitor's selection, which ends the program's start.
SELECTION = "WM_APP+1000 (0x83E8)"


def load_average():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def run_tool(*args, env=None):
    return subprocess.run([str(ROOT / "tools" / args[0]), *args[1:]], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def machine_environment(slot):
    """The environment of a test on slot n: the checkout's own state for the first."""
    env = dict(os.environ)
    for name in ("PALMORA_STATE", "PALMORA_WINEPREFIX", "PALMORA_DISPLAY", "PALMORA_RETRY_LOG"):
        env.pop(name, None)
    if slot > 0:
        env["PALMORA_STATE"] = str(BUILD / "machines" / f"answers-{slot}")
    return env


def start_machines(count):
    """Starts the test machines of slots 1 to count-1 side by side; false when one did not start."""
    results = {}

    def start(slot):
        results[slot] = run_tool("test-machine.sh", "start", str(BUILD / "machines" / f"answers-{slot}"),
                                 str(DRIVERS_BIN))

    threads = [threading.Thread(target=start, args=(slot,)) for slot in range(1, count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for slot, result in sorted(results.items()):
        if result.returncode != 0:
            print(f"touch-answers: the test machine answers-{slot} did not start:\n{result.stdout}", file=sys.stderr)
            return False
    return True


def stop_machines(count):
    for slot in range(1, count):
        run_tool("test-machine.sh", "stop", str(BUILD / "machines" / f"answers-{slot}"))


def list_tests(test_filter):
    listed = subprocess.run([str(ROOT / "tools" / "wine-run.sh"), str(PROGRAM), "--gtest_list_tests",
                             f"--gtest_filter={test_filter}"], env=machine_environment(0), stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True).stdout
    tests, suite = [], ""
    for line in listed.replace("\r", "").splitlines():
        if not line.strip() or line.startswith("Running main()") or line.startswith("Note:"):
            continue
        if not line.startswith(" "):
            suite = line.strip()
        else:
            tests.append(suite + line.split("#")[0].strip())
    return tests


def run_tour(tests, at_a_time, folder):
    """Runs every test once, at_a_time of them at once, each test's output in its own file;
    the names of those that did not pass."""
    queue, lock, failed = list(tests), threading.Lock(), []

    def slot_loop(slot):
        env = machine_environment(slot)
        env["TAPDECK_ANSWER_TRACE_MS"] = ANSWER_LIMIT_MS
        env["PALMORA_ECHO_PROGRAM_TRACE"] = "1"
        while True:
            with lock:
                if not queue:
                    return
                test = queue.pop(0)
            with open(folder / f"{test}.log", "w") as out:
                code = subprocess.run([str(ROOT / "tools" / "wine-test.sh"), str(PROGRAM), f"--gtest_filter={test}"],
                                      cwd=TEST_FOLDER, env=env, stdout=out, stderr=subprocess.STDOUT).returncode
            if code != 0:
                with lock:
                    failed.append(f"{test} (exit {code})")

    threads = [threading.Thread(target=slot_loop, args=(slot,)) for slot in range(at_a_time)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return failed


def read_answers(folder):
    """The answers and the touches of every test's programs, and the pieces told apart."""
    answers, apart, touches = [], [], 0
    for log in sorted(folder.glob("*.log")):
        quitting, seen = False, set()
        for line in log.read_text(errors="replace").replace("\r", "").splitlines():
            # A failed test prints its program's trace again.
            if not line.startswith("tapdeck: ") or line in seen:
                continue
            seen.add(line)
            if STARTED.match(line):
                quitting = False
            elif QUITTING.match(line):
                quitting = True
            elif TOUCH_END.match(line):
                touches += 1
            m = ANSWER.match(line)
            if not m:
                continue
            answer = (float(m["ms"]), m["what"], log.stem)
            if quitting:
                apart.append(("end",) + answer)
            elif m["what"].startswith(SELECTION):
                apart.append(("start",) + answer)
            else:
                answers.append(answer)
    return answers, apart, touches


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def report(run, answers, apart, touches, failed, loads):
    print(f"run {run}: load average before {loads[0]}, after {loads[1]}")
    if failed:
        print(f"  tests that did not pass: {', '.join(failed)}")
    times = [a[0] for a in answers]
    if not times:
        print("  no answers traced (is the display up, are the simulated drivers installed?)")
        return
    print(f"  {touches} touches handled; {len(times)} answers over {ANSWER_LIMIT_MS} ms: median "
          f"{statistics.median(times):.1f} ms, 99th percentile {percentile(times, 0.99):.1f} ms, "
          f"longest {max(times):.1f} ms")
    long = sorted((a for a in answers if a[0] > LONG_MS), reverse=True)
    print(f"  {len(long)} answers over {LONG_MS:.0f} ms" + (":" if long else ""))
    for ms, what, test in long:
        print(f"    {ms:6.1f} ms  {what}  [{test}]")
    for kind, name in (("start", "starts (the monitor's selection)"), ("end", "ends (from the quit on)")):
        times = [a[1] for a in apart if a[0] == kind]
        if times:
            pieces = "piece" if len(times) == 1 else "pieces"
            print(f"  not counted, the programs' {name}: {len(times)} {pieces}, longest {max(times):.1f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--at-a-time", type=int, default=8)
    parser.add_argument("--tests", default=DEFAULT_TESTS, help="a GoogleTest filter of tapdeck_program_tests")
    parser.add_argument("--build", default="win64", choices=["win64", "win32"], help="the preset whose tour is played")
    args = parser.parse_args()
    if args.runs < 1 or args.at_a_time < 1:
        parser.error("--runs and --at-a-time count from 1")
    use_build(args.build)
    if not PROGRAM.is_file():
        sys.exit(f"touch-answers: no {PROGRAM} (build the {args.build} preset)")
    tests = list_tests(args.tests)
    if not tests:
        sys.exit(f"touch-answers: no test of {PROGRAM.name} matches {args.tests} (is the display up?)")
    at_a_time = min(args.at_a_time, len(tests))
    if not start_machines(at_a_time):
        stop_machines(at_a_time)
        sys.exit(1)
    print(f"touch-answers: {len(tests)} tests, {at_a_time} at a time, on {os.cpu_count()} cores")
    could_not_run = 0
    try:
        for run in range(1, args.runs + 1):
            folder = BUILD / "bench" / "touch-answers" / f"run-{run}"
            folder.mkdir(parents=True, exist_ok=True)
            for old in folder.glob("*.log"):
                old.unlink()
            before = load_average()
            started = time.monotonic()
            failed = run_tour(tests, at_a_time, folder)
            loads = (before, load_average())
            answers, apart, touches = read_answers(folder)
            report(run, answers, apart, touches, failed, loads)
            print(f"  {time.monotonic() - started:.0f} s; the tests' output in {folder}")
            could_not_run += not answers
    finally:
        stop_machines(at_a_time)
    sys.exit(1 if could_not_run else 0)


if __name__ == "__main__":
    main()
