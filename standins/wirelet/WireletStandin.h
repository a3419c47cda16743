// How tests drive the Wirelet.dll stand-in (never used by product code).
//
// The topology is read at every Refresh from the environment variable
// WIRELET_STANDIN_TOPOLOGY: one line per tree item, below a root item for the
// computer; two leading spaces per level. A line holds optional fields:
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

#define WIRELET_STANDIN_TOPOLOGY_VARIABLE L"WIRELET_STANDIN_TOPOLOGY"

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
