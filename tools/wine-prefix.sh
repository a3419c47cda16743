#!/usr/bin/env bash
# Prepares a Wine prefix for the tests (safe to run again): the checkout's own one,
# or the one PALMORA_WINEPREFIX names (the updaters' end-to-end tests install a
# product into a prefix of their own). A new prefix gets the fonts GDI+ needs, and the
# Windows faces the programs name resolve to Debian's metric-compatible ones, so text
# takes the room it takes on Windows.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

# Bump when the prefix preparation changes, so existing prefixes are brought up to date.
PREFIX_VERSION=5

winepath_of() { echo "Z:${1//\//\\}"; }

marker="$WINEPREFIX/.palmora-prefix"
if [ -f "$marker" ] && [ "$(cat "$marker")" = "$PREFIX_VERSION" ]; then exit 0; fi
"$(dirname "${BASH_SOURCE[0]}")/display.sh" start
mkdir -p "$WINEPREFIX"
echo "wine-prefix: preparing the Wine prefix $WINEPREFIX on $DISPLAY"
"$WINE64" wineboot -i >/dev/null 2>&1 || true
"$WINESERVER" -w
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
# Wine's Tahoma keeps Tahoma's widths; its bold file has bold widths round regular
# outlines, so bold Tahoma text is left to Wine's emboldening of the regular face,
# which looks as Windows' does.
cp /usr/share/wine/fonts/tahoma.ttf "$fonts/"
rm -f "$fonts/tahomabd.ttf"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf "$fonts/" 2>/dev/null || true
reg="$WINEPREFIX/palmora-fonts.reg"
cat > "$reg" <<'REG'
Windows Registry Editor Version 5.00

; As on Windows, "MS Shell Dlg" (the default GUI face) stands for Microsoft Sans
; Serif, whose widths are close to Arial's: Liberation Sans (fonts-liberation2) has them, as
; Liberation Serif and Mono have those of Times New Roman and Courier New.
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS Shell Dlg"="Liberation Sans"
"MS Shell Dlg 2"="Tahoma"
"Arial"="Liberation Sans"
"Segoe UI"="DejaVu Sans"
"Microsoft Sans Serif"="Liberation Sans"
"Verdana"="DejaVu Sans"
"Times New Roman"="Liberation Serif"
"Courier New"="Liberation Mono"

; The test display runs no window manager: Wine must not wait for one to withdraw
; a window it hides (two seconds per hidden pop-up otherwise).
[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

; A program that crashes ends at once with its exception code, which tests see,
; instead of waiting for ever in the debugger Wine would start for it. 32-bit programs
; read the setting from the registry's 32-bit view (Wow6432Node).
[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"="no-debugger-for-tests.exe %ld %ld"
[HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"="no-debugger-for-tests.exe %ld %ld"
REG
"$WINE64" regedit /S "$(winepath_of "$reg")" >/dev/null 2>&1
"$WINESERVER" -w
echo "$PREFIX_VERSION" > "$marker"
