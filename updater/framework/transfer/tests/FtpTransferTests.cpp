/*
 * Runs the FTP transfer object against a test server and checks the owner's reports, the files
 * left on disk and the commands the server recorded. Each transfer is an Open, which finds the
 * file and its size, followed by a Download whose reports are collected before anything is
 * checked. The failure tests make the server drop the connection and show how the resume flag
 * decides whether the part is kept.
 */
#include <algorithm>

#include "InternetSettingsScope.h"
#include "TransferTestSupport.h"
#include "framework/transfer/FtpFileObject.h"

namespace {

class FtpTransfer : public ServedFolderTest {
protected:
    void SetUp() override {
        ServedFolderTest::SetUp();
        m_settings.Direct();
        m_ftp->SetOwner(&m_owner);
    }
    bool Has(const std::string& command) const {
        // One local copy, so that begin and end belong to the same container; the search wants the
        // whole command text and ignores order.
        const auto commands = m_server->FtpCommands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

    InternetSettingsScope m_settings;
    RunningTransfer<CFtpFileObject> m_ftp;
};

TEST_F(FtpTransfer, CopiesAFileInAFolder) {
    const std::string body = Content(1048577, 3);
    m_server->PutFile("/pub/updates/a.zip", body);
    ASSERT_TRUE(m_ftp->Open(m_server->FtpUrl("/pub/updates/a.zip").c_str(), "", "", "", ""));
    // The size is known after Open, before any byte is downloaded.
    EXPECT_EQ(1048577, m_ftp->GetRemoteSize());
    m_ftp->Download(Target("a.zip"), false, m_cancel, 1);
    const auto reports = m_owner.Collect(m_ftp.Busy());
    EXPECT_TRUE(ErrorsOf(reports).empty());
    ASSERT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(0u, reports.back().wParam);  // no address travels with a completion
    // One byte above 1 MB: twenty steps.
    EXPECT_EQ(Steps(1, 20), ProgressOf(reports, 20));
    EXPECT_EQ(body, ReadText(WideTarget("a.zip")));
    // The folder is entered first and the file is then asked for by its bare name.
    EXPECT_TRUE(Has("CWD /pub/updates"));
    EXPECT_TRUE(Has("RETR a.zip"));
}

TEST_F(FtpTransfer, OpenFails) {
    m_server->PutFile("/root.zip", "in the root");
    m_server->PutFile("/pub/a.zip", "a");
    // A file whose only "/" is the first character: its folder cannot be entered.
    EXPECT_FALSE(m_ftp->Open(m_server->FtpUrl("/root.zip").c_str(), "", "", "", ""));
    // Here the folder is missing; in the next call the folder exists and only the file is missing.
    EXPECT_FALSE(m_ftp->Open(m_server->FtpUrl("/nofolder/a.zip").c_str(), "", "", "", ""));
    EXPECT_FALSE(m_ftp->Open(m_server->FtpUrl("/pub/missing.zip").c_str(), "", "", "", ""));
    // A failed Open leaves -1, which keeps it apart from an empty file's 0.
    EXPECT_EQ(-1, m_ftp->GetRemoteSize());
    // Nothing open: Download reports nothing and starts nothing.
    m_ftp->Download(Target("x.zip"), false, m_cancel, 1);
    EXPECT_TRUE(m_owner.Collect(m_ftp.Busy()).empty());
    EXPECT_FALSE(Exists(WideTarget("x.zip")));
}

TEST_F(FtpTransfer, DroppedTransferFailsAndResumes) {
    const std::string body = Content(50000, 4);
    m_server->PutFile("/pub/r.zip", body);
    updserver::Fault drop;
    drop.dropAfter = 20000;
    // The fault applies to one transfer only, so the second attempt can run to its end.
    drop.times = 1;
    m_server->SetFault("/pub/r.zip", drop);

    ASSERT_TRUE(m_ftp->Open(m_server->FtpUrl("/pub/r.zip").c_str(), "", "", "", ""));
    m_ftp->Download(Target("r.zip"), true, m_cancel, 1);
    auto reports = m_owner.Collect(m_ftp.Busy());
    EXPECT_EQ(std::vector<int>{kErrFtpOrFileCopy}, ErrorsOf(reports));
    // A completion follows the copy error, so an owner must look at the errors too before it takes
    // the file as whole.
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_EQ(body.substr(0, 20000), ReadText(WideTarget("r.zip")));
    // Without the stamp the next attempt could not tell whether the 20000 bytes still belong to
    // the same source.
    EXPECT_TRUE(Exists(WideTarget("r.zip.rsm")));

    ASSERT_TRUE(m_ftp->Open(m_server->FtpUrl("/pub/r.zip").c_str(), "", "", "", ""));
    m_ftp->Download(Target("r.zip"), true, m_cancel, 1);
    reports = m_owner.Collect(m_ftp.Busy());
    EXPECT_TRUE(ErrorsOf(reports).empty());
    EXPECT_TRUE(body == ReadText(WideTarget("r.zip")));
    // The restart offset is the length of the part: bytes 0 to 19999 are already there.
    EXPECT_TRUE(Has("REST 20000"));
}

TEST_F(FtpTransfer, DroppedTransferWithoutResumeLeavesNothing) {
    m_server->PutFile("/pub/d.zip", Content(30000));
    updserver::Fault drop;
    drop.dropAfter = 1000;
    m_server->SetFault("/pub/d.zip", drop);
    ASSERT_TRUE(m_ftp->Open(m_server->FtpUrl("/pub/d.zip").c_str(), "", "", "", ""));
    // Resume is off, so the 1000 bytes received serve no later attempt and the destination has to
    // go.
    m_ftp->Download(Target("d.zip"), false, m_cancel, 1);
    const auto reports = m_owner.Collect(m_ftp.Busy());
    EXPECT_EQ(std::vector<int>{kErrFtpOrFileCopy}, ErrorsOf(reports));
    EXPECT_EQ(1, CompletionsOf(reports));
    EXPECT_FALSE(Exists(WideTarget("d.zip")));
}

}  // namespace
