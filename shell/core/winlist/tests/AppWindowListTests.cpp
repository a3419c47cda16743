#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TestWindows.h"
#include "winlist/AppWindowList.h"

namespace {

std::set<HWND> WindowsOf(const APPWINDOWENTRY& entry) {
    return std::set<HWND>(entry.windows, entry.windows + entry.windowCount);
}

// Whether any entry lists the window, as root or member.
bool Listed(const EnumAppWindows& list, HWND window) {
    for (int i = 0; i < list.GetCount(); ++i) {
        const APPWINDOWENTRY* entry = list.GetEntry(i);
        if (entry->window == window || WindowsOf(*entry).count(window)) return true;
    }
    return false;
}

CString OwnProgramPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

const DWORD kFramed = WS_OVERLAPPEDWINDOW;
const DWORD kDialog = WS_POPUP | WS_CAPTION;

TEST(EnumAppWindows, OwnedDialogJoinsItsApplication) {
    TestWindows windows;
    HWND app = windows.Make(L"Palmora switcher app", kFramed);
    HWND dialog = windows.Make(L"Palmora switcher dialog", kDialog, 0, app);

    EnumAppWindows list;
    EXPECT_EQ(list.GetCount(), list.Refresh());
    const APPWINDOWENTRY* entry = list.FindByWindow(app);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ((std::set<HWND>{app, dialog}), WindowsOf(*entry));
    EXPECT_EQ(nullptr, list.FindByWindow(dialog));
    EXPECT_STREQ(L"Palmora switcher app", entry->title);
    EXPECT_EQ(GetCurrentProcessId(), entry->processId);
    EXPECT_EQ(0, entry->path.CompareNoCase(OwnProgramPath()));
    EXPECT_EQ(entry->path.ReverseFind(L'\\') + 1, entry->nameOffset);
    EXPECT_EQ(0u, entry->flags);
    EXPECT_EQ(nullptr, list.GetEntry(list.GetCount()));
}

TEST(EnumAppWindows, EntriesByOwnerChainAndStyle) {
    TestWindows windows;
    HWND app = windows.Make(L"Palmora app", kFramed);
    HWND ownEntry = windows.Make(L"Palmora owned app window", kDialog, WS_EX_APPWINDOW, app);
    HWND palette = windows.Make(L"Palmora palette", kDialog, WS_EX_TOOLWINDOW, app);
    HWND hiddenRoot = windows.Make(L"Palmora hidden root", kFramed, 0, nullptr, true);
    HWND lonePalette = windows.Make(L"Palmora lone palette", kDialog, WS_EX_TOOLWINDOW, hiddenRoot);
    HWND hidden = windows.Make(L"Palmora hidden", kFramed, 0, nullptr, true);
    HWND toolRoot = windows.Make(L"Palmora tool root", kDialog, WS_EX_TOOLWINDOW);
    HWND toolApp = windows.Make(L"Palmora tool app", kDialog, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW);
    HWND toolOwner = windows.Make(L"Palmora tool owner", kDialog, WS_EX_TOOLWINDOW);
    HWND plainUnderTool = windows.Make(L"Palmora plain under tool", kDialog, 0, toolOwner);
    HWND toolOwner2 = windows.Make(L"Palmora tool owner 2", kDialog, WS_EX_TOOLWINDOW);
    HWND parentUnderTool = windows.Make(L"Palmora control parent", kDialog, WS_EX_CONTROLPARENT, toolOwner2);
    HWND untitledRoot = windows.Make(L"", kFramed);
    HWND titledChild = windows.Make(L"Palmora titled pop-up", kDialog, 0, untitledRoot);

    EnumAppWindows list;
    list.Refresh();

    // An owned window with WS_EX_APPWINDOW stands on its own.
    const APPWINDOWENTRY* appEntry = list.FindByWindow(app);
    ASSERT_NE(nullptr, appEntry);
    ASSERT_NE(nullptr, list.FindByWindow(ownEntry));
    EXPECT_EQ(std::set<HWND>{ownEntry}, WindowsOf(*list.FindByWindow(ownEntry)));
    // A tool window owned by a normal window joins it and makes no entry.
    EXPECT_EQ((std::set<HWND>{app, palette}), WindowsOf(*appEntry));
    EXPECT_EQ(nullptr, list.FindByWindow(palette));
    // Only tool windows seen for a root: its entry is dropped at the end.
    EXPECT_FALSE(Listed(list, hiddenRoot));
    EXPECT_FALSE(Listed(list, lonePalette));
    EXPECT_FALSE(Listed(list, hidden));
    // Tool windows of their own stay out unless they ask to be application windows.
    EXPECT_FALSE(Listed(list, toolRoot));
    EXPECT_NE(nullptr, list.FindByWindow(toolApp));
    // Under a tool owner, a plain pop-up stays out; a control parent gets an entry
    // for the chain's root.
    EXPECT_FALSE(Listed(list, plainUnderTool));
    const APPWINDOWENTRY* underTool = list.FindByWindow(toolOwner2);
    ASSERT_NE(nullptr, underTool);
    EXPECT_EQ(parentUnderTool, underTool->windows[0]);
    // A root without a title takes the title of the window that made the entry.
    const APPWINDOWENTRY* untitled = list.FindByWindow(untitledRoot);
    ASSERT_NE(nullptr, untitled);
    EXPECT_EQ(titledChild, untitled->windows[0]);
    EXPECT_STREQ(L"Palmora titled pop-up", untitled->title);

    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(0u, list.GetEntry(i)->flags & APPWINDOWENTRY::kOnlyToolWindows);
}

TEST(EnumAppWindows, AnEntryKeepsAtMostSixteenWindows) {
    TestWindows windows;
    HWND root = windows.Make(L"Palmora crowded app", kFramed);
    std::set<HWND> all = {root};
    for (int i = 0; i < 17; ++i) all.insert(windows.Make(L"Palmora crowd", kDialog, 0, root));

    EnumAppWindows list;
    list.Refresh();
    const APPWINDOWENTRY* entry = list.FindByWindow(root);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(16u, entry->windowCount);
    const std::set<HWND> kept = WindowsOf(*entry);
    EXPECT_EQ(16u, kept.size());
    EXPECT_TRUE(std::includes(all.begin(), all.end(), kept.begin(), kept.end()));
}

}  // namespace
