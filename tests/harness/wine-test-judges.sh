#!/usr/bin/env bash
# tools/wine-test.sh runs each program once and passes its failure on: a crash before
# main (in a library's load or a static initialiser) is never tried again, and a test
# program that reached its main keeps its own exit code. Only a test that failed after
# saying its one failure was a touch the program's touch road cut ("load: ..., the test
# runs again") runs again, at most twice, each time said; never one that crashed after
# saying so, also not after GoogleTest's summary (on its way out). A run
# that ended with exit code 1 and not a word is a start Wine did not make: tried again.
# A program killed (SIGKILL) after its tests passed passes, said; killed after a failed
# test it fails.
# The touch tests' own verdict says a test runs again only when the cut touch was its
# only failure: a test that failed a check before the cut, or after it, runs once.
#   wine-test-judges.sh <wine-test.sh> <crash in library load> <crash before main> <fails after main>
#                       <cut by the touch road> <silent exit once> <killed after passing>
#                       <cut touch verdicts>
set -u
wine_test="$1"; shift
count=$(mktemp); err=$(mktemp)
trap 'rm -f "$count" "$err"' EXIT
export PALMORA_RUN_COUNT="Z:${count//\//\\}"
unset PALMORA_RETRY_LOG
failed=0
judge() {  # <program> <what>
  : >"$count"
  "$wine_test" "$1" >/dev/null 2>"$err"
  local rc=$? runs
  runs=$(grep -c run "$count")
  if [ $rc -eq 0 ]; then echo "FAIL: $2 passed"; failed=1; fi
  if [ "$runs" -ne 1 ]; then echo "FAIL: $2 ran $runs times"; failed=1; fi
  if grep -q 'retry' "$err"; then echo "FAIL: $2 was retried: $(cat "$err")"; failed=1; fi
  echo "$2: exit $rc after $runs run(s); $(tr '\n' ' ' <"$err")"
}
judge "$1" "a crash in a library's load"
grep -q 'not retried' "$err" || { echo "FAIL: no word on the crash in the library's load"; failed=1; }
judge "$2" "a crash in a static initialiser"
grep -q 'not retried' "$err" || { echo "FAIL: no word on the crash before main"; failed=1; }
judge "$3" "a test program that fails"

out=$(mktemp)
trap 'rm -f "$count" "$err" "$out"' EXIT
runs_again() {  # <what> <expected exit: 0 or failed> <expected runs> <arguments...>
  local what="$1" want="$2" want_runs="$3" rc runs said
  shift 3
  : >"$count"
  "$wine_test" "$cut" "$@" >"$out" 2>"$err"
  rc=$?
  runs=$(grep -c run "$count")
  said=$(grep -c '^load: .* played again (run [23] of 3)' "$out")
  if [ "$want" = 0 ] && [ $rc -ne 0 ]; then echo "FAIL: $what: exit $rc"; failed=1; fi
  if [ "$want" != 0 ] && [ $rc -eq 0 ]; then echo "FAIL: $what passed"; failed=1; fi
  if [ "$runs" -ne "$want_runs" ]; then echo "FAIL: $what ran $runs times, not $want_runs"; failed=1; fi
  if [ "$said" -ne $((want_runs - 1)) ]; then echo "FAIL: $what: $said run(s) again said, not $((want_runs - 1))"; failed=1; fi
  echo "$what: exit $rc after $runs run(s)"
}
cut="$4"
runs_again "a test cut once by the touch road" 0 2 2
runs_again "a test cut every time" failed 3 0
runs_again "a crash after the touch road was cut" failed 1 0 crash
runs_again "a crash on the way out after the summary" failed 1 0 crash-after-summary
# The verdict of real GoogleTest tests (each passes on its second run).
cut="$7"
runs_again "a test whose only failure was the cut" 0 2 --gtest_filter=CutTouch.IsTheOnlyFailure
runs_again "a test that failed a check before the cut" failed 1 --gtest_filter=CutTouch.AfterAFailedCheck
runs_again "a test that failed a check after the cut" failed 1 --gtest_filter=CutTouch.BeforeAFailedCheck

: >"$count"
"$wine_test" "$5" >/dev/null 2>"$err"
rc=$?
runs=$(grep -c run "$count")
if [ $rc -ne 0 ] || [ "$runs" -ne 2 ] || ! grep -q 'retry 1 of' "$err"; then
  echo "FAIL: a silent exit before main: exit $rc after $runs run(s), not retried once: $(cat "$err")"
  failed=1
fi
echo "a silent exit before main: exit $rc after $runs run(s)"

# The program's own process (not the script that runs it), killed once its verdict is out.
killed_program="$6"
killed_after() {  # <verdict> -> exit code of the run
  : >"$count"
  "$wine_test" "$killed_program" "$1" >/dev/null 2>"$err" &
  local script=$! pid
  while ! grep -q run "$count"; do sleep 0.1; done
  for pid in $(pgrep -f 'killed_after_passing\.exe'); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != bash ] && kill -KILL "$pid"
  done
  wait "$script"
}
killed_after passed
rc=$?
if [ $rc -ne 0 ] || ! grep -q 'killed after its tests passed' "$err"; then
  echo "FAIL: killed after passing: exit $rc: $(cat "$err")"
  failed=1
fi
killed_after failed
rc=$?
if [ $rc -eq 0 ]; then echo "FAIL: killed after a failed test passed: $(cat "$err")"; failed=1; fi
echo "killed after its verdict: passed and failed judged"
exit $failed
