/*
 * Holds the fixed table of programs to run, with the message names and offsets to send them.
 * ProgramRows is the source; AllRegisteredMessageNames merges its rows' names, and
 * AppMessageOffsets serves a list compiled in from a generated include. Both tables are built on
 * first use and last until exit, so references into them stay valid.
 */
#include "ProgramTable.h"

#include <cwchar>

#include "../../shell/core/app/main/tests/faketouch/FakeTouchBlock.h"

namespace {

// Names the programs register (written out here: the corpus speaks to them from outside).
constexpr wchar_t kTapdeckIpc[] = L"Ostrel, Inc. Tapdeck IPC";
// Windows matches a registered message by its text, so each string must stay as the programs spell
// it, oddities included.
constexpr wchar_t kLumbraIpc[] = L"Ostrel, Inc. Tapdeck Lumbra IPC";
constexpr wchar_t kKelvo[] = L"KelvoMessage-A3CF1D46-23CA-DA36-115A-243B9C446FE0";
constexpr wchar_t kShellIpc[] = L"Ostrel, Inc. PalmoUI IPC";
constexpr wchar_t kManagerProbe[] = L"UWM_ARE_YOU_PALMOUIMAN";
constexpr wchar_t kAutoUpdate[] = L"Tapdeck AUTOUPDATE Apps IPC Msg";
constexpr wchar_t kFwUpdate[] = L"Tapdeck FW Upadte Manager IPC Msg";
constexpr wchar_t kDownloadProbe[] = L"Tapdeck_QVUPDATER_ARE_YOU_ME";
constexpr wchar_t kCopyProbe[] = L"Tapdeck_QVUPDATERCPY_ARE_YOU_ME";
constexpr wchar_t kFwProbe[] = L"KELVO_PALMORA_FW_UPDATER_ARE_YOU_ME";
constexpr wchar_t kTaskbarCreated[] = L"TaskbarCreated";

// The include expands inside the braces, so it must be a comma-separated list with at least one
// entry.
const unsigned kGatheredOffsets[] = {
#include "AppMessageOffsets.inc"
};

}  // namespace

const std::vector<ProgramRow>& ProgramRows() {
    static const std::vector<ProgramRow> rows = {
        {"Tapdeck", L"faketouch\\Tapdeck.exe", {L"device", L"hwnd", L"target", L"touchlcdparam"},
         L"/device 0001 /hwnd:{manager} /target:100 /touchlcdparam:0",
         {kTapdeckIpc, kLumbraIpc, kKelvo, kShellIpc, kTaskbarCreated},
         {kFakeTouchWindowTitle}},
        {"Tapdeck Manager", L"Tapdeck Manager.exe", {L"device", L"hwnd", L"automode"}, L"",
         {kManagerProbe, kShellIpc, kAutoUpdate, kFwUpdate, kTapdeckIpc, kTaskbarCreated}, {}},
        {"QvAUDnldMng", L"QvAUDnldMng.exe", {L"se", L"lang", L"automode", L"quorra"}, L"/se:PRO /lang:ENU /automode:0",
         {kAutoUpdate, kDownloadProbe, kTaskbarCreated}, {}},
        {"QvAUCpyMng", L"QvAUCpyMng.exe", {L"automode", L"source"}, L"/automode:0",
         {kAutoUpdate, kCopyProbe, kTaskbarCreated}, {}},
        {"QvVerMng", L"QvVerMng.exe", {L"se", L"lang", L"all"}, L"/se:PRO /lang:ENU",
         {kFwUpdate, kAutoUpdate, kShellIpc, kFwProbe, kTaskbarCreated}, {}},
    };
    return rows;
}

std::vector<const wchar_t*> AllRegisteredMessageNames() {
    std::vector<const wchar_t*> names;
    for (const ProgramRow& row : ProgramRows())
        for (const wchar_t* name : row.registeredMessages) {
            bool known = false;
            // Compares text, not pointers, and keeps the order of first appearance: the 22 entries
            // of the five rows give 11 names.
            for (const wchar_t* n : names) known = known || wcscmp(n, name) == 0;
            if (!known) names.push_back(name);
        }
    return names;
}

const std::vector<unsigned>& AppMessageOffsets() {
    static const std::vector<unsigned> offsets(std::begin(kGatheredOffsets), std::end(kGatheredOffsets));
    return offsets;
}
