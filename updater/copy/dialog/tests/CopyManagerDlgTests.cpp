#include "dialog/CopyManagerDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FolderLink.h"
#include "TempFolder.h"
#include "TestSigner.h"
#include "ToolkitTestSupport.h"
#include "UpdateDialogTestSupport.h"
#include "UpdaterResourceIds.h"
#include "dialog/UpdateDialogRules.h"

using namespace wizet;
using namespace updtest;

namespace {

// A banner server that notes what it is asked and has a list naming one picture.
class RecordingBannerServer : public IBannerSource {
public:
    bool Download(const CStringA& url, bool, const volatile LONG*, std::vector<BYTE>& bytes) override {
        asked.push_back(std::string(url));
        const std::string list = "<BannerInfo><banner><lang>en</lang><img>http://127.0.0.1/b/Picture.png</img>"
                                 "<link></link></banner></BannerInfo>";
        bytes.assign(list.begin(), list.end());
        return true;
    }
    std::vector<std::string> asked;
};

// A strip whose list address is known without the installation's settings.
class ConfiguredBanner : public CQVWizetBanner {
public:
    using CQVWizetBanner::CQVWizetBanner;

protected:
    CStringA DefaultListUrl() const override { return "http://127.0.0.1/b/bannerinfo.xml"; }
};

class ScriptedCopyDlg : public ScriptedDialog<CCopyManagerDlg> {
public:
    ScriptedCopyDlg(const CString& folder, const std::string& commandLine) : ScriptedDialog(folder) {
        m_strCommandLine = commandLine.c_str();
    }
    bool listReadable = true;
    CStringA ownFolder;  // the user's own update folder, as the test gives it
    LPARAM patchResult = 0;
    std::map<std::wstring, DWORD> flags;
    int installs = 0, replacements = 0;
    std::shared_ptr<RecordingBannerServer> bannerServer = std::make_shared<RecordingBannerServer>();

protected:
    // The strip the download manager would have, with a cache folder in the test's
    // folder and a server that answers.
    std::unique_ptr<CQVWizetBanner> MakeBanner() override {
        return std::make_unique<ConfiguredBanner>(101, m_folder + L"\\Banner", bannerServer);
    }
    bool ReadLocalUpdateList() override { return listReadable; }
    CStringA ExpectedSourceFolder() override { return ownFolder; }
    void ReplaceOwnProgram() override { ++replacements; }
    CString UpdateListName() override { return L"AUPatchInfo.xml"; }
    DWORD ReadUserFlag(LPCWSTR name) override { return flags[name]; }
    void WriteUserFlag(LPCWSTR name, DWORD value) override { flags[name] = value; }
    void Install() override {
        ++installs;
        PostMessage(WM_AU_ITEM_DONE, 3, patchResult);
    }
};

// The copy manager with its own installation run: the held list is read, each library
// checked and copied into a staging folder of the test's, then bound and applied.
class StagingCopyDlg : public ScriptedDialog<CCopyManagerDlg> {
public:
    StagingCopyDlg(const CString& folder, const std::string& commandLine) : ScriptedDialog(folder) {
        m_strCommandLine = commandLine.c_str();
    }
    CStringA ownFolder, staging;

protected:
    CStringA ExpectedSourceFolder() override { return ownFolder; }
    CStringA StagingFolder() override { return staging; }
    void ReplaceOwnProgram() override {}
    CString UpdateListName() override { return L"AUPatchInfo.xml"; }
    DWORD ReadUserFlag(LPCWSTR) override { return 0; }
    void WriteUserFlag(LPCWSTR, DWORD) override {}
    CStringA InstalledVersion() override { return "1.20"; }
    bool PatchTrustFor(PatchTrust& trust) override {
        trust.key = TestPublisherKey();
        return true;
    }
};

std::string BinFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    *strrchr(path, '\\') = '\0';
    return path;
}

class CopyManagerTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        WriteLanguageFile(folder / L"AUM_ENG.dat");
        CreateDirectoryW(folder / L"Temp", nullptr);
        HANDLE list = CreateFileW(folder / L"Temp\\AUPatchInfo.xml", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(list);
    }
    void TearDown() override {
        if (dlg && dlg->IsWindow()) dlg->DestroyWindow();
        dlg.reset();
    }
    // acceptSource: the test's folder stands for the user's own update folder (else the
    // user's own is another).
    void Open(const std::string& commandLine, bool listReadable = true, bool acceptSource = true) {
        dlg = std::make_unique<ScriptedCopyDlg>(folder.Path(), commandLine);
        dlg->listReadable = listReadable;
        dlg->ownFolder = acceptSource ? CStringA(folder / L"Temp") : CStringA("C:\\users\\someone\\Temp");
        dlg->flags[L"AUWAITCOPYER"] = 1;
        ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
    }
    std::string Source() const { return "/source:\"" + std::string(CStringA(folder / L"Temp")) + "\""; }
    std::string Upper() const { return std::string(CStringA(dlg->m_upperText.GetText())); }
    void Click(UINT id) {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dlg->GetDlgItem(id)));
    }
    bool SourceExists() { return GetFileAttributesW(folder / L"Temp") != INVALID_FILE_ATTRIBUTES; }

    CTempFolder folder;
    std::unique_ptr<ScriptedCopyDlg> dlg;
};

TEST_F(CopyManagerTest, StartedWithoutSwitchesItShowsErrorTwentySevenAndFinishReleasesTheWait) {
    Open("QvAUCpyMng.exe");
    EXPECT_FALSE(IsWindowEnabled(dlg->m_start));
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError && dlg->m_bAllowShow; }));
    EXPECT_EQ("Update failed (Error : 27).", Upper());
    EXPECT_TRUE(dlg->balloons.empty());
    EXPECT_EQ(0, dlg->installs);
    Click(IDC_AU_FINISH);
    EXPECT_EQ(0u, dlg->flags[L"AUWAITCOPYER"]);
    EXPECT_TRUE(dlg->opened.empty());
}

TEST_F(CopyManagerTest, AnUnreadableListIsErrorTwentySevenToo) {
    Open("QvAUCpyMng.exe /automode:1 " + Source(), false);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    EXPECT_EQ(0, dlg->installs);
    EXPECT_TRUE(dlg->balloons.empty());
}

TEST_F(CopyManagerTest, AutomaticModeInstallsCountsDownAndStartsTheFurtherUpdaterWhenAsked) {
    Open("QvAUCpyMng.exe /automode:1 " + Source());
    dlg->flags[L"UP_AU_COPY"] = 1;
    EXPECT_EQ(folder / L"Temp\\AUPatchInfo.xml", dlg->GetListFile());
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ((std::pair<int, int>{kTextBalloonTitle, kTextBalloonAutomatic}), dlg->balloons.at(0));
    EXPECT_EQ(1, dlg->installs);
    EXPECT_FALSE(SourceExists());  // the prepared folder goes with the run
    ASSERT_TRUE(RunUntil([&] { return !dlg->IsWindow(); }, 20000));
    ASSERT_EQ(1u, dlg->opened.size());
    EXPECT_NE(std::string::npos, dlg->opened[0].find("\\QvAuMng.exe"));
    EXPECT_EQ(0u, dlg->flags[L"AUWAITCOPYER"]);
}

// A program whose current folder the update folder is (a command prompt opened there)
// holds it without letting it be deleted: the update still installs, the files it used
// go, and the folder stays, for the download manager to remove afterwards.
TEST_F(CopyManagerTest, AFolderAnotherProgramWorksInIsTakenAndLeft) {
    // The handle the system holds on a program's current folder.
    HANDLE current = CreateFileW(folder / L"Temp", FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, current);
    Open("QvAUCpyMng.exe /automode:1 " + Source());
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone || dlg->GetState() == kStateError; }));
    ASSERT_EQ(kStateDone, dlg->GetState()) << Upper();
    EXPECT_EQ(1, dlg->installs);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder / L"Temp\\AUPatchInfo.xml"));
    EXPECT_TRUE(SourceExists());
    CloseHandle(current);
}

TEST_F(CopyManagerTest, ARestartKeepsTheDownloadManagerWaiting) {
    Open("QvAUCpyMng.exe /automode:0 " + Source());
    dlg->patchResult = 2;
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ("Restart needed", Upper());
    Click(IDC_AU_FINISH);
    EXPECT_EQ(1, dlg->restarts);
    EXPECT_EQ(1u, dlg->flags[L"AUWAITCOPYER"]);
}

// Elevated, it takes only the user's own update folder as its source, and at the end
// removes only what it used there.
TEST_F(CopyManagerTest, ASourceElsewhereIsRefusedAndNothingIsDeleted) {
    const CString canary = folder / L"Temp\\keep.txt";
    CloseHandle(CreateFileW(canary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Open("QvAUCpyMng.exe /automode:1 " + Source(), true, false);
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    EXPECT_EQ("Update failed (Error : 27).", Upper());
    EXPECT_EQ(0, dlg->installs);
    Click(IDC_AU_FINISH);
    dlg->DestroyWindow();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(canary));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder / L"Temp\\AUPatchInfo.xml"));
}

// A link on a folder above the source (the user's "...\Ostrel" made to lead into
// "C:\Windows", say) would let the elevated run delete files there: the source is
// taken only when what it finally is is the user's own folder itself.
TEST_F(CopyManagerTest, ASourceReachedThroughALinkIsRefusedAndNothingIsDeleted) {
    const std::string elsewhere = std::string(CStringA(folder.Path())) + "\\Elsewhere";
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    CreateDirectoryA((elsewhere + "\\Temp").c_str(), nullptr);
    const std::string list = elsewhere + "\\Temp\\AUPatchInfo.xml";
    CloseHandle(CreateFileA(list.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const std::string link = std::string(CStringA(folder.Path())) + "\\Linked";
    ASSERT_TRUE(linktest::MakeFolderLink(link, elsewhere));

    dlg = std::make_unique<ScriptedCopyDlg>(folder.Path(), "QvAUCpyMng.exe /automode:1 /source:\"" + link + "\\Temp\"");
    dlg->ownFolder = (link + "\\Temp").c_str();  // the path is the user's own; where it leads is not
    dlg->flags[L"AUWAITCOPYER"] = 1;
    ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    EXPECT_EQ("Update failed (Error : 27).", Upper());
    EXPECT_EQ(0, dlg->installs);
    Click(IDC_AU_FINISH);
    dlg->DestroyWindow();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(list.c_str()));
    linktest::RemoveFolderLink(link);
}

TEST_F(CopyManagerTest, OnlyTheFilesItUsedAreRemoved) {
    const CString canary = folder / L"Temp\\keep.txt";
    CloseHandle(CreateFileW(canary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Open("QvAUCpyMng.exe /automode:0 " + Source());
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder / L"Temp\\AUPatchInfo.xml"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(canary));
    EXPECT_TRUE(SourceExists());
}

// The user's application-data folder is reached through a link, which the user makes
// lead elsewhere while the update installs.
class LinkMovingCopyDlg : public ScriptedCopyDlg {
public:
    using ScriptedCopyDlg::ScriptedCopyDlg;
    CStringA appData;
    std::function<void()> whileInstalling;

protected:
    CStringA SourceLinkBase() override { return appData; }
    void Install() override {
        whileInstalling();
        ScriptedCopyDlg::Install();
    }
};

// At its end the elevated run removes the update folder it took, through the handle it
// holds: where the folder's path leads by then (another empty "Temp" the user put behind
// the moved link) is never removed.
TEST_F(CopyManagerTest, TheUsedFolderGoesThroughItsHandleNotWhereItsPathLeadsAtTheEnd) {
    const std::string root(CStringA(folder.Path()));
    const std::string appData = root + "\\AppData", moved = root + "\\Moved", decoy = root + "\\Decoy";
    for (const std::string& made : {moved, moved + "\\Ostrel", moved + "\\Ostrel\\Temp", decoy, decoy + "\\Ostrel",
                                    decoy + "\\Ostrel\\Temp"})
        ASSERT_TRUE(CreateDirectoryA(made.c_str(), nullptr)) << made;
    CloseHandle(CreateFileA((moved + "\\Ostrel\\Temp\\AUPatchInfo.xml").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(linktest::MakeFolderLink(appData, moved));
    const std::string source = appData + "\\Ostrel\\Temp";

    auto linking = std::make_unique<LinkMovingCopyDlg>(folder.Path(), "QvAUCpyMng.exe /automode:0 /source:\"" +
                                                                          source + "\"");
    linking->ownFolder = source.c_str();
    linking->appData = appData.c_str();
    bool moveDone = false;
    linking->whileInstalling = [&] {
        linktest::RemoveFolderLink(appData);
        moveDone = linktest::MakeFolderLink(appData, decoy);
    };
    LinkMovingCopyDlg* run = linking.get();
    dlg = std::move(linking);
    ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone || dlg->GetState() == kStateError; }));
    ASSERT_EQ(kStateDone, dlg->GetState()) << Upper();
    ASSERT_EQ(1, run->installs);
    ASSERT_TRUE(moveDone);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((moved + "\\Ostrel\\Temp").c_str()))
        << "the folder it took was left";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((decoy + "\\Ostrel\\Temp").c_str()))
        << "the folder the path led to at the end was removed";
    linktest::RemoveFolderLink(appData);
}

// After an error the further updater is not started, whatever the flags say.
TEST_F(CopyManagerTest, AfterAnErrorTheFurtherUpdaterIsNotStarted) {
    Open("QvAUCpyMng.exe");
    dlg->flags[L"UP_AU_DNLD"] = 1;
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateError; }));
    Click(IDC_AU_FINISH);
    EXPECT_TRUE(dlg->opened.empty());
    EXPECT_EQ(0u, dlg->flags[L"AUWAITCOPYER"]);
}

// Elevated, it never fetches a banner: nothing is asked of a server, and nothing is
// written into the banner's cache (a folder of the user's profile).
TEST_F(CopyManagerTest, ItFetchesNoBannerAndWritesNothingForOne) {
    Open("QvAUCpyMng.exe /automode:1 " + Source());
    ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone; }));
    EXPECT_EQ(1, dlg->installs);
    EXPECT_TRUE(dlg->bannerServer->asked.empty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder / L"Banner\\bannerinfo_1.xml"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder / L"Banner\\Picture.png"));
}

// Only a library the publisher signed for its release is copied into the staging
// folder, and never more of it than the signature covers: a file of the user's that
// is not the publisher's is refused where it lies (32), before anything is written
// with the copy manager's rights. (A copy is seen failing: the test holds the name in
// the staging folder.)
TEST_F(CopyManagerTest, OnlyWhatThePublisherSignedIsCopiedForInstallation) {
    const std::vector<BYTE> libraryBytes = CTempFolder::ReadBytes(CString((BinFolder() + "\\testpatch_ok.dll").c_str()));
    const std::string library(libraryBytes.begin(), libraryBytes.end());
    ASSERT_FALSE(library.empty());
    const struct {
        const char* what;
        std::string bytes;  // the file in the user's folder
        int error;          // 0: installed
    } cases[] = {
        {"the signed library", library, 0},
        {"the signed library with more behind it", library + std::string(3 * 1024 * 1024, 'x'), 32},
        {"another file", std::string(1024, 'x'), 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CString staging = folder / L"Staging";
        CreateDirectoryW(folder / L"Temp", nullptr);
        CreateDirectoryW(staging, nullptr);
        CTempFolder::WriteBytes(folder / L"Temp\\Lib.dll", c.bytes.data(), c.bytes.size());
        const std::string list = "<LocalUpdateInfo><ITEM version=\"1.25\"><SEQ></SEQ><PCH size=\"0\" path=\"Lib.dll\" "
                                 "name=\"Update.dll\" sig=\"" +
                                 std::string(TestPatchSignature("1.25", "Update.dll", library).GetString()) +
                                 "\"/></ITEM></LocalUpdateInfo>";
        CTempFolder::WriteBytes(folder / L"Temp\\AUPatchInfo.xml", list.data(), list.size());
        HANDLE heldName = CreateFileW(staging + L"\\Lib.dll", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (c.error == 0) CloseHandle(heldName);

        auto staged = std::make_unique<StagingCopyDlg>(folder.Path(), "QvAUCpyMng.exe /automode:0 " + Source());
        staged->ownFolder = CStringA(folder / L"Temp");
        staged->staging = CStringA(staging);
        ASSERT_TRUE(staged->Create(IDD_UPDATER_DIALOG));
        ASSERT_TRUE(RunUntil([&] { return staged->GetState() == kStateDone || staged->GetState() == kStateError; },
                             30000));
        const std::string upper(CStringA(staged->m_upperText.GetText()));
        if (c.error == 0) {
            EXPECT_EQ(kStateDone, staged->GetState()) << upper;
        } else {
            EXPECT_EQ("Update failed (Error : " + std::to_string(c.error) + ").", upper);
            CloseHandle(heldName);
        }
        staged->DestroyWindow();
    }
}

TEST_F(CopyManagerTest, ItAnswersItsOwnProbe) {
    Open("QvAUCpyMng.exe");
    const UINT probe = RegisterWindowMessageA("Tapdeck_QVUPDATERCPY_ARE_YOU_ME");
    EXPECT_EQ(static_cast<LRESULT>(probe), dlg->SendMessage(probe));
}

}  // namespace
