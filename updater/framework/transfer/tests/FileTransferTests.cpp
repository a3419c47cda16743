/*
 * Runs real copies between two places in a temporary folder and checks the outcome in three ways:
 * the destination's bytes, its last-write time, and the reports the owner received. The fixture
 * gives the source a fixed time, because that time decides both the resume stamp and the time the
 * copy should carry. Copy is the usual path: Open, Download, then collecting the reports.
 */
#include "TransferTestSupport.h"
#include "framework/transfer/NetworkFileObject.h"
#include "framework/transfer/TransferSupport.h"

namespace {

class FileTransfer : public testing::Test {
protected:
    void SetUp() override {
        m_file->SetOwner(&m_owner);
        // Auto-reset and initially unset: a signal stays until one wait takes it.
        m_cancel = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_body = Content(5000, 9);
        m_written = TimeOf(2015, 7, 8);
        Put(m_body, m_written);
    }
    void TearDown() override { CloseHandle(m_cancel); }

    void Put(const std::string& body, const FILETIME& written) {
        WriteText(Source(), body);
        // The time is set after the content, since writing the file would move it again.
        HANDLE file = CreateFileW(Source(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
    }
    CString Source() const { return m_folder / L"source.bin"; }
    CStringA Target() const { return CStringA(m_folder / L"out\\copy.bin"); }
    std::vector<TransferReport> Copy(bool resume) {
        // EXPECT, because gtest's ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(m_file->Open(CStringA(Source())));
        m_file->Download(Target(), resume, m_cancel, 1);
        return m_owner.Collect(m_file.Busy());
    }

    CTempFolder m_folder;
    // Declared before m_file, which is given a pointer to it, so it is destroyed after m_file.
    TransferTestOwner m_owner;
    RunningTransfer<CNetworkFileObject> m_file;
    HANDLE m_cancel = nullptr;
    std::string m_body;
    FILETIME m_written;
};

// No step here creates the "out" folder, so the copy has to do it.
TEST_F(FileTransfer, CopiesWithTheSourceTimes) {
    const auto reports = Copy(false);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(m_body, ReadText(CString(Target())));
    EXPECT_TRUE(SameTime(m_written, LastWriteOf(CString(Target()))));
}

TEST_F(FileTransfer, ResumeChecksTheSourceTime) {
    // A part whose stamp matches continues...
    WriteText(CString(Target()), m_body.substr(0, 1500));
    // Made from the same time as the source, so the stored and current stamps are equal and the
    // last 3500 of 5000 bytes are missing.
    WriteResumeStampFile(Target(), FormatResumeStamp(m_written));
    auto reports = Copy(true);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(m_body, ReadText(CString(Target())));

    // ...a source written since starts over, with a new stamp. (The object keeps its
    // source open until the next Open or Close.)
    m_file->Close();
    const std::string changed = Content(5000, 10);
    const FILETIME later = TimeOf(2016, 1, 1);
    Put(changed, later);
    // This part belongs to the old content; continuing it would leave 1500 old bytes in front of
    // the new ones.
    WriteText(CString(Target()), m_body.substr(0, 1500));
    WriteResumeStampFile(Target(), FormatResumeStamp(m_written));
    reports = Copy(true);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_TRUE(changed == ReadText(CString(Target())));
    EXPECT_EQ(FormatResumeStamp(later).GetString(), ReadText(CString(Target() + ".rsm")));
}

TEST_F(FileTransfer, CompleteDestinationGetsOnlyTheTimes) {
    EnsureFolder(CStringA(m_folder / L"out"));
    WriteText(CString(Target()), m_body);
    WriteResumeStampFile(Target(), FormatResumeStamp(m_written));
    const auto reports = Copy(true);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_EQ(1, CompletionsOf(reports));
    // 5000 bytes would be reported in ten steps; none appears when nothing is copied.
    EXPECT_TRUE(ProgressOf(reports, 10).empty());
    // The destination was written moments ago, so the source's time can only come from the
    // transfer.
    EXPECT_TRUE(SameTime(m_written, LastWriteOf(CString(Target()))));
}

TEST_F(FileTransfer, CancelKeepsThePartWithoutTimes) {
    // Much larger than one chunk, so the copy cannot finish before the cancel is seen.
    Put(Content(200000, 11), m_written);
    SetEvent(m_cancel);  // found after the first chunk
    const auto reports = Copy(false);
    EXPECT_TRUE(ErrorsOf(reports).empty());
    // A cancelled copy still completes, without an error; the completion alone does not mean that
    // the file is whole.
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(1024u, ReadText(CString(Target())).size());
    EXPECT_FALSE(SameTime(m_written, LastWriteOf(CString(Target()))));
}

TEST_F(FileTransfer, MissingSource) {
    EXPECT_FALSE(m_file->Open(CStringA(m_folder / L"none.bin")));
    m_file->Download(Target(), false, m_cancel, 1);
    const auto reports = m_owner.Collect(m_file.Busy());
    // Exactly one error, although Download was called after the failed Open.
    EXPECT_EQ(std::vector<int>{kErrFileNoSource}, ErrorsOf(reports));
    EXPECT_EQ(0, CompletionsOf(reports));
    // A folder exists but cannot be read as a file.
    EXPECT_FALSE(m_file->Open(CStringA(m_folder.Path())));
    // No Download follows this Open, so the error comes from Open itself.
    EXPECT_EQ(std::vector<int>{kErrFileCannotOpenSource}, ErrorsOf(m_owner.Collect(m_file.Busy())));
}

}  // namespace
