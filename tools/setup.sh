#!/usr/bin/env bash
# Prepares a fresh machine for building and testing; safe to run again.
#  - Debian packages: MinGW-w64 cross compilers, zlib for MinGW, Wine, CMake, Ninja,
#    GoogleTest sources, the Xorg dummy driver;
#  - Debian's zlib source package, whose contrib/minizip the build compiles;
#  - nginx, an FTP server (python3-pyftpdlib) and openssl for the update tests, which
#    start their own servers (tools/update-servers.py) and sign with keys of their own;
#  - Wine's 32-bit support (wine32:i386 and the 32-bit X libraries its display driver
#    uses), where the kernel runs 32-bit programs: the shipped product is 32-bit, and
#    its tests and the main job run it there (tools/runs-32bit.sh tells);
#  - the Wine prefix of this checkout, with the fonts GDI+ needs (tools/wine-prefix.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

PACKAGES=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  mingw-w64-x86-64-dev mingw-w64-i686-dev libz-mingw-w64-dev
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 fonts-wine fonts-dejavu-core
  fonts-liberation2  # metric-compatible Arial, Times New Roman and Courier New for the Wine prefixes
  cmake ninja-build googletest dpkg-dev
  python3  # turns the language texts into language files
  nginx python3-pyftpdlib openssl  # the update servers and signatures of the update tests
  python3-pil fonts-material-design-icons-iconfont iso-flags-png-320x240 fonts-dejavu-extra  # the skin
  nsis     # builds the installer
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Another package manager (another checkout setting up at the same time, an automatic
# upgrade) may hold one of apt's or dpkg's locks. apt-get fails at once on a lock
# "update" takes, and when told to wait for dpkg's it writes a line a second: so it is
# run again, with one notice, while it finds a lock held, for up to this long.
APT_LOCK_WAIT_SECONDS=600
APT_LOCK_RETRY_SECONDS=5

apt_get() {
  local errors rc told='' deadline=$((SECONDS + APT_LOCK_WAIT_SECONDS))
  errors=$(mktemp)
  while :; do
    rc=0
    as_root env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || rc=$?
    if [ "$rc" -ne 0 ] && grep -q 'Could not get lock' "$errors" && [ "$SECONDS" -lt "$deadline" ]; then
      if [ -z "$told" ]; then
        echo "setup: another package manager holds its lock; waiting for it (up to $((APT_LOCK_WAIT_SECONDS / 60)) minutes)"
        told=1
      fi
      sleep "$APT_LOCK_RETRY_SECONDS"
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return "$rc"
  done
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# The shipped product is 32-bit. Where the kernel runs 32-bit programs, Wine's 32-bit
# support (Debian's wine32, of the i386 architecture, the same version as wine64) comes
# too, and Wine prefixes made after it are WOW64 ones, as 64-bit Windows is. wine32
# only recommends the X libraries of its display driver; without the RandR, Xinerama
# and Render ones a 32-bit program sees the test display as one screen of 5568x1080
# and four of 0x0, so they come too. Some machines of ours run 64-bit code only: there
# the run goes on without it, said once.
WINE32_PACKAGES=(wine32:i386 libxrandr2:i386 libxinerama1:i386 libxrender1:i386)
install_wine32() {
  local tools missing=()
  tools="$(dirname "${BASH_SOURCE[0]}")"
  if ! "$tools/runs-32bit.sh" kernel; then
    echo "setup: this machine's kernel does not run 32-bit programs, so Wine's 32-bit support is not installed:" \
      "the shipped 32-bit build and its tests are compiled and checked, and every test runs on the 64-bit build"
    return 0
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: adding the i386 architecture for Wine's 32-bit support"
    as_root dpkg --add-architecture i386
  fi
  for p in "${WINE32_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing Wine's 32-bit support (${missing[*]})"
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# apt-get source needs a deb-src entry; add one mirroring the Debian entry.
ensure_deb_src() {
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; then
    return 0
  fi
  local list=/etc/apt/sources.list.d/debian.sources
  [ -f "$list" ] || { echo "setup: no $list to mirror for deb-src" >&2; return 1; }
  # The first stanza is the main Debian archive.
  awk 'BEGIN{RS=""; ORS="\n\n"} NR==1 {sub(/Types: deb/, "Types: deb-src"); print}' "$list" \
    | as_root tee /etc/apt/sources.list.d/palmora-deb-src.sources >/dev/null
  apt_get update -q
}

fetch_zlib_source() {
  local dir="$PALMORA_DEPS/zlib-src"
  [ -f "$dir/contrib/minizip/unzip.c" ] && return 0
  ensure_deb_src
  local tmp="$PALMORA_DEPS/zlib-fetch"
  rm -rf "$tmp" && mkdir -p "$tmp"
  (cd "$tmp" && apt-get source -q zlib >/dev/null 2>&1) || { echo "setup: apt-get source zlib failed" >&2; return 1; }
  local src
  src=$(find "$tmp" -maxdepth 1 -mindepth 1 -type d -name 'zlib-*' | head -n 1)
  [ -n "$src" ] && [ -f "$src/contrib/minizip/unzip.c" ] || { echo "setup: zlib source has no minizip" >&2; return 1; }
  rm -rf "$dir" && mv "$src" "$dir" && rm -rf "$tmp"
}

install_packages
install_wine32
fetch_zlib_source
"$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
