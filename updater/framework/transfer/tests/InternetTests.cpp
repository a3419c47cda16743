/*
 * Runs CInternet against a local server that offers one fresh folder over HTTP and FTP, with plain
 * disk paths as a third source. The fixture makes the test thread the owner, so what a transfer
 * reports queues up on this thread until Collect takes it, once IsTransferRunning has turned
 * false. The tests follow a download from the choice of service through its reports to the file on
 * disk. They also cover sources refused at the start, size queries, and transfers stopped on their
 * way.
 */
#include "InternetSettingsScope.h"
#include "TransferTestSupport.h"
#include "framework/transfer/Internet.h"

namespace {

class InternetEngine : public ServedFolderTest {
protected:
    void SetUp() override {
        ServedFolderTest::SetUp();
        m_settings.Direct();
        // Has to come before the first DownloadFile: the tests judge a transfer by the reports
        // this owner collects.
        m_engine.SetOwnerThread(&m_owner);
    }
    std::vector<TransferReport> Download(const std::string& url, const char* target, int tag) {
        // A refused start is recorded but does not return; the caller still has to check the
        // reports for a completion.
        EXPECT_TRUE(m_engine.DownloadFile(url.c_str(), Target(target), false, tag)) << url;
        return m_owner.Collect([this] { return m_engine.IsTransferRunning(); });
    }

    // A transfer that runs long enough to be stopped on its way.
    bool StartSlowDownload() {
        m_server->PutFile("/slow.bin", Content(400000));
        updserver::Fault slow;
        // At 5 ms per KB the 400000 bytes (about 390 KB) take around two seconds, so a stop right
        // after the start meets a running copy.
        slow.delayPerKbMs = 5;
        m_server->SetFault("/slow.bin", slow);
        return m_engine.DownloadFile(m_server->HttpUrl("/slow.bin").c_str(), Target("slow.bin"), false, 1);
    }

    // Declared before the engine and so destroyed after it: the settings object outlives whatever
    // the engine does.
    InternetSettingsScope m_settings;
    CInternet m_engine;
};

TEST_F(InternetEngine, ServiceTypes) {
    const CStringA existing(m_served.Path());
    EXPECT_EQ(kServiceFile, CInternet::GetServiceType(existing));
    // Text without a known scheme counts as a file whether or not it exists; DownloadFile is what
    // turns a missing path down.
    EXPECT_EQ(kServiceFile, CInternet::GetServiceType("C:\\no\\such\\file.zip"));
    EXPECT_EQ(kServiceFile, CInternet::GetServiceType("not a url"));
    EXPECT_EQ(kServiceHttp, CInternet::GetServiceType("http://h/a"));
    EXPECT_EQ(kServiceHttps, CInternet::GetServiceType("https://h/a"));
    EXPECT_EQ(kServiceFtp, CInternet::GetServiceType("ftp://h/a"));
    EXPECT_EQ(kServiceGopher, CInternet::GetServiceType("gopher://h/a"));
}

TEST_F(InternetEngine, EachKindOfSourceIsFetchedByItsObject) {
    m_server->PutFile("/v/verinfo.xml", "<VERINFO/>");
    m_server->PutFile("/pub/a.zip", Content(3000));
    auto reports = Download(m_server->HttpUrl("/v/verinfo.xml"), "verinfo.xml", 0);
    // An assert, because back() below needs at least one report.
    ASSERT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(0, reports.back().lParam);
    EXPECT_EQ("<VERINFO/>", ReadText(WideTarget("verinfo.xml")));

    reports = Download(m_server->FtpUrl("/pub/a.zip"), "a.zip", 1);
    ASSERT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(Content(3000), ReadText(WideTarget("a.zip")));

    // The file PutFile made for the server is reached here by its disk path.
    const CStringA local = CStringA(m_served.Path()) + "\\pub\\a.zip";
    reports = Download(local.GetString(), "copy.zip", 1);
    ASSERT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(Content(3000), ReadText(WideTarget("copy.zip")));
}

TEST_F(InternetEngine, UnusableUrlsStartNothing) {
    for (const char* url : {"gopher://127.0.0.1/1", "mailto:someone@example.com", "C:\\no\\such\\file.zip"})
        EXPECT_FALSE(m_engine.DownloadFile(url, Target("x"), false, 1)) << url;
    EXPECT_FALSE(m_engine.DownloadFile(m_server->FtpUrl("/missing/a.zip").c_str(), Target("x"), false, 1));
    // A condition that is false from the start makes Collect take what is queued without waiting.
    EXPECT_TRUE(m_owner.Collect([] { return false; }).empty());
}

TEST_F(InternetEngine, RemoteFileSizes) {
    m_server->PutFile("/pub/a.zip", Content(12345));
    EXPECT_EQ(12345, m_engine.GetRemoteFileSize(m_server->HttpUrl("/pub/a.zip").c_str()));
    EXPECT_EQ(12345, m_engine.GetRemoteFileSize(m_server->FtpUrl("/pub/a.zip").c_str()));
    EXPECT_EQ(12345, m_engine.GetRemoteFileSize(CStringA(m_served.Path()) + "\\pub\\a.zip"));
    // An error page has a length of its own; the status is not looked at.
    EXPECT_GT(m_engine.GetRemoteFileSize(m_server->HttpUrl("/pub/missing.zip").c_str()), 0);
    EXPECT_EQ(-1, m_engine.GetRemoteFileSize(m_server->FtpUrl("/pub/missing.zip").c_str()));
    EXPECT_EQ(-1, m_engine.GetRemoteFileSize("mailto:someone@example.com"));
    // Measuring reports nothing to the owner.
    EXPECT_TRUE(m_owner.Collect([] { return false; }).empty());
}

TEST_F(InternetEngine, CancelStopsARunningCopy) {
    ASSERT_TRUE(StartSlowDownload());
    m_engine.Cancel();
    const auto reports = m_owner.Collect([this] { return m_engine.IsTransferRunning(); });
    // A cancelled transfer still posts one completion and no error, so only the short file shows
    // that it was stopped.
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_LT(ReadText(WideTarget("slow.bin")).size(), 400000u);
}

TEST_F(InternetEngine, StopAllWhileACopyRunsLeavesTheEngineUsable) {
    ASSERT_TRUE(StartSlowDownload());
    m_engine.AbortAll();
    m_engine.StopAll();
    EXPECT_FALSE(m_engine.IsTransferRunning());
    // The file can be removed: nothing holds it open any more.
    EXPECT_TRUE(DeleteFileW(WideTarget("slow.bin")) || !Exists(WideTarget("slow.bin")));
    // Empties the queue, or the stopped transfer's reports would be counted with the next
    // download's.
    m_owner.Collect([] { return false; });

    // A second check or download in the same process starts new transfer objects.
    m_server->ClearFaults();
    m_server->PutFile("/pub/again.bin", Content(5000, 3));
    EXPECT_EQ(5000, m_engine.GetRemoteFileSize(m_server->HttpUrl("/pub/again.bin").c_str()));
    auto reports = Download(m_server->HttpUrl("/pub/again.bin"), "again.bin", 1);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(1, CompletionsOf(reports));
    // Compared with == so that a failure does not print 5000 raw bytes.
    EXPECT_TRUE(Content(5000, 3) == ReadText(WideTarget("again.bin")));
    // StopAll with nothing running must leave the engine just as usable.
    m_engine.StopAll();
    reports = Download(m_server->FtpUrl("/pub/again.bin"), "again-ftp.bin", 1);
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_TRUE(Content(5000, 3) == ReadText(WideTarget("again-ftp.bin")));
}

}  // namespace
