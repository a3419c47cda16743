#!/usr/bin/env bash
# Sets up the machine, builds both presets and runs every test under Wine.
#   tools/test.sh [extra ctest arguments, e.g. -R CmdLine]
# Each phase's time is printed as it ends and in a table at the end (tools/ci-time.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
cd "$PALMORA_ROOT"
phase() { "$here/ci-time.sh" phase "$@"; }

# A preset configured and built.
build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1"; }
# The shipped 32-bit product is compiled and linked only (this machine cannot run it);
# its libraries export their lists, nothing (the installer's plug-in included) imports
# what Windows XP lacks, and every program and the installer carry their application
# manifests.
check_win32() {
  "$here/check-exports.sh" build/win32/bin && "$here/check-xp-imports.sh" build/win32/bin &&
    "$here/check-xp-imports.sh" build/win32/installer/trust/plugin &&
    /usr/bin/python3 "$here/check-manifests.py" build/win32/bin build/win32/installer/TapdeckSetup.exe
}
export -f build check_win32
export here

"$here/ci-time.sh" start
# An earlier run's test log would lend its retries and failures to this one, also when
# this one stops before its tests.
rm -f build/win64/Testing/Temporary/LastTest.log
# Every retry of the run is printed where it happens and counted at its end: a test
# program Wine could not start or killed after its tests passed (tools/wine-test.sh), a
# program a corpus test started again because Wine could not start it
# (tests/corpus/ChildProcess.cpp), a touch the touch interface tests played again
# because the harness lost it ("harness:"), because the program's touch road cut it
# while the machine starved the road, or because the float button had folded away
# before the tap came ("load:"), and a whole test run again because such a cut did
# what a touch cannot undo and was its only failure ("load:", tools/wine-test.sh).
export PALMORA_RETRY_LOG="$PALMORA_ROOT/build/win64/test-retries.log"
retries() {
  local starts=0 killed=0 children=0 touches=0 log="$PALMORA_ROOT/build/win64/Testing/Temporary/LastTest.log"
  # grep -c exits 1 on a count of 0, which would end this exit trap under set -e.
  [ -f "$PALMORA_RETRY_LOG" ] && starts=$(grep -c '^wine-test: retry ' "$PALMORA_RETRY_LOG" || true)
  [ -f "$PALMORA_RETRY_LOG" ] && killed=$(grep -c '^wine-test: killed after passing' "$PALMORA_RETRY_LOG" || true)
  [ -f "$PALMORA_RETRY_LOG" ] && children=$(grep -c '^corpus: retry ' "$PALMORA_RETRY_LOG" || true)
  [ -f "$log" ] && touches=$(grep -cE '(harness|load): .* played again' "$log" || true)
  echo "retries: $starts test program start(s) Wine could not make, $killed test program(s) killed after passing," \
    "$children program start(s) a test made again, $touches touch(es) or test(s) played again"
  [ -f "$PALMORA_RETRY_LOG" ] && cat "$PALMORA_RETRY_LOG"
  [ -f "$log" ] && grep -hE '(harness|load): .* played again' "$log" || true
}
finish() {
  # The tests' own machines (tools/test-machine.sh) of a run that was cut short.
  for machine in build/win64/machines/*/; do
    [ -d "$machine" ] && "$here/test-machine.sh" stop "$machine" || true
  done
  "$here/display.sh" stop
  retries
  "$here/ci-time.sh" summary
  # Last, where a log cut to its end still shows it: why each failed test failed.
  /usr/bin/python3 "$here/failure-digest.py" "$PALMORA_ROOT/build/win64/Testing/Temporary/LastTest.log"
}
trap finish EXIT

phase set-up "$here/setup.sh"
phase "win32 build" bash -c 'build "$@"' _ win32
phase "win32 checks" bash -c check_win32
# The 64-bit build, whose tests run under Wine.
phase "win64 build" bash -c 'build "$@"' _ win64

"$here/display.sh" start
# One Wine server for the whole run, so test programs never start while it shuts down.
"$WINESERVER" -p 2>/dev/null || true
# The simulated devices' drivers, just built, go into the prefix before any test plugs one.
"$here/wine-run.sh" build/win64/bin/simdevices.exe install
# Most tests wait (for windows, devices, servers, other processes) rather than
# compute: three at a time per core keeps the cores busy. The tests that must not meet
# others hold locks or run on machines of their own.
jobs=$(( $(nproc) * 3 )); [ "$jobs" -gt 8 ] && jobs=8
mkdir -p "$(dirname "$PALMORA_RETRY_LOG")" && : >"$PALMORA_RETRY_LOG"
phase tests ctest --preset win64 -j "$jobs" "$@"

# The touch interface's answers to touches, once, for the log of a whole run: the
# design-size tour on this checkout's display (shell/core/app/main/tests/bench/
# touch-answers.py prints the figures). It never fails on a time, only when it could
# not run at all.
if [ $# -eq 0 ]; then
  phase "touch answers" /usr/bin/python3 shell/core/app/main/tests/bench/touch-answers.py --at-a-time 1 \
    --tests 'TapdeckAtDesignSize.*'
fi
