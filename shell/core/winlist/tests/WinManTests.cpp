/*
 * Makes one window per table row, takes a CWinMan snapshot under each of the two rules, and
 * compares the records with the flags that row expects. Windows are looked up by handle with Find,
 * since the desktop holds others in the same list. The made windows must live until the last
 * snapshot, as TestWindows destroys them when the test ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestWindows.h"
#include "winlist/WinMan.h"

namespace {

TEST(WinMan, RecordsEveryWindowAndMarksApplicationWindows) {
    TestWindows windows;
    HWND owner = windows.Make(L"Palmora owner", WS_OVERLAPPEDWINDOW);
    // 300 characters do not fit szTitle[256]: the record must keep the first 255 and a terminating
    // null, which the substr(0, 255) below expects.
    const std::wstring longTitle(300, L't');
    struct Case {
        const wchar_t* title;
        DWORD style, exStyle;
        bool owned, hidden;
        DWORD mainFlag, managerFlag;
    } cases[] = {
        {L"Palmora application", WS_OVERLAPPEDWINDOW, 0, false, false, 1, 1},
        {L"Program Manager", WS_OVERLAPPEDWINDOW, 0, false, false, 0, 0},
        {L"PROGRAM manager", WS_OVERLAPPEDWINDOW, 0, false, false, 0, 0},
        {L"", WS_OVERLAPPEDWINDOW, 0, false, false, 0, 0},
        {L"Palmora tool", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, false, false, 0, 0},
        {L"Palmora hidden", WS_OVERLAPPEDWINDOW, 0, false, true, 0, 0},
        // The manager does not ask for a caption.
        {L"Palmora bare pop-up", WS_POPUP, 0, false, false, 0, 1},
        // GetParent gives a pop-up's owner, but not an owned overlapped window's.
        {L"Palmora owned pop-up", WS_POPUP | WS_CAPTION, 0, true, false, 0, 0},
        {L"Palmora owned overlapped", WS_OVERLAPPEDWINDOW, 0, true, false, 1, 0},
        {longTitle.c_str(), WS_OVERLAPPEDWINDOW, 0, false, false, 1, 1},
    };
    std::vector<HWND> made;
    for (const Case& c : cases)
        made.push_back(windows.Make(c.title, c.style, c.exStyle, c.owned ? owner : nullptr, c.hidden));

    CWinMan main;
    main.Refresh();
    CWinMan manager(WinManRule::Manager);
    manager.Refresh();
    for (size_t i = 0; i < made.size(); ++i) {
        const Case& c = cases[i];
        // At most 40 characters of the title name the case in a failure message, so the
        // 300-character one stays readable.
        SCOPED_TRACE(CStringA(CString(c.title).Left(40)).GetString());
        const WINMANWND* record = main.Find(made[i]);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.mainFlag, record->bAppWindow);
        ASSERT_NE(nullptr, manager.Find(made[i]));
        EXPECT_EQ(c.managerFlag, manager.Find(made[i])->bAppWindow);

        EXPECT_EQ(sizeof(WINMANWND), record->cbSize);
        EXPECT_EQ(GetCurrentProcessId(), record->dwProcessId);
        RECT rect;
        GetWindowRect(made[i], &rect);
        EXPECT_TRUE(EqualRect(&rect, &record->rcWindow));
        EXPECT_EQ(sizeof(WINDOWPLACEMENT), record->placement.length);
        EXPECT_EQ(std::wstring(c.title).substr(0, 255), record->szTitle);
    }

    // A new snapshot replaces the old one.
    const INT_PTR count = main.GetWindows().GetSize();
    main.Refresh();
    // Unrelated windows may open between the two snapshots, hence the margin of 5. A Refresh that
    // appended instead would add the ten windows made here again and fail.
    EXPECT_LT(main.GetWindows().GetSize(), count + 5);
    EXPECT_NE(nullptr, main.Find(made[0]));
}

}  // namespace
