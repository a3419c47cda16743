/*
 * Drives the update-option and about dialogs as real windows and checks their texts, the stored
 * option and the requests that reach the owner. The fixture supplies an owner window that records
 * those requests and a small language file with the few texts the tests compare. Button clicks are
 * sent, so their handlers have finished when the call returns, but the requests are posted and
 * arrive only once messages are pumped.
 */
#include <gtest/gtest.h>

#include "ManagerResources.h"
#include "MessagePump.h"
#include "TestLanguageFile.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/OptionUpdateDlg.h"

namespace {

// The manager's dialog as the small dialogs see it: it records the options requests.
class COwnerWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kOptionsRequestMessage) requests.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> requests;
};

// Gives at most 255 characters, since the buffer's last place is for the terminator; a control
// without text gives an empty string.
CString ItemText(HWND dialog, int control) {
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, control, text, 256);
    return text;
}

class ManagerDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        // The file must exist before the table loads it, and the table must be loaded before a
        // dialog asks for its texts.
        WriteLanguageFile(m_temp / L"lang.dat", {{2, L"Info"}, {5, L"Aktualisierung"}, {10, L"Jetzt"}, {16, L"Gut"}});
        m_table.SetFileName(m_temp / L"lang.dat");
        ASSERT_TRUE(m_table.Load());
        m_profile.SetPath(m_temp / L"Tapdeck.xml");
    }

    // Declared first and so destroyed last, after the members that were given paths inside it.
    CTempFolder m_temp;
    COwnerWnd m_owner;
    CLanguageTable m_table;
    CManagerLanguage m_language{&m_table};
    CXmlProfile m_profile;
};

TEST_F(ManagerDialogsTest, UpdateOptionsStoreTheChoiceAtOnceAndAskForAManualCheck) {
    CManagerOptions options(m_profile);
    // Starting from 0 makes the later click on the automatic button a real change, to 2.
    options.CHKVER = 0;
    COptionUpdate dialog(&options, &m_language, &m_owner);
    ASSERT_TRUE(dialog.ShowDialog());
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_UPDATE_NEVER));
    wchar_t caption[64] = {};
    GetWindowTextW(dialog, caption, 64);
    EXPECT_STREQ(L"Aktualisierung", caption);
    EXPECT_STREQ(L"Jetzt", ItemText(dialog, IDC_UPDATE_CHECK_NOW).GetString());
    EXPECT_STREQ(L"Gut", ItemText(dialog, IDC_UPDATE_OK).GetString());

    SendMessageW(GetDlgItem(dialog, IDC_UPDATE_AUTOMATIC), BM_CLICK, 0, 0);
    EXPECT_EQ(2, options.CHKVER);
    // The check works with updates off, too.
    SendMessageW(GetDlgItem(dialog, IDC_UPDATE_CHECK_NOW), BM_CLICK, 0, 0);
    // One request comes from the radio click and one from the check button; posted messages keep
    // their order, so the save is first.
    ASSERT_TRUE(PumpUntil([&] { return m_owner.requests.size() == 2; }));
    EXPECT_EQ(kOptionsRequestSave, m_owner.requests[0]);
    EXPECT_EQ(kOptionsRequestCheckNow, m_owner.requests[1]);

    // OK only hides the dialog; showing it again finds it as it was.
    SendMessageW(GetDlgItem(dialog, IDC_UPDATE_OK), BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_FALSE(dialog.IsWindowVisible());
    const HWND first = dialog.GetSafeHwnd();
    ASSERT_TRUE(dialog.ShowDialog());
    // An equal handle shows that the window was kept and not created again.
    EXPECT_EQ(first, dialog.GetSafeHwnd());
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_UPDATE_AUTOMATIC));
    // Empties the queue first, so that a request posted by hiding or showing would be counted
    // below.
    PumpPending();
    EXPECT_EQ(2u, m_owner.requests.size());  // nothing more was saved
}

TEST_F(ManagerDialogsTest, WithoutOptionsTheUpdateDialogShowsNotify) {
    COptionUpdate dialog(nullptr, nullptr, &m_owner);
    ASSERT_TRUE(dialog.ShowDialog());
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_UPDATE_NOTIFY));
    EXPECT_TRUE(ItemText(dialog, IDC_UPDATE_CHECK_NOW).IsEmpty());  // no language: no texts
}

TEST_F(ManagerDialogsTest, AboutShowsTheVersionAndHidesOnOk) {
    CAbout dialog(&m_language, &m_owner);
    ASSERT_TRUE(dialog.ShowDialog());
    // Both sides come from the same registry values, so this holds with or without an
    // installation.
    EXPECT_STREQ(ReadInstalledVersionText().GetString(), ItemText(dialog, IDC_ABOUT_VERSION).GetString());
    EXPECT_STREQ(L"Gut", ItemText(dialog, IDC_ABOUT_OK).GetString());
    wchar_t caption[64] = {};
    GetWindowTextW(dialog, caption, 64);
    EXPECT_STREQ(L"Info", caption);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);  // Esc hides as well
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST(InstalledVersion, MissingValuesGiveADot) {
    // Either value alone already changes the text: Ver "3" without Bld gives "3.", so both must be
    // missing.
    if (!ReadRegString(L"Ver", kTapdeckRegKey).IsEmpty() || !ReadRegString(L"Bld", kTapdeckRegKey).IsEmpty())
        GTEST_SKIP() << "this prefix has an installation's version";
    EXPECT_STREQ(L".", ReadInstalledVersionText().GetString());
}

}  // namespace
