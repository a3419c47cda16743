#!/usr/bin/env bash
# Sets up the machine, builds both presets and runs every test under Wine.
#   tools/test.sh [extra ctest arguments, e.g. -R CmdLine]
# The tests run the product users install wherever the machine can: where it runs
# 32-bit programs (tools/runs-32bit.sh), every test runs on the shipped 32-bit build
# (the win32 preset: product and tests in one build, compiled as the installer's files
# are), beside the x86_64 build's simulated drivers and simdevices.exe, as 64-bit
# Windows runs 64-bit drivers beside 32-bit programs; the tests of what the programs
# store or hand to other processes, and of their arithmetic, run on the x86_64 build
# too (labels both_builds and arithmetic), so that both builds are shown to agree.
# Where it cannot (the set-up says so), the 32-bit build and its tests are compiled and
# checked, every test runs on the x86_64 build, and the pure-arithmetic tests run once
# more built with the 32-bit build's x87 arithmetic on x86_64 (the x87 preset).
# Each phase's time is printed as it ends and in a table at the end (tools/ci-time.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
cd "$PALMORA_ROOT"
phase() { "$here/ci-time.sh" phase "$@"; }

# A preset configured and built, all of it or the targets given.
build() {
  local preset="$1" targets=()
  shift
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" "${targets[@]}"
}
# The shipped 32-bit product's libraries export their lists, nothing (the installer's
# plug-in included) imports what Windows XP lacks, and every program and the installer
# carry their application manifests.
check_win32() {
  "$here/check-exports.sh" build/win32/bin && "$here/check-xp-imports.sh" build/win32/bin &&
    "$here/check-xp-imports.sh" build/win32/installer/trust/plugin &&
    /usr/bin/python3 "$here/check-manifests.py" build/win32/bin build/win32/installer/TapdeckSetup.exe
}
export -f build check_win32
export here

# The builds whose tests this run runs (known once the set-up has installed what it can).
runs_32bit=
tested=(win64 x87)

"$here/ci-time.sh" start
# An earlier run's test logs would lend their retries and failures to this one, also
# when this one stops before its tests.
for preset in win32 win64 x87; do rm -f "build/$preset/Testing/Temporary/LastTest.log"; done
# Every retry of the run is printed where it happens and counted at its end: a test
# program Wine could not start or killed after its tests passed (tools/wine-test.sh), a
# program a corpus test started again because Wine could not start it
# (tests/corpus/ChildProcess.cpp), a touch the touch interface tests played again
# because the harness lost it ("harness:"), because the program's touch road cut it
# while the machine starved the road, or because the float button had folded away
# before the tap came ("load:"), and a whole test run again because such a cut did
# what a touch cannot undo and was its only failure ("load:", tools/wine-test.sh).
export PALMORA_RETRY_LOG="$PALMORA_ROOT/build/test-retries.log"
test_logs() {
  local preset
  for preset in "${tested[@]}"; do
    [ -f "build/$preset/Testing/Temporary/LastTest.log" ] && echo "build/$preset/Testing/Temporary/LastTest.log"
  done
  return 0
}
retries() {
  local starts=0 killed=0 children=0 touches=0 logs
  mapfile -t logs < <(test_logs)
  # grep -c exits 1 on a count of 0, which would end this exit trap under set -e.
  [ -f "$PALMORA_RETRY_LOG" ] && starts=$(grep -c '^wine-test: retry ' "$PALMORA_RETRY_LOG" || true)
  [ -f "$PALMORA_RETRY_LOG" ] && killed=$(grep -c '^wine-test: killed after passing' "$PALMORA_RETRY_LOG" || true)
  [ -f "$PALMORA_RETRY_LOG" ] && children=$(grep -c '^corpus: retry ' "$PALMORA_RETRY_LOG" || true)
  [ ${#logs[@]} -gt 0 ] && touches=$(cat "${logs[@]}" | grep -cE '(harness|load): .* played again' || true)
  echo "retries: $starts test program start(s) Wine could not make, $killed test program(s) killed after passing," \
    "$children program start(s) a test made again, $touches touch(es) or test(s) played again"
  [ -f "$PALMORA_RETRY_LOG" ] && cat "$PALMORA_RETRY_LOG"
  [ ${#logs[@]} -gt 0 ] && grep -hE '(harness|load): .* played again' "${logs[@]}" || true
}
finish() {
  local log
  # The tests' own machines (tools/test-machine.sh) of a run that was cut short.
  for machine in build/win32/machines/*/ build/win64/machines/*/; do
    [ -d "$machine" ] && "$here/test-machine.sh" stop "$machine" || true
  done
  "$here/display.sh" stop
  retries
  "$here/ci-time.sh" summary
  # Last, where a log cut to its end still shows it: why each failed test failed.
  for log in $(test_logs); do /usr/bin/python3 "$here/failure-digest.py" "$PALMORA_ROOT/$log"; done
}
trap finish EXIT

phase set-up "$here/setup.sh"
if "$here/runs-32bit.sh" wine; then
  runs_32bit=1
  tested=(win32 win64)
fi
if [ -n "$runs_32bit" ]; then
  # Of the x86_64 build only what 64-bit Windows runs beside the 32-bit programs (the
  # simulated devices' drivers and their installer) and the tests both builds run.
  phase "win64 build (part)" bash -c 'build "$@"' _ win64 \
    simdevices palmsimhid qvkelvo both_builds_tests
  phase "win32 build" bash -c 'build "$@"' _ win32
  phase "win32 checks" bash -c check_win32
else
  # The 32-bit build and its tests are compiled, and checked from the files.
  phase "win32 build" bash -c 'build "$@"' _ win32
  phase "win32 checks" bash -c check_win32
  phase "win64 build" bash -c 'build "$@"' _ win64
  phase "x87 build" bash -c 'build "$@"' _ x87
fi

"$here/display.sh" start
# One Wine server for the whole run, so test programs never start while it shuts down.
"$WINESERVER" -p 2>/dev/null || true
# The simulated devices' drivers, just built, go into the prefix, and their services
# are registered by the x86_64 installer, before any test plugs a device.
"$here/wine-run.sh" build/win64/bin/simdevices.exe install
# Most tests wait (for windows, devices, servers, other processes) rather than
# compute: three at a time per core keeps the cores busy. The tests that must not meet
# others hold locks or run on machines of their own.
jobs=$(( $(nproc) * 3 )); [ "$jobs" -gt 8 ] && jobs=8
mkdir -p "$(dirname "$PALMORA_RETRY_LOG")" && : >"$PALMORA_RETRY_LOG"
status=0
if [ -n "$runs_32bit" ]; then
  # The 32-bit tests plug their devices through the simulation's installer, which finds
  # the drivers and their INF beside the test programs.
  cp build/win64/bin/palmsimhid.sys build/win64/bin/palmsimhid.inf build/win64/bin/qvkelvo.sys build/win32/bin/
  phase "tests (i686)" ctest --preset win32 -j "$jobs" "$@" || status=$?
  phase "tests (x86_64 part)" ctest --preset win64 -j "$jobs" -L 'both_builds|arithmetic' "$@" || status=$?
else
  phase tests ctest --preset win64 -j "$jobs" "$@" || status=$?
  phase "tests (x87)" ctest --preset x87 -j "$jobs" "$@" || status=$?
fi

# The touch interface's answers to touches, once, for the log of a whole run whose
# tests passed: the design-size tour of the build whose tests ran, on this checkout's
# display (shell/core/app/main/tests/bench/touch-answers.py prints the figures). It
# never fails on a time, only when it could not run at all.
if [ $# -eq 0 ] && [ $status -eq 0 ]; then
  phase "touch answers" /usr/bin/python3 shell/core/app/main/tests/bench/touch-answers.py --at-a-time 1 \
    --tests 'TapdeckAtDesignSize.*' --build "${tested[0]}" || status=$?
fi
exit $status
