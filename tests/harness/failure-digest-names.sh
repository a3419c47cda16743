#!/usr/bin/env bash
# tools/failure-digest.py names each failed test of a CTest log with its first failed
# check, shortened, and leaves the passed ones out.
#   failure-digest-names.sh <failure-digest.py> <LastTest-sample.log>
set -uo pipefail
digest=$(python3 "$1" "$2") || { echo "the digest failed"; exit 1; }
expected="failed: Flip.Fails
  C:\\src\\FlipTests.cpp:667: Failure
  Value of: program.WaitForLine(\"docking position 0\", 5000)
    Actual: false
  Expected: true
  tapdeck: trace line
failed: Flip.Hangs
  waiting"
if [ "$digest" != "$expected" ]; then
  printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$digest"
  exit 1
fi
# A cap on the lines: the rest is told, not printed.
short=$(python3 "$1" "$2" 3)
[ "$(printf '%s\n' "$short" | wc -l)" -eq 4 ] && [[ "$short" == *"5 lines more"* ]] || { echo "cap: $short"; exit 1; }
echo "digest as expected"
