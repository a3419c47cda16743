#!/usr/bin/env bash
# Tells whether this machine runs 32-bit programs: exit 0 when it does, 1 when not.
#   tools/runs-32bit.sh kernel   the kernel starts a 32-bit (i386) program
#   tools/runs-32bit.sh wine     ... and Wine's 32-bit support is installed
# Some machines of ours run only 64-bit code (their kernel answers a 32-bit program
# with "Exec format error"); the shipped product is 32-bit, so the tests and the main
# job run it wherever the machine can and the 64-bit build elsewhere.
set -euo pipefail

# A 32-bit program of 96 bytes that exits with code 42 (mov eax,1; mov ebx,42;
# int 0x80): nothing else tells as plainly whether the kernel starts 32-bit programs.
kernel_runs_i386() {
  local probe rc=0
  probe=$(mktemp)
  trap 'rm -f "$probe"' RETURN
  printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000'   >"$probe"  # 32-bit, little-endian
  printf '\002\000\003\000\001\000\000\000\124\200\004\010'        >>"$probe"  # executable, i386, entry
  printf '\064\000\000\000\000\000\000\000\000\000\000\000'        >>"$probe"  # program headers at 52
  printf '\064\000\040\000\001\000\050\000\000\000\000\000'        >>"$probe"  # one of 32 bytes
  printf '\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010' >>"$probe"  # loaded at 0x8048000
  printf '\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000' >>"$probe"  # 96 bytes, read+run
  printf '\270\001\000\000\000\273\052\000\000\000\315\200'        >>"$probe"  # exit(42)
  chmod +x "$probe"
  "$probe" 2>/dev/null || rc=$?
  [ "$rc" -eq 42 ]
}

wine_runs_i386() {
  # Debian's wine32 package brings Wine's 32-bit loader beside the 64-bit one.
  [ -x /usr/lib/wine/wine ]
}

case "${1:-wine}" in
  kernel) kernel_runs_i386 ;;
  wine) kernel_runs_i386 && wine_runs_i386 ;;
  *) echo "usage: $0 [kernel|wine]" >&2; exit 2 ;;
esac
