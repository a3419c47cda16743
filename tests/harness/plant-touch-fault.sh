#!/usr/bin/env bash
# Shows that the touch tests turn red on a product whose touch road fails now and then:
# plants such a fault in this checkout for one run of the test command, and takes it
# out again.
#   tests/harness/plant-touch-fault.sh <fault> <N> [extra ctest arguments]
#   tests/harness/plant-touch-fault.sh --check <fault> <N> <source root> [command ...]
# The faults, each striking every Nth time, counted over the whole run (every program
# the tests start) in a file the run names:
#   drop         a touch the main program begins never reaches it (no start, no move,
#                no end);
#   split        a touch the main program begins is cut in two after its third move (an
#                end, then a new start where the finger is);
#   stall        the main program's interface thread stops for 300 ms where it begins
#                a touch, before it handles the start;
#   end          the main program ends at once, exit code 0xDEAD (57005), like a
#                crash, on a drag: counted are the touches whose finger went over 64
#                raw units from where the program began them, and it ends as one
#                crosses that;
#   readerstall  the device link's HID reader in the main program waits for its own
#                callback lock, which another thread of the program holds for 100 ms,
#                at the eighth report of a touch (past the three the touch library takes
#                for its landing); counted are the touches as the reader sees them
#                begin: a touch report with the finger down (first or second generation
#                controller) that came 64 ms or more (a lift) after the reader's last
#                one, or its first;
#   memoryhold   a worker thread of the main program maps and allocates memory and fills
#                it, over and over, for 150 ms from where the program begins a touch:
#                under Wine the first touch of each page takes the process's memory lock,
#                which its other threads' memory work (and, by the developers' account, a
#                read's completion: the device link's reader) waits for.
# All but readerstall go into the main dialog's touch entry
# (shell/core/app/main/TapdeckDlgTouch.cpp), readerstall into the reader's callback
# (devicelink/src/HidDeviceList.cpp), of the working tree; the touch tests run through
# tools/test.sh (both builds, then the tests), and the file is put back as it was, from
# a copy checked against it before anything changed, also when the run is cut short;
# the build is made again without it. One run at a time in a tree (it holds a lock on
# the tree's folder), and none in a tree where any file a fault goes into still holds a
# planted fault. The planted file and the file put back are each written beside it and
# moved into its place, never written in place; a file that changed while the fault
# was planted is left as it is, beside the copy of the file as it was.
# Prints, last, the verdict of each touch test, what the fault counted and how often it
# struck, and the run's retries; exits 0 when a touch test failed, 1 when the run was
# green with the fault planted, 2 when no touch test ran (a failed build shows nothing),
# 3 when the file could not be put back (the planted file stays, the copy is named),
# 4 when another run holds the tree or the file already holds a planted fault.
# --check plants the fault into the file under another source root (a copy of this
# checkout's file), shows the change, runs the command on the planted file (its path
# last; the check fails with it) and puts the file back, without a build or a run.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
faults='drop|split|stall|end|readerstall|memoryhold'
usage() {
  echo "usage: $0 $faults <N> [extra ctest arguments]" >&2
  echo "       $0 --check $faults <N> <source root> [command ...]" >&2
  exit 2
}
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
[ $# -ge 2 ] && [[ "$1" =~ ^($faults)$ ]] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || usage
fault="$1" every="$2"
shift 2
tree="$root"
if $check; then
  [ $# -ge 1 ] && [ -d "$1" ] || usage
  tree="$(cd "$1" && pwd)"
  shift
  check_command=("$@")
  set --
fi
say() { echo "plant-touch-fault: $*"; }
fail() { echo "plant-touch-fault: $*" >&2; exit 1; }

if [ "$fault" = readerstall ]; then
  file=devicelink/src/HidDeviceList.cpp
  entry='    void Notify(int code) {'
else
  file=shell/core/app/main/TapdeckDlgTouch.cpp
  entry='void CTapdeckDlg::OnTouchEvent(WPARAM code, const PMR_TOUCH_EVENT* event) {'
fi
target="$tree/$file"
# Every file a fault goes into.
plantable="shell/core/app/main/TapdeckDlgTouch.cpp devicelink/src/HidDeviceList.cpp"
# The touch tests: every test of Tapdeck.exe on a simulated touch monitor.
touch_tests='^Tapdeck(OnSimulatedMonitor|TouchInterface|AtDesignSize|WirelessModel|Calibration|At144Dpi)\.'

[ "$(grep -cxF -- "$entry" "$target" 2>/dev/null)" = 1 ] ||
  fail "$target has not one line \"$entry\" to plant the fault after"
# Another run in the tree would take this run's planted file for the original, and
# put it back last. The lock goes with this shell: the programs it starts are not given
# it (9<&-), as some outlive the run (Wine's server).
exec 9<"$tree" && flock -n 9 || {
  echo "plant-touch-fault: another plant-touch-fault run holds $tree: nothing changed" >&2
  exit 4
}
# A fault left in another file (a run cut short) would run with this one, and stay.
for other in $plantable; do
  if grep -q 'planted fault' -- "$tree/$other"; then
    echo "plant-touch-fault: $tree/$other still holds a planted fault (a run cut short before it put the" \
      "file back?): nothing changed; put the file back by hand (git checkout) first" >&2
    exit 4
  fi
done

# The copy the file is put back from: taken and checked before anything changes, and
# checked again (its checksum) before it goes back.
kept=$(mktemp) || fail "no copy of $target could be made: nothing changed"
if ! cp -p -- "$target" "$kept" || ! cmp -s -- "$target" "$kept"; then
  rm -f -- "$kept"
  fail "the copy of $target failed or differs from it: nothing changed"
fi
original_sum=$(sha256sum <"$kept" | cut -d' ' -f1)
planted_sum=''
writing=''  # a file being written beside the target, until it is moved into place
count_file=$(mktemp) || { rm -f -- "$kept"; fail "no count file could be made: nothing changed"; }
log=$(mktemp) || { rm -f -- "$kept" "$count_file"; fail "no log file could be made: nothing changed"; }
# Writes a file's new content (from stdin) beside it and moves it into its place, with
# the mode of the file as it was: the file is whole, old or new, whenever the run ends.
replace() {  # <target>
  writing=$(mktemp -- "$1.plant-XXXXXX") || return 1
  cat >"$writing" && chmod --reference="$kept" -- "$writing" && mv -f -- "$writing" "$1" || return 1
  writing=''
}
put_back() {
  local status=$?
  trap '' INT TERM  # the file goes back whatever comes meanwhile
  [ -n "$writing" ] && rm -f -- "$writing"
  if [ "$(sha256sum <"$kept" | cut -d' ' -f1)" != "$original_sum" ]; then
    echo "plant-touch-fault: the copy $kept no longer matches $target as it was:" \
      "the planted file stays, put it back by hand" >&2
    exit 3
  fi
  local now
  now=$(sha256sum <"$target" | cut -d' ' -f1)
  if [ "$now" != "$original_sum" ]; then
    # Changed since it was planted (edited meanwhile): both are kept, nothing is lost.
    if [ "$now" != "$planted_sum" ]; then
      echo "plant-touch-fault: $target changed while the fault was planted: it stays as it is, with the" \
        "fault; the file as it was before is $kept: put it back by hand" >&2
      exit 3
    fi
    if ! replace "$target" <"$kept" || ! cmp -s -- "$kept" "$target"; then
      echo "plant-touch-fault: $target could not be put back: it may still hold the fault;" \
        "the file as it was is $kept" >&2
      exit 3
    fi
    touch -- "$target"  # newer than the planted objects, so the next build drops the fault
    say "$target put back"
  fi
  rm -f -- "$kept" "$count_file" "$log"
  $check && exit "$status"
  local cut="plant-touch-fault: the build without the fault was cut short or failed: binaries with the fault
may remain in build/ (win64, win32); build both again before anything else uses them:
  cmake --build --preset win64 && cmake --build --preset win32"
  trap 'echo "$cut" >&2; exit 130' INT TERM
  say "building without the fault"
  { cd "$root" && cmake --build --preset win64 >/dev/null 9<&- && cmake --build --preset win32 >/dev/null 9<&-; } ||
    echo "$cut" >&2
  exit "$status"
}
trap put_back EXIT
trap 'exit 130' INT TERM

# The planted code, right at the entry. It counts, in the file the run names, over the
# whole run and every program the tests start (so that a rare rate also strikes in
# tests of few touches): slot 0 what the fault looks for, slot 1 how often it struck.
export PLANTED_TOUCH_COUNT="Z:$count_file"
counter='    const auto plantedCount = [](int slot) {
        wchar_t path[MAX_PATH] = {};
        GetEnvironmentVariableW(L"PLANTED_TOUCH_COUNT", path, MAX_PATH);
        HANDLE file = INVALID_HANDLE_VALUE;
        for (int i = 0; i < 1000; ++i) {
            file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) break;
            Sleep(1);
        }
        LONG counts[2] = {};
        DWORD done = 0;
        ReadFile(file, counts, sizeof(counts), &done, nullptr);
        ++counts[slot];
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        WriteFile(file, counts, sizeof(counts), &done, nullptr);
        CloseHandle(file);
        return counts[slot];
    };'
case "$fault" in
drop)
  counted="touch(es) the programs began"
  planted="$counter
    static bool plantedDropping = false;
    if (code == PMRNOTI_TOUCH_START) {
        plantedDropping = plantedCount(0) % $every == 0;
        if (plantedDropping) plantedCount(1);
    }
    if (plantedDropping) return;  // planted fault: the whole touch is lost" ;;
split)
  counted="touch(es) the programs began"
  planted="$counter
    static int plantedMoves = 0;
    static bool plantedSplitting = false, plantedCutting = false;
    if (code == PMRNOTI_TOUCH_START && !plantedCutting) {
        plantedSplitting = plantedCount(0) % $every == 0;
        plantedMoves = 0;
    }
    if (plantedSplitting && code == PMRNOTI_TOUCH_MOVE && ++plantedMoves == 3) {
        plantedSplitting = false;  // planted fault: the touch is cut in two here
        plantedCount(1);
        plantedCutting = true;
        OnTouchEvent(PMRNOTI_TOUCH_END, event);
        OnTouchEvent(PMRNOTI_TOUCH_START, event);
        plantedCutting = false;
        return;
    }" ;;
stall)
  counted="touch(es) the programs began"
  planted="$counter
    if (code == PMRNOTI_TOUCH_START && plantedCount(0) % $every == 0) {
        plantedCount(1);
        Sleep(300);  // planted fault: the interface thread stops as the touch begins
    }" ;;
end)
  counted="drag(s) the programs saw"
  planted="$counter
    static int32_t plantedFromX = 0, plantedFromY = 0;
    static bool plantedDragCounted = false;
    if (event && code == PMRNOTI_TOUCH_START) {
        plantedFromX = event->x;
        plantedFromY = event->y;
        plantedDragCounted = false;
    } else if (event && code == PMRNOTI_TOUCH_MOVE && !plantedDragCounted &&
               std::max(std::abs(event->x - plantedFromX), std::abs(event->y - plantedFromY)) > 64) {
        plantedDragCounted = true;
        if (plantedCount(0) % $every == 0) {
            plantedCount(1);
            TerminateProcess(GetCurrentProcess(), 0xDEAD);  // planted fault: the program ends mid-drag
        }
    }" ;;
readerstall)
  counted="touch(es) the device link's readers saw begin"
  planted="$counter
    static DWORD plantedLastTouchReport = 0;
    static int plantedReportsOfTouch = 0;
    static bool plantedStalling = false;
    static HANDLE plantedTaken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    struct PlantedHolder {
        static DWORD WINAPI Hold(LPVOID side) {
            CSingleLock hold(&static_cast<ReadSide*>(side)->callbackLock, TRUE);
            SetEvent(plantedTaken);
            Sleep(100);
            return 0;
        }
    };
    const std::vector<BYTE>& plantedReport = record.input.buffer;
    const bool plantedTouchReport =
        code == kReportRead && plantedReport.size() >= 8 && plantedReport[6] != 0 &&
        ((plantedReport[1] == 0xF1 && plantedReport.back() == 0x32) ||
         (plantedReport[1] == 0x01 && plantedReport.back() == 0x41));
    if (plantedTouchReport) {
        const DWORD now = GetTickCount();
        if (plantedReportsOfTouch == 0 || now - plantedLastTouchReport >= 64) {
            plantedReportsOfTouch = 0;
            plantedStalling = plantedCount(0) % $every == 0;
        }
        plantedLastTouchReport = now;
        if (++plantedReportsOfTouch == 8 && plantedStalling) {
            // planted fault: another thread takes the callback lock and holds it
            // while this reader waits for it below
            const HANDLE holder = CreateThread(nullptr, 0, &PlantedHolder::Hold, this, 0, nullptr);
            if (holder && WaitForSingleObject(plantedTaken, 5000) == WAIT_OBJECT_0) plantedCount(1);
            if (holder) CloseHandle(holder);
        }
    }" ;;
memoryhold)
  counted="touch(es) the programs began"
  planted="$counter
    struct PlantedMemoryWork {
        // Writes a byte into each page, the first touch of which Wine's memory work handles.
        static void Fill(void* memory, SIZE_T size) {
            for (SIZE_T at = 0; memory && at < size; at += 4096) static_cast<volatile char*>(memory)[at] = 1;
        }
        static DWORD WINAPI Run(LPVOID) {
            // planted fault: a worker maps and allocates 4 MB at a time, and fills it, for 150 ms
            const SIZE_T size = 4 << 20;
            for (const DWORD start = GetTickCount(); GetTickCount() - start < 150;) {
                const HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                          static_cast<DWORD>(size), nullptr);
                void* view = section ? MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
                Fill(view, size);
                if (view) UnmapViewOfFile(view);
                if (section) CloseHandle(section);
                void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
                Fill(block, size);
                if (block) VirtualFree(block, 0, MEM_RELEASE);
            }
            return 0;
        }
    };
    if (code == PMRNOTI_TOUCH_START && plantedCount(0) % $every == 0) {
        plantedCount(1);
        const HANDLE plantedWorker = CreateThread(nullptr, 0, &PlantedMemoryWork::Run, nullptr, 0, nullptr);
        if (plantedWorker) CloseHandle(plantedWorker);
    }" ;;
esac
# The reader's callback is a member of a class inside the file's class: one step further in.
[ "$fault" = readerstall ] && planted=$(sed 's/^/    /' <<<"$planted")
# The copy is the source: the file is written from it with the planted lines after
# the entry, and must have grown by exactly those lines.
planted_file=$(ENTRY="$entry" PLANTED="$planted" awk '{ print } $0 == ENVIRON["ENTRY"] { print ENVIRON["PLANTED"] }' "$kept") ||
  fail "the fault could not be planted in $target"
[ $(( $(wc -l <<<"$planted_file") - $(wc -l <"$kept") )) -eq "$(wc -l <<<"$planted")" ] ||
  fail "the fault did not go into $target as planned"
planted_sum=$(sha256sum <<<"$planted_file" | cut -d' ' -f1)
replace "$target" <<<"$planted_file" || fail "the fault could not be planted in $target"
say "$fault every $every, planted:"
diff -u --label "$file" --label "$file (planted)" "$kept" "$target"
if $check; then
  [ ${#check_command[@]} -eq 0 ] || "${check_command[@]}" "$target" 9<&- || fail "the planted $file did not pass: ${check_command[*]}"
  exit 0
fi

cd "$root"
tools/test.sh -R "$touch_tests" "$@" 2>&1 9<&- | tee "$log"
status=${PIPESTATUS[0]}
echo
say "$fault every $every: test command exit $status"
verdicts=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: Tapdeck' "$log" | sed -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: //')
echo "$verdicts"
read -r looked struck < <(od -An -tu4 -w8 "$count_file")
say "$fault every $every: ${looked:-0} $counted, the fault struck ${struck:-0} time(s)"
grep -E '^retries: ' "$log"
# The touch tests ran on the 32-bit build where the machine runs it (tools/test.sh).
last_test="$root/build/win64/Testing/Temporary/LastTest.log"
"$root/tools/runs-32bit.sh" wine && last_test="$root/build/win32/Testing/Temporary/LastTest.log"
grep -hE '^(harness|load): ' "$last_test" 2>/dev/null
# What the watches saw of the program while the touches played, where a test said it.
say "the longest hold-ups the tests told:"
grep -ohE "main thread's longest hold-up: [0-9]+ ms|HID reader held up: [^(]*\(handled within [0-9.]+ ms\)" \
  "$last_test" 2>/dev/null | sort | uniq -c | sort -rn | head -20
# Red only counts when touch tests ran and one of them failed (not a failed build).
ran=$(grep -c . <<<"$verdicts")
passed=$(grep -c ' Passed ' <<<"$verdicts")
if [ -z "$verdicts" ]; then
  say "no touch test ran: nothing shown"
  exit 2
fi
if [ "$passed" -lt "$ran" ] && [ "$status" -ne 0 ]; then
  say "red, as it must be ($((ran - passed)) of $ran touch tests failed)"
  exit 0
fi
say "GREEN with a planted fault"
exit 1
