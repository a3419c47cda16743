/*
 * Runs the download worker against a local HTTP and FTP server and checks its exit code, its stop
 * code, the archives it leaves and the percentages it sends. A test puts files and faults on the
 * server, adds items to the shared update information and calls Download, which asks for the item
 * sizes before it starts the worker. The worker writes each item's state and archive path back
 * into that same information, where the test reads them. Items stay in the list between runs of
 * one test, so a test that needs other items has to clear it first.
 */
#include <algorithm>
#include <fstream>
#include <iterator>

#include "WorkerTestSupport.h"
#include "framework/workers/DownloadProcess.h"

namespace {

// Deterministic bytes of a given size.
std::string Content(size_t size) {
    // The seed is fixed, so each call gives the same bytes for one size. The bytes vary along the
    // file, so a resumed transfer that continues at a wrong offset shows up in a comparison, which
    // a file of one repeated letter would hide.
    std::string bytes(size, '\0');
    unsigned x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after a few
        // steps.
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

class DownloadRun : public WorkerRun {
protected:
    void AddItem(const std::string& url) {
        auto item = std::make_unique<CUpdateItem>();
        item->m_strUrl = url.c_str();
        info.AddItem(std::move(item));
    }
    // Returns the worker's thread exit code and leaves its stop code in errorCode. With
    // cancelWhenRunning it starts the thread itself, because RunWorker returns only after the run
    // and would leave no moment to cancel. The engine and the settings are declared before the
    // worker and so outlive it.
    int Download(BOOL connected = TRUE, bool cancelWhenRunning = false) {
        auto settings = Settings(server.HttpUrl("/verinfo.xml"));
        CInternet engine;
        // The sizes give the items their weight in the overall progress. This has to come before
        // ClearLog, or its own requests would be counted as the worker's.
        info.QueryItemSizes(&engine);
        server.ClearLog();  // only what the worker fetches counts
        OfflineCapable<CDownloadProcess> worker(&engine, settings.get(), &info);
        worker.connected = connected;
        if (!cancelWhenRunning) return RunWorker(worker);
        worker.SetDialog(dialog);
        // -100 is none of the workers' exit codes, so a thread that did not start cannot pass for
        // a result.
        if (!worker.CreateThread()) return -100;
        // Cancelling before the transfer runs would test another path, so this polls for up to 30
        // seconds. The unsigned difference stays right when the tick count wraps around.
        const DWORD start = GetTickCount();
        while (!engine.IsTransferRunning() && GetTickCount() - start < 30000) Sleep(5);
        worker.Cancel();
        WaitForSingleObject(worker.m_hThread, 60000);
        DWORD code = 0;
        GetExitCodeThread(worker.m_hThread, &code);
        errorCode = worker.GetErrorCode();
        // The exit code is a DWORD, so a failure arrives as 4294967295 and the cast turns it back
        // into -1.
        return static_cast<int>(code);
    }
    std::string Local(const char* name) const { return tempFolder + "\\" + name; }

    CUpdateInfo info{L"Software\\PalmoraTests\\NoSuchKey"};
};

TEST(DownloadProcess, ArchiveNames) {
    EXPECT_STREQ("b.zip", CDownloadProcess::ArchiveName("http://host/a/b.zip"));
    // A name that would not stay in the temporary folder, or none at all.
    EXPECT_STREQ("update.zip", CDownloadProcess::ArchiveName("http://host/a/"));
    // Only the part after the last slash is looked at, and here it still holds backslashes that
    // would climb out of the folder, so the fixed name is used.
    EXPECT_STREQ("update.zip", CDownloadProcess::ArchiveName("http://host/x\\..\\..\\Windows\\x.dll"));
    // The second argument holds the names already taken; the number goes before the extension.
    EXPECT_STREQ("b-2.zip", CDownloadProcess::ArchiveName("http://other/b.zip", {"b.zip"}));
}

TEST_F(DownloadRun, ItemsInListOrderWithWeightedProgress) {
    // 30000 of 40000 bytes in all make the first item 75 percent of the bar, whatever the number
    // of items.
    server.PutFile("/pub/Update1.zip", std::string(30000, '1'));
    server.PutFile("/pub/Update2.zip", std::string(10000, '2'));
    AddItem(server.HttpUrl("/pub/Update1.zip"));
    AddItem(server.FtpUrl("/pub/Update2.zip"));
    EXPECT_EQ(0, Download());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(kItemDownloaded, info.GetItem(i)->m_nState);
        const std::string path = Local(i == 0 ? "Update1.zip" : "Update2.zip");
        EXPECT_STREQ(path.c_str(), info.GetItem(i)->m_strArchivePath);
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(i == 0 ? 30000u : 10000u, data.nFileSizeLow);
    }
    const std::vector<int> percents = OverallPercents();
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(100, percents.back());
    // The first item weighs three quarters: its end is the bar at 75.
    EXPECT_NE(percents.end(), std::find(percents.begin(), percents.end(), 75));
    // Equal neighbours are allowed, but the bar must not move back, not even when the second item
    // starts.
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_LE(percents[i - 1], percents[i]);
}

TEST_F(DownloadRun, FailuresAndTheirCodes) {
    EXPECT_EQ(-1, Download());  // no items
    EXPECT_EQ(3, errorCode);

    AddItem(server.HttpUrl("/pub/missing.zip"));
    EXPECT_EQ(-1, Download(FALSE));
    EXPECT_EQ(1, errorCode);
    // Holds only because Download clears the server's log after the size query; the worker itself
    // must stop before its first request.
    EXPECT_TRUE(Fetched().empty());

    // The missing item is still in the list, so this run differs from the one before only in being
    // connected.
    EXPECT_EQ(-1, Download());
    EXPECT_EQ(23, errorCode);

    // Only the servers' own protocols: a local or UNC path is never a source.
    for (const std::string& source : {std::string("gopher://nowhere/x.zip"), std::string("\\\\evil\\share\\x.zip"),
                                      std::string(CStringA(served.Path()).GetString()) + "\\x.zip"}) {
        info.ClearItems();
        AddItem(source);
        EXPECT_EQ(-1, Download()) << source;
        EXPECT_EQ(34, errorCode) << source;
    }
}

// Two items whose URLs end in one name keep both archives.
TEST_F(DownloadRun, ItemsOfOneFileNameDoNotOverwriteEachOther) {
    server.PutFile("/1.2/pub/Update.zip", std::string(3000, '1'));
    server.PutFile("/1.3/pub/Update.zip", std::string(5000, '2'));
    AddItem(server.HttpUrl("/1.2/pub/Update.zip"));
    AddItem(server.FtpUrl("/1.3/pub/Update.zip"));
    EXPECT_EQ(0, Download());
    EXPECT_STREQ(Local("Update.zip").c_str(), info.GetItem(0)->m_strArchivePath);
    EXPECT_STREQ(Local("Update-2.zip").c_str(), info.GetItem(1)->m_strArchivePath);
    // The sizes differ, so they tell which archive ended up under which name.
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(Local("Update.zip").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(3000u, data.nFileSizeLow);
    ASSERT_TRUE(GetFileAttributesExA(Local("Update-2.zip").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(5000u, data.nFileSizeLow);
}

// A transfer that breaks off is taken up where it broke (the servers send the rest of
// the same file); one that keeps failing ends the run.
TEST_F(DownloadRun, ABrokenTransferIsTakenUpWhereItBroke) {
    const std::string content = Content(60000);
    server.PutFile("/pub/Update1.zip", content);
    server.PutFile("/pub/Update2.zip", content);
    updserver::Fault dropOnce;
    dropOnce.dropAfter = 20000;
    dropOnce.times = 2;  // the size query fetches once before the download
    server.SetFault("/pub/Update1.zip", dropOnce);
    server.SetFault("/pub/Update2.zip", dropOnce);
    AddItem(server.HttpUrl("/pub/Update1.zip"));
    AddItem(server.FtpUrl("/pub/Update2.zip"));
    EXPECT_EQ(0, Download());
    for (const char* name : {"Update1.zip", "Update2.zip"}) {
        std::ifstream file(Local(name), std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Compared inside EXPECT_TRUE so that a failure prints the name and the size instead of
        // 60000 bytes.
        EXPECT_TRUE(got == content) << name << " " << got.size();
    }
    std::vector<std::string> ranges;
    for (const auto& r : server.Requests())
        if (r.method == "GET" && !r.range.empty()) ranges.push_back(r.range);
    // Exactly one ranged request: the first 20000 bytes are kept and the rest is asked for once.
    // For FTP the same offset shows up as a REST command.
    EXPECT_EQ(std::vector<std::string>{"bytes=20000-"}, ranges);
    bool restarted = false;
    for (const auto& command : server.FtpCommands()) restarted |= command == "REST 20000";
    EXPECT_TRUE(restarted);
}

TEST_F(DownloadRun, ATransferThatKeepsBreakingEndsTheRun) {
    server.PutFile("/pub/Update1.zip", Content(60000));
    updserver::Fault wrongLength;
    wrongLength.declaredLength = 90000;  // announced, never sent
    server.SetFault("/pub/Update1.zip", wrongLength);
    AddItem(server.HttpUrl("/pub/Update1.zip"));
    EXPECT_EQ(-1, Download());
    // The first copy breaks off short (22); the rest it asks for lies past the file's
    // real end, which the server refuses (23).
    EXPECT_EQ(23, errorCode);
    std::vector<std::string> ranges;
    for (const auto& r : server.Requests())
        if (r.method == "GET" && !r.range.empty()) ranges.push_back(r.range);
    // The file's bytes have the offsets 0 to 59999, so a rest starting at 60000 is empty. A single
    // entry also shows that the worker does not go on asking after the refusal.
    EXPECT_EQ(std::vector<std::string>{"bytes=60000-"}, ranges);
}

TEST_F(DownloadRun, CancelDuringATransfer) {
    server.PutFile("/pub/Big.zip", std::string(200000, 'b'));
    updserver::Fault slow;
    // 200000 bytes are about 195 KB, so at 20 ms each the transfer takes nearly four seconds, long
    // enough for the cancel to arrive in the middle of it.
    slow.delayPerKbMs = 20;
    server.SetFault("/pub/Big.zip", slow);
    AddItem(server.HttpUrl("/pub/Big.zip"));
    EXPECT_EQ(3, Download(TRUE, true));
    EXPECT_EQ(20, errorCode);
    // An item cut short must not be marked as downloaded, or its partial archive would count as
    // complete.
    EXPECT_NE(kItemDownloaded, info.GetItem(0)->m_nState);
}

}  // namespace
