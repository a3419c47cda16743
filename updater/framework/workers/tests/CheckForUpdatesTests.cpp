#include "WorkerTestSupport.h"
#include "framework/workers/CheckForUpdatesProcess.h"

namespace {

std::string Update(const char* version, const char* minVersion = nullptr, const std::string& infoFile = "") {
    std::string xml = "<VERINFO><COMMON><DOWNLOAD2><VERSION>" + std::string(version) +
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
    bool DownloadedFileIsGone() const { return GetFileAttributesA((tempFolder + "\\VerInfo.xml").c_str()) == INVALID_FILE_ATTRIBUTES; }

    CUpdateInfo info{L"Software\\PalmoraTests\\NoSuchKey"};
};

TEST_F(CheckForUpdates, NothingNewer) {
    server.PutFile("/verinfo.xml", Update("1.05"));
    EXPECT_EQ(2, Check("1.05"));
    EXPECT_EQ(0, info.GetItemCount());
    EXPECT_TRUE(DownloadedFileIsGone());
}

TEST_F(CheckForUpdates, FollowsAChainIntoTheSameLocalFile) {
    server.PutFile("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/v12.xml")));
    server.PutFile("/v12.xml", Update("1.2", "1.0"));
    EXPECT_EQ(1, Check("1.1"));
    ASSERT_EQ(2, info.GetItemCount());
    EXPECT_STREQ("1.2", info.GetItem(0)->m_strVersion);
    EXPECT_STREQ("1.3", info.GetItem(1)->m_strVersion);
    EXPECT_EQ((std::vector<std::string>{"/verinfo.xml", "/v12.xml"}), Fetched());
    EXPECT_TRUE(DownloadedFileIsGone());
}

TEST_F(CheckForUpdates, ANewerInstallationPackage) {
    server.PutFile("/verinfo.xml",
                   "<VERINFO><COMMON><INSTALLFILE><VERSION>2.0</VERSION><URL>http://x/get</URL><ISBETA>1</ISBETA>"
                   "</INSTALLFILE></COMMON></VERINFO>");
    EXPECT_EQ(4, Check("1.5"));
    ASSERT_EQ(1, info.GetItemCount());
    EXPECT_EQ(1, info.GetItem(0)->m_nIsInstall);
}

// The program's engine serves every run: a check that stopped its transfers leaves it
// usable for the next one.
TEST_F(CheckForUpdates, ASecondCheckWithTheSameEngine) {
    CInternet engine;
    server.PutFile("/verinfo.xml", Update("1.05"));
    EXPECT_EQ(2, Check("1.05", TRUE, &engine));
    server.PutFile("/verinfo.xml", Update("1.3"));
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
    server.PutFile("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/gone.xml")));
    info.ClearItems();
    EXPECT_EQ(-1, Check("1.1"));
    server.PutFile("/verinfo.xml", Update("1.3", "1.2", server.HttpUrl("/old.xml")));
    server.PutFile("/old.xml", Update("1.0"));
    info.ClearItems();
    EXPECT_EQ(2, Check("1.1"));
}

}  // namespace
