#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "TempFolder.h"
#include "TestSigner.h"
#include "framework/model/UpdateInfo.h"
#include "framework/patch/PatchDll.h"
#include "framework/transfer/TransferMessages.h"
#include "framework/workers/WorkerMessages.h"

namespace {

std::string Ansi(const CString& wide) { return CStringA(wide.GetString()).GetString(); }

std::string ReadText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// The test libraries, copied into a folder of the test's own as if unpacked there.
class PatchLibraries : public ::testing::Test {
protected:
    PatchLibraries() : folder(Ansi(temp.Path())) {
        char exe[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        *strrchr(exe, '\\') = '\0';
        binFolder = exe;
        dialog = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~PatchLibraries() override { DestroyWindow(dialog); }

    std::string Library(const char* name, const char* as = nullptr) {
        const std::string target = folder + "\\" + (as ? as : name) + ".dll";
        EXPECT_TRUE(CopyFileA((binFolder + "\\" + name + ".dll").c_str(), target.c_str(), FALSE)) << name;
        return target;
    }
    std::string Calls(const std::string& library) { return ReadText(library + ".calls"); }
    // An item of release 1.30 whose library carries the publisher's (here: the tests')
    // signature of that release.
    CUpdateItem Signed(const std::string& library) {
        CUpdateItem item;
        item.m_strVersion = "1.30";
        item.m_strPatchLibraryName = "Update.dll";
        item.m_strPatchLibraryPath = library.c_str();
        item.m_strPatchSignature = TestFilePatchSignature("1.30", "Update.dll", library.c_str());
        return item;
    }
    void Install(CPatchDll& binding, const CUpdateItem& item) { InstallPatchItem(binding, item, "1.20", dialog); }
    PatchTrust Trust() const {
        PatchTrust trust;
        trust.key = TestPublisherKey();
        return trust;
    }

    // The messages the dialog received: (message, wParam, lParam).
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> Posted() {
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> posted;
        MSG msg;
        while (PeekMessageW(&msg, dialog, 0, 0, PM_REMOVE)) posted.emplace_back(msg.message, msg.wParam, msg.lParam);
        return posted;
    }

    CTempFolder temp;
    std::string folder, binFolder;
    HWND dialog = nullptr;
};

TEST_F(PatchLibraries, InstallAppliesAndReportsTheAnswer) {
    CPatchDll binding;
    binding.SetTrust(Trust());
    const std::string ok = Library("testpatch_ok");
    Install(binding, Signed(ok));
    EXPECT_FALSE(binding.IsLoaded());
    EXPECT_EQ("IPU", Calls(ok));
    using Post = std::tuple<UINT, WPARAM, LPARAM>;
    EXPECT_EQ((std::vector<Post>{Post{WM_AU_PATCH_PROGRESS_MSG, 1500, 3000}, Post{WM_AU_PATCH_PROGRESS_MSG, 3000, 3000},
                                 Post{WM_AU_TASK, 3, 0}}),
              Posted());

    const std::string reboot = Library("testpatch_reboot");
    Install(binding, Signed(reboot));
    EXPECT_EQ((Post{WM_AU_TASK, 3, CPatchDll::kPatchNeedsRestart}), Posted().back());
}

TEST_F(PatchLibraries, FailuresGiveTheirErrorDetail) {
    struct Case { const char* library; int detail; const char* calls; };
    const Case cases[] = {
        {"testpatch_fails", 9, "IPU"},      // PatchDll_Patch answered -1
        {"testpatch_noinit", 107, "IU"},    // PatchDll_Init refused: 100 + its error
        {"testpatch_nopatch", 105, "U"},    // an entry point is missing: 100 + its error
        {"testpatch_bare", 99, "U"},        // missing, and no error to ask
        {"no_such_library", 99, ""},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(c.library) == "no_such_library" ? folder + "\\gone.dll" : Library(c.library);
        CPatchDll binding;
        binding.SetTrust(Trust());
        Install(binding, Signed(path));
        EXPECT_FALSE(binding.IsLoaded()) << c.library;
        const auto posted = Posted();
        ASSERT_FALSE(posted.empty()) << c.library;
        EXPECT_EQ(WM_AU_ERROR, std::get<0>(posted.back())) << c.library;
        EXPECT_EQ(static_cast<WPARAM>(c.detail), std::get<1>(posted.back())) << c.library;
        EXPECT_EQ(c.calls, Calls(path)) << c.library;
    }
}

TEST_F(PatchLibraries, SizePassMeasuresEveryBoundLibrary) {
    CUpdateInfo info(L"Software\\PalmoraTests\\NoSuchKey");
    EXPECT_FALSE(info.BindPatchDlls(Trust()));
    const char* libraries[] = {"testpatch_ok", "testpatch_nopatch", "testpatch_reboot"};
    for (const char* name : libraries) {
        auto item = std::make_unique<CUpdateItem>(Signed(Library(name)));
        item->m_nPatchSize = 77;  // kept when the library cannot be bound
        info.AddItem(std::move(item));
    }
    EXPECT_TRUE(info.BindPatchDlls(Trust()));
    EXPECT_EQ(3000, info.GetItemPatchSize(0));
    EXPECT_EQ(77, info.GetItemPatchSize(1));
    EXPECT_EQ(1000, info.GetItemPatchSize(2));
    EXPECT_EQ(4000, info.GetTotalPatchSize());
    // Measured only: bound with no owner and never asked to patch.
    EXPECT_EQ("IU", Calls(folder + "\\testpatch_ok.dll"));
}

// Downloaded code is loaded only with the publisher's signature of its release: a
// library without it is never loaded (its DllMain never runs), in the install step
// and in the size pass.
TEST_F(PatchLibraries, ALibraryWithoutThePublishersSignatureIsNeverLoaded) {
    const std::string path = Library("testpatch_ok");
    const CStringA good = Signed(path).m_strPatchSignature;
    CStringA flipped = good;
    flipped.SetAt(0, flipped[0] == 'f' ? 'e' : 'f');
    struct Case {
        const char* what;
        CStringA signature;
    } cases[] = {
        {"none", ""},
        {"a changed digit", flipped},
        {"another file's", TestSignature("other")},
        // The earlier form: a signature of the library's bare bytes.
        {"of the bare library", TestFileSignature(path.c_str())},
        {"of another version", TestFilePatchSignature("1.25", "Update.dll", path.c_str())},
        {"of another name", TestFilePatchSignature("1.30", "Other.dll", path.c_str())},
    };
    for (const Case& c : cases) {
        CPatchDll binding;
        binding.SetTrust(Trust());
        CUpdateItem item = Signed(path);
        item.m_strPatchSignature = c.signature;
        Install(binding, item);
        const auto posted = Posted();
        ASSERT_EQ(1u, posted.size()) << c.what;
        EXPECT_EQ(WM_AU_ERROR, std::get<0>(posted.back())) << c.what;
        EXPECT_EQ(32u, std::get<1>(posted.back())) << c.what;
        EXPECT_EQ("", Calls(path)) << c.what;
        EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr) << c.what;
    }
    // Signed by the tests' key, but the program trusts the built-in one only.
    CPatchDll builtIn;
    Install(builtIn, Signed(path));
    EXPECT_EQ(32u, std::get<1>(Posted().back()));

    // A library changed after it was signed.
    const CUpdateItem signedBefore = Signed(path);
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, "x", 1, &written, nullptr);
    CloseHandle(file);
    CPatchDll binding;
    binding.SetTrust(Trust());
    Install(binding, signedBefore);
    EXPECT_EQ(32u, std::get<1>(Posted().back()));

    CUpdateInfo info(L"Software\\PalmoraTests\\NoSuchKey");
    auto item = std::make_unique<CUpdateItem>(signedBefore);
    item->m_nPatchSize = 5;
    info.AddItem(std::move(item));
    EXPECT_TRUE(info.BindPatchDlls(Trust()));
    EXPECT_EQ(5, info.GetItemPatchSize(0));
    EXPECT_EQ("", Calls(path));
}

// A release that is not newer than the installed version is refused before its
// library is even looked at, signed as it is; without an installed version there is
// nothing to update.
TEST_F(PatchLibraries, AReleaseNotNewerThanTheInstalledOneIsNeverLoaded) {
    const std::string path = Library("testpatch_ok");
    for (const char* installed : {"1.30", "1.31", "2.0", ""}) {
        CPatchDll binding;
        binding.SetTrust(Trust());
        InstallPatchItem(binding, Signed(path), installed, dialog);
        const auto posted = Posted();
        ASSERT_EQ(1u, posted.size()) << installed;
        EXPECT_EQ(WM_AU_ERROR, std::get<0>(posted.back())) << installed;
        EXPECT_EQ(37u, std::get<1>(posted.back())) << installed;
        EXPECT_EQ("", Calls(path)) << installed;
    }
}

// What a patch library imports is looked for in its own folder and the system folder
// only: a library of that name beside the program, in the current folder or along PATH
// is never taken for it.
TEST_F(PatchLibraries, ALibraryImportsOnlyFromItsOwnFolderAndTheSystems) {
    const std::string path = Library("testpatch_uses_helper");
    ASSERT_TRUE(SetCurrentDirectoryA(binFolder.c_str()));  // where the helper lies
    CPatchDll binding;
    binding.SetTrust(Trust());
    Install(binding, Signed(path));
    EXPECT_EQ((std::tuple<UINT, WPARAM, LPARAM>{WM_AU_ERROR, 99, 0}), Posted().back());
    EXPECT_EQ("", Calls(path));

    // Beside it, it is found.
    Library("testpatch_helper");
    Install(binding, Signed(path));
    EXPECT_EQ((std::tuple<UINT, WPARAM, LPARAM>{WM_AU_TASK, 3, 0}), Posted().back());
    EXPECT_EQ("IPU", Calls(path));
}

// The file that was checked is the file that is loaded: held against changes until it
// is unloaded.
TEST_F(PatchLibraries, ALoadedLibraryIsHeldAgainstChanges) {
    const std::string path = Library("testpatch_ok");
    CPatchDll binding;
    binding.SetTrust(Trust());
    ASSERT_NE(0, binding.Bind(path.c_str(), PatchReleaseOf(Signed(path)), nullptr));
    EXPECT_NE(nullptr, GetModuleHandleA(path.c_str()));
    HANDLE writer =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    binding.Unbind();
    EXPECT_EQ(nullptr, GetModuleHandleA(path.c_str()));
    EXPECT_EQ("IU", Calls(path));
}

}  // namespace
