/*
 * Plays the companion's side of the talk: the tests hand codes straight to OnCompanionIpc and open
 * the shared blocks by the same names as the link. What the link does to the program is recorded
 * by a fake host, and what it posts back lands in real windows of the test thread, where it shows
 * up only after Pump() has emptied the message queue. The tests therefore pump before they look at
 * a window's codes, but can read the host's records and the link's results at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib/Window.h"
#include "companion/CompanionLink.h"
#include "profile/XmlProfile.h"
#include "settings/TdSetting.h"

namespace {

class CFakeHost : public ICompanionHost {
public:
    void PostLaunchMenu(int id) override { menus.push_back(id); }
    void ResetBatteryCurve() override { ++batteryResets; }
    // An empty string stands for "no monitor selected yet", which the link expects as null.
    LPCWSTR SelectedMonitorDevice() override { return monitor.empty() ? nullptr : monitor.c_str(); }
    int FlipState() override { return flip; }
    bool HasTouchLoader() override { return loader; }
    void ToggleScreenFlip() override { ++flipToggles; }
    CTdSetting* Settings() override { return &settings; }
    CXmlProfile* DeviceProfile() override { return &profile; }
    void SaveDeviceProfile() override { ++saves; }
    void ApplyFontName(LPCWSTR face) override { fonts.push_back(face); }
    void ApplyLanguageCode(LPCWSTR name) override { languages.push_back(name); }
    void SetBrightness(int percent) override { brightness.push_back(percent); }
    int TouchDeviceCount() override { return deviceCount; }
    BOOL TouchDisplayName(int index, CString& name) override {
        // Numbers start at 2, so index 0 is DISPLAY2 and index 9 is DISPLAY11.
        name.Format(L"\\\\.\\DISPLAY%d", index + 2);
        return TRUE;
    }
    // Any live window passes as the companion's unless a test lists it as a stranger, so most
    // tests need no registration step.
    bool IsCompanionProgramWindow(HWND window) override {
        return ::IsWindow(window) && std::find(strangers.begin(), strangers.end(), window) == strangers.end();
    }

    // Windows of other programs than the companion.
    std::vector<HWND> strangers;
    std::vector<int> menus, brightness;
    std::vector<std::wstring> fonts, languages;
    int batteryResets = 0, flip = 0, flipToggles = 0, saves = 0, deviceCount = 0;
    bool loader = true;
    std::wstring monitor = L"\\\\.\\DISPLAY2";
    CTdSetting settings;
    CXmlProfile profile;
};

// A companion program's window: keeps the codes posted to it.
class CCompanionWindow : public CWnd {
public:
    // A message-only window receives what is posted to it directly but no broadcasts, so codes
    // holds nothing but messages meant for this window.
    CCompanionWindow() { CreateMessageOnly(); }
    // Destroyed in this destructor, while codes still exists for any message that arrives during
    // the destruction.
    ~CCompanionWindow() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == LumbraIpcMessage()) {
            codes.push_back({static_cast<UINT>(wParam), lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    LPARAM Self() const { return reinterpret_cast<LPARAM>(m_hWnd); }
    std::vector<std::pair<UINT, LPARAM>> codes;
};

// Runs until the queue is empty. It has to be called on the thread that created the windows,
// because posted messages wait in that thread's queue.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class CompanionLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(link.OpenBlocks()); }
    // Does what the companion does before a claim: the claim message carries only a window, and
    // the monitor's name travels in the block. The link has the same block open, so the text
    // outlives the local object.
    void WriteClaimedMonitor(LPCWSTR name) {
        CNamedSharedBlock block;
        ASSERT_TRUE(block.Open(kLumbraIpcBlockName, sizeof(LUMBRA_IPC_BLOCK)));
        WriteFixedText(block.As<LUMBRA_IPC_BLOCK>()->displayName, name);
    }
    // Declared before link, which keeps its address: the host is built first and destroyed last.
    CFakeHost host;
    // 0x1234 is no real window. The link merely passes it along as a number, which makes it easy
    // to recognise in the posted messages.
    CCompanionLink link{&host, reinterpret_cast<HWND>(0x1234)};
};

TEST_F(CompanionLinkTest, ClaimOfThisMonitorHidesTheMenuAndPushesTheValues) {
    CCompanionWindow companion;
    // m_bBrightnessSupported keeps its default, and the 60 expected below relies on that being
    // nonzero; the battery is made unsupported to get -1.
    host.settings.m_nBrightnessPercent = 60;
    host.settings.m_bWirelessFeatureSupported = FALSE;

    WriteClaimedMonitor(L"\\\\.\\display2");  // another spelling: not this monitor
    link.OnCompanionIpc(LUMBRA_CLAIM_DISPLAY, companion.Self());
    EXPECT_FALSE(link.ClaimsDisplay());

    WriteClaimedMonitor(L"\\\\.\\DISPLAY2");
    link.OnCompanionIpc(LUMBRA_CLAIM_DISPLAY, companion.Self());
    EXPECT_TRUE(link.ClaimsDisplay());
    // A single 1000, so the refused claim before it did not touch the menu.
    EXPECT_EQ(host.menus, std::vector<int>({1000}));
    Pump();
    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {TD_LUMBRA_CLAIM_ACCEPTED, 0x1234}, {TD_LUMBRA_BRIGHTNESS, 60}, {TD_LUMBRA_BATTERY, -1},
        {TD_LUMBRA_THIRD_VALUE, -1}};
    // The order counts too: the acceptance comes before the values.
    EXPECT_EQ(companion.codes, expected);

    // Only the claimant reads the flip and the brightness.
    host.flip = 1;
    CCompanionWindow other;
    // The flip state is 1 now, so this 0 can only come from the sender check.
    EXPECT_EQ(link.OnCompanionIpc(LUMBRA_QUERY_FLIP, other.Self()), 0);
    EXPECT_EQ(link.OnCompanionIpc(LUMBRA_QUERY_FLIP, companion.Self()), 1);
    EXPECT_EQ(link.OnCompanionIpc(LUMBRA_QUERY_BRIGHTNESS, other.Self()), 0);
    EXPECT_EQ(link.OnCompanionIpc(LUMBRA_QUERY_BRIGHTNESS, companion.Self()), 60);
    link.OnCompanionIpc(LUMBRA_TOGGLE_FLIP, other.Self());
    link.OnCompanionIpc(LUMBRA_TOGGLE_FLIP, companion.Self());
    EXPECT_EQ(host.flipToggles, 1);
    // Anyone may set the brightness.
    link.OnCompanionIpc(LUMBRA_SET_BRIGHTNESS, 35);
    EXPECT_EQ(host.brightness, std::vector<int>({35}));
}

TEST_F(CompanionLinkTest, ClaimBeforeAMonitorIsChosenIsIgnored) {
    CCompanionWindow companion;
    host.monitor.clear();
    // The block names the right monitor, which leaves the missing selection as the only ground for
    // refusal.
    WriteClaimedMonitor(L"\\\\.\\DISPLAY2");
    link.OnCompanionIpc(LUMBRA_CLAIM_DISPLAY, companion.Self());
    EXPECT_FALSE(link.ClaimsDisplay());
    EXPECT_TRUE(host.menus.empty());
}

TEST_F(CompanionLinkTest, DeadClaimantLosesTheMonitorWithinATick) {
    auto companion = std::make_unique<CCompanionWindow>();
    WriteClaimedMonitor(L"\\\\.\\DISPLAY2");
    link.OnCompanionIpc(LUMBRA_CLAIM_DISPLAY, companion->Self());
    // Drops the 1000 of the claim, so that the checks below see only what the ticks add.
    host.menus.clear();
    link.OnWatchdogTick();
    EXPECT_TRUE(host.menus.empty());  // alive: nothing changes

    // Copied now because the object is gone when the handle is compared.
    const HWND gone = companion->m_hWnd;
    companion.reset();
    link.OnWatchdogTick();
    EXPECT_FALSE(link.ClaimsDisplay());
    EXPECT_EQ(link.m_hLastClaimant, gone);
    EXPECT_EQ(host.menus, std::vector<int>({1001}));
    EXPECT_EQ(host.batteryResets, 1);
    link.OnWatchdogTick();  // still gone: forgotten, no claim back
    EXPECT_EQ(link.m_hLastClaimant, nullptr);
    // Still the one 1001 of the first tick: forgetting the window does not post the menu command
    // again.
    EXPECT_EQ(host.menus.size(), 1u);
}

TEST_F(CompanionLinkTest, ReleaseLendAndReclaim) {
    CCompanionWindow companion;
    WriteClaimedMonitor(L"\\\\.\\DISPLAY2");
    link.OnCompanionIpc(LUMBRA_CLAIM_DISPLAY, companion.Self());
    link.OnCompanionIpc(LUMBRA_LEND_DISPLAY, companion.Self());
    EXPECT_FALSE(link.ClaimsDisplay());
    EXPECT_EQ(link.m_hPending, companion.m_hWnd);
    CCompanionWindow other;
    link.OnCompanionIpc(LUMBRA_RECLAIM_DISPLAY, other.Self());  // not the one that lent it
    EXPECT_FALSE(link.ClaimsDisplay());
    link.OnCompanionIpc(LUMBRA_RECLAIM_DISPLAY, companion.Self());
    EXPECT_EQ(link.m_hClaimant, companion.m_hWnd);
    link.OnCompanionIpc(LUMBRA_RELEASE_DISPLAY, companion.Self());
    EXPECT_FALSE(link.ClaimsDisplay());
    // Claim, lend, reclaim and release in turn. The battery curve is reset by the lend and the
    // release, which makes two.
    EXPECT_EQ(host.menus, std::vector<int>({1000, 1001, 1000, 1001}));
    EXPECT_EQ(host.batteryResets, 2);
}

class SettingBlock {
public:
    SettingBlock() { block.Open(kLumbraSharedSettingBlockName, sizeof(LUMBRA_SETTING_BLOCK)); }
    LUMBRA_SETTING_BLOCK* operator->() { return block.As<LUMBRA_SETTING_BLOCK>(); }
    // Sets these three fields only. textValue, intValue, defaultInt and save keep what an earlier
    // step left in them, and the tests build on that.
    void Set(LPCWSTR section, LPCWSTR key, int kind) {
        WriteFixedText((*this)->section, section);
        WriteFixedText((*this)->key, key);
        (*this)->kind = kind;
    }
    CNamedSharedBlock block;
};

TEST_F(CompanionLinkTest, ReadsProfileSettingsIntoTheBlock) {
    SettingBlock block;
    // The profile has no such key, so the read has to fall back to the block's defaultInt.
    block.Set(L"Device", L"Missing", 0);
    block->defaultInt = 42;
    EXPECT_EQ(link.OnCompanionIpc(LUMBRA_READ_SETTING, 0), 1);
    EXPECT_EQ(block->intValue, 42);

    host.profile.WriteString(L"GUI", L"Long", std::wstring(300, L'x').c_str());
    block.Set(L"GUI", L"Long", 1);
    EXPECT_EQ(link.OnCompanionIpc(LUMBRA_READ_SETTING, 0), 1);
    // The field holds 260 characters, the last of them the closing null, so 259 of the 300 remain.
    EXPECT_EQ(wcslen(block->textValue), 259u);

    // Kind 0 is a number and kind 1 a text; with any other kind the read is refused and returns 0.
    block.Set(L"GUI", L"Long", 2);
    EXPECT_EQ(link.OnCompanionIpc(LUMBRA_READ_SETTING, 0), 0);
}

TEST_F(CompanionLinkTest, WritesProfileSettingsOnlyForTheCompanionAndAppliesFontAndLanguage) {
    SettingBlock block;
    // The lower-case section is deliberate: the value is to be stored without being applied as the
    // font.
    block.Set(L"gui", L"Fontname", 1);
    WriteFixedText(block->textValue, L"Tahoma");
    block->save = 1;
    // A window that never announced itself as the companion writes nothing.
    CCompanionWindow stranger;
    link.OnCompanionIpc(LUMBRA_WRITE_SETTING, stranger.Self());
    // A null sender is refused too, even though the block holds a complete request.
    link.OnCompanionIpc(LUMBRA_WRITE_SETTING, 0);
    EXPECT_EQ(host.profile.GetString(L"gui", L"Fontname", L""), CString(L""));
    EXPECT_EQ(host.saves, 0);

    CCompanionWindow companion;
    link.OnCompanionIpc(LUMBRA_ANNOUNCE, companion.Self());
    const LPARAM sender = companion.Self();
    block->save = 0;
    link.OnCompanionIpc(LUMBRA_WRITE_SETTING, sender);
    EXPECT_EQ(host.profile.GetString(L"gui", L"Fontname", L""), CString(L"Tahoma"));
    EXPECT_TRUE(host.fonts.empty());  // the section is compared exactly
    EXPECT_EQ(host.saves, 0);

    // The text is still "Tahoma" from above; only the section's case and the save flag differ from
    // the last write.
    block.Set(L"GUI", L"Fontname", 1);
    block->save = 1;
    link.OnCompanionIpc(LUMBRA_WRITE_SETTING, sender);
    EXPECT_EQ(host.fonts, std::vector<std::wstring>({L"Tahoma"}));
    EXPECT_EQ(host.saves, 1);

    block.Set(L"GUI", L"Lang", 1);
    WriteFixedText(block->textValue, L"English");
    link.OnCompanionIpc(LUMBRA_WRITE_SETTING, sender);
    EXPECT_EQ(host.languages, std::vector<std::wstring>({L"English"}));

    block.Set(L"Option", L"QuickLaunchAutoRun", 0);
    block->intValue = 1;
    link.OnCompanionIpc(LUMBRA_WRITE_SETTING, sender);
    // The default of 2 differs from the written 1, so a write that did not happen would show.
    EXPECT_EQ(host.profile.GetInt(L"Option", L"QuickLaunchAutoRun", 2), 1);
}

// A window message names its sender but proves nothing: a process that announces its
// own window, then writes, must not become the companion, nor claim the monitor.
TEST_F(CompanionLinkTest, AWindowOfAnotherProgramNeitherBecomesTheCompanionNorClaimsNorWrites) {
    CCompanionWindow stranger;
    host.strangers.push_back(stranger.m_hWnd);
    SettingBlock block;
    block.Set(L"Calibration", L"Cal3PtDone", 0);
    block->intValue = 7;
    // With save set, a write that slipped through would also show in the host's save count.
    block->save = 1;

    link.OnCompanionIpc(LUMBRA_ANNOUNCE, stranger.Self());
    link.OnCompanionIpc(LUMBRA_WRITE_SETTING, stranger.Self());
    WriteClaimedMonitor(L"\\\\.\\DISPLAY2");
    link.OnCompanionIpc(LUMBRA_CLAIM_DISPLAY, stranger.Self());
    EXPECT_EQ(link.m_hCompanion, nullptr);
    EXPECT_FALSE(link.ClaimsDisplay());
    EXPECT_EQ(host.profile.GetInt(L"Calibration", L"Cal3PtDone", 0), 0);
    EXPECT_EQ(host.saves, 0);
    EXPECT_TRUE(host.menus.empty());
    Pump();
    // No acceptance and no values were posted, so a refused sender gets no answer at all.
    EXPECT_TRUE(stranger.codes.empty());

    // The companion program's window does all three.
    CCompanionWindow companion;
    // The blocks still hold the refused request, value 7 and monitor name included, so the sending
    // window is the only thing that changes.
    link.OnCompanionIpc(LUMBRA_ANNOUNCE, companion.Self());
    link.OnCompanionIpc(LUMBRA_CLAIM_DISPLAY, companion.Self());
    EXPECT_EQ(link.m_hCompanion, companion.m_hWnd);
    EXPECT_TRUE(link.ClaimsDisplay());
    link.OnCompanionIpc(LUMBRA_WRITE_SETTING, companion.Self());
    EXPECT_EQ(host.profile.GetInt(L"Calibration", L"Cal3PtDone", 0), 7);
    EXPECT_EQ(host.saves, 1);
}

TEST_F(CompanionLinkTest, DeviceListHoldsAtMostTen) {
    CNamedSharedBlock list;
    ASSERT_TRUE(list.Open(kLumbraPmrListBlockName, sizeof(LUMBRA_PMR_LIST_BLOCK)));
    // Two more than the block can hold, to reach the clamp.
    host.deviceCount = 12;
    link.OnCompanionIpc(LUMBRA_LIST_DEVICES, 0);
    const auto* block = list.As<LUMBRA_PMR_LIST_BLOCK>();
    EXPECT_EQ(block->count, 10);
    // The last slot is index 9, which the fake host names DISPLAY11.
    EXPECT_STREQ(block->displayNames[9], L"\\\\.\\DISPLAY11");
    host.loader = false;
    host.deviceCount = 1;
    link.OnCompanionIpc(LUMBRA_LIST_DEVICES, 0);
    EXPECT_EQ(block->count, 10);  // no touch library: unchanged
}

TEST_F(CompanionLinkTest, StatusAndRemoteControlReachOnlyAKnownCompanion) {
    EXPECT_FALSE(link.SendStatus(5, nullptr));
    CCompanionWindow companion;
    link.OnCompanionIpc(LUMBRA_ANNOUNCE, companion.Self());
    const int values[5] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(link.SendStatus(7, values));
    CNamedSharedBlock status;
    ASSERT_TRUE(status.Open(kLumbraStatusSetBlockName, sizeof(LUMBRA_STATUS_BLOCK)));
    EXPECT_EQ(status.As<LUMBRA_STATUS_BLOCK>()->code, 7);
    EXPECT_EQ(status.As<LUMBRA_STATUS_BLOCK>()->values[4], 5);
    // The companion's window doubles as the remote-control page here; the link only stores the
    // handle and reports that it is shown.
    link.SetRemoteControlWindow(companion.m_hWnd, TRUE);
    link.SetRemoteControlWindow(nullptr, FALSE);
    Pump();
    // The status, the page shown and the page hidden. The announcement added nothing, because no
    // page was open at that time.
    ASSERT_EQ(companion.codes.size(), 3u);
    EXPECT_EQ(companion.codes[0].first, static_cast<UINT>(TD_LUMBRA_STATUS));
    EXPECT_EQ(companion.codes[0].second, 7);
    EXPECT_EQ(companion.codes[1].first, static_cast<UINT>(TD_LUMBRA_RC_SHOWN));
    EXPECT_EQ(companion.codes[2].first, static_cast<UINT>(TD_LUMBRA_RC_HIDDEN));
    // Checked before LUMBRA_GONE, after which the handle at the end of the line would be 0.
    EXPECT_EQ(link.FormatCommandLine(101, L"SER"),
              CString(L"/lqmode:0 /device /sw2pmr_hwtype:101 /sw2pmr_serial:SER /hwndLqInTv:") +
                  CString(std::to_wstring(reinterpret_cast<INT_PTR>(companion.m_hWnd)).c_str()));
    link.OnCompanionIpc(LUMBRA_GONE, companion.Self());
    EXPECT_FALSE(link.SendStatus(5, nullptr));
}

}  // namespace
