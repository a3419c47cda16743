#!/usr/bin/env bash
# Sets up the machine, builds the 64-bit programs and runs the main job under Wine
# on the two-monitor test display.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
cd "$PALMORA_ROOT"

"$here/setup.sh"
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target mainjob

"$here/display.sh" start
trap '"$here/display.sh" stop' EXIT
"$here/wine-run.sh" build/win64/bin/mainjob.exe /device 0001 /hwnd:1234 /target:105 /touchlcdparam:0
