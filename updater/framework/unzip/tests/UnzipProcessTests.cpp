/*
 * Runs the unzip worker over archives built on the spot and checks its exit code, its error code,
 * the names left in the folder and the percents posted to a window. The fixture holds the settings
 * and the model that the worker shares: a test adds archives as if they had been downloaded, calls
 * Run, then reads the outcome from the model and the folder. Archives have to be added before Run.
 * Items pile up in the model, so tests that loop over cases call ClearItems at the start of each
 * round.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestSigner.h"
#include "TestZip.h"
#include "framework/model/UpdateInfo.h"
#include "framework/settings/AutoUpdateSettings.h"
#include "framework/unzip/UnzipProcess.h"

namespace {

// Copies the converted text into a std::string, because the buffer behind GetString goes away with
// the temporary CStringA.
std::string Ansi(const CString& wide) { return CStringA(wide.GetString()).GetString(); }

// A temporary folder with the settings pointing at it, the model, and a message-only
// window standing for the dialog.
class UnzipRun : public ::testing::Test {
protected:
    UnzipRun()
        : folder(Ansi(temp.Path())),
          settings(L"Software\\PalmoraTests\\NoSuchKey", L"AU_UrlVerInfo", L"AU_Tempfile"),
          info(L"Software\\PalmoraTests\\NoSuchKey") {
        settings.SetTempFolder(folder.c_str());
        // The window belongs to the test's thread, so percents posted to it wait in this thread's
        // queue until OverallPercents takes them out.
        dialog = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~UnzipRun() override { DestroyWindow(dialog); }

    // An archive as downloaded, with the digest and size the signed version
    // information gives it.
    void AddArchive(const char* name, const std::vector<TestZipEntry>& entries) {
        const std::string path = folder + "\\" + name;
        const std::string archive = BuildTestZip(entries);
        // A failing ASSERT leaves this helper only; the calling test goes on without the item.
        ASSERT_TRUE(WriteTestFile(path, archive));
        auto item = std::make_unique<CUpdateItem>();
        item->m_strArchivePath = path.c_str();
        // Digest and size are taken from the intact archive, so a test that wants a mismatch has
        // to spoil the file or the item after this call.
        item->m_strSha256 = TestFileSha256(path.c_str());
        item->m_nArchiveSize = static_cast<LONGLONG>(archive.size());
        item->m_nState = kItemDownloaded;
        info.AddItem(std::move(item));
    }

    int Run(bool cancelFirst = false) {
        CUnzipProcess worker(&settings, &info);
        worker.SetDialog(dialog);
        // Cancelling before the start makes the outcome independent of how fast the worker runs.
        if (cancelFirst) worker.Cancel();
        const int exitCode = CUpdateWorker::RunToEnd(worker, 60000);
        // Saved in the fixture because the worker is gone once Run returns.
        errorCode = worker.GetErrorCode();
        return exitCode;
    }

    // The overall percents the dialog received, in order.
    std::vector<int> OverallPercents() {
        std::vector<int> percents;
        MSG msg;
        // The filter lets through this one message, and PM_REMOVE empties the queue, so a second
        // call returns only percents that came later.
        while (PeekMessageW(&msg, dialog, WM_AU_PERCENT, WM_AU_PERCENT, PM_REMOVE))
            percents.push_back(static_cast<int>(msg.lParam));
        return percents;
    }

    // Declared before folder, which is initialized from its path: members are initialized in the
    // order of their declaration.
    CTempFolder temp;
    std::string folder;
    CAutoUpdateSettings settings;
    CUpdateInfo info;
    HWND dialog = nullptr;
    int errorCode = 0;
};

TEST_F(UnzipRun, EachArchiveBecomesItsPatchLibrary) {
    AddArchive("Update1.zip", {{"Patch.DLL", std::string(6000, '1')}});
    AddArchive("Update2.zip", {{"Update2.dll", std::string(2000, '2')}});  // already its final name
    EXPECT_EQ(0, Run());
    // The list holds the libraries alone, so a successful run also removes the archives.
    EXPECT_EQ((std::vector<std::string>{"Update1.dll", "Update2.dll"}), FolderNames(folder));
    EXPECT_EQ(std::string(6000, '1'), ReadTestFile(folder + "\\Update1.dll"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(kItemUnpacked, info.GetItem(i)->m_nState);
        EXPECT_STREQ((folder + "\\Update" + std::to_string(i + 1) + ".dll").c_str(),
                     info.GetItem(i)->m_strPatchLibraryPath);
    }
    // The sum over both entries, 6000 + 2000.
    EXPECT_EQ(8000, info.GetTotalUnpackedSize());
    const std::vector<int> percents = OverallPercents();
    // Stops the test here when no percent came, since back() on an empty vector is undefined.
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(100, percents.back());
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_LE(percents[i - 1], percents[i]);
}

TEST_F(UnzipRun, UnusableArchivesAreRefusedBeforeAnythingIsWritten) {
    AddArchive("Update1.zip", {{"Patch.dll", "one"}});
    // Two libraries make this archive unusable. Both archives must still be there unchanged in
    // name afterwards, which shows that the good first one was not unpacked either.
    AddArchive("Update2.zip", {{"a.dll", "a"}, {"b.dll", "b"}});
    EXPECT_EQ(-1, Run());
    EXPECT_EQ(17, errorCode);
    EXPECT_EQ((std::vector<std::string>{"Update1.zip", "Update2.zip"}), FolderNames(folder));
}

// The signed version information vouches for each archive by digest and size; an
// archive that differs is refused before anything is unpacked.
TEST_F(UnzipRun, ArchivesTheVersionInformationDoesNotVouchForAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(CUpdateItem& item, const std::string& path);
    } cases[] = {
        {"a changed byte", [](CUpdateItem&, const std::string& path) {
             std::string bytes = ReadTestFile(path);
             // Flipping one bit in the middle keeps the size as it was, so the digest alone can
             // tell the difference.
             bytes[bytes.size() / 2] ^= 1;
             WriteTestFile(path, bytes);
         }},
        {"one byte more", [](CUpdateItem&, const std::string& path) { WriteTestFile(path, ReadTestFile(path) + "x"); }},
        {"no digest given", [](CUpdateItem& item, const std::string&) { item.m_strSha256.Empty(); }},
        {"no size given", [](CUpdateItem& item, const std::string&) { item.m_nArchiveSize = -1; }},
    };
    for (const Case& c : cases) {
        info.ClearItems();
        AddArchive("Update1.zip", {{"Patch.dll", "fine"}});
        AddArchive("Update2.zip", {{"Patch.dll", "spoilt"}});
        // Index 1 is the second archive; the first stays good and must not be unpacked on its own.
        c.spoil(*info.GetItem(1), folder + "\\Update2.zip");
        EXPECT_EQ(-1, Run()) << c.what;
        EXPECT_EQ(31, errorCode) << c.what;
        EXPECT_EQ((std::vector<std::string>{"Update1.zip", "Update2.zip"}), FolderNames(folder)) << c.what;
    }
}

// An entry that cannot be unpacked whole fails the run, also when a library of the
// same name lies there from before.
TEST_F(UnzipRun, ACorruptEntryLeavesNoLibrary) {
    // The first name has to be changed to that of the archive, the second is already the final
    // one, so both ways to the library are tried.
    for (const char* entry : {"Patch.dll", "Update1.dll"}) {
        info.ClearItems();
        // The old library must be gone after the failed run, or it could be taken for the result
        // of this one.
        ASSERT_TRUE(WriteTestFile(folder + "\\Update1.dll", "stale library"));
        AddArchive("Update1.zip", {{entry, std::string(5000, 'x'), true}});
        EXPECT_EQ(-1, Run()) << entry;
        EXPECT_EQ(18, errorCode) << entry;
        EXPECT_EQ(std::vector<std::string>{"Update1.zip"}, FolderNames(folder)) << entry;
        EXPECT_STREQ("", info.GetItem(0)->m_strPatchLibraryPath) << entry;
    }
}

TEST_F(UnzipRun, NoItemsAndCancel) {
    EXPECT_EQ(-1, Run());
    EXPECT_EQ(3, errorCode);

    AddArchive("Update1.zip", {{"Patch.dll", std::string(5000, 'x')}});
    // On a cancelled run 3 is the exit code and 20 the error code, while the empty run above gave
    // exit code -1 and error code 3.
    EXPECT_EQ(3, Run(true));
    EXPECT_EQ(20, errorCode);
    for (const auto& name : FolderNames(folder)) EXPECT_EQ(std::string::npos, name.find(".part")) << name;
}

}  // namespace
