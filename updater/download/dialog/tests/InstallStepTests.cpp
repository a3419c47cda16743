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

// An update step: its library as unpacked into the temporary folder, the version it
// installs and the publisher's (here: the tests') signature of that release.
struct Step {
    std::string path;
    const char* version;
    CStringA signature;
};

// The dialog that installs by itself: the check and the workers are scripted, the
// installation is its own.
class SelfInstallingDlg : public ScriptedDialog<CKelvoAutoUpdateManagerDlg> {
public:
    SelfInstallingDlg(const CString& folder, const std::vector<Step>& steps) : ScriptedDialog(folder), m_steps(steps) {
        m_strCommandLine = "QvAUDnldMng.exe /se:PRO /lang:ENG /automode:0";
    }
    int prepared = 0;
    CStringA installed = "1.20";

protected:
    int RunVersionCheck() override {
        m_pModel->ClearItems();
        for (const Step& step : m_steps) {
            auto item = std::make_unique<CUpdateItem>();
            item->m_strVersion = step.version;
            item->m_strPatchLibraryPath = step.path.c_str();
            item->m_strPatchLibraryName = "Update.dll";
            item->m_strPatchSignature = step.signature;
            m_pModel->AddItem(std::move(item));
        }
        return 1;
    }
    CStringA InstalledVersion() override { return installed; }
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
        return true;
    }

private:
    std::vector<Step> m_steps;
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
    // A test library, copied as if unpacked into the temporary folder, signed for the
    // version it installs.
    Step Library(const char* name, const char* as, const char* version) {
        const std::string path = std::string(CStringA(folder.Path())) + "\\" + as;
        EXPECT_TRUE(CopyFileA((BinFolder() + "\\" + name + ".dll").c_str(), path.c_str(), FALSE));
        return {path, version, TestFilePatchSignature(version, "Update.dll", path.c_str())};
    }
    void Run(const std::vector<Step>& steps, const char* installed = "1.20") {
        dlg = std::make_unique<SelfInstallingDlg>(folder.Path(), steps);
        dlg->installed = installed;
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
    const Step first = Library("testpatch_ok", "Update1.dll", "1.25");
    const Step second = Library("testpatch_reboot", "Update2.dll", "1.30");
    Run({first, second});
    EXPECT_EQ(kStateDone, dlg->GetState());
    EXPECT_EQ(1, dlg->prepared);
    EXPECT_EQ("Restart needed", Upper());  // the second library asked for a restart
    for (const Step& step : {first, second})
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(step.path.c_str())) << step.path;
    const std::vector<BYTE> calls = CTempFolder::ReadBytes(CString((first.path + ".calls").c_str()));
    EXPECT_EQ("IUIPU", std::string(calls.begin(), calls.end()));  // measured, then applied
}

// A library that does not carry the publisher's signature is never loaded: the run
// ends on the error page before it, and the libraries after it are not touched.
TEST_F(InstallStepTest, AnUnsignedLibraryStopsTheInstallation) {
    const Step first = Library("testpatch_ok", "Update1.dll", "1.25");
    Step forged = Library("testpatch_ok", "Update2.dll", "1.28");
    forged.signature = TestSignature("something else");
    const Step third = Library("testpatch_ok", "Update3.dll", "1.30");
    Run({first, forged, third});
    EXPECT_EQ(kStateError, dlg->GetState());
    EXPECT_EQ("Update failed (Error : 32).", Upper());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((forged.path + ".calls").c_str()));
    // The next one was measured with the others, never applied.
    const std::vector<BYTE> calls = CTempFolder::ReadBytes(CString((third.path + ".calls").c_str()));
    EXPECT_EQ("IU", std::string(calls.begin(), calls.end()));
}

// Each library was signed for the release it installs: a list that names an older
// release again (or the installed one) is refused before any library is loaded, even
// though every library in it carries the publisher's signature of its own release.
// Without an installed version there is no installation to update at all.
TEST_F(InstallStepTest, AnOlderOrRepeatedReleaseIsRefusedBeforeAnythingLoads) {
    const struct {
        const char* what;
        const char* installed;
        std::vector<const char*> versions;
    } cases[] = {
        {"an older release after a newer one", "1.20", {"1.30", "1.25"}},
        {"the release installed", "1.30", {"1.30"}},
        {"an older release", "1.30", {"1.25"}},
        {"no installed version", "", {"1.25"}},
    };
    for (const auto& c : cases) {
        std::vector<Step> steps;
        for (size_t i = 0; i < c.versions.size(); ++i)
            steps.push_back(Library("testpatch_ok", ("Update" + std::to_string(i) + ".dll").c_str(), c.versions[i]));
        Run(steps, c.installed);
        EXPECT_EQ("Update failed (Error : 37).", Upper()) << c.what;
        for (const Step& step : steps)
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((step.path + ".calls").c_str())) << c.what;
        dlg->DestroyWindow();
    }
}

}  // namespace
