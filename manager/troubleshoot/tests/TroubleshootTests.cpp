/*
 * Checks the troubleshooter from the parser of the disabled list up to the dialog's buttons. The
 * plan is tested with plain structs, while the dialog runs against a fake that appends each action
 * to one string, so a comparison covers both what was done and in which order. Programs that are
 * on come from a Run key made for the test, programs that are off from a list file in a temporary
 * folder; the tests put both in place before Open() shows the dialog.
 */
#include <gtest/gtest.h>

#include "ManagerResources.h"
#include "TempFolder.h"
#include "troubleshoot/TroubleshootDlg.h"

namespace {

TEST(ParseDisabledEntries, ThreeLinesAnEntryAndAnIncompleteGroupLeftOut) {
    // A group is name, command and root, where LM gives scope 0 and CU scope 1. The text mixes
    // \r\n with \n, and both end a line. The third group stops after two lines, so two entries
    // remain.
    const std::vector<StartupEntry> entries =
        ParseDisabledEntries(L"ATI\r\nC:\\ati\\ati2evxx.exe -x\r\nLM\nIgfx\nigfxpers.exe\nCU\nHalf\nonly two");
    ASSERT_EQ(2u, entries.size());
    EXPECT_STREQ(L"ATI", entries[0].name.GetString());
    EXPECT_STREQ(L"C:\\ati\\ati2evxx.exe -x", entries[0].command.GetString());
    EXPECT_EQ(0, entries[0].scope);
    EXPECT_EQ(1, entries[1].scope);
    EXPECT_EQ(0, entries[1].enabled);
    EXPECT_TRUE(ParseDisabledEntries(L"").empty());
}

TEST(TroubleshootPlan, ButtonsFollowWhatIsOnAndOff) {
    const struct {
        TroubleshootState state;
        bool tryIt, restore;
    } cases[] = {
        {{}, false, false},
        {{true, true, false, false, false, false}, true, false},
        {{true, false, false, false, false, false}, false, true},
        {{false, true, true, false, false, false}, false, true},  // an absent service's flag is ignored
        {{true, false, true, true, false, false}, true, false},   // anything on wins
        {{false, false, false, false, true, false}, false, true},
    };
    for (size_t i = 0; i < ARRAYSIZE(cases); ++i) {
        // Names the row in a failure message, since all six rows share the same two expectations.
        SCOPED_TRACE(i);
        const TroubleshootButtons buttons = ComputeButtons(cases[i].state);
        EXPECT_EQ(cases[i].tryIt, buttons.tryIt);
        EXPECT_EQ(cases[i].restore, buttons.restore);
    }
    TroubleshootState both{false, false, true, true, true, true};
    // The text is compared with its spaces: switching both programs off gives no space at the end,
    // while switching both on gives one.
    EXPECT_STREQ(L"/di1:igfxpers.exe /di2:ati2evxx.exe", TryItParameters(both).GetString());
    EXPECT_STREQ(L"", RestoreParameters(both).GetString());
    both.atiEnabled = both.igfxEnabled = false;
    EXPECT_STREQ(L"/en1:igfxpers.exe /en2:ati2evxx.exe ", RestoreParameters(both).GetString());
}

// The system as the fake sees it: a service state, and a record of what was done.
class CFakeActions : public CTroubleshootActions {
public:
    ServiceState ReadNvidiaService() override { return service; }
    void DisableNvidiaService() override { done += L"[nv off]"; }
    void EnableNvidiaService() override { done += L"[nv on]"; }
    bool RunTool(const CString& folder, const CString& parameters) override {
        done += L"[tool " + parameters + L"]";
        toolFolder = folder;
        return toolRuns;
    }
    bool AskReboot(HWND, const CString&) override {
        done += L"[ask]";
        return answerYes;
    }
    void Reboot() override { done += L"[reboot]"; }

    ServiceState service;
    bool toolRuns = true;
    bool answerYes = false;
    CString done;
    CString toolFolder;
};

// Run keys of the test under both roots, and the user folder in a folder of the test.
class TroubleshootDlgTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs at the same time from sharing a key.
        m_runKey.Format(L"SOFTWARE\\PalmoraTests\\Run-%lu", GetCurrentProcessId());
        // Clears what an interrupted run with the same process id may have left behind.
        TearDown();
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, m_runKey);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_runKey);
    }
    void AddRun(HKEY root, LPCWSTR name, LPCWSTR command, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, m_runKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        // The size is in bytes and counts the closing null: the 12 characters of "C:\other.exe"
        // are stored as 26 bytes.
        RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(command),
                       static_cast<DWORD>((wcslen(command) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    void WriteDisabledList(const std::wstring& text) {
        // The list goes out as bare wide characters, with no byte order mark and no closing null.
        CTempFolder::WriteBytes(m_temp / L"startupdisablelist.dat", text.data(), text.size() * sizeof(wchar_t));
    }
    bool Enabled(int control) { return IsWindowEnabled(GetDlgItem(m_dialog->GetSafeHwnd(), control)) != FALSE; }
    void Open() {
        m_dialog.reset(new CTroubleshootDlg(nullptr, nullptr, m_temp.Path(), m_program.Path(), &m_actions, m_runKey));
        ASSERT_TRUE(m_dialog->ShowDialog());
    }

    CTempFolder m_temp;
    CTempFolder m_program;
    CString m_runKey;
    CFakeActions m_actions;
    // Declared last so that it is destroyed first, while the fake actions whose address it was
    // given still exist.
    std::unique_ptr<CTroubleshootDlg> m_dialog;
};

TEST_F(TroubleshootDlgTest, OnlyTheIntelProgramOnIsSwitchedOffByTheToolAndARestartOffered) {
    AddRun(HKEY_CURRENT_USER, L"Persistence", L"C:\\Windows\\System32\\igfxpers.exe");
    AddRun(HKEY_LOCAL_MACHINE, L"Other", L"C:\\other.exe");
    Open();
    EXPECT_TRUE(Enabled(IDC_TROUBLE_TRY_IT));
    EXPECT_FALSE(Enabled(IDC_TROUBLE_RESTORE));
    m_actions.answerYes = true;
    // A real click also proves that the button is wired to its handler; the other tests call the
    // handler directly.
    SendMessageW(GetDlgItem(m_dialog->GetSafeHwnd(), IDC_TROUBLE_TRY_IT), BM_CLICK, 0, 0);
    EXPECT_STREQ(L"[tool /di1:igfxpers.exe ][ask][reboot]", m_actions.done.GetString());
    EXPECT_STREQ(m_program.Path().GetString(), m_actions.toolFolder.GetString());
}

TEST_F(TroubleshootDlgTest, AToolThatCouldNotRunOffersNoRestart) {
    AddRun(HKEY_CURRENT_USER, L"Persistence", L"C:\\Windows\\System32\\igfxpers.exe");
    m_actions.toolRuns = false;
    Open();
    m_dialog->OnTryIt();
    // [ask] is missing as well, so a failed start ends the sequence before the question and not
    // just before the reboot.
    EXPECT_STREQ(L"[tool /di1:igfxpers.exe ]", m_actions.done.GetString());
}

TEST(TroubleshootActions, TheToolRunsOnlyFromAProgramFolderThatHoldsIt) {
    CTroubleshootActions actions;
    CTempFolder empty;
    EXPECT_FALSE(actions.RunTool(L"", L"/di1:igfxpers.exe "));  // never from the working folder
    EXPECT_FALSE(actions.RunTool(empty.Path(), L"/di1:igfxpers.exe "));
}

TEST_F(TroubleshootDlgTest, ADisabledAtiProgramAndAStoppedServiceAreRestored) {
    WriteDisabledList(L"Ati\r\nC:\\Windows\\System32\\ati2evxx.exe\r\nLM\r\n");
    m_actions.service = {true, false};
    Open();
    EXPECT_FALSE(Enabled(IDC_TROUBLE_TRY_IT));
    EXPECT_TRUE(Enabled(IDC_TROUBLE_RESTORE));
    m_dialog->OnRestore();
    // The service is started before the tool runs. The fake answers no by default, so [ask] is not
    // followed by [reboot].
    EXPECT_STREQ(L"[nv on][tool /en2:ati2evxx.exe ][ask]", m_actions.done.GetString());
}

TEST_F(TroubleshootDlgTest, TheServiceAloneChangesWithoutToolOrRestart) {
    m_actions.service = {true, true};
    Open();
    EXPECT_TRUE(Enabled(IDC_TROUBLE_TRY_IT));
    m_dialog->OnTryIt();
    EXPECT_STREQ(L"[nv off]", m_actions.done.GetString());
}

TEST_F(TroubleshootDlgTest, LongOrNonTextRunValuesAreNotSeen) {
    CString longCommand = L"C:\\";
    while (longCommand.GetLength() < 140) longCommand += L"x";
    // The command is now 153 characters long: 140 from the loop and 13 for the backslash and file
    // name.
    longCommand += L"\\igfxpers.exe";
    AddRun(HKEY_CURRENT_USER, L"Long", longCommand);
    AddRun(HKEY_CURRENT_USER, L"Expand", L"%SystemRoot%\\ati2evxx.exe", REG_EXPAND_SZ);
    AddRun(HKEY_LOCAL_MACHINE, L"Short", L"C:\\ati2evxx.exe /s");
    // The folder ends in two backslashes here, yet the path checked below has a single one.
    CStartupManager startup(m_temp.Path() + L"\\\\", m_runKey);
    startup.Load();
    int enabled = -1;
    EXPECT_EQ(-1, startup.Find(L"igfxpers.exe", &enabled));
    ASSERT_EQ(0, startup.Find(L"ati2evxx.exe", &enabled));
    EXPECT_EQ(1, enabled);
    // Scope 0 is the machine root, so the match is "Short" and not "Expand", which names the same
    // program under the user root.
    EXPECT_EQ(0, startup.GetEntries()[0].scope);
    EXPECT_STREQ((m_temp.Path() + L"\\startupdisablelist.dat").GetString(), startup.GetFilePath().GetString());
    EXPECT_EQ(-1, startup.Find(L"ATI2EVXX.EXE", &enabled));  // the name is compared with its case
}

}  // namespace
