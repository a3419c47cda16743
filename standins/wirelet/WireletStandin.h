// How tests drive the Wirelet.dll stand-in (never used by product code).
//
// The topology is read at every Refresh from the environment variable
// WIRELET_STANDIN_TOPOLOGY, or, when WIRELET_STANDIN_TOPOLOGY_BLOCK names a shared
// block, from that block (so programs that are already running see monitors plugged
// later): one line per tree item, below a root item for the computer; two leading
// spaces per level. A line holds optional fields:
//   class=N role=N          node class and role (decimal)
//   vid=HHHH pid=HHHH       the node's descriptor ids (hex); without both, no descriptor
//   text=...                the node's text, to the end of the line
// and a leading word without '=' as a label; the label "-" makes an item without a
// node record. An unset variable gives an empty tree (only the root item).
//
//   hub class=4 role=3
//     adapter class=3 role=5 vid=17E9 pid=4050 text=USB\VID_17E9&PID_4050\A1
//     touch class=1 role=5 vid=2F66 pid=2C80 text=hid#vid_2f66&pid_2c80&mi_01#7&1&0
#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "devicelink/KelvoRcIds.h"

#define WIRELET_STANDIN_TOPOLOGY_VARIABLE L"WIRELET_STANDIN_TOPOLOGY"
#define WIRELET_STANDIN_TOPOLOGY_BLOCK_VARIABLE L"WIRELET_STANDIN_TOPOLOGY_BLOCK"

// Calls the stand-in received since it was loaded.
struct WireletStandinCalls {
    int initCount;
    int lastInitFirst;
    int lastInitSecond;
    HWND lastInitTree;
    int refreshCount;
    int uninitCount;
    int itemCount;  // items the last Refresh put into the tree, the root included
};

// Test-only export: copies the call record.
using WireletStandinGetCallsFn = void(__cdecl*)(WireletStandinCalls* out);
#define WIRELET_STANDIN_GET_CALLS "WireletStandin_GetCalls"

namespace wirelet_standin {

// One touch monitor as the USB tree shows it: a hub with the monitor's display
// adapter and its touch controller.
struct MonitorHub {
    std::wstring touchText;      // the touch controller node's text, e.g. "hid#vid_2f66&pid_1080&mi_01#7&1&0"
    uint16_t touchProductId = 0;
    uint16_t adapterProductId = 0;
    std::wstring adapterText;    // the display adapter node's text, e.g. "USB#VID_17E9&PID_4050#SERIAL"
};

// The topology text of the monitors, one hub each, in the order given.
inline std::wstring TopologyOf(const std::vector<MonitorHub>& monitors) {
    std::wstring text;
    wchar_t line[128];
    for (const MonitorHub& m : monitors) {
        text += L"hub class=4 role=3\n";
        swprintf(line, 128, L"  adapter class=3 role=5 vid=17E9 pid=%04X text=", m.adapterProductId);
        text += line + m.adapterText + L"\n";
        swprintf(line, 128, L"  touch class=1 role=5 vid=%04X pid=%04X text=", KELVORC_MAKER_VENDOR_ID,
                 m.touchProductId);
        text += line + m.touchText + L"\n";
    }
    return text;
}

// The shared block's layout: the text's length in characters, then the text.
constexpr DWORD kTopologyBlockChars = 16 * 1024;
struct TopologyBlock {
    volatile LONG length;
    wchar_t text[kTopologyBlockChars];
};

// The shared block named by WIRELET_STANDIN_TOPOLOGY_BLOCK, mapped; null without one.
// The first process to map it keeps it for its whole life.
inline TopologyBlock* SharedTopologyBlock() {
    static TopologyBlock* block = nullptr;
    if (block) return block;
    wchar_t name[128] = {};
    if (!GetEnvironmentVariableW(WIRELET_STANDIN_TOPOLOGY_BLOCK_VARIABLE, name, 128)) return nullptr;
    const HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TopologyBlock), name);
    if (!mapping) return nullptr;
    block = static_cast<TopologyBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TopologyBlock)));
    return block;
}

// Sets the topology the stand-in reads at its next Refresh, in this process and in the
// processes it starts from now on, and in every process of the shared block when
// there is one; an empty text leaves the tree empty.
inline void SetTopology(const std::wstring& text) {
    SetEnvironmentVariableW(WIRELET_STANDIN_TOPOLOGY_VARIABLE, text.empty() ? nullptr : text.c_str());
    if (TopologyBlock* block = SharedTopologyBlock()) {
        const size_t length = text.size() < kTopologyBlockChars ? text.size() : kTopologyBlockChars - 1;
        InterlockedExchange(&block->length, 0);
        wmemcpy(block->text, text.data(), length);
        InterlockedExchange(&block->length, static_cast<LONG>(length));
    }
}

// Makes the topology shared through a block of this name from now on, for this
// process and the processes it starts.
inline void ShareTopology(const wchar_t* blockName) {
    SetEnvironmentVariableW(WIRELET_STANDIN_TOPOLOGY_BLOCK_VARIABLE, blockName);
    SharedTopologyBlock();
}

}  // namespace wirelet_standin
