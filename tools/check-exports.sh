#!/usr/bin/env bash
# Checks that each shipped library exports exactly the names in its list
# (tools/exports/<library>.txt, one name per line).
#   tools/check-exports.sh <folder of the built binaries>
set -euo pipefail
bin="$1"
lists="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/exports"
status=0
for list in "$lists"/*.txt; do
  [ -e "$list" ] || continue
  dll="$bin/$(basename "$list" .txt).dll"
  if [ ! -f "$dll" ]; then
    echo "check-exports: $dll was not built" >&2
    status=1
    continue
  fi
  actual=$(i686-w64-mingw32-objdump -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1; next} t && /^\t\[/{print $NF; next} t{t=0}' | sort)
  expected=$(grep -v '^\s*$' "$list" | sort)
  if [ "$actual" != "$expected" ]; then
    echo "check-exports: $(basename "$dll") exports differ from $(basename "$list"):" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    status=1
  else
    echo "check-exports: $(basename "$dll") exports its $(echo "$expected" | wc -l) names"
  fi
done
exit $status
