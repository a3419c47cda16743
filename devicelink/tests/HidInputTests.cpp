// The input side of HID device objects without a device: joining report items,
// the bounded queue, the tags of a read when nothing is there, and what tells that
// the reader fell behind.
#include <gtest/gtest.h>

#include <thread>

#include "DummyMsgWnd.h"
#include "HWComHid1.h"
#include "HidInput.h"
#include "ReadHoldUp.h"

namespace {

using Bytes = std::vector<BYTE>;

HidDataItem Array(Bytes bytes, ULONG reportId = 0) {
    HidDataItem item;
    item.array = std::move(bytes);
    item.reportId = reportId;
    return item;
}

HidDataItem Value(ULONG value) {
    HidDataItem item;
    item.value = value;
    return item;
}

HidDataItem Buttons(std::vector<USAGE> usages) {
    HidDataItem item;
    item.isButton = true;
    item.usageList = std::move(usages);
    return item;
}

TEST(HidInput, JoiningFollowsTheProduct) {
    const Bytes seven = {1, 2, 3, 4, 5, 6, 7};
    Bytes sixtyThree(63);
    for (size_t i = 0; i < sixtyThree.size(); ++i) sixtyThree[i] = static_cast<BYTE>(i + 1);
    Bytes sixtyFour = {0x32};
    sixtyFour.insert(sixtyFour.end(), sixtyThree.begin(), sixtyThree.end());

    const struct {
        const char* name;
        std::vector<HidDataItem> items;
        WORD productId;
        int kind;
        size_t reportLength;
        Bytes joined;
    } cases[] = {
        // The value byte (the tag) first, then the array.
        {"first generation", {Array(seven), Value(0x186)}, 0x31C2, kKindHid1Coded, 8, {0x86, 1, 2, 3, 4, 5, 6, 7}},
        {"kind 3", {Array(seven), Value(0x41)}, 0x0040, kKindHid1, 8, {0x41, 1, 2, 3, 4, 5, 6, 7}},
        {"second generation", {Array(sixtyThree), Value(0x32)}, 0x2C80, kKindHid2, 64, sixtyFour},
        {"extra items are ignored", {Array(seven), Value(9), Value(7)}, 0x31C2, kKindHid1Coded, 8, {9, 1, 2, 3, 4, 5, 6, 7}},
        {"array of the wrong size", {Array({1, 2, 3}), Value(9)}, 0x31C2, kKindHid1Coded, 8, {}},
        {"second item an array", {Array(seven), Array({1, 2})}, 0x31C2, kKindHid1Coded, 8, {}},
        {"buttons first", {Buttons({1, 2}), Value(9)}, 0x31C2, kKindHid1Coded, 8, {}},
        {"one item", {Array(seven)}, 0x31C2, kKindHid1Coded, 8, {}},
        // The channel products join every item, last to first.
        {"channel product", {Array({0xA1, 0xA2}), Value(0x1B2), Buttons({0x0301, 0})}, 0x3CC0, kKindHid2, 64,
         {0x01, 0x03, 0, 0, 0xB2, 0xA1, 0xA2}},
        {"channel product 0x4080", {Array({5}), Value(6)}, 0x4080, kKindHid2, 64, {6, 5}},
        {"no HID kind", {Array({5}), Value(6)}, 0x31C2, kKindNone, 8, {6, 5}},
        {"no items", {}, 0x3CC0, kKindHid2, 64, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.joined, JoinInputReport(c.items, c.productId, c.kind, c.reportLength)) << c.name;
}

TEST(HidInput, QueueKeeps101ReportsAndDropsTheOldest) {
    CHidInputQueue queue;
    for (int i = 0; i < 102; ++i) queue.Push({static_cast<BYTE>(i), static_cast<BYTE>(i), 0xAA});
    EXPECT_EQ(101u, queue.Size());
    BYTE buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_TRUE(queue.Pop(buffer, 2));  // at most the length
    EXPECT_EQ(Bytes({1, 1, 0xEE, 0xEE}), Bytes(buffer, buffer + 4));
    EXPECT_EQ(100u, queue.Size());
    queue.Clear();
    EXPECT_FALSE(queue.Pop(buffer, 4));
}

// A closed device object reads packets tagged "not open" at its tag position.
class ClosedHid : public CHWComHid1 {
public:
    explicit ClosedHid(int kind) { m_kind = kind; }
};

TEST(HidInput, ClosedObjectReadsNotOpenAtItsTagPosition) {
    for (int kind : {kKindHid1, kKindHid1Coded, kKindHid2}) {
        ClosedHid device(kind);
        Bytes buffer(64, 0x55);
        int written = 0;
        EXPECT_EQ(1, device.PopInput(buffer.data(), device.ReportLength(), &written));
        EXPECT_EQ(device.ReportLength(), written);
        Bytes expected(static_cast<size_t>(device.ReportLength()), 0);
        expected[kind == kKindHid2 ? 0 : 7] = 0xF1;
        expected.resize(64, 0x55);
        EXPECT_EQ(expected, buffer) << "kind " << kind;
        EXPECT_FALSE(device.IsOpened());
        EXPECT_EQ(0, device.SendData(buffer.data(), 0));
    }
}

TEST(DummyMsgWnd, CallbackFirstThenDefaultHandling) {
    CDummyMsgWnd window;
    ASSERT_TRUE(window.Create());
    EXPECT_FALSE(IsWindowVisible(window));
    UINT seen = 0;
    static UINT* s_seen = nullptr;
    s_seen = &seen;
    window.SetCallback(
        [](UINT message, WPARAM, LPARAM, void* user) -> BOOL {
            *s_seen = message;
            return message == WM_USER + 5 && user == s_seen;
        },
        s_seen);
    EXPECT_EQ(1, SendMessageW(window, WM_USER + 5, 0, 0));
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"kept"));
    EXPECT_EQ(static_cast<UINT>(WM_SETTEXT), seen);
    WCHAR text[16] = {};
    SendMessageW(window, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(L"kept", text);  // the default procedure stored it
    // A second window needs no second registration.
    CDummyMsgWnd second;
    EXPECT_TRUE(second.Create());
}

// A close another program posts, or the system menu's, leaves the window serving the
// device list; the library's own Close ends it, also from another thread.
TEST(DummyMsgWnd, EndsOnlyWhenTheLibraryClosesIt) {
    CDummyMsgWnd window;
    ASSERT_TRUE(window.Create());
    const HWND hwnd = window;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);  // the witness: the closes came before it
    for (MSG msg; GetMessageW(&msg, nullptr, 0, 0);) {
        if (msg.message == WM_APP && !msg.hwnd) break;
        DispatchMessageW(&msg);
    }
    ASSERT_TRUE(IsWindow(hwnd));

    std::thread([&window] { window.Close(); }).join();
    for (MSG msg; IsWindow(hwnd) && GetMessageW(&msg, nullptr, 0, 0);) DispatchMessageW(&msg);
    EXPECT_FALSE(IsWindow(hwnd));
}

// After the library is unloaded and loaded again its window class is still there.
TEST(DummyMsgWnd, TakesAClassLeftByAnEarlierLoad) {
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = CDummyMsgWnd::kClassName;
    wc.style = CS_GLOBALCLASS;
    ASSERT_NE(0, RegisterClassExW(&wc));
    CDummyMsgWnd window;
    EXPECT_TRUE(window.Create());
}

// Reports read by a reader that fell behind come all at once after a gap; a device's
// own pace (a report a period apart, a new touch after a pause) is no hold-up. How
// long the reader took over the report before the gap comes with it.
TEST(ReadHoldUp, ReportsReadAtOnceAfterAGapAreToldOnceWithTheReadersOwnShare) {
    struct Case {
        const char* what;
        std::vector<double> readAtMs;  // when each report was read; each is handled 0.1 ms later ...
        int slow;                      // ... but this one, handled only just before the next read (-1: none)
        int toldAt;                    // the report whose reading tells the hold-up; -1 none
        double gapMs, busyMs;
    };
    const Case cases[] = {
        {"a report every 8 ms", {0, 8, 16, 24, 32, 40}, -1, -1, 0, 0},
        {"a new touch after a lift", {0, 8, 16, 500, 508, 516}, -1, -1, 0, 0},
        {"held up 60 ms, then three at once", {0, 8, 16, 76, 76.2, 76.4, 84}, -1, 4, 60, 0.1},
        {"held up 20 ms, then two at once", {0, 8, 28, 29.5, 37.5}, -1, 3, 20, 0.1},
        {"held up by its own work on the report before", {0, 8, 16, 76, 76.2}, 2, 4, 60, 59.9},
        {"a short gap before two at once", {0, 8, 20, 20.3}, -1, -1, 0, 0},
        {"held up, then reports the busy system hands over 3 ms apart", {0, 8, 70, 73, 76}, -1, 3, 62, 0.1},
        {"after a gap, the next 5 ms later", {0, 8, 70, 75, 75.2}, -1, -1, 0, 0},
    };
    const LONGLONG frequency = 1000000, origin = 5000000;
    const auto at = [&](double ms) { return origin + static_cast<LONGLONG>(ms * 1000); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReadHoldUp reader;
        int toldAt = -1, told = 0;
        CReadHoldUp::HoldUp held = {};
        for (size_t i = 0; i < c.readAtMs.size(); ++i) {
            CReadHoldUp::HoldUp h = {};
            if (reader.Read(at(c.readAtMs[i]), frequency, &h)) {
                ++told;
                toldAt = static_cast<int>(i);
                held = h;
            }
            const bool slow = static_cast<int>(i) == c.slow && i + 1 < c.readAtMs.size();
            reader.Handled(slow ? at(c.readAtMs[i + 1] - 0.1) : at(c.readAtMs[i] + 0.1));
        }
        EXPECT_EQ(toldAt, c.toldAt);
        EXPECT_LE(told, 1);
        if (c.toldAt >= 0) {
            EXPECT_NEAR(held.gapMs, c.gapMs, 0.01);
            EXPECT_NEAR(held.busyMs, c.busyMs, 0.01);
            EXPECT_LE(held.nextMs, CReadHoldUp::kBurstMs);
            EXPECT_EQ(held.before, at(c.readAtMs[c.toldAt - 2]));
            EXPECT_EQ(held.after, at(c.readAtMs[c.toldAt - 1]));
        }
    }
}

}  // namespace
