/*
 * Exercises the HTTP transfer object against a test server that can misbehave on request, and
 * judges it by the owner's reports, the destination and its stamp file, and the requests the
 * server saw. Fetch is the usual path: Open, Download, then waiting for the reports. Open already
 * sends a GET, and a plain Download uses its answer, while a resumed one sends a second GET with a
 * range. The later tests cover resuming and proxies.
 */
#include <atomic>
#include <thread>

#include "InternetSettingsScope.h"
#include "TransferTestSupport.h"
#include "framework/names/UpdaterNames.h"
#include "framework/transfer/HttpFileObject.h"
#include "framework/transfer/TransferSupport.h"

namespace {

// A dialog box of this process (message boxes of other test programs share the desktop).
HWND FindOwnDialog() {
    // Carries the result out of the callback through its LPARAM: a lambda with captures could not
    // be passed as a plain function pointer.
    struct Search {
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM param) WINAPI -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            // "#32770" is the window class of system dialog boxes. Returning TRUE goes on to the
            // next window, FALSE ends the search at the first match.
            if (process != GetCurrentProcessId() || wcscmp(className, L"#32770") != 0) return TRUE;
            reinterpret_cast<Search*>(param)->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    // Null when the process shows no dialog at this moment.
    return search.found;
}

class HttpTransfer : public ServedFolderTest {
protected:
    void SetUp() override {
        ServedFolderTest::SetUp();
        m_settings.Direct();
        m_http->SetOwner(&m_owner);
    }

    // Open and Download of one file; the reports once the transfer has ended.
    std::vector<TransferReport> Fetch(const std::string& path, const char* target, bool resume = false,
                                      int tag = 1) {
        // EXPECT, since ASSERT needs a void function; Download therefore runs even after a failed
        // Open.
        EXPECT_TRUE(m_http->Open(m_server->HttpUrl(path).c_str(), "", "", "", ""));
        m_http->Download(Target(target), resume, m_cancel, tag);
        return m_owner.Collect(m_http.Busy());
    }

    // The GET requests so far, in the server's order. A plain fetch leaves one, a resumed attempt
    // two: the one from Open and the one for the rest.
    std::vector<updserver::Request> Gets() const {
        std::vector<updserver::Request> gets;
        for (const auto& r : m_server->Requests())
            if (r.method == "GET") gets.push_back(r);
        return gets;
    }

    InternetSettingsScope m_settings;
    RunningTransfer<CHttpFileObject> m_http;
};

// An object whose thread is slow to become idle after a copy (a thread switch at the
// wrong moment).
class LingeringHttp : public CHttpFileObject {
protected:
    void OnStartTransfer(int tag) override {
        CHttpFileObject::OnStartTransfer(tag);
        // Holds the thread inside the handler after the base class has finished the copy. If the
        // completion were sent from within the base call, the owner would have 300 ms to meet an
        // object that is not idle yet.
        Sleep(300);
    }
};

// A worker answers a completion with its next transfer on the same object (a chained
// version-information file, the next archive): the object must be idle by then, or
// the end of the old copy tears the new request down.
TEST_F(HttpTransfer, AnOwnerAnsweringTheCompletionAtOnceFindsTheObjectIdle) {
    m_server->PutFile("/pub/a.bin", Content(3000, 1));
    m_server->PutFile("/pub/b.bin", Content(9000, 2));
    RunningTransfer<LingeringHttp> http;
    http->SetOwner(&m_owner);
    ASSERT_TRUE(http->Open(m_server->HttpUrl("/pub/a.bin").c_str(), "", "", "", ""));
    http->Download(Target("a.bin"), false, m_cancel, 0);
    // Zeroed, so that a timeout leaves no message here and the ASSERT below fails.
    MSG msg = {};
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. The message filter takes out
    // only the completion; other reports stay queued for Collect.
    while (GetTickCount() - start < 30000 &&
           !PeekMessageW(&msg, nullptr, WM_AU_COMPLETE, WM_AU_COMPLETE, PM_REMOVE))
        Sleep(1);
    ASSERT_EQ(WM_AU_COMPLETE, msg.message);

    ASSERT_TRUE(http->Open(m_server->HttpUrl("/pub/b.bin").c_str(), "", "", "", ""));
    // Longer than the 300 ms the old thread lingers, so a late end of the first copy would fall
    // between this Open and its Download and spoil the new request.
    Sleep(500);  // the worker does something else between Open and Download
    http->Download(Target("b.bin"), false, m_cancel, 1);
    const auto reports = m_owner.Collect(http.Busy());
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_TRUE(Content(9000, 2) == ReadText(WideTarget("b.bin")));
}

TEST_F(HttpTransfer, CopiesTheFileWithProgress) {
    // Exactly 1 MB, the largest size that still gets ten steps; one byte more would give twenty.
    const std::string body = Content(1048576);
    const FILETIME old = TimeOf(2001, 2, 3);
    m_server->PutFile("/pkg/update.zip", body, &old);
    // The two nested folders do not exist yet; the transfer creates them.
    const auto reports = Fetch("/pkg/update.zip", "sub\\dir\\update.zip", false, 1);

    EXPECT_TRUE(ErrorsOf(reports).empty());
    ASSERT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(0u, reports.back().wParam);  // no address travels with a completion
    // The tag given to Download comes back in lParam and tells the owner which transfer ended.
    EXPECT_EQ(1, reports.back().lParam);
    // 1 MB: ten steps, each reported once, in order.
    EXPECT_EQ(Steps(1, 10), ProgressOf(reports, 10));
    EXPECT_EQ(body, ReadText(WideTarget("sub\\dir\\update.zip")));
    // The server's time is not given to the download, and no stamp file is written.
    EXPECT_FALSE(SameTime(old, LastWriteOf(WideTarget("sub\\dir\\update.zip"))));
    EXPECT_FALSE(Exists(WideTarget("sub\\dir\\update.zip.rsm")));
    const auto gets = Gets();
    ASSERT_EQ(1u, gets.size());
    // Without resume the whole file is requested, with no Range header.
    EXPECT_EQ("", gets[0].range);
    EXPECT_FALSE(gets[0].viaProxy);
}

TEST_F(HttpTransfer, StatusOtherThan200IsAnErrorWithoutCompletion) {
    // An earlier file under the target name is lost even though the server has nothing to replace
    // it with.
    WriteText(WideTarget("old.zip"), "older content");
    const auto reports = Fetch("/missing.zip", "old.zip");
    EXPECT_EQ(std::vector<int>{kErrHttpStatus}, ErrorsOf(reports));
    EXPECT_EQ(0, CompletionsOf(reports));
    // The truncated destination is not left behind as if it were a download.
    EXPECT_FALSE(Exists(WideTarget("old.zip")));
}

TEST_F(HttpTransfer, ServerFaults) {
    // The rows show where the line runs: a fault during the copy gives an error and a completion,
    // while a bad status or a missing length stops before the copy and gives the error alone.
    const struct {
        const char* name;
        updserver::Fault fault;
        std::vector<int> errors;
        int completions;
    } cases[] = {
        {"dropped mid-file", [] { updserver::Fault f; f.dropAfter = 5000; return f; }(), {kErrHttpCopy}, 1},
        {"announced too long", [] { updserver::Fault f; f.declaredLength = 30000; return f; }(), {kErrHttpCopy}, 1},
        {"no length", [] { updserver::Fault f; f.noLength = true; return f; }(), {kErrHttpLength}, 0},
        {"server error", [] { updserver::Fault f; f.status = 503; return f; }(), {kErrHttpStatus}, 0},
    };
    // 20000 bytes: the first fault cuts them at 5000, the second announces 10000 more than will
    // come.
    m_server->PutFile("/f.bin", Content(20000));
    for (const auto& c : cases) {
        // Replaces the previous row's fault; the same transfer object serves all rows.
        m_server->SetFault("/f.bin", c.fault);
        const auto reports = Fetch("/f.bin", "f.bin");
        EXPECT_EQ(c.errors, ErrorsOf(reports)) << c.name;
        EXPECT_EQ(c.completions, CompletionsOf(reports)) << c.name;
        // A short copy is never left looking like a whole one.
        EXPECT_FALSE(Exists(WideTarget("f.bin"))) << c.name;
    }
}

TEST_F(HttpTransfer, CancelLeavesThePartialFile) {
    m_server->PutFile("/slow.bin", Content(300000));
    updserver::Fault slow;
    // At 5 ms per KB the 300000 bytes take about 1.5 seconds, which leaves time to cancel in the
    // middle.
    slow.delayPerKbMs = 5;
    m_server->SetFault("/slow.bin", slow);
    ASSERT_TRUE(m_http->Open(m_server->HttpUrl("/slow.bin").c_str(), "", "", "", ""));
    m_http->Download(Target("slow.bin"), false, m_cancel, 1);
    // Cancel once the copy has begun.
    MSG msg;
    const DWORD start = GetTickCount();
    // Waits for the first progress report, which shows that bytes are arriving, and gives up after
    // 30 seconds instead of hanging.
    while (!PeekMessageW(&msg, nullptr, WM_AU_PROGRESS, WM_AU_PROGRESS, PM_REMOVE) && GetTickCount() - start < 30000)
        Sleep(5);
    SetEvent(m_cancel);
    const auto reports = m_owner.Collect(m_http.Busy());
    // Cancelling is no error, and the part stays even without resume, unlike the part of a dropped
    // connection.
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(1, CompletionsOf(reports));
    const size_t kept = ReadText(WideTarget("slow.bin")).size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 300000u);
}

TEST_F(HttpTransfer, DestinationThatCannotBeOpened) {
    m_server->PutFile("/a.bin", "abc");
    // A folder holds the target name, so no file can be opened there.
    CreateDirectoryW(WideTarget("taken"), nullptr);
    const auto reports = Fetch("/a.bin", "taken");
    EXPECT_EQ(std::vector<int>{kErrHttpCannotOpenDestination}, ErrorsOf(reports));
    EXPECT_EQ(0, CompletionsOf(reports));
}

TEST_F(HttpTransfer, ReadOnlyDestinationIsReplacedAndItsStampKept) {
    m_server->PutFile("/a.bin", "new content");
    // Longer than the new content, so a destination that was not truncated would show old text at
    // its end.
    WriteText(WideTarget("a.bin"), "old content that was longer");
    // A read-only file cannot be opened for writing, so the transfer has to clear the attributes
    // first.
    SetFileAttributesW(WideTarget("a.bin"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    WriteText(WideTarget("a.bin.rsm"), "20200101000000");
    const auto reports = Fetch("/a.bin", "a.bin");
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ("new content", ReadText(WideTarget("a.bin")));
    EXPECT_EQ(0u, GetFileAttributesW(WideTarget("a.bin")) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // With resume off the stamp file is neither read for a decision nor rewritten.
    EXPECT_EQ("20200101000000", ReadText(WideTarget("a.bin.rsm")));
}

// --- resume ---

class HttpResume : public HttpTransfer {
protected:
    void SetUp() override {
        HttpTransfer::SetUp();
        m_body = Content(40000, 7);
        m_time = TimeOf(2020, 5, 6);
        m_server->PutFile("/r.bin", m_body, &m_time);
    }
    // Computed instead of spelled out, because the stamp holds local time and so depends on the
    // machine's time zone.
    std::string SourceStamp() const { return FormatResumeStamp(m_time).GetString(); }

    std::string m_body;
    FILETIME m_time;
};

TEST_F(HttpResume, FirstAttemptWritesTheStamp) {
    // With no stamp beside them these bytes cannot be tied to the source, so the copy starts at 0.
    WriteText(WideTarget("r.bin"), "stale bytes without a stamp");
    const auto reports = Fetch("/r.bin", "r.bin", true);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(m_body, ReadText(WideTarget("r.bin")));
    EXPECT_EQ(SourceStamp(), ReadText(WideTarget("r.bin.rsm")));
    // Four digits for the year and two each for month, day, hour, minute and second.
    EXPECT_EQ(14u, SourceStamp().size());
}

TEST_F(HttpResume, DroppedTransferContinuesWhereItStopped) {
    updserver::Fault drop;
    // 16384 of 40000 bytes arrive, so 23616 are left for the second attempt.
    drop.dropAfter = 16384;
    drop.times = 1;
    m_server->SetFault("/r.bin", drop);
    auto reports = Fetch("/r.bin", "r.bin", true);
    EXPECT_EQ(std::vector<int>{kErrHttpCopy}, ErrorsOf(reports));
    // The part and its stamp stay for the next attempt.
    EXPECT_EQ(m_body.substr(0, 16384), ReadText(WideTarget("r.bin")));
    EXPECT_EQ(SourceStamp(), ReadText(WideTarget("r.bin.rsm")));

    reports = Fetch("/r.bin", "r.bin", true);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(m_body, ReadText(WideTarget("r.bin")));
    const auto gets = Gets();
    ASSERT_EQ(3u, gets.size());  // the dropped one, the second Open, the rest
    // Offsets count from 0, so the length of the part is the position of the first missing byte.
    EXPECT_EQ("bytes=16384-", gets[2].range);
    // If-Range makes the server send the whole file when it has changed since, so old and new
    // bytes are not mixed.
    EXPECT_FALSE(gets[2].ifRange.empty());
    EXPECT_EQ(206, gets[2].status);
    // Progress counts the bytes that were already there.
    const auto progress = ProgressOf(reports, 10);
    ASSERT_FALSE(progress.empty());
    // 16384 * 100 / 40000 is 40 percent, which is step 4 of 10; counting only the new bytes would
    // begin at step 1.
    EXPECT_GE(progress.front(), 4);
    EXPECT_EQ(10, progress.back());
}

TEST_F(HttpResume, StartsOverWhenThePartCannotBeContinued) {
    // The first three rows fail on the stamp. The fourth has a matching stamp but gets the whole
    // file instead of the rest, which must then be written from the start. The fifth also matches,
    // but its 40004 bytes exceed the 40000 of the source, so there is no rest to ask for.
    const struct {
        const char* name;
        std::string partial;
        std::string stamp;
        bool ignoreRange;
    } cases[] = {
        {"missing-time stamp", m_body.substr(0, 1000), aunames::kMissingResumeStamp, false},
        {"empty stamp", m_body.substr(0, 1000), "", false},
        {"file changed since", m_body.substr(0, 1000), "20190101000000", false},
        {"server sends it whole", m_body.substr(0, 1000), SourceStamp(), true},
        {"part longer than the file", m_body + "tail", SourceStamp(), false},
    };
    for (const auto& c : cases) {
        // Part and stamp are written anew for each row, because the row before left a complete
        // file and a valid stamp.
        WriteText(WideTarget("r.bin"), c.partial);
        WriteText(WideTarget("r.bin.rsm"), c.stamp);
        updserver::Fault fault;
        fault.ignoreRange = c.ignoreRange;
        m_server->SetFault("/r.bin", fault);
        const auto reports = Fetch("/r.bin", "r.bin", true);
        EXPECT_TRUE(ErrorsOf(reports).empty()) << c.name;
        EXPECT_EQ(1, CompletionsOf(reports)) << c.name;
        EXPECT_TRUE(m_body == ReadText(WideTarget("r.bin"))) << c.name;
        // The new stamp must replace the one that was refused, or the next attempt would start
        // over again.
        EXPECT_EQ(SourceStamp(), ReadText(WideTarget("r.bin.rsm"))) << c.name;
    }
}

TEST_F(HttpResume, CompleteFileIsNotFetchedAgain) {
    WriteText(WideTarget("r.bin"), m_body);
    WriteText(WideTarget("r.bin.rsm"), SourceStamp());
    const auto reports = Fetch("/r.bin", "r.bin", true);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    // The owner still gets its completion, although nothing was copied.
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_TRUE(ProgressOf(reports, 10).empty());
    EXPECT_EQ(m_body, ReadText(WideTarget("r.bin")));
    // Open still sends its GET, but no range follows: one starting at byte 40000 would ask for
    // nothing.
    for (const auto& get : Gets()) EXPECT_EQ("", get.range);
}

// --- proxies ---

TEST_F(HttpTransfer, ManualProxyIsUsed) {
    // The stand-in answers as a proxy for a host that does not exist.
    m_server->PutFile("/files/p.bin", "through the proxy");
    // The test server plays the proxy. The ".invalid" domain is reserved and does not resolve, so
    // the file can only arrive this way.
    m_settings.ManualProxy("127.0.0.1:" + std::to_string(m_server->HttpPort()), "");
    ASSERT_TRUE(m_http->Open("http://updates.example.invalid/files/p.bin", "", "", "", ""));
    m_http->Download(Target("p.bin"), false, m_cancel, 0);
    const auto reports = m_owner.Collect(m_http.Busy());
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ("through the proxy", ReadText(WideTarget("p.bin")));
    const auto gets = Gets();
    ASSERT_EQ(1u, gets.size());
    EXPECT_TRUE(gets[0].viaProxy);
    // The proxy receives the full URL; the server records just its path.
    EXPECT_EQ("/files/p.bin", gets[0].path);
}

// A proxy that wants a login: the box is shown once and, with no login in the
// settings, the request is not repeated.
TEST_F(HttpTransfer, ProxyLoginRequestWithoutLogin) {
    m_server->PutFile("/files/p.bin", "secret");
    m_server->RequireProxyLogin("user", "password");
    m_settings.ManualProxy("127.0.0.1:" + std::to_string(m_server->HttpPort()), "");
    // Shared with the closing thread, hence atomic.
    std::atomic<int> boxes{0};
    std::atomic<bool> done{false};
    // The box is modal and blocks the call that shows it, so a second thread has to press OK.
    std::thread closer([&] {
        HWND last = nullptr;
        while (!done) {
            HWND box = FindOwnDialog();
            // The box may still be there at the next look 10 ms later; remembering it keeps one
            // box from being counted twice.
            if (box && box != last) {
                ++boxes;
                last = box;
                // Posted, not sent, so this thread does not wait for the box to handle it.
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(10);
        }
    });
    const bool opened = m_http->Open("http://updates.example.invalid/files/p.bin", "", "", "", "");
    m_http->Download(Target("p.bin"), false, m_cancel, 0);
    const auto reports = m_owner.Collect(m_http.Busy());
    // Set only after both Open and Download are over, since the box must be closed whichever of
    // them shows it. The checks follow the join: leaving the test with the thread still joinable
    // would end the process.
    done = true;
    closer.join();
    // Open succeeds even though the proxy answers 407; the refusal reaches the owner as a status
    // error.
    EXPECT_TRUE(opened);
    EXPECT_EQ(1, boxes);
    EXPECT_EQ(std::vector<int>{kErrHttpStatus}, ErrorsOf(reports));
    const auto gets = Gets();
    ASSERT_EQ(1u, gets.size());
    EXPECT_EQ(407, gets[0].status);
}

}  // namespace
