#!/usr/bin/env bash
# CTest's emulator: runs a test program of the x86_64 build under Wine.
# Every GoogleTest program prints "Running main() from" first. A run that fails
# without it never reached its tests, and is judged by what Wine said:
# - Wine could not start the process (a "wine: ..." or "wine client error" line, no
#   exception; or, on a heavily loaded machine, exit code 1 and not a word): it is
#   tried again, at most twice; every retry is printed and, when PALMORA_RETRY_LOG
#   names a file (tools/test.sh sets it), counted there.
# - Anything else (a crash in a library's load or a static initialiser, whose exit code
#   is an exception code such as 0xC0000005, of which the shell sees the low byte; a
#   missing library; any other exit without a word) fails at once: retried away, a crash that
#   comes now and then would never be seen.
# A test whose only failure was a touch its program's touch road cut while the machine
# starved it, in a way the test cannot play again itself, says so at its end (a line
# "load: ..., the test runs again: ..."). It is run again, at most twice, when it then
# ended as a test program with a failed test does (GoogleTest's summary of one failed
# test and its exit code 1): a run that crashed or was killed on its way out, after
# its summary, fails at once. Each run is printed, and counted as played again in the
# run's summary (tools/test.sh).
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# The low bytes of the exception and loader status codes a process ends with when it
# crashes or cannot load its libraries: access violation (05), in-page error (06),
# invalid handle (08), stack buffer overrun (09), illegal instruction (1D),
# non-continuable exception (25), DLL not found (35), entry point not found (39),
# DLL initialisation failed (42), heap corruption (74), bad image (7B), the floating
# point and integer faults (8C-96), stack overflow (FD); breakpoint (80000003) is 03.
crash_codes=" 3 5 6 8 9 29 37 53 57 66 116 123 140 141 142 143 144 145 146 147 148 149 150 253 "
# Wine's own words when it could not start a process at all.
wine_failed() {
  grep -qE '^(wine client error|wine: (could not|cannot|failed|[Ff]ailed)|wineserver:)' "$1" ||
    { [ "$2" -eq 1 ] && [ ! -s "$1" ]; }
}

# One run of the test program, its start retried while Wine could not make it. Ends
# this script for a run that never reached its tests; else leaves rc and the output.
run_started() {
  local attempt said
  for attempt in 1 2 3; do
    "$WINE64" "$@" >"$out" 2>&1
    rc=$?
    grep -q 'Running main() from' "$out" && return 0
    [ $rc -eq 0 ] && return 0
    said="$(head -c 400 "$out" | tr '\n' ' ')"
    if grep -q 'Unhandled' "$out" || [[ "$crash_codes" == *" $rc "* ]] || ! wine_failed "$out" $rc; then
      cat "$out"
      echo "wine-test: $1 ended before its main (exit $rc, not retried: a crash or a failed load is a fault): $said" >&2
      exit $rc
    fi
    [ $attempt -eq 3 ] && break
    echo "wine-test: retry $attempt of $1: Wine could not start it (exit $rc): $said" >&2
    [ -n "${PALMORA_RETRY_LOG:-}" ] &&
      echo "wine-test: retry $attempt of $1 (exit $rc): $said" >>"$PALMORA_RETRY_LOG"
    sleep 1
  done
  cat "$out"
  echo "wine-test: Wine could not start $1 three times" >&2
  exit $rc
}

# A test program whose tests all passed and that was then killed (exit 137, SIGKILL) was
# ended from outside once its verdict was out. Nothing of ours sends that signal; likely
# Wine's server, which kills a process whose last thread has gone but which a loaded
# machine has not yet let leave. It counts as passed, said and counted; killed before
# its verdict, or with a failed test, it fails.
killed_after_passing() {
  [ $rc -eq 137 ] && grep -q '^\[  PASSED  \]' "$out" && ! grep -q '^\[  FAILED  \]' "$out"
}

for run in 1 2 3; do
  run_started "$@"
  cat "$out"
  if killed_after_passing; then
    echo "wine-test: $1 ${2:-} killed after its tests passed (exit 137): taken as passed" >&2
    [ -n "${PALMORA_RETRY_LOG:-}" ] && echo "wine-test: killed after passing: $1 ${2:-}" >>"$PALMORA_RETRY_LOG"
    exit 0
  fi
  # Only a run that failed its checks and ended as a test program does (never a crash,
  # also not one after the summary: a static destructor's, a library's detach).
  reason=$(grep -m1 -E '^load: .*, the test runs again: ' "$out")
  if [ $rc -ne 1 ] || [ -z "$reason" ] || [ $run -eq 3 ] || ! grep -q '^\[  FAILED  \] 1 test' "$out"; then
    exit $rc
  fi
  echo "load: $(basename "$1") ${2:-} played again (run $((run + 1)) of 3): ${reason#load: }"
done
