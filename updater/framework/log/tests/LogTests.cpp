/*
 * Checks the trace path from the macro and LogMessage through the dispatcher to its sinks, and the
 * file writer both alone and as a sink. Recording sinks put their calls into one shared journal,
 * so the tests can compare the order across sinks as well as the texts. The writer tests work in
 * temporary folders and compare the file's whole content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "framework/log/LogMessageWriter.h"
#include "framework/log/TraceDispatcher.h"

namespace {

// Records what reaches it, with the hook calls interleaved.
class RecordingSink : public LogMessageCallback {
public:
    // The journal is only pointed to, so it must outlive the sink; the name is copied and starts
    // each entry.
    explicit RecordingSink(std::vector<std::wstring>* journal, const wchar_t* name)
        : m_journal(journal), m_name(name) {}
    void OnBeforeWrite(const wchar_t* text) override { m_journal->push_back(m_name + L" hook " + text); }
    void WriteW(const wchar_t* text) override { m_journal->push_back(m_name + L" write " + text); }

private:
    std::vector<std::wstring>* m_journal;
    std::wstring m_name;
};

// Counts evaluations of the macro's argument, which shows whether AU_TRACE reached its LogMessage
// call.
int g_formatted = 0;
const char* CountedArgument() {
    ++g_formatted;
    return "x";
}

std::string FileText(const CString& path) {
    const std::vector<BYTE> bytes = CTempFolder::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(TraceDispatcher, WithoutDispatcherNothingIsFormatted) {
    // The test needs the start-up state, so a test that sets a dispatcher has to release it again.
    ASSERT_EQ(nullptr, GetTraceDispatcher());
    // The arguments stand inside the macro's if, so without a dispatcher CountedArgument is not
    // even called.
    AU_TRACE("value %s\n", CountedArgument());
    EXPECT_EQ(0, g_formatted);
}

TEST(TraceDispatcher, MessagesReachEverySinkWholeAndInOrder) {
    std::vector<std::wstring> journal;
    RecordingSink first(&journal, L"a"), second(&journal, L"b");
    CTraceDispatcher dispatcher;
    EXPECT_EQ(first.GetId(), dispatcher.AddSink(&first));
    dispatcher.AddSink(&second);
    EXPECT_NE(first.GetId(), second.GetId());

    // Longer than the first 80-character buffer: formatted again in a doubled one.
    const std::string longText(200, 'q');
    // The message has 204 characters, so the limit grows from 80 to 160 and then to 320 before it
    // fits.
    EXPECT_EQ(0, LogMessage(&dispatcher, "%s-%d\n", longText.c_str(), 42));
    const std::wstring expected = std::wstring(200, L'q') + L"-42\n";
    // Two sinks with a hook and a write each make four entries; the first sink finishes both
    // before the second starts.
    ASSERT_EQ(4u, journal.size());
    EXPECT_EQ(L"a hook " + expected, journal[0]);
    EXPECT_EQ(L"a write " + expected, journal[1]);
    EXPECT_EQ(L"b hook " + expected, journal[2]);
    EXPECT_EQ(L"b write " + expected, journal[3]);

    // A shorter message after a long one carries nothing of the earlier text.
    journal.clear();
    // The shared buffer keeps its larger size here, so only the copied terminator keeps the old
    // text out.
    LogMessage(&dispatcher, "ok\n");
    ASSERT_EQ(4u, journal.size());
    EXPECT_EQ(L"a write ok\n", journal[1]);
}

TEST(TraceDispatcher, RemovingASinkKeepsTheOthersInOrder) {
    std::vector<std::wstring> journal;
    RecordingSink a(&journal, L"a"), b(&journal, L"b"), c(&journal, L"c");
    CTraceDispatcher dispatcher;
    dispatcher.AddSink(&a);
    dispatcher.AddSink(&b);
    dispatcher.AddSink(&c);
    // The second entry for b shows that one RemoveSink call drops every registration with that id,
    // leaving a and c.
    dispatcher.AddSink(&b);
    dispatcher.RemoveSink(b.GetId());
    EXPECT_EQ(2u, dispatcher.GetSinkCount());
    LogMessage(&dispatcher, "m");
    ASSERT_EQ(4u, journal.size());
    EXPECT_EQ(L"a write m", journal[1]);
    // Entries 0 and 1 belong to a, 2 and 3 to c, so the writes stand at the odd positions.
    EXPECT_EQ(L"c write m", journal[3]);
}

TEST(TraceDispatcher, ProgramDispatcherIsUsedAndReleased) {
    std::vector<std::wstring> journal;
    RecordingSink sink(&journal, L"s");
    // Allocated with new because ReleaseTraceDispatcher deletes it; the sink stays on the stack
    // and remains the test's own.
    auto* dispatcher = new CTraceDispatcher;
    const int id = dispatcher->AddSink(&sink);
    SetTraceDispatcher(dispatcher);
    AU_TRACE("n=%d\n", 7);
    ASSERT_EQ(2u, journal.size());
    EXPECT_EQ(L"s write n=7\n", journal[1]);

    ReleaseTraceDispatcher(0);  // no registered sink: nothing happens
    EXPECT_EQ(dispatcher, GetTraceDispatcher());
    ReleaseTraceDispatcher(id);
    EXPECT_EQ(nullptr, GetTraceDispatcher());
    AU_TRACE("after\n");
    // The count is still 2: with the pointer cleared, the last trace reached no sink.
    EXPECT_EQ(2u, journal.size());
}

TEST(LogMessageWriter, AppendsIndentedTextsAndClears) {
    CTempFolder folder;
    const CString path = folder / L"trace.log";
    LogMessageWriter writer;
    writer.SetFilePath(path);
    writer.WriteA("first\n");
    writer.Indent();
    writer.Indent();
    writer.WriteW(L"second\n");
    writer.Unindent();
    writer.WriteA("third");
    // Two Indent calls give four blanks, and one Unindent brings that down to two. The texts carry
    // their own line breaks, so "third" ends the file without one.
    EXPECT_EQ("first\n    second\n  third", FileText(path));

    writer.Clear();
    EXPECT_TRUE(CTempFolder::ReadBytes(path).empty());
    // Clearing leaves the file in place with no bytes in it.
    EXPECT_EQ(std::vector<CString>{L"trace.log"}, folder.List());
}

TEST(LogMessageWriter, WithoutPathWritesNothing) {
    CTempFolder folder;
    // A file created by a relative name would land in the current directory, so making that the
    // empty test folder lets the listing reveal it.
    SetCurrentDirectoryW(folder.Path());
    LogMessageWriter writer;
    writer.WriteA("lost\n");
    writer.WriteW(L"lost\n");
    writer.Clear();
    EXPECT_TRUE(folder.List().empty());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Windows does not remove a directory that is a process's current one, so the test leaves the
    // folder before it ends.
    SetCurrentDirectoryW(temp);
}

TEST(LogMessageWriter, AsSinkOfTheDispatcher) {
    CTempFolder folder;
    // Declared before the dispatcher, the writer is destroyed after it and so outlives its
    // registration.
    LogMessageWriter writer;
    writer.SetFilePath(folder / L"t.log");
    CTraceDispatcher dispatcher;
    dispatcher.AddSink(&writer);
    LogMessage(&dispatcher, "CInternet::DownloadFile\n");
    LogMessage(&dispatcher, ".... Download Complete\n");
    // Each message opened the file anew, and the second was added after the first.
    EXPECT_EQ("CInternet::DownloadFile\n.... Download Complete\n", FileText(folder / L"t.log"));
}

}  // namespace
