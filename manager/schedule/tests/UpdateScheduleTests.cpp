#include "schedule/UpdateSchedule.h"

#include <gtest/gtest.h>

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

// The copy manager runs elevated, where this program cannot read its modules: its
// single-instance mutex still tells that it runs, and the replacement waits.
TEST_F(UpdateScheduleTest, ACopyManagerThatRunsIsToldByItsMutex) {
    CTempFolder folder;
    WithWaitingCopyManager(folder);
    ASSERT_TRUE(WriteRegDword(m_userKey, L"AUM", 1));

    HANDLE running = CreateMutexW(nullptr, FALSE, kCopyManagerMutexName);
    ASSERT_NE(nullptr, running);
    EXPECT_TRUE(m_schedule.NeedsCopyManagerWait());
    EXPECT_FALSE(m_schedule.FinishCopyManagerWait());
    EXPECT_EQ(kPathFile, GetPathKind(folder / L"_QvAUCpyMng.exe"));
    CloseHandle(running);
    EXPECT_TRUE(m_schedule.FinishCopyManagerWait());
    EXPECT_EQ(kPathNone, GetPathKind(folder / L"_QvAUCpyMng.exe"));
}

TEST(ReplaceCopyManager, NeedsAWaitingFileAndWorksWithoutAnOldOne) {
    CTempFolder folder;
    EXPECT_FALSE(ReplaceCopyManager(folder / L"QvAUCpyMng.exe", folder / L"_QvAUCpyMng.exe"));
    CTempFolder::WriteBytes(folder / L"_QvAUCpyMng.exe", "new", 3);
    EXPECT_TRUE(ReplaceCopyManager(folder / L"QvAUCpyMng.exe", folder / L"_QvAUCpyMng.exe"));
    EXPECT_EQ(kPathFile, GetPathKind(folder / L"QvAUCpyMng.exe"));
}

}  // namespace
