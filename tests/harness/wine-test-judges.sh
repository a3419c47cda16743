#!/usr/bin/env bash
# tools/wine-test.sh runs each program once and passes its failure on: a crash before
# main (in a library's load or a static initialiser) is never tried again, and a test
# program that reached its main keeps its own exit code.
#   wine-test-judges.sh <wine-test.sh> <crash in library load> <crash before main> <fails after main>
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
exit $failed
