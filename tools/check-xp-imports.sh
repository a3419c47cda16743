#!/usr/bin/env bash
# Checks that no shipped 32-bit binary imports a system function that Windows XP
# lacks (such a binary would not load there). The list holds the ones our toolchain's
# static libraries and headers are known to bring in.
#   tools/check-xp-imports.sh <folder of the built 32-bit binaries>
set -euo pipefail
bin="$1"
newer='GetTickCount64|InitializeConditionVariable|SleepConditionVariableCS|SleepConditionVariableSRW|WakeConditionVariable|WakeAllConditionVariable|InitializeSRWLock|AcquireSRWLockExclusive|AcquireSRWLockShared|InitOnceExecuteOnce|GetFinalPathNameByHandleW|CreateSymbolicLinkW'
status=0
for file in "$bin"/*.exe "$bin"/*.dll; do
  [ -f "$file" ] || continue
  found=$(i686-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/{dll=$3} /^\t[0-9a-f]+\t *[0-9]+ +[A-Za-z_]/{print dll ":" $NF}' | grep -E ":($newer)\$" || true)
  if [ -n "$found" ]; then
    echo "check-xp-imports: $(basename "$file") imports what Windows XP lacks: $(echo $found)" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "check-xp-imports: no 32-bit binary imports what Windows XP lacks"
exit $status
