// The monitor models the manager starts main programs for. A row is a line of the
// tray menu's Enable sub-menu (command 35000 + row) and the index of its Enable
// option; a target is a touch device type minus 101, 0..12.
#pragma once

#include <windows.h>

constexpr int kModelRowCount = 11;
constexpr int kTargetCount = 13;
constexpr UINT kEnableCommandBase = 35000;
// The row of the business edition, which stands for the last three targets together.
constexpr int kBusinessModelRow = 10;

struct ManagerModel {
    LPCWSTR enableKey;  // key in the profile section "Enable"
    LPCWSTR menuText;
    // The beginnings of the model's device-profile file names.
    LPCWSTR profilePrefixes[3];
    int profilePrefixCount;
    int firstTarget;
    int targetCount;
};

// The model of row 0..10; null for any other row.
const ManagerModel* GetManagerModel(int row);
// The row whose Enable option governs target 0..12; -1 for any other target.
int ModelRowOfTarget(int target);
