// The download manager's own installation (on Windows XP, without the copy manager):
// the real install step over patch libraries of the tests, with the run before it
// scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "TestSigner.h"
#include "ToolkitTestSupport.h"
#include "UpdateDialogTestSupport.h"
#include "UpdaterResourceIds.h"
#include "dialog/AutoUpdateDlg.h"
#include "dialog/UpdateDialogRules.h"
#include "framework/model/UpdateInfo.h"

using namespace wizet;
using namespace updtest;

namespace {

std::string BinFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    *strrchr(path, '\\') = '\0';
    return path;
}

// The dialog that installs by itself: the check and the workers are scripted, the
// installation is its own.
class SelfInstallingDlg : public ScriptedDialog<CKelvoAutoUpdateManagerDlg> {
public:
    SelfInstallingDlg(const CString& folder, const std::vector<std::pair<std::string, CStringA>>& libraries)
        : ScriptedDialog(folder), m_libraries(libraries) {
        m_strCommandLine = "QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0";
    }
    int prepared = 0;

protected:
    int RunVersionCheck() override {
        m_pModel->ClearItems();
        for (const auto& library : m_libraries) {
            auto item = std::make_unique<CUpdateItem>();
            item->m_strVersion = "1.30";
            item->m_strPatchLibraryPath = library.first.c_str();
            item->m_strPatchSignature = library.second;
            m_pModel->AddItem(std::move(item));
        }
        return 1;
    }
    UpdateAccountDecision CheckAccount() override { return {TRUE, FALSE}; }
    bool StartDownloadWorker() override { return true; }
    bool StartUnpackWorker() override { return true; }
    bool PollWorker(int& exitCode, int& errorCode) override {
        exitCode = errorCode = 0;
        return true;
    }
    void PrepareInstallation(const updprotocol::InstallFlags& flags) override {
        ++prepared;
        EXPECT_FALSE(flags.elevatedCopier);
    }
    bool PatchTrustFor(PatchTrust& trust) override {
        trust.key = TestPublisherKey();
        trust.stagingFolder.Empty();
        return true;
    }

private:
    std::vector<std::pair<std::string, CStringA>> m_libraries;
};

class InstallStepTest : public GdiplusTest {
protected:
    void SetUp() override {
        GdiplusTest::SetUp();
        WriteLanguageFile(folder / L"AUM_ENG.dat");
    }
    void TearDown() override {
        if (dlg && dlg->IsWindow()) dlg->DestroyWindow();
        dlg.reset();
    }
    // A test library, copied as if unpacked into the temporary folder, and its signature.
    std::pair<std::string, CStringA> Library(const char* name, const char* as) {
        const std::string path = std::string(CStringA(folder.Path())) + "\\" + as;
        EXPECT_TRUE(CopyFileA((BinFolder() + "\\" + name + ".dll").c_str(), path.c_str(), FALSE));
        return {path, TestFileSignature(path.c_str())};
    }
    void Run(const std::vector<std::pair<std::string, CStringA>>& libraries) {
        dlg = std::make_unique<SelfInstallingDlg>(folder.Path(), libraries);
        ASSERT_TRUE(dlg->Create(IDD_UPDATER_DIALOG));
        dlg->m_strTempFolder = CStringA(folder / L"Temp");
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AU_START, BN_CLICKED),
                         reinterpret_cast<LPARAM>(dlg->GetDlgItem(IDC_AU_START)));
        ASSERT_TRUE(RunUntil([&] { return dlg->GetState() == kStateDone || dlg->GetState() == kStateError; }, 30000));
    }
    std::string Upper() const { return std::string(CStringA(dlg->m_upperText.GetText())); }

    CTempFolder folder;
    std::unique_ptr<SelfInstallingDlg> dlg;
};

TEST_F(InstallStepTest, EachSignedLibraryIsAppliedInTurnAndRemoved) {
    const auto first = Library("testpatch_ok", "Update1.dll");
    const auto second = Library("testpatch_reboot", "Update2.dll");
    Run({first, second});
    EXPECT_EQ(kStateDone, dlg->GetState());
    EXPECT_EQ(1, dlg->prepared);
    EXPECT_EQ("Restart needed", Upper());  // the second library asked for a restart
    for (const auto& library : {first, second})
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(library.first.c_str())) << library.first;
    const std::vector<BYTE> calls = CTempFolder::ReadBytes(CString((first.first + ".calls").c_str()));
    EXPECT_EQ("IUIPU", std::string(calls.begin(), calls.end()));  // measured, then applied
}

// A library that does not carry the publisher's signature is never loaded: the run
// ends on the error page before it, and the libraries after it are not touched.
TEST_F(InstallStepTest, AnUnsignedLibraryStopsTheInstallation) {
    const auto first = Library("testpatch_ok", "Update1.dll");
    auto forged = Library("testpatch_ok", "Update2.dll");
    forged.second = TestSignature("something else");
    const auto third = Library("testpatch_ok", "Update3.dll");
    Run({first, forged, third});
    EXPECT_EQ(kStateError, dlg->GetState());
    EXPECT_EQ("Update failed (Error : 32).", Upper());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((forged.first + ".calls").c_str()));
    // The next one was measured with the others, never applied.
    const std::vector<BYTE> calls = CTempFolder::ReadBytes(CString((third.first + ".calls").c_str()));
    EXPECT_EQ("IU", std::string(calls.begin(), calls.end()));
}

}  // namespace
