#!/usr/bin/env bash
# A test machine of its own for tests that must not meet other tests: an X display
# with the test display's monitors, a Wine prefix with the simulated devices' drivers and
# a Wine server of its own. What they show, plug, register or broadcast stays there,
# so they run beside the other tests instead of alone. The test command starts each
# machine before its first test and stops it after its last (CTest fixtures,
# palmora_test_machine in cmake/PalmoraBuild.cmake).
#   tools/test-machine.sh start <machine folder> <the x86_64 build's bin folder>
#   tools/test-machine.sh stop <machine folder>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 2 ] || { echo "usage: $0 start <machine folder> <bin folder> | stop <machine folder>" >&2; exit 2; }
command="$1"
mkdir -p "$2"
# The machine's folder holds its display number, X server and Wine prefix.
export PALMORA_STATE="$(cd "$2" && pwd)"
unset PALMORA_WINEPREFIX PALMORA_DISPLAY
source "$here/env.sh"

case "$command" in
  start)
    "$here/display.sh" start
    "$here/test-prefix.sh" "$WINEPREFIX" "$3"
    # One server for all the machine's tests, so none starts while it shuts down: the
    # preparation's server ends first.
    "$WINESERVER" -w
    # Not on the test's output, which CTest reads until every holder has closed it.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    echo "test-machine: $PALMORA_STATE on $DISPLAY"
    ;;
  stop)
    "$here/display.sh" stop
    ;;
  *)
    echo "usage: $0 start <machine folder> <bin folder> | stop <machine folder>" >&2
    exit 2
    ;;
esac
