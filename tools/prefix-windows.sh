#!/usr/bin/env bash
# Sets what Windows the programs of a Wine prefix run on, as a user's machine has it:
# the Windows version Wine reports to every program (win7, win10, ...; a program's
# manifest then decides what it is told, as on Windows) and, when given, the screen's
# DPI (the user's "LogPixels": 96 is 100 %, 144 is 150 %).
#   tools/prefix-windows.sh <Windows version> [<DPI>]     (on $PALMORA_WINEPREFIX)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# A prefix's desktop binds to the display of its first run: never run Wine without it.
"$(dirname "${BASH_SOURCE[0]}")/display.sh" start
"$WINE64" reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1
if [ -n "${2:-}" ]; then
  "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null 2>&1
fi
# Programs read both when they start: the next ones start on a server that has them.
"$WINESERVER" -w
