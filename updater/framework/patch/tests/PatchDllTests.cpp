#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "TempFolder.h"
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
    const std::string ok = Library("testpatch_ok");
    InstallPatchItem(binding, ok.c_str(), dialog);
    EXPECT_FALSE(binding.IsLoaded());
    EXPECT_EQ("IPU", Calls(ok));
    using Post = std::tuple<UINT, WPARAM, LPARAM>;
    EXPECT_EQ((std::vector<Post>{Post{WM_AU_PATCH_PROGRESS_MSG, 1500, 3000}, Post{WM_AU_PATCH_PROGRESS_MSG, 3000, 3000},
                                 Post{WM_AU_TASK, 3, 0}}),
              Posted());

    const std::string reboot = Library("testpatch_reboot");
    InstallPatchItem(binding, reboot.c_str(), dialog);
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
        InstallPatchItem(binding, path.c_str(), dialog);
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
    EXPECT_FALSE(info.BindPatchDlls());
    const char* libraries[] = {"testpatch_ok", "testpatch_nopatch", "testpatch_reboot"};
    for (const char* name : libraries) {
        auto item = std::make_unique<CUpdateItem>();
        item->m_strPatchLibraryPath = Library(name).c_str();
        item->m_nPatchSize = 77;  // kept when the library cannot be bound
        info.AddItem(std::move(item));
    }
    EXPECT_TRUE(info.BindPatchDlls());
    EXPECT_EQ(3000, info.GetItemPatchSize(0));
    EXPECT_EQ(77, info.GetItemPatchSize(1));
    EXPECT_EQ(1000, info.GetItemPatchSize(2));
    EXPECT_EQ(4000, info.GetTotalPatchSize());
    // Measured only: bound with no owner and never asked to patch.
    EXPECT_EQ("IU", Calls(folder + "\\testpatch_ok.dll"));
}

}  // namespace
