// The main dialog's guards: the items held for its own posted menu requests, the
// hook that keeps posted touch events away, and what its commands answer.
#include <gtest/gtest.h>

#include "HeldItems.h"
#include "PostedMessageGuard.h"
#include "TapdeckDlg.h"
#include "classlib/Window.h"
#include "items/PalmoItemBase.h"

namespace {

CPalmoItemBase* NewItem() {
    PalmoItemInit init;
    auto* item = new CPalmoItemBase(init);
    item->AddRef();
    return item;
}

TEST(HeldItems, AValueIsTakenBackOnlyOnceAndOnlyForAHeldItem) {
    CPalmoItemBase* item = NewItem();
    CHeldItems held;
    EXPECT_EQ(held.Hold(nullptr), 0);
    const LPARAM value = held.Hold(item);
    const LPARAM again = held.Hold(item);  // two messages on their way
    EXPECT_EQ(value, again);
    EXPECT_EQ(held.Take(0x1234), nullptr);
    EXPECT_EQ(held.Take(0), nullptr);
    IPalmoItemClient* first = held.Take(value);
    ASSERT_EQ(first, static_cast<IPalmoItemClient*>(item));
    first->Release();
    EXPECT_TRUE(held.Holds(value));
    IPalmoItemClient* second = held.Take(value);
    ASSERT_NE(second, nullptr);
    second->Release();
    EXPECT_EQ(held.Take(value), nullptr);
    // What is never taken is released with the table: the item's last reference is ours.
    held.Hold(item);
    held.ReleaseAll();
    EXPECT_EQ(item->Release(), 0u);
}

class CRecordingWindow : public CWnd {
public:
    CRecordingWindow() { CreateMessageOnly(); }
    ~CRecordingWindow() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_APP) received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
};

bool DropsCode2(UINT message, WPARAM wParam, LPARAM) { return message == WM_APP + 1 && wParam == 2; }

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(PostedMessageGuard, PostedMessagesTheFilterNamesNeverArriveSentOnesDo) {
    CRecordingWindow window, other;
    CPostedMessageGuard guard;
    ASSERT_TRUE(guard.Install(window.m_hWnd, &DropsCode2));
    CPostedMessageGuard second;
    EXPECT_FALSE(second.Install(other.m_hWnd, &DropsCode2)) << "one guard per thread";

    PostMessageW(window.m_hWnd, WM_APP + 1, 2, 0x1234);  // dropped
    PostMessageW(window.m_hWnd, WM_APP + 1, 3, 5);       // another code passes
    PostMessageW(other.m_hWnd, WM_APP + 1, 2, 6);        // another window passes
    MSG peeked;
    PeekMessageW(&peeked, window.m_hWnd, 0, 0, PM_NOREMOVE);  // a look first changes nothing
    Pump();
    SendMessageW(window.m_hWnd, WM_APP + 1, 2, 7);  // sends are not the guard's
    ASSERT_EQ(window.received.size(), 2u);
    EXPECT_EQ(window.received[0].wParam, 3u);
    EXPECT_EQ(window.received[1].lParam, 7);
    ASSERT_EQ(other.received.size(), 1u);
    EXPECT_EQ(guard.Dropped(), 1);

    guard.Remove();
    PostMessageW(window.m_hWnd, WM_APP + 1, 2, 8);
    Pump();
    EXPECT_EQ(window.received.back().lParam, 8);
}

// The task switcher starts the companion program only when the dialog wrote its
// command line: a command that wrote nothing must not answer as if it had.
TEST(TapdeckDialog, TheCompanionCommandLineCountsOnlyWhenWritten) {
    CTapdeckDlg dialog;  // never shown: no companion link yet
    CString line = L"unchanged";
    EXPECT_EQ(0, dialog.SendCommand(nullptr, WM_INT_REQ_LUMBRA_CMDLINE, 0, reinterpret_cast<LPARAM>(&line), false));
    EXPECT_EQ(CString(L"unchanged"), line);
    EXPECT_EQ(0, dialog.SendCommand(nullptr, WM_INT_REQ_LUMBRA_CMDLINE, 0, 0, false));
}

}  // namespace
