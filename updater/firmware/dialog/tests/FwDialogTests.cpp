// The firmware dialog itself on a simulated controller, with the framework's workers
// played by the test: it stays hidden through the check, offers the update in the
// tray, shows itself when the offer is accepted, and shows a failed download on its
// error page.
#include <gtest/gtest.h>

#include <windows.h>

#include "ShellTrayIcons.h"
#include "ToolkitTestSupport.h"
#include "dialog/FwDialogIds.h"
#include "dialog/KelvoAutoUpdateManagerDlg.h"
#include "devicesim/DeviceKinds.h"
#include "devicesim/DeviceSim.h"
#include "strings/FwStrings.h"

namespace {

// The dialog with the version check and the model answered by the test.
class ScriptedWorkersDlg : public CKelvoAutoUpdateManagerDlg {
public:
    int checks = 0;
    int newerChecks = 2;  // the first checks find newer firmware, later ones none

private:
    int RunVersionCheck(const CString&, const CString&, const CString&) override {
        return ++checks <= newerChecks ? 1 : 2;
    }
    LONGLONG MeasureItems() override { return 4096; }
    int ItemCount() override { return 1; }
    CString ItemVersion(int) override { return L"3.020405"; }
    CString ProductDisplayText() override { return L"Palmora_IvyW_EVALUATION"; }
    void CloseOtherPrograms(bool* manager, bool* kelvo) override { *manager = *kelvo = false; }
};

// Sends this process's HKEY_CURRENT_USER to a key of the test's own while it lives
// (the machine's keys stay: the simulated devices are found through them).
class UserKeyRedirect {
public:
    UserKeyRedirect() {
        m_path.Format(L"Software\\PalmoraTests\\FwDialog-%lu", GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
        m_active = m_key && RegOverridePredefKey(HKEY_CURRENT_USER, m_key) == ERROR_SUCCESS;
    }
    ~UserKeyRedirect() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (m_key) RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path);
    }
    bool IsActive() const { return m_active; }

private:
    CString m_path;
    HKEY m_key = nullptr;
    bool m_active = false;
};

class FwDialogTest : public GdiplusTest {};

TEST_F(FwDialogTest, OffersHiddenShowsOnAcceptAndShowsAFailedDownload) {
    UserKeyRedirect userKeys;  // the offer's marks go to the test's own key
    ASSERT_TRUE(userKeys.IsActive());
    std::string error;
    auto controller = devicesim::SimDevice::Plug(devicesim::SecondGenTouchController(0x3480, 0x0120), &error);
    ASSERT_TRUE(controller) << error;

    const std::vector<HWND> iconsBefore = ShellTrayIconWindows();
    ScriptedWorkersDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FW_UPDATE_DIALOG));
    const HWND window = dlg.m_hWnd;
    // Checked, and offered in the tray, without being shown.
    ASSERT_TRUE(PumpUntil([&] { return dlg.IsTrayIconAdded(); }, 30000));
    // The icon's events go to the tray's own window, not to the dialog.
    EXPECT_NE(dlg.TrayIconData().hWnd, window);
    EXPECT_EQ(dlg.checks, 1);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(dlg.Flow().MayShow());
    EXPECT_EQ(dlg.ProductText(), L"Palmora IvyW   FW Version 3.02.0405");
    EXPECT_EQ(dlg.Flow().Phase(), kFwPhaseReady);
    DWORD skip = 0, size = sizeof(skip);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\OSTREL\\Tapdeck", L"SKIPAU", RRF_RT_REG_DWORD, nullptr,
                           &skip, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(skip, 1u);

    // The user clicks the icon in the shell's notification area: the dialog shows its
    // start page.
    const HWND icon = WaitForNewShellTrayIcon(iconsBefore, 10000);
    ASSERT_TRUE(icon);
    ClickShellTrayIcon(icon);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(window) != FALSE; }, 10000));
    EXPECT_TRUE(dlg.Flow().MayShow());
    // The page breaks its lines at LF for drawing.
    EXPECT_EQ(dlg.MessageText(), FwBuiltInText(155) + L"\n" + FwBuiltInText(170));

    // Start checks the chosen device again and downloads; the download fails.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_FW_START, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_FW_START)));
    EXPECT_EQ(dlg.checks, 2);
    ASSERT_TRUE(PumpUntil([&] { return dlg.Flow().Phase() == kFwPhaseError; }, 15000));
    EXPECT_EQ(dlg.StartCaption(), L"Retry");
    EXPECT_EQ(dlg.MessageText().Find(L"Fail to update. (Error : "), 0);
    EXPECT_TRUE(IsWindowVisible(window));

    // Finish on the error page ends the run without another attempt.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_FW_FINISH, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_FW_FINISH)));
    EXPECT_EQ(dlg.checks, 2);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }, 15000));
}

TEST_F(FwDialogTest, ClosesUnseenWhenTheOffersBalloonTimesOut) {
    UserKeyRedirect userKeys;
    ASSERT_TRUE(userKeys.IsActive());
    std::string error;
    auto controller = devicesim::SimDevice::Plug(devicesim::SecondGenTouchController(0x3480, 0x0120), &error);
    ASSERT_TRUE(controller) << error;

    ScriptedWorkersDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FW_UPDATE_DIALOG));
    const HWND window = dlg.m_hWnd;
    ASSERT_TRUE(PumpUntil([&] { return dlg.IsTrayIconAdded(); }, 30000));
    // The shell tells the icon's window that the balloon timed out.
    const NOTIFYICONDATAA& icon = dlg.TrayIconData();
    PostMessageW(icon.hWnd, icon.uCallbackMessage, icon.uID, NIN_BALLOONTIMEOUT);
    bool everShown = false;
    EXPECT_TRUE(PumpUntil(
        [&] {
            everShown = everShown || (IsWindow(window) && IsWindowVisible(window));
            return !IsWindow(window);
        },
        15000));
    EXPECT_FALSE(everShown);
    EXPECT_EQ(dlg.checks, 1);
}

}  // namespace
