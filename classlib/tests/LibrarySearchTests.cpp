// Where the programs look for libraries: from their start, never in the current
// folder (nor along PATH), where any user may leave a file of a library's name.
#include <gtest/gtest.h>

#include <string>

#include "classlib/App.h"
#include "classlib/LibrarySearch.h"

namespace {

std::wstring TempFolder() {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + L"classlib-search-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// A program whose start tries to load a library that lies only in the current folder.
class ProbingApp : public CWinApp {
public:
    BOOL InitInstance() override {
        HMODULE module = LoadLibraryW(L"planted_probe.dll");
        loaded = module != nullptr;
        if (module) FreeLibrary(module);
        return FALSE;
    }
    bool loaded = true;
};

TEST(LibrarySearch, AProgramNeverLoadsALibraryFromTheCurrentFolder) {
    const std::wstring folder = TempFolder();
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    // Any library will do as the planted one.
    const std::wstring planted = folder + L"\\planted_probe.dll";
    ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), planted.c_str(), FALSE));
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));

    // Without the restriction the current folder is searched (this is what the start
    // takes away).
    HMODULE before = LoadLibraryW(L"planted_probe.dll");
    EXPECT_NE(nullptr, before);
    if (before) FreeLibrary(before);

    ProbingApp app;
    app.RunApplication(GetModuleHandleW(nullptr), L"", SW_HIDE);
    EXPECT_FALSE(app.loaded);
    // A library by its full path still loads, and so does one of the system's.
    HMODULE byPath = AfxLoadLibraryFromPath(planted.c_str(), true);
    EXPECT_NE(nullptr, byPath);
    if (byPath) FreeLibrary(byPath);
    HMODULE systems = LoadLibraryW(L"version.dll");
    EXPECT_NE(nullptr, systems);
    if (systems) FreeLibrary(systems);

    SetCurrentDirectoryW(previous);
    DeleteFileW(planted.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
