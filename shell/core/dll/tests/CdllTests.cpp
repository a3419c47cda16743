/*
 * Exercises the library loader against real files: a probe library beside the test program, a copy
 * of it in another folder, and a Windows library. Small derived classes load and bind in their
 * constructors, so a test builds one and then reads the module handle and IsLoaded, which disagree
 * when an entry is missing. The probe must lie in the test module's own folder.
 */
#include "dll/Cdll.h"

#include <gtest/gtest.h>

namespace {

using ProbeFn = int (*)();

// Binds the probe library by a chosen file name, beside the test program.
class ProbeBinding : public Cdll {
public:
    explicit ProbeBinding(LPCWSTR fileName, const char* secondEntry = nullptr) {
        if (!LoadBesideModule(fileName)) return;
        bool all = Bind(m_probe, "ProbeValue");
        if (secondEntry) {
            ProbeFn other = nullptr;
            // Bind stands left of && so that the lookup runs even when the first entry was
            // missing.
            all = Bind(other, secondEntry) && all;
        }
        SetBound(all);
    }
    ProbeFn m_probe = nullptr;
};

class SystemBinding : public Cdll {
public:
    // No entry is looked up, so loading alone counts as success.
    explicit SystemBinding(LPCWSTR fileName) { SetBound(LoadFromSystemFolder(fileName) != FALSE); }
};

CString ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

TEST(Cdll, BindsEveryEntryOfALibraryBesideTheModule) {
    ProbeBinding binding(L"CdllProbe.dll");
    ASSERT_NE(nullptr, binding.m_hModule);
    EXPECT_TRUE(binding.IsLoaded());
    ASSERT_NE(nullptr, binding.m_probe);
    EXPECT_EQ(42, binding.m_probe());
    EXPECT_EQ(0, ModulePath(binding.m_hModule).CompareNoCase(Cdll::ModuleFolder() + L"CdllProbe.dll"));
}

TEST(Cdll, MissingEntryKeepsTheModuleButIsNotLoaded) {
    ProbeBinding binding(L"CdllProbe.dll", "NoSuchEntry");
    EXPECT_NE(nullptr, binding.m_hModule);
    EXPECT_FALSE(binding.IsLoaded());
    EXPECT_EQ(0, binding.m_bLoaded);
}

TEST(Cdll, DestructionFreesTheLibrary) {
    {
        ProbeBinding binding(L"CdllProbe.dll");
        ASSERT_TRUE(binding.IsLoaded());
        EXPECT_NE(nullptr, GetModuleHandleW(L"CdllProbe.dll"));
    }
    // Windows counts the loads of a module, so this holds only while nothing else in the process
    // keeps the probe loaded.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"CdllProbe.dll"));
}

TEST(Cdll, LibraryPlantedInTheCurrentFolderIsNotPickedUp) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    CString folder;
    // The process id keeps test programs running at the same time out of each other's folder.
    folder.Format(L"%scdll-planted-%lu\\", temp, GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const CString planted = folder + L"CdllPlanted.dll";
    ASSERT_TRUE(CopyFileW(Cdll::ModuleFolder() + L"CdllProbe.dll", planted, FALSE));

    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder));
    {
        // The search path would find it...
        HMODULE byBareName = LoadLibraryW(L"CdllPlanted.dll");
        // Not an ASSERT: that would return before the current folder is restored below.
        EXPECT_NE(nullptr, byBareName);
        if (byBareName) FreeLibrary(byBareName);
        // ...the binding does not.
        ProbeBinding binding(L"CdllPlanted.dll");
        EXPECT_EQ(nullptr, binding.m_hModule);
        EXPECT_FALSE(binding.IsLoaded());
    }
    // Comes before the removal, as Windows does not remove a folder that is a process's current
    // one.
    SetCurrentDirectoryW(previous);
    DeleteFileW(planted);
    RemoveDirectoryW(folder);
}

TEST(Cdll, SystemLibrariesComeFromTheSystemFolder) {
    SystemBinding hid(L"hid.dll");
    ASSERT_TRUE(hid.IsLoaded());
    const CString path = ModulePath(hid.m_hModule);
    // Compares only the leading part, without regard to case, as Windows may spell the same path
    // differently.
    EXPECT_EQ(0, path.Left(Cdll::SystemFolder().GetLength()).CompareNoCase(Cdll::SystemFolder())) << CStringA(path).GetString();

    SystemBinding missing(L"no-such-library.dll");
    EXPECT_EQ(nullptr, missing.m_hModule);
    EXPECT_FALSE(missing.IsLoaded());
}

}  // namespace
