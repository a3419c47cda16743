#!/usr/bin/env bash
# Shows that the touch tests turn red on a main program whose touch road loses touches
# now and then: plants such a fault in this checkout's main program for one run of the
# test command, and takes it out again.
#   tests/harness/plant-touch-fault.sh drop|split <N> [extra ctest arguments]
# drop: every Nth touch the program's touch road takes (counted over the run) never
# reaches the program (no start, no move, no end); split: every Nth touch is cut in
# two after its third move (an end, then a new start where the finger is). The fault goes into the dialog's
# touch entry (shell/core/app/main/TapdeckDlgTouch.cpp) of the working tree, the touch
# tests run through tools/test.sh (both builds, then the tests), and the file is put
# back as it was, also when the run is cut short; the build is made again without it.
# Prints, last, the verdict of each touch test and the run's retries; exits 0 when a
# touch test failed, 1 when the run was green with the fault planted, 2 when no touch
# test ran (a failed build shows nothing).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[ $# -ge 2 ] && [[ "$1" =~ ^(drop|split)$ ]] && [[ "$2" =~ ^[1-9][0-9]*$ ]] ||
  { echo "usage: $0 drop|split <N> [extra ctest arguments]" >&2; exit 2; }
fault="$1" every="$2"
shift 2
target="$root/shell/core/app/main/TapdeckDlgTouch.cpp"
entry='void CTapdeckDlg::OnTouchEvent(WPARAM code, const PMR_TOUCH_EVENT* event) {'
# The touch tests: every test of Tapdeck.exe on a simulated touch monitor.
touch_tests='^Tapdeck(OnSimulatedMonitor|TouchInterface|AtDesignSize|WirelessModel|Calibration|At144Dpi)\.'

grep -qF "$entry" "$target" || { echo "plant-touch-fault: no touch entry in $target" >&2; exit 1; }
kept=$(mktemp)
cp -p "$target" "$kept"
log=$(mktemp)
count_file=$(mktemp)
put_back() {
  cp -p "$kept" "$target"
  touch "$target"  # newer than the planted objects, so the next build drops the fault
  rm -f "$kept" "$count_file"
  echo "plant-touch-fault: $target put back; building without the fault"
  cd "$root" && cmake --build --preset win64 >/dev/null && cmake --build --preset win32 >/dev/null ||
    echo "plant-touch-fault: the build without the fault failed" >&2
}
trap put_back EXIT
trap 'exit 130' INT TERM

# The planted code, right at the entry. It counts the touches the library starts over
# the whole run, every program the tests start, in a file the run names (so that a
# rare rate also fires in tests of few touches).
export PLANTED_TOUCH_COUNT="Z:$count_file"
counter='    const auto plantedNextTouch = [] {
        wchar_t path[MAX_PATH] = {};
        GetEnvironmentVariableW(L"PLANTED_TOUCH_COUNT", path, MAX_PATH);
        HANDLE file = INVALID_HANDLE_VALUE;
        for (int i = 0; i < 1000 && file == INVALID_HANDLE_VALUE; ++i, Sleep(1))
            file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        LONG touches = 0;
        DWORD done = 0;
        ReadFile(file, &touches, sizeof(touches), &done, nullptr);
        ++touches;
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        WriteFile(file, &touches, sizeof(touches), &done, nullptr);
        CloseHandle(file);
        return touches;
    };'
if [ "$fault" = drop ]; then
  planted="$counter
    static bool plantedDropping = false;
    if (code == PMRNOTI_TOUCH_START) plantedDropping = plantedNextTouch() % $every == 0;
    if (plantedDropping) return;  // planted fault: the whole touch is lost"
else
  planted="$counter
    static int plantedMoves = 0;
    static bool plantedSplitting = false, plantedCutting = false;
    if (code == PMRNOTI_TOUCH_START && !plantedCutting) {
        plantedSplitting = plantedNextTouch() % $every == 0;
        plantedMoves = 0;
    }
    if (plantedSplitting && code == PMRNOTI_TOUCH_MOVE && ++plantedMoves == 3) {
        plantedSplitting = false;  // planted fault: the touch is cut in two here
        plantedCutting = true;
        OnTouchEvent(PMRNOTI_TOUCH_END, event);
        OnTouchEvent(PMRNOTI_TOUCH_START, event);
        plantedCutting = false;
        return;
    }"
fi
awk -v entry="$entry" -v planted="$planted" '{ print } index($0, entry) == 1 { print planted }' "$kept" >"$target"
echo "plant-touch-fault: $fault every $every touch(es), planted:"
(cd "$root" && git --no-pager diff --no-color -- "$target")

cd "$root"
tools/test.sh -R "$touch_tests" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
echo
echo "plant-touch-fault: $fault every $every touch(es): test command exit $status"
verdicts=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: Tapdeck' "$log" | sed -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: //')
echo "$verdicts"
touches=$(od -An -tu4 "$count_file" | tr -d ' ')
echo "plant-touch-fault: the programs began ${touches:-0} touch(es); $(( ${touches:-0} / every )) of them planted"
grep -E '^retries: ' "$log"
grep -hE '^(harness|load): ' "$root/build/win64/Testing/Temporary/LastTest.log" 2>/dev/null
# Red only counts when touch tests ran and one of them failed (not a failed build).
ran=$(grep -c . <<<"$verdicts")
passed=$(grep -c ' Passed ' <<<"$verdicts")
if [ -z "$verdicts" ]; then
  echo "plant-touch-fault: no touch test ran: nothing shown"
  exit 2
fi
if [ "$passed" -lt "$ran" ] && [ "$status" -ne 0 ]; then
  echo "plant-touch-fault: red, as it must be ($((ran - passed)) of $ran touch tests failed)"
  exit 0
fi
echo "plant-touch-fault: GREEN with a planted fault"
exit 1
