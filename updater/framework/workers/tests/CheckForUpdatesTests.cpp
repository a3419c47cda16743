#include "WorkerTestSupport.h"
#include "framework/workers/CheckForUpdatesProcess.h"

namespace {

// What a signed version information says of itself: its kind and when it was issued.
std::string Stamp(const char* issued = "20250101000000", const char* kind = "software") {
    return std::string("<KIND>") + kind + "</KIND><ISSUED>" + issued + "</ISSUED>";
}

std::string Update(const char* version, const char* minVersion = nullptr, const std::string& infoFile = "",
                   const std::string& stamp = Stamp()) {
    std::string xml = "<VERINFO>" + stamp + "<COMMON><DOWNLOAD2><VERSION>" + std::string(version) +
                      "</VERSION><URL>http://x/u.zip</URL></DOWNLOAD2>";
    if (minVersion)
        xml += "<SEQUENCE2><MINVERSION>" + std::string(minVersion) + "</MINVERSION><INFOFILE>" + infoFile +
               "</INFOFILE></SEQUENCE2>";
    return xml + "</COMMON></VERINFO>";
}

class CheckForUpdates : public WorkerRun {
protected:
    int Check(const char* installed, BOOL connected = TRUE, CInternet* sharedEngine = nullptr) {
        auto settings = Settings(server.HttpUrl("/verinfo.xml"));
        info.SetCurrentVersion(installed);
        CInternet ownEngine;
        OfflineCapable<CCheckForUpdatesProcess> worker(sharedEngine ? sharedEngine : &ownEngine, settings.get(), &info);
        worker.connected = connected;
        return RunWorker(worker);
    }
    bool DownloadedFileIsGone() const {
        for (const char* name : {"\\VerInfo.xml", "\\VerInfo.xml.sig"})
            if (GetFileAttributesA((tempFolder + name).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
        return true;
    }

    CUpdateInfo info{L"Software\\PalmoraTests\\NoSuchKey"};
};

TEST_F(CheckForUpdates, NothingNewer) {
    PutSigned("/verinfo.xml", Update("1.05"));
    EXPECT_EQ(2, Check("1.05"));
    EXPECT_EQ(0, info.GetItemCount());
    EXPECT_TRUE(DownloadedFileIsGone());
}

TEST_F(CheckForUpdates, FollowsAChainIntoTheSameLocalFile) {
    PutSigned("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/v12.xml")));
    PutSigned("/v12.xml", Update("1.2", "1.0"));
    EXPECT_EQ(1, Check("1.1"));
    ASSERT_EQ(2, info.GetItemCount());
    EXPECT_STREQ("1.2", info.GetItem(0)->m_strVersion);
    EXPECT_STREQ("1.3", info.GetItem(1)->m_strVersion);
    EXPECT_EQ((std::vector<std::string>{"/verinfo.xml", "/verinfo.xml.sig", "/v12.xml", "/v12.xml.sig"}), Fetched());
    EXPECT_TRUE(DownloadedFileIsGone());
}

TEST_F(CheckForUpdates, ANewerInstallationPackage) {
    PutSigned("/verinfo.xml",
                   "<VERINFO>" + Stamp() + "<COMMON><INSTALLFILE><VERSION>2.0</VERSION><URL>http://x/get</URL><ISBETA>1</ISBETA>"
                   "</INSTALLFILE></COMMON></VERINFO>");
    EXPECT_EQ(4, Check("1.5"));
    ASSERT_EQ(1, info.GetItemCount());
    EXPECT_EQ(1, info.GetItem(0)->m_nIsInstall);
}

// The program's engine serves every run: a check that stopped its transfers leaves it
// usable for the next one.
TEST_F(CheckForUpdates, ASecondCheckWithTheSameEngine) {
    CInternet engine;
    PutSigned("/verinfo.xml", Update("1.05"));
    EXPECT_EQ(2, Check("1.05", TRUE, &engine));
    PutSigned("/verinfo.xml", Update("1.3"));
    EXPECT_EQ(1, Check("1.1", TRUE, &engine));
    EXPECT_EQ(1, info.GetItemCount());
}

TEST_F(CheckForUpdates, FailuresEndTheCheck) {
    // Offline: nothing is fetched.
    EXPECT_EQ(-1, Check("1.0", FALSE));
    EXPECT_EQ(1, errorCode);
    EXPECT_TRUE(Fetched().empty());

    // The version information is missing on the server.
    EXPECT_EQ(-1, Check("1.0"));
    EXPECT_EQ(23, errorCode);

    // A chained file that is missing, or that offers nothing newer, gives the update up.
    PutSigned("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/gone.xml")));
    info.ClearItems();
    EXPECT_EQ(-1, Check("1.1"));
    PutSigned("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/old.xml")));
    PutSigned("/old.xml", Update("1.0"));
    info.ClearItems();
    EXPECT_EQ(2, Check("1.1"));
}

}  // namespace

namespace {

// Nothing of a version-information file is read unless the publisher signed it.
TEST_F(CheckForUpdates, AVersionInformationWithoutItsSignatureIsRefused) {
    const std::string offer = Update("1.3");
    struct Case {
        const char* what;
        std::string signature;  // "" for none on the server
    } cases[] = {
        {"no signature file", ""},
        {"another file's signature", TestSignature(Update("1.4")).GetString()},
        {"garbage", "not a signature"},
        {"empty", " "},
    };
    for (const Case& c : cases) {
        server.ClearFaults();
        server.PutFile("/verinfo.xml", offer);
        if (c.signature.empty()) DeleteFileW(served / L"verinfo.xml.sig");
        else server.PutFile("/verinfo.xml.sig", c.signature);
        info.ClearItems();
        EXPECT_EQ(-1, Check("1.1")) << c.what;
        EXPECT_EQ(30, errorCode) << c.what;
        EXPECT_EQ(0, info.GetItemCount()) << c.what;
        EXPECT_TRUE(DownloadedFileIsGone()) << c.what;
    }
    // A chained file must be signed as well.
    PutSigned("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/v12.xml")));
    server.PutFile("/v12.xml", Update("1.2"));
    server.PutFile("/v12.xml.sig", TestSignature(Update("1.25")).GetString());
    info.ClearItems();
    EXPECT_EQ(-1, Check("1.1"));
    EXPECT_EQ(30, errorCode);
}

// Sources must be the update servers' own: a local or UNC path is refused.
TEST_F(CheckForUpdates, LocalAndUncSourcesAreRefused) {
    const std::string unc = "<VERINFO>" + Stamp() +
                            "<COMMON><DOWNLOAD2><VERSION>1.3</VERSION><URL>\\\\evil\\share\\u.zip"
                            "</URL></DOWNLOAD2></COMMON></VERINFO>";
    PutSigned("/verinfo.xml", unc);
    EXPECT_EQ(2, Check("1.1"));
    EXPECT_EQ(0, info.GetItemCount());
    PutSigned("/verinfo.xml", Update("1.3", "1.2", "C:\\Windows\\v12.xml"));
    info.ClearItems();
    EXPECT_EQ(2, Check("1.1"));
}

// A signed file is read only as what it says it is: the firmware's version
// information (or a file that does not say) is never taken for the software's.
TEST_F(CheckForUpdates, ASignedFileOfAnotherKindIsRefused) {
    const struct {
        const char* what;
        std::string stamp;
    } cases[] = {
        {"the firmware's", Stamp("20250101000000", "firmware")},
        {"no kind", "<ISSUED>20250101000000</ISSUED>"},
        {"no issue time", "<KIND>software</KIND>"},
        {"an issue time of another form", Stamp("2025-01-01")},
    };
    for (const auto& c : cases) {
        PutSigned("/verinfo.xml", Update("1.3", nullptr, "", c.stamp));
        info.ClearItems();
        EXPECT_EQ(-1, Check("1.1")) << c.what;
        EXPECT_EQ(35, errorCode) << c.what;
        EXPECT_TRUE(DownloadedFileIsGone()) << c.what;
    }
}

// A version information the publisher issued before the newest one this user's
// updaters accepted is a replayed one: refused, whatever it offers. The same file again
// is accepted; the files a chain names are older by nature and are not compared.
TEST_F(CheckForUpdates, AReplayedOlderVersionInformationIsRefused) {
    PutSigned("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/v12.xml"), Stamp("20250301120000")));
    PutSigned("/v12.xml", Update("1.2", nullptr, "", Stamp("20240101000000")));
    EXPECT_EQ(1, Check("1.1"));
    info.ClearItems();
    EXPECT_EQ(1, Check("1.1"));

    PutSigned("/verinfo.xml", Update("1.25", nullptr, "", Stamp("20250301115959")));
    info.ClearItems();
    EXPECT_EQ(-1, Check("1.1"));
    EXPECT_EQ(36, errorCode);

    PutSigned("/verinfo.xml", Update("1.4", nullptr, "", Stamp("20250401000000")));
    info.ClearItems();
    EXPECT_EQ(1, Check("1.1"));
    PutSigned("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/v12.xml"), Stamp("20250301120000")));
    info.ClearItems();
    EXPECT_EQ(-1, Check("1.1"));
    EXPECT_EQ(36, errorCode);
}

// A chained file is the step the file before it named (its MINVERSION), never another
// release the publisher signed put in its place: otherwise the newer release would be
// applied on a base it was not published for.
TEST_F(CheckForUpdates, AChainedFileMustBeTheStepTheFileBeforeItNamed) {
    const struct {
        const char* served;  // the version of the file served as the step before 1.3
        int result;
    } cases[] = {
        {"1.2", 1},
        {"1.20", 1},   // the same version written otherwise
        {"1.15", -1},  // an older release of the publisher's
        {"1.25", -1},  // a later one, still before 1.3
    };
    for (const auto& c : cases) {
        PutSigned("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/v12.xml")));
        PutSigned("/v12.xml", Update(c.served));
        info.ClearItems();
        EXPECT_EQ(c.result, Check("1.1")) << c.served;
        if (c.result == 1) {
            EXPECT_EQ(2, info.GetItemCount()) << c.served;
        } else {
            EXPECT_EQ(38, errorCode) << c.served;
        }
    }
}

// The newest issue time kept is never more than a day ahead of the clock: a time far
// ahead (set by hand, or a publisher's slip) would refuse every later update. One kept
// before counts as none and is replaced; a file issued far ahead is taken but its time
// is not kept, so older files stay refused against the last time kept.
TEST_F(CheckForUpdates, AnIssueTimeFarAheadIsNeverKept) {
    auto lastIssued = [] {
        char text[64] = {};
        DWORD size = sizeof text - 1;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, WorkerTestKey(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::string();
        RegQueryValueExA(key, "AU_LastIssued", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        return std::string(text);
    };
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, WorkerTestKey(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &key, nullptr));
    const char farAhead[] = "29991231000000";
    RegSetValueExA(key, "AU_LastIssued", 0, REG_SZ, reinterpret_cast<const BYTE*>(farAhead), sizeof farAhead);
    RegCloseKey(key);

    PutSigned("/verinfo.xml", Update("1.3", nullptr, "", Stamp("20250301120000")));
    EXPECT_EQ(1, Check("1.1"));
    EXPECT_EQ("20250301120000", lastIssued());

    PutSigned("/verinfo.xml", Update("1.4", nullptr, "", Stamp("29990101000000")));
    info.ClearItems();
    EXPECT_EQ(1, Check("1.1"));
    EXPECT_EQ("20250301120000", lastIssued());

    PutSigned("/verinfo.xml", Update("1.25", nullptr, "", Stamp("20250201000000")));
    info.ClearItems();
    EXPECT_EQ(-1, Check("1.1"));
    EXPECT_EQ(36, errorCode);
}

// A key setting that holds no valid key refuses every update as one that cannot be
// checked (33): the download manager shows it when the user asked for the check, and
// the manager says once that updates are off.
TEST_F(CheckForUpdates, AKeySettingThatHoldsNoKeyRefusesEveryUpdate) {
    PutSigned("/verinfo.xml", Update("1.3"));
    Settings(server.HttpUrl("/verinfo.xml"));  // the installation's other values
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, WorkerTestKey(), 0, KEY_SET_VALUE, &key));
    const char damaged[] = "8c9d113b5610d33f";
    RegSetValueExA(key, "AU_PublicKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(damaged), sizeof damaged);
    RegCloseKey(key);
    CAutoUpdateSettings settings(WorkerTestKey(), L"AU_UrlVerInfo", L"AU_Tempfile");
    settings.SetTempFolder(tempFolder.c_str());
    info.SetCurrentVersion("1.1");
    CInternet engine;
    OfflineCapable<CCheckForUpdatesProcess> worker(&engine, &settings, &info);
    EXPECT_EQ(-1, RunWorker(worker));
    EXPECT_EQ(33, errorCode);
    EXPECT_EQ(0, info.GetItemCount());
}

// Without an installed version there is nothing to update: no release counts as newer
// than an empty "Ver".
TEST_F(CheckForUpdates, AnEmptyInstalledVersionIsNoInstallationToUpdate) {
    PutSigned("/verinfo.xml", Update("1.3"));
    EXPECT_EQ(2, Check(""));
    EXPECT_EQ(0, info.GetItemCount());
}

// Any process of the session may post thread messages to the worker: none can crash it
// (a completion message once carried an address), end it or give it a result.
TEST_F(CheckForUpdates, ThreadMessagesOfOtherProcessesAreIgnored) {
    auto settings = Settings(server.HttpUrl("/verinfo.xml"));
    PutSigned("/verinfo.xml", Update("1.05"));
    info.SetCurrentVersion("1.05");
    CInternet engine;
    CCheckForUpdatesProcess worker(&engine, settings.get(), &info);
    worker.SetDialog(dialog);
    ASSERT_TRUE(worker.CreateThread());
    const DWORD thread = worker.m_nThreadID;
    PostThreadMessageW(thread, WM_APP + 15, 1, 0);  // a completion "at address 1"
    PostThreadMessageW(thread, WM_APP + 2, 1, 0);   // "no connection"
    PostThreadMessageW(thread, WM_APP + 4, 1, 0);   // "a newer version"
    PostThreadMessageW(thread, WM_QUIT, 0, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.m_hThread, 60000));
    DWORD exitCode = 0;
    GetExitCodeThread(worker.m_hThread, &exitCode);
    EXPECT_EQ(2u, exitCode);  // nothing newer, as the server says
    EXPECT_EQ(15, worker.GetErrorCode());
}

}  // namespace
