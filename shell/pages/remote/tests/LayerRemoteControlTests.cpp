#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "PageFakes.h"
#include "RegistryRedirect.h"
#include "SkinFixture.h"
#include "itemserver/ItemCommands.h"
#include "layers/LayerTemplate.h"
#include "bars/LayerBarSetting.h"
#include "remote/LayerRemoteControl.h"
#include "volume/VolumeDevice.h"

namespace {

// The remote-control software's window as the page sees it: the codes it receives.
class FakeSoftware : public CWnd {
public:
    FakeSoftware() : m_message(RegisterWindowMessageW(kKelvoMessageName)) { CreateMessageOnly(); }
    ~FakeSoftware() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == m_message) {
            received.push_back({wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void Tell(HWND page, WPARAM code) { ::SendMessageW(page, m_message, code, reinterpret_cast<LPARAM>(m_hWnd)); }

    struct Code {
        WPARAM code;
        LPARAM lParam;
        bool operator==(const Code& o) const { return code == o.code && lParam == o.lParam; }
    };
    std::vector<Code> received;

private:
    UINT m_message;
};

void PrintTo(const FakeSoftware::Code& c, std::ostream* out) { *out << std::hex << c.code << ":" << c.lParam; }

class FakeVolume : public IVolumeDevice {
public:
    explicit FakeVolume(int* level) : m_level(level) {}
    int GetVolume() override { return *m_level; }
    void SetVolume(int level) override { *m_level = level; }
    int GetMute() override { return 0; }
    void SetMute(int) override {}

private:
    int* m_level;
};

bool PumpUntil(const std::function<bool()>& condition, DWORD deadlineMs = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (condition()) return true;
        if (GetTickCount() - start > deadlineMs) return false;
        Sleep(2);
    }
}

void Pump(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

CString ThisProgram() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

const WCHAR kSoftwareKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Kelvo.exe";

class LayerRemoteControlTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        // The software's program is this one: its windows here stand for the software's.
        ASSERT_TRUE(registry.IsActive());
        CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, kSoftwareKey, nullptr, ThisProgram());
        ASSERT_TRUE(skin.Write(CLayerRemoteControl::kBackgroundImage, 811, 400, 0xFF303030));
        page = new CLayerRemoteControl(nullptr, {0, 0, 1024, 768}, &server, 0.5,
                                       std::make_unique<FakeVolume>(&volume));
        ASSERT_TRUE(page->Create(IDD_LAYER_SETTING, nullptr));
    }
    void TearDown() override { Close(); }
    void Close() {
        if (!page) return;
        page->DestroyWindow();
        delete page;
        page = nullptr;
    }
    // A touch at a page point (design units at scale 1 halved).
    void Touch(int phase, int x, int y) {
        const POINT at = page->GetPagePosition();
        page->OnTouch(at.x + x, at.y + y, phase, 0, 0, 0, 0, 0);
    }
    void Introduce() {
        software.Tell(page->m_hWnd, RCP_PEER_HELLO);
        PumpUntil([&] { return !software.received.empty(); });
        software.received.clear();
    }

    CRegistryRedirect registry;
    SkinFolder skin;
    FakeItemServer server;
    FakeSoftware software;
    int volume = 50;
    CLayerRemoteControl* page = nullptr;
};

TEST_F(LayerRemoteControlTest, TellsTheMainDialogAndAnswersTheSoftware) {
    ASSERT_EQ(server.commands.size(), 1u);
    EXPECT_EQ(server.commands[0].message, WM_INT_SET_RC_WINDOW);
    EXPECT_EQ(server.commands[0].wParam, reinterpret_cast<WPARAM>(page->m_hWnd));
    EXPECT_EQ(server.commands[0].lParam, 1);
    RECT window;
    page->GetWindowRect(&window);
    EXPECT_EQ(window, (RECT{106, 363, 917, 763}));

    software.Tell(page->m_hWnd, RCP_PEER_QUERY);
    ASSERT_TRUE(PumpUntil([&] { return !software.received.empty(); }));
    EXPECT_EQ(software.received[0], (FakeSoftware::Code{RCP_PEER_QUERY_ANSWER, reinterpret_cast<LPARAM>(page->m_hWnd)}));
    EXPECT_EQ(page->GetPeer(), software.m_hWnd);

    Close();
    ASSERT_EQ(server.commands.size(), 2u);
    EXPECT_EQ(server.commands[1].message, WM_INT_SET_RC_WINDOW);
    EXPECT_EQ(server.commands[1].wParam, 0u);
}

TEST(LayerRemoteControlPeer, AWindowOfAnotherProgramNeverBecomesThePeer) {
    CGdiplusSession gdiplus;
    CRegistryRedirect registry;
    ASSERT_TRUE(registry.IsActive());
    CRegistryRedirect::SetText(HKEY_LOCAL_MACHINE, kSoftwareKey, L"Path", L"C:\\Program Files\\Kelvo");
    SkinFolder skin;
    ASSERT_TRUE(skin.Write(CLayerRemoteControl::kBackgroundImage, 811, 400, 0xFF303030));
    FakeItemServer server;
    FakeSoftware intruder;
    CLayerRemoteControl page(nullptr, {0, 0, 1024, 768}, &server, 0.5);
    ASSERT_TRUE(page.Create(IDD_LAYER_SETTING, nullptr));
    for (WPARAM code : {RCP_PEER_HELLO, RCP_PEER_QUERY, RCP_PEER_ANNOUNCE}) intruder.Tell(page.m_hWnd, code);
    Pump(200);
    EXPECT_EQ(nullptr, page.GetPeer());
    EXPECT_TRUE(intruder.received.empty());
    page.DestroyWindow();
}

// Closes the page (as a tab tap does) when its message arrives, keeping the page's
// memory filled with a mark so that any later write into the closed page shows.
class PageCloser : public CWnd {
public:
    PageCloser() { CreateMessageOnly(); }
    ~PageCloser() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP && page) {
            page->DestroyWindow();
            page->~CLayerRemoteControl();
            memset(static_cast<void*>(page), 0xDD, sizeof(CLayerRemoteControl));
            page = nullptr;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    CLayerRemoteControl* page = nullptr;
};

TEST(LayerRemoteControlWait, APageClosedDuringItsForegroundCheckIsLeftAloneAndAQuitIsKept) {
    CGdiplusSession gdiplus;
    SkinFolder skin;
    ASSERT_TRUE(skin.Write(CLayerRemoteControl::kBackgroundImage, 811, 400, 0xFF303030));
    FakeItemServer server;
    HWND front = CreateWindowExW(0, L"STATIC", L"Remote test front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(front);
    Pump(100);
    if (!GetForegroundWindow()) GTEST_SKIP() << "no foreground window on this display";

    // A quit request during the check is kept for the main loop.
    auto* kept = new CLayerRemoteControl(nullptr, {0, 0, 1024, 768}, &server, 0.5);
    ASSERT_TRUE(kept->Create(IDD_LAYER_SETTING, nullptr));
    PostQuitMessage(5);
    kept->CheckForeground();
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(5u, msg.wParam);
    kept->DestroyWindow();
    delete kept;

    // A page closed while its check's search runs (the closer's message is taken by the
    // check's dispatching wait) is left alone. A search that ended before the wait took
    // the message, or a moment without a foreground window (other programs share the
    // display), leaves the page open through the check: that round's page is closed
    // after it, and another round is tried.
    std::vector<unsigned char> memory(sizeof(CLayerRemoteControl));
    PageCloser closer;
    bool closedDuringTheCheck = false;
    for (int round = 0; round < 20 && !closedDuringTheCheck; ++round) {
        auto* page = new (memory.data()) CLayerRemoteControl(nullptr, {0, 0, 1024, 768}, &server, 0.5);
        ASSERT_TRUE(page->Create(IDD_LAYER_SETTING, nullptr));
        closer.page = page;
        PostMessageW(closer.m_hWnd, WM_APP, 0, 0);
        page->CheckForeground();
        closedDuringTheCheck = closer.page == nullptr;
        if (closedDuringTheCheck)
            EXPECT_EQ(std::vector<unsigned char>(memory.size(), 0xDD), memory) << "the closed page was written to";
        else
            ASSERT_TRUE(PumpUntil([&] { return closer.page == nullptr; }));
    }
    EXPECT_TRUE(closedDuringTheCheck) << "no round's page was closed during its check";
    DestroyWindow(front);
}

TEST_F(LayerRemoteControlTest, QuickTapOnPlaySendsPressAtTheReleaseAndTheReleaseSoonAfter) {
    Touch(0, 200, 165);  // Play at scale 0.5: (156, 126)-(247, 213)
    Touch(2, 200, 165);
    ASSERT_TRUE(PumpUntil([&] { return page->GetInput().GetPendingKey() == 0; }));
    EXPECT_TRUE(software.received.empty());  // no software yet: only the drawing changes

    Introduce();
    // The application in front takes Play (the foreground checks may grey it out
    // meanwhile, as no real software answers them).
    page->GetStatus().Data()->flags[RcCommandFlagIndex(2)] = 1;
    software.Tell(page->m_hWnd, RCP_STATUS_CHANGED);
    Touch(0, 200, 165);
    Touch(2, 200, 165);
    ASSERT_TRUE(PumpUntil([&] { return software.received.size() >= 2; }));
    const std::vector<FakeSoftware::Code> expected = {{RCP_KEY_DOWN, 2}, {RCP_KEY_UP, 2}};
    EXPECT_EQ(software.received, expected);
}

TEST_F(LayerRemoteControlTest, HoldingVolumeUpStepsByTwoUntilTheTopAndStopsAtTheRelease) {
    volume = 95;
    Touch(0, 690, 100);  // volume up at scale 0.5: (643, 54)-(734, 141)
    ASSERT_TRUE(PumpUntil([&] { return volume == 97; }));
    ASSERT_TRUE(PumpUntil([&] { return volume == 100; }));
    Pump(250);
    EXPECT_EQ(volume, 100);
    Touch(2, 690, 100);
    Pump(50);
    volume = 40;
    Pump(250);
    EXPECT_EQ(volume, 40);  // the repeat ended with the release
}

TEST_F(LayerRemoteControlTest, StatusFromTheSoftwareGreysButtonsAndAppExitGoesToTheSoftware) {
    Introduce();
    ASSERT_TRUE(page->GetStatus().IsOpen());
    RcCommandStatusData* data = page->GetStatus().Data();
    for (int& flag : data->flags) flag = 1;
    data->flags[RcCommandFlagIndex(3)] = 0;  // Pause
    software.Tell(page->m_hWnd, RCP_STATUS_CHANGED);
    ASSERT_TRUE(PumpUntil([&] { return page->GetInput().IsDisabled(9); }));
    EXPECT_FALSE(page->GetInput().IsDisabled(8));
    EXPECT_TRUE(page->GetInput().IsDisabled(25));  // the page flags are not 2
    EXPECT_TRUE(page->GetInput().IsDisabled(40));

    EXPECT_EQ(page->SendCommand(nullptr, WM_INT_RC_APP_EXIT, 0, 0, false), 0);
    ASSERT_TRUE(PumpUntil([&] { return software.received.size() >= 2; }));
    const std::vector<FakeSoftware::Code> expected = {{RCP_KEY_DOWN, 43}, {RCP_KEY_UP, 43}};
    EXPECT_EQ(software.received, expected);

    // Screen requests go on to the main dialog; menu requests stay with the page.
    page->SendCommand(nullptr, WM_INT_REQ_SCREEN_RECT, 1, 0, false);
    EXPECT_EQ(page->SendCommand(nullptr, WM_INT_LAUNCH_MENU, kMenuMainBar, 0, true), 0);
    ASSERT_EQ(server.commands.size(), 2u);
    EXPECT_EQ(server.commands[1].message, WM_INT_REQ_SCREEN_RECT);
}

}  // namespace

namespace {

TEST_F(LayerRemoteControlTest, KeypadButtonsOpenTheirBarsAndAForeignRecordOnlyClosesThem) {
    page->SetIndicatorValues(40, -1, -1);
    // The power button (rectangle 0: (3, 107)-(185, 281) in design units) on release.
    Touch(0, 47, 97);
    Touch(2, 47, 97);
    ASSERT_TRUE(PumpUntil([&] { return page->HasOpenBars(); }));
    CLayerBarSetting* power = page->GetBars()->GetBar(CRemotePageBars::kPower);
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->GetBarId(), CRemotePageBars::kPowerBarId);
    EXPECT_EQ(power->GetBarMode(), kBarModeTopRow);
    EXPECT_EQ(power->GetLevelKind(), kBarKindReport);
    EXPECT_EQ(power->GetRoot(), page->GetBars()->GetRoot(CRemotePageBars::kPower));

    // A record that is not one of the bars' own is never read; the bars close all the same.
    BAR_SELECTION ignored = {};
    EXPECT_FALSE(page->GetBars()->FindSelection(0x1234, &ignored));
    EXPECT_TRUE(page->GetBars()->FindSelection(reinterpret_cast<LPARAM>(&power->GetSelection()), &ignored));
    ::SendMessageW(page->m_hWnd, WM_INT_BAR_CHOICE, 6, 0x1234);
    EXPECT_FALSE(page->HasOpenBars());

    // The task button (rectangle 3); a touch on the keypad then goes to the open bar,
    // which the touch outside it dismisses.
    Touch(0, 278, 97);
    Touch(2, 278, 97);
    ASSERT_TRUE(PumpUntil([&] { return page->GetBars()->GetBar(CRemotePageBars::kTasks) != nullptr; }));
    Touch(0, 200, 165);
    EXPECT_EQ(page->GetInput().GetPressed(), 0);
    Touch(2, 200, 165);
    EXPECT_TRUE(PumpUntil([&] { return !page->HasOpenBars(); }));
}

}  // namespace
