#include "schedule/UpdateSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "files/FileOperations.h"

namespace {

class CRecordingStarter : public IUpdaterStarter {
public:
    void Start(const CString& file, const CString& parameters) override {
        started.push_back(file + L"|" + parameters);
    }
    std::vector<CString> started;
};

class UpdateScheduleTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, m_userKey);
        UpdateInstallation installation;
        installation.programFolder = L"C:\\Prog";
        installation.seIndex = 1;
        installation.langCode = 110;
        m_schedule.SetInstallation(installation);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_userKey); }
    DWORD UserValue(LPCWSTR name) { return ReadRegDword(HKEY_CURRENT_USER, m_userKey, name, 0xDEAD); }
    CString Started(size_t i) { return i < m_starter.started.size() ? m_starter.started[i] : CString(L"(none)"); }
    // The updaters lie in folder, where a new copy manager waits ("new!").
    void WithWaitingCopyManager(const CTempFolder& folder) {
        UpdateInstallation installation;
        installation.programFolder = folder.Path();
        m_schedule.SetInstallation(installation);
        CTempFolder::WriteBytes(folder / L"_QvAUCpyMng.exe", "new!", 4);
    }

    static CString TestKey() {
        CString key;
        key.Format(L"SOFTWARE\\PalmoraTests\\UpdateSchedule-%lu", GetCurrentProcessId());
        return key;
    }

    CString m_userKey = TestKey();  // before the schedule, which keeps it
    CRecordingStarter m_starter;
    CUpdateSchedule m_schedule{m_starter, m_userKey};
};

TEST_F(UpdateScheduleTest, AnAutomaticRunStartsBothUpdatersWithTheModeOfTheOption) {
    ASSERT_TRUE(m_schedule.StartVersionManager(FALSE, 2));
    EXPECT_STREQ(L"C:\\Prog\\QvVerMng.exe|/se:TEST", Started(0).GetString());
    EXPECT_EQ(CUpdateSchedule::kWaitingForFirmwareUpdater, m_schedule.GetState());

    EXPECT_TRUE(m_schedule.OnFirmwareUpdaterCode(FW_CHECK_DONE, 2, 4));
    EXPECT_STREQ(L"C:\\Prog\\QvAUDnldMng.exe|/se:TEST /lang:HUN /automode:1 /quorra:0", Started(1).GetString());
    EXPECT_EQ(CUpdateSchedule::kIdle, m_schedule.GetState());
    EXPECT_EQ(105u, UserValue(L"LANGAU"));  // German, in the updaters' codes

    // A second report starts nothing more.
    EXPECT_FALSE(m_schedule.OnFirmwareUpdaterCode(FW_CHECK_DONE, 2, 4));
    EXPECT_EQ(2u, m_starter.started.size());
}

TEST_F(UpdateScheduleTest, WithTheCheckOffOnlyTheUserStartsAnUpdateAndItRunsInMode0) {
    EXPECT_FALSE(m_schedule.StartVersionManager(FALSE, 0));
    EXPECT_TRUE(m_starter.started.empty());

    ASSERT_TRUE(m_schedule.StartVersionManager(TRUE, 0));
    EXPECT_TRUE(m_schedule.OnFirmwareUpdaterCode(FW_CHECK_DONE, 0, -1));
    EXPECT_STREQ(L"C:\\Prog\\QvAUDnldMng.exe|/se:TEST /lang:HUN /automode:0 /quorra:0", Started(1).GetString());
    EXPECT_EQ(101u, UserValue(L"LANGAU"));  // no language chosen: English
}

TEST_F(UpdateScheduleTest, AFirmwareUpdateInProgressStopsTheDownloadManager) {
    m_schedule.StartVersionManager(FALSE, 1);
    EXPECT_FALSE(m_schedule.OnFirmwareUpdaterCode(FW_UPDATE_STARTED, 1, 2));
    EXPECT_EQ(CUpdateSchedule::kFirmwareUpdateStarted, m_schedule.GetState());
    EXPECT_FALSE(m_schedule.OnFirmwareUpdaterCode(FW_CHECK_DONE, 1, 2));
    EXPECT_FALSE(m_schedule.OnFirmwareUpdaterCode(2000, 1, 2));
    EXPECT_EQ(1u, m_starter.started.size());
    // A new check waits again.
    m_schedule.StartVersionManager(TRUE, 1);
    EXPECT_TRUE(m_schedule.OnFirmwareUpdaterCode(FW_CHECK_DONE, 1, 2));
}

TEST_F(UpdateScheduleTest, SkipOnceResetsItselfAndThePartnerEditionNeverUpdates) {
    ASSERT_TRUE(WriteRegDword(m_userKey, L"SKIPAU", 1));
    EXPECT_FALSE(m_schedule.StartDownloadManager(FALSE, 1, 2));
    EXPECT_EQ(0u, UserValue(L"SKIPAU"));
    EXPECT_TRUE(m_schedule.StartDownloadManager(FALSE, 1, 2));
    EXPECT_STREQ(L"C:\\Prog\\QvAUDnldMng.exe|/se:TEST /lang:HUN /automode:0 /quorra:0", Started(0).GetString());

    RegDeleteTreeW(HKEY_CURRENT_USER, m_userKey);
    UpdateInstallation partner = m_schedule.GetInstallation();
    partner.companyId = kCompanyNoUpdate;
    m_schedule.SetInstallation(partner);
    EXPECT_FALSE(m_schedule.StartDownloadManager(TRUE, 1, 2));
    EXPECT_EQ(0xDEADu, UserValue(L"LANGAU"));  // not even the language is written
    EXPECT_EQ(1u, m_starter.started.size());
}

TEST(UpdateScheduleNames, SeNamesAndOutOfRangeValues) {
    EXPECT_STREQ(L"COMMON", GetSeName(0));
    EXPECT_STREQ(L"EVALUATION", GetSeName(2));
    EXPECT_STREQ(L"COMMON", GetSeName(3));
}

TEST_F(UpdateScheduleTest, ALanguageCodeOutOfRangeGivesEnglish) {
    UpdateInstallation installation = m_schedule.GetInstallation();
    installation.langCode = 130;
    installation.seIndex = 7;
    m_schedule.SetInstallation(installation);
    m_schedule.StartDownloadManager(TRUE, 1, 2);
    EXPECT_STREQ(L"C:\\Prog\\QvAUDnldMng.exe|/se:COMMON /lang:ENG /automode:0 /quorra:0", Started(0).GetString());
}

TEST_F(UpdateScheduleTest, AWaitingCopyManagerReplacesTheOldOneWhenItDoesNotRun) {
    CTempFolder folder;
    WithWaitingCopyManager(folder);
    CTempFolder::WriteBytes(folder / L"QvAUCpyMng.exe", "old", 3);

    EXPECT_FALSE(m_schedule.NeedsCopyManagerWait());  // no AUM: nothing happens
    EXPECT_EQ(kPathFile, GetPathKind(folder / L"_QvAUCpyMng.exe"));

    ASSERT_TRUE(WriteRegDword(m_userKey, L"AUM", 1));
    EXPECT_FALSE(m_schedule.NeedsCopyManagerWait());
    EXPECT_EQ(0u, UserValue(L"AUM"));
    EXPECT_EQ(kPathNone, GetPathKind(folder / L"_QvAUCpyMng.exe"));
    HANDLE file = CreateFileW(folder / L"QvAUCpyMng.exe", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(4u, GetFileSize(file, nullptr));
    CloseHandle(file);

    // AUM set but nothing waiting: the copy manager stays, AUM is cleared.
    ASSERT_TRUE(WriteRegDword(m_userKey, L"AUM", 1));
    EXPECT_TRUE(m_schedule.FinishCopyManagerWait());
    EXPECT_EQ(0u, UserValue(L"AUM"));
    EXPECT_EQ(kPathFile, GetPathKind(folder / L"QvAUCpyMng.exe"));
}

// A process started (held before its first instruction) from a copy of this test
// program under another name; ended with the object.
class CSuspendedProgram {
public:
    explicit CSuspendedProgram(const CString& path) {
        wchar_t own[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, own, MAX_PATH);
        if (!CopyFileW(own, path, FALSE)) return;
        CString command = L"\"" + path + L"\"";
        STARTUPINFOW startup = {sizeof startup};
        PROCESS_INFORMATION started = {};
        if (!CreateProcessW(path, command.GetBuffer(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                            &startup, &started))
            return;
        CloseHandle(started.hThread);
        m_process = started.hProcess;
    }
    ~CSuspendedProgram() { End(); }
    bool Started() const { return m_process != nullptr; }
    void End() {
        if (!m_process) return;
        TerminateProcess(m_process, 0);
        WaitForSingleObject(m_process, 10000);
        CloseHandle(m_process);
        m_process = nullptr;
    }

private:
    HANDLE m_process = nullptr;
};

// The copy manager runs elevated, where this program cannot read its modules: its
// program file tells that it runs, and the replacement waits. Nothing else does: not a
// program of that name in another folder, nor its single-instance mutex, which any
// process of the session could take first to keep the manager from ever checking again.
TEST_F(UpdateScheduleTest, ACopyManagerIsToldRunningByItsProgramFileOnly) {
    CTempFolder folder, elsewhere;
    WithWaitingCopyManager(folder);
    ASSERT_TRUE(WriteRegDword(m_userKey, L"AUM", 1));

    HANDLE squatted = CreateMutexW(nullptr, FALSE, L"QVUPDATERCPY-153BEC7D-A7D0-4989-BC53-E8D4514C7B04");
    ASSERT_NE(nullptr, squatted);
    CSuspendedProgram namesake(elsewhere / L"QvAUCpyMng.exe");
    ASSERT_TRUE(namesake.Started());
    EXPECT_FALSE(m_schedule.IsCopyManagerRunning());

    CSuspendedProgram copyManager(folder / L"QvAUCpyMng.exe");
    ASSERT_TRUE(copyManager.Started());
    EXPECT_TRUE(m_schedule.IsCopyManagerRunning());
    EXPECT_TRUE(m_schedule.NeedsCopyManagerWait());
    EXPECT_FALSE(m_schedule.FinishCopyManagerWait());
    EXPECT_EQ(kPathFile, GetPathKind(folder / L"_QvAUCpyMng.exe"));

    copyManager.End();
    EXPECT_TRUE(m_schedule.FinishCopyManagerWait());
    EXPECT_EQ(kPathNone, GetPathKind(folder / L"_QvAUCpyMng.exe"));
    EXPECT_EQ(0u, UserValue(L"AUM"));
    CloseHandle(squatted);
}

// A publisher key setting that holds no valid key refuses every update, and the
// automatic runs end without a word: the user is told once that updates are off, and
// again only after the setting was valid in between.
TEST_F(UpdateScheduleTest, ADamagedPublisherKeyIsToldOnceThatUpdatesAreOff) {
    CString machineKey;
    machineKey.Format(L"SOFTWARE\\PalmoraTests\\UpdateScheduleMachine-%lu", GetCurrentProcessId());
    auto setKey = [&](LPCWSTR value) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, machineKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &key, nullptr));
        RegSetValueExW(key, L"AU_PublicKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    };
    CUpdateSchedule schedule(m_starter, m_userKey, machineKey);

    setKey(L"");  // the key built into the programs
    EXPECT_FALSE(schedule.TakeUpdatesOffNotice(1));
    setKey(L"not a key");
    EXPECT_FALSE(schedule.TakeUpdatesOffNotice(0));  // no automatic check to end silently
    EXPECT_TRUE(schedule.TakeUpdatesOffNotice(1));
    EXPECT_FALSE(schedule.TakeUpdatesOffNotice(2));
    EXPECT_FALSE(schedule.TakeUpdatesOffNotice(1));

    setKey(std::wstring(128, L'a').c_str());
    EXPECT_FALSE(schedule.TakeUpdatesOffNotice(1));
    setKey(L"0123");
    EXPECT_TRUE(schedule.TakeUpdatesOffNotice(2));

    UpdateInstallation partner = schedule.GetInstallation();
    partner.companyId = kCompanyNoUpdate;  // an edition without software updates
    schedule.SetInstallation(partner);
    setKey(L"");
    schedule.TakeUpdatesOffNotice(1);
    setKey(L"0123");
    EXPECT_FALSE(schedule.TakeUpdatesOffNotice(1));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, machineKey);
}

TEST(ReplaceCopyManager, NeedsAWaitingFileAndWorksWithoutAnOldOne) {
    CTempFolder folder;
    EXPECT_FALSE(ReplaceCopyManager(folder / L"QvAUCpyMng.exe", folder / L"_QvAUCpyMng.exe"));
    CTempFolder::WriteBytes(folder / L"_QvAUCpyMng.exe", "new", 3);
    EXPECT_TRUE(ReplaceCopyManager(folder / L"QvAUCpyMng.exe", folder / L"_QvAUCpyMng.exe"));
    EXPECT_EQ(kPathFile, GetPathKind(folder / L"QvAUCpyMng.exe"));
}

}  // namespace
