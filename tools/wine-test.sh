#!/usr/bin/env bash
# CTest's emulator: runs a test program of the x86_64 build under Wine.
# Every GoogleTest program prints "Running main() from" first; a run that fails
# without it never reached the test (Wine could not start the process), so it is
# tried again, and what Wine said is kept in the log.
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  "$WINE64" "$@" >"$out" 2>&1
  rc=$?
  if [ $rc -eq 0 ] || grep -q 'Running main() from' "$out"; then
    cat "$out"
    exit $rc
  fi
  echo "wine-test: start-up failure (exit $rc) on attempt $attempt: $(head -c 400 "$out" | tr '\n' ' ')" >&2
  sleep 1
done
cat "$out"
exit $rc
